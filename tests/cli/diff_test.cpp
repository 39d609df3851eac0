// `vorn skin diff` and `vorn list diff` as scripts and version control use them: what each kind of change
// prints, the exit codes of diff(1), the JSON form, and `git diff` showing skins and lists as text through
// the textconv lines of docs/version-control.md.
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the vorn executable and git as child processes in a temporary folder and checks their exit
// codes and output. SetUp writes a default skin, a.vornskin, and a new list, a.txt, and keeps the
// text form of each. Each test makes variants by editing that text with replaceOnce and turning it
// back into a file through skin() or list(). Result carries one run's exit code, standard output
// and standard error. run() reports -1 when the process did not exit normally, so a crash can
// never pass for 0, 1 or 2. The table-driven cases rebuild the same output file from the untouched
// text every time, so no case sees another case's edit.
struct Result {
    int code;
    QByteArray out, err;
};

class Diff : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The variables are removed from the test process, and child processes inherit its
        // environment, so no key set by the caller reaches any run.
        for (const char *v : {"VORN_KEY_SKIN", "VORN_KEY_LIST_SAVE", "VORN_KEY_LIST_LOAD", "VORN_KEY_MASTER"})
            qunsetenv(v);
        ASSERT_EQ(run(QStringLiteral(VORN_EXE), {"skin", "default", "-o", "a.vornskin"}).code, 0);
        skinText = QString::fromUtf8(run(QStringLiteral(VORN_EXE), {"skin", "dump", "a.vornskin"}).out);
        // The table cases edit this caption, so a dump without it stops the test here instead of
        // producing a run of unrelated failures.
        ASSERT_TRUE(skinText.contains(QStringLiteral("Caption = '龙腾传奇'")));
        ASSERT_EQ(run(QStringLiteral(VORN_EXE), {"list", "new", "-o", "a.txt"}).code, 0);
        listXml = QString::fromUtf8(run(QStringLiteral(VORN_EXE), {"list", "decode", "a.txt"}).out);
    }

    Result run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    Result vorn(const QStringList &args) { return run(QStringLiteral(VORN_EXE), args); }
    void write(const QString &name, const QString &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Writes the skin `name` from the default skin's text after `edit`.
    void skin(const QString &name, const std::function<void(QString &)> &edit)
    {
        QString text = skinText;
        edit(text);
        write(name + QStringLiteral(".txt"), text);
        // The edited text goes to name.txt, which stays in the folder beside the packed file; the
        // trailing name shows which file failed.
        ASSERT_EQ(vorn({"skin", "pack", name + QStringLiteral(".txt"), "-o", name}).code, 0) << name.toStdString();
    }
    // Works like skin() but for lists: the decoded XML is edited, written to name.xml and encoded
    // into name.
    void list(const QString &name, const std::function<void(QString &)> &edit)
    {
        QString xml = listXml;
        edit(xml);
        write(name + QStringLiteral(".xml"), xml);
        ASSERT_EQ(vorn({"list", "encode", name + QStringLiteral(".xml"), "-o", name}).code, 0) << name.toStdString();
    }

    QTemporaryDir dir;
    QString skinText, listXml;
};

// Replaces only the first occurrence. When from is missing, the test fails, but a fatal assertion
// inside a helper only returns from the helper, so the caller goes on with the text unchanged.
void replaceOnce(QString &text, const QString &from, const QString &to)
{
    const qsizetype at = text.indexOf(from);
    ASSERT_GE(at, 0) << from.toStdString();
    text.replace(at, from.size(), to);
}

TEST_F(Diff, SkinChangesAreNamedByComponent)
{
    struct Case {
        const char *name;
        std::function<void(QString &)> edit;
        QStringList lines; // the whole text output, line by line
    };
    const Case cases[] = {
        {"equal", [](QString &) {}, {}},
        {"property",
         [](QString &t) { replaceOnce(t, "Caption = '龙腾传奇'", "Caption = '新区'"); },
         {"~ TitleLabel.Caption: '龙腾传奇' → '新区'"}},
        {"moved and resized",
         [](QString &t) {
             // Left goes from 722 to 700 and Width from 28 to 30 while Top stays 12. The expected
             // output therefore holds one moved line and one resized line, each giving the old and
             // new values.
             replaceOnce(t, "Left = 722\n    Top = 12\n    Width = 28", "Left = 700\n    Top = 12\n    Width = 30");
         },
         {"~ MinimizeButton moved: 722,12 → 700,12", "~ MinimizeButton resized: 28×28 → 30×28"}},
        {"property left out",
         [](QString &t) { replaceOnce(t, "    Hint = '退出'\n", ""); },
         {"~ CloseButton.Hint: '退出' → (none)"}},
        {"renamed: one removed, one added",
         [](QString &t) { replaceOnce(t, "object SubtitleLabel:", "object Subtitle:"); },
         {"- component SubtitleLabel: TuLable", "+ component Subtitle: TuLable in LoginForm"}},
        {"picture",
         [](QString &t) {
             const qsizetype at = t.indexOf("Picture.Data = {", t.indexOf("object CloseButton"));
             t.insert(t.indexOf('\n', at) + 1, "      00\n");
         },
         {"~ CloseButton.Picture.Data: 28×28, 1173 bytes, sha256 13e1c1378827 → 28×28, 1174 bytes, sha256 "
          "3cafd0a86e83"}},
        {"embedded file",
         [](QString &t) {
             // The added item has only a FileName; the output names the file by it and repeats the
             // property in brackets.
             replaceOnce(t, "EmbeddedFiles = <>", "EmbeddedFiles = <\n    item\n      FileName = 'a.dll'\n    end>");
         },
         {"+ embedded file 'a.dll' (FileName = 'a.dll')"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // b.vornskin is repacked from the unedited default text on every pass, so edits never
        // carry over between cases.
        skin(QStringLiteral("b.vornskin"), c.edit);
        const Result r = vorn({"skin", "diff", "a.vornskin", "b.vornskin"});
        // Equal skins give exit 0 and no output; any printed difference gives 1. Standard error is
        // shown when the check fails.
        EXPECT_EQ(r.code, c.lines.isEmpty() ? 0 : 1) << r.err.constData();
        // Every output line ends in a newline, the last one included.
        const QString expected = c.lines.isEmpty() ? QString() : c.lines.join(u'\n') + u'\n';
        EXPECT_EQ(QString::fromUtf8(r.out), expected);
    }
}

TEST_F(Diff, SkinJsonAndTrouble)
{
    skin(QStringLiteral("b.vornskin"), [](QString &t) {
        replaceOnce(t, "Caption = '龙腾传奇'", "Caption = '新区'");
        replaceOnce(t, "EmbeddedFiles = <>", "EmbeddedFiles = <\n    item\n      FileName = 'a.dll'\n    end>");
    });
    const Result r = vorn({"skin", "diff", "--json", "a.vornskin", "b.vornskin"});
    ASSERT_EQ(r.code, 1);
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_FALSE(json.value("equal").toBool());
    // The caption is the only property that differs, so the array holds exactly one entry, with
    // the old and new values quoted as in the text form.
    EXPECT_EQ(json.value("properties").toArray(),
              QJsonArray({QJsonObject{
                  {"component", "TitleLabel"}, {"property", "Caption"}, {"old", "'龙腾传奇'"}, {"new", "'新区'"}}}));
    // The embedded file is reported under embeddedFiles.added and not among the properties.
    EXPECT_EQ(json.value("embeddedFiles").toObject().value("added").toArray().size(), 1);
    // A skin compared with itself gives equal as true in the JSON.
    EXPECT_EQ(QJsonDocument::fromJson(vorn({"skin", "diff", "--json", "a.vornskin", "a.vornskin"}).out)
                  .object()
                  .value("equal"),
              QJsonValue(true));

    // Trouble is 2, as diff(1) has it: a missing file, a file that is no skin, a usage error.
    EXPECT_EQ(vorn({"skin", "diff", "a.vornskin", "missing"}).code, 2);
    EXPECT_EQ(vorn({"skin", "diff", "a.vornskin", "a.txt"}).code, 2);
    EXPECT_EQ(vorn({"skin", "diff", "a.vornskin"}).code, 2);
}

TEST_F(Diff, ListChangesAreNamedByItem)
{
    // Two servers: the first has a group and a host, the second only a name. b.txt carries both,
    // and every case builds c.txt from the same servers, so the case's edit is the only
    // difference.
    const QString servers = QStringLiteral("<ServerList>(TServerList)"
                                           "<TServerItem><GroupName>电信</GroupName><ServerName>一区</ServerName>"
                                           "<Host>h1</Host></TServerItem>"
                                           "<TServerItem><ServerName>二区</ServerName></TServerItem></ServerList>");
    list(QStringLiteral("b.txt"),
         [&](QString &x) { replaceOnce(x, "<ServerList>(TServerList)</ServerList>", servers); });
    struct Case {
        const char *name;
        std::function<void(QString &)> edit;
        QStringList lines;
    };
    const Case cases[] = {
        {"equal", [](QString &) {}, {}},
        {"setting and server field",
         [](QString &x) {
             replaceOnce(x, "<LoginURL/>", "<LoginURL>http://x</LoginURL>");
             // A server with a group is named by its group and server name joined with a slash.
             replaceOnce(x, "<Host>h1</Host>", "<Host>h2</Host>");
         },
         {"~ setting LoginURL: '' → 'http://x'", "~ server 电信/一区: Host: 'h1' → 'h2'"}},
        {"server removed and added",
         [](QString &x) { replaceOnce(x, "<ServerName>二区</ServerName>", "<ServerName>三区</ServerName>"); },
         {"- server 二区", "+ server 三区"}},
        {"security file and update item",
         [](QString &x) {
             replaceOnce(x, "<SecurityFiles>(TSecurityFiles)</SecurityFiles>",
                         "<SecurityFiles>(TSecurityFiles)<TSecurityFile><FileName>data.wil</FileName>"
                         "<Password>p</Password></TSecurityFile></SecurityFiles>");
             // The expected output lists the update item before the security file, even though the
             // edits are made in the other order.
             replaceOnce(x, "<UpdateItems>(TUpdateItems)</UpdateItems>",
                         "<UpdateItems>(TUpdateItems)<TUpdateItem><FileName>patch.bin</FileName></TUpdateItem>"
                         "</UpdateItems>");
         },
         {"+ update item patch.bin", "+ security file data.wil"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list(QStringLiteral("c.txt"), [&](QString &x) {
            replaceOnce(x, "<ServerList>(TServerList)</ServerList>", servers);
            c.edit(x);
        });
        const Result r = vorn({"list", "diff", "b.txt", "c.txt"});
        EXPECT_EQ(r.code, c.lines.isEmpty() ? 0 : 1) << r.err.constData();
        EXPECT_EQ(QString::fromUtf8(r.out), c.lines.isEmpty() ? QString() : c.lines.join(u'\n') + u'\n');
    }
    // a.txt has an empty server list, so both servers of b.txt show as added, in the order of the
    // list.
    const Result json = vorn({"list", "diff", "--json", "a.txt", "b.txt"});
    EXPECT_EQ(json.code, 1);
    const QJsonArray added = QJsonDocument::fromJson(json.out)["collections"]["ServerList"]["added"].toArray();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0]["name"], "电信/一区");
    EXPECT_EQ(added[0]["fields"]["Host"], "h1");
    // Diffing a list against a skin file, or against a missing file, is trouble and exits 2.
    EXPECT_EQ(vorn({"list", "diff", "a.txt", "a.vornskin"}).code, 2);
    EXPECT_EQ(vorn({"list", "diff", "a.txt", "missing"}).code, 2);
}

// The lines docs/version-control.md gives, in a fresh repository: `git diff` and `git log -p` show the
// changed property and setting as text.
TEST_F(Diff, GitShowsSkinsAndListsAsText)
{
    const QString git = QStringLiteral("git");
    const auto g = [&](const QStringList &args) {
        // The user name and e-mail are passed with -c so commits work with no git identity
        // configured on the machine. Any nonzero git exit fails the test.
        const Result r = run(git, QStringList{"-c", "user.name=t", "-c", "user.email=t@example.org"} + args);
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString() << r.err.constData();
        return QString::fromUtf8(r.out);
    };
    g({"init", "-q", "."});
    // VORN_EXE is a string literal, joined to the subcommand at compile time; git runs this
    // command with a file path appended and diffs its output.
    g({"config", "diff.vornskin.textconv", QStringLiteral(VORN_EXE " skin dump")});
    g({"config", "diff.vornlist.textconv", QStringLiteral(VORN_EXE " list decode")});
    // Only *.txt files under lists/ are decoded as lists. Other .txt files in the folder get a
    // plain text diff.
    write(".gitattributes", "*.vornskin diff=vornskin\nlists/*.txt diff=vornlist\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath("lists"));
    // The list is copied under lists/ so that the attribute pattern matches it.
    ASSERT_TRUE(QFile::copy(dir.filePath("a.txt"), dir.filePath("lists/server.txt")));
    g({"add", ".gitattributes", "a.vornskin", "lists/server.txt"});
    g({"commit", "-q", "-m", "one"});
    // skin() and list() rewrite the tracked files in place. The .txt and .xml sources they leave
    // behind are untracked, so git diff does not show them.
    skin(QStringLiteral("a.vornskin"), [](QString &t) { replaceOnce(t, "Caption = '龙腾传奇'", "Caption = '新区'"); });
    list(QStringLiteral("lists/server.txt"),
         [](QString &x) { replaceOnce(x, "<LoginURL/>", "<LoginURL>http://x</LoginURL>"); });
    const QString diff = g({"diff"});
    // The dump indents properties by four spaces and decode indents by a tab. Seeing these lines
    // proves git ran the textconv commands rather than reporting binary files.
    EXPECT_TRUE(diff.contains(QStringLiteral("\n-    Caption = '龙腾传奇'\n+    Caption = '新区'\n")))
        << diff.toStdString();
    EXPECT_TRUE(diff.contains(QStringLiteral("\n-\t<LoginURL/>\n+\t<LoginURL>http://x</LoginURL>\n")))
        << diff.toStdString();
    g({"commit", "-q", "-a", "-m", "two"});
    // After the commit, log -p shows the same change through the same textconv.
    EXPECT_TRUE(g({"log", "-p", "-1"}).contains(QStringLiteral("+    Caption = '新区'")));
}

} // namespace
