#include "app/mainwindow.h"

#include "app/designimportrun.h"

#include "app/aboutdialog.h"
#include "app/application.h"
#include "app/documentarea.h"
#include "app/documenthost.h"
#include "app/envsettingsdialog.h"
#include "app/handoff.h"
#include "app/hotkeydialog.h"
#include "app/ideconfig.h"
#include "app/recentfiles.h"
#include "app/skinrecovery.h"
#include "framework/error.h"
#include "platform/globalhotkey.h"
#include "skin/launcherform.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

namespace vorn {

QList<FileType> programFileTypes()
{
    FileType project;
    project.extension = QStringLiteral(".vornproject");
    project.progId = QStringLiteral("VornProjectBuilder");
    project.mimeType = QStringLiteral("application/x-vornproject");
    project.description = QStringLiteral("Ostra引擎版本文件");
    FileType list;
    list.extension = QStringLiteral(".txt");
    list.progId = QStringLiteral("VornProjectServerListBuilder");
    list.mimeType = QStringLiteral("application/x-vorn-serverlist");
    list.description = QStringLiteral("Ostra引擎服务器列表文件");
    list.shared = true; // every plain text file has this extension
    list.marker = "#ServerInfo#";
    FileType skin;
    skin.extension = QStringLiteral(".vornskin");
    skin.progId = QStringLiteral("VornProjectUIBuilder");
    skin.mimeType = QStringLiteral("application/x-vornskin");
    skin.description = QStringLiteral("Ostra引擎登陆器皮肤文件");
    return {project, list, skin};
}

MainWindow::MainWindow(IDEConfig &config, Startup startup, std::unique_ptr<DocumentHost> documents,
                       std::unique_ptr<GlobalHotKey> hotKey, QWidget *parent)
    : QMainWindow(parent), m_config(config), m_startup(std::move(startup)), m_documents(std::move(documents)),
      m_hotKey(std::move(hotKey))
{
    setObjectName(QStringLiteral("TVorn_MainForm_OstraVorn"));
    endProgram = [] { QCoreApplication::exit(0); };
    // The bars are fixed: no hiding or moving them from a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_area = new DocumentArea(this);
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MainWindow::mergeToolBar);

    createMenus();
    m_toolBar = new QToolBar(QStringLiteral("工具栏"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Large enough for the default design with its panes; afterwards where the operator left it.
    if (!restoreGeometry(QSettings().value(QStringLiteral("mainWindow/geometry")).toByteArray())) {
        QSize size(1400, 900);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size);
    }

    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(50);
    connect(&m_startTimer, &QTimer::timeout, this, &MainWindow::startUp);

    connect(m_hotKey.get(), &GlobalHotKey::activated, this, &MainWindow::toggleProgramHidden);
    registerBossKey();
}

MainWindow::~MainWindow()
{
    m_hotKey->clear();
    // The documents go before the host that made them.
    disconnect(m_area, nullptr, this, nullptr);
    delete m_area;
    m_area = nullptr;
}

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("菜单"));
    const auto entry = [this](QMenu *menu, const char *name, const QString &text, bool shown) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        a->setStatusTip(text);
        a->setVisible(shown);
        return a;
    };
    const auto top = [bar](const char *name, const QString &text, bool shown, const QString &hint) {
        QMenu *menu = bar->addMenu(text);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        menu->menuAction()->setToolTip(hint);
        menu->menuAction()->setStatusTip(hint);
        menu->menuAction()->setVisible(shown);
        return menu;
    };

    // Entries that are not shown keep their handlers; they are parts of the program that this edition
    // does not offer in its menus.
    QMenu *file = top("fileMenu", QStringLiteral("文件"), false, QStringLiteral("文件"));
    entry(file, "newProject", QStringLiteral("新建工程"), true);
    connect(entry(file, "openProject", QStringLiteral("打开工程"), true), &QAction::triggered, this, [this] {
        const QString path = dialogs::openFileName(this, QStringLiteral("打开工程"), QString(),
                                                   QStringLiteral("Vorn工程文件 (*.vornproject)"));
        if (!path.isEmpty())
            openProject(path);
    });
    file->addSeparator();
    connect(entry(file, "exit", QStringLiteral("退出"), true), &QAction::triggered, this, &QWidget::close);

    QMenu *launcher = top("launcherMenu", QStringLiteral("登陆器"), true, QStringLiteral("登陆器"));
    connect(entry(launcher, "skinDesign", QStringLiteral("登陆器设计"), true), &QAction::triggered, this,
            [this] { openSkin(QString(), false); });
    connect(entry(launcher, "importDesign", QStringLiteral("导入设计稿"), true), &QAction::triggered, this,
            &MainWindow::importDesign);
    connect(entry(launcher, "launcherList", QStringLiteral("登陆器列表"), true), &QAction::triggered, this,
            [this] { openLauncherList(QString()); });
    m_recentMenu = launcher->addMenu(QStringLiteral("最近打开"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fillRecentMenu();

    top("designToolsMenu", QStringLiteral("辅助设计工具"), false, QStringLiteral("界面设计工具"));

    QMenu *tools = top("toolsMenu", QStringLiteral("工具"), true, QStringLiteral("工具"));
    connect(entry(tools, "envSettings", QStringLiteral("环境设置"), false), &QAction::triggered, this,
            &MainWindow::showEnvironmentSettings);
    connect(entry(tools, "fileTypes", QStringLiteral("关联文件类型"), false), &QAction::triggered, this,
            &MainWindow::registerFileTypes);
    entry(tools, "mergeZones", QStringLiteral("游戏合区"), false);
    entry(tools, "backupView", QStringLiteral("备份数据查看"), false);

    QMenu *help = top("helpMenu", QStringLiteral("帮助"), true, QStringLiteral("帮助"));
    connect(entry(help, "about", QStringLiteral("关于"), true), &QAction::triggered, this, &MainWindow::showAbout);
    connect(entry(help, "bossKey", QStringLiteral("注册老板键"), false), &QAction::triggered, this,
            &MainWindow::editBossKey);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_startTimer.start();
    raise();
    activateWindow();
    setWindowTitle(caption());
    openSkin(QString(), false);
}

void MainWindow::startUp()
{
    // A command-line document that is not there counts as none: the operator lands on the default skin.
    const QString &argument = m_startup.argument;
    const bool named = !argument.isEmpty() && QFileInfo(argument).isFile();
    if (named)
        openDocument(argument, true);
    else if (SkinDocumentWindow *d = openSkinTab([this](SkinDocumentWindow *document) {
                 if (m_startup.defaultSkin) {
                     try {
                         document->openForm(m_startup.defaultSkin());
                     } catch (const Error &e) { // the tab then stays empty
                         qWarning("vorn: no default skin: %s", qPrintable(e.message()));
                     }
                 }
                 return true;
             }))
        d->setTemplate(true); // the program's own copy: saving asks where to keep the design
    // A batch start (a skin named at start) is a script's build: it asks nothing, and the recovery files
    // wait, untouched, for the operator's next start.
    if (!(named && documentTypeOf(argument) == DocumentType::Skin))
        offerRecovery();
}

void MainWindow::offerRecovery()
{
    SkinRecovery &recovery = SkinRecovery::defaultInstance();
    QStringList problems;
    for (const SkinRecovery::Entry &entry : recovery.pending(&problems)) {
        const QString name =
            entry.skinPath.isEmpty() ? QStringLiteral("未命名的皮肤") : QDir::toNativeSeparators(entry.skinPath);
        const QString when = entry.written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dialogs::question(this, QStringLiteral("恢复上次未保存的皮肤吗？\n%1\n（%2 自动保存）").arg(name, when)) !=
            dialogs::Answer::Yes) {
            recovery.discard(entry);
            continue;
        }
        SkinDocumentWindow *document = openSkin(QString(), false);
        if (document && document->restoreRecovered(entry.recoveryPath, entry.skinPath)) {
            document->autosave(); // under its own name, before the old file goes
            recovery.discard(entry);
        } else {
            problems << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(recovery.keepAside(entry)),
                                                     QStringLiteral("无法读取"));
        }
    }
    if (!problems.isEmpty())
        dialogs::warning(this, QStringLiteral("自动保存的皮肤无法恢复，已保留：\n") + problems.join(u'\n'));
}

void MainWindow::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList skins = RecentFiles(QStringLiteral("recent/skins")).list();
    const QStringList lists = RecentFiles(QStringLiteral("recent/lists")).list();
    for (const QString &path : skins)
        m_recentMenu->addAction(QDir::toNativeSeparators(path), this, [this, path] { openSkin(path, false); });
    if (!skins.isEmpty() && !lists.isEmpty())
        m_recentMenu->addSeparator();
    for (const QString &path : lists)
        m_recentMenu->addAction(QDir::toNativeSeparators(path), this, [this, path] { openLauncherList(path); });
    m_recentMenu->setEnabled(!skins.isEmpty() || !lists.isEmpty());
}

SkinDocumentWindow *MainWindow::openSkin(const QString &path, bool batch)
{
    return openSkinTab([&](SkinDocumentWindow *document) { return document->loadSkin(path, batch); });
}

SkinDocumentWindow *MainWindow::openSkinTab(const std::function<bool(SkinDocumentWindow *)> &load)
{
    // The document reads its file before it becomes a tab: a skin that cannot be read is reported and adds
    // no empty tab.
    SkinDocumentWindow *document = m_documents->createSkinDocument(this);
    document->hide();
    document->setAttribute(Qt::WA_DeleteOnClose);
    connect(document, &SkinDocumentWindow::batchFinished, this, [this](bool built) {
        if (built)
            endProgram();
    });
    // The program's own default skin is read from memory and reports no file: it never becomes a recent file.
    connect(document, &SkinDocumentWindow::skinFileUsed, this, [this](const QString &used) {
        RecentFiles(QStringLiteral("recent/skins")).add(used);
        fillRecentMenu(); // a disabled menu never opens to refresh itself
    });
    QPointer<SkinDocumentWindow> guard(document);
    if (!load(document)) {
        delete guard.data();
        return nullptr;
    }
    if (!guard)
        return nullptr;
    QMdiSubWindow *tab = m_area->addSubWindow(document);
    tab->setAttribute(Qt::WA_DeleteOnClose);
    document->show(); // it was kept hidden while it read its file
    tab->show();
    m_area->setActiveSubWindow(tab);
    return guard;
}

void MainWindow::importDesign()
{
    const QString path = dialogs::openFileName(this, QStringLiteral("导入设计稿"), QString(),
                                               QStringLiteral("分层设计稿 (*.psd *.ora)"));
    if (!path.isEmpty())
        importDesignFile(path);
}

SkinDocumentWindow *MainWindow::importDesignFile(const QString &path)
{
    DesignImportResult result;
    if (!runDesignImport(this, path, &result))
        return nullptr;
    // The imported skin opens as unsaved changes of a new, untitled skin: 保存 asks where it goes.
    SkinDocumentWindow *document = openSkin(QString(), false);
    const bool opened = document && document->restoreRecovered(result.skinPath, QString());
    QFile::remove(result.skinPath);
    if (!opened) {
        dialogs::error(this, QStringLiteral("无法打开导入的设计稿"));
        return document;
    }
    // What each layer became; a long design shows its first lines (the command line prints them all).
    QStringList lines = result.report.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > 25)
        lines = lines.mid(0, 24) << QStringLiteral("……（另有 %1 行）").arg(lines.size() - 24);
    dialogs::information(this, lines.join(u'\n'));
    return document;
}

void MainWindow::openLauncherList(const QString &path)
{
    // A list enters the recent files once the editor has read it, or saved it (a new list, 另存为), so a
    // file that holds no list never does.
    m_documents->openLauncherList(this, path, [this](const QString &used) {
        RecentFiles(QStringLiteral("recent/lists")).add(used);
        fillRecentMenu();
    });
}

void MainWindow::openProject(const QString &) {}

void MainWindow::openDocument(const QString &path, bool batch)
{
    switch (documentTypeOf(path)) {
    case DocumentType::Project:
        openProject(path);
        break;
    case DocumentType::LauncherList:
        openLauncherList(path);
        break;
    case DocumentType::Skin:
        openSkin(path, batch);
        break;
    case DocumentType::Other:
        break;
    }
}

void MainWindow::receiveHandOff(quint64 tag, const QByteArray &bytes)
{
    const QString path = handOffPath(tag, bytes);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // The second start is answered when this returns; the document opens afterwards, so that a message
    // about it (a damaged file) is this program's business and the second start ends at once.
    QTimer::singleShot(0, this, [this, path] { openDocument(path, false); });
}

void MainWindow::bringToFront()
{
    if (m_programHidden)
        return; // the boss key hid the program; only the boss key shows it again
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::mergeToolBar(QMdiSubWindow *window)
{
    // The area reports no active window while the program is in the background; the current tab stays.
    if (!window)
        window = m_area->currentSubWindow();
    auto *document = window ? qobject_cast<DocumentWindow *>(window->widget()) : nullptr;
    if (document == m_merged)
        return;
    if (m_merged)
        m_merged->leaving();
    m_toolBar->setUpdatesEnabled(false);
    m_toolBar->clear();
    if (document)
        m_toolBar->addActions(document->toolBarActions());
    m_merged = document;
    m_toolBar->setUpdatesEnabled(true);
}

QList<DocumentWindow *> MainWindow::documents() const
{
    QList<DocumentWindow *> result;
    if (!m_area)
        return result;
    for (QMdiSubWindow *w : m_area->subWindowList(QMdiArea::CreationOrder))
        if (auto *d = qobject_cast<DocumentWindow *>(w->widget()))
            result << d;
    return result;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Each document first (unsaved changes); one refusal keeps everything open.
    for (DocumentWindow *document : documents())
        if (!document->queryClose()) {
            event->ignore();
            return;
        }
    if (dialogs::question(this, QStringLiteral("确定退出配置器吗？")) != dialogs::Answer::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    QSettings().setValue(QStringLiteral("mainWindow/geometry"), saveGeometry());
    endProgram();
}

void MainWindow::registerBossKey()
{
    // Another program may hold the combination; the boss key then does nothing.
    m_hotKey->setShortCut(m_config.hotKey());
}

void MainWindow::toggleProgramHidden()
{
    if (!m_programHidden) {
        m_hiddenWindows.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            // Hiding a modal window through the toolkit would end its loop (and cancel it): it is hidden
            // natively where the platform allows, else left as it is.
            if (w->isModal()) {
                if (hideNativeWindow(w))
                    m_hiddenWindows.push_back({w, true});
            } else {
                w->hide();
                m_hiddenWindows.push_back({w, false});
            }
        }
        m_programHidden = true;
        return;
    }
    m_programHidden = false;
    std::vector<HiddenWindow> windows;
    windows.swap(m_hiddenWindows);
    for (const HiddenWindow &h : windows)
        if (h.window && !h.native)
            h.window->show();
    for (const HiddenWindow &h : windows)
        if (h.window && h.native)
            showNativeWindow(h.window);
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else {
        raise();
        activateWindow();
    }
}

void MainWindow::showEnvironmentSettings()
{
    EnvSettingsDialog dialog(m_config, this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::editBossKey()
{
    HotKeyDialog dialog(m_config.hotKey(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.shortCut() == m_config.hotKey())
        return;
    m_config.setHotKey(dialog.shortCut());
    m_hotKey->clear();
    registerBossKey();
    try {
        m_config.save();
    } catch (const Error &e) {
        Application::showException(e.message());
    }
}

void MainWindow::registerFileTypes()
{
    FileTypeRegistration registration;
    registration.types = programFileTypes();
    registration.executable = QCoreApplication::applicationFilePath();
    registration.programName = QStringLiteral("Ostra引擎版本管理系统");
    registration.openVerb = QStringLiteral("使用Vorn版本管理系统打开");
    const QStringList failures = vorn::registerFileTypes(registration);
    if (!failures.isEmpty())
        dialogs::warning(this, QStringLiteral("关联文件类型失败：\n") + failures.join(u'\n'));
}

} // namespace vorn
