// `vorn skin check` as scripts run it: the exit code tells errors from warnings from trouble, and the
// JSON carries every problem with its severity, rule, component and message.
#include "qtprint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Packs hand-written skin texts with vorn skin pack and runs vorn skin check on each of them
// twice, once with --json and once as plain text. Result holds one run's exit code and both output
// streams, with -1 for an abnormal exit. vorn() runs the executable in the folder it is given.
// formText() supplies a login form with a start button that has no picture, so each case only adds
// components.
struct Result {
    int code;
    QByteArray out, err;
};

Result vorn(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(VORN_EXE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A form with a start button (without pictures) and whatever `more` adds.
QByteArray formText(const QByteArray &more)
{
    // `more` is inserted before the form's closing end, so its components become children of
    // LoginForm.
    return "object LoginForm: TuForm\n"
           "  Width = 400\n  Height = 300\n"
           "  object Start: TuStartBtton\n    Left = 10\n    Top = 10\n    Width = 80\n    Height = 30\n  end\n" +
           more + "end\n";
}

} // namespace

TEST(SkinCheckCli, ExitCodesAndJson)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // A tree view; the case without it draws the no-server-list warning.
    const QByteArray servers = "  object Servers: TuTreeView\n    Left = 10\n    Top = 50\n    Width = 200\n"
                               "    Height = 100\n  end\n";
    const QByteArray hiddenImage = "  object Note: TuImage\n    Left = 10\n    Top = 200\n    Width = 50\n"
                                   "    Height = 20\n    Visible = False\n  end\n";
    struct Case {
        const char *what;
        QByteArray text;
        QStringList flags;
        int code;
        QStringList problems; // severity/rule/component
    };
    // An embedded file whose path does not exist. It is the only source of an error among the
    // cases.
    const QByteArray missingFile = "  EmbeddedFiles = <\n    item\n      Path = 'Data'\n"
                                   "      FileName = '/nonexistent/vorn-check.bin'\n    end>\n";
    // formText({}) and formText(servers + hiddenImage) have the same text before the Start object,
    // so the index found in the first is valid in the second. The error case therefore places the
    // embedded files between the form's size and its components.
    const Case cases[] = {
        {"an error",
         QByteArray("object LoginForm: TuForm\n  Width = 400\n  Height = 300\n") + missingFile +
             formText(servers + hiddenImage).mid(formText({}).indexOf("  object Start")),
         {},
         1,
         {"warning/no-picture/Start", "warning/hidden/Note", "error/embedded-file/LoginForm"}},
        {"no server list is a warning",
         formText(hiddenImage),
         {},
         0,
         {"warning/no-server-list/LoginForm", "warning/no-picture/Start", "warning/hidden/Note"}},
        {"warnings only", formText(servers + hiddenImage), {}, 0, {"warning/no-picture/Start", "warning/hidden/Note"}},
        {"warnings when strict",
         formText(servers + hiddenImage),
         {"--strict"},
         1,
         {"warning/no-picture/Start", "warning/hidden/Note"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile text(d + QStringLiteral("/skin.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(c.text);
        text.close();
        // The text file is truncated and rewritten each pass, so the pack sees only this case.
        ASSERT_EQ(vorn({"skin", "pack", "skin.txt", "-o", "skin.vornskin"}, d).code, 0);

        const Result json = vorn(QStringList{"skin", "check", "skin.vornskin", "--json"} + c.flags, d);
        EXPECT_EQ(json.code, c.code) << json.err.toStdString();
        QStringList seen;
        // Problems are compared in output order as severity/rule/component strings, and each one
        // must carry a message.
        for (const QJsonValue &v : QJsonDocument::fromJson(json.out).object().value("problems").toArray()) {
            const QJsonObject p = v.toObject();
            seen << p.value("severity").toString() + '/' + p.value("rule").toString() + '/' +
                        p.value("component").toString();
            EXPECT_FALSE(p.value("message").toString().isEmpty());
        }
        EXPECT_EQ(seen, c.problems);

        const Result plain = vorn(QStringList{"skin", "check", "skin.vornskin"} + c.flags, d);
        EXPECT_EQ(plain.code, c.code);
        // Plain output prints one line per problem.
        EXPECT_EQ(plain.out.count('\n'), c.problems.size());
        // The first line starts with the first problem's severity and rule, separated by a space;
        // for example, warning/no-picture/Start gives "warning no-picture". With no problems,
        // value(0) is empty and the prefix check passes.
        EXPECT_TRUE(plain.out.startsWith(c.problems.value(0).section('/', 0, 1).replace('/', ' ').toUtf8()));
    }

    // The default skin passes; trouble is 2, with a message and nothing on standard output.
    ASSERT_EQ(vorn({"skin", "default", "-o", "default.vornskin"}, d).code, 0);
    // --strict still exits 0 because the default skin raises no warning.
    const Result clean = vorn({"skin", "check", "default.vornskin", "--strict"}, d);
    EXPECT_EQ(clean.code, 0);
    EXPECT_TRUE(clean.out.isEmpty());
    // Four kinds of trouble: a missing file, a text skin given with --json, no file, and two
    // files.
    for (const QStringList &args :
         {QStringList{"skin", "check", "missing.vornskin"}, QStringList{"skin", "check", "skin.txt", "--json"},
          QStringList{"skin", "check"}, QStringList{"skin", "check", "a", "b"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result r = vorn(args, d);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}
