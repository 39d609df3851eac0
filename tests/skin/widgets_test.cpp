// Launcher components on screen: state pictures, the flat resolution box, preview windows, input routing
// in design state, the renderer and the faces that draw Windows fonts.
#include "envguard.h"
#include "framework/colors.h"
#include "framework/error.h"
#include "framework/fontsubstitutes.h"
#include "qtprint.h"
#include "skin/clienthost.h"
#include "skin/defaultskin.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/buttonpeer.h"
#include "skin/peers/peerbase.h"
#include "skin/peers/peerutil.h"
#include "skin/preview.h"
#include "skin/skinfile.h"
#include "skin/skinrender.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QByteArray solidPng(QColor c, QSize size = {40, 20})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

template <class T> T *place(TuForm &form, const char *name, QRect r = {10, 10, 40, 20})
{
    auto *c = new T(&form);
    c->setName(QString::fromLatin1(name));
    c->setParent(&form);
    c->setBounds(r.x(), r.y(), r.width(), r.height());
    return c;
}

QColor centre(QWidget *w)
{
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

struct Fixture : ::testing::Test {
    void SetUp() override { installLauncherPeers(); }
};

} // namespace

using Widgets = Fixture;

TEST_F(Widgets, ButtonStatePicturesSwitchOnHoverPressAndDisable)
{
    auto form = newLauncherForm();
    auto *b = place<TuStartBtton>(*form, "B");
    b->picture()->setData(solidPng(Qt::red));
    b->pictureHot()->setData(solidPng(Qt::green));
    b->pictureDown()->setData(solidPng(Qt::blue));
    form->widget()->show();
    auto *w = static_cast<ImageButtonWidget *>(b->widget());
    EXPECT_EQ(centre(w), QColor(Qt::red));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
    EXPECT_EQ(centre(w), QColor(Qt::green));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(centre(w), QColor(Qt::blue));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(centre(w), QColor(Qt::green));
    EXPECT_TRUE(b->enabled()); // no host in the builder: nothing happens, the button stays usable
    b->setEnabled(false);      // no disabled picture: the normal one stands in
    EXPECT_EQ(centre(w), QColor(Qt::red));
    b->pictureDisabled()->setData(solidPng(Qt::gray));
    EXPECT_EQ(centre(w), QColor(Qt::gray));
}

TEST_F(Widgets, ResolutionBoxDrawsItsButtonPictureOnlyWhenFlat)
{
    auto form = newLauncherForm();
    auto *box = place<TuResolutionCombobox>(*form, "R", {10, 10, 120, 24});
    box->buttonPicture()->setGraphic(QStringLiteral("TPngImage"), solidPng(Qt::magenta, {17, 22}));
    form->widget()->show();
    QWidget *w = box->widget();
    auto buttonPixel = [&] { return w->grab().toImage().pixelColor(w->width() - 9, w->height() / 2); };
    EXPECT_NE(buttonPixel(), QColor(Qt::magenta));
    box->setCtl3D(false);
    EXPECT_EQ(buttonPixel(), QColor(Qt::magenta));
    EXPECT_EQ(w->grab().toImage().pixelColor(0, w->height() / 2), QColor(127, 157, 185)); // the flat frame
}

TEST_F(Widgets, PreviewIsACopyThatItsCloseButtonOrEscEndsAlone)
{
    auto designed = newLauncherForm();
    designed->setCaption(QStringLiteral("设计"));
    place<TuCloseButton>(*designed, "Close", {5, 5, 30, 30});
    Component owner;
    TuForm *preview = showPreview(*designed, &owner);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_[0-9A-F]{8}(_[0-9A-F]{4}){3}_[0-9A-F]{12}$"))
                    .match(preview->name())
                    .hasMatch())
        << preview->name().toStdString();
    EXPECT_EQ(preview->caption(), QStringLiteral("设计"));
    EXPECT_FALSE(preview->designing());
    QPointer<QWidget> window = preview->widget();
    EXPECT_TRUE(window->isVisible());
    auto *close = dynamic_cast<TuCloseButton *>(preview->findComponent(QStringLiteral("Close")));
    ASSERT_TRUE(close);
    QTest::mouseClick(close->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(20);
    EXPECT_TRUE(window.isNull()); // window and form are gone
    EXPECT_EQ(owner.componentCount(), 0);
    EXPECT_EQ(designed->findComponent(QStringLiteral("Close"))->name(), QStringLiteral("Close"));

    TuForm *second = showPreview(*designed, &owner);
    QPointer<QWidget> secondWindow = second->widget();
    EXPECT_EQ(owner.componentCount(), 1);
    owner.destroyComponents(); // the editor goes: its previews go with it
    EXPECT_TRUE(secondWindow.isNull());

    QPointer<QWidget> third = showPreview(*designed, &owner)->widget();
    third->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(third));
    QTest::keyClick(third, Qt::Key_Escape); // Esc ends a preview too
    QTest::qWait(20);
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(owner.componentCount(), 0);
}

namespace {
struct SwallowAll : DesignerHook {
    int seen = 0;
    bool isDesignEvent(Control *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            ++seen;
        return true;
    }
};
struct UrlHost : IuClientHost {
    QStringList urls;
    void StartGame() override {}
    void CloseLauncher() override {}
    void RegisterAccount() override {}
    void ChangePassword() override {}
    void GetBackPassword() override {}
    void OpenUrl(const QString &url) override { urls << url; }
    void GameSettings() override {}
    void RepairGame() override {}
    void SelectResolution() override {}
};
} // namespace

TEST_F(Widgets, InputOfDesignedControlsGoesToTheDesigner)
{
    auto host = std::make_shared<UrlHost>();
    setClientHost(host);
    SwallowAll designer; // outlives the form, which tells it when it goes
    auto form = newLauncherForm();
    auto *url = place<TuURLButton>(*form, "U");
    url->setProperty(QStringLiteral("URL"), QStringLiteral("https://example.org/"));
    form->setDesigner(&designer);
    form->setDesigning(true);
    form->widget()->show();
    QTest::mouseClick(url->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(designer.seen, 1);
    EXPECT_TRUE(host->urls.isEmpty());
    form->setDesigning(false);
    QTest::mouseClick(url->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host->urls, QStringList{QStringLiteral("https://example.org/")});
    EXPECT_TRUE(url->enabled());
    setClientHost(nullptr);
}

TEST_F(Widgets, RendererCutsTheTransparentColourAndKeepsTheRest)
{
    auto form = newLauncherForm();
    form->setClientWidth(100);
    form->setClientHeight(60);
    form->setColor(0xFF00FF); // magenta background, see-through
    form->setProperty(QStringLiteral("TransparentColor"), true);
    form->setProperty(QStringLiteral("TransparentColorValue"), 0xFF00FF);
    auto *b = place<TuStartBtton>(*form, "B", {10, 10, 40, 20});
    b->picture()->setData(solidPng(Qt::yellow));
    const QImage img = renderLauncherForm(*form);
    ASSERT_EQ(img.size(), QSize(100, 60));
    EXPECT_EQ(qAlpha(img.pixel(80, 50)), 0);
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::yellow));
    EXPECT_FALSE(form->peer()); // rendering leaves no window behind
}

// Pictures are decoded when drawn, at the size drawn and only as far as the window shows them, and charged to
// their form's budget: what would take hundreds of megabytes decoded whole renders within a few, and a
// picture that does not fit fails the render ("图片过大") instead of leaving a hole.
TEST_F(Widgets, PicturesAreDecodedAtTheSizeShownWithinTheDocumentsBudget)
{
    const QByteArray big = solidPng(Qt::blue, {1000, 1000}); // 4 MB decoded, a few KB as a file
    const auto skin = [&](int images) {
        auto form = newLauncherForm();
        form->setClientWidth(100);
        form->setClientHeight(60);
        for (int i = 0; i < images; ++i) {
            auto *image = place<TuImage>(*form, qPrintable(QStringLiteral("I%1").arg(i)), {i % 2 * 50, 0, 50, 60});
            image->picture()->setGraphic(QStringLiteral("TPngImage"), big);
            image->setProperty(QStringLiteral("Stretch"), i % 2 == 1); // cut by its bounds, or scaled into them
        }
        return form;
    };
    const struct {
        const char *budget;
        int images;
        bool renders;
    } cases[] = {
        {"5000000", 20, true},     // 20 × 4 MB decoded whole would be 80 MB; shown, 20 × 12 KB
        {"3000000", 1, false},     // a single picture's decoding peak does not fit
        {"not a number", 2, true}, // the default (1 GB) then
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        EnvGuard budget("VORN_PICTURE_BUDGET_BYTES", c.budget);
        auto form = skin(c.images);
        if (!c.renders) {
            try {
                renderLauncherForm(*form);
                ADD_FAILURE() << "rendered";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("图片过大"))) << e.message().toStdString();
            }
            continue;
        }
        const QImage img = renderLauncherForm(*form);
        EXPECT_EQ(img.pixelColor(10, 30), QColor(Qt::blue));
        EXPECT_EQ(img.pixelColor(90, 30), QColor(Qt::blue));
        EXPECT_EQ(form->pictureBudget()->used(), 0); // the released peers gave everything back
    }
}

// In the designer a refused picture shows as a red mark saying so, and the program is told once per document.
TEST_F(Widgets, ARefusedPictureIsMarkedAndReportedOnce)
{
    QStringList reported;
    setPeerErrorReporter([&](const QString &m) { reported << m; });
    EnvGuard budget("VORN_PICTURE_BUDGET_BYTES", "100000");
    auto form = newLauncherForm();
    form->setClientWidth(200);
    form->setClientHeight(60);
    auto *image = place<TuImage>(*form, "I", {0, 0, 100, 60});
    image->picture()->setGraphic(QStringLiteral("TPngImage"), solidPng(Qt::blue, {400, 400}));
    auto *button = place<TuStartBtton>(*form, "B", {100, 0, 100, 60});
    button->picture()->setData(solidPng(Qt::blue, {400, 400}));
    form->widget()->show();
    const QImage shown = form->widget()->grab().toImage();
    QApplication::processEvents();
    setPeerErrorReporter(nullptr);
    EXPECT_EQ(shown.pixelColor(50, 30), QColor(255, 235, 235));
    EXPECT_EQ(shown.pixelColor(150, 30), QColor(255, 235, 235));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith(QStringLiteral("图片过大"))) << reported[0].toStdString();
}

TEST_F(Widgets, DefaultSkinLoadsAndHasEveryPartAnOperatorExpects)
{
    auto form = loadSkin(defaultSkinBytes());
    for (const char *cls :
         {"TuImage", "TuTreeView", "TuWebBrowser", "TuIDEdit", "TuPWEdit", "TuStartBtton", "TuCloseButton",
          "TuMinimizeButton", "TuRegisterButton", "TuChangePassButton", "TuGetBackPassButton", "TuURLButton",
          "TuCurProgressBar", "TuAllProgressBar", "TuInfLable", "TuResolutionCombobox"}) {
        bool found = false;
        for (Component *c : form->components())
            found |= c->className() == QLatin1String(cls);
        EXPECT_TRUE(found) << cls;
    }
    const QImage img = renderLauncherForm(*form);
    EXPECT_EQ(img.size(), QSize(form->clientWidth(), form->clientHeight()));
}

TEST_F(Widgets, WindowsFontsAreDrawnByInstalledLookAlikes)
{
    // name, a face of the kind that must draw it (tools/install-deps.sh installs them all)
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"宋体", u"Noto Serif CJK SC"},
        {u"SimSun", u"Noto Serif CJK SC"},
        {u"微软雅黑", u"Noto Sans CJK SC"},
        {u"microsoft yahei", u"Noto Sans CJK SC"},
        {u"黑体", u"WenQuanYi Micro Hei"},
        {u"楷体", u"AR PL UKai CN"},
        {u"仿宋", u"AR PL UMing CN"},
        {u"Arial", u"Liberation Sans"},
        {u"Times New Roman", u"Liberation Serif"},
        {u"Courier New", u"Liberation Mono"},
        {u"Tahoma", u"DejaVu Sans Condensed"},
    };
    for (const auto &[name, face] : cases) {
        const QString n = QString::fromUtf16(name);
        if (QFontDatabase::families().contains(n, Qt::CaseInsensitive))
            continue; // the real font is installed here and draws itself
        SCOPED_TRACE(n.toStdString());
        EXPECT_TRUE(drawnByLookAlike(n));
        EXPECT_EQ(drawingFamily(n), QString::fromUtf16(face));
        Font font;
        font.setName(n);
        EXPECT_EQ(QFontInfo(toQFont(font)).family(), QString::fromUtf16(face));
    }
    // A name the table does not know goes to the system unchanged, and is no look-alike.
    EXPECT_EQ(drawingFamily(QStringLiteral("No Such Face")), QStringLiteral("No Such Face"));
    EXPECT_FALSE(drawnByLookAlike(QStringLiteral("No Such Face")));
    EXPECT_FALSE(drawnByLookAlike(QStringLiteral("DejaVu Sans")));
}

TEST_F(Widgets, SongAndYaHeiLabelsRenderDifferentlyAndKeepTheirStoredNames)
{
    auto form = newLauncherForm();
    form->setClientWidth(240);
    form->setClientHeight(80);
    form->setColor(0xFFFFFF);
    const QString caption = QStringLiteral("登录器皮肤 Abc");
    for (auto [name, top] : {std::pair{u"宋体", 5}, std::pair{u"微软雅黑", 45}}) {
        auto *l = place<TuLable>(*form, top == 5 ? "Song" : "YaHei", {5, top, 230, 30});
        l->setCaption(caption);
        l->font()->setName(QString::fromUtf16(name));
        l->font()->setHeight(-20);
        l->font()->setColor(0);
    }
    const QImage img = renderLauncherForm(*form);
    const QImage song = img.copy(5, 5, 230, 30), yahei = img.copy(5, 45, 230, 30);
    EXPECT_NE(song, yahei);
    EXPECT_NE(song.pixelColor(0, 0), song.pixelColor(115, 15)); // something was drawn at all
    // What is stored stays the Windows name, also through a save and a load.
    const auto back = loadSkin(skinBytes(*form));
    for (auto [name, text] : {std::pair{"Song", u"宋体"}, std::pair{"YaHei", u"微软雅黑"}}) {
        auto *l = dynamic_cast<TuLable *>(back->findComponent(QString::fromLatin1(name)));
        ASSERT_TRUE(l) << name;
        EXPECT_EQ(l->font()->name(), QString::fromUtf16(text));
    }
}

TEST_F(Widgets, DefaultSkinNamesWindowsFonts)
{
    auto form = loadSkin(defaultSkinBytes());
    QSet<QString> names{form->font()->name()};
    for (Component *c : form->components())
        if (auto *control = dynamic_cast<Control *>(c); control && control->font())
            names.insert(control->font()->name());
    for (const QString &n : names)
        EXPECT_TRUE(findWindowsFont(n)) << n.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("微软雅黑")));
    EXPECT_TRUE(names.contains(QStringLiteral("宋体")));
}

TEST_F(Widgets, LabelCaptionsKeptBetweenPaintsDrawWhatDrawTextDraws)
{
    // Every caption, through its kept layout and through QPainter::drawText, in the same painter: the
    // pixels must be the same, also when the same layout draws again after a change of any input.
    const QString captions[] = {
        QStringLiteral("Abc"),
        QStringLiteral("  spaces before and after  "),
        QStringLiteral("two\nlines\n\nand an empty one"),
        QStringLiteral("tab\there\rand a return"),
        QStringLiteral("a rather long caption whose words wrap over several lines of a narrow label"),
        QStringLiteral("登录器皮肤 Abc 登录器皮肤登录器皮肤登录器皮肤"),
        QStringLiteral("abc עברית def"),
        QStringLiteral("שלום עולם"),
        QStringLiteral("&File && more"),
        QStringLiteral("longer\x9cshort"),
        QString(),
    };
    const int aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, 0, Qt::AlignJustify};
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    QFont big(QStringLiteral("Noto Sans CJK SC"));
    big.setPixelSize(21);
    QFont underlined = small;
    underlined.setUnderline(true);
    CaptionLayout kept; // one layout for every case, so each case also checks that a change lays out anew
    for (const QFont &font : {small, big, underlined})
        for (QSize size : {QSize(200, 90), QSize(57, 30), QSize(30, 8)})
            for (int align : aligns)
                for (bool wrap : {false, true})
                    for (const QString &caption : captions) {
                        const int flags = align | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
                        auto paint = [&](bool viaKept) {
                            QImage img(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
                            img.fill(Qt::white);
                            QPainter p(&img);
                            p.setPen(QColor(20, 40, 200));
                            p.setFont(font);
                            const QRect r(QPoint(7, 5), size);
                            p.setClipRect(r); // a label's widget clips to itself
                            if (viaKept) {
                                kept.draw(p, r, flags, caption);
                                kept.draw(p, r, flags, caption); // the kept layout, drawn over itself
                            } else {
                                p.drawText(r, flags, caption);
                                p.drawText(r, flags, caption);
                            }
                            return img;
                        };
                        EXPECT_EQ(paint(true), paint(false))
                            << caption.toStdString() << " size " << size.width() << "x" << size.height() << " flags "
                            << flags << " font " << font.family().toStdString();
                    }
}
