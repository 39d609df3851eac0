// The application shell in one process: start-up tabs, the batch path, closing questions, the tab row and
// the toolbar, menus, the settings window and file, the boss key, file types and the error dialog.
#include "shelltestutil.h"

#include "app/aboutdialog.h"
#include "app/application.h"
#include "app/batchbuild.h"
#include "app/documentarea.h"
#include "app/envsettingsdialog.h"
#include "app/hotkeydialog.h"
#include "app/recentfiles.h"
#include "app/skinformview.h"
#include "app/skinrecovery.h"
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "framework/error.h"
#include "launcherlist/serverlistfile.h"
#include "listeditor/serverlisteditor.h"
#include "platform/fileassociation.h"
#include "platform/shortcut.h"
#include "propedit/propertygrid.h"
#include "skin/channeloptions.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace vorn;
using namespace shelltest;

namespace {

// Runs `interact` on the modal window that `open` shows, then lets `open` return.
template <class Open, class Interact> void withModal(Open open, Interact interact)
{
    // Set only when the callback reaches its end; an ASSERT inside the lambda returns from the
    // lambda alone, so the check after open() is what reports a missing modal or a failed
    // interaction.
    bool ran = false;
    // The zero-delay timer can only fire inside an event loop, and the first one to run is the
    // modal's own, started within open(). It must therefore be queued before open(). The
    // interaction has to close the modal, or open() never returns.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        interact(modal);
        ran = true;
    });
    // Blocks until the modal closes; the queued callback has run by the time it returns.
    open();
    EXPECT_TRUE(ran);
}

} // namespace

using Startup = ShellFixture;

TEST_F(Startup, WithoutUsableArgumentOpensAnEmptyTabThenTheDefaultSkin)
{
    const QString skin = defaultSkinFile();
    // A folder named with the skin extension makes the third case: its name matches, but it is no
    // file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.vornskin"));
    // No argument, a missing file, and a folder all count as no document.
    for (const QString &argument : {QString(), dir.filePath(QStringLiteral("missing.vornskin")),
                                    dir.filePath(QStringLiteral("folder.vornskin"))}) {
        // Each argument builds its own window and resets it at the end of the round, so no round
        // sees the previous round's tabs or boxes.
        SCOPED_TRACE(argument.toStdString());
        MainWindow &w = makeWindow(argument, skin);
        start();
        // The frame's caption keeps its trailing space; further down it is checked to equal
        // MainWindow::caption() even with a document active.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Ostra引擎 登录器配置器 "));
        const QList<DocumentWindow *> docs = w.documents();
        // Exactly two tabs in creation order: the empty new design first, then the default skin.
        ASSERT_EQ(docs.size(), 2);
        auto *empty = qobject_cast<SkinFormView *>(docs[0]);
        auto *loaded = qobject_cast<SkinFormView *>(docs[1]);
        ASSERT_TRUE(empty && loaded);
        // The empty tab is a new design: a bare launcher form, without a file.
        ASSERT_NE(empty->form(), nullptr);
        EXPECT_EQ(empty->form()->componentCount(), 0);
        EXPECT_TRUE(empty->filePath().isEmpty());
        EXPECT_EQ(empty->windowTitle(), QStringLiteral("登陆器皮肤编辑"));
        ASSERT_NE(loaded->form(), nullptr);
        // The loaded skin must not stay hidden after it has been added as a tab.
        EXPECT_FALSE(loaded->isHidden());          // read while hidden, shown once it is a tab
        EXPECT_TRUE(loaded->filePath().isEmpty()); // the program's copy is no file of the operator's
        EXPECT_EQ(loaded->windowTitle(), QStringLiteral("[皮肤]-默认皮肤"));
        EXPECT_TRUE(loaded->form()->designing());
        // The default skin tab is the active one, so its commands are the ones on the toolbar.
        EXPECT_EQ(w.documentArea()->currentSubWindow()->widget(), loaded);
        // The toolbar shows the active document's commands; the frame keeps its own caption.
        EXPECT_EQ(w.toolBar()->actions(), loaded->toolBarActions());
        EXPECT_EQ(w.windowTitle(), MainWindow::caption());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(ended, 0);
        // Destroys the window before the next argument so that makeWindow starts from nothing.
        window.reset();
    }
}

// An empty default-skin path still gives a second tab, holding a bare form with no file.
TEST_F(Startup, WithoutDefaultSkinTheSecondTabStaysEmpty)
{
    MainWindow &w = makeWindow(QString(), QString());
    start();
    ASSERT_EQ(w.documents().size(), 2);
    auto *second = qobject_cast<SkinFormView *>(w.documents()[1]);
    EXPECT_EQ(second->form()->componentCount(), 0);
    EXPECT_TRUE(second->filePath().isEmpty());
}

TEST_F(Startup, DocumentArgumentOpensByExactExtension)
{
    const QString skin = defaultSkinFile();
    // tabs counts the empty design too, so 1 means the argument opened no tab and 2 means the skin
    // got one; lists counts list editors the host was asked to open.
    struct Case {
        const char *name;
        int tabs;
        int lists;
    };
    // A project and an unknown or upper-case extension open nothing; a list opens its editor; a skin
    // opens a tab of its own (in batch mode).
    const Case cases[] = {{"p.vornproject", 1, 0}, {"list.txt", 1, 1},   {"list.TXT", 1, 0},
                          {"skin.VORNSKIN", 1, 0}, {"s.vornskin", 2, 0}, {"archive.vornskin.zip", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // The content is one byte. Only the path the argument takes is checked here, and in batch
        // mode the documents are TestSkinDocument, as the casts below assume.
        writeFile(path, "x");
        MainWindow &w = makeWindow(path, skin, true);
        start();
        EXPECT_EQ(w.documents().size(), c.tabs);
        EXPECT_EQ(host->lists.size(), c.lists);
        if (c.tabs == 2) {
            auto *doc = static_cast<TestSkinDocument *>(w.documents()[1]);
            EXPECT_EQ(doc->filePath(), path);
            // The skin opened from the argument was loaded for a batch build, not as a plain
            // document.
            EXPECT_TRUE(doc->loadedBatch);
        }
        window.reset();
    }
}

// ended counts how often the program was told to end.
TEST_F(Startup, BatchBuildEndsTheProgramOnlyWhenALauncherWasWritten)
{
    const QString path = dir.filePath(QStringLiteral("a.vornskin"));
    writeFile(path, "x");
    MainWindow &w = makeWindow(path, QString(), true);
    start();
    auto *doc = static_cast<TestSkinDocument *>(w.documents().at(1));
    // A batch that wrote no launcher leaves the program running; only a successful one ends it,
    // once.
    doc->finishBatch(false);
    EXPECT_EQ(ended, 0);
    doc->finishBatch(true);
    EXPECT_EQ(ended, 1);
}

TEST_F(Startup, ABatchStartNeitherOffersNorTouchesRecoveryFiles)
{
    // The recovery of an untitled design, as a killed run leaves it.
    const QDir folder(SkinRecovery::defaultInstance().folder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QByteArray description = R"({"skin": "", "written": "2026-01-01T00:00:00.000Z"})";
    writeFile(folder.filePath(QStringLiteral("r.vornskin")), defaultSkinBytes());
    writeFile(folder.filePath(QStringLiteral("r.json")), description);
    // Sorted by name so that it compares equal to entryList(QDir::Name).
    const QStringList files{QStringLiteral("r.json"), QStringLiteral("r.vornskin")};

    const QString skin = dir.filePath(QStringLiteral("a.vornskin"));
    writeFile(skin, "x");
    MainWindow &w = makeWindow(skin, QString(), true);
    start();
    // A batch start shows no box at all, and above all not the recovery offer.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(u'\n').toStdString();
    static_cast<TestSkinDocument *>(w.documents().at(1))->finishBatch(true);
    EXPECT_EQ(ended, 1);
    // The window is destroyed before the folder is checked, so any removal or rewrite done on
    // closing would show up too.
    window.reset();
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), files);
    // The description is byte for byte as written: the batch start did not rewrite it.
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("r.json"))), description);

    // A start without a skin is the operator's: it asks.
    boxes.answers = {dialogs::Answer::No};
    makeWindow(QString(), QString(), true);
    start();
    // Exactly one question, and its text mentions recovery.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("恢复"))) << boxes.shown[0].text.toStdString();
}

TEST_F(Startup, SkinArgumentIsBuiltAndARefusedChannelKeepsTheProgramOpen)
{
    // No opt.txt beside the test program: the channel number is 0, which the build refuses with its
    // message, and the program stays open with the skin loaded.
    ASSERT_FALSE(QFileInfo::exists(channelOptionsPath()));
    ASSERT_FALSE(QFileInfo::exists(userChannelOptionsPath()));
    const QString skin = dir.filePath(QStringLiteral("start.vornskin"));
    writeFile(skin, defaultSkinBytes());
    MainWindow &w = makeWindow(skin, QString());
    start();
    ASSERT_EQ(w.documents().size(), 2);
    EXPECT_NE(qobject_cast<SkinFormView *>(w.documents()[1])->form(), nullptr);
    // The build and its message come after start() returns; the wait lets the event loop reach
    // them.
    QTest::qWait(1300);
    ASSERT_FALSE(boxes.shown.empty());
    // The message says where the program looked: an installed program finds no opt.txt beside itself.
    EXPECT_EQ(boxes.shown.back().text,
              QStringLiteral("渠道号异常，请联系管理员。\n\n未找到渠道文件 opt.txt，查找过：\n") +
                  channelOptionsSearchPaths().join(u'\n'));
    EXPECT_EQ(boxes.shown.back().caption, QStringLiteral("提示"));
    EXPECT_EQ(ended, 0);
}

TEST_F(Startup, DamagedSkinIsReportedAddsNoTabAndTheProgramGoesOn)
{
    const QString skin = dir.filePath(QStringLiteral("broken.vornskin"));
    // 64 bytes of 'z' form no readable skin.
    writeFile(skin, QByteArray(64, 'z'));
    MainWindow &w = makeWindow(skin, QString());
    start();
    // Like the build above, the failure report comes after start(); the wait gives it time.
    QTest::qWait(1200);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("无法读取皮肤文件"))) << boxes.shown[0].text.toStdString();
    // Only the empty design remains: the unreadable skin is reported once and gets no tab.
    EXPECT_EQ(w.documents().size(), 1); // the empty design only: the damaged skin got no tab
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(w.isVisible());
}

// Runs without the shell fixture, so it installs its own box recorder and clears the handler at
// the end, keeping later tests free of it.
TEST(BatchBuild, WritesTheLauncherNamedAfterTheShortcutBesideTheProgram)
{
    QTemporaryDir dir;
    Boxes boxes;
    boxes.install();
    TOptInfoRec options;
    options.channel = 7;
    options.extension = 3;
    options.gamename = QStringLiteral("我的游戏");
    options.gamelsturl = QStringLiteral("http://example.invalid/%s.txt");
    // The channel options are written with the program's own encoder, so the build reads back
    // exactly these fields.
    writeFile(dir.filePath(QStringLiteral("opt.txt")), encodeChannelOptions(options));
    std::unique_ptr<TuForm> form = loadSkin(defaultSkinBytes());
    // The options file, the folder the launcher goes to, and an icon path with no file behind it.
    BatchBuildPlaces places{dir.filePath(QStringLiteral("opt.txt")), dir.path(),
                            dir.filePath(QStringLiteral("ICON.ico"))};
    EXPECT_TRUE(runBatchBuild(*form, nullptr, places));
    // The launcher is named after gamename, with .exe appended.
    const QFileInfo launcher(dir.filePath(QStringLiteral("我的游戏.exe")));
    EXPECT_TRUE(launcher.isFile());
    EXPECT_GT(launcher.size(), 1440);
    // Any box shown during the build fails the test with its text.
    for (const Box &b : boxes.shown) // the default skin has a server list and a start button
        ADD_FAILURE() << b.text.toStdString();
    dialogs::setHandler({});
}

using Closing = ShellFixture;

TEST_F(Closing, DocumentsAreAskedFirstThenTheQuitQuestion)
{
    using A = dialogs::Answer;
    const QString save = QStringLiteral("皮肤已经修改过，需要保存吗？");
    const QString quit = QStringLiteral("确定退出配置器吗？");
    struct Case {
        const char *name;
        std::deque<A> answers;
        QStringList asked;
        bool closes;
    };
    // Answers are used in order. Cancel at the save question stops before the quit question is
    // asked. No to saving then leads to the quit question, and only Yes there closes the window
    // and ends the program.
    const Case cases[] = {
        {"cancel at the document", {A::Cancel}, {save}, false},
        {"no to quitting", {A::No, A::No}, {save, quit}, false},
        {"yes to quitting", {A::No, A::Yes}, {save, quit}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow &w = makeWindow(QString(), QString(), true);
        start();
        ASSERT_EQ(w.documents().size(), 2);
        // Only the first document is modified, so exactly one save question comes before the quit
        // question.
        static_cast<TestSkinDocument *>(w.documents()[0])->modified = true;
        // Clears what start-up showed and counted, so each case sees only its own questions and
        // ending.
        boxes.shown.clear();
        boxes.answers = c.answers;
        ended = 0;
        const bool closed = w.close();
        EXPECT_EQ(boxes.texts(), c.asked);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(ended, c.closes ? 1 : 0);
        // Even a successful close leaves both documents in place: the frame does not close its
        // tabs one by one.
        EXPECT_EQ(w.documents().size(), 2); // documents are never closed one by one here
        window.reset();
    }
}

TEST_F(Closing, ClosingATabAsksItsDocumentOnly)
{
    MainWindow &w = makeWindow(QString(), QString(), true);
    start();
    ASSERT_EQ(w.documents().size(), 2);
    auto *doc = static_cast<TestSkinDocument *>(w.documents()[1]);
    doc->modified = true;
    // The document's parent is its MDI sub-window, the tab itself.
    QWidget *tab = doc->parentWidget();
    // Cancel keeps the tab; the next round answers No, which discards the change and closes it.
    boxes.answers = {dialogs::Answer::Cancel};
    tab->close();
    // The short wait lets the area remove the closed tab before it is counted.
    QTest::qWait(20);
    EXPECT_EQ(w.documents().size(), 2);
    boxes.answers = {dialogs::Answer::No};
    tab->close();
    QTest::qWait(20);
    EXPECT_EQ(w.documents().size(), 1);
    // Both close attempts asked the same question, one per attempt.
    EXPECT_EQ(boxes.texts(), QStringList(2, QStringLiteral("皮肤已经修改过，需要保存吗？")));
    // The other document was not asked, and closes without a question.
    w.documents()[0]->parentWidget()->close();
    QTest::qWait(20);
    EXPECT_TRUE(w.documents().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 2u);
}

using Frame = ShellFixture;

TEST_F(Frame, TabsShowOneCloseButtonAndAListAndTheToolbarFollowsTheActiveTab)
{
    MainWindow &w = makeWindow(QString(), defaultSkinFile());
    start();
    // Adds a third, empty tab, which becomes the active one.
    w.openSkin(QString(), false);
    QTest::qWait(20);
    DocumentArea *area = w.documentArea();
    QTabBar *bar = area->tabBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    // Depending on the style, a tab's close button sits on the right or the left; either counts,
    // and a tab without one counts as not shown.
    const auto closeButtons = [bar] {
        QList<bool> shown;
        for (int i = 0; i < bar->count(); ++i) {
            QWidget *b = bar->tabButton(i, QTabBar::RightSide);
            if (!b)
                b = bar->tabButton(i, QTabBar::LeftSide);
            shown << (b && b->isVisible());
        }
        return shown;
    };
    // Only the active tab, the last one opened, shows its close button.
    EXPECT_EQ(closeButtons(), (QList<bool>{false, false, true}));

    // The list names every tab and switches to the one chosen.
    QToolButton *list = area->tabListButton();
    ASSERT_TRUE(list->isVisible());
    // The list button sits to the right of the tab row, without overlapping it.
    EXPECT_LE(bar->geometry().right(), list->geometry().left());
    // The menu is filled when it is about to show, so the signal is emitted by hand before its
    // entries are read.
    Q_EMIT area->tabListMenu()->aboutToShow();
    const QList<QAction *> entries = area->tabListMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1]->text(), w.documents()[1]->windowTitle());
    // The entry for the active tab is the checked one.
    EXPECT_TRUE(entries[2]->isChecked());
    entries[1]->trigger();
    QTest::qWait(20);
    EXPECT_EQ(area->currentSubWindow()->widget(), w.documents()[1]);
    // The close button moves with the active tab, and the toolbar now carries the second
    // document's commands.
    EXPECT_EQ(closeButtons(), (QList<bool>{false, true, false}));
    EXPECT_EQ(w.toolBar()->actions(), w.documents()[1]->toolBarActions());

    // Closing the active tab merges the next one's commands; closing all empties the toolbar.
    w.documentArea()->closeAllSubWindows();
    QTest::qWait(20);
    EXPECT_TRUE(w.documents().isEmpty());
    // With no tab left, the toolbar is empty and the caption is still the frame's own.
    EXPECT_TRUE(w.toolBar()->actions().isEmpty());
    EXPECT_EQ(w.windowTitle(), MainWindow::caption());
}

TEST_F(Frame, MenusShowWhatTheOperatorMayReach)
{
    // No start() here: the window has no documents yet, which the check at the end relies on.
    MainWindow &w = makeWindow(QString(), QString(), true);
    struct Entry {
        const char *name;
        const char *text;
        bool shown;
    };
    // Each row is an action's object name, its text, and whether it is visible; the rows that are
    // false are in the menus but hidden.
    const Entry entries[] = {
        {"fileMenuAction", "文件", false},
        {"newProject", "新建工程", true},
        {"openProject", "打开工程", true},
        {"exit", "退出", true},
        {"launcherMenuAction", "登陆器", true},
        {"skinDesign", "登陆器设计", true},
        {"launcherList", "登陆器列表", true},
        {"designToolsMenuAction", "辅助设计工具", false},
        {"toolsMenuAction", "工具", true},
        {"envSettings", "环境设置", false},
        {"fileTypes", "关联文件类型", false},
        {"mergeZones", "游戏合区", false},
        {"backupView", "备份数据查看", false},
        {"helpMenuAction", "帮助", true},
        {"about", "关于", true},
        {"bossKey", "注册老板键", false},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        auto *a = w.findChild<QAction *>(QString::fromLatin1(e.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(a->isVisible(), e.shown);
        // The tool tip repeats the text, except for the design-tools menu, whose hint differs.
        const QString hint = QString::fromLatin1(e.name) == QLatin1String("designToolsMenuAction")
                                 ? QStringLiteral("界面设计工具")
                                 : QString::fromUtf8(e.text);
        EXPECT_EQ(a->toolTip(), hint);
    }
    // The launcher list entry opens the list editor without a file.
    w.findChild<QAction *>(QStringLiteral("launcherList"))->trigger();
    // The host records a null string for a list editor opened without a file.
    EXPECT_EQ(host->lists, QStringList{QString()});
    // "登陆器设计" opens a new empty tab.
    w.findChild<QAction *>(QStringLiteral("skinDesign"))->trigger();
    // The window started with no documents, so the new empty tab is the only one.
    EXPECT_EQ(w.documents().size(), 1);
}

TEST_F(Frame, ProgramDocumentsOpenAListInTheModalListEditor)
{
    MainWindow &w = makeWindow(QString(), QString());
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    TServerInfo list;
    list.setHomeURL(QStringLiteral("http://home.example/"));
    saveListFile(list, path);
    // A list file opens its editor as a modal window, so the checks run while it is up.
    withModal([&] { w.openDocument(path, false); },
              [&](QWidget *modal) {
                  auto *editor = qobject_cast<TFrmServerList *>(modal);
                  ASSERT_NE(editor, nullptr);
                  EXPECT_EQ(editor->windowTitle(),
                            QStringLiteral("登陆器列表制作 - ") + QDir::toNativeSeparators(path));
                  EXPECT_EQ(editor->filePath(), path);
                  EXPECT_EQ(editor->homeURL->text(), QStringLiteral("http://home.example/"));
                  editor->close();
              });
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Frame, ListsTheEditorOpenedOrSavedEnterTheRecentFiles)
{
    MainWindow &w = makeWindow(QString(), QString());
    auto *menu = w.findChild<QMenu *>(QStringLiteral("recentMenu"));
    ASSERT_TRUE(menu);
    // Reads the stored list again on each call, so every check sees what was written last.
    const auto recentLists = [] { return RecentFiles(QStringLiteral("recent/lists")).list(); };
    const QString list = dir.filePath(QStringLiteral("x.txt"));
    saveListFile(TServerInfo(), list);
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(notes, "no list here\r\n");
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    const QString made = dir.filePath(QStringLiteral("new.txt"));
    QString chosen;
    // Each file question the editor asks is answered with whatever chosen holds at that moment, so
    // the test sets it just before a save.
    dialogs::setFileHandler(
        [&](dialogs::FileKind, const QString &, const QString &, const QString &) { return chosen; });

    // A text file without a list is refused and stays out of the menu.
    withModal([&] { w.openDocument(notes, false); }, [](QWidget *modal) { modal->close(); });
    EXPECT_TRUE(recentLists().isEmpty());
    // Opened, then saved under another name: both, the newest first, and the menu lists them.
    withModal([&] { w.openDocument(list, false); },
              [&](QWidget *modal) {
                  auto *editor = qobject_cast<TFrmServerList *>(modal);
                  ASSERT_NE(editor, nullptr);
                  // Opening alone already puts the list in the recent files, before any save.
                  EXPECT_EQ(recentLists(), QStringList{list});
                  chosen = copy;
                  editor->actSaveAs->trigger();
                  editor->close();
              });
    // The copy saved under the new name comes first, and the opened list stays after it.
    EXPECT_EQ(recentLists(), (QStringList{copy, list}));
    // A new list from 登陆器 › 登陆器列表 enters once it is saved.
    withModal([&] { w.findChild<QAction *>(QStringLiteral("launcherList"))->trigger(); },
              [&](QWidget *modal) {
                  auto *editor = qobject_cast<TFrmServerList *>(modal);
                  ASSERT_NE(editor, nullptr);
                  editor->homeURL->setText(QStringLiteral("http://home.example/"));
                  chosen = made;
                  // A list that has never been saved asks for a name, answered with made, before
                  // it is written.
                  EXPECT_TRUE(editor->save());
                  editor->close();
              });
    EXPECT_EQ(recentLists(), (QStringList{made, copy, list}));
    QStringList shown;
    // Separators are skipped; the menu shows the three paths, newest first, with native
    // separators.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            shown << a->text();
    EXPECT_EQ(shown, (QStringList{QDir::toNativeSeparators(made), QDir::toNativeSeparators(copy),
                                  QDir::toNativeSeparators(list)}));
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(Frame, GoingToAnotherTabWritesTheValueTypedInTheOneLeft)
{
    MainWindow &w = makeWindow(QString(), defaultSkinFile());
    start();
    ASSERT_EQ(w.documents().size(), 2);
    auto *loaded = qobject_cast<SkinFormView *>(w.documents()[1]);
    ASSERT_EQ(w.documentArea()->currentSubWindow()->widget(), loaded);
    // Selecting the form alone makes the property grid show the form's own properties.
    loaded->designer().selectOnly(loaded->form());
    auto *width = qobject_cast<QLineEdit *>(loaded->inspector().editorOf(QStringLiteral("宽")));
    ASSERT_TRUE(width);
    // The text is only typed: the row was never left and nothing was committed.
    width->setText(QStringLiteral("432")); // typed; the row was never left
    // Making the first tab active must commit the pending edit to the tab being left.
    w.documentArea()->setActiveSubWindow(w.documentArea()->subWindowList(QMdiArea::CreationOrder)[0]);
    QTest::qWait(20);
    EXPECT_EQ(w.documentArea()->currentSubWindow()->widget(), w.documents()[0]);
    // The typed value reached the form and marked its document modified, with no box shown.
    EXPECT_EQ(loaded->form()->width(), 432);
    EXPECT_TRUE(loaded->document().isModified());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Frame, AboutWindowShowsTheVersionTwice)
{
    MainWindow &w = makeWindow(QString(), QString(), true);
    withModal([&] { w.showAbout(); },
              [](QWidget *modal) {
                  EXPECT_EQ(modal->windowTitle(), QStringLiteral("关于"));
                  // The current-version and latest-version labels are both checked against the
                  // same text, and with that the download button stays disabled.
                  EXPECT_EQ(modal->findChild<QLabel *>(QStringLiteral("currentVersion"))->text(),
                            QStringLiteral("2020.12.28"));
                  EXPECT_EQ(modal->findChild<QLabel *>(QStringLiteral("latestVersion"))->text(),
                            QStringLiteral("2020.12.28"));
                  EXPECT_FALSE(modal->findChild<QPushButton *>(QStringLiteral("downloadButton"))->isEnabled());
                  // Clicking close ends the modal, so showAbout() returns.
                  modal->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
              });
}

TEST(ErrorDialog, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    // Exceptions are turned into dialogs by the program's own application object, which shell_main
    // created; this confirms it is the one running.
    ASSERT_NE(dynamic_cast<Application *>(qApp), nullptr);
    Boxes boxes;
    boxes.install();
    struct Thrower : QObject {
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw Error(QStringLiteral("坏了"));
            return QObject::event(e);
        }
    } thrower;
    // Two events are posted, so the second box proves the loop went on after the first throw.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTest::qWait(20);
    ASSERT_EQ(boxes.shown.size(), 2u); // each failure once, and the loop went on after the first
    EXPECT_EQ(boxes.shown[0].kind, dialogs::Kind::Error);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("坏了"));
    // Clears the box handler so that later tests do not report into this test's recorder.
    dialogs::setHandler({});
}

TEST(Language, QtsOwnDialogsSpeakChinese)
{
    // Translations are present only if the program's application object loaded them, which this
    // checks first.
    ASSERT_NE(dynamic_cast<Application *>(qApp), nullptr); // the program's application loaded the translation
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    QColorDialog colours;
    bool chinese = false;
    // No button text is fixed by the test; any button containing the translated custom-colour
    // wording counts.
    for (QPushButton *b : colours.findChildren<QPushButton *>())
        chinese |= b->text().contains(QStringLiteral("自定义"));
    EXPECT_TRUE(chinese); // "Add to Custom Colors"
}

using Settings = ShellFixture;

TEST_F(Settings, DefaultsAreWrittenAsReadableXml)
{
    // With nothing set, saving writes every element with its default value.
    config.save();
    // The history path default uses the platform's separator, so the expected bytes are built with
    // it.
    const QByteArray sep = QDir::separator() == u'/' ? "/" : "\\";
    // Lines end with CRLF and are indented with tabs, and empty values are written as self-closed
    // elements. The element names are checked exactly as written, HistroyPath included. 32887 is
    // the stored form of Alt+F8, as the boss-key test says.
    const QByteArray expected = "<IDEConfig>\r\n"
                                "\t<ClientPath/>\r\n"
                                "\t<ResourcePath/>\r\n"
                                "\t<HistroyPath>." +
                                sep + "History" + sep +
                                "</HistroyPath>\r\n"
                                "\t<HotKey>32887</HotKey>\r\n"
                                "\t<RemoteAddr>127.0.0.1</RemoteAddr>\r\n"
                                "\t<RemotePort>16888</RemotePort>\r\n"
                                "\t<RemotePass/>\r\n"
                                "</IDEConfig>\r\n";
    EXPECT_EQ(readFile(config.filePath()), expected);
}

TEST_F(Settings, ApplyChecksTheFoldersAddsSeparatorsAndWrites)
{
    const QString client = dir.filePath(QStringLiteral("client"));
    const QString history = dir.filePath(QStringLiteral("history"));
    QDir().mkpath(client);
    QDir().mkpath(history);
    config.setHistoryPath(history + QDir::separator());
    EnvSettingsDialog dialog(config);
    // Loading the fields from the settings counts as no change.
    EXPECT_FALSE(dialog.applyButton()->isEnabled()); // filling the fields is no change
    // The history field shows the stored path with its trailing separator as stored.
    EXPECT_EQ(dialog.historyEdit()->text(), history + QDir::separator());

    struct Case {
        QString client, resource, history, message;
    };
    const QString missing = dir.filePath(QStringLiteral("nothing"));
    // A missing client folder, an empty client field, and a missing history folder are each
    // refused with their own message.
    const Case refused[] = {
        {missing, QString(), history, QStringLiteral("客户端路径无效！")},
        {QString(), QString(), history, QStringLiteral("客户端路径无效！")},
        {client, QString(), missing, QStringLiteral("历史文件路径无效！")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        boxes.shown.clear();
        dialog.clientEdit()->setText(c.client);
        dialog.historyEdit()->setText(c.history);
        EXPECT_TRUE(dialog.applyButton()->isEnabled());
        dialog.applyButton()->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("提示"));
        // A refused apply leaves the settings as they were and writes no file.
        EXPECT_TRUE(config.clientPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(config.filePath()));
    }

    boxes.shown.clear();
    dialog.clientEdit()->setText(client);
    dialog.historyEdit()->setText(history);
    dialog.resourceEdit()->setText(QString());
    dialog.applyButton()->click();
    EXPECT_TRUE(boxes.shown.empty());
    // Accepted folders are stored with a trailing separator added; an empty resource field stays
    // empty.
    EXPECT_EQ(config.clientPath(), client + QDir::separator());
    EXPECT_EQ(config.historyPath(), history + QDir::separator());
    EXPECT_EQ(config.resourcePath(), QString());
    // A successful apply leaves nothing pending, so the button turns off again.
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    const QByteArray xml = readFile(config.filePath());
    EXPECT_TRUE(xml.contains("<ClientPath>" + (client + QDir::separator()).toUtf8() + "</ClientPath>"));
    EXPECT_TRUE(xml.contains("<ResourcePath/>"));

    // The resource folder is not checked; it gets its separator too.
    dialog.resourceEdit()->setText(QStringLiteral("不存在"));
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    dialog.applyButton()->click();
    EXPECT_EQ(config.resourcePath(), QStringLiteral("不存在") + QDir::separator());
}

TEST_F(Settings, BrowseStartsAtTheFieldsOwnText)
{
    EnvSettingsDialog dialog(config);
    QStringList starts, captions;
    // Records each folder question and answers every one with the test folder.
    dialogs::setFileHandler([&](dialogs::FileKind kind, const QString &caption, const QString &start, const QString &) {
        EXPECT_EQ(kind, dialogs::FileKind::Folder);
        starts << start;
        captions << caption;
        return dir.path();
    });
    dialog.resourceEdit()->setText(QStringLiteral("/res/start"));
    dialog.findChild<QToolButton *>(QStringLiteral("resourceBrowse"))->click();
    dialog.findChild<QToolButton *>(QStringLiteral("clientBrowse"))->click();
    // The resource browse starts at the field's text; the client field is empty, so its browse
    // starts at an empty path.
    EXPECT_EQ(starts, (QStringList{QStringLiteral("/res/start"), QString()}));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("请选择Tesk资源文件路径"), QStringLiteral("请选择客户端路径")}));
    // The chosen folder is written back into the field with native separators.
    EXPECT_EQ(dialog.resourceEdit()->text(), QDir::toNativeSeparators(dir.path()));
}

TEST_F(Settings, AnUnwritableFileIsReportedAndTheValuesStay)
{
    const QString folder = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(folder);
    // The file's place is a folder: it cannot be written.
    QDir().mkpath(dir.filePath(QStringLiteral("blocked/IDEConfig.xml")));
    config.setFilePath(dir.filePath(QStringLiteral("blocked/IDEConfig.xml")));
    EnvSettingsDialog dialog(config);
    dialog.clientEdit()->setText(folder);
    dialog.historyEdit()->setText(folder);
    dialog.applyButton()->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, dialogs::Kind::Error);
    // The failure is shown as an error, yet the new value is already in the settings, and Apply
    // stays on so the operator can try again.
    EXPECT_EQ(config.clientPath(), folder + QDir::separator());
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
}

TEST_F(Settings, FileIsReadBackAndHostileFilesChangeNothing)
{
    config.setClientPath(QStringLiteral("/games/client/"));
    config.setHotKey(shortcut::kCtrl | shortcut::kShift | 'B');
    config.save();
    IDEConfig again;
    again.setFilePath(config.filePath());
    // An empty string from load() means it succeeded.
    EXPECT_EQ(again.load(), QString());
    EXPECT_EQ(again.clientPath(), QStringLiteral("/games/client/"));
    EXPECT_EQ(again.hotKey(), shortcut::kCtrl | shortcut::kShift | 'B');

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // An entity declaration, a truncated document and a value of 2 << 20 = 2,097,152 bytes: load()
    // must report an error for each and keep every default.
    const Case hostile[] = {
        {"entities",
         "<!DOCTYPE IDEConfig [<!ENTITY x \"/evil/\">]><IDEConfig><ClientPath>&x;</ClientPath></IDEConfig>"},
        {"broken", "<IDEConfig><ClientPath>/evil/</Client"},
        {"huge", "<IDEConfig><ClientPath>" + QByteArray(2 << 20, 'a') + "</ClientPath></IDEConfig>"},
    };
    for (const Case &c : hostile) {
        SCOPED_TRACE(c.name);
        writeFile(config.filePath(), c.bytes);
        IDEConfig fresh;
        fresh.setFilePath(config.filePath());
        EXPECT_FALSE(fresh.load().isEmpty());
        EXPECT_EQ(fresh.clientPath(), QString());
        // A failed load leaves the boss key at its default, Alt+F8.
        EXPECT_EQ(fresh.hotKey(), shortcut::kAltF8);
    }
    // A file that lacks elements keeps the defaults of the missing ones.
    writeFile(config.filePath(), "<IDEConfig><RemotePort>99</RemotePort></IDEConfig>");
    IDEConfig partial;
    partial.setFilePath(config.filePath());
    EXPECT_EQ(partial.load(), QString());
    EXPECT_EQ(partial.remotePort(), 99);
    EXPECT_EQ(partial.hotKey(), shortcut::kAltF8);
    EXPECT_EQ(partial.remoteAddr(), QStringLiteral("127.0.0.1"));
}

using BossKey = ShellFixture;

TEST_F(BossKey, PressingHidesEveryWindowAndPressingAgainShowsThem)
{
    MainWindow &w = makeWindow(QString(), QString(), true);
    start();
    // The default key as registered, in its stored form.
    EXPECT_EQ(hotKey->shortCut(), 32887); // Alt+F8
    // A second top-level window checks that hiding reaches every window, not only the frame.
    QWidget other;
    other.show();
    hotKey->press();
    QTest::qWait(20);
    EXPECT_TRUE(w.programHidden());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(other.isVisible());
    // A second start only brings the window forward when the program is not hidden.
    w.bringToFront();
    EXPECT_FALSE(w.isVisible());
    hotKey->press();
    QTest::qWait(20);
    EXPECT_FALSE(w.programHidden());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST_F(BossKey, ChangingTheKeyRegistersItAndWritesTheSettings)
{
    MainWindow &w = makeWindow(QString(), QString(), true);
    const quint16 ctrlShiftB = shortcut::kCtrl | shortcut::kShift | 'B';
    // Opens the boss-key dialog as a modal, lets press act on its key field, then leaves by Save
    // or Cancel.
    const auto choose = [&](auto press, bool save) {
        withModal(
            [&] { w.editBossKey(); },
            [&](QWidget *modal) {
                auto *edit = modal->findChild<HotKeyEdit *>();
                ASSERT_NE(edit, nullptr);
                press(edit);
                modal->findChild<QPushButton *>(save ? QStringLiteral("saveButton") : QStringLiteral("cancelButton"))
                    ->click();
            });
    };
    // Choosing the same key again changes and writes nothing; so does cancelling.
    const int before = hotKey->registrations;
    // Saving the key already in use, Alt+F8, registers nothing and writes no file; cancelling a
    // new key does neither.
    choose([](HotKeyEdit *e) { QTest::keyClick(e, Qt::Key_F8, Qt::AltModifier); }, true);
    choose([](HotKeyEdit *e) { QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier); }, false);
    EXPECT_EQ(hotKey->registrations, before);
    EXPECT_FALSE(QFileInfo::exists(config.filePath()));

    // Saving a new key stores it, registers it once, and writes it to the settings file.
    choose([](HotKeyEdit *e) { QTest::keyClick(e, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier); }, true);
    EXPECT_EQ(config.hotKey(), ctrlShiftB);
    EXPECT_EQ(hotKey->shortCut(), ctrlShiftB);
    EXPECT_EQ(hotKey->registrations, before + 1);
    EXPECT_TRUE(readFile(config.filePath()).contains("<HotKey>" + QByteArray::number(ctrlShiftB) + "</HotKey>"));
}

TEST(ShortCut, ConvertsBetweenStoredValuesQtKeysAndX11Symbols)
{
    struct Case {
        quint16 stored;
        QKeyCombination qt;
        quint32 keySym;
    };
    // Each row gives one key in its stored form, as a Qt combination, and as an X11 keysym, and is
    // checked in all three directions.
    const Case cases[] = {
        {shortcut::kAltF8, QKeyCombination(Qt::AltModifier, Qt::Key_F8), 0xffc5},
        {quint16(shortcut::kCtrl | shortcut::kShift | 'B'),
         QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_B), 'b'},
        {quint16(shortcut::kAlt | '7'), QKeyCombination(Qt::AltModifier, Qt::Key_7), '7'},
        {quint16(shortcut::kCtrl | 0x61), QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1), 0xffb1},
        {quint16(shortcut::kAlt | 0x2E), QKeyCombination(Qt::AltModifier, Qt::Key_Delete), 0xffff},
        {quint16(shortcut::kAlt | 0xBC), QKeyCombination(Qt::AltModifier, Qt::Key_Comma), ','},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(shortcut::toKeyCombination(c.stored), c.qt);
        EXPECT_EQ(shortcut::fromKeyCombination(c.qt), c.stored);
        EXPECT_EQ(shortcut::x11KeySym(shortcut::virtualKey(c.stored)), c.keySym);
    }
    // Shift+Alt+! is stored as Shift+Alt with the unshifted '1', not the symbol.
    EXPECT_EQ(shortcut::fromKeyCombination(QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Exclam)),
              shortcut::kShift | shortcut::kAlt | '1');
    // A key with no stored form gives 0.
    EXPECT_EQ(shortcut::fromKeyCombination(QKeyCombination(Qt::AltModifier, Qt::Key_VolumeUp)), 0);
    EXPECT_EQ(shortcut::displayText(shortcut::kAltF8), QStringLiteral("Alt+F8"));
    // Zero means no key and is shown as "无".
    EXPECT_EQ(shortcut::displayText(0), QStringLiteral("无"));
}

TEST(ShortCut, TheFieldGivesAPlainKeyAltAndLeavesEnterToTheDialog)
{
    HotKeyEdit edit;
    // A plain key gets Alt added to it.
    QTest::keyClick(&edit, Qt::Key_F9);
    EXPECT_EQ(edit.shortCut(), shortcut::kAlt | 0x78);
    EXPECT_EQ(edit.text(), QStringLiteral("Alt+F9"));
    // A modifier pressed alone leaves the key as it was.
    QTest::keyClick(&edit, Qt::Key_Shift, Qt::ShiftModifier); // a modifier alone changes nothing
    EXPECT_EQ(edit.shortCut(), shortcut::kAlt | 0x78);
    // Return is left to the dialog and changes nothing here.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.shortCut(), shortcut::kAlt | 0x78);
    // Backspace clears the key to 0, which the field shows as "无".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.shortCut(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("无"));
}

TEST(FileTypes, RegistersTheTypesWithoutTakingOverPlainText)
{
    QTemporaryDir dir;
    FileTypeRegistration r;
    // Writes into a temporary data folder; the MIME database is refreshed only when
    // update-mime-database can be found.
    r.types = programFileTypes();
    r.executable = QStringLiteral("/opt/Vorn Tools/vornbuilder");
    r.programName = QStringLiteral("Ostra引擎版本管理系统");
    r.dataFolder = dir.path();
    r.refreshDatabases = !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty();
    // An empty list means no step failed.
    EXPECT_EQ(registerFileTypes(r), QStringList());
    const QByteArray entry = readFile(desktopEntryPath(dir.path()));
    const QByteArray package = readFile(mimePackagePath(dir.path()));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/Vorn Tools/vornbuilder\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(
        entry.contains("MimeType=application/x-vornproject;application/x-vorn-serverlist;application/x-vornskin;\n"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Ostra引擎版本管理系统\n").toUtf8()));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.vornskin\" case-sensitive=\"true\"/>"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.vornproject\" case-sensitive=\"true\"/>"));
    // No glob claims .txt; the list type is instead declared a subclass of text/plain.
    EXPECT_FALSE(package.contains("*.txt"));
    EXPECT_TRUE(package.contains("<sub-class-of type=\"text/plain\"/>"));
    EXPECT_TRUE(package.contains(QStringLiteral("Ostra引擎登陆器皮肤文件").toUtf8()));
    // The cache exists only if the refresh ran and accepted the package.
    if (r.refreshDatabases) { // the MIME tool accepted the package
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("mime/mime.cache"))));
    }

    // Registering again writes the same files.
    EXPECT_EQ(registerFileTypes(r), QStringList());
    EXPECT_EQ(readFile(desktopEntryPath(dir.path())), entry);
    EXPECT_EQ(readFile(mimePackagePath(dir.path())), package);
}

TEST(FileTypes, ExecLineQuotesThePath)
{
    struct Case {
        const char *path, *exec;
    };
    // The path is always quoted. A quote, $ and backtick each get two backslashes before them, %
    // is doubled and a backslash becomes four. A path holding a newline gives an empty string.
    const Case cases[] = {
        {"/usr/bin/vornbuilder", "\"/usr/bin/vornbuilder\""},
        {"/a b/c", "\"/a b/c\""},
        {"/x\"y/$HOME/`id`/100%/back\\slash", "\"/x\\\\\"y/\\\\$HOME/\\\\`id\\\\`/100%%/back\\\\\\\\slash\""},
        {"/bad\nline", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

TEST_F(Startup, SavingTheDefaultSkinAsksWhereToKeepTheDesign)
{
    const QString skin = defaultSkinFile();
    MainWindow &w = makeWindow(QString(), skin);
    start();
    auto *loaded = qobject_cast<SkinFormView *>(w.documents()[1]);
    ASSERT_TRUE(loaded);
    const QString target = dir.filePath(QStringLiteral("mine.vornskin"));
    QStringList asked;
    // Records the kind of each file question and answers every one with target.
    dialogs::setFileHandler([&](dialogs::FileKind kind, const QString &, const QString &, const QString &) {
        asked << (kind == dialogs::FileKind::Save ? QStringLiteral("save") : QStringLiteral("other"));
        return target;
    });
    // Reads the program's copy before saving, so that the save can be shown to leave it untouched.
    const QByteArray before = [&] {
        QFile f(skin);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The first save of the default skin asks once, with a save question, and writes the design to
    // target.
    EXPECT_TRUE(loaded->save());
    EXPECT_EQ(asked, QStringList{QStringLiteral("save")});
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(loaded->filePath(), target);
    QFile f(skin);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before); // the program's own copy is untouched
    // The document now belongs to target, so saving again asks nothing.
    EXPECT_TRUE(loaded->save());    // from now on 保存 writes the operator's file without asking
    EXPECT_EQ(asked.size(), 1);
    // Clears the file handler so that later tests do not get target as their answer.
    dialogs::setFileHandler({});
    window.reset();
}
