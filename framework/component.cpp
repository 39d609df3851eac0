#include "framework/component.h"

#include "framework/classbuilder.h"
#include "framework/error.h"

#include <algorithm>
#include <utility>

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

namespace {
// Removes `c` from a free notification list. Lists are searched from the back: components mostly go in the
// reverse of the order they were made in (a form frees its controls from the top), so the one sought is
// at or near the end and a component referred to by thousands still costs little per removal.
void eraseNotify(std::vector<Component *> &list, Component *c)
{
    const auto it = std::find(list.rbegin(), list.rend(), c);
    if (it != list.rend())
        list.erase(std::next(it).base());
}
} // namespace

const std::shared_ptr<Component *> &Component::lifeCell() const
{
    if (!m_lifeCell)
        m_lifeCell = std::make_shared<Component *>(const_cast<Component *>(this));
    return m_lifeCell;
}

Component::~Component()
{
    if (m_lifeCell)
        *m_lifeCell = nullptr; // views that follow this component see it gone from here on
    m_destroying = true;
    // Holders of references to this component forget it.
    const std::vector<Component *> notifies = std::exchange(m_freeNotifies, {});
    for (Component *c : notifies) {
        eraseNotify(c->m_freeNotifies, this);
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
    return m_owner ? m_ownerIndex : -1;
}

void Component::renumber(std::size_t from)
{
    for (std::size_t i = from; i < m_components.size(); ++i)
        m_components[i]->m_ownerIndex = int(i);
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
    renumber(std::size_t(index));
    if (!c->m_name.isEmpty())
        m_nameIndex.insert(nameKey(c->m_name), c);
    c->m_owner = this;
    if (m_designing)
        c->setDesigning(true);
    notification(c, Operation::Insert);
}

void Component::removeComponent(Component *c)
{
    if (!c || c->m_owner != this)
        return;
    notification(c, Operation::Remove);
    // Owned components that refer to the one leaving forget it. While this owner is being destroyed they
    // all go anyway, and a component that is destroyed has told them already.
    if (!m_destroying) {
        const std::vector<Component *> notifies = c->m_freeNotifies;
        for (Component *n : notifies)
            if (n->m_owner == this)
                n->notification(c, Operation::Remove);
    }
    if (c->m_owner != this) // a notification gave it to another owner already
        return;
    // Read after the notifications, which may have moved it; every change of the list keeps it current.
    const std::size_t index = std::size_t(c->m_ownerIndex);
    Q_ASSERT(index < m_components.size() && m_components[index] == c);
    m_components.erase(m_components.begin() + std::ptrdiff_t(index));
    renumber(index);
    if (!c->m_name.isEmpty())
        m_nameIndex.remove(nameKey(c->m_name));
    c->m_owner = nullptr;
    c->m_ownerIndex = -1;
}

void Component::freeNotification(Component *other)
{
    if (!other || other == this)
        return;
    // Both lists hold each other or neither does, so one look decides for both.
    if (std::find(m_freeNotifies.rbegin(), m_freeNotifies.rend(), other) != m_freeNotifies.rend())
        return;
    m_freeNotifies.push_back(other);
    other->m_freeNotifies.push_back(this);
}

void Component::removeFreeNotification(Component *other)
{
    if (!other)
        return;
    eraseNotify(m_freeNotifies, other);
    eraseNotify(other->m_freeNotifies, this);
}

void Component::notification(Component *, Operation) {}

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
    if (!c || c->m_owner != this)
        return;
    const int from = c->m_ownerIndex;
    m_components.erase(m_components.begin() + from);
    index = std::clamp(index, 0, int(m_components.size()));
    m_components.insert(m_components.begin() + index, c);
    renumber(std::size_t(std::min(from, index)));
}

} // namespace vorn
