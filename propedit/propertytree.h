#pragma once
// A display of one page of a properties manager: the rows by their published names with their values,
// sub-rows that open and close, and an in-place editor on the current row (a line edit, a list of values,
// and a button for editors with a dialog). It is what the "属性(英文)" dock and the collection editor show.
#include "propedit/propertiesmanager.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class PropertyTree : public QWidget, public PropertyDisplay {
    Q_OBJECT
public:
    PropertyTree(PropertiesManager &manager, PropertiesManager::Page page, QWidget *parent = nullptr);
    ~PropertyTree() override;

    // How an editor's dialog is run (colour, font, picture, collection); set by the window that shows
    // the tree. Without it the editor's own `edit` runs.
    void setDialogRunner(std::function<void(PropertyEditor &, QWidget *)> runner) { m_runDialog = std::move(runner); }
    // What Ctrl+click on a component reference row does with the component it names (the designer selects it;
    // the rows are rebuilt by that, so the selector must not change the selection before it returns).
    void setReferenceSelector(std::function<void(Component *)> select) { m_selectReference = std::move(select); }

    QTreeWidget *tree() const { return m_tree; }
    // The value shown for the row at `path` ("Font.Height"), and writing a text there as the operator
    // would; false when refused (the refusal is reported).
    QString valueOf(const QString &path) const;
    bool commit(const QString &path, const QString &text);

    // ---- PropertyDisplay ----
    void restorePath(const QStringList &path, bool sameObject) override;
    void rebuild() override;
    void editKey(QChar key) override;
    void refreshValues() override;
    PropertyNode *currentRow() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addItems(QTreeWidgetItem *parent, const std::vector<std::unique_ptr<PropertyNode>> &nodes);
    PropertyNode *nodeOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemAt(const QString &path) const;
    void showEditor(QTreeWidgetItem *item);
    bool write(PropertyNode &node, const std::function<void()> &action);
    QWidget *calendarButton(PropertyNode &node); // a date row's calendar drop-down

    PropertiesManager &m_manager;
    PropertiesManager::Page m_page;
    QTreeWidget *m_tree;
    QPointer<QWidget> m_editor;
    QTreeWidgetItem *m_editorItem = nullptr;
    bool m_building = false;
    QStringList m_focused; // the names from a root row down to the current row
    std::function<void(PropertyEditor &, QWidget *)> m_runDialog;
    std::function<void(Component *)> m_selectReference;
};

} // namespace vorn
