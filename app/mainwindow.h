#pragma once
// The main window: the frame of the program. It shows every open document as a tab, carries the menu bar
// and a toolbar that shows the active document's commands, opens the documents named at start or handed
// over by a second start, asks before the program ends, and hides the whole program on the boss key.
#include "platform/fileassociation.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QMdiSubWindow;
class QToolBar;

namespace vorn {

class DocumentArea;
class DocumentHost;
class DocumentWindow;
class GlobalHotKey;
class IDEConfig;
class SkinDocumentWindow;
class TuForm;

// The program's three document types as the desktop registers them.
QList<FileType> programFileTypes();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Startup {
        QString argument; // the first command-line argument
        // Makes the carried default skin from memory: nothing is written or read on disk for it at start.
        // Empty: none (the start-up tab stays empty). May throw Error.
        std::function<std::unique_ptr<TuForm>()> defaultSkin;
    };

    MainWindow(IDEConfig &config, Startup startup, std::unique_ptr<DocumentHost> documents,
               std::unique_ptr<GlobalHotKey> hotKey, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString caption() { return QStringLiteral("Ostra引擎 登录器配置器 "); }

    // A new skin tab, loaded from `path` (nothing loaded when it names no file). With `batch` the skin is
    // built into a launcher without questions, and the program ends once that succeeded.
    SkinDocumentWindow *openSkin(const QString &path, bool batch);
    void openLauncherList(const QString &path);
    // 登陆器 › 导入设计稿: asks for a PSD or OpenRaster design and opens it as a new untitled skin.
    void importDesign();
    SkinDocumentWindow *importDesignFile(const QString &path);
    void openProject(const QString &path);
    // Opens a document by its extension: ".vornproject", ".txt", ".vornskin"; anything else is ignored.
    void openDocument(const QString &path, bool batch);

    // A second start's message: a skin opens for editing (never a batch build), a launcher list in its
    // modal editor. Anything not as a second start sends it is ignored silently.
    void receiveHandOff(quint64 tag, const QByteArray &bytes);
    void bringToFront();

    // The boss key: hides every window of the program, or shows them again.
    void toggleProgramHidden();
    bool programHidden() const { return m_programHidden; }

    // Offers to restore every design an earlier run left unsaved (its recovery file).
    void offerRecovery();

    void showEnvironmentSettings();
    void showAbout();
    void editBossKey();
    void registerFileTypes();

    QList<DocumentWindow *> documents() const;
    DocumentArea *documentArea() const { return m_area; }
    QToolBar *toolBar() const { return m_toolBar; }
    GlobalHotKey *hotKey() const { return m_hotKey.get(); }

    // Ends the program once it may (after the closing questions, after a batch build). Tests replace it.
    std::function<void()> endProgram;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void startUp();
    void mergeToolBar(QMdiSubWindow *window);
    void registerBossKey();
    void fillRecentMenu();
    // A new skin tab: `load` reads the document while it is hidden; false drops it.
    SkinDocumentWindow *openSkinTab(const std::function<bool(SkinDocumentWindow *)> &load);

    IDEConfig &m_config;
    Startup m_startup;
    std::unique_ptr<DocumentHost> m_documents;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    DocumentArea *m_area;
    QToolBar *m_toolBar;
    QPointer<DocumentWindow> m_merged;
    QTimer m_startTimer;
    class QMenu *m_recentMenu = nullptr;
    bool m_shown = false;
    bool m_programHidden = false;
    struct HiddenWindow {
        QPointer<QWidget> window;
        bool native; // hidden behind the toolkit's back (a modal window keeps its loop)
    };
    std::vector<HiddenWindow> m_hiddenWindows;
};

} // namespace vorn
