#pragma once
// The white area the designed form sits on: pixel rulers along the top and the left (ticks every 5 pixels,
// a label every 100, counted from the form's edges), a hatched frame around the form whose right edge,
// bottom edge and corner resize the form by dragging, and a margin beyond it. It holds the keyboard focus
// for the design (the designed controls take none) and hands keys to the designer. It scrolls inside the
// design surface, rulers included.
#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

namespace vorn {

class FormDesigner;

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRulerWidth = 27, kRulerHeight = 23, kMargin = 20;
    static constexpr int kMinimumFormSize = 16; // a frame drag never makes the form smaller

    explicit DesignCanvas(QWidget *parent = nullptr);
    void setDesigner(FormDesigner *designer) { m_designer = designer; }
    // Puts the form's widget at the origin and sizes the canvas around it.
    void showForm(QWidget *formWidget);
    void fitToForm();
    // The origin, the form as shown and the margin beyond it.
    QSize contentSize() const;
    // A surface around the canvas sizes it; a canvas on its own sizes itself to its content.
    void setSizedByHost(bool on) { m_sizedByHost = on; }

    bool showRuler() const { return m_showRuler; }
    void setShowRuler(bool on);
    // The hatched frame around the form; without it the form sits at the rulers and is still resized by
    // dragging just past its right and bottom edges.
    bool showFrame() const { return m_showFrame; }
    void setShowFrame(bool on);
    int frameSize() const { return m_frameSize; }
    void setFrameSize(int size); // 0 or less is ignored
    // Where the form's top-left corner sits.
    QPoint origin() const;
    bool isResizingForm() const { return m_zone != 0; }

    // Zoom in percent (50 to 400). At 100 the live form is edited directly; otherwise a view above it shows
    // the form drawn scaled, and the mouse is handed to the form's controls at the mapped positions.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // Host coordinates of the live form as they show on screen.
    QRect toView(const QRect &r) const;
    // The view's position of a form point, and back (the view's own coordinates are the canvas's).
    QPoint formToView(QPoint formPoint) const;

Q_SIGNALS:
    void zoomChanged(int percent);
    // The content size or the origin changed (a resize, the rulers, the frame, the zoom); `moved` when the
    // origin moved, after which scrolling starts again from the top left.
    void contentChanged(bool moved);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum Zone { None = 0, Right = 1, Bottom = 2, Corner = 3 };
    int zoneAt(QPoint p, QPoint *offset = nullptr) const;
    void placeForm(bool moved = false);

    FormDesigner *m_designer = nullptr;
    QWidget *m_formWidget = nullptr;
    bool m_showRuler = true;
    bool m_showFrame = true;
    int m_frameSize = 8;
    int m_zone = None;
    QPoint m_grab;       // how far past the edges the press was
    QRect m_startBounds; // the form's bounds at the press
    int m_zoom = 100;
    bool m_sizedByHost = false;
    class ZoomView *m_view = nullptr;
    friend class ZoomView;
};

// The scrolling panel the canvas sits in. Scroll extent: the origin plus the form plus a margin of 20 pixels,
// less the visible area, never below 0; a line scrolls 1 pixel, a page 10, the thumb shows the visible
// share. The keyboard goes to the canvas, which hands it to the designer.
class DesignSurface : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kPageStep = 10;
    explicit DesignSurface(QWidget *parent = nullptr);
    // Takes the canvas (deleting the one shown before).
    void setCanvas(DesignCanvas *canvas);
    DesignCanvas *canvas() const { return m_canvas; }
    QPoint scrollExtent() const;
    QPoint scrollPosition() const;
    void scrollTo(int x, int y);
    void updateScrollBars();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCanvas();
    QPointer<DesignCanvas> m_canvas;
};

} // namespace vorn
