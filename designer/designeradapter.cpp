/*
 * Implements IDesigner over a DesignContext and a SelectionCommands object. Reads of the
 * selection, the form and names go to the context; editing commands go to the commands object.
 * Both are held by reference, so they must outlive the adapter. Selections cross the contract as
 * Persistent pointers and are narrowed back to Component with dynamic_cast, which drops anything
 * that is not a component.
 */
#include "designer/designeradapter.h"

#include "designer/designcontext.h"
#include "designer/selectioncommands.h"
#include "skin/launcherform.h"

namespace vorn {

DesignerAdapter::DesignerAdapter(DesignContext &context, SelectionCommands &commands)
    : m_context(context), m_commands(commands)
{
}

void DesignerAdapter::modified()
{
    m_context.refreshOverlay();
}

void DesignerAdapter::getSelections(IDesignerSelections &list) const
{
    // Appends to the caller's list without clearing it first.
    for (Component *c : m_context.selection())
        list.add(c);
}

void DesignerAdapter::selectComponent(Persistent *object)
{
    // A non-component casts to null, which clears the selection.
    m_context.selectOnly(dynamic_cast<Component *>(object));
}

void DesignerAdapter::setSelections(const IDesignerSelections &list)
{
    std::vector<Component *> next;
    // Entries that are not components are skipped, and the rest are still selected.
    for (int i = 0; i < list.count(); ++i)
        if (auto *c = dynamic_cast<Component *>(list.get(i)))
            next.push_back(c);
    m_context.setSelection(next);
}

void DesignerAdapter::getComponentNames(const ClassInfo &cls, const std::function<void(const QString &)> &proc) const
{
    TuForm *form = m_context.form();
    // Without a form there are no names, and proc is never called.
    if (!form)
        return;
    for (Component *c : form->components())
        if (c->classInfo().inheritsFrom(&cls))
            proc(getComponentName(c));
}

Component *DesignerAdapter::getComponent(const QString &name) const
{
    return m_context.form() ? m_context.form()->findComponent(name) : nullptr;
}

QString DesignerAdapter::getComponentName(const Component *c) const
{
    if (!c)
        return {};
    QString name = c->name();
    // Owner names are prefixed up to the form but not including it: a button b owned by a frame f,
    // which the form owns, gives "f.b".
    for (Component *o = c->owner(); o && o != m_context.form(); o = o->owner())
        name = o->name() + u'.' + name;
    return name;
}

Component *DesignerAdapter::createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                                            int height)
{
    // The commands decide the name, parent checks and selection of the new component.
    return m_commands.createComponent(cls, parent, left, top, width, height);
}

void DesignerAdapter::copySelection()
{
    m_commands.copySelection();
}

void DesignerAdapter::cutSelection()
{
    m_commands.cutSelection();
}

bool DesignerAdapter::canPaste() const
{
    return m_commands.canPaste();
}

void DesignerAdapter::pasteSelection()
{
    m_commands.pasteSelection();
}

void DesignerAdapter::deleteSelection()
{
    m_commands.deleteSelection();
}

void DesignerAdapter::clearSelection()
{
    m_context.clearSelection();
}

QString DesignerAdapter::uniqueName(const QString &base) const
{
    // Without a form, an empty name comes back.
    return m_context.form() ? m_context.form()->uniqueName(base) : QString();
}

Component *DesignerAdapter::getRoot() const
{
    return m_context.form();
}

} // namespace vorn
