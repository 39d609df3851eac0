#include "designer/formdesigner.h"

#include "designer/componentclipboard.h"
#include "designer/handleoverlay.h"
#include "designer/layoutrules.h"
#include "designer/sizetaborderdialogs.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QWidget>
#include <algorithm>

namespace vorn {

namespace {

enum MergeKey { NudgeMove = 1, NudgeSize = 2 };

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

FormDesigner::FormDesigner(SkinDocument &document, QObject *parent) : QObject(parent), m_doc(&document)
{
    m_doc->setSelectionSource([this] { return m_selection; });
    connect(m_doc, &SkinDocument::selectionRestored, this, [this](const std::vector<Component *> &list) {
        setSelection(list.empty() && m_form ? std::vector<Component *>{m_form} : list);
    });
    connect(m_doc, &SkinDocument::changed, this, &FormDesigner::onDocumentChange);
}

FormDesigner::~FormDesigner()
{
    // A form left hooked would offer its input to a designer that no longer exists.
    quitDesign();
    if (m_doc)
        m_doc->setSelectionSource(nullptr);
}

// ---------------------------------------------------------------- lifecycle

void FormDesigner::beginDesign(QWidget *host)
{
    quitDesign();
    if (!m_doc)
        return;
    m_form = m_doc->form();
    m_host = host;
    m_form->setDesigner(this);
    m_form->setDesigning(true);
    m_overlay = new DesignOverlay(*this, host);
    m_band = new QRubberBand(QRubberBand::Rectangle, host);
    m_band->hide();
    m_placeholders = std::make_unique<PlaceholderManager>(*m_form, m_placeholderIcons, m_placeholderFilter);
    m_placeholders->createAll();
    m_selection = {m_form};
    Q_EMIT selectionChanged();
    Q_EMIT designBegun();
}

void FormDesigner::quitDesign()
{
    if (!m_form)
        return;
    for (const auto &sink : designNotifications())
        sink->designerClosed(this, false);
    m_drag = Drag::None;
    m_guides.clear();
    m_selection.clear();
    m_placeholders.reset();
    if (m_form->designer() == this)
        m_form->setDesigner(nullptr);
    m_form->setDesigning(false);
    delete m_overlay.data();
    delete m_band.data();
    delete m_menu.data();
    m_form = nullptr;
    Q_EMIT selectionChanged();
    Q_EMIT designQuit();
}

void FormDesigner::onDocumentChange(const ChangeEvent &e)
{
    if (e.kind == ChangeEvent::Reset && !e.component) {
        quitDesign(); // the form is about to be replaced; the host starts designing the new one
        return;
    }
    if (m_placeholders)
        m_placeholders->onDocumentChange(e);
    if (e.kind == ChangeEvent::PropertyChanged || e.kind == ChangeEvent::Reordered || e.kind == ChangeEvent::Renamed)
        refreshOverlay();
}

void FormDesigner::componentNotice(Component *c, Operation op)
{
    if (op != Operation::Remove)
        return;
    if (c == m_form) {
        // The form is being destroyed under the designer: forget it without touching it further (the
        // stand-ins leave it first, while it is whole).
        m_placeholders.reset();
        m_form = nullptr;
        m_drag = Drag::None;
        m_dragSource = m_bandOwner = nullptr;
        m_moving.clear();
        m_selection.clear();
        delete m_overlay.data();
        delete m_band.data();
        Q_EMIT selectionChanged();
        Q_EMIT designQuit();
        return;
    }
    if (c == m_dragSource || c == m_bandOwner) {
        m_drag = Drag::None;
        m_dragSource = m_bandOwner = nullptr;
        m_moving.clear();
    }
    std::erase_if(m_moving, [c](const BoundsChange &b) { return b.control == c || b.control->designSubject() == c; });
    if (m_placeholders)
        m_placeholders->remove(c);
    if (std::erase(m_selection, c) > 0) {
        refreshOverlay();
        Q_EMIT selectionChanged();
    }
}

void FormDesigner::paintBackground(QPainter &painter, const QRect &clip)
{
    if (!m_settings.showGrid)
        return;
    // One grey pixel at every grid point inside the clip, from the first multiple of the pitch.
    const int g = layout::usableGrid(m_settings.gridSize);
    const int x0 = (clip.left() + g - 1) / g * g, y0 = (clip.top() + g - 1) / g * g;
    std::vector<QPoint> points;
    for (int y = y0; y <= clip.bottom(); y += g)
        for (int x = x0; x <= clip.right(); x += g)
            points.push_back({x, y});
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawPoints(points.data(), int(points.size()));
}

// ---------------------------------------------------------------- selection

void FormDesigner::addToSelection(Component *c)
{
    if (!c || isSelected(c))
        return;
    m_selection.push_back(c);
    refreshOverlay();
    Q_EMIT selectionChanged();
}

void FormDesigner::removeFromSelection(Component *c)
{
    if (std::erase(m_selection, c) > 0) {
        refreshOverlay();
        Q_EMIT selectionChanged();
    }
}

void FormDesigner::selectOnly(Component *c)
{
    setSelection(c ? std::vector<Component *>{c} : std::vector<Component *>{});
}

void FormDesigner::setSelection(const std::vector<Component *> &list)
{
    std::vector<Component *> next;
    for (Component *c : list)
        if (c && std::find(next.begin(), next.end(), c) == next.end())
            next.push_back(c);
    m_handlesShown = true;
    if (next == m_selection)
        return;
    m_selection = std::move(next);
    refreshOverlay();
    Q_EMIT selectionChanged();
}

void FormDesigner::clearSelection()
{
    setSelection({});
}

bool FormDesigner::isSelected(const Component *c) const
{
    return std::find(m_selection.begin(), m_selection.end(), c) != m_selection.end();
}

bool FormDesigner::canCopy() const
{
    return !m_selection.empty() && m_selection.front() != m_form;
}

WinControl *FormDesigner::containerForNew() const
{
    if (!m_selection.empty()) {
        auto *c = dynamic_cast<Control *>(m_selection.front());
        if (c && !dynamic_cast<WinControl *>(c))
            c = c->parent();
        for (auto *w = dynamic_cast<WinControl *>(c); w; w = w->parent())
            if (w->acceptsControls())
                return w;
    }
    return m_form;
}

Control *FormDesigner::controlFor(Component *c) const
{
    if (auto *control = dynamic_cast<Control *>(c))
        return control;
    return placeholderOf(c);
}

ComponentPlaceholder *FormDesigner::placeholderOf(const Component *c) const
{
    return m_placeholders ? m_placeholders->find(c) : nullptr;
}

std::vector<Control *> FormDesigner::selectedControls() const
{
    std::vector<Control *> out;
    for (Component *c : m_selection)
        if (Control *control = controlFor(c); control && control != m_form)
            out.push_back(control);
    return out;
}

// ---------------------------------------------------------------- handles and overlay

QRect FormDesigner::rectInHost(const Control *c) const
{
    auto *self = const_cast<Control *>(c);
    if (!m_host || !self->peer())
        return c->boundsRect();
    QWidget *w = self->peer()->widget();
    return QRect(w->mapTo(m_host, QPoint(0, 0)), QSize(c->width(), c->height()));
}

std::vector<QRect> FormDesigner::handleRects() const
{
    std::vector<QRect> out;
    const std::vector<Control *> controls = selectedControls();
    const bool single = m_selection.size() == 1;
    for (Control *c : controls) {
        const QRect r = toView(rectInHost(c));
        for (int i = 0; i < 8; ++i)
            if (single || layout::isCornerHandle(i))
                out.push_back(layout::handleRect(r, i, m_settings.pointSize));
    }
    return out;
}

std::vector<QLine> FormDesigner::guides() const
{
    if (!m_toView)
        return m_guides;
    std::vector<QLine> out;
    for (const QLine &g : m_guides) {
        const QRect a = toView(QRect(g.p1(), QSize(1, 1))), b = toView(QRect(g.p2(), QSize(1, 1)));
        out.push_back(QLine(a.topLeft(), b.topLeft()));
    }
    return out;
}

QColor FormDesigner::handleColor() const
{
    return m_selection.size() < 2 ? m_settings.singleColor : m_settings.multiColor;
}

void FormDesigner::showHandles(bool on)
{
    m_handlesShown = on;
    refreshOverlay();
}

void FormDesigner::refreshOverlay()
{
    if (m_overlay)
        m_overlay->refresh();
}

int FormDesigner::handleAt(QPoint global) const
{
    if (!m_host || m_selection.size() != 1 || m_settings.locked)
        return -1;
    Control *c = controlFor(m_selection.front());
    if (!c || c == m_form)
        return -1;
    const QPoint p = toView(QRect(m_host->mapFromGlobal(global), QSize(1, 1))).topLeft();
    const QRect r = toView(rectInHost(c));
    for (int i = 0; i < 8; ++i)
        if (layout::handleRect(r, i, m_settings.pointSize).adjusted(-1, -1, 1, 1).contains(p))
            return i;
    return -1;
}

void FormDesigner::updateHoverCursor(Control *target, QPoint global)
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

// ---------------------------------------------------------------- input

Control *FormDesigner::designTarget(Control *sender) const
{
    Control *c = sender;
    while (c && c != m_form && c->owner() != m_form && c->designSubject() == c && c->parent())
        c = c->parent();
    return c;
}

bool FormDesigner::isDesignEvent(Control *sender, QEvent *event)
{
    if (!m_form || !isDesignerInput(event->type()))
        return false;
    Control *target = designTarget(sender);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePress(target, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            doubleClick(target);
        else
            mousePress(target, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        mouseMove(target, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        mouseRelease(target, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::KeyPress:
        keyPress(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Wheel:
        // The surface scrolls and zooms; the designed control itself never sees the wheel.
        if (m_host && event->spontaneous())
            QCoreApplication::sendEvent(m_host, event);
        break;
    default:
        break;
    }
    // Nothing of the designed controls' own behaviour runs: a click on the launcher's close button must
    // not close anything, a wheel must not change a drop-down, hovering must not swap pictures.
    return true;
}

void FormDesigner::mousePress(Control *target, QMouseEvent *e)
{
    if (!target)
        return;
    Component *subject = target->designSubject(); // what is selected: a stand-in selects its component
    const QPoint global = e->globalPosition().toPoint();
    const Qt::MouseButton button = e->button();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (m_drag != Drag::None && button == Qt::LeftButton)
        return;
    if (const ClassInfo *cls = m_pending) {
        setPendingClass(nullptr); // one palette choice places one component
        if (button == Qt::LeftButton) {
            auto *container = dynamic_cast<WinControl *>(target);
            if (!container || !container->acceptsControls() || target->designSubject() != target)
                container = target->parent() ? target->parent() : m_form;
            while (container != m_form && !container->acceptsControls())
                container = container->parent();
            QPoint p = global;
            if (container->peer())
                p = container->peer()->widget()->mapFromGlobal(global);
            createComponent(*cls, container, p.x(), p.y(), -1, -1);
            Q_EMIT elementSelected();
            return;
        }
    }
    if (m_host)
        if (QWidget *w = m_host->focusProxy() ? m_host->focusProxy() : m_host.data())
            w->setFocus(Qt::MouseFocusReason);

    if (button == Qt::LeftButton && !(mods & (Qt::ShiftModifier | Qt::ControlModifier))) {
        const int h = handleAt(global);
        if (h >= 0 && !isLocked(controlFor(m_selection.front()))) {
            Control *c = controlFor(m_selection.front());
            m_drag = Drag::Resize;
            m_handle = h;
            m_dragSource = c;
            m_pressGlobal = m_lastGlobal = global;
            m_rawRect = c->boundsRect();
            m_moving = {{c, c->boundsRect(), c->boundsRect()}};
            showHandles(false);
            Q_EMIT elementSelected();
            return;
        }
    }

    if (mods & Qt::ShiftModifier) {
        if (target == m_form)
            return; // a Shift-click on the form changes nothing
        if (isSelected(subject))
            removeFromSelection(subject);
        else {
            // The form never shares a selection with its controls.
            if (m_selection.size() == 1 && m_selection.front() == m_form)
                m_selection.clear();
            addToSelection(subject);
        }
        Q_EMIT elementSelected();
        return;
    }

    if (button == Qt::LeftButton && ((mods & Qt::ControlModifier) || target == m_form)) {
        auto *w = dynamic_cast<WinControl *>(target);
        if (!w) {
            clearSelection(); // a Ctrl press on a control without a window selects nothing
        } else {
            selectOnly(w);
            if (w->controlCount() > 0 && w->peer()) {
                m_drag = Drag::Band;
                m_bandOwner = w;
                m_bandAnchor = w->peer()->widget()->mapFromGlobal(global);
                m_pressGlobal = global;
                if (m_band) {
                    m_band->setGeometry(toView(QRect(m_host->mapFromGlobal(global), QSize(1, 1))));
                    m_band->show();
                    m_band->raise();
                }
            }
        }
        Q_EMIT elementSelected();
        return;
    }

    if (button == Qt::RightButton && isSelected(subject) && m_selection.size() > 1 && target != m_form) {
        // The selection stays as it is, order included: its first object is the layout reference.
    } else if (button == Qt::MiddleButton && isSelected(subject)) {
    } else {
        if (!isSelected(subject) || button == Qt::RightButton)
            selectOnly(subject);
        if (button == Qt::LeftButton)
            startDrag(target, global);
    }
    Q_EMIT elementSelected();
}

void FormDesigner::startDrag(Control *source, QPoint global)
{
    m_drag = Drag::Move;
    m_dragSource = source;
    m_pressGlobal = m_lastGlobal = global;
    m_moving.clear();
    for (Control *c : selectedControls())
        if (c->parent() == source->parent() && !isLocked(c))
            m_moving.push_back({c, c->boundsRect(), c->boundsRect()});
    showHandles(false); // nothing to repaint around the controls while they move
}

void FormDesigner::mouseMove(Control *target, QMouseEvent *e)
{
    const QPoint global = e->globalPosition().toPoint();
    const bool snap = m_settings.snapping && !(e->modifiers() & Qt::AltModifier);
    switch (m_drag) {
    case Drag::Move:
        if (!m_settings.locked)
            dragTo(global, snap);
        return;
    case Drag::Resize:
        if (!m_settings.locked)
            resizeTo(global, snap);
        return;
    case Drag::Band:
        if (m_band && m_host) {
            const QRect r = QRect(m_host->mapFromGlobal(m_pressGlobal), m_host->mapFromGlobal(global)).normalized();
            m_band->setGeometry(toView(r));
        }
        return;
    case Drag::None:
        updateHoverCursor(target, global);
        return;
    }
}

std::vector<QRect> FormDesigner::snapTargets(const Control *moving, const std::vector<Control *> &exclude) const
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

void FormDesigner::dragTo(QPoint global, bool snap)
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
        const layout::Snap s =
            layout::snapMove(box.translated(delta), snapTargets(m_dragSource, moving), m_settings.snapDistance);
        delta += s.offset;
        // Guides are drawn in the host's space: shift them by the parent's place there.
        const QPoint origin =
            parent == m_form && m_form->peer() ? rectInHost(m_form).topLeft() : rectInHost(parent).topLeft();
        for (const QLine &g : s.guides)
            m_guides.push_back(g.translated(origin));
    }
    for (BoundsChange &b : m_moving) {
        b.after = b.before.translated(delta);
        if (b.control->boundsRect() != b.after)
            b.control->setBounds(b.after.x(), b.after.y(), b.after.width(), b.after.height());
    }
    m_lastGlobal = global;
    refreshOverlay();
}

void FormDesigner::resizeTo(QPoint global, bool snap)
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
        r = layout::snapEdges(r, m_handle, snapTargets(b.control, {b.control}), m_settings.snapDistance, &guides);
        WinControl *parent = b.control->parent();
        const QPoint origin = parent ? rectInHost(parent).topLeft() : QPoint();
        for (const QLine &g : guides)
            m_guides.push_back(g.translated(origin));
    }
    b.after = r;
    if (b.control->boundsRect() != r)
        b.control->setBounds(r.x(), r.y(), r.width(), r.height());
    refreshOverlay();
}

void FormDesigner::endDrag()
{
    const Drag kind = m_drag;
    m_drag = Drag::None;
    m_guides.clear();
    std::vector<BoundsChange> changes;
    changes.swap(m_moving);
    m_dragSource = nullptr;
    // What the controls accepted: a stand-in keeps its size and stays on the form.
    for (BoundsChange &b : changes)
        b.after = b.control->boundsRect();
    if (kind == Drag::Move || kind == Drag::Resize)
        m_doc->recordBounds(changes, kind == Drag::Move ? QStringLiteral("移动") : QStringLiteral("调整大小"));
    showHandles(true);
}

void FormDesigner::mouseRelease(Control *target, QMouseEvent *e)
{
    Q_UNUSED(target);
    const QPoint global = e->globalPosition().toPoint();
    if (m_drag == Drag::Band) {
        m_drag = Drag::None;
        if (m_band)
            m_band->hide();
        WinControl *owner = dynamic_cast<WinControl *>(m_bandOwner);
        m_bandOwner = nullptr;
        if (owner && owner->peer()) {
            const QRect band = QRect(m_bandAnchor, owner->peer()->widget()->mapFromGlobal(global)).normalized();
            std::vector<Component *> hit;
            for (Control *child : owner->controls())
                if ((child->owner() == m_form || child->designSubject() != child) &&
                    band.intersects(child->boundsRect()))
                    hit.push_back(child->designSubject());
            // A band that touches nothing leaves the container itself selected, so that the inspector
            // shows something sensible.
            setSelection(hit.empty() ? std::vector<Component *>{owner} : hit);
        }
    } else if (m_drag != Drag::None) {
        endDrag();
    }
    showHandles(true);
    if (e->button() == Qt::RightButton && m_settings.showPopupEditor)
        openVerbMenu(global);
}

void FormDesigner::doubleClick(Control *target)
{
    if (target)
        Q_EMIT componentDoubleClicked(target->designSubject());
}

void FormDesigner::openVerbMenu(QPoint global)
{
    delete m_menu.data();
    if (m_selection.empty())
        return;
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Q_EMIT verbMenuAboutToShow(menu); // the component editor's verbs come first
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    QMenu *edit = menu->addMenu(QStringLiteral("编辑"));
    QAction *copy = edit->addAction(QStringLiteral("复制"), this, [this] { copySelection(); });
    QAction *cut = edit->addAction(QStringLiteral("剪切"), this, [this] { cutSelection(); });
    QAction *paste = edit->addAction(QStringLiteral("粘贴"), this, [this] { pasteSelection(); });
    QAction *del = edit->addAction(QStringLiteral("删除"), this, [this] { deleteSelection(); });
    copy->setEnabled(canCopy());
    cut->setEnabled(canCopy());
    paste->setEnabled(canPaste());
    del->setEnabled(canCopy());
    menu->addAction(QStringLiteral("Tab顺序"), this, [this] {
        TabOrderDialog dialog(*this, m_host);
        dialog.exec();
    });
    if (!m_selection.empty() && m_selection.front() != m_form) {
        if (m_selection.size() == 1) {
            QMenu *order = menu->addMenu(QStringLiteral("控件"));
            order->addAction(QStringLiteral("停放到前"), this, [this] { alignSelection(layout::BringToFront); });
            order->addAction(QStringLiteral("停放到后"), this, [this] { alignSelection(layout::SendToBack); });
        }
        QMenu *size = menu->addMenu(QStringLiteral("位置和大小"));
        size->addAction(QStringLiteral("控件大小修正"), this, [this] {
            SizeFixDialog dialog(*this, m_host);
            dialog.exec();
        });
    }
    m_menu = menu;
    menu->popup(global);
}

void FormDesigner::keyPress(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (m_selection.empty() || key == Qt::Key_Shift || key == Qt::Key_Control)
        return;
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_C)
            return copySelection();
        if (key == Qt::Key_V)
            return pasteSelection();
        if (key == Qt::Key_X)
            return cutSelection();
    }
    if (const QString t = e->text(); t.size() == 1 && t[0].unicode() >= 33 && t[0].unicode() <= 126 &&
                                     !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        return Q_EMIT editKeyTyped(t[0]); // typing goes to the property display
    if (m_selection.size() == 1 && m_selection.front() == m_form)
        return;
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Delete:
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
            deleteSelection();
        return;
    default:
        return;
    }
    if (mods & Qt::ControlModifier)
        nudge(dx, dy, false);
    else if (mods & Qt::ShiftModifier)
        nudge(dx, dy, true);
}

void FormDesigner::nudge(int dx, int dy, bool resize)
{
    std::vector<BoundsChange> changes;
    for (Control *c : selectedControls()) {
        if (isLocked(c))
            continue;
        QRect r = c->boundsRect();
        if (resize) {
            // Tiny controls are left alone, so that a key held down cannot make them vanish.
            if ((dx != 0 && r.width() < 3) || (dy != 0 && r.height() < 3))
                continue;
            r.setWidth(r.width() + dx);
            r.setHeight(r.height() + dy);
        } else {
            r.translate(dx, dy);
        }
        const QRect before = c->boundsRect();
        c->setBounds(r.x(), r.y(), r.width(), r.height());
        changes.push_back({c, before, c->boundsRect()});
    }
    m_doc->recordBounds(changes, resize ? QStringLiteral("调整大小") : QStringLiteral("移动"),
                        resize ? NudgeSize : NudgeMove);
    refreshOverlay();
}

// ---------------------------------------------------------------- layout

void FormDesigner::alignSelection(int code)
{
    if (int(m_selection.size()) < layout::minimumSelection(code))
        return;
    std::vector<Control *> all = selectedControls();
    if (all.empty())
        return;
    // Only siblings of the reference share its coordinate space.
    WinControl *parent = all.front()->parent();
    std::vector<Control *> controls;
    for (Control *c : all)
        if (c->parent() == parent)
            controls.push_back(c);
    if (code == layout::SendToBack || code == layout::BringToFront) {
        std::erase_if(controls, [](Control *c) { return c->designSubject() != c; }); // stand-ins stay on top
        m_doc->changeZOrder(controls, code == layout::BringToFront,
                            code == layout::BringToFront ? QStringLiteral("停放到前") : QStringLiteral("停放到后"));
        refreshOverlay();
        return;
    }
    std::vector<QRect> rects;
    for (Control *c : controls)
        rects.push_back(c->boundsRect());
    const QSize container = parent ? QSize(parent->width(), parent->height()) : QSize();
    const std::vector<QRect> after = layout::align(code, rects, container, m_settings.gridSize);
    std::vector<BoundsChange> changes;
    for (size_t i = 0; i < controls.size(); ++i)
        changes.push_back({controls[i], rects[i], after[i]});
    m_doc->applyBounds(changes, QStringLiteral("对齐"));
    refreshOverlay();
}

void FormDesigner::sizeSelection(int code)
{
    const std::vector<Control *> controls = selectedControls();
    if (controls.empty())
        return;
    std::vector<QRect> rects;
    for (Control *c : controls)
        rects.push_back(c->boundsRect());
    const std::vector<QRect> after = layout::size(code, rects);
    std::vector<BoundsChange> changes;
    for (size_t i = 0; i < controls.size(); ++i)
        changes.push_back({controls[i], rects[i], after[i]});
    m_doc->applyBounds(changes, QStringLiteral("统一大小"));
    refreshOverlay();
}

// ---------------------------------------------------------------- components

QString FormDesigner::uniqueName(const QString &base) const
{
    return m_form ? m_form->uniqueName(base) : QString();
}

Component *FormDesigner::getRoot() const
{
    return m_form;
}

Component *FormDesigner::createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                                         int height)
{
    if (!m_form || !cls.create || !cls.inheritsFrom(&Component::staticClassInfo()))
        return nullptr;
    const bool isControl = cls.inheritsFrom(&Control::staticClassInfo());
    if (isControl && (!parent || !parent->acceptsControls())) {
        // Checked before anything is made: a control without a parent would be dropped by the next save.
        report(QStringLiteral("%1 不能放置控件").arg(parent ? parent->name() : QStringLiteral("(无)")));
        return nullptr;
    }
    Component scratch;
    auto *c = static_cast<Component *>(cls.create(&scratch));
    c->setName(m_form->uniqueName(cls.name));
    // A new label shows its name, as a new control in a designer does: an empty one could not be seen.
    if (c->classInfo().findProperty(QStringLiteral("Caption")) &&
        c->property(QStringLiteral("Caption")).toString().isEmpty())
        c->setProperty(QStringLiteral("Caption"), c->name());
    if (auto *control = dynamic_cast<Control *>(c)) {
        control->setBounds(left, top, width == -1 ? control->width() : width,
                           height == -1 ? control->height() : height);
    } else {
        // Stand-ins sit on the form: the position counts from its client area.
        for (WinControl *p = parent; p && p != m_form; p = p->parent())
            left += p->left(), top += p->top();
        c->setDesignPosition(left, top);
    }
    const QByteArray list = writeComponentList({c}, scratch);
    std::vector<Component *> made;
    try {
        made = m_doc->insertComponents(list, parent, QStringLiteral("添加 %1").arg(c->name()));
    } catch (const Error &e) {
        report(e.message());
        return nullptr;
    }
    if (made.empty())
        return nullptr;
    selectOnly(made.front());
    return made.front();
}

void FormDesigner::setPendingClass(const ClassInfo *cls)
{
    if (cls == m_pending)
        return;
    m_pending = cls;
    Q_EMIT pendingClassChanged(cls);
}

Component *FormDesigner::createComponentAtCursor(const ClassInfo &cls)
{
    if (!m_form)
        return nullptr;
    WinControl *container = containerForNew();
    QPoint p(0, 0);
    if (container->peer())
        p = container->peer()->widget()->mapFromGlobal(QCursor::pos());
    return createComponent(cls, container, p.x(), p.y(), -1, -1);
}

void FormDesigner::copySelection()
{
    if (!canCopy())
        return; // the form itself is never copied
    // A component whose parent is copied too travels inside its parent.
    std::vector<Component *> list;
    for (Component *c : m_selection) {
        bool inside = false;
        if (auto *control = dynamic_cast<Control *>(c))
            for (WinControl *p = control->parent(); p && !inside; p = p->parent())
                inside = p != m_form && isSelected(p);
        if (c != m_form && !inside)
            list.push_back(c);
    }
    putComponentsOnClipboard(writeComponentList(list, *m_form));
}

void FormDesigner::cutSelection()
{
    if (!canCopy())
        return;
    copySelection();
    deleteSelection();
}

bool FormDesigner::canPaste() const
{
    return clipboardHasComponents();
}

void FormDesigner::pasteSelection()
{
    if (!m_form)
        return;
    try {
        const QByteArray list = componentsFromClipboard();
        if (list.isEmpty())
            return;
        // Pasted controls land on the form itself, whatever is selected.
        const std::vector<Component *> made = m_doc->insertComponents(list, m_form, QStringLiteral("粘贴"));
        setSelection(made);
    } catch (const Error &e) {
        report(QStringLiteral("剪贴板上的内容不能粘贴：%1").arg(e.message()));
    }
}

void FormDesigner::deleteSelection()
{
    std::vector<Component *> list;
    for (Component *c : m_selection)
        if (c != m_form)
            list.push_back(c);
    if (list.empty())
        return;
    m_doc->deleteComponents(list, QStringLiteral("删除"));
    if (m_selection.empty() && m_form)
        selectOnly(m_form);
}

// ---------------------------------------------------------------- IDesigner

void FormDesigner::modified()
{
    for (const auto &sink : designNotifications())
        sink->itemsModified(this);
    refreshOverlay();
    Q_EMIT itemsModified();
}

void FormDesigner::getSelections(IDesignerSelections &list) const
{
    for (Component *c : m_selection)
        list.add(c);
}

void FormDesigner::selectComponent(Persistent *object)
{
    selectOnly(dynamic_cast<Component *>(object));
}

void FormDesigner::setSelections(const IDesignerSelections &list)
{
    std::vector<Component *> next;
    for (int i = 0; i < list.count(); ++i)
        if (auto *c = dynamic_cast<Component *>(list.get(i)))
            next.push_back(c);
    setSelection(next);
}

void FormDesigner::getComponentNames(const ClassInfo &cls, const std::function<void(const QString &)> &proc) const
{
    if (!m_form)
        return;
    for (Component *c : m_form->components())
        if (c->classInfo().inheritsFrom(&cls))
            proc(getComponentName(c));
}

Component *FormDesigner::getComponent(const QString &name) const
{
    return m_form ? m_form->findComponent(name) : nullptr;
}

QString FormDesigner::getComponentName(const Component *c) const
{
    if (!c)
        return {};
    QString name = c->name();
    for (Component *o = c->owner(); o && o != m_form; o = o->owner())
        name = o->name() + u'.' + name;
    return name;
}

void FormDesigner::report(const QString &message)
{
    if (m_report)
        m_report(message);
}

} // namespace vorn
