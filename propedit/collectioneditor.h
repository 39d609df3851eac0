#pragma once
// The collection editor: a modeless tool window listing the items of one collection property (the form's
// embedded files and any other), with add, delete, move up and down and dragging rows, and the selected
// items' properties below the list. There is one window per designer, owner and property: opening it
// again brings the open one to the front. Every change is one step on the document's undo stack, and the
// window closes when its owner or its designer goes.
#include "designer/skindocument.h"
#include "propedit/designwindow.h"
#include "propedit/propertiesmanager.h"

#include <QTreeWidget>

class QAction;

namespace vorn {

class Collection;
class CollectionItem;
class PropertyTree;

class CollectionEditor : public ToolbarDesignWindow {
    Q_OBJECT
public:
    // Opens (or brings to the front) the editor of `property` of `owner`.
    static CollectionEditor *open(FormDesigner *designer, Component *owner, const QString &property);
    // The open editors, oldest first.
    static const std::vector<CollectionEditor *> &openEditors();
    ~CollectionEditor() override;

    Component *owner() const { return m_owner; }
    QString property() const { return m_property; }
    Collection *collection() const { return m_collection; }
    QTreeWidget *list() const { return m_list; }
    PropertyTree *properties() const { return m_props; }
    QAction *addCmd() const { return m_add; }
    QAction *deleteCmd() const { return m_delete; }
    QAction *moveUpCmd() const { return m_up; }
    QAction *moveDownCmd() const { return m_down; }
    QAction *selectAllCmd() const { return m_selectAll; }
    // The selected items in list order.
    std::vector<CollectionItem *> selectedItems() const;
    // Selects the rows of these item indices (tests, and after each change).
    void selectRows(const std::vector<int> &rows);

    void addItem();
    void deleteItems();
    void moveUp();
    void moveDown();
    // Drops the selected rows onto `row` (not selected): they move to its index, in list order.
    void dropOn(int row);

protected:
    void itemDeleted(Persistent *item) override;
    void selectionChanged() override;
    void designerClosed() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CollectionEditor(FormDesigner *designer, Component *owner, const QString &property);
    void fill();
    void listSelectionChanged();
    void passSelection();
    void edit(const QString &text, const std::function<void(Collection &)> &change);
    void moveBlock(const std::vector<int> &rows, int to);
    void updateActions();
    void onDocumentChange(const ChangeEvent &e);

    Component *m_owner;
    Collection *m_collection;
    QString m_property;
    int m_options = 7; // add, delete, move
    std::vector<int> m_selectedIds;
    int m_updating = 0;
    bool m_closing = false;
    bool m_selectionPosted = false;
    EditorSettings m_settings;
    std::unique_ptr<PropertiesManager> m_manager;
    QTreeWidget *m_list;
    PropertyTree *m_props;
    QAction *m_add, *m_delete, *m_up, *m_down, *m_selectAll;
};

} // namespace vorn
