#include "framework/component.h"

#include "framework/classbuilder.h"
#include "framework/error.h"

#include <algorithm>

namespace vorn {

const ClassInfo &Component::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<Component>("TComponent", &Persistent::staticClassInfo())
                                    .prop("Name", types::TComponentName(), &Component::name, &Component::setName)
                                    .notStored() // streamed as the record's name
                                    .prop("Tag", types::Integer(), &Component::tag, &Component::setTag, 0)
                                    .build();
    return ci;
}

Component::Component(Component *owner)
{
    if (owner)
        owner->insertComponent(this);
}

Component::~Component()
{
    m_destroying = true;
    // Holders of references to this component forget it.
    const auto notifies = m_freeNotifies;
    for (Component *c : notifies) {
        c->removeFreeNotification(this);
        c->notification(this, Operation::Remove);
    }
    destroyComponents();
    if (m_owner)
        m_owner->removeComponent(this);
}

void Component::destroyComponents()
{
    while (!m_components.empty()) {
        Component *c = m_components.back();
        removeComponent(c);
        delete c;
    }
}

bool Component::isValidIdent(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_';
        const bool digit = ch >= u'0' && ch <= u'9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

void Component::setName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty()) {
        if (!isValidIdent(name))
            throw Error(QStringLiteral("\"%1\" is not a valid component name").arg(name));
        if (m_owner) {
            Component *other = m_owner->findComponent(name);
            if (other && other != this)
                throw Error(QStringLiteral("A component named %1 already exists").arg(name));
        }
    }
    m_name = name;
    changed(QStringLiteral("Name"));
}

void Component::setTag(std::int64_t t)
{
    if (t != m_tag) {
        m_tag = t;
        changed(QStringLiteral("Tag"));
    }
}

int Component::componentIndex() const
{
    if (!m_owner)
        return -1;
    const auto &list = m_owner->m_components;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

Component *Component::findComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (Component *c : m_components)
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void Component::insertComponent(Component *c)
{
    if (c->m_owner == this)
        return;
    if (c->m_owner)
        c->m_owner->removeComponent(c);
    if (!c->m_name.isEmpty() && findComponent(c->m_name))
        throw Error(QStringLiteral("A component named %1 already exists").arg(c->m_name));
    m_components.push_back(c);
    c->m_owner = this;
    if (m_designing)
        c->setDesigning(true);
    notification(c, Operation::Insert);
}

void Component::removeComponent(Component *c)
{
    auto it = std::find(m_components.begin(), m_components.end(), c);
    if (it == m_components.end())
        return;
    notification(c, Operation::Remove);
    m_components.erase(std::find(m_components.begin(), m_components.end(), c));
    c->m_owner = nullptr;
}

void Component::freeNotification(Component *other)
{
    if (!other || other == this)
        return;
    if (std::find(m_freeNotifies.begin(), m_freeNotifies.end(), other) == m_freeNotifies.end())
        m_freeNotifies.push_back(other);
    if (std::find(other->m_freeNotifies.begin(), other->m_freeNotifies.end(), this) == other->m_freeNotifies.end())
        other->m_freeNotifies.push_back(this);
}

void Component::removeFreeNotification(Component *other)
{
    std::erase(m_freeNotifies, other);
    std::erase(other->m_freeNotifies, this);
}

void Component::notification(Component *component, Operation op)
{
    if (op == Operation::Remove) {
        // Owned components holding references to the removed one must forget it too.
        for (Component *c : m_components)
            if (c != component)
                c->notification(component, op);
    }
}

void Component::setDesigning(bool on, bool recursive)
{
    m_designing = on;
    if (recursive)
        for (Component *c : m_components)
            c->setDesigning(on, true);
}

std::vector<Component *> Component::streamChildren(const Component *root) const
{
    std::vector<Component *> out;
    if (this == root)
        out = m_components;
    return out;
}

void Component::setStreamParent(Component *) {}

void Component::setEventHandler(const QString &event, const QString &handler)
{
    if (m_events.value(event) == handler)
        return;
    if (handler.isEmpty())
        m_events.remove(event);
    else
        m_events.insert(event, handler);
    changed(event);
}

QString Component::uniqueName(const QString &base) const
{
    QString stem = base.startsWith(u'T') ? base.mid(1) : base;
    for (int i = 1;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (!findComponent(candidate))
            return candidate;
    }
}

} // namespace vorn
