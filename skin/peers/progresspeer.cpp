/*
 * Draws a launcher progress bar as a Qt widget: ProgressBarPeer pairs the model bar with a
 * ProgressWidget that reads the bar's style, colours, transparency, position and max afresh on
 * every paint. The bar fills from the left in proportion to position over max, with a vertical
 * gradient from the style's light colour to its dark one, inside a one-pixel frame.
 */
#include "skin/peers/progresspeer.h"

#include "framework/colors.h"
#include "skin/launchercontrols.h"

#include <QLinearGradient>
#include <QPainter>

namespace vorn {

namespace {

class ProgressWidget : public QWidget {
public:
    explicit ProgressWidget(TuProgressBar &bar) : m_bar(bar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        QColor light, dark, frame;
        switch (m_bar.style()) {
        case TuProgressBar::pbsBlue:
            light = QColor(0x7f, 0xc8, 0xff), dark = QColor(0x1c, 0x78, 0xd8), frame = QColor(0x8a, 0x9a, 0xb0);
            break;
        case TuProgressBar::pbsRed:
            light = QColor(0xff, 0x8a, 0x80), dark = QColor(0xd0, 0x20, 0x18), frame = QColor(0xb0, 0x8a, 0x8a);
            break;
        case TuProgressBar::pbsCustom:
            light = toQColor(m_bar.colors()->light()), dark = toQColor(m_bar.colors()->dark());
            frame = toQColor(m_bar.colors()->frame());
            break;
        default:
            light = QColor(0x8c, 0xe8, 0x6c), dark = QColor(0x1e, 0xa0, 0x2c), frame = QColor(0x8a, 0xa0, 0x8a);
        }
        if (!m_bar.transparent())
            p.fillRect(r, toQColor(m_bar.backgroundColor()));
        p.setPen(frame);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A max below 1 counts as 1, so the division never divides by zero, and the position is
        // clamped to 0..span; e.g. width 202, max 100, position 35 gives 200 * 35 / 100 = 70
        // pixels.
        const int span = std::max(1, m_bar.max());
        const int w = (r.width() - 2) * std::clamp(shownPosition(), 0, span) / span;
        if (w <= 0)
            return;
        // Inset one pixel on each side so the fill stays inside the frame.
        const QRect bar(1, 1, w, r.height() - 2);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, light);
        g.setColorAt(0.45, dark.lighter(115));
        g.setColorAt(0.55, dark);
        g.setColorAt(1, dark.darker(110));
        p.fillRect(bar, g);
    }

private:
    // While designed, previewed or rendered nothing downloads; a sample position shows the bar's look.
    int shownPosition() const
    {
        if (m_bar.position() > 0)
            return m_bar.position();
        // A TuCurProgressBar shows 62 percent of max and any other bar 35 percent, in integer
        // division: max 10 gives 6 or 3.
        return dynamic_cast<TuCurProgressBar *>(&m_bar) ? m_bar.max() * 62 / 100 : m_bar.max() * 35 / 100;
    }

    // A reference, so the bar must outlive this widget.
    TuProgressBar &m_bar;
};

} // namespace

ProgressBarPeer::ProgressBarPeer(TuProgressBar &bar) : PeerBase(bar, new ProgressWidget(bar)) {}

} // namespace vorn
