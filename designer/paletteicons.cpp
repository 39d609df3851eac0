/*
 * Maps a launcher class name to a glyph and paints that glyph into a transparent 24 x 24 pixmap
 * with antialiased vector drawing. glyphOf looks the name up in a fixed table. draw offers the
 * glyph to drawButton first and paints it in its own switch only if drawButton declines, and
 * render wraps that painting in a pixmap. cachedIcon keeps one QIcon per glyph, so paletteIcon and
 * cancelPlacementIcon hand out stored icons on repeat calls, and class names that map to the same
 * glyph share one icon.
 */
#include "designer/paletteicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {

// The side of the square canvas; every glyph coordinate below is in this 0..24 space.
constexpr int kSide = 24;

// Each launcher class gets a glyph that shows what it is on the launcher: a text for labels, a picture for
// images, a raised button with a sign for the buttons, a field for edits, rows for the server list.
enum class Glyph {
    Label,
    InfoLabel,
    Image,
    Start,
    Minimize,
    Close,
    Link,
    Settings,
    Register,
    ChangePass,
    GetBackPass,
    Repair,
    ResolutionButton,
    Browser,
    Tree,
    ServerCombo,
    ResolutionCombo,
    Progress,
    TotalProgress,
    AccountEdit,
    PasswordEdit,
    Cancel,
    Other
};

Glyph glyphOf(const QString &className)
{
    // Built on the first call. Keys must match class names exactly, so a name that differs in case
    // or spelling falls to Other.
    static const QHash<QString, Glyph> table = {
        {QStringLiteral("TuLable"), Glyph::Label},
        {QStringLiteral("TuInfLable"), Glyph::InfoLabel},
        {QStringLiteral("TuImage"), Glyph::Image},
        {QStringLiteral("TuStartBtton"), Glyph::Start},
        {QStringLiteral("TuMinimizeButton"), Glyph::Minimize},
        {QStringLiteral("TuCloseButton"), Glyph::Close},
        {QStringLiteral("TuURLButton"), Glyph::Link},
        {QStringLiteral("TuConfigButton"), Glyph::Settings},
        {QStringLiteral("TuRegisterButton"), Glyph::Register},
        {QStringLiteral("TuChangePassButton"), Glyph::ChangePass},
        {QStringLiteral("TuGetBackPassButton"), Glyph::GetBackPass},
        {QStringLiteral("TuRepairButton"), Glyph::Repair},
        {QStringLiteral("TuResolutionButton"), Glyph::ResolutionButton},
        {QStringLiteral("TuWebBrowser"), Glyph::Browser},
        {QStringLiteral("TuTreeView"), Glyph::Tree},
        {QStringLiteral("TuServerCombobox"), Glyph::ServerCombo},
        {QStringLiteral("TuResolutionCombobox"), Glyph::ResolutionCombo},
        {QStringLiteral("TuCurProgressBar"), Glyph::Progress},
        {QStringLiteral("TuAllProgressBar"), Glyph::TotalProgress},
        {QStringLiteral("TuIDEdit"), Glyph::AccountEdit},
        {QStringLiteral("TuPWEdit"), Glyph::PasswordEdit},
    };
    // Any name not in the table, an empty one included, gets the plain Other square.
    return table.value(className, Glyph::Other);
}

// The shared colours: kInk for outlines and text, the rest for button faces and fills.
const QColor kInk(0x30, 0x3a, 0x4a), kBlue(0x2f, 0x6f, 0xd0), kGreen(0x2e, 0x9a, 0x4b), kRed(0xd0, 0x3a, 0x2f),
    kOrange(0xe0, 0x80, 0x20);

// Paints the rounded face shared by the button glyphs. The gradient runs from y 3 to y 21 to match
// the face's height, lightest at the top, and the outline is a darker shade of the same colour.
void button(QPainter &p, const QColor &face)
{
    QLinearGradient g(0, 3, 0, 21);
    g.setColorAt(0, face.lighter(140));
    g.setColorAt(1, face);
    p.setPen(face.darker(140));
    p.setBrush(g);
    // The half-pixel offsets put the one-pixel outline on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRoundedRect(QRectF(1.5, 3.5, 21, 17), 4, 4);
}

void field(QPainter &p)
{
    p.setPen(kInk);
    p.setBrush(Qt::white);
    // The white box of an edit or combo: the full width, but only the middle rows of the canvas.
    p.drawRect(QRectF(1.5, 6.5, 21, 11));
}

void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, int pixels, bool bold = true)
{
    // The font change stays on the painter, so any text drawn after this call keeps this size and
    // weight unless it is set again.
    QFont f = p.font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    // Centred both ways in r, so passing the whole canvas centres the sign on the button face.
    p.drawText(r, Qt::AlignCenter, s);
}

// The glyphs of the launcher's buttons; false for any other glyph.
bool drawButton(QPainter &p, Glyph g, const QRectF &all)
{
    // Each case paints the face with button and then a white sign over it.
    switch (g) {
    case Glyph::Start: {
        button(p, kOrange);
        QPainterPath play;
        play.moveTo(9, 7);
        play.lineTo(17, 12);
        play.lineTo(9, 17);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(play);
        break;
    }
    case Glyph::Minimize:
        button(p, kBlue);
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(7, 15), QPointF(17, 15));
        break;
    case Glyph::Close:
        button(p, kRed);
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
        break;
    case Glyph::Link:
        button(p, kBlue);
        text(p, all, QStringLiteral("www"), Qt::white, 8);
        break;
    case Glyph::Settings:
        button(p, QColor(0x70, 0x78, 0x88));
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 8, 8, 8));
        // Four lines through the centre at 0, 45, 90 and 135 degrees give eight spokes. save and
        // restore undo each rotation, so the rotations do not add up.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(45 * i);
            p.drawLine(QPointF(0, -7), QPointF(0, 7));
            p.restore();
        }
        break;
    case Glyph::Register:
        button(p, kGreen);
        text(p, all, QStringLiteral("+"), Qt::white, 16);
        break;
    case Glyph::ChangePass:
    case Glyph::GetBackPass: {
        // The two key buttons differ only by face colour and by a second tooth on the key.
        button(p, g == Glyph::ChangePass ? kBlue : QColor(0x8a, 0x4f, 0xc8));
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 9, 6, 6)); // a key
        p.drawLine(QPointF(11, 12), QPointF(19, 12));
        p.drawLine(QPointF(17, 12), QPointF(17, 15));
        if (g == Glyph::GetBackPass)
            p.drawLine(QPointF(14, 12), QPointF(14, 15));
        break;
    }
    case Glyph::Repair:
        button(p, QColor(0x4a, 0x8a, 0x8a));
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 16), QPointF(15, 9));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: the arc starts at 200 degrees and sweeps
        // 250, which leaves a gap in the ring.
        p.drawArc(QRectF(13, 5, 6, 6), 200 * 16, 250 * 16);
        break;
    case Glyph::ResolutionButton:
        button(p, QColor(0x70, 0x78, 0x88));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(16, 10), QPointF(12, 15)}));
        break;
    default:
        return false;
    }
    return true;
}

void draw(QPainter &p, Glyph g)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kSide, kSide);
    // Button glyphs are finished at this point; only the other glyphs reach the switch below.
    if (drawButton(p, g, all))
        return;
    switch (g) {
    case Glyph::Label:
        text(p, all, QStringLiteral("A"), kInk, 18);
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(4, 21), QPointF(20, 21));
        break;
    case Glyph::InfoLabel:
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        text(p, all, QStringLiteral("i"), kBlue, 15);
        break;
    case Glyph::Image: {
        p.setPen(kInk);
        p.setBrush(QColor(0xbf, 0xe3, 0xff));
        p.drawRect(QRectF(1.5, 3.5, 21, 17));
        p.setBrush(QColor(0xf5, 0xc2, 0x2b));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(15, 6, 5, 5));
        QPainterPath hill;
        hill.moveTo(2, 20);
        hill.lineTo(9, 10);
        hill.lineTo(14, 16);
        hill.lineTo(17, 13);
        hill.lineTo(22, 20);
        hill.closeSubpath();
        p.setBrush(kGreen);
        p.drawPath(hill);
        break;
    }
    case Glyph::Browser:
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(QColor(0xe8, 0xf1, 0xff));
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 2.5, 8, 19));
        p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
        break;
    case Glyph::Tree:
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 21, 21));
        p.drawLine(QPointF(6, 6), QPointF(6, 18));
        p.drawLine(QPointF(6, 11), QPointF(10, 11));
        p.drawLine(QPointF(6, 18), QPointF(10, 18));
        p.setPen(QPen(kBlue, 2));
        p.drawLine(QPointF(5, 5.5), QPointF(18, 5.5));
        p.drawLine(QPointF(12, 11), QPointF(19, 11));
        p.drawLine(QPointF(12, 18), QPointF(19, 18));
        break;
    case Glyph::ServerCombo:
    case Glyph::ResolutionCombo:
        field(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(16, 7, 6, 10));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(17, 10.5), QPointF(21, 10.5), QPointF(19, 13.5)}));
        p.setPen(QPen(g == Glyph::ServerCombo ? kBlue : kInk, 1.5));
        p.drawLine(QPointF(4, 12), QPointF(13, 12));
        break;
    case Glyph::Progress:
    case Glyph::TotalProgress:
        p.setPen(kInk);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 8.5, 21, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(g == Glyph::Progress ? kBlue : kGreen);
        // The bar's inner area is 20 pixels wide from x 2. Progress fills 12 of those pixels and
        // TotalProgress fills 17, so the two icons read differently.
        p.drawRect(QRectF(2, 9, g == Glyph::Progress ? 12 : 17, 6));
        break;
    case Glyph::AccountEdit:
        field(p);
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(5, 9), QPointF(5, 15)); // the text cursor
        break;
    case Glyph::PasswordEdit:
        field(p);
        text(p, QRectF(1, 6, 22, 12), QStringLiteral("***"), kInk, 12);
        break;
    case Glyph::Cancel:
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
        break;
    case Glyph::Other:
        p.setPen(kInk);
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        break;
    // Reached only by the glyphs that drawButton has already painted.
    default:
        break; // drawn as a button
    }
}

QPixmap render(Glyph g)
{
    QPixmap pixmap(kSide, kSide);
    // A new QPixmap has undefined contents. The transparent fill makes the pixels outside the
    // drawn shapes, such as the corners around the rounded button, see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p, g);
    return pixmap;
}

// Drawn once per process: every skin tab's palette, layers panel and placeholders show the same glyphs, and
// drawing their captions sets up a font face per size.
QIcon cachedIcon(Glyph g)
{
    // Keyed by the enum's int value and filled lazily. A glyph is rendered the first time anyone
    // asks for it, and later calls return the stored icon.
    static QHash<int, QIcon> icons;
    auto it = icons.find(int(g));
    if (it == icons.end())
        it = icons.insert(int(g), QIcon(render(g)));
    return *it;
}

} // namespace

QIcon paletteIcon(const QString &className)
{
    // Two class names with the same glyph get the same cached icon.
    return cachedIcon(glyphOf(className));
}

QIcon cancelPlacementIcon()
{
    // No class name in the table maps to Cancel, so this function is the only way to reach that
    // glyph.
    return cachedIcon(Glyph::Cancel);
}

} // namespace vorn
