#pragma once
// The files a generated launcher carries and writes into the game client folder: the form's embedded
// files as a grid (source file, client path, compressed, replace), edited on a copy and written back into
// the skin as one undo step by 保存. Files dropped from the file manager are added under the same
// extension rule as files chosen with "…".
#include <QDialog>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class SkinDocument;

class EmbeddedFilesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { FileColumn, PathColumn, ZLibColumn, ReplaceColumn };

    EmbeddedFilesDialog(SkinDocument &document, QWidget *parent = nullptr);

    // Whether 保存 was carried out at least once while the window was open.
    bool savedOnce() const { return m_savedOnce; }

    // Only archives and the game's resource types may be embedded (the extension in any letter case).
    static bool acceptedFile(const QString &path);
    // "资源文件体积总和：1.50MB" for 1.5 MiB.
    static QString sizeTotalText(qint64 bytes);

    // ---- the commands, as the toolbar runs them ----
    QTreeWidget *grid() const { return m_grid; }
    void addRow();
    void deleteSelectedRows();
    // Puts `path` into the current row's file column; refuses (with the message) a file of another type.
    bool setFileOfCurrentRow(const QString &path);
    // Adds a row for each accepted file; names the refused ones in one message. Returns the rows added.
    int addFiles(const QStringList &paths);
    bool save();
    bool hasUnsavedChanges() const;
    QString totalText() const;

    // Asks about unsaved changes first (the close button, Escape, 关闭).
    void reject() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *newRow(const QString &file, const QString &path, bool zlib, bool replace);
    void chooseFile();
    void markChanged();
    void refreshRow(QTreeWidgetItem *row);
    void updateTotal();

    SkinDocument &m_doc;
    QTreeWidget *m_grid;
    QLabel *m_total;
    QAction *m_saveAction, *m_deleteAction;
    bool m_savedOnce = false;
    bool m_filling = false;
};

} // namespace vorn
