#pragma once
// The designer's mouse: a press selects (Shift adds or removes, Ctrl or a press on a container starts a
// rubber band), a drag moves the selected siblings, a drag on a grab handle resizes, both snapping to
// sibling and container edges; a press while the palette holds a class places one component of it. A
// finished drag is one step on the document's undo stack.
#include <QLine>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <vector>

#include "designer/skindocument.h"

class QMouseEvent;
class QRubberBand;
class QWidget;

namespace vorn {

class ClassInfo;
class DesignContext;
class SelectionCommands;

class MouseTools : public QObject {
    Q_OBJECT
public:
    MouseTools(DesignContext &context, SelectionCommands &commands, QObject *parent = nullptr);
    ~MouseTools() override;

    // The rubber band lives in `host` while a form is designed.
    void begin(QWidget *host);
    // Drops any drag in progress and the rubber band.
    void end();
    // A component is going: a drag or band holding it stops, and it stops moving.
    void forget(Component *c);

    void press(Control *sender, QMouseEvent *event);
    void move(Control *sender, QMouseEvent *event);
    void release(QMouseEvent *event);
    void doubleClick(Control *sender);

    // The snap guides of the drag in progress, in the host's coordinates.
    const std::vector<QLine> &guides() const { return m_guides; }

    // The class the next mouse press on the form places (the palette's choice), or null. Any press clears
    // it; a left press places one component of it in the container under the mouse.
    void setPendingClass(const ClassInfo *cls);
    const ClassInfo *pendingClass() const { return m_pending; }

Q_SIGNALS:
    // A mouse press was handled.
    void elementSelected();
    // A component was double-clicked.
    void componentDoubleClicked(vorn::Component *component);
    void pendingClassChanged(const vorn::ClassInfo *cls);

private:
    Control *designTarget(Control *sender) const;
    bool placePending(Control *target, QPoint global, Qt::MouseButton button);
    bool startResize(QPoint global);
    void toggleInSelection(Component *subject);
    void startBand(Control *target, QPoint global);
    void startDrag(Control *source, QPoint global);
    void dragTo(QPoint global, bool snap);
    void moveSelection(QPoint delta);
    void resizeTo(QPoint global, bool snap);
    void endDrag();
    void endBand(QPoint global);
    int handleAt(QPoint global) const;
    void updateHoverCursor(Control *target, QPoint global);
    std::vector<QRect> snapTargets(const Control *moving, const std::vector<Control *> &exclude) const;
    void stop();

    DesignContext &m_context;
    SelectionCommands &m_commands;
    QPointer<QRubberBand> m_band; // lives in the host and may go with it
    const ClassInfo *m_pending = nullptr;

    enum class Drag { None, Move, Resize, Band };
    Drag m_drag = Drag::None;
    Control *m_dragSource = nullptr;
    QPoint m_pressGlobal, m_lastGlobal;
    std::vector<BoundsChange> m_moving; // the controls moved and their bounds at the press
    int m_handle = -1;
    QRect m_rawRect;     // the resized bounds before snapping
    QPoint m_bandAnchor; // in the band owner's coordinates
    Control *m_bandOwner = nullptr;
    std::vector<QLine> m_guides;
    QPointer<QWidget> m_repaintMark; // marks the area a move repaints; see moveSelection
};

} // namespace vorn
