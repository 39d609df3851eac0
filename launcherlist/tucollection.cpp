/*
 * Implements a collection item that keeps a name and an enabled flag and mirrors its name and
 * image index onto a tree node it owns and a list row it does not own, plus a collection that can
 * give each added item a child of its own node and attach list-view rows to all items. Each setter
 * returns early on an unchanged value, so views are touched and changed is reported only on a real
 * change. Because the row is held by raw pointer, the item clears the row's data when it is
 * destroyed, so the row does not point back at a dead item.
 */
#include "launcherlist/tucollection.h"

#include "framework/classbuilder.h"

namespace vorn {

const ClassInfo &TuCollectionItem::staticClassInfo()
{
    using C = TuCollectionItem;
    // The stored predicate makes Name count as stored only while it is non-empty, so an item with
    // an empty name leaves the property out.
    static const ClassInfo ci = ClassBuilder<C>("TuCollectionItem", &CollectionItem::staticClassInfo())
                                    .prop("Name", types::String(), &C::name, &C::setName)
                                    .stored([](const C &c) { return !c.name().isEmpty(); })
                                    .build();
    return ci;
}

PropInfo TuCollectionItem::enableProp()
{
    return fieldProp<TuCollectionItem>("Enable", types::Boolean(), &TuCollectionItem::m_enable, Value(true));
}

TuCollectionItem::TuCollectionItem() = default;

TuCollectionItem::~TuCollectionItem()
{
    if (m_listRow)
        m_listRow->setData(nullptr);
}

void TuCollectionItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (m_treeNode)
        m_treeNode->setText(m_name);
    if (m_listRow)
        m_listRow->setCaption(m_name);
    changed(QStringLiteral("Name"));
}

void TuCollectionItem::setEnable(bool enable)
{
    if (enable == m_enable)
        return;
    m_enable = enable;
    changed(QStringLiteral("Enable"));
}

void TuCollectionItem::setViewImageIndex(int index)
{
    if (index == m_viewImageIndex)
        return;
    m_viewImageIndex = index;
    if (m_treeNode)
        m_treeNode->setImageIndex(index);
    if (m_listRow)
        m_listRow->setImageIndex(index);
}

void TuCollectionItem::attachTreeNode(std::unique_ptr<TreeNodeLink> node)
{
    m_treeNode = std::move(node); // the node attached before goes here
    if (m_treeNode)
        m_treeNode->setImageIndex(m_viewImageIndex);
}

void TuCollectionItem::attachListRow(ListRowLink *row)
{
    m_listRow = row;
    if (!row)
        return;
    row->setCaption(m_name);
    row->setImageIndex(m_viewImageIndex);
    row->setData(this);
}

void TuCollectionItem::assign(const Persistent &source)
{
    // Any other kind of Persistent falls back to the base class's assign, and the node and row are
    // left as they are.
    const auto *src = dynamic_cast<const TuCollectionItem *>(&source);
    if (!src) {
        Persistent::assign(source);
        return;
    }
    setName(src->m_name);
    setEnable(src->m_enable);
    // The node and row show the name even when it did not change (they may have been edited apart).
    if (m_treeNode)
        m_treeNode->setText(m_name);
    if (m_listRow)
        m_listRow->setCaption(m_name);
}

QString TuCollectionItem::displayName() const
{
    // An unnamed item shows its class name instead, so an empty m_name yields className().
    return m_name.isEmpty() ? className() : m_name;
}

const ClassInfo &TuCollection::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TuCollection>("TuCollection", &Collection::staticClassInfo()).build();
    return ci;
}

TuCollection::TuCollection(const ClassInfo &itemClass, ItemFactory factory, Persistent *owner)
    : Collection(itemClass, std::move(factory), owner)
{
}

TuCollectionItem *TuCollection::add()
{
    // The static_cast assumes the item class and factory given at construction produce
    // TuCollectionItem objects.
    auto *item = static_cast<TuCollectionItem *>(Collection::add());
    if (m_showItemsAsChildren && m_treeNode)
        item->attachTreeNode(m_treeNode->addChild(item->name(), item));
    return item;
}

void TuCollection::fillListView(ListViewLink &view)
{
    // beginUpdate and endUpdate bracket the loop; attachListRow gives each new row its item's
    // caption, image and data.
    view.beginUpdate();
    for (int i = 0; i < count(); ++i)
        item(i)->attachListRow(view.addRow());
    view.endUpdate();
}

void TuCollection::reset()
{
    for (int i = 0; i < count(); ++i)
        item(i)->reset();
}

} // namespace vorn
