#include "designer/handleoverlay.h"

#include "designer/formdesigner.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vorn {

DesignOverlay::DesignOverlay(FormDesigner &designer, QWidget *host) : QWidget(host), m_designer(designer)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
    show();
}

bool DesignOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            raise(); // stay above whatever the host shows
    }
    return false;
}

QRegion DesignOverlay::currentRegion() const
{
    QRegion r;
    if (m_designer.handlesShown())
        for (const QRect &h : m_designer.handleRects())
            r += h.adjusted(-1, -1, 1, 1);
    for (const QLine &g : m_designer.guides())
        r += QRect(g.p1(), g.p2()).normalized().adjusted(-1, -1, 2, 2);
    return r;
}

void DesignOverlay::refresh()
{
    const QRegion now = currentRegion();
    const QRegion dirty = now + m_painted;
    m_painted = now;
    if (!dirty.isEmpty())
        update(dirty);
}

void DesignOverlay::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    if (m_designer.handlesShown()) {
        const QColor fill = m_designer.handleColor();
        for (const QRect &h : m_designer.handleRects()) {
            p.fillRect(h, fill);
            p.setPen(Qt::black);
            p.drawRect(h.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(QPen(QColor(0xFF, 0x00, 0xCC), 1));
    for (const QLine &g : m_designer.guides())
        p.drawLine(g);
    m_painted = currentRegion();
}

} // namespace vorn
