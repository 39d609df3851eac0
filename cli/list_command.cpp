#include "cli/list_command.h"

#include "cli/cliargs.h"
#include "cli/list_diff_command.h"
#include "cli/output.h"
#include "cli/workingmemory.h"
#include "crypto/ciphers.h"
#include "framework/error.h"
#include "launcherlist/serverlistfile.h"
#include "platform/ansicodepage.h"
#include "platform/textfile.h"

#include <QFile>

#include <cstdio>

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn list decode FILE [--raw]\n"
                      "       vorn list encode XMLFILE -o FILE\n"
                      "       vorn list new -o FILE\n"
                      "       vorn list fetch LIST --item N [-o FILE]\n"
                      "       vorn list diff A B [--json]\n"
                      "\n"
                      "Reads or writes launcher lists (the enciphered one-line .txt files launchers download).\n"
                      "  decode  prints the list in FILE as XML\n"
                      "  encode  writes a list file from XML\n"
                      "  new     writes a new list with the default settings\n"
                      "  fetch   downloads one update item of a list as a launcher would\n"
                      "  diff    prints what changed between two lists (exit 0 equal, 1 different)\n"
                      "The list key comes from the keys module (VORN_KEY_LIST_SAVE, VORN_KEY_LIST_LOAD,\n"
                      "VORN_KEY_MASTER override it).\n";

const char kDecodeUsage[] =
    "usage: vorn list decode FILE [--raw]\n"
    "\n"
    "Prints the launcher list in FILE as XML (UTF-8, one element per line). FILE may be the list\n"
    "file itself or any text (a web page) holding the list between two #ServerInfo# markers on one\n"
    "line; \"-\" reads standard input. Elements the list holds but the program does not know are\n"
    "reported on stderr and left out; --raw prints the list's XML exactly as stored instead.\n";

const char kEncodeUsage[] =
    "usage: vorn list encode XMLFILE -o FILE\n"
    "\n"
    "Writes the launcher list described by the XML in XMLFILE (\"-\" reads standard input) to FILE,\n"
    "replacing it atomically. The root element holds one element per setting, named like the\n"
    "settings that `vorn list decode` prints; names are compared without regard to case, settings\n"
    "left out keep the values of a new list. Ignored elements and values are reported on stderr.\n"
    "An output FILE of \"-\" writes to standard output.\n";

const char kNewUsage[] = "usage: vorn list new -o FILE\n"
                         "\n"
                         "Writes a new launcher list with the default settings and no servers to FILE\n"
                         "(\"-\": standard output).\n";

// Reads a file, or standard input for "-", up to maxSize bytes.
bool readInput(const QString &path, qsizetype maxSize, QByteArray *bytes, QString *error)
{
    if (path != QLatin1String("-"))
        return textfile::readBytes(path, bytes, error, maxSize);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read standard input");
        return false;
    }
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            *error = QStringLiteral("cannot read standard input: %1").arg(in.errorString());
            return false;
        }
        if (got == 0)
            break;
        if (data.size() + got > maxSize) {
            *error = QStringLiteral("standard input holds more than %1 bytes").arg(maxSize);
            return false;
        }
        data.append(buffer, got);
    }
    *bytes = std::move(data);
    return true;
}

// The model a command fills. A large list is tens of thousands of objects; freeing them one by one when
// the command ends only delays the exit, at which the system takes the memory back at once. So the model
// is left to the system (still reachable, so leak checkers do not count it).
TServerInfo &modelOfThisRun()
{
    static TServerInfo *const model = new TServerInfo;
    return *model;
}

void warn(const XmlReadReport &report)
{
    for (const QString &note : report.notes)
        fail("list", QStringLiteral("warning: %1").arg(note), 0);
}

int decode(QStringList argv)
{
    const bool raw = argv.removeAll(QStringLiteral("--raw")) > 0;
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(kDecodeUsage);
    if (!a.error.isEmpty())
        return usageError("list", a.error, kDecodeUsage);
    if (a.positional.size() != 1)
        return usageError("list", QStringLiteral("one list file expected"), kDecodeUsage);
    const QString path = a.positional[0];
    keepWorkingMemory();
    QByteArray bytes;
    QString error;
    if (!readInput(path, textfile::kMaxTextFileSize, &bytes, &error))
        return fail("list", error);
    // A list file as written is ASCII: its base64 text is found in its bytes; other files are read as text.
    QByteArrayView base64;
    QByteArray base64Storage;
    QString text;
    const bool ascii = findAsciiListText(bytes, &base64, &base64Storage);
    if (!ascii) {
        text = listFileText(bytes);
        bytes = QByteArray(); // a large list needs the memory next
    }
    const QString noList = QStringLiteral("%1 holds no launcher list")
                               .arg(path == QLatin1String("-") ? QStringLiteral("the input") : path);
    QByteArray xml;
    try {
        if (!ascii) {
            base64Storage = ansi::fromUnicode(findListText(text));
            base64 = base64Storage;
        }
        if (raw) {
            if (base64.isEmpty())
                return fail("list", noList);
            xml = decodeListLayers(base64DecodeGroups(base64));
        } else {
            // TServerInfo::LoadFromText in two steps, so that the list's XML, read, lends its memory to the
            // output: a large list otherwise costs that much fresh memory again.
            std::optional<QByteArray> listXml = listXmlOfBase64(base64);
            if (!listXml)
                return fail("list", noList);
            prefaultWorkingMemory(listXml->size() * 2); // what the model of a list takes, about
            TServerInfo &info = modelOfThisRun();
            XmlReadReport report;
            info.loadXml(*listXml, &report);
            warn(report);
            // On the command line lines end in LF; the list's own layout ends them in CR LF.
            xml = writeObjectXml(info, "\n", std::move(*listXml));
        }
    } catch (const Error &e) {
        return fail("list", QStringLiteral("%1: %2").arg(path, e.message()));
    }
    return writeStdout(xml) ? 0 : fail("list", QStringLiteral("cannot write the output"));
}

int encode(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kEncodeUsage);
    if (!a.error.isEmpty())
        return usageError("list", a.error, kEncodeUsage);
    if (a.positional.size() != 1)
        return usageError("list", QStringLiteral("one XML file expected"), kEncodeUsage);
    const QString output = a.values.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usageError("list", QStringLiteral("no output file given (-o FILE)"), kEncodeUsage);
    const QString input = a.positional[0];
    if (const QString problem = outputOverInput(output, {input}); !problem.isEmpty())
        return fail("list", problem);
    keepWorkingMemory();
    QByteArray bytes;
    QString error;
    if (!readInput(input, kMaxListXmlSize, &bytes, &error))
        return fail("list", error);
    prefaultWorkingMemory(bytes.size() * 2); // what the model of a list takes, about
    TServerInfo &info = modelOfThisRun();
    XmlReadReport report;
    try {
        info.loadXml(bytes, &report);
    } catch (const Error &e) {
        warn(report);
        return fail("list", QStringLiteral("%1: %2").arg(input, e.message()));
    }
    warn(report);
    // The XML read lends its memory to the XML written.
    if (!writeOutput(output, listFileBytes(info, std::move(bytes)), &error))
        return fail("list", error);
    return 0;
}

int newList(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kNewUsage);
    if (!a.error.isEmpty())
        return usageError("list", a.error, kNewUsage);
    if (!a.positional.isEmpty())
        return usageError("list", QStringLiteral("unexpected argument %1").arg(a.positional[0]), kNewUsage);
    const QString output = a.values.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usageError("list", QStringLiteral("no output file given (-o FILE)"), kNewUsage);
    QString error;
    if (!writeOutput(output, listFileBytes(TServerInfo()), &error))
        return fail("list", error);
    return 0;
}

} // namespace

int runListCommand(const QStringList &args, const Subcommand &fetch)
{
    return runGroup("list", args, kUsage,
                    {{"decode", decode},
                     {"encode", encode},
                     {"new", newList},
                     {"fetch", fetch ? fetch : missingCommand("list fetch")},
                     {"diff", runListDiff}});
}

} // namespace vorn::cli
