#pragma once
// Components: a name, an owner that frees what it owns, free notifications and the design state.
#include "framework/persistent.h"

#include <QHash>
#include <QMetaType>
#include <memory>
#include <vector>

namespace vorn {

enum class Operation { Insert, Remove };

class Component : public Persistent {
    VORN_CLASS
public:
    explicit Component(Component *owner = nullptr);
    ~Component() override;

    QString name() const { return m_name; }
    // Renames the component. Throws Error for a name that is not an identifier or that another component
    // of the same owner already carries; the empty name is always accepted.
    void setName(const QString &name);
    static bool isValidIdent(const QString &name);

    std::int64_t tag() const { return m_tag; }
    void setTag(std::int64_t t);

    Component *owner() const { return m_owner; }
    const std::vector<Component *> &components() const { return m_components; }
    int componentCount() const { return int(m_components.size()); }
    int componentIndex() const;
    Component *findComponent(const QString &name) const; // case-insensitive, through a name index
    void insertComponent(Component *c);                  // takes ownership, at the end
    // Takes ownership at `index` of the owned list (clamped); undo puts components back where they were.
    void insertComponentAt(Component *c, int index);
    void removeComponent(Component *c); // gives ownership up
    void destroyComponents();

    // Asks `other` to be told (through notification) when this component is destroyed or leaves the owner
    // they share, and the reverse. Only components that asked are told: a removal costs the number of
    // components that refer to the one removed, not the number of its siblings.
    void freeNotification(Component *other);
    void removeFreeNotification(Component *other);
    // Called on the owner for each component it gains or loses, and on each component that asked for a free
    // notification of a component that goes.
    virtual void notification(Component *component, Operation op);

    bool designing() const { return m_designing; }
    virtual void setDesigning(bool on, bool recursive = true);
    bool loading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }
    bool destroying() const { return m_destroying; }
    // Called by the stream reader after all properties and children of the root were read.
    virtual void loaded() { m_loading = false; }

    // The components a stream writes as child records of this one, with `root` as the streamed root.
    virtual std::vector<Component *> streamChildren(const Component *root) const;
    // Makes `parent` (a record's enclosing component) this component's parent where that means something.
    virtual void setStreamParent(Component *parent);
    // Event handlers by event name ("OnClick"); the builder never assigns them, streams may carry them.
    QString eventHandler(const QString &event) const { return m_events.value(event); }
    void setEventHandler(const QString &event, const QString &handler);

    // A name not yet used among this component's owned components (compared without letter case): the
    // base without a leading "T" or "t" (when more than one letter long) followed by 1, 2, 3 ...
    QString uniqueName(const QString &base) const;
    // The part of a class name that names are made from ("TuLable" -> "uLable").
    static QString nameStem(const QString &base);
    // Moves an owned component to `index` of the owned list, silently (nothing joins or leaves).
    void moveComponent(Component *c, int index);

    // The cell a ComponentRef watches: it holds this component until the component is destroyed, then
    // null. Made on first use, so components no view follows cost nothing.
    const std::shared_ptr<Component *> &lifeCell() const;

    // Where a component that is not a control shows on the designed form, in the form's client
    // coordinates: x in the low 16 bits, y in the high 16 bits, both unsigned. Streamed as "Left" and "Top"
    // for classes that do not publish those themselves.
    std::uint32_t designInfo() const { return m_designInfo; }
    void setDesignInfo(std::uint32_t info) { m_designInfo = info; }
    int designLeft() const { return int(m_designInfo & 0xFFFF); }
    int designTop() const { return int(m_designInfo >> 16); }
    // Stores a position, each coordinate clamped to 0..65535 (a negative one would read back as about 65535).
    void setDesignPosition(int left, int top);

protected:
    QString m_name;
    std::int64_t m_tag = 0;

private:
    // Keeps the owned list's indexes in m_ownerIndex from `from` on.
    void renumber(std::size_t from);

    Component *m_owner = nullptr;
    int m_ownerIndex = -1; // where this component stands in its owner's list, so removal finds it at once
    std::vector<Component *> m_components;
    QHash<QString, Component *> m_nameIndex; // case-folded name -> owned component
    std::vector<Component *> m_freeNotifies;
    QHash<QString, QString> m_events;
    bool m_designing = false;
    bool m_loading = false;
    bool m_destroying = false;
    std::uint32_t m_designInfo = 0;
    mutable std::shared_ptr<Component *> m_lifeCell;
};

// A reference that forgets its component when the component is destroyed, for views (rows, list items,
// captions) that must never reach a component after it is gone: get() then gives null.
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(const Component *c) : m_cell(c ? c->lifeCell() : nullptr) {}
    Component *get() const { return m_cell ? *m_cell : nullptr; }
    template <class T> T *as() const { return dynamic_cast<T *>(get()); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ComponentRef &o) const { return get() == o.get(); }

private:
    std::shared_ptr<Component *> m_cell;
};

} // namespace vorn

Q_DECLARE_METATYPE(vorn::ComponentRef)
