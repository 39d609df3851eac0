// `vorn build SKIN --channels FILE.csv -o DIR`: one launcher per row, each reading back to its row and
// equal, byte for byte, to the launcher a single build of that channel makes; the same inputs give the same
// bytes; a bad row is refused before anything is written, naming its line.
#include "launchertestutil.h"
#include "qtprint.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testutil;

namespace {

// code is the exit code, or -1 when the process did not exit normally. out and err are the raw
// streams.
struct Result {
    int code;
    QByteArray out, err;
};

class ChannelBuild : public ::testing::Test {
protected:
    // Builds the shared skin in the temporary folder. A default skin is dumped to text, two items
    // replace its empty EmbeddedFiles list, the text is packed into s.vornskin, and an icon for
    // the second table row is written. Every command runs in this folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(vorn({"skin", "default", "-o", "d.vornskin"}).code, 0);
        QString text = QString::fromUtf8(vorn({"skin", "dump", "d.vornskin"}).out);
        // Two embedded files, one compressed and one copied, so the shared part of the batch holds both.
        text.replace(QStringLiteral("EmbeddedFiles = <>"),
                     QStringLiteral("EmbeddedFiles = <\n    item\n      Path = 'data'\n      FileName = 'big.bin'\n"
                                    "      ZLib = True\n    end\n    item\n      FileName = 'plain.bin'\n    end>"));
        // big.bin is the decimal digits of (i × 7919) mod 10007 for 300000 values of i. The
        // content is fixed, so two batch builds see the same input. It is embedded with ZLib and
        // plain.bin without.
        QByteArray big;
        for (int i = 0; i < 300000; ++i)
            big += QByteArray::number(qint64(i) * 7919 % 10007);
        ASSERT_TRUE(writeFile(dir.filePath("big.bin"), big));
        ASSERT_TRUE(writeFile(dir.filePath("plain.bin"), "plain bytes"));
        ASSERT_TRUE(writeFile(dir.filePath("s.txt"), text.toUtf8()));
        ASSERT_EQ(vorn({"skin", "pack", "s.txt", "-o", "s.vornskin"}).code, 0);
        ASSERT_TRUE(writeFile(dir.filePath("other.ico"), makeIco({16, 32})));
    }

    // Runs the executable in the test folder with the key, template and code-page variables
    // removed, so the outcome does not depend on the caller's environment. It waits up to 120000
    // ms.
    Result vorn(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"VORN_KEY_SKIN", "VORN_KEY_TRAILER_INNER", "VORN_KEY_TRAILER_OUTER", "VORN_KEY_DES",
                              "VORN_LAUNCHER_TEMPLATE", "VORN_ANSI_CODEPAGE"})
            env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VORN_EXE), args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    // Reports a failing inspect but still returns whatever object its output parses to, so later
    // lookups simply find nothing.
    QJsonObject inspect(const QString &exe)
    {
        const Result r = vorn({"launcher", "inspect", exe});
        EXPECT_EQ(r.code, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }

    QTemporaryDir dir;
};

// A CRLF table with a Chinese name, a quoted name holding a comma plus its own icon, a blank line
// that yields no launcher, and a space-padded name with channel -3 and empty URL and key.
const char kTable[] = "gamename,channel,extension,gamelsturl,signkey,icon\r\n"
                      "龙腾一区,101,5,http://l.example/%s.txt,key-a,\r\n"
                      "\"Two, Inc\",102,0,\"http://l.example/%s.txt\",key-b,other.ico\r\n"
                      "\r\n"
                      "  third  ,-3,7,,,\r\n";

TEST_F(ChannelBuild, EveryRowReadsBackAndEqualsItsSingleBuild)
{
    ASSERT_TRUE(writeFile(dir.filePath("channels.csv"), kTable));
    const Result r = vorn({"build", "s.vornskin", "--channels", "channels.csv", "-o", "out"});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    // One output path per line, in row order, named after each row's gamename. The padded name
    // comes out trimmed to third.
    EXPECT_EQ(QString::fromUtf8(r.out), "out/龙腾一区.exe\nout/Two, Inc.exe\nout/third.exe\n");
    struct Row {
        const char *file, *name;
        int channel, promotion;
        const char *listTemplate, *key;
        bool icon;
    };
    const Row rows[] = {{"龙腾一区.exe", "龙腾一区", 101, 5, "http://l.example/%s.txt", "key-a", false},
                        {"Two, Inc.exe", "Two, Inc", 102, 0, "http://l.example/%s.txt", "key-b", true},
                        {"third.exe", "third", -3, 7, "", "", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const QString exe = QStringLiteral("out/") + QString::fromUtf8(row.file);
        const QJsonObject json = inspect(exe);
        // Each gameRecord field must equal its column; the extension column reads back as
        // promotion.
        const QJsonObject game = json["trailer"]["gameRecord"].toObject();
        EXPECT_EQ(game["shortcutName"], QString::fromUtf8(row.name));
        EXPECT_EQ(game["channel"], row.channel);
        EXPECT_EQ(game["promotion"], row.promotion);
        EXPECT_EQ(game["listAddressTemplate"], row.listTemplate);
        EXPECT_EQ(game["signKey"], row.key);
        EXPECT_TRUE(json["skin"]["decodes"].toBool());
        const QJsonArray entries = json["embeddedFiles"].toArray();
        ASSERT_EQ(entries.size(), 2);
        // A row with its own icon carries another template before the shared part.
        const qsizetype offset = json["skin"]["offset"].toInt();
        EXPECT_EQ(readFile(dir.filePath(exe)).first(offset) != readFile(dir.filePath("out/third.exe")).first(offset),
                  row.icon);

        // The launcher a single build of the row makes is the same file.
        const QJsonObject options{{"channel", row.channel},
                                  {"extension", row.promotion},
                                  {"gamelsturl", row.listTemplate},
                                  {"signkey", row.key},
                                  {"gamename", QString::fromUtf8(row.name)}};
        ASSERT_TRUE(writeFile(dir.filePath("opt.json"), QJsonDocument(options).toJson()));
        ASSERT_EQ(vorn({"opt", "encode", "opt.json", "-o", "opt.txt"}).code, 0);
        QStringList single{"build", "s.vornskin", "--opt", "opt.txt", "-o", "single.exe"};
        if (row.icon)
            single << "--icon"
                   << "other.ico";
        ASSERT_EQ(vorn(single).code, 0);
        EXPECT_TRUE(readFile(dir.filePath("single.exe")) == readFile(dir.filePath(exe)));
    }

    // The same inputs again: the same bytes.
    ASSERT_EQ(vorn({"build", "s.vornskin", "--channels", "channels.csv", "-o", "again"}).code, 0);
    for (const Row &row : rows)
        EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("out/") + QString::fromUtf8(row.file))) ==
                    readFile(dir.filePath(QStringLiteral("again/") + QString::fromUtf8(row.file))))
            << row.file;
}

// For each bad table, the batch exits with 1 and stderr names the file and line. a.exe is not
// written even when its good row precedes the bad one.
TEST_F(ChannelBuild, BadRowsAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *table, *message;
    };
    const Case cases[] = {
        {"gamename,channel\na,1\nb\n", "t.csv, line 3: 1 fields where the header names 2"},
        {"gamename,channel\na,1\n,2\n", "t.csv, line 3: the gamename field is missing"},
        {"gamename,channel\na,1\nb,\n", "t.csv, line 3: the channel field is missing"},
        {"gamename,channel\na,1\nb,1.5\n", "t.csv, line 3: channel \"1.5\" is not a whole number"},
        {"gamename,channel\na,1\nb,99999999999\n", "t.csv, line 3: channel \"99999999999\" is not a whole number"},
        {"gamename,channel,extension\na,1,x\n", "t.csv, line 2: extension \"x\" is not a whole number"},
        {"gamename,channel\na,1\nb,0\n", "t.csv, line 3: channel 0 is refused"},
        {"gamename,channel\nSame,1\nsame,2\n", "t.csv, line 3: the name \"same\" is used by an earlier row"},
        {"gamename,channel\na/b,1\n", "t.csv, line 2: The shortcut name \"a/b\" cannot be a file name"},
        {"gamename,channel\n\"a,1\n", "t.csv, line 2: a quoted field is not closed"},
        {"gamename,chanel\na,1\n", "t.csv, line 1: unknown column \"chanel\""},
        {"gamename,extension\na,1\n", "t.csv, line 1: the header names no channel column"},
        {"gamename,channel\n", "t.csv, line 1: the header is followed by no channel"},
        {"gamename,channel,icon\na,1,\nb,2,missing.ico\n", "The icon file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(writeFile(dir.filePath("t.csv"), c.table));
        const Result r = vorn({"build", "s.vornskin", "--channels", "t.csv", "-o", "out"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/a.exe")));
        // out is removed so the next case checks a folder the previous one could not have filled.
        QDir(dir.filePath("out")).removeRecursively();
    }
}

} // namespace
