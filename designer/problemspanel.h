#pragma once
// "问题": what the skin check finds in the designed form (skin/skincheck.h), errors first, each row with
// its component, rule and message. It follows the document's change signal; a burst of edits (a drag, a
// paste of many components, an undo of many steps) is checked once, when the event loop next runs. A
// double click selects the row's component. Rows hold a ComponentRef, never a plain pointer.
#include "framework/component.h"
#include "skin/skincheck.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class FormDesigner;
struct ChangeEvent;

class ProblemsPanel : public QWidget {
    Q_OBJECT
public:
    enum Column { SeverityColumn, ComponentColumn, MessageColumn };
    explicit ProblemsPanel(QWidget *parent = nullptr);
    void setDesigner(FormDesigner *designer);

    QTreeWidget *tree() const { return m_tree; }
    // The problems the rows show (as of the last check).
    const std::vector<SkinProblem> &problems() const { return m_problems; }
    // The component a row names: the form for the form's own problems; null once it is gone.
    Component *componentOf(const QTreeWidgetItem *item) const;
    // Checks now instead of when the event loop next runs.
    void checkNow();
    // Selects the component of row `row`, as a double click does.
    void activateRow(int row);
    // True while a change waits to be checked (the rows are those of the last check).
    bool checkPending() const { return m_recheck.isActive(); }

Q_SIGNALS:
    void countsChanged(int errors, int warnings);

private:
    void documentChanged(const ChangeEvent &e);
    void dropRowsOf(const Component *c);

    QPointer<FormDesigner> m_designer;
    QTreeWidget *m_tree;
    QTimer m_recheck;
    std::vector<SkinProblem> m_problems;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vorn
