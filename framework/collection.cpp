/*
 * Keeps an ordered list of owned items of one class, each pointing back to its collection. Every
 * change to the list calls changed() with an empty name, and an item's own property change is
 * passed on the same way. indexOf() tries each item's cached position before scanning.
 * makeScratch() and swapItems() let a complete set of items be built aside and exchanged in one
 * step.
 */
#include "framework/collection.h"

#include "framework/classbuilder.h"
#include "framework/error.h"

#include <algorithm>

namespace vorn {

const ClassInfo &CollectionItem::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<CollectionItem>("TCollectionItem", &Persistent::staticClassInfo()).build();
    return ci;
}

int CollectionItem::index() const
{
    // -1 for an item not in any collection.
    return m_collection ? m_collection->indexOf(this) : -1;
}

void CollectionItem::setIndex(int index)
{
    // The target is clamped by move(), so an out-of-range index sends the item to an end.
    if (m_collection)
        m_collection->move(this->index(), index);
}

QString CollectionItem::displayName() const
{
    return className();
}

void CollectionItem::changed(const QString &propertyName)
{
    Persistent::changed(propertyName);
    // The collection hears of every item edit, without the property's name.
    if (m_collection)
        m_collection->changed(QString());
}

const ClassInfo &Collection::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<Collection>("TCollection", &Persistent::staticClassInfo()).build();
    return ci;
}

Collection::Collection(const ClassInfo &itemClass, ItemFactory factory, Persistent *owner)
    : m_itemClass(&itemClass), m_factory(std::move(factory)), m_owner(owner)
{
}

Collection::~Collection() = default;

CollectionItem *Collection::item(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
}

CollectionItem *Collection::add()
{
    return insert(count());
}

CollectionItem *Collection::insert(int index)
{
    auto item = m_factory();
    item->m_collection = this;
    // Ids only grow, so one freed by remove() is not handed out again.
    item->m_id = m_nextId++;
    CollectionItem *raw = item.get();
    // For example, insert(-3) places the item first, and insert(100) on two items places it third.
    index = std::clamp(index, 0, count());
    m_items.insert(m_items.begin() + index, std::move(item));
    // Items after this one shift by one. Their hints go stale and are corrected by indexOf()'s
    // scan.
    raw->m_indexHint = index;
    changed(QString());
    return raw;
}

void Collection::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
    changed(QString());
}

void Collection::clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    changed(QString());
}

void Collection::move(int from, int to)
{
    if (from < 0 || from >= count())
        return;
    // For example, with three items, move(0, 9) moves the item to index 2.
    to = std::clamp(to, 0, count() - 1);
    if (from == to)
        return;
    // The item is inserted into the shortened vector, so it ends up at index `to`.
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    changed(QString());
}

int Collection::indexOf(const CollectionItem *item) const
{
    // An item is mostly asked for where it was last found (items move seldom), which keeps a write to one
    // item of a long collection from searching it.
    if (item && item->m_collection == this) {
        const int hint = item->m_indexHint;
        // The hint is trusted only when the slot really holds this item.
        if (hint >= 0 && hint < count() && m_items[size_t(hint)].get() == item)
            return hint;
    }
    for (int i = 0; i < count(); ++i)
        if (m_items[size_t(i)].get() == item) {
            item->m_indexHint = i;
            return i;
        }
    return -1;
}

void Collection::assign(const Persistent &source)
{
    const auto *src = dynamic_cast<const Collection *>(&source);
    if (!src || src == this)
        return;
    // Old items are dropped without a report. Each insert then reports, and one final report
    // follows.
    m_items.clear();
    for (int i = 0; i < src->count(); ++i)
        insert(count())->assign(*src->item(i));
    changed(QString());
}

std::unique_ptr<Collection> Collection::makeScratch() const
{
    // No owner is given, so the scratch collection is held by nobody.
    return std::make_unique<Collection>(*m_itemClass, m_factory);
}

void Collection::swapItems(Collection &other)
{
    if (&other == this)
        return;
    if (other.m_itemClass != m_itemClass)
        throw Error(
            QStringLiteral("cannot exchange items of %1 and %2").arg(m_itemClass->name, other.m_itemClass->name));
    m_items.swap(other.m_items);
    // Identifiers stay unique within each collection whatever the items came from.
    m_nextId = other.m_nextId = std::max(m_nextId, other.m_nextId);
    // Back pointers are reset on both sides. Stale index hints are caught by indexOf()'s check.
    for (auto &item : m_items)
        item->m_collection = this;
    for (auto &item : other.m_items)
        item->m_collection = &other;
    changed(QString());
    other.changed(QString());
}

void Collection::changed(const QString &propertyName)
{
    Persistent::changed(propertyName);
}

} // namespace vorn
