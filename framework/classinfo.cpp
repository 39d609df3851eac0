/*
 * Flattens a class's published properties with its parent's, and registers classes by name.
 * finalize() copies the parent's already finalized lists, then overrides or appends its own
 * descriptors and builds a lowercase name index. The registry is one mutex-guarded table keyed by
 * exact class name.
 */
#include "framework/classinfo.h"

namespace vorn {

void ClassInfo::finalize()
{
    // Cleared first, so a second call rebuilds the tables instead of appending to them.
    m_all.clear();
    m_allDefined.clear();
    m_byName.clear();
    if (parent) {
        m_all = parent->properties();
        m_allDefined = parent->definedProperties();
    }
    // A property with the same name, ignoring case, takes the inherited slot. For example, parent
    // [Left, Top] plus own "top" gives [Left, top]. The lists hold addresses of elements of
    // ownProperties, so that vector must not grow after this.
    for (const PropInfo &p : ownProperties) {
        auto same = std::find_if(m_all.begin(), m_all.end(),
                                 [&](const PropInfo *q) { return q->name.compare(p.name, Qt::CaseInsensitive) == 0; });
        if (same != m_all.end())
            *same = &p;
        else
            m_all.push_back(&p);
    }
    for (const DefinedProperty &d : ownDefined)
        m_allDefined.push_back(&d);
    // Names equal ignoring case share one key, and the later one overwrites. This is why
    // namesDistinctIgnoringCase() compares the two sizes.
    for (const PropInfo *p : m_all)
        m_byName.insert(p->name.toLower(), p);
}

const PropInfo *ClassInfo::findProperty(const QString &propName) const
{
    return m_byName.value(propName.toLower(), nullptr);
}

const DefinedProperty *ClassInfo::findDefined(const QString &propName) const
{
    // Inherited entries come first, so they win over an own entry of the same name.
    for (const DefinedProperty *d : definedProperties())
        if (d->name.compare(propName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

bool ClassInfo::inheritsFrom(const ClassInfo *other) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c == other)
            return true;
    return false;
}

bool ClassInfo::inheritsFrom(const QString &className) const
{
    for (const ClassInfo *c = this; c; c = c->parent)
        if (c->name == className)
            return true;
    return false;
}

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo *cls)
{
    std::lock_guard lock(m_mutex);
    // A second class with the same name replaces the first.
    m_classes.insert(cls->name, cls);
}

const ClassInfo *ClassRegistry::find(const QString &className) const
{
    std::lock_guard lock(m_mutex);
    return m_classes.value(className, nullptr);
}

std::vector<const ClassInfo *> ClassRegistry::all() const
{
    std::lock_guard lock(m_mutex);
    return {m_classes.begin(), m_classes.end()};
}

} // namespace vorn
