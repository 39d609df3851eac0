#pragma once
// Collections of items of one class, streamed as one collection value; each item streams its own
// published properties.
#include "framework/persistent.h"

#include <memory>
#include <vector>

namespace vorn {

class Collection;

class CollectionItem : public Persistent {
    VORN_CLASS
public:
    CollectionItem() = default;
    Collection *collection() const { return m_collection; }
    int index() const;
    void setIndex(int index);
    int id() const { return m_id; }
    virtual QString displayName() const;
    void changed(const QString &propertyName) override;

private:
    friend class Collection;
    Collection *m_collection = nullptr;
    int m_id = 0;
    mutable int m_indexHint = -1; // where the item was last found: a look-up tries there first
};

class Collection : public Persistent {
    VORN_CLASS
public:
    using ItemFactory = std::function<std::unique_ptr<CollectionItem>()>;
    Collection(const ClassInfo &itemClass, ItemFactory factory, Persistent *owner = nullptr);
    ~Collection() override;

    const ClassInfo &itemClass() const { return *m_itemClass; }
    Persistent *owner() const { return m_owner; }
    int count() const { return int(m_items.size()); }
    CollectionItem *item(int index) const;
    CollectionItem *add();
    CollectionItem *insert(int index);
    void remove(int index);
    void clear();
    void move(int from, int to);
    int indexOf(const CollectionItem *item) const;

    // Replaces the items with copies of the source collection's items.
    void assign(const Persistent &source) override;
    // An empty collection of the same item class, held by nobody: edited copies and undo snapshots.
    std::unique_ptr<Collection> makeScratch() const;
    // Exchanges the items (the objects themselves, not copies) with a collection of the same item class, so
    // that a reader can fill a scratch collection and hand over the result only when it is complete.
    // Throws Error when the item classes differ.
    void swapItems(Collection &other);
    // Reports any change of the item list or of an item's property.
    void changed(const QString &propertyName) override;

private:
    const ClassInfo *m_itemClass;
    ItemFactory m_factory;
    Persistent *m_owner;
    std::vector<std::unique_ptr<CollectionItem>> m_items;
    int m_nextId = 0;
};

} // namespace vorn
