// The skin editor as an operator uses it: the questions before New, Open and Close, the palette, the
// embedded files saved into the skin, the build from its dialogs to a launcher the command line reads, and
// the recovery of a design a killed run left unsaved.
#include "app/channelfile.h"
#include "app/embeddedfilesdialog.h"
#include "app/gameconfigdialog.h"
#include "app/interactivebuild.h"
#include "app/recentfiles.h"
#include "app/skinformview.h"
#include "app/skinrecovery.h"
#include "designer/componentpalette.h"
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "propedit/editorservices.h"
#include "propedit/propertygrid.h"
#include "shelltestutil.h"
#include "skin/channeloptions.h"
#include "skin/defaultskin.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// Runs the executable named by the VORN_EXE macro with the given arguments, waits up to 60
// seconds, and returns standard output followed by standard error as one UTF-8 string, so a test
// can search or parse either stream.
QString run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VORN_EXE), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Each test gets a fresh 1200×800 skin tab on screen, and every file chooser it opens is answered
// from chosenFiles instead of a real dialog.
struct SkinEditor : ShellFixture {
    void SetUp() override
    {
        ShellFixture::SetUp();
        view = std::make_unique<SkinFormView>();
        view->resize(1200, 800);
        view->show();
        // The handler ignores the kind and the other arguments and takes the first queued path, so
        // two queued entries answer two choosers in order, as the table and then the folder at
        // 631. Once the queue is empty it answers an empty string, which the tests treat as a
        // cancelled chooser (230).
        dialogs::setFileHandler([this](dialogs::FileKind, const QString &, const QString &, const QString &) {
            return chosenFiles.empty() ? QString() : chosenFiles.takeFirst();
        });
    }
    void TearDown() override
    {
        view.reset();
        ShellFixture::TearDown();
    }
    QString path(const char *name) { return dir.filePath(QString::fromUtf8(name)); }
    // One undoable document edit that sets ClientWidth to 321. That value serves as a marker, read
    // back later from a saved file (226) or a recovered design (563).
    void edit() { view->document().setProperty({view->form()}, QStringLiteral("ClientWidth"), 321); }
    // Clicks the form's own widget at a point in its coordinates. sendEvent delivers both events
    // synchronously, so no event loop has to run.
    void press(QPoint at)
    {
        QWidget *w = view->form()->widget();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press reports LeftButton as held and the release reports NoButton. The window
            // and global positions are mapped from the same local point.
            QMouseEvent e(t, at, w->mapTo(w->window(), at), w->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(w, &e);
        }
    }
    std::unique_ptr<SkinFormView> view;
    QStringList chosenFiles; // what the file choosers answer, in order
};

} // namespace

TEST_F(SkinEditor, NewOpenAndCloseAskFirstAndANewSkinIsUntitled)
{
    const QString a = path("a.vornskin"), b = path("b.vornskin");
    // Recorded before any edit, so 231 can show that b still holds the unedited form.
    const int original = view->form()->clientWidth();
    chosenFiles = {a};
    ASSERT_TRUE(view->saveAs());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("[皮肤]-") + QDir::toNativeSeparators(a)); // the caption follows
    writeSkinFile(*view->form(), b);

    // One row per command and answer to the save question: whether the edit survives, and which
    // file the tab shows afterwards (empty for untitled).
    struct Case {
        const char *command;
        dialogs::Answer answer;
        bool stillModified;
        QString pathAfter;
    };
    // Cancel keeps the edit and path a. No drops it: new leaves an untitled skin, and open loads b
    // because chosenFiles answers b. Close only asks, so queryClose returns false. The last case,
    // Yes, saves into a before the new skin replaces it.
    const Case cases[] = {
        {"new", dialogs::Answer::Cancel, true, a},   {"new", dialogs::Answer::No, false, QString()},
        {"open", dialogs::Answer::Cancel, true, a},  {"open", dialogs::Answer::No, false, b},
        {"close", dialogs::Answer::Cancel, true, a}, {"new", dialogs::Answer::Yes, false, QString()},
    };
    for (const Case &c : cases) {
        // Failures are labelled with the command and the answer's integer value, since every case
        // uses the same assertions.
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(int(c.answer)));
        // Each case starts from the saved a, unmodified, and the edit then makes it modified so
        // that the question must come.
        view->document().load(a);
        edit();
        boxes.shown.clear();
        boxes.answers = {c.answer};
        chosenFiles = {b};
        const QString command = QString::fromLatin1(c.command);
        if (command == QLatin1String("new"))
            view->newSkin();
        else if (command == QLatin1String("open"))
            view->open();
        else
            EXPECT_FALSE(view->queryClose());
        // The question names the skin it is about.
        ASSERT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("皮肤已经修改过，需要保存吗？\n") + QDir::toNativeSeparators(a)});
        EXPECT_EQ(view->document().isModified(), c.stillModified);
        EXPECT_EQ(view->filePath(), c.pathAfter);
    }
    // "Yes" saved the edit into a before the new skin replaced it; the untitled skin asks for a path.
    EXPECT_EQ(loadSkinFile(a)->clientWidth(), 321);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("登陆器皮肤编辑"));
    // An empty queue makes the untitled skin's save chooser answer nothing.
    chosenFiles.clear();
    edit();
    EXPECT_FALSE(view->save()); // the dialog was cancelled: nothing written, nothing overwritten
    EXPECT_EQ(loadSkinFile(b)->clientWidth(), original);
}

TEST_F(SkinEditor, AValueTypedButNotConfirmedIsWrittenOrRefusedBeforeCloseSavePreviewAndBuild)
{
    // Selecting the form makes the inspector show its rows, so editorOf can find the width row's
    // editor.
    view->designer().selectOnly(view->form());
    auto typeWidth = [&](const char *text) {
        auto *edit = qobject_cast<QLineEdit *>(view->inspector().editorOf(QStringLiteral("宽")));
        ASSERT_TRUE(edit);
        // setText never leaves the row, so the value stays pending in the editor rather than in
        // the document.
        edit->setText(QString::fromUtf8(text)); // typed; the row was never left
    };
    // queryClose first commits the pending 420, which makes the document modified. Cancel then
    // keeps the tab open.
    typeWidth("420");
    boxes.answers = {dialogs::Answer::Cancel};
    EXPECT_FALSE(view->queryClose()); // the typed value made the skin modified: the question comes
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(view->form()->width(), 420);

    boxes.shown.clear();
    // An invalid integer: queryClose shows its refusal instead of the save question and still
    // returns false.
    typeWidth("4x");
    EXPECT_FALSE(view->queryClose());
    chosenFiles = {path("never.vornskin")};
    // After the refusal the editor shows the kept 420 again, so the bad text must be typed a
    // second time for save to meet it.
    typeWidth("4x"); // a refused value goes back to the value kept: typed again
    EXPECT_FALSE(view->save());
    // One refusal from queryClose and one from save, with no save question and no chooser, which
    // is why never.vornskin does not exist.
    EXPECT_EQ(boxes.texts(), QStringList(2, QStringLiteral("宽：“4x”不是有效的整数。"))); // no save question
    EXPECT_FALSE(QFileInfo::exists(path("never.vornskin")));
    EXPECT_EQ(view->form()->width(), 420);

    // The three build callbacks answer no configuration, an empty path, and do nothing on opening
    // a folder, so both commands below are declined.
    view->build().setQuestions({[](QWidget *, const GameConfig &) { return std::optional<GameConfig>(); },
                                [](QWidget *, const QString &) { return QString(); },
                                [](QWidget *, const QString &) {}});
    // Preview and build must each commit the typed 430 first. Two Cancel answers are queued in
    // case either one asks, and the undo after each removes that commit before the next command.
    for (const char *command : {"预览皮肤效果", "生成登陆器"}) {
        typeWidth("430");
        boxes.shown.clear();
        boxes.answers = {dialogs::Answer::Cancel, dialogs::Answer::Cancel};
        view->command(QString::fromUtf8(command))->trigger();
        EXPECT_EQ(view->form()->width(), 430) << command;
        view->document().undoStack()->undo();
    }
}

TEST_F(SkinEditor, EditorWindowsChooseSeveralFilesAndAnswerForAllThroughTheDialogService)
{
    // The image list editor's 增加... takes several files at once.
    dialogs::setFileHandler([](dialogs::FileKind kind, const QString &, const QString &, const QString &) {
        return kind == dialogs::FileKind::OpenMany ? QStringLiteral("/a.png\n/b.png") : QStringLiteral("/one.png");
    });
    EXPECT_EQ(chooseFiles(view.get(), false, QStringLiteral("添加图片"), QStringLiteral("图片 (*.png)"), true),
              (QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")}));
    EXPECT_EQ(chooseFiles(view.get(), false, QStringLiteral("添加图片"), QStringLiteral("图片 (*.png)"), false),
              QStringList{QStringLiteral("/one.png")});
    // Its question for several files offers Yes-to-all and No-to-all, and each answer comes back.
    const int four = EditorServices::Yes | EditorServices::No | EditorServices::YesToAll | EditorServices::NoToAll;
    const std::pair<dialogs::Answer, int> answers[] = {{dialogs::Answer::Yes, EditorServices::Yes},
                                                       {dialogs::Answer::No, EditorServices::No},
                                                       {dialogs::Answer::YesToAll, EditorServices::YesToAll},
                                                       {dialogs::Answer::NoToAll, EditorServices::NoToAll}};
    for (const auto &[answer, expected] : answers) {
        boxes.shown.clear();
        boxes.answers = {answer};
        EXPECT_EQ(askQuestion(view.get(), QStringLiteral("分割吗?"), four), expected);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].buttons,
                  dialogs::YesButton | dialogs::NoButton | dialogs::YesToAllButton | dialogs::NoToAllButton);
    }
}

TEST_F(SkinEditor, OnePaletteChoicePlacesOneComponentWherePressed)
{
    // Fetched before any placement, because its enabled state follows the number of selected
    // components.
    QAction *sameWidth = view->command(QStringLiteral("相同宽度"));
    ASSERT_TRUE(sameWidth);
    // One choice places one component. The first press consumes the choice, so the second press at
    // the same point only selects the new label.
    view->palette().choose(QStringLiteral("标签组件"));
    press(QPoint(40, 50));
    press(QPoint(40, 50)); // the second press only selects
    ASSERT_EQ(view->form()->componentCount(), 1);
    auto *label = dynamic_cast<TuLable *>(view->form()->components().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->boundsRect().topLeft(), QPoint(40, 50));
    EXPECT_EQ(view->designer().selection(), std::vector<Component *>{label});
    EXPECT_FALSE(sameWidth->isEnabled()); // one selected

    // Choosing the cancel entry drops the pending start-button choice, so the press at 150,60 adds
    // nothing (314).
    view->palette().choose(QStringLiteral("开始游戏按钮"));
    view->palette().choose(ComponentPalette::kCancelCaption);
    press(QPoint(150, 60));
    EXPECT_EQ(view->form()->componentCount(), 1);
    view->palette().choose(QStringLiteral("开始游戏按钮"));
    press(QPoint(150, 60));
    ASSERT_EQ(view->form()->componentCount(), 2);
    // With both components selected the same-width command becomes enabled. The two undo entries
    // are the two placements: the cancelled choice and the selection changes add none.
    view->designer().setSelection(view->form()->components());
    EXPECT_TRUE(sameWidth->isEnabled());
    EXPECT_EQ(view->document().undoStack()->count(), 2);
}

TEST_F(SkinEditor, EmbeddedFilesAreOneStepAndTheCommandLineReadsThemBack)
{
    // 1 MiB with an upper-case extension, 512 KiB of archive, and an executable that must be
    // refused.
    writeFile(path("music.MP3"), QByteArray(1 << 20, 'm'));
    writeFile(path("data.rar"), QByteArray(1 << 19, 'r'));
    writeFile(path("tool.exe"), "MZ");
    {
        EmbeddedFilesDialog dialog(view->document());
        dialog.addRow();
        // A new row's path starts at "\".
        EXPECT_EQ(dialog.grid()->topLevelItem(0)->text(EmbeddedFilesDialog::PathColumn), QStringLiteral("\\"));
        // The executable is refused with a message, and the row's file cell stays empty.
        EXPECT_FALSE(dialog.setFileOfCurrentRow(path("tool.exe")));
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("只允许添加压缩文件及Serak相关的资源文件类型"));
        EXPECT_TRUE(dialog.grid()->topLevelItem(0)->text(EmbeddedFilesDialog::FileColumn).isEmpty());
        EXPECT_TRUE(dialog.setFileOfCurrentRow(path("music.MP3")));
        // Returns how many files were accepted: the archive is accepted and the executable is not,
        // so 1.
        EXPECT_EQ(dialog.addFiles({path("data.rar"), path("tool.exe")}), 1); // as if dropped from a file manager
        // 1 MiB + 0.5 MiB = 1.5 MiB, shown with two decimals.
        EXPECT_EQ(dialog.totalText(), QStringLiteral("资源文件体积总和：1.50MB"));
        dialog.grid()->topLevelItem(1)->setCheckState(EmbeddedFilesDialog::ZLibColumn, Qt::Checked);
        // Rejecting with unsaved rows asks a question. No closes without touching the skin, so it
        // has no files and is not modified.
        boxes.answers = {dialogs::Answer::No};
        dialog.reject(); // closing unsaved and answering No keeps the skin as it was
        EXPECT_EQ(view->form()->embeddedFiles()->count(), 0);
        EXPECT_FALSE(view->document().isModified());
        // The dialog object still exists after reject, so save can still commit its rows. That
        // happens as one undo step (345).
        ASSERT_TRUE(dialog.save());
    }
    EXPECT_EQ(view->document().undoStack()->count(), 1);
    EXPECT_TRUE(view->document().isModified());
    chosenFiles = {path("files.vornskin")};
    ASSERT_TRUE(view->save());
    // The command line dumps the saved skin. It must list the file by its original name and show
    // the compression flag set at 338.
    const QString dump = run({QStringLiteral("skin"), QStringLiteral("dump"), path("files.vornskin")});
    EXPECT_TRUE(dump.contains(QStringLiteral("music.MP3"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("ZLib = True"))) << dump.toStdString();
    // Undoing that single step removes all the embedded files together.
    view->document().undoStack()->undo();
    EXPECT_EQ(view->form()->embeddedFiles()->count(), 0);
}

TEST_F(SkinEditor, BuildFromTheDialogsCancelAndARefusedChannel)
{
    // Writes opt.txt with the given channel. Its list template has exactly one %s, which the
    // refusal cases at 424 rely on.
    auto options = [&](int channel) {
        TOptInfoRec o;
        o.channel = channel;
        o.extension = 3;
        o.gamelsturl = QStringLiteral("http://lists.example/%s.txt");
        o.signkey = QStringLiteral("key");
        o.gamename = QStringLiteral("Torvik");
        writeFile(path("opt.txt"), encodeChannelOptions(o));
    };
    options(7);
    // The channel file and the folder the build uses.
    view->build().setPlaces({path("opt.txt"), dir.path()});
    QString asked;
    QStringList opened;
    int pathsAsked = 0;
    // The configuration callback records the name and channel it was shown and confirms a name
    // padded with spaces. The path callback counts its calls and checks that the suggested file
    // name comes from the trimmed name. The folder callback records which folder would be opened.
    view->build().setQuestions({[&](QWidget *, const GameConfig &shown) {
                                    asked = QStringLiteral("%1 %2").arg(shown.name).arg(shown.channel);
                                    GameConfig confirmed = shown;
                                    confirmed.name = QStringLiteral("  龙腾  ");
                                    return std::optional<GameConfig>(confirmed);
                                },
                                [&](QWidget *, const QString &suggested) {
                                    ++pathsAsked;
                                    EXPECT_EQ(QFileInfo(suggested).fileName(), QStringLiteral("龙腾.exe"));
                                    return path("out.exe");
                                },
                                [&](QWidget *, const QString &folder) { opened << folder; }});
    ASSERT_TRUE(view->loadSkin(defaultSkinFile(), false));
    writeFile(path("music.mp3"), QByteArray(4096, 'x'));
    // A 4096-byte file embedded under Data, so the built launcher must carry exactly one embedded
    // file (400).
    auto *item = view->form()->embeddedFiles()->add();
    item->setFileName(path("music.mp3"));
    item->setPath(QStringLiteral("Data"));

    // buildLauncher returns before the launcher is written. waitForFinished blocks until the build
    // ends or 60 seconds pass.
    view->buildLauncher();
    ASSERT_TRUE(view->build().waitForFinished(60000));
    EXPECT_EQ(asked, QStringLiteral("Torvik 7"));
    // The command line inspects the launcher and prints JSON. The game record sits under
    // trailer.gameRecord.
    const QJsonObject info =
        QJsonDocument::fromJson(run({QStringLiteral("launcher"), QStringLiteral("inspect"), path("out.exe")}).toUtf8())
            .object();
    const QJsonObject game =
        info.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("gameRecord")).toObject();
    EXPECT_EQ(game.value(QStringLiteral("shortcutName")).toString(), QStringLiteral("龙腾")); // trimmed
    EXPECT_EQ(game.value(QStringLiteral("channel")).toInt(), 7);
    EXPECT_EQ(info.value(QStringLiteral("embeddedFiles")).toArray().size(), 1);
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("生成完毕")));
    // The folder that would be opened is the output folder, dir.
    EXPECT_EQ(opened, QStringList{dir.path()});
    EXPECT_TRUE(view->progressBar()->isHidden());

    // Cancelled while embedding a large file: the earlier launcher stays exactly as it was.
    const QByteArray before = readFile(path("out.exe"));
    // 48 MiB of seeded random bytes, so compression cannot make the build finish before the cancel
    // lands, and each run writes the same bytes. fillRange counts quint32 words, hence size / 4.
    QByteArray noise(48 << 20, Qt::Uninitialized);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeFile(path("big.rar"), noise);
    item->setFileName(path("big.rar"));
    item->setZLib(true);
    view->buildLauncher();
    // Cancelled right after the start, while the large file is still being embedded.
    view->build().cancel();
    ASSERT_TRUE(view->build().waitForFinished(60000));
    EXPECT_EQ(readFile(path("out.exe")), before);
    bool saidCancelled = false; // the status bar says so
    for (QLabel *l : view->findChildren<QLabel *>())
        saidCancelled |= l->text() == QStringLiteral("已取消生成登陆器");
    EXPECT_TRUE(saidCancelled);
    // A cancelled build must leave no temporary files matching *vorn-tmp* beside the output.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*vorn-tmp*")}, QDir::Files | QDir::Hidden).size(), 0);

    // Channel 0, or a list template with two "%s": the message before the save dialog, no file, no bar.
    QFile::remove(path("out.exe"));
    // Channel 0 is refused. Channel 7 with a two-%s template is refused too. Each refusal is one
    // message, given before the path question (pathsAsked stays 0), with no file written and the
    // bar hidden.
    for (int channel : {0, 7}) {
        options(channel);
        if (channel == 7) {
            // Reads the file just written and changes only the template, so channel 7 itself stays
            // valid.
            TOptInfoRec o = *readChannelOptionsFile(path("opt.txt"));
            o.gamelsturl = QStringLiteral("http://lists.example/%s/%s.txt");
            writeFile(path("opt.txt"), encodeChannelOptions(o));
        }
        boxes.shown.clear();
        pathsAsked = 0;
        view->buildLauncher();
        ASSERT_TRUE(view->build().waitForFinished(60000));
        ASSERT_EQ(boxes.shown.size(), 1u) << channel;
        // The refusal names the file that gave the number.
        EXPECT_TRUE(channel != 0 ||
                    boxes.texts().front() == QStringLiteral("渠道号异常，请联系管理员。\n\n渠道文件：") +
                                                 QDir::toNativeSeparators(path("opt.txt")))
            << boxes.texts().front().toStdString();
        EXPECT_EQ(pathsAsked, 0) << channel;
        EXPECT_FALSE(QFileInfo::exists(path("out.exe")));
        EXPECT_TRUE(view->progressBar()->isHidden());
    }
}

TEST_F(SkinEditor, TheChannelFileComesFromTheConfigurationFolderOrTheOperatorsChoiceAndIsNamed)
{
    // Writes an options file with the given channel and game name. extension 4 later shows up as
    // the promotion value (498).
    auto options = [&](const QString &file, int channel, const QString &game) {
        TOptInfoRec o;
        o.channel = channel;
        o.extension = 4;
        o.gamelsturl = QStringLiteral("http://lists.example/%s.txt");
        o.gamename = game;
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, encodeChannelOptions(o));
    };
    // An installed program: nothing beside it, opt.txt in the user's configuration folder.
    const QString user = userChannelOptionsPath();
    // Nothing sits beside the program, as in an installed copy.
    ASSERT_FALSE(QFileInfo::exists(channelOptionsPath()));
    // A file left by an earlier run would change which channel is found.
    ASSERT_FALSE(QFileInfo::exists(user)) << "leftover " << user.toStdString();
    options(user, 5, QStringLiteral("配置游戏"));
    // The user's configuration file lives outside dir, so its destructor removes it even when an
    // ASSERT ends the test early.
    struct RemoveAfter {
        QString file;
        ~RemoveAfter() { QFile::remove(file); }
    } removeUser{user};
    options(path("mine.txt"), 9, QStringLiteral("新游戏"));
    // Not decodable as options, so choosing it must be refused by name.
    writeFile(path("bad.txt"), "not base64 at all\r\n");

    QList<GameConfig> shown;
    std::optional<GameConfig> answer;
    // A skin the check passes, since an empty one would be refused before any question.
    view->openForm(defaultSkinForm()); // a skin the check passes: an empty one is refused
    // An empty channel path makes the build search the usual places. Here only the user's file
    // exists.
    view->build().setPlaces({QString(), dir.path()});
    // Every configuration shown is recorded. The answer starts empty, which declines the build
    // after the question.
    view->build().setQuestions({[&](QWidget *, const GameConfig &config) {
                                    shown << config;
                                    return answer;
                                },
                                [&](QWidget *, const QString &) { return path("out.exe"); },
                                [](QWidget *, const QString &) {}});
    view->buildLauncher();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].channel, 5);
    EXPECT_EQ(shown[0].name, QStringLiteral("配置游戏"));
    EXPECT_EQ(shown[0].channelOrigin, QStringLiteral("渠道文件：") + QDir::toNativeSeparators(user));

    // The dialog's "选择渠道文件…": a file without options is refused by name and changes nothing; one with
    // options replaces the numbers and the default name.
    GameConfigDialog dialog;
    dialog.setConfig(shown[0]);
    // Two choices queued for the two presses of the dialog's chooser: the bad file, then mine.txt.
    chosenFiles = {path("bad.txt"), path("mine.txt")};
    // The bad file is refused with one message naming it, and the channel stays 5.
    dialog.chooseChannelFile();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.texts().front().contains(path("bad.txt"))) << boxes.texts().front().toStdString();
    EXPECT_EQ(dialog.config().channel, 5);
    dialog.chooseChannelFile();
    GameConfig chosen = dialog.config();
    EXPECT_EQ(chosen.channel, 9);
    EXPECT_EQ(chosen.promotion, 4);
    EXPECT_EQ(chosen.name, QStringLiteral("新游戏"));
    EXPECT_EQ(chosen.channelFile, path("mine.txt"));
    EXPECT_EQ(dialog.channelOrigin()->text(),
              QStringLiteral("渠道文件：") + QDir::toNativeSeparators(path("mine.txt")));

    // Confirmed, the choice is built with and remembered: the next build starts from it.
    answer = chosen;
    // Building with the confirmed choice also remembers the file, so chosenChannelFile returns
    // mine.txt.
    view->buildLauncher();
    ASSERT_TRUE(view->build().waitForFinished(60000));
    EXPECT_EQ(chosenChannelFile(), path("mine.txt"));
    const QJsonObject info =
        QJsonDocument::fromJson(run({QStringLiteral("launcher"), QStringLiteral("inspect"), path("out.exe")}).toUtf8())
            .object();
    EXPECT_EQ(info[QStringLiteral("trailer")][QStringLiteral("gameRecord")][QStringLiteral("channel")].toInt(), 9);
    // Declined again, but the third configuration shown already starts from the remembered channel
    // 9.
    answer.reset();
    view->buildLauncher();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2].channel, 9);

    // Every file gone: the refusal lists the places looked at, the chosen file first.
    QFile::remove(path("mine.txt"));
    QFile::remove(user);
    boxes.shown.clear();
    // The answer carries no file of its own, so the search starts from the remembered mine.txt.
    answer = shown[2];
    answer->channelFile.clear();
    view->buildLauncher();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The order the refusal lists: the remembered choice, then the file beside the program, then
    // the user's configuration file.
    const QStringList searched{path("mine.txt"), channelOptionsPath(), user};
    EXPECT_EQ(boxes.texts().front(),
              QStringLiteral("渠道号异常，请联系管理员。\n\n未找到渠道文件 opt.txt，查找过：\n") +
                  searched.join(u'\n'));
}

TEST_F(SkinEditor, AnUnsavedDesignOfAKilledRunIsOfferedAndADamagedOneKeptAside)
{
    const QString skin = path("work.vornskin");
    chosenFiles = {skin};
    ASSERT_TRUE(view->saveAs());
    // The edit followed by an autosave writes two recovery files for the saved skin.
    edit();
    view->autosave();
    // A killed run never removes its recovery files: keep a copy of them before the tab closes.
    SkinRecovery &recovery = SkinRecovery::defaultInstance();
    QDir folder(recovery.folder());
    const QStringList written = folder.entryList(QDir::Files);
    ASSERT_EQ(written.size(), 2);
    // Copied by name, so they can be put back after the clean close deletes them.
    std::map<QString, QByteArray> files;
    for (const QString &f : written)
        files[f] = readFile(folder.filePath(f));
    // Closing the tab cleanly removes its recovery files (548). Writing the copies back afterwards
    // gives the state a killed run leaves.
    view.reset();
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty()); // a clean close removes them
    for (const auto &[name, bytes] : files)
        writeFile(folder.filePath(name), bytes);
    // An unreadable entry, which the recovery must move aside under a .damaged name and mention in
    // its message.
    writeFile(folder.filePath(QStringLiteral("broken.json")), "{not json");

    MainWindow &w = makeWindow(QString(), QString());
    // Yes accepts the offered recovery.
    boxes.answers = {dialogs::Answer::Yes};
    w.offerRecovery();
    SkinDocumentWindow *restored = nullptr;
    // The recovered tab is found among the window's documents by its file path.
    for (DocumentWindow *d : w.documents())
        if (auto *s = qobject_cast<SkinFormView *>(d); s && s->filePath() == skin)
            restored = s;
    ASSERT_TRUE(restored);
    auto *editor = static_cast<SkinFormView *>(restored);
    EXPECT_TRUE(editor->document().isModified());
    EXPECT_EQ(editor->form()->clientWidth(), 321);
    // The caption ends with " *" because the recovered design is unsaved.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("[皮肤]-%1 *").arg(QDir::toNativeSeparators(skin)));
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("broken.json.damaged")))
        << boxes.texts().last().toStdString();
    EXPECT_TRUE(folder.exists(QStringLiteral("broken.json.damaged")));
}

TEST(GameConfigDialog, NameIsTrimmedAnEmptyOneRefusedAndAddressesJoined)
{
    // This test has no fixture, so it installs its own message recorder and resets the handler at
    // 588, so that later tests do not see it.
    Boxes boxes;
    boxes.install();
    GameConfigDialog dialog;
    dialog.setValues(QStringLiteral("x"), 7, 3);
    // A name of only spaces and a tab is empty once trimmed. accept shows one message and leaves
    // the result Rejected.
    dialog.nameEdit()->setText(QStringLiteral("  \t "));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open, with a message
    ASSERT_EQ(boxes.shown.size(), 1u);
    dialog.nameEdit()->setText(QStringLiteral("  Torvik合击 "));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.confirmedName(), QStringLiteral("Torvik合击"));

    ListAddressDialog lists;
    lists.field(0)->setText(QStringLiteral("http://a/list.txt"));
    // The address fields are joined with CRLF, empty fields included, which gives the trailing
    // empty lines after the one filled address.
    EXPECT_EQ(lists.addresses(), QStringLiteral("http://a/list.txt\r\n\r\n"));
    dialogs::setHandler({});
}

TEST_F(SkinEditor, RecentFilesKeepTheLastTenNewestFirstWithoutTheCarriedSkin)
{
    RecentFiles recent(QStringLiteral("recent/skins"));
    // Twelve adds, s0 to s11. Re-adding s5 moves it to the front, so the list holds s5, then s11
    // down to s6, then s4, s3 and s2. s0 and s1 fall off the end.
    for (int i = 0; i < 12; ++i)
        recent.add(path(QStringLiteral("s%1.vornskin").arg(i).toUtf8().constData()));
    recent.add(path("s5.vornskin")); // used again: to the front, once
    const QStringList list = recent.list();
    ASSERT_EQ(list.size(), RecentFiles::kMax);
    EXPECT_EQ(QFileInfo(list.front()).fileName(), QStringLiteral("s5.vornskin"));
    EXPECT_EQ(list.count(path("s5.vornskin")), 1);
    EXPECT_FALSE(list.contains(path("s0.vornskin")));

    view.reset();
    // Clearing the settings removes the list just filled, so the new window starts with no recent
    // files.
    QSettings().clear();
    const QString skin = defaultSkinFile();
    // The window starts with a carried skin. It is opened but never added to the list, which is
    // why the list is still empty at 608.
    makeWindow(QString(), skin);
    start();
    EXPECT_TRUE(RecentFiles(QStringLiteral("recent/skins")).list().isEmpty());

    // The first session: the menu starts greyed out and lists what is opened and saved from then on.
    auto *menu = window->findChild<QMenu *>(QStringLiteral("recentMenu"));
    ASSERT_TRUE(menu);
    // An empty list leaves the menu disabled. The first skin opened adds one entry with native
    // separators and enables the menu.
    EXPECT_FALSE(menu->isEnabled());
    const QString opened = path("opened.vornskin");
    QFile::copy(skin, opened);
    ASSERT_TRUE(window->openSkin(opened, false));
    EXPECT_TRUE(menu->isEnabled());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QDir::toNativeSeparators(opened));
}

// 批量生成…: the channel table and the folder are asked first; a bad row is refused, in Chinese and naming
// its line, before anything is written; launchers that exist are replaced only when the operator says so;
// one bar counts the launchers, and every launcher carries its row.
TEST_F(SkinEditor, BatchBuildFromAChannelTable)
{
    ASSERT_TRUE(view->loadSkin(defaultSkinFile(), false));
    QDir().mkpath(path("out"));
    // Writes the table, queues the table and then the output folder for the two choosers, clears
    // the recorded messages, and waits for the batch to end.
    const auto build = [&](const QByteArray &table) {
        writeFile(path("t.csv"), table);
        chosenFiles = {path("t.csv"), path("out")};
        boxes.shown.clear();
        view->buildLaunchers();
        return view->build().waitForFinished(60000);
    };
    const auto launchers = [&] { return QDir(path("out")).entryList(QDir::Files | QDir::Hidden); };

    ASSERT_TRUE(build("gamename,channel\n一区,1\n二区,1.5\n"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("第 3 行：channel“1.5”不是整数")))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(launchers().isEmpty());
    // The table chooser answers a file that does not exist, which gives one message that the table
    // cannot be read.
    chosenFiles = {path("gone.csv"), path("out")};
    boxes.shown.clear();
    view->buildLaunchers();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("无法读取渠道表：")));

    int most = 0, shownAt = 0; // the bar's largest value, and its range then
    // Each time a launcher is written, the bar's value and range are recorded. Their last values
    // are the most the bar reached.
    QObject::connect(&view->build(), &InteractiveBuild::launcherWritten, view.get(), [&](int, int) {
        most = view->progressBar()->value();
        shownAt = view->progressBar()->maximum();
    });
    QByteArray table = "gamename,channel,extension,gamelsturl,signkey\n"
                       "一区,11,3,http://lists.example/%s.txt,k1\n"
                       "二区,12,4,http://lists.example/%s.txt,k2\n";
    ASSERT_TRUE(build(table));
    EXPECT_EQ(launchers(), (QStringList{QStringLiteral("一区.exe"), QStringLiteral("二区.exe")}));
    EXPECT_EQ(boxes.texts().last().section(u'\n', 0, 0),
              QStringLiteral("生成完毕：2 个登陆器，在 ") + QDir::toNativeSeparators(path("out")));
    // Two launchers give a range of 2000 (1000 per launcher), and the bar reaches its full range
    // when the second one is written.
    EXPECT_EQ(std::pair(most, shownAt), std::pair(2000, 2000));
    EXPECT_TRUE(view->progressBar()->isHidden());
    // Each launcher carries its own row's channel, read back through the command line.
    for (const auto &[name, channel] : {std::pair("一区", 11), std::pair("二区", 12)}) {
        const QJsonObject game = QJsonDocument::fromJson(run({QStringLiteral("launcher"), QStringLiteral("inspect"),
                                                              path("out/") + QString::fromUtf8(name) + ".exe"})
                                                             .toUtf8())
                                     .object()
                                     .value(QStringLiteral("trailer"))
                                     .toObject()
                                     .value(QStringLiteral("gameRecord"))
                                     .toObject();
        EXPECT_EQ(game.value(QStringLiteral("channel")).toInt(), channel) << name;
    }

    // Built again: asked once before the two are replaced; 否 leaves them as they are.
    const QByteArray first = readFile(path("out/一区.exe"));
    // The rebuild asks once for both existing launchers. No leaves them untouched, and the first
    // one's bytes are compared against the copy taken before.
    boxes.answers = {dialogs::Answer::No};
    // replace edits the table in place, so this build would have produced different bytes had the
    // launchers been replaced.
    ASSERT_TRUE(build(table.replace("k1", "other")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("已有 2 个同名的登陆器")));
    EXPECT_EQ(readFile(path("out/一区.exe")), first);
}
