#include "designer/mousetools.h"

#include "designer/designcontext.h"
#include "designer/layoutrules.h"
#include "designer/selectioncommands.h"
#include "skin/launcherform.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>
#include <algorithm>

namespace vorn {

namespace {

Qt::CursorShape handleCursor(int index)
{
    switch (index) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

} // namespace

MouseTools::MouseTools(DesignContext &context, SelectionCommands &commands, QObject *parent)
    : QObject(parent), m_context(context), m_commands(commands)
{
}

MouseTools::~MouseTools()
{
    end();
}

void MouseTools::begin(QWidget *host)
{
    end();
    m_band = new QRubberBand(QRubberBand::Rectangle, host);
    m_band->hide();
}

void MouseTools::stop()
{
    m_drag = Drag::None;
    m_dragSource = m_bandOwner = nullptr;
    m_moving.clear();
    delete m_repaintMark.data();
}

void MouseTools::end()
{
    stop();
    m_guides.clear();
    delete m_band.data();
}

void MouseTools::forget(Component *c)
{
    if (c == m_dragSource || c == m_bandOwner)
        stop();
    std::erase_if(m_moving, [c](const BoundsChange &b) { return b.control == c || b.control->designSubject() == c; });
}

void MouseTools::setPendingClass(const ClassInfo *cls)
{
    if (cls == m_pending)
        return;
    m_pending = cls;
    Q_EMIT pendingClassChanged(cls);
}

Control *MouseTools::designTarget(Control *sender) const
{
    TuForm *form = m_context.form();
    Control *c = sender;
    while (c && c != form && c->owner() != form && c->designSubject() == c && c->parent())
        c = c->parent();
    return c;
}

// ---------------------------------------------------------------- press

void MouseTools::press(Control *sender, QMouseEvent *e)
{
    Control *target = designTarget(sender);
    if (!target)
        return;
    Component *subject = target->designSubject(); // what is selected: a stand-in selects its component
    const QPoint global = e->globalPosition().toPoint();
    const Qt::MouseButton button = e->button();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (m_drag != Drag::None && button == Qt::LeftButton)
        return;
    if (placePending(target, global, button))
        return Q_EMIT elementSelected();
    if (QWidget *host = m_context.host())
        if (QWidget *w = host->focusProxy() ? host->focusProxy() : host)
            w->setFocus(Qt::MouseFocusReason);

    if (button == Qt::LeftButton && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)) && startResize(global))
        return Q_EMIT elementSelected();
    if (mods & Qt::ShiftModifier) {
        if (target == m_context.form())
            return; // a Shift-click on the form changes nothing
        toggleInSelection(subject);
        return Q_EMIT elementSelected();
    }
    if (button == Qt::LeftButton && ((mods & Qt::ControlModifier) || target == m_context.form())) {
        startBand(target, global);
        return Q_EMIT elementSelected();
    }

    const bool selected = m_context.isSelected(subject);
    if (button == Qt::RightButton && selected && m_context.selection().size() > 1 && target != m_context.form()) {
        // The selection stays as it is, order included: its first object is the layout reference.
    } else if (button == Qt::MiddleButton && selected) {
    } else {
        if (!selected || button == Qt::RightButton)
            m_context.selectOnly(subject);
        if (button == Qt::LeftButton)
            startDrag(target, global);
    }
    Q_EMIT elementSelected();
}

bool MouseTools::placePending(Control *target, QPoint global, Qt::MouseButton button)
{
    const ClassInfo *cls = m_pending;
    if (!cls)
        return false;
    setPendingClass(nullptr); // one palette choice places one component
    if (button != Qt::LeftButton)
        return false;
    TuForm *form = m_context.form();
    auto *container = dynamic_cast<WinControl *>(target);
    if (!container || !container->acceptsControls() || target->designSubject() != target)
        container = target->parent() ? target->parent() : form;
    while (container != form && !container->acceptsControls())
        container = container->parent();
    QPoint p = global;
    if (container->peer())
        p = container->peer()->widget()->mapFromGlobal(global);
    m_commands.createComponent(*cls, container, p.x(), p.y(), -1, -1);
    return true;
}

bool MouseTools::startResize(QPoint global)
{
    const int h = handleAt(global);
    if (h < 0)
        return false;
    Control *c = m_context.controlFor(m_context.selection().front());
    // A press on a locked control's handle is taken and does nothing: half of each handle lies outside the
    // control, and passing the press on would drag whatever is behind it.
    if (m_context.isLocked(c) || m_context.isLocked(c->designSubject()))
        return true;
    m_drag = Drag::Resize;
    m_handle = h;
    m_dragSource = c;
    m_pressGlobal = m_lastGlobal = global;
    m_rawRect = c->boundsRect();
    m_moving = {{c, c->boundsRect(), c->boundsRect()}};
    m_context.showHandles(false);
    return true;
}

void MouseTools::toggleInSelection(Component *subject)
{
    DesignSelection &selection = m_context.selectionModel();
    if (selection.contains(subject)) {
        selection.remove(subject);
        return;
    }
    // The form never shares a selection with its controls.
    if (selection.size() == 1 && selection.front() == m_context.form())
        selection.setQuietly({});
    selection.add(subject);
}

void MouseTools::startBand(Control *target, QPoint global)
{
    auto *w = dynamic_cast<WinControl *>(target);
    if (!w) {
        m_context.clearSelection(); // a Ctrl press on a control without a window selects nothing
        return;
    }
    m_context.selectOnly(w);
    if (w->controlCount() == 0 || !w->peer())
        return;
    m_drag = Drag::Band;
    m_bandOwner = w;
    m_bandAnchor = w->peer()->widget()->mapFromGlobal(global);
    m_pressGlobal = global;
    if (m_band && m_context.host()) {
        m_band->setGeometry(m_context.toView(QRect(m_context.host()->mapFromGlobal(global), QSize(1, 1))));
        m_band->show();
        m_band->raise();
    }
}

void MouseTools::startDrag(Control *source, QPoint global)
{
    m_drag = Drag::Move;
    m_dragSource = source;
    m_pressGlobal = m_lastGlobal = global;
    m_moving.clear();
    // A press on a locked control moves nothing, not even the unlocked controls selected with it.
    const bool sourceLocked = m_context.isLocked(source) || m_context.isLocked(source->designSubject());
    for (Control *c : m_context.selectedControls())
        if (!sourceLocked && c->parent() == source->parent() && !m_context.isLocked(c))
            m_moving.push_back({c, c->boundsRect(), c->boundsRect()});
    m_context.showHandles(false); // nothing to repaint around the controls while they move
}

// ---------------------------------------------------------------- move

void MouseTools::move(Control *sender, QMouseEvent *e)
{
    const QPoint global = e->globalPosition().toPoint();
    const DesignerSettings &settings = m_context.settings();
    const bool snap = settings.snapping && !(e->modifiers() & Qt::AltModifier);
    switch (m_drag) {
    case Drag::Move:
        if (!settings.locked)
            dragTo(global, snap);
        return;
    case Drag::Resize:
        if (!settings.locked)
            resizeTo(global, snap);
        return;
    case Drag::Band:
        if (QWidget *host = m_context.host(); m_band && host) {
            const QRect r = QRect(host->mapFromGlobal(m_pressGlobal), host->mapFromGlobal(global)).normalized();
            m_band->setGeometry(m_context.toView(r));
        }
        return;
    case Drag::None:
        updateHoverCursor(designTarget(sender), global);
        return;
    }
}

std::vector<QRect> MouseTools::snapTargets(const Control *moving, const std::vector<Control *> &exclude) const
{
    std::vector<QRect> out;
    WinControl *parent = moving->parent();
    if (!parent)
        return out;
    out.push_back(QRect(0, 0, parent->width(), parent->height()));
    for (Control *sibling : parent->controls())
        if (std::find(exclude.begin(), exclude.end(), sibling) == exclude.end() &&
            (sibling->visible() || sibling->designing()))
            out.push_back(sibling->boundsRect());
    return out;
}

void MouseTools::dragTo(QPoint global, bool snap)
{
    if (m_moving.empty() || !m_dragSource || !m_dragSource->parent())
        return;
    // The mouse counts only inside the parent's client area, so that nothing is dragged out of sight.
    WinControl *parent = m_dragSource->parent();
    if (QWidget *pw = parent->peer() ? parent->peer()->widget() : nullptr) {
        const QRect area(pw->mapToGlobal(QPoint(0, 0)), pw->size());
        global.setX(std::clamp(global.x(), area.left(), area.right()));
        global.setY(std::clamp(global.y(), area.top(), area.bottom()));
    }
    QPoint delta = global - m_pressGlobal;
    m_guides.clear();
    if (snap) {
        QRect box = m_moving.front().before;
        std::vector<Control *> moving;
        for (const BoundsChange &b : m_moving) {
            box = box.united(b.before);
            moving.push_back(b.control);
        }
        const layout::Snap s = layout::snapMove(box.translated(delta), snapTargets(m_dragSource, moving),
                                                m_context.settings().snapDistance);
        delta += s.offset;
        // Guides are drawn in the host's space: shift them by the parent's place there.
        TuForm *form = m_context.form();
        const QPoint origin = parent == form && form->peer() ? m_context.rectInHost(form).topLeft()
                                                             : m_context.rectInHost(parent).topLeft();
        for (const QLine &g : s.guides)
            m_guides.push_back(g.translated(origin));
    }
    moveSelection(delta);
    m_lastGlobal = global;
    m_context.refreshOverlay();
}

// Moving controls one by one makes the window system note, for each of them, the area it leaves and the
// area it enters in one region to repaint; merging into a region of hundreds of pieces costs more every
// time, so that a large selection took time growing with its square. When the moving controls fill most
// of the area the move touches, that area is marked first, in one piece, by growing an empty helper widget
// over it: every later note then falls inside it and costs a containment test, and the next repaint covers
// that one rectangle. The helper shrinks back to nothing before anything is painted. A few controls far
// apart keep their own small notes: one rectangle around them would repaint everything in between.
void MouseTools::moveSelection(QPoint delta)
{
    QWidget *area = nullptr;
    QRect touched;
    qint64 covered = 0; // the areas the controls leave and enter, overlaps counted twice
    for (BoundsChange &b : m_moving) {
        b.after = b.before.translated(delta);
        if (QWidget *w = b.control->peer() ? b.control->peer()->widget() : nullptr) {
            if (!area)
                area = w->parentWidget();
            if (w->parentWidget() == area) {
                const QRect swept = w->geometry() | b.after;
                touched |= swept;
                covered += qint64(swept.width()) * swept.height();
            }
        }
    }
    const bool dense = m_moving.size() > 1 && 2 * covered >= qint64(touched.width()) * touched.height();
    if (!area || !dense || (m_repaintMark && m_repaintMark->parentWidget() != area))
        delete m_repaintMark.data();
    if (area && dense && !m_repaintMark) {
        m_repaintMark = new QWidget(area);
        m_repaintMark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_repaintMark->setAttribute(Qt::WA_NoSystemBackground);
        m_repaintMark->setFocusPolicy(Qt::NoFocus);
        m_repaintMark->setGeometry(0, 0, 0, 0);
        m_repaintMark->show();
    }
    if (m_repaintMark)
        m_repaintMark->setGeometry(touched);
    for (BoundsChange &b : m_moving)
        if (b.control->boundsRect() != b.after)
            b.control->setBounds(b.after.x(), b.after.y(), b.after.width(), b.after.height());
    if (m_repaintMark)
        m_repaintMark->setGeometry(QRect(touched.topLeft(), QSize(0, 0)));
}

void MouseTools::resizeTo(QPoint global, bool snap)
{
    if (m_moving.empty())
        return;
    BoundsChange &b = m_moving.front();
    if (!layout::applyHandleMove(m_handle, m_rawRect, m_lastGlobal, global) && !snap)
        return;
    QRect r = m_rawRect;
    m_guides.clear();
    if (snap) {
        std::vector<QLine> guides;
        r = layout::snapEdges(r, m_handle, snapTargets(b.control, {b.control}), m_context.settings().snapDistance,
                              &guides);
        WinControl *parent = b.control->parent();
        const QPoint origin = parent ? m_context.rectInHost(parent).topLeft() : QPoint();
        for (const QLine &g : guides)
            m_guides.push_back(g.translated(origin));
    }
    b.after = r;
    if (b.control->boundsRect() != r)
        b.control->setBounds(r.x(), r.y(), r.width(), r.height());
    m_context.refreshOverlay();
}

int MouseTools::handleAt(QPoint global) const
{
    QWidget *host = m_context.host();
    const auto &selection = m_context.selection();
    if (!host || selection.size() != 1 || m_context.settings().locked)
        return -1;
    Control *c = m_context.controlFor(selection.front());
    if (!c || c == m_context.form())
        return -1;
    const QPoint p = m_context.toView(QRect(host->mapFromGlobal(global), QSize(1, 1))).topLeft();
    const QRect r = m_context.toView(m_context.rectInHost(c));
    for (int i = 0; i < 8; ++i)
        if (layout::handleRect(r, i, m_context.settings().pointSize).adjusted(-1, -1, 1, 1).contains(p))
            return i;
    return -1;
}

void MouseTools::updateHoverCursor(Control *target, QPoint global)
{
    QWidget *w = target && target->peer() ? target->peer()->widget() : nullptr;
    if (!w)
        return;
    const int h = handleAt(global);
    if (h >= 0)
        w->setCursor(handleCursor(h));
    else
        w->setCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- release

void MouseTools::endDrag()
{
    const Drag kind = m_drag;
    m_drag = Drag::None;
    m_guides.clear();
    std::vector<BoundsChange> changes;
    changes.swap(m_moving);
    m_dragSource = nullptr;
    delete m_repaintMark.data();
    // What the controls accepted: a stand-in keeps its size and stays on the form.
    for (BoundsChange &b : changes)
        b.after = b.control->boundsRect();
    if (kind == Drag::Move || kind == Drag::Resize)
        m_context.document().recordBounds(changes,
                                          kind == Drag::Move ? QStringLiteral("移动") : QStringLiteral("调整大小"));
    m_context.showHandles(true);
}

void MouseTools::endBand(QPoint global)
{
    m_drag = Drag::None;
    if (m_band)
        m_band->hide();
    WinControl *owner = dynamic_cast<WinControl *>(m_bandOwner);
    m_bandOwner = nullptr;
    if (!owner || !owner->peer())
        return;
    const QRect band = QRect(m_bandAnchor, owner->peer()->widget()->mapFromGlobal(global)).normalized();
    std::vector<Component *> hit;
    for (Control *child : owner->controls())
        if ((child->owner() == m_context.form() || child->designSubject() != child) &&
            band.intersects(child->boundsRect()))
            hit.push_back(child->designSubject());
    // A band that touches nothing leaves the container itself selected, so that the inspector shows
    // something sensible.
    m_context.setSelection(hit.empty() ? std::vector<Component *>{owner} : hit);
}

void MouseTools::release(QMouseEvent *e)
{
    const QPoint global = e->globalPosition().toPoint();
    if (m_drag == Drag::Band)
        endBand(global);
    else if (m_drag != Drag::None)
        endDrag();
    m_context.showHandles(true);
    if (e->button() == Qt::RightButton && m_context.settings().showPopupEditor)
        m_commands.openVerbMenu(global);
}

void MouseTools::doubleClick(Control *sender)
{
    if (Control *target = designTarget(sender))
        Q_EMIT componentDoubleClicked(target->designSubject());
}

} // namespace vorn
