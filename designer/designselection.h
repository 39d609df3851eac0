#pragma once
// The designer's selection: the selected components in the order they were added (the first one is the
// reference of the layout commands), and one signal for every change to it.
#include <QObject>
#include <vector>

namespace vorn {

class Component;

class DesignSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<Component *> &list() const { return m_list; }
    bool isEmpty() const { return m_list.empty(); }
    int size() const { return int(m_list.size()); }
    Component *front() const { return m_list.empty() ? nullptr : m_list.front(); }
    bool contains(const Component *c) const;

    // Each of these announces a change, and only a change.
    void add(Component *c);
    bool remove(Component *c);
    // Null entries and repeats are dropped; the first occurrence keeps its place.
    void set(const std::vector<Component *> &list);
    void clear() { set({}); }

    // Replaces the list without announcing it: the caller announces once it has finished its own work
    // (the designer forgets its form first, so that listeners never see a half-closed design).
    void setQuietly(std::vector<Component *> list) { m_list = std::move(list); }
    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    std::vector<Component *> m_list;
};

} // namespace vorn
