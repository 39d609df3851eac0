#include "framework/component.h"

#include "framework/classbuilder.h"
#include "framework/error.h"

#include <algorithm>

namespace vorn {

namespace {
// One half of the design position, streamed only by classes without published bounds of their own.
DefinedProperty designHalf(const char *name, bool high)
{
    DefinedProperty d;
    d.name = QString::fromLatin1(name);
    d.kind = DefinedProperty::Integer;
    d.hasData = [](const Persistent &o) { return !o.classInfo().findProperty(QStringLiteral("Left")); };
    d.writeInt = [high](const Persistent &o) {
        const auto &c = static_cast<const Component &>(o);
        return std::int64_t(high ? c.designTop() : c.designLeft());
    };
    d.readInt = [high](Persistent &o, std::int64_t v) {
        auto &c = static_cast<Component &>(o);
        const int n = int(std::clamp<std::int64_t>(v, 0, 0xFFFF));
        c.setDesignPosition(high ? c.designLeft() : n, high ? n : c.designTop());
    };
    return d;
}
} // namespace

const ClassInfo &Component::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<Component>("TComponent", &Persistent::staticClassInfo())
                                    .prop("Name", types::TComponentName(), &Component::name, &Component::setName)
                                    .notStored() // streamed as the record's name
                                    .prop("Tag", types::Integer(), &Component::tag, &Component::setTag, 0)
                                    .defined(designHalf("Left", false))
                                    .defined(designHalf("Top", true))
                                    .build();
    return ci;
}

void Component::setDesignPosition(int left, int top)
{
    m_designInfo = std::uint32_t(std::clamp(left, 0, 0xFFFF)) | (std::uint32_t(std::clamp(top, 0, 0xFFFF)) << 16);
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

namespace {
// Names compare without regard to letter case; the index keys on the folded form.
QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}
} // namespace

void Component::setName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty()) {
        if (!isValidIdent(name))
            throw Error(QStringLiteral("\"%1\" is not a valid component name").arg(name));
        if (m_owner) {
            // Renaming to the same name in other letters finds the component itself, which is no clash.
            Component *other = m_owner->findComponent(name);
            if (other && other != this)
                throw Error(QStringLiteral("A component named %1 already exists").arg(name));
        }
    }
    if (m_owner) {
        if (!m_name.isEmpty())
            m_owner->m_nameIndex.remove(nameKey(m_name));
        if (!name.isEmpty())
            m_owner->m_nameIndex.insert(nameKey(name), this);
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
    return m_nameIndex.value(nameKey(name), nullptr);
}

void Component::insertComponent(Component *c)
{
    insertComponentAt(c, int(m_components.size()));
}

void Component::insertComponentAt(Component *c, int index)
{
    if (c->m_owner == this)
        return;
    if (c->m_owner)
        c->m_owner->removeComponent(c);
    if (!c->m_name.isEmpty() && findComponent(c->m_name))
        throw Error(QStringLiteral("A component named %1 already exists").arg(c->m_name));
    index = std::clamp(index, 0, int(m_components.size()));
    m_components.insert(m_components.begin() + index, c);
    if (!c->m_name.isEmpty())
        m_nameIndex.insert(nameKey(c->m_name), c);
    c->m_owner = this;
    if (m_designing)
        c->setDesigning(true);
    notification(c, Operation::Insert);
}

void Component::removeComponent(Component *c)
{
    // Components mostly leave from the end (destruction, undo of an insert): search from there.
    auto it = std::find(m_components.rbegin(), m_components.rend(), c);
    if (it == m_components.rend())
        return;
    notification(c, Operation::Remove);
    m_components.erase(std::find(m_components.begin(), m_components.end(), c));
    if (!c->m_name.isEmpty())
        m_nameIndex.remove(nameKey(c->m_name));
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
    // Owned components holding references to the removed one must forget it too. While this owner is
    // being destroyed they all go anyway, and references among them go through free notifications, so
    // the round over every sibling (quadratic in the number of components) is skipped.
    if (op == Operation::Remove && !m_destroying) {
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

QString Component::nameStem(const QString &base)
{
    QString stem = base;
    if (stem.size() > 1 && (stem.startsWith(u'T') || stem.startsWith(u't')))
        stem = stem.mid(1);
    return isValidIdent(stem) ? stem : QStringLiteral("Component");
}

QString Component::uniqueName(const QString &base) const
{
    const QString stem = nameStem(base);
    for (int i = 1;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (!findComponent(candidate))
            return candidate;
    }
}

void Component::moveComponent(Component *c, int index)
{
    auto it = std::find(m_components.begin(), m_components.end(), c);
    if (it == m_components.end())
        return;
    m_components.erase(it);
    index = std::clamp(index, 0, int(m_components.size()));
    m_components.insert(m_components.begin() + index, c);
}

} // namespace vorn
