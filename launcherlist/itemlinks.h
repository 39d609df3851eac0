#pragma once
// What the launcher list model knows of the views that show it: a tree node and a list-view row per item.
// The editor window implements these over its widgets; the model itself links no widget code.
#include <QString>

#include <memory>

namespace vorn {

class TuCollectionItem;

// A node of a tree view. Deleting the link deletes the node it stands for.
class TreeNodeLink {
public:
    virtual ~TreeNodeLink() = default;
    virtual void setText(const QString &text) = 0;
    // Sets both the image and the selected image.
    virtual void setImageIndex(int index) = 0;
    virtual void setData(TuCollectionItem *item) = 0;
    // Adds a child node with the given text and data.
    virtual std::unique_ptr<TreeNodeLink> addChild(const QString &text, TuCollectionItem *item) = 0;
};

// A row of a list view. The view owns its rows; before it deletes one that is attached to an item it
// detaches it (TuCollectionItem::attachListRow(nullptr)).
class ListRowLink {
public:
    virtual ~ListRowLink() = default;
    virtual void setCaption(const QString &caption) = 0;
    // Sets images 0 and 2 of the row.
    virtual void setImageIndex(int index) = 0;
    virtual void setData(TuCollectionItem *item) = 0;
};

// A list view that a collection fills with one row per item.
class ListViewLink {
public:
    virtual ~ListViewLink() = default;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    virtual ListRowLink *addRow() = 0;
};

} // namespace vorn
