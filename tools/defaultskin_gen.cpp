// Draws the default launcher skin: every picture is painted here with QPainter, nothing comes from
// elsewhere. Writes the launcher form's component stream to the file named on the command line; the
// program carries it as ":/FILE_SKIN" and enciphers it under the skin password when it writes it out.
#include "framework/componentstream.h"
#include "framework/fontsubstitutes.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cstdio>

using namespace vorn;

namespace {

// The fonts a Chinese Windows launcher names: players have them. Here their look-alikes draw the pictures.
const QString kTitleFont = QStringLiteral("微软雅黑");
// Default face of the form, the server tree and the two progress captions; the title font is used
// for every picture and for the other labels.
const QString kTextFont = QStringLiteral("宋体");
// Latin face used only by the account and password edit fields.
const QString kEditFont = QStringLiteral("Tahoma");

// Any failed encoding prints the writer's error and exits with status 1, so no stream is ever
// written with a picture missing, and callers can take the returned bytes as valid.
QByteArray encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (!writer.write(img)) {
        std::fprintf(stderr, "cannot encode %s: %s\n", format, qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

// Every picture's text goes through drawingFont, so the title font's look-alike is used when the
// named face is absent. The size is set in pixels so that the text fits the fixed pixel sizes of
// the buttons.
QFont font(int px, bool bold = false)
{
    QFont f = drawingFont(kTitleFont);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Premultiplied ARGB filled with transparency, so the corners outside rounded or round shapes stay
// see-through once saved as PNG.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage background(int w, int h)
{
    // Opaque, because it covers the whole client area of the form.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x10, 0x1c, 0x3a));
    sky.setColorAt(0.55, QColor(0x24, 0x1e, 0x4a));
    sky.setColorAt(1, QColor(0x0a, 0x0c, 0x1a));
    p.fillRect(img.rect(), sky);
    // A warm glow behind the title and a moon.
    QRadialGradient glow(QPointF(w * 0.62, h * 0.06), w * 0.45);
    glow.setColorAt(0, QColor(255, 170, 90, 90));
    glow.setColorAt(1, QColor(255, 170, 90, 0));
    p.fillRect(img.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 200, 220));
    p.drawEllipse(QPointF(w * 0.62, h * 0.055), 15, 15);
    // Stars, always the same.
    QRandomGenerator rng(20201228);
    for (int i = 0; i < 140; ++i) {
        // Stars only fall in the top 60% of the height, above the ridges.
        const QPointF at(rng.bounded(w), rng.bounded(int(h * 0.6)));
        p.setBrush(QColor(255, 255, 255, 60 + rng.bounded(150)));
        // bounded(12) yields 0 to 11, so star radii run from 0.5 to 1.6 pixels.
        const qreal r = 0.5 + rng.bounded(12) / 10.0;
        p.drawEllipse(at, r, r);
    }
    // Mountain ridges in three layers.
    const QColor ridges[] = {QColor(0x2b, 0x24, 0x52), QColor(0x1c, 0x18, 0x3a), QColor(0x0e, 0x0d, 0x22)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path;
        // Bases lie at 62%, 72% and 82% of the height: 322, 374 and 426 for h = 520. Layers are
        // drawn back to front, so each darker, nearer ridge covers the lower part of the one
        // before.
        const int base = int(h * (0.62 + layer * 0.1));
        path.moveTo(0, h);
        path.lineTo(0, base);
        // Each 40-pixel step adds a peak 20 pixels in and a dip at its end. Layer 0 peaks rise 30
        // to 89 pixels above the base, layer 2 only 30 to 65. The step at x = w runs past the
        // right edge and is clipped.
        for (int x = 0; x <= w; x += 40) {
            const int peak = base - int(30 + rng.bounded(60 - layer * 12));
            path.lineTo(x + 20, peak);
            path.lineTo(x + 40, base - rng.bounded(20));
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.setBrush(ridges[layer]);
        p.drawPath(path);
    }
    // Panels behind the web pane, the server list and the login area.
    p.setBrush(QColor(255, 255, 255, 22));
    // The .5 offsets put the 1-pixel pen on pixel centres so borders stay sharp. The three
    // rectangles enclose the browser, the server list and the login row placed in buildForm.
    p.setPen(QPen(QColor(255, 214, 150, 90), 1));
    p.drawRoundedRect(QRectF(22.5, 62.5, 486, 296), 8, 8);
    p.drawRoundedRect(QRectF(520.5, 62.5, 258, 296), 8, 8);
    p.drawRoundedRect(QRectF(22.5, 372.5, 756, 126), 8, 8);
    // A thin gold line under the title bar.
    QLinearGradient line(0, 0, w, 0);
    line.setColorAt(0, QColor(255, 200, 120, 0));
    line.setColorAt(0.5, QColor(255, 200, 120, 200));
    line.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(QRectF(0, 50, w, 1), line);
    return img;
}

// One value for each of the four picture slots filled by setPictures.
enum State { Normal, Hot, Down, Disabled };

// A glossy rounded button with its text drawn in.
QImage button(QSize size, const QString &text, QColor base, State s, int px)
{
    QImage img = canvas(size.width(), size.height());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Hot and Down are 25% lighter or darker than the base colour; Disabled ignores the base and
    // uses grey.
    QColor c = s == Hot        ? base.lighter(125)
               : s == Down     ? base.darker(125)
               : s == Disabled ? QColor(110, 110, 120)
                               : base;
    // The 1-pixel inset keeps the outline inside the image. Down shifts the whole shape one pixel
    // lower so the button looks pressed.
    const QRectF r = QRectF(img.rect()).adjusted(1, 1, -1, -1).translated(0, s == Down ? 1 : 0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(140));
    p.setBrush(g);
    p.setPen(QPen(c.darker(180), 1));
    // For a 26-pixel button r is 24 high, so half of it (12) is capped to 8. Only buttons under 18
    // pixels become fully pill-shaped.
    const qreal radius = std::min(r.height() / 2, 8.0);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(Qt::NoPen);
    // Gloss over the upper half, fainter when pressed.
    p.setBrush(QColor(255, 255, 255, s == Down ? 25 : 60));
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 2 - 2), radius - 1, radius - 1);
    p.setFont(font(px, true));
    // A dark copy offset by (1, 1) is drawn first and acts as the text's shadow.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(s == Disabled ? QColor(200, 200, 200) : QColor(255, 250, 235));
    p.drawText(r, Qt::AlignCenter, text);
    return img;
}

// A round title-bar button with a glyph: "min" or "close".
QImage titleButton(int d, bool close, State s)
{
    QImage img = canvas(d, d);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = close ? QColor(0xc8, 0x3c, 0x32) : QColor(0x4a, 0x5a, 0x8a);
    if (s == Hot)
        c = c.lighter(130);
    if (s == Down)
        c = c.darker(130);
    p.setBrush(c);
    p.setPen(QPen(QColor(255, 220, 170, 160), 1.2));
    p.drawEllipse(QRectF(1, 1, d - 2, d - 2));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // For d = 28, m is 9.24, so the cross or bar spans from 9.24 to 18.76.
    const qreal m = d * 0.33;
    if (close) {
        p.drawLine(QPointF(m, m), QPointF(d - m, d - m));
        p.drawLine(QPointF(d - m, m), QPointF(m, d - m));
    } else {
        p.drawLine(QPointF(m, d / 2.0 + 1), QPointF(d - m, d / 2.0 + 1));
    }
    return img;
}

// Opaque RGB32 because it is saved as BMP and stored as a TBitmap graphic. The white triangle
// points down.
QImage arrowBitmap(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x3a, 0x4f, 0x7a));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF tri[] = {{w * 0.28, h * 0.4}, {w * 0.72, h * 0.4}, {w * 0.5, h * 0.64}};
    p.drawPolygon(tri, 3);
    return img;
}

// 32×32 picture that buildForm saves as ICO for the form's icon.
QImage appIcon()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0xf0, 0xb4, 0x50));
    g.setColorAt(1, QColor(0xb0, 0x50, 0x20));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x60, 0x28, 0x10), 1));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 7, 7);
    p.setPen(Qt::white);
    p.setFont(font(20, true));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("龙"));
    return img;
}

// Creates the control with the form as owner and parent, gives it a Latin-1 name, and sets its
// bounds from the rectangle.
template <class T> T *place(TuForm &form, const char *name, QRect r)
{
    auto *c = new T(&form);
    c->setName(QString::fromLatin1(name));
    c->setParent(&form);
    c->setBounds(r.x(), r.y(), r.width(), r.height());
    return c;
}

// The painter runs once per state, and each image is encoded as PNG into the matching picture
// slot.
void setPictures(TuImageButton &b, const std::function<QImage(State)> &paint)
{
    b.picture()->setData(encode(paint(Normal), "PNG"));
    b.pictureHot()->setData(encode(paint(Hot), "PNG"));
    b.pictureDown()->setData(encode(paint(Down), "PNG"));
    b.pictureDisabled()->setData(encode(paint(Disabled), "PNG"));
}

// The height is stored as -px, the same sign the form's own font uses in buildForm. Style is
// Font::Bold or 0.
void styleLabel(CustomLabel &l, const QString &caption, int px, std::int32_t color, bool bold = false,
                const QString &face = kTitleFont)
{
    l.setCaption(caption);
    l.font()->setName(face);
    l.font()->setHeight(-px);
    l.font()->setColor(color);
    l.font()->setStyle(bold ? Font::Bold : 0);
}

std::unique_ptr<TuForm> buildForm()
{
    auto form = newLauncherForm();
    form->setCaption(QStringLiteral("龙腾传奇登录器"));
    // The client size equals the background image size, 800×520.
    form->setClientWidth(800);
    form->setClientHeight(520);
    form->setColor(0x3a1c10);
    form->font()->setName(kTextFont);
    form->font()->setHeight(-12);
    form->icon()->setData(encode(appIcon(), "ICO"));
    form->setPosition(CustomForm::poDesktopCenter);

    // Placed first and covering the whole client area, behind the panels it paints.
    auto *bg = place<TuImage>(*form, "Background", {0, 0, 800, 520});
    // The graphic's class name tags the bytes: TPngImage here, TBitmap with BMP data for the
    // combobox arrow.
    bg->picture()->setGraphic(QStringLiteral("TPngImage"), encode(background(800, 520), "PNG"));

    styleLabel(*place<TuLable>(*form, "TitleLabel", {26, 10, 420, 34}), QStringLiteral("龙腾传奇"), 24, 0x78C8FF, true);
    styleLabel(*place<TuLable>(*form, "SubtitleLabel", {150, 20, 300, 20}), QStringLiteral("官方登录器 · 新区火爆开启"),
               13, 0xC8D8E8);

    auto *minimize = place<TuMinimizeButton>(*form, "MinimizeButton", {722, 12, 28, 28});
    setPictures(*minimize, [](State s) { return titleButton(28, false, s); });
    minimize->setProperty(QStringLiteral("Hint"), QStringLiteral("最小化"));
    auto *close = place<TuCloseButton>(*form, "CloseButton", {756, 12, 28, 28});
    setPictures(*close, [](State s) { return titleButton(28, true, s); });
    close->setProperty(QStringLiteral("Hint"), QStringLiteral("退出"));

    // Has no pictures; it sits inside the first panel of the background.
    place<TuWebBrowser>(*form, "NewsBrowser", {30, 70, 470, 280});

    styleLabel(*place<TuLable>(*form, "ServerTitle", {532, 70, 200, 20}), QStringLiteral("选择服务器"), 14, 0x78C8FF,
               true);
    auto *tree = place<TuTreeView>(*form, "ServerTree", {530, 94, 238, 256});
    tree->setColor(0x3A2418);
    tree->font()->setName(kTextFont);
    tree->font()->setHeight(-12);
    tree->font()->setColor(0xE8F0FF);

    styleLabel(*place<TuLable>(*form, "AccountLabel", {40, 390, 40, 20}), QStringLiteral("账号"), 13, 0xE0E8F0);
    auto *account = place<TuIDEdit>(*form, "AccountEdit", {82, 386, 160, 24});
    account->font()->setName(kEditFont);
    account->font()->setHeight(-13);
    styleLabel(*place<TuLable>(*form, "PasswordLabel", {262, 390, 40, 20}), QStringLiteral("密码"), 13, 0xE0E8F0);
    auto *password = place<TuPWEdit>(*form, "PasswordEdit", {304, 386, 160, 24});
    password->font()->setName(kEditFont);
    password->font()->setHeight(-13);

    // Texts, x positions and colours of the three small login-row buttons, spaced 84 pixels apart
    // at y 385.
    const struct {
        const char *name;
        const char *text;
        int x;
        QColor color;
    } small[] = {{"RegisterButton", "注册账号", 482, QColor(0x2f, 0x7d, 0x4a)},
                 {"ChangePassButton", "修改密码", 566, QColor(0x3a, 0x5a, 0x9a)},
                 {"GetBackPassButton", "找回密码", 650, QColor(0x3a, 0x5a, 0x9a)}};
    // Each button is a different control class, so they are created one by one and only their
    // pictures are painted in the loop.
    TuImageButton *smallButtons[3] = {place<TuRegisterButton>(*form, small[0].name, {small[0].x, 385, 78, 26}),
                                      place<TuChangePassButton>(*form, small[1].name, {small[1].x, 385, 78, 26}),
                                      place<TuGetBackPassButton>(*form, small[2].name, {small[2].x, 385, 78, 26})};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::fromUtf8(small[i].text);
        const QColor color = small[i].color;
        // The lambda copies this button's text and colour; all four states are painted at 78×26
        // with 13-pixel text.
        setPictures(*smallButtons[i], [=](State s) { return button({78, 26}, text, color, s, 13); });
    }

    styleLabel(*place<TuInfLable>(*form, "CurrentInfo", {40, 420, 420, 18}), QStringLiteral("正在检查更新…"), 12,
               0xC8D8E8, false, kTextFont);
    auto *cur = place<TuCurProgressBar>(*form, "CurrentProgress", {40, 438, 420, 12});
    // The current-file bar is blue and the total bar green, both on the same dark background.
    cur->setProperty(QStringLiteral("Style"), TuProgressBar::pbsBlue);
    cur->setProperty(QStringLiteral("BackgroundColor"), 0x3A2A1E);
    styleLabel(*place<TuInfLable>(*form, "TotalInfo", {40, 456, 420, 18}), QStringLiteral("总进度"), 12, 0xC8D8E8,
               false, kTextFont);
    auto *all = place<TuAllProgressBar>(*form, "TotalProgress", {40, 474, 420, 12});
    all->setProperty(QStringLiteral("Style"), TuProgressBar::pbsGreen);
    all->setProperty(QStringLiteral("BackgroundColor"), 0x3A2A1E);

    styleLabel(*place<TuLable>(*form, "ResolutionLabel", {482, 424, 60, 20}), QStringLiteral("分辨率"), 13, 0xE0E8F0);
    auto *res = place<TuResolutionCombobox>(*form, "ResolutionBox", {538, 421, 110, 22});
    res->items()->setStrings({QStringLiteral("800×600"), QStringLiteral("1024×768"), QStringLiteral("1280×720"),
                              QStringLiteral("1920×1080")});
    // Index 1 preselects "1024×768".
    res->setProperty(QStringLiteral("ItemIndex"), 1);
    res->setCtl3D(false);
    // A 17×20 arrow bitmap drawn as the combobox's drop-down button.
    res->buttonPicture()->setGraphic(QStringLiteral("TBitmap"), encode(arrowBitmap(17, 20), "BMP"));

    auto *home = place<TuURLButton>(*form, "HomePageButton", {482, 456, 78, 26});
    home->setProperty(QStringLiteral("URLKind"), TuURLButton::ukHomePage);
    home->setProperty(QStringLiteral("URL"), QStringLiteral("https://www.example.com/"));
    setPictures(*home, [](State s) {
        return button({78, 26}, QStringLiteral("官方主页"), QColor(0x8a, 0x5a, 0x2a), s, 13);
    });
    auto *pay = place<TuURLButton>(*form, "PayPageButton", {566, 456, 78, 26});
    pay->setProperty(QStringLiteral("URLKind"), TuURLButton::ukPayPage);
    pay->setProperty(QStringLiteral("URL"), QStringLiteral("https://pay.example.com/"));
    setPictures(*pay, [](State s) {
        return button({78, 26}, QStringLiteral("充值中心"), QColor(0xb0, 0x6a, 0x10), s, 13);
    });

    // The largest button, 114×66 with 20-pixel text, at the right end of the login row.
    auto *start = place<TuStartBtton>(*form, "StartButton", {656, 418, 114, 66});
    setPictures(*start, [](State s) {
        return button({114, 66}, QStringLiteral("开始游戏"), QColor(0xc0, 0x5a, 0x18), s, 20);
    });
    return form;
}

} // namespace

int main(int argc, char **argv)
{
    // The generator needs no display. QGuiApplication is still required for fonts and QPainter
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Wrong argument count exits with 2, distinct from the write failure's 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_defaultskin_gen OUTPUT\n");
        return 2;
    }
    // Warns only when drawingFamily finds no substitute and the system lacks the face itself.
    // Generation goes on anyway.
    if (drawingFamily(kTitleFont) == kTitleFont && !QFontDatabase::families().contains(kTitleFont))
        std::fprintf(stderr, "warning: no face draws \"%s\"; Chinese text in pictures may not show\n",
                     qPrintable(kTitleFont));
    const QByteArray stream = writeComponentStream(*buildForm());
    QFile out(QString::fromLocal8Bit(argv[1]));
    // A short write counts as failure as well as a failed open.
    if (!out.open(QIODevice::WriteOnly) || out.write(stream) != stream.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
