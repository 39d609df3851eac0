#pragma once
// Class information: name, parent, factory and the published properties in declaration order, base class
// first. A class registry finds classes by name for the stream reader.
#include "framework/propinfo.h"

#include <QHash>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {

class Component;
class Persistent;

class ClassInfo {
public:
    QString name;
    const ClassInfo *parent = nullptr;
    // Creates an instance owned by the given component (may be null); empty for abstract classes.
    std::function<Persistent *(Component *owner)> create;
    std::vector<PropInfo> ownProperties;
    std::vector<DefinedProperty> ownDefined;

    // Builds the lookup tables; called once when the class information is complete (its parent's first).
    void finalize();

    // Published properties, base class first. A class that publishes a property again (to change its
    // default or accessors) replaces the inherited descriptor in place.
    const std::vector<const PropInfo *> &properties() const { return m_all; }
    const std::vector<const DefinedProperty *> &definedProperties() const { return m_allDefined; }
    const PropInfo *findProperty(const QString &name) const; // case-insensitive
    // No two published names differ only in case, so a name matched exactly is the only case-blind match.
    bool namesDistinctIgnoringCase() const { return size_t(m_byName.size()) == m_all.size(); }
    const DefinedProperty *findDefined(const QString &name) const;
    bool inheritsFrom(const ClassInfo *other) const;
    bool inheritsFrom(const QString &className) const;

private:
    std::vector<const PropInfo *> m_all;
    std::vector<const DefinedProperty *> m_allDefined;
    QHash<QString, const PropInfo *> m_byName;
};

class ClassRegistry {
public:
    static ClassRegistry &instance();
    void add(const ClassInfo *cls);
    const ClassInfo *find(const QString &name) const; // exact, as class names are in streams
    std::vector<const ClassInfo *> all() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, const ClassInfo *> m_classes;
};

} // namespace vorn
