/*
 * Shows the designed form on a white canvas with optional rulers and a hatched frame. At 100 % the
 * user resizes the form by dragging the frame's right and bottom edges. The zoom runs from 50 to
 * 400 % through a child ZoomView, which paints a grabbed image of the form and forwards the mouse
 * at form coordinates. Dropped picture files are also accepted. The canvas places the form at
 * origin(), which grows with the ruler and the frame, and reports every placement through
 * contentChanged. DesignSurface, a scroll area, listens to that signal to set its bars and to
 * position the canvas as its scrolled child.
 */
#include "designer/designsurface.h"

#include "designer/picturedrop.h"

#include "designer/formdesigner.h"
#include "skin/launcherform.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace vorn {

namespace {

// An 8×8 checkerboard of grey and white pixels, which the brush tiles to fill the frame bands.
QBrush hatch()
{
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x % 2) == (y % 2) ? 0xFF808080 : 0xFFFFFFFF);
    return QBrush(pattern);
}

// The stops that Ctrl+wheel steps through, in ascending order; setZoom clamps any other value to
// 50..400.
const int kZoomSteps[] = {50, 67, 100, 150, 200, 300, 400};

} // namespace

// Draws the form scaled and hands the mouse to the form's controls at the mapped positions, so that the
// designer sees the same events it sees at 100 %: a drag at 200 % moves a control half the mouse distance.
class ZoomView : public QWidget {
public:
    explicit ZoomView(DesignCanvas &canvas) : QWidget(&canvas), m_canvas(canvas)
    {
        // Tracking lets hover moves reach the form's controls, so their cursors show at a zoom.
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setSingleShot(true);
        // A zero-interval single shot folds many refresh calls within one event-loop pass into a
        // single grab.
        m_timer.setInterval(0);
        if (canvas.m_designer) // an undo, an inspector edit: the picture follows the form
            connect(&canvas.m_designer->document(), &SkinDocument::changed, this, [this] { refresh(); });
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The form is grabbed at its real size; paintEvent does the scaling.
            if (m_canvas.m_formWidget)
                m_image = m_canvas.m_formWidget->grab().toImage();
            update();
        });
    }
    void refresh() { m_timer.start(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Smoothing is used only when shrinking, so enlarged pixels stay sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform, m_canvas.m_zoom < 100);
        // At 150 %, a 200×100 image is drawn as 300×150 from the view's top-left.
        p.drawImage(QRect(QPoint(0, 0), m_image.size() * m_canvas.m_zoom / 100), m_image);
    }
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Mouse events are consumed here; every other event takes the normal path.
            forward(static_cast<QMouseEvent *>(e));
            return true;
        default:
            return QWidget::event(e);
        }
    }

private:
    // The topmost control of the form at a form point (the form itself when none).
    QWidget *widgetAt(QPoint q) const
    {
        QWidget *form = m_canvas.m_formWidget;
        QWidget *w = form ? form->childAt(q) : nullptr;
        return w ? w : form;
    }
    void forward(QMouseEvent *e)
    {
        QWidget *form = m_canvas.m_formWidget;
        if (!form)
            return;
        // Converts from view pixels back to form pixels: at 200 %, a press at (100,40) becomes
        // form point (50,20).
        const QPointF q = e->position() * 100.0 / m_canvas.m_zoom;
        // The target is picked on a press and kept while the buttons stay down, so a control
        // dragged out from under the mouse keeps getting the moves.
        if (e->type() == QEvent::MouseButtonPress || !m_target)
            m_target = widgetAt(q.toPoint());
        // If the target is destroyed during a drag, the event goes to the form instead.
        QWidget *target = m_target ? m_target.data() : form;
        const QPointF local = target->mapFrom(form, q);
        const QPointF global = target->mapToGlobal(local);
        // The copy carries the position local to the target, in its window and on screen, as the
        // target would see it unzoomed.
        QMouseEvent copy(e->type(), local, target->mapTo(target->window(), local), global, e->button(), e->buttons(),
                         e->modifiers());
        QApplication::sendEvent(target, &copy);
        // Releasing the last button or hovering drops the target, so the next event picks whatever
        // is under the mouse.
        if (e->type() == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton)
            m_target = nullptr;
        else if (e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton)
            m_target = nullptr; // hovering: the next control under the mouse
        // The view takes whatever cursor the target set, for example a resize cursor set by the
        // designer.
        setCursor(target->cursor());
        // Any forwarded event may have changed the form, so a new picture is scheduled.
        refresh();
    }

    DesignCanvas &m_canvas;
    QImage m_image;
    QTimer m_timer;
    QPointer<QWidget> m_target;
};

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets mouseMoveEvent show a resize cursor over the frame edge with no button held.
    setMouseTracking(true);
    setAutoFillBackground(false);
    setAcceptDrops(true); // picture files from the file manager (designer/picturedrop.h)
}

namespace {
QStringList droppedPictures(const QMimeData *data)
{
    // Keeps only local files that isDroppablePicture accepts; null mime data gives an empty list.
    QStringList paths;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile() && isDroppablePicture(url.toLocalFile()))
                paths << url.toLocalFile();
    return paths;
}
} // namespace

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Without a form, or without at least one picture, the drag is not accepted and the cursor
    // shows a refusal.
    if (m_designer && m_designer->form() && !droppedPictures(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_designer && m_designer->form() && !droppedPictures(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPictures(event->mimeData());
    if (!m_designer || paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Converts from canvas to form pixels: at 200 % with the origin at (30,30), a drop at (130,70)
    // lands at form point (50,20).
    const QPoint formPoint = (event->position().toPoint() - origin()) * 100 / m_zoom;
    dropPictures(*m_designer, paths, formPoint);
}

QPoint DesignCanvas::origin() const
{
    // Without ruler or frame, the form sits at (0,0). The ruler adds its width and height, and the
    // frame adds m_frameSize on both axes.
    const int frame = m_showFrame ? m_frameSize : 0;
    return {(m_showRuler ? kRulerWidth : 0) + frame, (m_showRuler ? kRulerHeight : 0) + frame};
}

void DesignCanvas::showForm(QWidget *formWidget)
{
    if (m_formWidget)
        m_formWidget->removeEventFilter(this);
    m_formWidget = formWidget;
    formWidget->setParent(this);
    formWidget->show();
    formWidget->installEventFilter(this);
    // Moves the form to origin(), sizes the zoom view and the canvas, and announces the change.
    placeForm();
}

void DesignCanvas::placeForm(bool moved)
{
    // The argument moved tells listeners that the form's place on the canvas changed, and the
    // surface then scrolls back to the top-left.
    if (m_formWidget)
        m_formWidget->move(origin());
    if (m_view && m_formWidget) {
        const QSize zoomed = m_formWidget->size() * m_zoom / 100;
        // expandedTo keeps the view at least the unzoomed form's size, so below 100 % it still
        // covers the full-size form widget's area.
        m_view->setGeometry(QRect(origin(), zoomed.expandedTo(m_formWidget->size())));
        m_view->refresh();
    }
    fitToForm();
    update();
    Q_EMIT contentChanged(moved);
}

void DesignCanvas::setZoom(int percent)
{
    // Values outside 50..400 are clamped first, so asking again at a limit does nothing.
    percent = std::clamp(percent, 50, 400);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    // At 100 % the form shows directly and the view is deleted; any other zoom creates the view
    // once and keeps it.
    if (m_zoom == 100) {
        delete m_view;
        m_view = nullptr;
    } else if (!m_view) {
        m_view = new ZoomView(*this);
        m_view->show();
    }
    if (m_designer)
        m_designer->setViewTransform([this](const QRect &r) { return toView(r); });
    placeForm(true);
    if (m_designer)
        m_designer->refreshOverlay(); // handles and guides are drawn anew at the new scale
    Q_EMIT zoomChanged(m_zoom);
}

QRect DesignCanvas::toView(const QRect &r) const
{
    if (m_zoom == 100)
        return r;
    const QPoint o = origin();
    // Scales about the origin: at 200 % with the origin at (20,20), a rect at (30,40) sized 10×5
    // becomes (40,60) sized 20×10.
    return QRect(o + (r.topLeft() - o) * m_zoom / 100, r.size() * m_zoom / 100);
}

QPoint DesignCanvas::formToView(QPoint formPoint) const
{
    // At 150 %, form point (10,10) becomes origin() plus (15,15).
    return origin() + formPoint * m_zoom / 100;
}

void DesignCanvas::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl the wheel is left to the base class, so the event can reach the scroll area.
    if (!(event->modifiers() & Qt::ControlModifier))
        return QWidget::wheelEvent(event);
    const int delta = event->angleDelta().y();
    int next = m_zoom;
    // Up takes the first stop above the current zoom, and down takes the last stop below it. From
    // 100, up gives 150 and down gives 67. At 400, up finds no stop and the zoom stays.
    if (delta > 0) {
        for (int step : kZoomSteps)
            if (step > m_zoom) {
                next = step;
                break;
            }
    } else if (delta < 0) {
        for (int step : kZoomSteps)
            if (step < m_zoom)
                next = step;
    }
    setZoom(next);
    // Accepting the event keeps the enclosing scroll area from scrolling as well.
    event->accept();
}

void DesignCanvas::setShowRuler(bool on)
{
    if (on == m_showRuler)
        return;
    m_showRuler = on;
    // true, because the origin moved with the ruler.
    placeForm(true);
}

void DesignCanvas::setShowFrame(bool on)
{
    if (on == m_showFrame)
        return;
    m_showFrame = on;
    placeForm(true);
}

void DesignCanvas::setFrameSize(int size)
{
    // Zero or negative sizes are ignored.
    if (size <= 0 || size == m_frameSize)
        return;
    m_frameSize = size;
    placeForm(true);
}

QSize DesignCanvas::contentSize() const
{
    if (!m_formWidget)
        return {};
    // The form's drawn size, plus the origin and a kMargin border on the right and bottom: a
    // 300×200 form at 50 % with the origin at (0,0) gives 162×112.
    const QSize shown = m_formWidget->size() * m_zoom / 100;
    return QSize(origin().x() + shown.width() + kMargin, origin().y() + shown.height() + kMargin);
}

void DesignCanvas::fitToForm()
{
    // When a surface hosts the canvas, it sets the geometry itself through layoutCanvas.
    if (m_formWidget && !m_sizedByHost)
        resize(contentSize());
}

bool DesignCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_formWidget && event->type() == QEvent::Resize) {
        // A resize, whether from the designer or from a frame drag, re-places the form and emits
        // contentChanged(false).
        placeForm();
    }
    // The form's Left and Top are where the launcher window opens, not where it sits on the canvas.
    if (watched == m_formWidget && event->type() == QEvent::Move && m_formWidget->pos() != origin())
        m_formWidget->move(origin());
    return false;
}

void DesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the damaged area is cleared.
    p.fillRect(event->rect(), Qt::white);
    const QPoint o = origin();
    if (m_showRuler) {
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        // Ticks every 5 pixels from the form's edge, longer every 50, a label every 100.
        // At a zoom the ticks still count form pixels.
        for (int k = 0, x = o.x(); x < width(); ++k, x = o.x() + 5 * k * m_zoom / 100) {
            // Each tick's position is computed from k instead of being added up, so rounding does
            // not build up: at 67 %, tick 3 sits at origin + 10. Every 20th tick (100 form pixels)
            // reaches y=3, every 10th reaches 13, and the rest reach 18, all drawn down to 21.
            const int top = k % 20 == 0 ? 3 : k % 10 == 0 ? 13 : 18;
            p.drawLine(x, 21, x, top);
            if (k % 20 == 0)
                p.drawText(x + 4, 11, QString::number(100 * (k / 20)));
        }
        // The same pattern runs on the left ruler, with its labels rotated to read downward.
        for (int k = 0, y = o.y(); y < height(); ++k, y = o.y() + 5 * k * m_zoom / 100) {
            const int left = k % 20 == 0 ? 7 : k % 10 == 0 ? 17 : 22;
            p.drawLine(25, y, left, y);
            if (k % 20 == 0) {
                p.save();
                p.translate(11, y + 2);
                p.rotate(90);
                p.drawText(0, 0, QString::number(100 * (k / 20)));
                p.restore();
            }
        }
    }
    // The frame is hidden while a frame drag is under way, that is, while m_zone is set.
    if (m_formWidget && m_zone == None && m_showFrame) {
        const int fs = m_frameSize;
        const QRect r(o, m_formWidget->size() * m_zoom / 100);
        const QBrush band = hatch();
        // Four bands, each m_frameSize thick, around the drawn form. The left and right bands span
        // the corners as well; the top and bottom bands span only the form's width.
        p.fillRect(QRect(QPoint(r.left() - fs, r.top() - fs), QPoint(r.left() - 1, r.bottom() + fs)), band);
        p.fillRect(QRect(QPoint(r.right() + 1, r.top() - fs), QPoint(r.right() + fs, r.bottom() + fs)), band);
        p.fillRect(QRect(QPoint(r.left(), r.top() - fs), QPoint(r.right(), r.top() - 1)), band);
        p.fillRect(QRect(QPoint(r.left(), r.bottom() + 1), QPoint(r.right(), r.bottom() + fs)), band);
        p.setPen(Qt::black);
        const QColor grey(0x80, 0x80, 0x80);
        auto square = [&](int x, int y, const QColor &c) {
            p.fillRect(x, y, fs, fs, c);
            p.drawRect(x, y, fs - 1, fs - 1);
        };
        // Grey squares only mark the corners and the edge midpoints.
        square(r.left() - fs, r.top() - fs, grey);
        square(r.left() - fs, r.top() + (r.height() - fs) / 2, grey);
        square(r.left() - fs, r.bottom() + 1, grey);
        square(r.left() + (r.width() - fs) / 2, r.top() - fs, grey);
        square(r.right() + 1, r.top() - fs, grey);
        square(r.right() + 1, r.bottom() + 1, Qt::white); // the corner that resizes
    }
}

int DesignCanvas::zoneAt(QPoint p, QPoint *offset) const
{
    // Because the zoom check returns None, the frame can be dragged only at 100 %.
    if (!m_formWidget || m_zoom != 100) // the frame resizes the form at 100 %
        return None;
    // a and b are how far the point lies past the form's right and bottom edges; anything from 0
    // to 5 counts as being on an edge.
    const int a = p.x() - m_formWidget->width() - origin().x(), b = p.y() - m_formWidget->height() - origin().y();
    // For a 300×200 form at origin (0,0): a press at (302,100) gives a=2, b=-100, so only Right; a
    // press at (303,203) gives both edges.
    const bool right = a >= 0 && a <= 5 && b > -m_formWidget->height() && b <= 5;
    const bool bottom = b >= 0 && b <= 5 && a > -m_formWidget->width() && a <= 5;
    // The offset is kept so that the drag preserves where in the 6-pixel band the press landed.
    if (offset)
        *offset = {a, b};
    return (right ? Right : 0) | (bottom ? Bottom : 0);
}

static Qt::CursorShape zoneCursor(int zone)
{
    // 3 gives the diagonal cursor, 1 the horizontal one and 2 the vertical one; any other value
    // gives the arrow.
    return zone == 3   ? Qt::SizeFDiagCursor
           : zone == 1 ? Qt::SizeHorCursor
           : zone == 2 ? Qt::SizeVerCursor
                       : Qt::ArrowCursor;
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const int zone = zoneAt(event->position().toPoint(), &m_grab);
    // Outside the edge band, or without a form, the press goes on as usual.
    if (zone == None || !m_designer || !m_designer->form())
        return QWidget::mousePressEvent(event);
    m_zone = zone;
    // The bounds before the drag, which become the before state of the recorded step on release.
    m_startBounds = m_designer->form()->boundsRect();
    setCursor(zoneCursor(zone));
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_zone == None) {
        setCursor(zoneCursor(zoneAt(p)));
        return;
    }
    TuForm *form = m_designer ? m_designer->form() : nullptr;
    if (!form)
        return;
    // The new width is the mouse position minus the grab offset and the origin, never below
    // kMinimumFormSize: with a grab offset of 2 and the origin at 0, a move to x=352 gives 350.
    const int w = (m_zone & Right) ? std::max(kMinimumFormSize, p.x() - m_grab.x() - origin().x()) : form->width();
    const int h = (m_zone & Bottom) ? std::max(kMinimumFormSize, p.y() - m_grab.y() - origin().y()) : form->height();
    // Left and top stay the same. The resize reaches the canvas's event filter, which re-places
    // the form.
    form->setBounds(form->left(), form->top(), w, h);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_zone == None)
        return QWidget::mouseReleaseEvent(event);
    m_zone = None;
    setCursor(Qt::ArrowCursor);
    // false, because the form did not move: the surface keeps its scroll position and only refits
    // its bars.
    Q_EMIT contentChanged(false);
    TuForm *form = m_designer ? m_designer->form() : nullptr;
    // One step, and only when the size changed: a click on the frame is no edit.
    if (form)
        m_designer->document().recordBounds({{form, m_startBounds, form->boundsRect()}}, QStringLiteral("窗体大小"));
    update();
}

// ---------------------------------------------------------------- surface

DesignSurface::DesignSurface(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The white viewport fills whatever part of the view the canvas does not cover.
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    // A page moves 10 pixels; the page step itself stays the visible size so that the thumb shows it.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [bar](int action) {
            // When this signal arrives, the bar has not yet applied the page action's value, so
            // the position set here replaces the page jump.
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(std::min(bar->maximum(), bar->value() + kPageStep));
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(std::max(bar->minimum(), bar->value() - kPageStep));
        });
}

void DesignSurface::setCanvas(DesignCanvas *canvas)
{
    // The previous canvas is destroyed, not only detached; the QPointer is null if it is already
    // gone.
    delete m_canvas.data();
    m_canvas = canvas;
    if (!canvas) {
        updateScrollBars();
        return;
    }
    // The surface now controls the canvas geometry, so fitToForm stops resizing it.
    canvas->setSizedByHost(true);
    canvas->setParent(viewport());
    // Focus given to the surface passes to the canvas, which hands the keys to the designer.
    setFocusProxy(canvas);
    connect(canvas, &DesignCanvas::contentChanged, this, [this](bool moved) {
        // A moved form (after a zoom, or a ruler or frame toggle) scrolls back to the top-left; a
        // plain resize only refits the bars.
        if (moved) {
            horizontalScrollBar()->setValue(0);
            verticalScrollBar()->setValue(0);
        }
        updateScrollBars();
    });
    canvas->show();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateScrollBars();
}

QPoint DesignSurface::scrollExtent() const
{
    if (!m_canvas)
        return {};
    const QSize content = m_canvas->contentSize(), view = viewport()->size();
    // How far the content exceeds the view, never negative: content 500 wide in a 400-wide view
    // gives 100.
    return {std::max(0, content.width() - view.width()), std::max(0, content.height() - view.height())};
}

QPoint DesignSurface::scrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void DesignSurface::scrollTo(int x, int y)
{
    horizontalScrollBar()->setValue(x); // the bars clamp to 0..extent
    verticalScrollBar()->setValue(y);
}

void DesignSurface::updateScrollBars()
{
    if (m_canvas && m_canvas->isResizingForm())
        return layoutCanvas(); // the bars follow once the frame drag ends
    // Showing one bar narrows the view and may call for the other: settle in at most two rounds.
    for (int round = 0; round < 2; ++round) {
        // Each round sets the bars from the current viewport; setting a range can show or hide a
        // bar, which resizes the viewport.
        const QPoint extent = scrollExtent();
        const QSize view = viewport()->size();
        horizontalScrollBar()->setRange(0, extent.x());
        horizontalScrollBar()->setPageStep(view.width());
        horizontalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setRange(0, extent.y());
        verticalScrollBar()->setPageStep(view.height());
        verticalScrollBar()->setSingleStep(1);
        // An unchanged viewport means no bar appeared or vanished, so the ranges are final.
        if (viewport()->size() == view)
            break;
    }
    layoutCanvas();
}

void DesignSurface::layoutCanvas()
{
    if (!m_canvas)
        return;
    // The canvas is at least the viewport's size, so its white background and mouse handling fill
    // the view even for a small form.
    const QSize content = m_canvas->contentSize().expandedTo(viewport()->size());
    // The canvas is shifted by the scroll position: scrolled to (40,0), it sits at (-40,0).
    m_canvas->setGeometry(QRect(-scrollPosition(), content));
}

void DesignSurface::scrollContentsBy(int, int)
{
    // Scrolling moves the canvas widget rather than shifting the viewport's pixels.
    layoutCanvas();
}

void DesignSurface::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the bars and viewport first, so updateScrollBars reads the new
    // viewport size.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // With a designer set, every key goes to it; otherwise the base class handles the key.
    if (m_designer)
        m_designer->keyPress(event);
    else
        QWidget::keyPressEvent(event);
}

} // namespace vorn
