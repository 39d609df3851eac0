/*
 * Implements the plain versions of the designer contracts. The selection list is a vector of
 * unowned pointers. The class wrapper walks ClassInfo parents by making a new wrapper for each
 * step. The object wrapper answers for components and non-components alike. The registration
 * functions forward to hooks held in one function-local static, so a registration made before its
 * hook is installed is dropped without notice.
 */
#include "designer/designcontracts.h"

#include "framework/classinfo.h"

#include <algorithm>

namespace vorn {

TDesignerSelections::TDesignerSelections(const IDesignerSelections &copy)
{
    for (int i = 0; i < copy.count(); ++i)
        m_items.push_back(copy.get(i));
}

int TDesignerSelections::add(Persistent *item)
{
    m_items.push_back(item);
    // The returned index is the new item's position. Repeats are allowed, so adding the same
    // object twice gives two entries.
    return int(m_items.size()) - 1;
}

bool TDesignerSelections::equals(const IDesignerSelections &other) const
{
    if (other.count() != count())
        return false;
    // Compares by pointer and by order: {a,b} does not equal {b,a}.
    for (int i = 0; i < count(); ++i)
        if (other.get(i) != m_items[size_t(i)])
            return false;
    return true;
}

Persistent *TDesignerSelections::get(int index) const
{
    // An out-of-range index gives null rather than failing.
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

int TDesignerSelections::indexOf(const Persistent *item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TDesignerSelections::remove(const Persistent *item)
{
    // Removes only the first occurrence when an object was added twice.
    const int i = indexOf(item);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

void TDesignerSelections::removeAt(int index)
{
    if (index >= 0 && index < count())
        m_items.erase(m_items.begin() + index);
}

bool TClassWrapper::classNameIs(const QString &name) const
{
    return m_class.name == name;
}
QString TClassWrapper::className() const
{
    return m_class.name;
}
std::shared_ptr<IClass> TClassWrapper::classParent() const
{
    // Each call wraps the parent anew. The wrapper refers to the ClassInfo, which has to outlive
    // it.
    return m_class.parent ? std::make_shared<TClassWrapper>(*m_class.parent) : nullptr;
}

std::shared_ptr<IClass> TDesignObject::getClass() const
{
    return std::make_shared<TClassWrapper>(m_object->classInfo());
}

int TDesignObject::getComponentIndex() const
{
    auto *c = dynamic_cast<Component *>(m_object);
    return c ? c->componentIndex() : -1;
}

QString TDesignObject::getComponentName() const
{
    auto *c = dynamic_cast<Component *>(m_object);
    // A non-component falls back to its class name.
    return c ? c->name() : m_object->className();
}

bool TDesignObject::isComponent() const
{
    return dynamic_cast<Component *>(m_object) != nullptr;
}

void IDesigner::selectDesignObject(const IDesignObject &object)
{
    if (auto *p = dynamic_cast<const IDesignPersistent *>(&object))
        selectComponent(p->getPersistent());
}

std::shared_ptr<IDesignerSelections> createSelectionList()
{
    return std::make_shared<TDesignerSelections>();
}

RegistrationHooks &registrationHooks()
{
    // Built on first use and shared by every registration call.
    static RegistrationHooks hooks;
    return hooks;
}

void registerPropertyEditor(const TypeInfo *type, const ClassInfo *cls, const QString &name,
                            const PropertyEditorFactory &editor)
{
    // With no hook installed, the registration does nothing.
    if (registrationHooks().propertyEditor)
        registrationHooks().propertyEditor(type, cls, name, editor);
}

void registerComponentEditor(const ClassInfo *cls, const PropertyEditorFactory &editor)
{
    if (registrationHooks().componentEditor)
        registrationHooks().componentEditor(cls, editor);
}

void registerSelectionEditor(const ClassInfo *cls, const PropertyEditorFactory &editor)
{
    if (registrationHooks().selectionEditor)
        registrationHooks().selectionEditor(cls, editor);
}

} // namespace vorn
