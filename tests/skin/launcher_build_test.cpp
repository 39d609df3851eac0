// Launcher generation: what a build writes, read back by an independent reader written from the file
// layout; the operator's messages; refusals that leave no file; the text rules of the trailer fields.
#include "framework/error.h"
#include "platform/peresources.h"
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/launcherreader.h"
#include "skin/launchertemplate.h"

#include "independent/launcherreader.h"
#include "independent/skincodec.h"
#include "launchertestutil.h"
#include "qtprint.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

using namespace vorn;
using namespace testutil;

namespace {

// Collects what a build reports. The progress maximum must always be kBuildSteps, and embed
// progress must never go backwards. cancelRequested returns true on exactly the poll whose
// zero-based number is cancelAfterPolls, and false before and after; -1 never cancels.
struct Recorder : BuildObserver {
    std::vector<int> steps;
    QStringList messages, notes;
    qint64 embedDone = 0, embedTotal = 0;
    int cancelAfterPolls = -1;
    std::function<void()> whileEmbedding; // runs once, after the first bytes of an embedded file are read

    void progress(int value, int maximum) override
    {
        EXPECT_EQ(maximum, kBuildSteps);
        steps.push_back(value);
    }
    void embedProgress(qint64 done, qint64 total) override
    {
        EXPECT_GE(done, embedDone);
        embedDone = done;
        // exchange empties whileEmbedding before calling it, so it runs at most once. The later
        // emptiness check proves the build reached a non-empty read.
        if (whileEmbedding && done > 0)
            std::exchange(whileEmbedding, nullptr)();
        embedTotal = total;
    }
    void message(const QString &text) override { messages << text; }
    void note(const QString &text) override { notes << text; }
    bool cancelRequested() override { return cancelAfterPolls >= 0 && cancelAfterPolls-- == 0; }
};

// The independent reader takes std::string, so file contents are converted once here.
std::string bytes(const QByteArray &b)
{
    return b.toStdString();
}

class LauncherBuild : public ::testing::Test {
protected:
    // The process's current folder becomes the test folder because the build looks there for
    // ICON.ico. TearDown restores the previous folder. The carried template is read once per test.
    void SetUp() override
    {
        // The independent reader knows the built-in keys only.
        for (const char *v : {"VORN_KEY_SKIN", "VORN_KEY_TRAILER_INNER", "VORN_KEY_TRAILER_OUTER", "VORN_ANSI_CODEPAGE",
                              "VORN_LAUNCHER_TEMPLATE"})
            qunsetenv(v);
        registerLauncherClasses();
        // The icon file is looked for in the current folder.
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        m_template = carriedLauncherTemplate();
    }
    void TearDown() override { QDir::setCurrent(m_previousDir); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds a launcher form with an optional server list, tree view or combo, named Servers, and
    // an optional button named Start. The missing-control warnings depend on these two.
    static std::unique_ptr<TuForm> form(bool serverList, bool startButton, bool comboInstead = false)
    {
        auto f = newLauncherForm();
        if (serverList) {
            Control *list = comboInstead ? static_cast<Control *>(new TuServerCombobox(f.get()))
                                         : static_cast<Control *>(new TuTreeView(f.get()));
            list->setName(QStringLiteral("Servers"));
            list->setParent(f.get());
        }
        if (startButton) {
            auto *start = new TuStartBtton(f.get());
            start->setName(QStringLiteral("Start"));
            start->setParent(f.get());
        }
        return f;
    }

    // Channel 7 and extension 3 come back as channel and promotion. The list text has two lines,
    // and %s in the first becomes 7. The dotted game name yields the title my.
    static TOptInfoRec options()
    {
        TOptInfoRec o;
        o.channel = 7;
        o.extension = 3;
        o.gamelsturl = QStringLiteral("http://a.example/%s/list.txt\nhttp://b.example/backup.txt");
        o.signkey = QStringLiteral("sign-key");
        o.gamename = QStringLiteral("my.game");
        return o;
    }

    // fillGameRecord derives the record from the options at this point. A test that edits options
    // afterwards must refill r.game, as the default-name test does.
    BuildRequest request(const QString &output) const
    {
        BuildRequest r;
        r.outputPath = path(output);
        r.options = options();
        r.game = fillGameRecord(r.options);
        r.templateImage = m_template;
        r.threads = 2;
        return r;
    }

    QTemporaryDir m_dir;
    QString m_previousDir;
    QByteArray m_template;
};

} // namespace

TEST_F(LauncherBuild, LayoutAsAnIndependentReaderSeesIt)
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + " of the patch list\r\n";
    // Four fixed bytes followed by 3000 r bytes, embedded stored, with replace set.
    const QByteArray raw = QByteArray::fromHex("00ff10ee") + QByteArray(3000, 'r');
    ASSERT_TRUE(writeFile(path(QStringLiteral("补丁.pak")), text));
    ASSERT_TRUE(writeFile(path(QStringLiteral("raw.bin")), raw));
    ASSERT_TRUE(writeFile(path(QStringLiteral("empty.bin")), {}));
    ASSERT_TRUE(writeFile(path(QStringLiteral("small.txt")), "x"));

    auto f = form(true, true);
    struct ItemCase {
        const char *target;
        QString file;
        bool zlib, replace;
    } itemCases[] = {
        {"data\\patch.pak", path(QStringLiteral("补丁.pak")), true, false},
        {"$Data", path(QStringLiteral("raw.bin")), false, true},
        {"x", path(QStringLiteral("empty.bin")), true, true},   // empty: no entry
        {"y", path(QStringLiteral("missing.bin")), true, true}, // missing: no entry
        {"z", QString(), false, false},                         // a row without a file
        {"\\", path(QStringLiteral("small.txt")), true, true},
    };
    for (const ItemCase &s : itemCases) {
        TEmbeddedFileItem *item = f->embeddedFiles()->add();
        item->setPath(QString::fromUtf8(s.target));
        item->setFileName(s.file);
        item->setZLib(s.zlib);
        item->setReplace(s.replace);
    }

    Recorder recorder;
    const BuildResult result = buildLauncher(*f, request(QStringLiteral("out.exe")), &recorder);
    ASSERT_TRUE(result.built);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
    // The missing file is the only note. The empty file and the row without a file add neither a
    // note nor an entry.
    ASSERT_EQ(recorder.notes.size(), 1);
    EXPECT_TRUE(recorder.notes[0].contains(QLatin1String("missing.bin")));
    EXPECT_EQ(recorder.steps.back(), kBuildSteps);
    // Only entries that are written count toward the total: the text file, the raw file and the
    // one byte of small.txt.
    EXPECT_EQ(recorder.embedTotal, text.size() + raw.size() + 1);
    EXPECT_EQ(recorder.embedDone, recorder.embedTotal);

    const QByteArray file = readFile(path(QStringLiteral("out.exe")));
    EXPECT_EQ(file.size(), result.size);
    const indep::LLauncher l = indep::readLauncher(bytes(file));
    EXPECT_EQ(l.marker, 99999999u);
    EXPECT_EQ(l.templateSize, quint32(m_template.size()));
    EXPECT_EQ(l.image, bytes(m_template));
    // With no ICON.ico present, the skin starts right after the unchanged template.
    EXPECT_EQ(l.trailer.skinOffset, m_template.size());
    const indep::IComponent root = indep::decodeStream(indep::decryptSkin(l.skin));
    EXPECT_EQ(root.className, "TuForm");
    EXPECT_NE(indep::findChild(root, "Servers"), nullptr);

    ASSERT_EQ(l.entries.size(), 3u);
    EXPECT_EQ(l.entries[0].path, "data\\patch.pak");
    EXPECT_EQ(l.entries[0].fileName, "\xB2\xB9\xB6\xA1.pak"); // GBK, without folders
    EXPECT_TRUE(l.entries[0].compressed);
    EXPECT_FALSE(l.entries[0].replace);
    ASSERT_GE(l.entries[0].data.size(), 2u);
    // A zlib stream's first two bytes, read big-endian, are a multiple of 31.
    EXPECT_EQ((uint8_t(l.entries[0].data[0]) * 256 + uint8_t(l.entries[0].data[1])) % 31, 0); // a zlib header
    EXPECT_EQ(indep::zlibDecompress(l.entries[0].data), bytes(text));
    EXPECT_EQ(l.entries[1].path, "$Data");
    EXPECT_EQ(l.entries[1].fileName, "raw.bin");
    EXPECT_FALSE(l.entries[1].compressed);
    EXPECT_TRUE(l.entries[1].replace);
    EXPECT_EQ(l.entries[1].data, bytes(raw));
    EXPECT_EQ(l.entries[2].path, "\\");
    EXPECT_EQ(indep::zlibDecompress(l.entries[2].data), "x");

    const indep::LTrailer &t = l.trailer;
    EXPECT_TRUE(t.reservedZero);
    // The title is the game name without its last dot part. Only the first address has %s replaced
    // by the channel. The third slot stays empty, and the record keeps the template unformatted.
    EXPECT_EQ(t.title, "my");
    EXPECT_EQ(t.addresses[0], "http://a.example/7/list.txt");
    EXPECT_EQ(t.addresses[1], "http://b.example/backup.txt");
    EXPECT_EQ(t.addresses[2], "");
    EXPECT_EQ(t.game.shortcutName, "my.game");
    EXPECT_EQ(t.game.listTemplate, bytes(options().gamelsturl.toUtf8()));
    EXPECT_EQ(t.game.signKey, "sign-key");
    EXPECT_EQ(t.game.promotion, 3);
    EXPECT_EQ(t.game.channel, 7);

    // The program's own reader agrees.
    const LauncherInfo info = readLauncher(path(QStringLiteral("out.exe")));
    EXPECT_TRUE(info.skinDecodes) << info.skinError.toStdString();
    EXPECT_TRUE(info.entriesError.isEmpty()) << info.entriesError.toStdString();
    ASSERT_EQ(info.entries.size(), 3u);
    EXPECT_TRUE(info.entries[0].zlibHeader);
    EXPECT_EQ(info.trailer.game.shortcutName, QStringLiteral("my.game"));
}

// A cleared gamename makes fillGameRecord use defaultShortcutName, written in the ANSI code page
// as both the shortcut name and the title. %% becomes a single %, and a template with no %s gives
// one note.
TEST_F(LauncherBuild, DefaultShortcutNameIsWrittenInTheAnsiCodePage)
{
    BuildRequest r = request(QStringLiteral("out.exe"));
    r.options.gamename.clear();
    r.options.gamelsturl = QStringLiteral("http://x/100%%s.txt"); // an escaped percent sign, no placeholder
    r.game = fillGameRecord(r.options);
    EXPECT_EQ(r.game.shortcutName, defaultShortcutName());
    auto f = form(true, true);
    Recorder recorder;
    ASSERT_TRUE(buildLauncher(*f, r, &recorder).built);
    const indep::LLauncher l = indep::readLauncherFile(path(QStringLiteral("out.exe")).toStdString());
    EXPECT_EQ(l.trailer.game.shortcutName, "Torvik\xBA\xCF\xBB\xF7");
    EXPECT_EQ(l.trailer.title, "Torvik\xBA\xCF\xBB\xF7");
    EXPECT_EQ(l.trailer.addresses[0], "http://x/100%s.txt");
    ASSERT_EQ(recorder.notes.size(), 1);
    EXPECT_TRUE(recorder.notes[0].contains(QLatin1String("holds no")));
}

// A tree or combo list with a start button gives no message. Without a start button the build
// reports noStartButton. Without a list only noServerList is reported, even when the button is
// missing too. Every case still produces a readable launcher.
TEST_F(LauncherBuild, MissingServerListOrStartButtonWarnsAndStillBuilds)
{
    struct Case {
        bool list, start, combo;
        QString message;
    } cases[] = {
        {true, true, false, {}},
        {true, true, true, {}},
        {true, false, false, buildtext::noStartButton},
        {false, true, false, buildtext::noServerList},
        {false, false, false, buildtext::noServerList},
    };
    for (const Case &c : cases) {
        auto f = form(c.list, c.start, c.combo);
        Recorder recorder;
        ASSERT_TRUE(buildLauncher(*f, request(QStringLiteral("w.exe")), &recorder).built);
        EXPECT_EQ(recorder.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_NO_THROW(indep::readLauncherFile(path(QStringLiteral("w.exe")).toStdString()));
    }
}

// Channel 0 is refused before writing. No file appears, and an existing file at the output path
// keeps its content. The call without an observer behaves the same.
TEST_F(LauncherBuild, ChannelZeroBuildsNothing)
{
    auto f = form(true, true);
    BuildRequest r = request(QStringLiteral("new.exe"));
    r.game.channel = 0;
    Recorder recorder;
    EXPECT_FALSE(buildLauncher(*f, r, &recorder).built);
    EXPECT_EQ(recorder.messages, QStringList{buildtext::channelRefused});
    EXPECT_FALSE(QFileInfo::exists(r.outputPath));

    ASSERT_TRUE(writeFile(path(QStringLiteral("old.exe")), "previous launcher"));
    r.outputPath = path(QStringLiteral("old.exe"));
    EXPECT_FALSE(buildLauncher(*f, r).built);
    EXPECT_EQ(readFile(r.outputPath), QByteArray("previous launcher"));
}

// ICON.ico in the current folder is put into the image with pe::replaceIcon. The changed image
// moves the skin, while templateSize still records the original template length.
TEST_F(LauncherBuild, IconFileInTheCurrentFolderReplacesTheTemplatesIcon)
{
    const QByteArray ico = makeIco({16, 48});
    ASSERT_TRUE(writeFile(path(QStringLiteral("ICON.ico")), ico));
    auto f = form(true, true);
    const BuildResult result = buildLauncher(*f, request(QStringLiteral("icon.exe")));
    ASSERT_TRUE(result.iconReplaced);
    const indep::LLauncher l = indep::readLauncherFile(path(QStringLiteral("icon.exe")).toStdString());
    // The skin follows the written image, which differs from the template; the footer keeps the template's size.
    EXPECT_NE(l.image, bytes(m_template));
    EXPECT_EQ(l.trailer.skinOffset, qint64(l.image.size()));
    EXPECT_EQ(l.templateSize, quint32(m_template.size()));
    EXPECT_EQ(QByteArray::fromStdString(l.image), pe::replaceIcon(m_template, ico));

    // The image alone, as Windows would see it, carries the new icon group.
    ASSERT_TRUE(writeFile(path(QStringLiteral("image.exe")), QByteArray::fromStdString(l.image)));
    // Extracts resource type 14, the Windows icon-group type, from the image alone. If the
    // external tool cannot be started, the check is skipped.
    const ToolRun listed = runTool(wrestool(), {QStringLiteral("-x"), QStringLiteral("-t14"), QStringLiteral("-n0"),
                                                path(QStringLiteral("image.exe"))});
    if (listed.started) {
        EXPECT_EQ(listed.out.left(ico.size()), ico) << listed.err.toStdString(); // wrestool adds stray bytes
    }

    // A file with another header is ignored, with a note.
    ASSERT_TRUE(writeFile(path(QStringLiteral("ICON.ico")), QByteArray("\0\0\2\0\1\0", 6) + ico.mid(6)));
    Recorder recorder;
    EXPECT_FALSE(buildLauncher(*f, request(QStringLiteral("plain.exe")), &recorder).iconReplaced);
    EXPECT_EQ(recorder.notes.size(), 1);
    EXPECT_EQ(indep::readLauncherFile(path(QStringLiteral("plain.exe")).toStdString()).image, bytes(m_template));

    // An icon named on purpose must be there and be an icon.
    BuildRequest named = request(QStringLiteral("named.exe"));
    named.iconPath = path(QStringLiteral("nothing.ico"));
    named.iconRequired = true;
    EXPECT_THROW(buildLauncher(*f, named), Error);
    named.iconPath = path(QStringLiteral("ICON.ico"));
    EXPECT_THROW(buildLauncher(*f, named), Error);
    EXPECT_FALSE(QFileInfo::exists(named.outputPath));
}

TEST_F(LauncherBuild, FailedBuildLeavesTheOldFileAndNoTemporaryFile)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("big.bin")), QByteArray(300000, 'b')));
    ASSERT_TRUE(writeFile(path(QStringLiteral("out.exe")), "previous launcher"));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

    auto f = form(true, true);
    TEmbeddedFileItem *item = f->embeddedFiles()->add();
    item->setPath(QStringLiteral("data"));
    item->setFileName(path(QStringLiteral("big.bin")));
    item->setZLib(true);

    // Each case spoils one input. The build must throw, out.exe must keep its old content, and the
    // folder's file list must match the one taken before, so no temporary file remains. A
    // 201-character target path exceeds the 200 that TextRules refuses. cancelAfterPolls 1 cancels
    // on the second poll.
    struct Case {
        const char *what;
        std::function<void(BuildRequest &, TuForm &, Recorder &)> spoil;
    } cases[] = {
        {"printf specifier in the list template",
         [](BuildRequest &r, TuForm &, Recorder &) { r.options.gamelsturl = QStringLiteral("http://x/%d"); }},
        {"cancelled while embedding", [](BuildRequest &, TuForm &, Recorder &rec) { rec.cancelAfterPolls = 1; }},
        {"target path too long",
         [](BuildRequest &, TuForm &form, Recorder &) { form.embeddedFiles()->item(0)->setPath(QString(201, u'p')); }},
        {"list address too long",
         [](BuildRequest &r, TuForm &, Recorder &) {
             // 7 + 260 = 267 characters in the first list address.
             r.options.gamelsturl = QStringLiteral("http://") + QString(260, u'a');
         }},
        {"template that is no executable",
         [](BuildRequest &r, TuForm &, Recorder &) { r.templateImage = "not a program"; }},
        {"icon that cannot be rewritten into the template",
         [this](BuildRequest &r, TuForm &, Recorder &) {
             // An image that starts with MZ and is otherwise zeros, with an ICO put in the folder
             // so the icon rewrite is attempted on it.
             r.templateImage = QByteArray("MZ") + QByteArray(200, '\0');
             writeFile(path(QStringLiteral("ICON.ico")), makeIco({16}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BuildRequest r = request(QStringLiteral("out.exe"));
        Recorder recorder;
        c.spoil(r, *f, recorder);
        EXPECT_THROW(buildLauncher(*f, r, &recorder), Error);
        EXPECT_EQ(readFile(r.outputPath), QByteArray("previous launcher"));
        // ICON.ico and the item's path are reset after every case, so each case starts from the
        // same inputs whether or not its spoil touched them.
        QFile::remove(path(QStringLiteral("ICON.ico")));
        f->embeddedFiles()->item(0)->setPath(QStringLiteral("data"));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), before);
    }
}

// A file that shrinks or grows while it is embedded would leave the launcher with a copy that is neither the
// old file nor the new one: the build fails and the old launcher stays.
TEST_F(LauncherBuild, AnEmbeddedFileThatChangesWhileReadFailsTheBuild)
{
    const QString big = path(QStringLiteral("big.bin"));
    // 3 << 20 is 3 MiB. The file changes after the first bytes are read, so the size the build
    // started from no longer matches: shrunk to 1000 bytes, grown by one byte, or doubled.
    const qint64 size = 3 << 20; // more than one read
    const struct {
        const char *what;
        qint64 newSize;
    } changes[] = {{"shrinks", 1000}, {"grows", size + 1}, {"grows a lot", size * 2}};
    for (const auto &change : changes)
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (compressed ? " compressed" : " stored"));
            ASSERT_TRUE(writeFile(big, QByteArray(size, 'b')));
            ASSERT_TRUE(writeFile(path(QStringLiteral("out.exe")), "previous launcher"));
            auto f = form(true, true);
            TEmbeddedFileItem *item = f->embeddedFiles()->add();
            item->setPath(QStringLiteral("data"));
            item->setFileName(big);
            item->setZLib(compressed);
            Recorder recorder;
            // The resize runs inside embedProgress, after the first bytes of the file are read. A
            // failing ASSERT here returns only from the lambda.
            recorder.whileEmbedding = [&] { ASSERT_TRUE(QFile::resize(big, change.newSize)); };
            try {
                buildLauncher(*f, request(QStringLiteral("out.exe")), &recorder);
                ADD_FAILURE() << "built";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("changed while it was read")))
                    << e.message().toStdString();
            }
            EXPECT_FALSE(recorder.whileEmbedding) << "the file was not changed during the build";
            EXPECT_EQ(readFile(path(QStringLiteral("out.exe"))), QByteArray("previous launcher"));
        }
    // Unchanged, the same file builds.
    ASSERT_TRUE(writeFile(big, QByteArray(size, 'b')));
    auto f = form(true, true);
    // Without a resize hook, an item with only a file name gives one entry.
    f->embeddedFiles()->add()->setFileName(big);
    EXPECT_EQ(buildLauncher(*f, request(QStringLiteral("out.exe"))).embeddedEntries, 1);
}

TEST(LauncherRecords, TextRules)
{
    // With no code-page override, the default encoding is used for the byte checks below.
    qunsetenv("VORN_ANSI_CODEPAGE");
    struct Format {
        const char *templ;
        const char *result; // nullptr: refused
    } formats[] = {
        {"http://x/%s/list.txt", "http://x/42/list.txt"},
        {"http://x/list.txt", "http://x/list.txt"},
        {"", ""},
        {"100%%/%s", "100%/42"},
        {"%s%s", nullptr},
        {"http://x/%d", nullptr},
        {"%n", nullptr},
        {"%5s", nullptr},
        {"%-s", nullptr},
        {"%S", nullptr},
        {"http://x/%", nullptr},
        {"http://x/%20a", nullptr},
    };
    // 42 stands for the channel. Only a single %s and %% are accepted. A second %s, any other
    // conversion, a width or flag, and a stray or trailing % are refused.
    for (const Format &f : formats) {
        if (f.result)
            EXPECT_EQ(formatListAddressTemplate(QString::fromUtf8(f.templ), 42), QString::fromUtf8(f.result))
                << f.templ;
        else
            EXPECT_THROW(formatListAddressTemplate(QString::fromUtf8(f.templ), 42), Error) << f.templ;
    }
    // Lines split on CR, LF or CRLF. Fewer than three are padded with empty strings, and more are
    // cut to the first three.
    const std::array<QString, 3> two = listAddresses(QStringLiteral("a%s\r\nb"), 5);
    EXPECT_EQ(two, (std::array<QString, 3>{QStringLiteral("a5"), QStringLiteral("b"), QString()}));
    const std::array<QString, 3> four = listAddresses(QStringLiteral("1\r2\n3\r\n4"), 5);
    EXPECT_EQ(four, (std::array<QString, 3>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // The title drops folders on either slash and everything from the last dot, so .x gives an
    // empty title.
    for (const auto &[name, title] : std::initializer_list<std::pair<const char *, const char *>>{
             {"my.game", "my"}, {"a.b.c", "a.b"}, {"plain", "plain"}, {"dir\\x.y", "x"}, {"d/e.f", "e"}, {".x", ""}})
        EXPECT_EQ(launcherTitle(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;

    // Surrounding spaces, tabs and line breaks are trimmed, inner spaces kept, and the result is
    // cut to 20 characters.
    EXPECT_EQ(confirmedShortcutName(QStringLiteral(" \t 传奇 世界\r\n")), QStringLiteral("传奇 世界"));
    EXPECT_EQ(confirmedShortcutName(QString(25, u'n')), QString(20, u'n'));
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\data\\a.pak")), QStringLiteral("a.pak"));
    EXPECT_EQ(fileNamePart(QStringLiteral("/srv/b.pak")), QStringLiteral("b.pak"));

    // Short strings: a length byte, the GBK bytes, zeros; cut only between characters.
    const QByteArray chinese = encodeShortString(QStringLiteral("传奇"), 20, Overflow::Cut, QStringLiteral("x"));
    // A length byte of 4 for two double-byte characters, then 16 zeros: 1 + 4 + 16 = 21 bytes, the
    // length byte plus the 20 of room.
    EXPECT_EQ(chinese, QByteArray("\x04\xB4\xAB\xC6\xE6", 5) + QByteArray(16, '\0'));
    const QByteArray cut =
        encodeShortString(QStringLiteral("a") + QString(10, QChar(0x4F20)), 20, Overflow::Cut, QStringLiteral("x"));
    // a plus ten double-byte characters needs 21 bytes. 1 + 9 × 2 = 19 fits in 20, so the cut
    // stops there rather than splitting the tenth character.
    EXPECT_EQ(quint8(cut[0]), 19); // "a" and nine double-byte characters; the tenth would be split
    EXPECT_EQ(decodeShortString(cut, 20, QStringLiteral("x")), QStringLiteral("a") + QString(9, QChar(0x4F20)));
    // Refuse throws for 201 characters against a limit of 200. A character the code page cannot
    // hold throws even under Cut. A length byte of 5 with only 2 bytes of room is refused on
    // decode.
    EXPECT_THROW(encodeShortString(QString(201, u'p'), 200, Overflow::Refuse, QStringLiteral("path")), Error);
    EXPECT_THROW(encodeShortString(QStringLiteral("smile \U0001F600"), 100, Overflow::Cut, QStringLiteral("x")), Error);
    EXPECT_THROW(decodeShortString(QByteArray("\x05"
                                              "ab",
                                              3),
                                   2, QStringLiteral("x")),
                 Error);
}

TEST_F(LauncherBuild, ReaderRefusesDamagedLaunchers)
{
    auto f = form(true, true);
    ASSERT_TRUE(writeFile(path(QStringLiteral("e.bin")), QByteArray(5000, 'e')));
    TEmbeddedFileItem *item = f->embeddedFiles()->add();
    item->setPath(QStringLiteral("e"));
    item->setFileName(path(QStringLiteral("e.bin")));
    ASSERT_TRUE(buildLauncher(*f, request(QStringLiteral("good.exe"))).built);
    const QByteArray good = readFile(path(QStringLiteral("good.exe")));
    const QString bad = path(QStringLiteral("bad.exe"));

    // A file counts as a launcher only when readLauncher does not throw and reports no entries
    // error.
    auto readsAsLauncher = [&](const QByteArray &content) {
        EXPECT_TRUE(writeFile(bad, content));
        try {
            const LauncherInfo info = readLauncher(bad);
            return info.entriesError.isEmpty();
        } catch (const Error &) {
            return false;
        }
    };
    EXPECT_TRUE(readsAsLauncher(good));
    EXPECT_FALSE(readsAsLauncher(m_template));
    // One byte short, a 1439-byte prefix and a zeroed last byte are each refused.
    EXPECT_FALSE(readsAsLauncher(good.left(good.size() - 1)));
    EXPECT_FALSE(readsAsLauncher(good.left(1439)));
    QByteArray marker = good;
    marker[marker.size() - 1] = 0;
    EXPECT_FALSE(readsAsLauncher(marker));
    // The entry's length field points past the trailer.
    QByteArray entry = good;
    // The first entry begins after the template and the skin. The value written 404 bytes into it
    // is the field the comment above calls its length, pointing past the trailer.
    const qsizetype entryAt = m_template.size() + readLauncher(path(QStringLiteral("good.exe"))).trailer.skinLength;
    qToLittleEndian<qint32>(0x7FFFFFF0, entry.data() + entryAt + 404);
    EXPECT_FALSE(readsAsLauncher(entry));

    // Damage anywhere gives an answer or an error, never a crash.
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        QByteArray mutated = good;
        for (int i = 0; i < 4; ++i) {
            const quint32 tail = quint32(std::min<qsizetype>(mutated.size(), 1440 + 6000));
            mutated[mutated.size() - 1 - qsizetype(random() % tail)] = char(random());
        }
        readsAsLauncher(mutated);
    }
}

// readLauncher's second argument bounds the entry count. With 3 all entries are kept; with 2 none
// are kept, and entriesError reads more than 2 entries.
TEST_F(LauncherBuild, EntriesBeyondTheBoundAreRefusedBeforeAnyIsKept)
{
    auto f = form(true, true);
    for (const char *name : {"a.bin", "b.bin", "c.bin"}) {
        ASSERT_TRUE(writeFile(path(QString::fromLatin1(name)), QByteArray(100, 'x')));
        TEmbeddedFileItem *item = f->embeddedFiles()->add();
        item->setPath(QString::fromLatin1(name));
        item->setFileName(path(QString::fromLatin1(name)));
    }
    ASSERT_TRUE(buildLauncher(*f, request(QStringLiteral("three.exe"))).built);
    const LauncherInfo within = readLauncher(path(QStringLiteral("three.exe")), 3);
    EXPECT_EQ(within.entries.size(), 3u);
    EXPECT_TRUE(within.entriesError.isEmpty());
    const LauncherInfo beyond = readLauncher(path(QStringLiteral("three.exe")), 2);
    EXPECT_TRUE(beyond.entries.empty());
    EXPECT_EQ(beyond.entriesError, QStringLiteral("more than 2 entries"));
}
