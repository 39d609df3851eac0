/*
 * A transparent child of the host that draws grab handles and snap guides above the designed form.
 * It tracks the host's size through an event filter and redraws only the area that covered the old
 * content or covers the new.
 */
#include "designer/handleoverlay.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vorn {

HandleOverlay::HandleOverlay(QWidget *host) : QWidget(host)
{
    // Clicks fall through to the form below, so the designer still receives them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
    show();
}

bool HandleOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            raise(); // stay above whatever the host shows
    }
    // Returning false lets the host handle every event as usual.
    return false;
}

QRegion HandleOverlay::currentRegion() const
{
    QRegion r;
    for (const GrabHandle &h : m_handles)
        r += h.rect.adjusted(-1, -1, 1, 1);
    for (const QLine &g : m_guides)
        r += QRect(g.p1(), g.p2()).normalized().adjusted(-1, -1, 2, 2);
    return r;
}

void HandleOverlay::setContent(std::vector<GrabHandle> handles, const QColor &fill, std::vector<QLine> guides)
{
    m_handles = std::move(handles);
    m_fill = fill;
    m_guides = std::move(guides);
    const QRegion now = currentRegion();
    // The old area is included so moved or removed handles are erased.
    const QRegion dirty = now + m_painted;
    m_painted = now;
    if (!dirty.isEmpty())
        update(dirty);
}

void HandleOverlay::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    for (const GrabHandle &h : m_handles) {
        if (h.locked) {
            // Hollow and grey, with a dot: visibly not a handle that can be taken.
            p.fillRect(h.rect, Qt::white);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // Shrinking by one keeps the one-pixel outline inside h.rect.
            p.drawRect(h.rect.adjusted(0, 0, -1, -1));
            p.fillRect(QRect(h.rect.center(), QSize(1, 1)), QColor(0x80, 0x80, 0x80));
            continue;
        }
        p.fillRect(h.rect, m_fill);
        p.setPen(Qt::black);
        p.drawRect(h.rect.adjusted(0, 0, -1, -1));
    }
    p.setPen(QPen(QColor(0xFF, 0x00, 0xCC), 1));
    for (const QLine &g : m_guides)
        p.drawLine(g);
    m_painted = currentRegion();
}

} // namespace vorn
