// The launcher list editor driven through its widgets: opening, the question before discarding, rows and
// their commands, the add/edit dialogs, the file-name filter, masked secrets; saved files are read back
// with `vorn list decode`.
#include "envguard.h"
#include "qtprint.h"

#include "launcherlist/serverlistfile.h"
#include "listeditor/passwordfield.h"
#include "listeditor/serveritemdialog.h"
#include "listeditor/serverlisteditor.h"
#include "listeditor/updateitemdialog.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <deque>

using namespace vorn;
using Kind = TFrmServerList::ListKind;

namespace {

// Runs `interact` on the modal dialog that `open` shows.
template <class Open, class Interact> void withModal(Open open, Interact interact)
{
    // singleShot(0) queues interact before open() blocks in the modal dialog's own event loop, so
    // it runs while the dialog is up. ran shows the callback ran before open returned.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        interact(modal);
        ran = true;
    });
    open();
    EXPECT_TRUE(ran);
}

// The list as XML; `raw`: exactly as stored, not as read back.
QString decode(const QString &path, bool raw = false)
{
    // Runs vorn list decode; raw appends --raw after the path. The test fails on a non-zero exit,
    // with the error text attached, and standard output is returned.
    QProcess p;
    QStringList arguments{QStringLiteral("list"), QStringLiteral("decode"), path};
    if (raw)
        arguments << QStringLiteral("--raw");
    p.start(QStringLiteral(VORN_EXE), arguments);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts of every <name> element of the XML, in order.
QStringList elements(const QString &xml, const QString &name)
{
    // The pattern matches only elements whose text has no '<', so it skips elements with children.
    // For example, "<Url>a</Url><Url>b</Url>" with name Url gives {"a", "b"}.
    QStringList out;
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    for (auto it = re.globalMatch(xml); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

class ListEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each message text goes into shown, and the answer comes from the front of the answers
        // queue. When the queue is empty, a question is cancelled and any other kind gets Ok, so
        // an unplanned question never discards changes.
        dialogs::setHandler([this](dialogs::Kind kind, const QString &, const QString &text, int) {
            shown << text;
            if (answers.empty())
                return kind == dialogs::Kind::Question ? dialogs::Answer::Cancel : dialogs::Answer::Ok;
            const dialogs::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
        // Counts file dialogs and answers each with chosenFile. Tests set chosenFile before an
        // action that asks for a file name.
        dialogs::setFileHandler([this](dialogs::FileKind, const QString &, const QString &, const QString &) {
            ++fileDialogs;
            return chosenFile;
        });
        // The editor is built after both handlers are installed, so any dialog it shows goes
        // through them.
        editor = std::make_unique<TFrmServerList>();
        editor->show();
    }
    void TearDown() override
    {
        // The editor is destroyed before the handlers are cleared, so a dialog shown while it
        // closes still reaches this fixture's handlers.
        editor.reset();
        dialogs::setHandler({});
        dialogs::setFileHandler({});
    }

    // Builds the list with fill and writes it with the program's own saveListFile into the
    // temporary directory, returning the path.
    QString listFile(const char *name, const std::function<void(TServerInfo &)> &fill)
    {
        TServerInfo info;
        fill(info);
        const QString path = dir.filePath(QString::fromLatin1(name));
        saveListFile(info, path);
        return path;
    }
    // Adds an update row with file name f.dat and the given url and Enable flag.
    static void addUpdate(TServerInfo &info, const char *url, bool enable = true)
    {
        TUpdateItem *u = info.updateItems()->add();
        u->setUrl(QString::fromLatin1(url));
        u->setFileName(QStringLiteral("f.dat"));
        u->setEnable(enable);
    }
    void select(Kind kind, int row)
    {
        // Sets the page's current row; the enabled state of the page's commands follows it.
        QTreeWidget *view = editor->page(kind).view;
        view->setCurrentItem(view->topLevelItem(row));
    }
    // Texts of one column over all top-level rows, in view order.
    QStringList column(Kind kind, int column)
    {
        QStringList out;
        QTreeWidget *view = editor->page(kind).view;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            out << view->topLevelItem(i)->text(column);
        return out;
    }

    QTemporaryDir dir;
    QStringList shown;
    std::deque<dialogs::Answer> answers;
    QString chosenFile;
    int fileDialogs = 0;
    std::unique_ptr<TFrmServerList> editor;
};

TEST_F(ListEditor, AFileWithoutAListOrADamagedOneLeavesTheOpenListAndItsPath)
{
    const QString good = listFile("good.txt", [](TServerInfo &i) {
        i.setHomeURL(QStringLiteral("http://home/"));
        addUpdate(i, "http://a/1");
    });
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("登陆器列表制作"));
    // Opening a list sets the caption to the title plus the native path, and leaves the list
    // unmodified with Save disabled.
    ASSERT_TRUE(editor->openFile(good));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("登陆器列表制作 - ") + QDir::toNativeSeparators(good));
    EXPECT_FALSE(editor->modified());
    EXPECT_FALSE(editor->actSave->isEnabled());

    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.txt"));
    // Three refusals: a text of whitespace only, markers around a payload that does not decode,
    // and a file that does not exist.
    for (const auto &[path, bytes] :
         {std::pair{plain, QByteArray("   \r\n")},
          std::pair{damaged, QByteArray("#ServerInfo#QUJDREVGR0hJSktMTU5PUA==#ServerInfo#")},
          std::pair{dir.filePath(QStringLiteral("missing.txt")), QByteArray()}}) {
        SCOPED_TRACE(path.toStdString());
        // Empty bytes mean no file is written, so missing.txt stays absent.
        if (!bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        shown.clear();
        EXPECT_FALSE(editor->openFile(path));
        // Each refusal shows exactly one message, saying the current list is unchanged. The path,
        // HomeURL and update rows from good all stay.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("当前列表保持不变"))) << shown[0].toStdString();
        EXPECT_EQ(editor->filePath(), good);
        EXPECT_EQ(editor->homeURL->text(), QStringLiteral("http://home/"));
        EXPECT_EQ(column(Kind::Updates, 0), QStringList{QStringLiteral("http://a/1")});
    }
    // The next save still goes to the list's own file, not to the text file that was refused.
    editor->homeURL->setText(QStringLiteral("http://changed/"));
    // The save goes to good, the list's own file.
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(elements(decode(good), QStringLiteral("HomeURL")), QStringList{QStringLiteral("http://changed/")});
    QFile notes(plain);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    // The refused text file is left byte for byte as it was.
    EXPECT_EQ(notes.readAll(), QByteArray("   \r\n"));

    // 另存为: the list lives in the new file from then on, and the caption says so; the old file stays.
    chosenFile = dir.filePath(QStringLiteral("copy.txt"));
    editor->homeURL->setText(QStringLiteral("http://copy/"));
    // The file handler supplies chosenFile as the new name, and from then on the editor's path is
    // that file.
    editor->actSaveAs->trigger();
    EXPECT_EQ(editor->filePath(), chosenFile);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("登陆器列表制作 - ") + QDir::toNativeSeparators(chosenFile));
    EXPECT_EQ(elements(decode(chosenFile), QStringLiteral("HomeURL")), QStringList{QStringLiteral("http://copy/")});
    // The old file keeps what the earlier save wrote.
    EXPECT_EQ(elements(decode(good), QStringLiteral("HomeURL")), QStringList{QStringLiteral("http://changed/")});
}

TEST_F(ListEditor, TheResourceFolderFieldShowsWhatASaveWrites)
{
    const QString kept = listFile("kept.txt", [](TServerInfo &i) { i.setResFolder(QStringLiteral("MyRes\\")); });
    struct Case {
        const char *what;
        QString open;  // the file opened first, empty for the new list
        QString typed; // what the operator types over the field, or null to leave it
        QString shown; // the field before the save, then what is stored
    };
    const Case cases[] = {
        {"a new list", QString(), QString(), QStringLiteral("OstraResource\\")},
        {"a list with its own folder", kept, QString(), QStringLiteral("MyRes\\")},
        {"a field emptied by hand", kept, QStringLiteral(""), QStringLiteral("OstraResource\\")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case before this one ended unmodified after saveAs, so resetting starts from a
        // clean list.
        editor->newList();
        if (!c.open.isEmpty()) {
            ASSERT_TRUE(editor->openFile(c.open));
        }
        if (!c.typed.isNull())
            editor->resFolder->setText(c.typed);
        // What the field shows, or, left empty, its grey hint.
        EXPECT_EQ(editor->resFolder->text().isEmpty() ? editor->resFolder->placeholderText()
                                                      : editor->resFolder->text(),
                  c.shown);
        EXPECT_TRUE(editor->resFolder->toolTip().contains(QStringLiteral("OstraResource\\")));
        chosenFile = dir.filePath(QStringLiteral("saved.txt"));
        ASSERT_TRUE(editor->saveAs());
        // The raw decode shows the stored text: an emptied field is stored as OstraResource\, and
        // after the save the field holds it as text, not as a hint.
        EXPECT_EQ(elements(decode(chosenFile, true), QStringLiteral("ResFolder")), QStringList{c.shown});
        EXPECT_EQ(editor->resFolder->text(), c.shown);
        EXPECT_FALSE(editor->modified());
    }
}

TEST_F(ListEditor, TheCaptionMarksUnsavedChangesAndOpenedOrSavedFilesAreReported)
{
    // Collects every listFileUsed emission; it is cleared before each step, so only that step's
    // paths are compared.
    QSignalSpy used(editor.get(), &TFrmServerList::listFileUsed);
    const QString path = listFile("one.txt", [](TServerInfo &) {});
    const QString saved = dir.filePath(QStringLiteral("two.txt"));
    const QString named = QStringLiteral("登陆器列表制作 - ") + QDir::toNativeSeparators(path);
    const QString renamed = QStringLiteral("登陆器列表制作 - ") + QDir::toNativeSeparators(saved);
    const QString notAList = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(notAList);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("text\r\n");
    notes.close();

    struct Step {
        const char *what;
        std::function<void()> act;
        QString caption;
        QStringList reported; // the paths reported by this step
    };
    const Step steps[] = {
        {"a new list", [] {}, QStringLiteral("登陆器列表制作"), {}},
        {"a new list edited",
         [&] { editor->homeURL->setText(QStringLiteral("h")); },
         QStringLiteral("登陆器列表制作 *"),
         {}},
        {"save cancelled", [&] { EXPECT_FALSE(editor->save()); }, QStringLiteral("登陆器列表制作 *"), {}},
        {"discarded for a file that holds no list",
         [&] {
             // No agrees to discard, but the chosen file holds no list, so opening fails, the
             // edited list and its mark stay, and nothing is reported.
             answers = {dialogs::Answer::No};
             chosenFile = notAList;
             editor->actOpen->trigger();
         },
         QStringLiteral("登陆器列表制作 *"),
         {}},
        {"opened", [&] { ASSERT_TRUE(editor->openFile(path)); }, named, {path}},
        {"a setting changed", [&] { editor->maxClient->setValue(7); }, named + QStringLiteral(" *"), {}},
        {"saved", [&] { ASSERT_TRUE(editor->save()); }, named, {path}},
        {"edited again", [&] { editor->fullScreen->toggle(); }, named + QStringLiteral(" *"), {}},
        {"saved as",
         [&] {
             chosenFile = saved;
             editor->actSaveAs->trigger();
         },
         renamed,
         {saved}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        used.clear();
        s.act();
        EXPECT_EQ(editor->windowTitle(), s.caption);
        QStringList reported;
        for (const QList<QVariant> &signal : used)
            reported << signal.at(0).toString();
        EXPECT_EQ(reported, s.reported);
    }
}

TEST_F(ListEditor, TheQuestionBeforeDiscardingChanges)
{
    const QString first = listFile("first.txt", [](TServerInfo &i) { i.setPayURL(QStringLiteral("http://pay/")); });
    ASSERT_TRUE(editor->openFile(first));
    editor->payURL->setText(QStringLiteral("http://edited/"));
    ASSERT_TRUE(editor->modified());
    ASSERT_TRUE(editor->actSave->isEnabled());

    // Cancel keeps everything.
    answers = {dialogs::Answer::Cancel};
    editor->actNew->trigger();
    // The question names unsaved changes. Cancel leaves both the path and the edit.
    EXPECT_EQ(shown, QStringList{QStringLiteral("列表文件已经更新,需要保存吗?")});
    EXPECT_EQ(editor->filePath(), first);
    EXPECT_EQ(editor->payURL->text(), QStringLiteral("http://edited/"));

    // No discards: a new list, not modified, without a path; Save asks for a name, and cancelling that
    // saves nothing.
    answers = {dialogs::Answer::No};
    editor->actNew->trigger();
    EXPECT_TRUE(editor->filePath().isEmpty());
    EXPECT_TRUE(editor->payURL->text().isEmpty());
    EXPECT_FALSE(editor->modified());
    EXPECT_FALSE(editor->actSave->isEnabled());
    // The discarded edit never reached the file.
    EXPECT_EQ(elements(decode(first), QStringLiteral("PayURL")), QStringList{QStringLiteral("http://pay/")});
    editor->payURL->setText(QStringLiteral("http://new/"));
    EXPECT_FALSE(editor->save());
    // Save on a list without a path asks for a name once. With no file chosen nothing is saved and
    // the list stays modified.
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_TRUE(editor->modified());

    // Closing: Yes with a cancelled save dialog keeps the window open; Yes with a name saves and closes.
    answers = {dialogs::Answer::Yes};
    // Yes tries to save, the file dialog gives no name, so the close is refused and the window
    // stays.
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    chosenFile = dir.filePath(QStringLiteral("second.txt"));
    answers = {dialogs::Answer::Yes};
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // The second close saved to chosenFile before closing, and the editor now holds that path.
    EXPECT_EQ(editor->filePath(), chosenFile);
    EXPECT_EQ(elements(decode(chosenFile), QStringLiteral("PayURL")), QStringList{QStringLiteral("http://new/")});

    // Open after No: the other file's list, not modified.
    editor->show();
    editor->homeURL->setText(QStringLiteral("x"));
    answers = {dialogs::Answer::No};
    chosenFile = first;
    // After No, opening replaces the edited list with the file's list, not marked as modified.
    editor->actOpen->trigger();
    EXPECT_EQ(editor->filePath(), first);
    EXPECT_FALSE(editor->modified());
}

TEST_F(ListEditor, MovingRowsKeepsTheirOrderInTheSavedFileAndTheCommandsFollowTheSelection)
{
    const QString path = listFile("order.txt", [](TServerInfo &i) {
        addUpdate(i, "http://h/a");
        addUpdate(i, "http://h/b");
        addUpdate(i, "http://h/c");
        i.securityFiles()->add()->setFileName(QStringLiteral("only.data"));
    });
    ASSERT_TRUE(editor->openFile(path));
    const auto &updates = editor->page(Kind::Updates);
    const auto &files = editor->page(Kind::SecurityFiles);
    // The only row: neither move is possible.
    select(Kind::SecurityFiles, 0);
    EXPECT_FALSE(files.up->isEnabled());
    EXPECT_FALSE(files.down->isEnabled());
    EXPECT_TRUE(files.remove->isEnabled() && files.edit->isEnabled());

    struct Step {
        int select, move;
        const char *order;
        bool upEnabled, downEnabled; // after the move, on the moved row
    };
    // Starting from a b c: row 2 up gives a c b. Row 0 up changes nothing and leaves Up off. Row 0
    // down gives c a b. Row 2 down changes nothing and leaves Down off. The flags are read with
    // the moved row still selected.
    const Step steps[] = {
        {2, -1, "http://h/a http://h/c http://h/b", true, true},  // last up
        {0, -1, "http://h/a http://h/c http://h/b", false, true}, // first up: nothing to do
        {0, 1, "http://h/c http://h/a http://h/b", true, true},   // first down
        {2, 1, "http://h/c http://h/a http://h/b", true, false},  // last down: nothing to do
    };
    for (const Step &s : steps) {
        select(Kind::Updates, s.select);
        (s.move < 0 ? updates.up : updates.down)->trigger();
        EXPECT_EQ(column(Kind::Updates, 0).join(u' '), QString::fromLatin1(s.order));
        EXPECT_EQ(updates.up->isEnabled(), s.upEnabled) << s.select << s.move;
        EXPECT_EQ(updates.down->isEnabled(), s.downEnabled) << s.select << s.move;
    }
    // The saved Url order follows the view's order.
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(elements(decode(path), QStringLiteral("Url")).join(u' '),
              QStringLiteral("http://h/c http://h/a http://h/b"));

    // Delete removes the selected row from the list and the file; the Delete key does the same.
    select(Kind::Updates, 1);
    QTest::keyClick(updates.view, Qt::Key_Delete);
    select(Kind::Updates, 0);
    updates.remove->trigger();
    EXPECT_EQ(column(Kind::Updates, 0), QStringList{QStringLiteral("http://h/b")});
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(elements(decode(path), QStringLiteral("Url")), QStringList{QStringLiteral("http://h/b")});
}

TEST_F(ListEditor, RowCheckBoxesSetEnableAndMaxClientZeroIsSavedAsOne)
{
    const QString path = listFile("enable.txt", [](TServerInfo &i) {
        TServerItem *s = i.serverList()->add();
        s->setServerName(QStringLiteral("一区"));
        s->setHost(QStringLiteral("1.2.3.4"));
        s->setPort(7000);
        s->setKey(QStringLiteral("secret"));
        addUpdate(i, "http://h/off", false);
        i.setMaxClient(0);
    });
    ASSERT_TRUE(editor->openFile(path));
    // Loading disabled rows and a MaxClient of 0 is no change.
    EXPECT_FALSE(editor->modified());
    // A stored MaxClient of 0 shows as 1, and neither this nor loading a disabled row counts as a
    // change.
    EXPECT_EQ(editor->maxClient->value(), 1);
    EXPECT_EQ(editor->page(Kind::Updates).view->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // The packet key is masked until asked for.
    EXPECT_EQ(column(Kind::Servers, 5), QStringList{QStringLiteral("******")});
    editor->page(Kind::Servers).showPasswords->trigger();
    EXPECT_EQ(column(Kind::Servers, 5), QStringList{QStringLiteral("secret")});
    EXPECT_FALSE(editor->modified());

    // Unchecking a row's box is a change.
    editor->page(Kind::Servers).view->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(editor->modified());
    editor->page(Kind::Updates).view->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(editor->save());
    const QString xml = decode(path);
    // The only Enable element left is the server's False, and it comes before UpdateItems. The
    // update row, now checked, writes no Enable element.
    EXPECT_EQ(elements(xml, QStringLiteral("Enable")), QStringList{QStringLiteral("False")}) << xml.toStdString();
    EXPECT_TRUE(xml.indexOf(QStringLiteral("<Enable>False</Enable>")) < xml.indexOf(QStringLiteral("<UpdateItems>")));
    // MaxClient is stored as 1.
    EXPECT_EQ(elements(xml, QStringLiteral("MaxClient")), QStringList{QStringLiteral("1")});
}

TEST_F(ListEditor, AddedAndEditedRowsComeFromTheDialogs)
{
    // The new list has no path, so the save at the end writes to this file.
    chosenFile = dir.filePath(QStringLiteral("added.txt"));
    withModal([&] { editor->page(Kind::Servers).add->trigger(); },
              [&](QWidget *modal) {
                  auto *d = qobject_cast<ServerItemDialog *>(modal);
                  ASSERT_NE(d, nullptr);
                  d->group->setText(QStringLiteral("电信"));
                  d->name->setText(QStringLiteral("一区"));
                  d->host->setText(QStringLiteral("10.0.0.1"));
                  d->port->setText(QStringLiteral("7100"));
                  d->key->setText(QStringLiteral("k1"));
                  d->accept();
              });
    // A cancelled add leaves nothing.
    withModal([&] { editor->page(Kind::Servers).add->trigger(); },
              [](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(column(Kind::Servers, 1), QStringList{QStringLiteral("一区")});
    // The added row is selected.
    EXPECT_TRUE(editor->page(Kind::Servers).view->topLevelItem(0)->isSelected());

    // Double-clicking a row edits it.
    QTreeWidget *view = editor->page(Kind::Servers).view;
    // Emitting itemDoubleClicked for row 0 opens the edit dialog, in which the key field is
    // masked.
    withModal([&] { Q_EMIT view->itemDoubleClicked(view->topLevelItem(0), 1); },
              [](QWidget *modal) {
                  auto *d = qobject_cast<ServerItemDialog *>(modal);
                  ASSERT_NE(d, nullptr);
                  EXPECT_EQ(d->key->edit()->echoMode(), QLineEdit::Password);
                  d->port->setText(QStringLiteral("7200"));
                  d->accept();
              });
    // The edited port shows in column 4.
    EXPECT_EQ(column(Kind::Servers, 4), QStringList{QStringLiteral("7200")});

    withModal([&] { editor->page(Kind::Updates).add->trigger(); },
              [&](QWidget *modal) {
                  auto *d = qobject_cast<UpdateItemDialog *>(modal);
                  ASSERT_NE(d, nullptr);
                  d->url->setText(QStringLiteral("ftp://files.example/p.zip"));
                  // The combo index is the enum value, so the box's order follows TupDownKind.
                  d->downKind->setCurrentIndex(int(TupDownKind::dkFtp));
                  d->fileName->setText(QStringLiteral("p.zip"));
                  d->code->setText(QStringLiteral("0123456789abcdef0123456789abcdef"));
                  d->accept();
              });
    ASSERT_TRUE(editor->save());
    const QString xml = decode(chosenFile);
    EXPECT_EQ(elements(xml, QStringLiteral("Host")), QStringList{QStringLiteral("10.0.0.1")});
    EXPECT_EQ(elements(xml, QStringLiteral("Port")), QStringList{QStringLiteral("7200")});
    EXPECT_EQ(elements(xml, QStringLiteral("GroupName")), QStringList{QStringLiteral("电信")});
    // The lower-case code typed in the dialog is stored in upper case.
    EXPECT_EQ(elements(xml, QStringLiteral("Code")), QStringList{QStringLiteral("0123456789ABCDEF0123456789ABCDEF")});
    EXPECT_EQ(elements(xml, QStringLiteral("DownKind")), QStringList{QStringLiteral("dkFtp")});
}

TEST(ItemDialogs, ValidationRefusesWhatALauncherCannotUse)
{
    TServerList servers;
    TServerItem *server = servers.add();
    // problem() returns empty text when the entries are acceptable, and otherwise the reason,
    // which is printed on failure.
    ServerItemDialog sd(*server, true);
    struct ServerCase {
        const char *host, *port, *key;
        bool ok;
    };
    // Accepted ports are digits from 1 to 65535. The host must be non-empty and carry no port of
    // its own, and the key must be representable in GBK.
    const ServerCase serverCases[] = {
        {"1.2.3.4", "7000", "ascii", true},  {"game.example", "65535", "中文密码", true},
        {"1.2.3.4", "0", "", false},         {"1.2.3.4", "65536", "", false},
        {"1.2.3.4", "70a", "", false},       {"", "7000", "", false},
        {"1.2.3.4:7000", "7000", "", false}, {"1.2.3.4", "7000", "\xF0\x9F\x98\x80", false}, // GBK has no emoji
    };
    // One name serves every case, so only host, port and key vary.
    sd.name->setText(QStringLiteral("一区"));
    for (const ServerCase &c : serverCases) {
        sd.host->setText(QString::fromUtf8(c.host));
        sd.port->setText(QString::fromUtf8(c.port));
        sd.key->setText(QString::fromUtf8(c.key));
        EXPECT_EQ(sd.problem().isEmpty(), c.ok) << c.host << " " << c.port << " " << sd.problem().toStdString();
    }

    TUpdateItems items;
    TUpdateItem *item = items.add();
    UpdateItemDialog ud(*item, true);
    struct UpdateCase {
        const char *url;
        TupDownKind kind;
        const char *path, *code;
        bool ok;
    };
    // The scheme must match the kind (ftp for dkFtp, http for dkHttp), and a file URL or a bare
    // host/path is refused. The path may be relative or start with $, but may not climb with .. or
    // name a drive. The code must be 32 hex digits: 31 characters, or a G, is refused.
    const UpdateCase updateCases[] = {
        {"http://h/f.zip", TupDownKind::dkHttp, "Data\\", "", true},
        {"https://pan.example/s/1", TupDownKind::dkBAIDUNetDisk, "$Map", "0123456789ABCDEF0123456789abcdef", true},
        {"ftp://h/f.zip", TupDownKind::dkFtp, ".\\Data", "", true},
        {"ftp://h/f.zip", TupDownKind::dkHttp, "", "", false},
        {"http://h/f.zip", TupDownKind::dkFtp, "", "", false},
        {"file:///etc/passwd", TupDownKind::dkHttp, "", "", false},
        {"h/f.zip", TupDownKind::dkAlbum, "", "", false},
        {"http://h/f.zip", TupDownKind::dkHttp, "..\\..\\Windows", "", false},
        {"http://h/f.zip", TupDownKind::dkHttp, "C:\\Windows", "", false},
        {"http://h/f.zip", TupDownKind::dkHttp, "", "0123456789ABCDEF0123456789ABCDE", false},
        {"http://h/f.zip", TupDownKind::dkHttp, "", "0123456789ABCDEF0123456789ABCDEG", false},
    };
    ud.fileName->setText(QStringLiteral("f.zip"));
    for (const UpdateCase &c : updateCases) {
        ud.url->setText(QString::fromUtf8(c.url));
        ud.downKind->setCurrentIndex(int(c.kind));
        ud.path->setText(QString::fromUtf8(c.path));
        ud.code->setText(QString::fromUtf8(c.code));
        EXPECT_EQ(ud.problem().isEmpty(), c.ok) << c.url << " " << c.path << " " << ud.problem().toStdString();
    }

    // The MD5 button computes the value from a chosen file and names the file when no name is given.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("patch.bin"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // The file handler returns the test file for the button and is removed right after.
    dialogs::setFileHandler([&](dialogs::FileKind, const QString &, const QString &, const QString &) { return file; });
    ud.fileName->clear();
    ud.md5Button->click();
    dialogs::setFileHandler({});
    // The expected code is the upper-case hex MD5 of the three bytes written. The name field,
    // cleared first, takes the chosen file's name.
    EXPECT_EQ(ud.code->text(), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(ud.fileName->text(), QStringLiteral("patch.bin"));
}

TEST_F(ListEditor, TheClientFileNameFieldFiltersEveryInput)
{
    QLineEdit *field = editor->clientFileName;
    field->clear();
    field->setFocus();
    // Typing a colon drops it; the other keys are kept.
    QTest::keyClicks(field, QStringLiteral("a:b"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    QApplication::clipboard()->setText(QStringLiteral("x/y|z?\t.dat"));
    // Pasting drops '/', '|', '?' and the tab but keeps '.', and the result is added after the "a"
    // already there.
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("axyz.dat"));
    // The list holds the filtered name, and the edit marks it as modified.
    EXPECT_EQ(editor->list().clientFileName(), QStringLiteral("axyz.dat"));
    EXPECT_TRUE(editor->modified());
}

} // namespace
