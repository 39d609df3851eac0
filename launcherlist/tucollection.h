#pragma once
// The collection base of the launcher list: items carry a Name and an enabled flag, and can be linked to a
// tree node and a list-view row that follow their name and image.
#include "framework/collection.h"
#include "launcherlist/itemlinks.h"

#include <memory>

namespace vorn {

class TuCollectionItem : public CollectionItem {
    VORN_CLASS
public:
    TuCollectionItem();
    ~TuCollectionItem() override; // deletes the attached tree node

    // Published; stored only when not empty. Setting it updates the linked node's text and row's caption.
    QString name() const { return m_name; }
    void setName(const QString &name);

    // The enabled flag; subclasses publish it as "Enable" (see enableProp).
    bool enable() const { return m_enable; }
    void setEnable(bool enable);

    // The image of the item in its tree node and list row (8 at creation).
    int viewImageIndex() const { return m_viewImageIndex; }
    void setViewImageIndex(int index);

    // Attaching a node deletes the one attached before and gives the new one the item's image.
    TreeNodeLink *treeNode() const { return m_treeNode.get(); }
    void attachTreeNode(std::unique_ptr<TreeNodeLink> node);
    // Attaching a row sets its caption to Name, its images to the item's image and its data to the item.
    // Null detaches.
    ListRowLink *listRow() const { return m_listRow; }
    void attachListRow(ListRowLink *row);

    // Copies Name and the enabled flag of another TuCollectionItem and updates this item's node and row.
    void assign(const Persistent &source) override;
    // Called by TuCollection::reset; does nothing here.
    virtual void reset() {}

    QString displayName() const override;

protected:
    // The descriptor of "Enable" (declared default True) for subclasses to publish.
    static PropInfo enableProp();

private:
    QString m_name;
    bool m_enable = true;
    int m_viewImageIndex = 8;
    std::unique_ptr<TreeNodeLink> m_treeNode;
    ListRowLink *m_listRow = nullptr;
};

class TuCollection : public Collection {
    VORN_CLASS
public:
    TuCollection(const ClassInfo &itemClass, ItemFactory factory, Persistent *owner);

    TuCollectionItem *item(int index) const { return static_cast<TuCollectionItem *>(Collection::item(index)); }
    // Adds an item; when items show as child nodes and a tree node is attached, the new item gets a child
    // node of that node (text Name, data the item). Readers and copies add through Collection::add,
    // which links nothing.
    TuCollectionItem *add();

    int viewImageIndex() const { return m_viewImageIndex; }
    void setViewImageIndex(int index) { m_viewImageIndex = index; }
    // The collection's own node; not owned.
    TreeNodeLink *treeNode() const { return m_treeNode; }
    void setTreeNode(TreeNodeLink *node) { m_treeNode = node; }
    bool showItemsAsChildren() const { return m_showItemsAsChildren; }
    void setShowItemsAsChildren(bool show) { m_showItemsAsChildren = show; }

    // Adds one row per item, inside one update of the view, and attaches each row to its item.
    void fillListView(ListViewLink &view);
    // Calls reset on every item.
    void reset();

private:
    int m_viewImageIndex = 7;
    TreeNodeLink *m_treeNode = nullptr;
    bool m_showItemsAsChildren = true;
};

} // namespace vorn
