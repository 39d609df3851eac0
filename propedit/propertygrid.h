#pragma once
// The property inspector: one row per property of the inspected components whose display name is not
// plain English, a caption column and an always-shown in-place editor (text, drop-down, check box, colour
// box, or a button for pictures and fonts). Every accepted edit is one step on the document's undo stack;
// the grid follows the document's change signal, so an undo anywhere shows at once.
#include "designer/skindocument.h"
#include "propedit/propertyeditor.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class PropertyGrid : public QWidget {
    Q_OBJECT
public:
    explicit PropertyGrid(QWidget *parent = nullptr);
    ~PropertyGrid() override;

    // The document whose components are inspected; the grid writes through its undo stack.
    void setDocument(SkinDocument *document);
    // Shows the properties common to `objects` (empty: nothing).
    void inspect(const std::vector<Component *> &objects);
    const std::vector<Component *> &inspected() const;

    // Expected problems (refused values, pictures that do not load) are reported here.
    void setMessageReporter(std::function<void(const QString &)> reporter) { m_report = std::move(reporter); }

    // The program's file choosers for the picture dialog, and how a dialog is run (tests answer it).
    void setFileChooser(std::function<QString(QWidget *, bool save, const QString &filter)> chooser)
    {
        m_chooseFile = std::move(chooser);
    }
    void setDialogRunner(std::function<bool(QDialog &)> runner) { m_runDialog = std::move(runner); }

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *filterBox() const { return m_filter; }
    // The display names of the rows, in order, and the in-place editor of a row (tests, the surface).
    QStringList rowNames() const;
    QWidget *editorOf(const QString &displayName) const;
    QString valueOf(const QString &displayName) const;
    // Writes a text to a row as the operator would by typing it and leaving the row; false when refused.
    bool commit(const QString &displayName, const QString &text);
    // Writes what was typed into a row and not yet confirmed: a toolbar button takes no focus, so a row
    // never hears that the operator went on to save, close or build. False when a value was refused (its
    // message is shown and the row shows the value kept); the caller then stops.
    bool commitPending();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    void rebuild();
    void clearRows();
    void refreshValues();
    void addRow(std::unique_ptr<PropertyEditor> editor);
    QWidget *makeEditor(Row &row);
    void showValue(Row &row);
    bool write(Row &row, const std::function<void()> &action);
    void runDialog(Row &row);
    void resetToDefault(Row &row);
    void onChange(const ChangeEvent &e);
    void applyFilter();
    Row *rowAt(QTreeWidgetItem *item);

    QLineEdit *m_filter;
    QTreeWidget *m_tree;
    QPointer<SkinDocument> m_doc;
    QMetaObject::Connection m_docConnection;
    EditorSettings m_settings;
    std::shared_ptr<EditorTargets> m_targets;
    std::vector<Component *> m_inspected;
    std::vector<std::unique_ptr<Row>> m_rows;
    bool m_writing = false;
    std::function<void(const QString &)> m_report;
    std::function<QString(QWidget *, bool, const QString &)> m_chooseFile;
    std::function<bool(QDialog &)> m_runDialog;
};

} // namespace vorn
