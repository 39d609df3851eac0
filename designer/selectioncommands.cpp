#include "designer/selectioncommands.h"

#include "designer/componentclipboard.h"
#include "designer/designcontext.h"
#include "designer/layoutrules.h"
#include "designer/sizetaborderdialogs.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace vorn {

SelectionCommands::SelectionCommands(DesignContext &context, QObject *parent) : QObject(parent), m_context(context) {}

SelectionCommands::~SelectionCommands()
{
    closeVerbMenu();
}

// ---------------------------------------------------------------- keyboard

void SelectionCommands::keyPress(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const auto &selection = m_context.selection();
    if (selection.empty() || key == Qt::Key_Shift || key == Qt::Key_Control)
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
    if (selection.size() == 1 && selection.front() == m_context.form())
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
    case Qt::Key_Delete: // with Ctrl or Shift too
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

void SelectionCommands::nudge(int dx, int dy, bool resize)
{
    std::vector<BoundsChange> changes;
    for (Control *c : m_context.selectedControls()) {
        if (m_context.isLocked(c))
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
    m_context.document().recordBounds(changes, resize ? QStringLiteral("调整大小") : QStringLiteral("移动"),
                                      resize ? MergeId::NudgeSize : MergeId::NudgeMove);
    m_context.refreshOverlay();
}

// ---------------------------------------------------------------- clipboard

namespace {

// Where the components last copied in this program came from: a paste of the same list onto the
// container they were copied from steps the copies aside so that they do not hide the originals. Every
// designer of the program shares it, as they share the clipboard.
struct LastCopy {
    QByteArray list;
    // Only compared, never followed: null when the copies came from several containers. Should the
    // container go and another take its address, a paste of the same list merely steps aside.
    const WinControl *parent = nullptr;
};
LastCopy &lastCopy()
{
    static LastCopy copy;
    return copy;
}

constexpr int kPasteStep = 8;

// How far pasted controls move aside: the first multiple of the step at which none of them lies exactly on
// another child of `parent` (repeated pastes step further).
int pasteOffset(WinControl &parent, const std::vector<Control *> &pasted)
{
    std::vector<QRect> taken;
    for (Control *c : parent.controls())
        if (std::find(pasted.begin(), pasted.end(), c) == pasted.end())
            taken.push_back(c->boundsRect());
    const auto covers = [&](int offset) {
        for (Control *c : pasted)
            if (std::find(taken.begin(), taken.end(), c->boundsRect().translated(offset, offset)) != taken.end())
                return true;
        return false;
    };
    int offset = kPasteStep;
    for (size_t tries = 0; covers(offset) && tries <= taken.size(); ++tries)
        offset += kPasteStep;
    return offset;
}

} // namespace

void SelectionCommands::copySelection()
{
    if (!m_context.canCopy())
        return; // the form itself is never copied
    TuForm *form = m_context.form();
    // A component whose parent is copied too travels inside its parent.
    std::vector<Component *> list;
    for (Component *c : m_context.selection()) {
        bool inside = false;
        if (auto *control = dynamic_cast<Control *>(c))
            for (WinControl *p = control->parent(); p && !inside; p = p->parent())
                inside = p != form && m_context.isSelected(p);
        if (c != form && !inside)
            list.push_back(c);
    }
    const QByteArray bytes = writeComponentList(list, *form);
    WinControl *parent = nullptr;
    for (Component *c : list) {
        auto *control = dynamic_cast<Control *>(c);
        WinControl *p = control ? control->parent() : form; // components without an area sit on the form
        if (c == list.front())
            parent = p;
        else if (p != parent)
            parent = nullptr;
    }
    putComponentsOnClipboard(bytes);
    lastCopy() = {bytes, parent};
}

void SelectionCommands::cutSelection()
{
    if (!m_context.canCopy())
        return;
    copySelection();
    deleteSelection();
}

bool SelectionCommands::canPaste() const
{
    return clipboardHasComponents();
}

void SelectionCommands::pasteSelection()
{
    TuForm *form = m_context.form();
    if (!form)
        return;
    try {
        const QByteArray list = componentsFromClipboard();
        if (list.isEmpty())
            return;
        // Pasted controls land on the form itself, whatever is selected. Back where they were copied from,
        // they are moved aside in the same step.
        SkinDocument &doc = m_context.document();
        const bool aside = lastCopy().parent == form && lastCopy().list == list;
        std::vector<Component *> made;
        doc.asOneStep(QStringLiteral("粘贴"), [&] {
            made = doc.insertComponents(list, form, QStringLiteral("粘贴"));
            std::vector<Control *> controls;
            for (Component *c : made)
                if (auto *control = dynamic_cast<Control *>(c); control && control->parent() == form)
                    controls.push_back(control);
            if (!aside || controls.empty())
                return;
            const int offset = pasteOffset(*form, controls);
            std::vector<BoundsChange> changes;
            for (Control *c : controls)
                changes.push_back({c, c->boundsRect(), c->boundsRect().translated(offset, offset)});
            doc.applyBounds(changes, QStringLiteral("粘贴"));
        });
        m_context.setSelection(made);
    } catch (const Error &e) {
        m_context.report(QStringLiteral("剪贴板上的内容不能粘贴：%1").arg(e.message()));
    }
}

void SelectionCommands::deleteSelection()
{
    std::vector<Component *> list;
    for (Component *c : m_context.selection())
        if (c != m_context.form())
            list.push_back(c);
    if (list.empty())
        return;
    m_context.document().deleteComponents(list, QStringLiteral("删除"));
    if (m_context.selection().empty() && m_context.form())
        m_context.selectOnly(m_context.form());
}

// ---------------------------------------------------------------- layout

void SelectionCommands::alignSelection(int code)
{
    if (m_context.selectionModel().size() < layout::minimumSelection(code))
        return;
    std::vector<Control *> all = m_context.selectedControls();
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
        m_context.document().changeZOrder(controls, code == layout::BringToFront,
                                          code == layout::BringToFront ? QStringLiteral("停放到前")
                                                                       : QStringLiteral("停放到后"));
        m_context.refreshOverlay();
        return;
    }
    std::vector<QRect> rects;
    for (Control *c : controls)
        rects.push_back(c->boundsRect());
    const QSize container = parent ? QSize(parent->width(), parent->height()) : QSize();
    const std::vector<QRect> after = layout::align(code, rects, container, m_context.settings().gridSize);
    std::vector<BoundsChange> changes;
    for (size_t i = 0; i < controls.size(); ++i)
        changes.push_back({controls[i], rects[i], after[i]});
    m_context.document().applyBounds(changes, QStringLiteral("对齐"));
    m_context.refreshOverlay();
}

void SelectionCommands::sizeSelection(int code)
{
    const std::vector<Control *> controls = m_context.selectedControls();
    if (controls.empty())
        return;
    std::vector<QRect> rects;
    for (Control *c : controls)
        rects.push_back(c->boundsRect());
    const std::vector<QRect> after = layout::size(code, rects);
    std::vector<BoundsChange> changes;
    for (size_t i = 0; i < controls.size(); ++i)
        changes.push_back({controls[i], rects[i], after[i]});
    m_context.document().applyBounds(changes, QStringLiteral("统一大小"));
    m_context.refreshOverlay();
}

// ---------------------------------------------------------------- new components

Component *SelectionCommands::createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                                              int height)
{
    TuForm *form = m_context.form();
    if (!form || !cls.create || !cls.inheritsFrom(&Component::staticClassInfo()))
        return nullptr;
    const bool isControl = cls.inheritsFrom(&Control::staticClassInfo());
    if (isControl && (!parent || !parent->acceptsControls())) {
        // Checked before anything is made: a control without a parent would be dropped by the next save.
        m_context.report(QStringLiteral("%1 不能放置控件").arg(parent ? parent->name() : QStringLiteral("(无)")));
        return nullptr;
    }
    Component scratch;
    auto *c = static_cast<Component *>(cls.create(&scratch));
    c->setName(form->uniqueName(cls.name));
    // A new label shows its name, as a new control in a designer does: an empty one could not be seen.
    if (c->classInfo().findProperty(QStringLiteral("Caption")) &&
        c->property(QStringLiteral("Caption")).toString().isEmpty())
        c->setProperty(QStringLiteral("Caption"), c->name());
    if (auto *control = dynamic_cast<Control *>(c)) {
        control->setBounds(left, top, width == -1 ? control->width() : width,
                           height == -1 ? control->height() : height);
    } else {
        // Stand-ins sit on the form: the position counts from its client area.
        for (WinControl *p = parent; p && p != form; p = p->parent())
            left += p->left(), top += p->top();
        c->setDesignPosition(left, top);
    }
    const QByteArray list = writeComponentList({c}, scratch);
    std::vector<Component *> made;
    try {
        made = m_context.document().insertComponents(list, parent, QStringLiteral("添加 %1").arg(c->name()));
    } catch (const Error &e) {
        m_context.report(e.message());
        return nullptr;
    }
    if (made.empty())
        return nullptr;
    m_context.selectOnly(made.front());
    return made.front();
}

Component *SelectionCommands::createComponentAtCursor(const ClassInfo &cls)
{
    if (!m_context.form())
        return nullptr;
    WinControl *container = m_context.containerForNew();
    QPoint p(0, 0);
    if (container->peer())
        p = container->peer()->widget()->mapFromGlobal(QCursor::pos());
    return createComponent(cls, container, p.x(), p.y(), -1, -1);
}

// ---------------------------------------------------------------- the right-click menu

void SelectionCommands::closeVerbMenu()
{
    delete m_menu.data();
}

void SelectionCommands::openVerbMenu(QPoint global)
{
    closeVerbMenu();
    const auto &selection = m_context.selection();
    if (selection.empty())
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
    copy->setEnabled(m_context.canCopy());
    cut->setEnabled(m_context.canCopy());
    paste->setEnabled(canPaste());
    del->setEnabled(m_context.canCopy());
    menu->addAction(QStringLiteral("Tab顺序"), this, [this] {
        TabOrderDialog dialog(m_context, m_context.host());
        dialog.exec();
    });
    if (!selection.empty() && selection.front() != m_context.form()) {
        if (selection.size() == 1) {
            QMenu *order = menu->addMenu(QStringLiteral("控件"));
            order->addAction(QStringLiteral("停放到前"), this, [this] { alignSelection(layout::BringToFront); });
            order->addAction(QStringLiteral("停放到后"), this, [this] { alignSelection(layout::SendToBack); });
        }
        QMenu *size = menu->addMenu(QStringLiteral("位置和大小"));
        size->addAction(QStringLiteral("控件大小修正"), this, [this] {
            SizeFixDialog dialog(m_context, m_context.host());
            dialog.exec();
        });
    }
    m_menu = menu;
    menu->popup(global);
}

} // namespace vorn
