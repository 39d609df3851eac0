#pragma once
// The documents of the program as the main window sees them. The main window opens, shows and closes
// documents only through these interfaces, so that the skin editor and the launcher list editor plug in
// without the main window knowing their classes.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;

namespace vorn {

class TuForm;

// The kinds of documents, told apart by the extension exactly as written: the text from the last dot of
// the file name on, compared case-sensitively (".TXT" is no launcher list).
enum class DocumentType { Other, Project, LauncherList, Skin };
DocumentType documentTypeOf(const QString &path);

// A document shown as a tab of the main window. Its window title is the tab's text.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Asked before the tab or the program closes; false keeps the document open (the operator chose to
    // keep unsaved changes).
    virtual bool queryClose() { return true; }
    // The commands that the main window's toolbar shows while this document is the active tab.
    virtual QList<QAction *> toolBarActions() const { return {}; }
    // The operator went to another tab: what was typed and not yet confirmed is written, or refused with
    // its message (the tab changes either way).
    virtual void leaving() {}

protected:
    void closeEvent(QCloseEvent *event) override;
};

// A skin document: one launcher form, from a skin file or empty.
class SkinDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    using DocumentWindow::DocumentWindow;

    // Loads the skin file at `path`; a path that names no file leaves the document as it is. With
    // `batch` the document then builds the launcher without asking anything and reports batchFinished.
    // False when the file could not be read (the document has reported it).
    virtual bool loadSkin(const QString &path, bool batch) = 0;
    // Shows `form` as the design, with no file (the default skin the program carries, read from memory).
    virtual void openForm(std::unique_ptr<TuForm> form);
    // The skin file shown, empty for a new design.
    virtual QString filePath() const = 0;
    // A document opened from a file that is not the operator's (the default skin the program carries):
    // 保存 asks for a path like 另存为.
    virtual void setTemplate(bool on) { Q_UNUSED(on); }
    // Opens a recovered design as unsaved changes to the skin at `savePath` (empty: untitled); false when
    // the recovery file cannot be read.
    virtual bool restoreRecovered(const QString &recoveryPath, const QString &savePath)
    {
        Q_UNUSED(recoveryPath);
        Q_UNUSED(savePath);
        return false;
    }
    // Writes the recovery file of unsaved changes now.
    virtual void autosave() {}

Q_SIGNALS:
    // A skin file was opened or saved (the main window keeps the recent files).
    void skinFileUsed(const QString &path);
    // A batch build has ended; `built` tells whether the launcher was written (the program then ends).
    void batchFinished(bool built);
};

// Opens documents for the main window.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // A new, empty skin document; the main window shows it as a tab and then loads it.
    virtual SkinDocumentWindow *createSkinDocument(QWidget *parent) = 0;
    // Edits the launcher list at `path` (empty: a new list) in a modal window; returns when it is closed.
    // `fileUsed` is called for each list file the window opened or saved (the main window keeps the recent
    // files).
    virtual void openLauncherList(QWidget *parent, const QString &path,
                                  const std::function<void(const QString &)> &fileUsed) = 0;
};

} // namespace vorn
