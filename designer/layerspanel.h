#pragma once
// "组件层次": the designed form's controls in stacking order, the front one first, each with its class
// icon and name. Dragging rows restacks (one undo step), a double click renames in place, the filter
// shows the names that contain its text, and the selection follows the designer's both ways. Two marks
// per component help while designing and never go into the skin: "隐藏" hides the control on the design
// surface only, "锁定" keeps the designer from moving or sizing it. The program keeps the marks per skin.
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class Component;
class Control;
class FormDesigner;
struct ChangeEvent;

class LayersPanel : public QWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, HiddenColumn, LockedColumn };
    explicit LayersPanel(QWidget *parent = nullptr);
    void setDesigner(FormDesigner *designer);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *filter() const { return m_filter; }
    // The marks, by component name.
    QStringList hiddenNames() const { return m_hidden.values(); }
    QStringList lockedNames() const { return m_locked.values(); }
    void setMarks(const QStringList &hidden, const QStringList &locked);
    bool isLocked(const Component *c) const;
    // Moves the rows' controls so that they stack in `frontFirst` order (one undo step).
    void restack(const std::vector<Control *> &frontFirst);

Q_SIGNALS:
    // A mark was set or cleared (or followed a rename): the program stores the marks of the skin.
    void marksChanged();

private:
    void rebuild();
    void applyFilter();
    void showSelection();
    void takeSelection();
    void applyHidden();
    void itemChanged(QTreeWidgetItem *item, int column);
    void documentChanged(const ChangeEvent &e);
    Control *controlOf(const QTreeWidgetItem *item) const;

    QPointer<FormDesigner> m_designer;
    QLineEdit *m_filter;
    QTreeWidget *m_tree;
    QSet<QString> m_hidden, m_locked;
    QList<QMetaObject::Connection> m_connections;
    bool m_updating = false;
};

} // namespace vorn
