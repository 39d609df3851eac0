/*
 * Sends the process arguments to the command groups and holds the start-up helpers both programs
 * call. These are a Qt message handler that keeps stderr for the program's own words, a malloc
 * setting for big buffers, and the tests that pick out commands needing the full program or a
 * widget application. runCommandLine reads the group word, handles --help and --version itself and
 * passes the remaining words to the group's runner. The drawing and fetching commands come from
 * the caller through ExtraCommands. handOffToFullProgram runs the program of that name beside this
 * one with the same argv.
 */
#include "cli/commandline.h"

#include "cli/build_command.h"
#include "cli/launcher_command.h"
#include "cli/list_command.h"
#include "cli/opt_command.h"
#include "cli/skin_command.h"
#include "cli/workingmemory.h"
#include "vornversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn <group> <command> [options]\n"
                      "\n"
                      "  vorn skin dump FILE               print a skin as text\n"
                      "  vorn skin pack TEXTFILE -o FILE   write a skin from its text\n"
                      "  vorn skin render SKIN -o FILE.png draw a skin as the launcher shows it\n"
                      "  vorn skin default -o FILE         write the default skin\n"
                      "  vorn skin import DESIGN -o SKIN   make a skin from a layered PSD or OpenRaster design\n"
                      "  vorn skin images SKIN -o DIR      write a skin's pictures as PNG files (--replace: back)\n"
                      "  vorn skin check SKIN [--json]     list what fails or surprises the launcher's players\n"
                      "  vorn skin diff A B [--json]       print what changed between two skins\n"
                      "  vorn opt decode [FILE]            print the channel options of opt.txt as JSON\n"
                      "  vorn opt encode JSONFILE -o FILE  write an opt.txt from JSON\n"
                      "  vorn build SKIN [-o OUT.exe]      build the launcher of a skin (see vorn build --help)\n"
                      "  vorn launcher inspect EXE         print what a built launcher carries as JSON\n"
                      "  vorn list decode FILE [--raw]     print a launcher list as XML\n"
                      "  vorn list encode XMLFILE -o FILE  write a launcher list from XML\n"
                      "  vorn list new -o FILE             write a new default launcher list\n"
                      "  vorn list fetch LIST --item N [-o FILE]  download one update item of a list\n"
                      "  vorn list diff A B [--json]       print what changed between two lists\n"
                      "  vorn --version                    print the version\n"
                      "\n"
                      "Each command takes --help. Exit code 0 on success, 1 on failure, 2 on a usage error.\n";

// Standard error carries the program's own words only. Qt's remarks about its surroundings (a missing
// XDG_RUNTIME_DIR, font or plugin notes of the offscreen drawing) mean nothing to a script reading the
// output; VORN_QT_MESSAGES=1 shows them for debugging. Fatal messages always show: the process ends on them.
void ownWordsOnly(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Read once, at the first message; setting the variable later in the run has no effect.
    static const bool all = qEnvironmentVariableIntValue("VORN_QT_MESSAGES") != 0;
    // A message is kept when it is fatal, when the variable holds a nonzero number, or when its
    // text begins with "vorn".
    if (type != QtFatalMsg && !all && !message.startsWith(QLatin1String("vorn")))
        return;
    std::fprintf(stderr, "%s\n", outputText(message).constData());
    // Flushed at once, so the line is out before a fatal message ends the process.
    std::fflush(stderr);
}

bool names(int argc, char **argv, const char *group, const char *command)
{
    // Compares raw argv bytes, before any application object exists. argc > 2 ensures argv[1] and
    // argv[2] are there, so "vorn skin" alone gives false.
    return argc > 2 && std::strcmp(argv[1], group) == 0 && std::strcmp(argv[2], command) == 0;
}

} // namespace

void keepStandardErrorForOwnWords()
{
    qInstallMessageHandler(ownWordsOnly);
}

bool isExtraCommand(int argc, char **argv)
{
    // "skin images" is handed over too, but it needs no widget application, so isDrawingCommand
    // leaves it out.
    return names(argc, argv, "skin", "render") || names(argc, argv, "skin", "images") ||
           names(argc, argv, "skin", "check");
}

bool isDrawingCommand(int argc, char **argv)
{
    return names(argc, argv, "skin", "render") || names(argc, argv, "skin", "check");
}

void returnBigBuffersWhenFreed()
{
#ifdef __GLIBC__
    // A fixed threshold gives each allocation of kOwnMappingBytes or more its own mapping. It also
    // stops glibc from raising the threshold after such a block is freed.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

int runCommandLine(QStringList args, const ExtraCommands &extra)
{
    if (args.isEmpty())
        return usageError("", QStringLiteral("missing command"), kUsage);
    // takeFirst leaves args as the words after the group, which is what each group runner expects.
    const QString group = args.takeFirst();
    if (isHelp(group))
        return printUsage(kUsage);
    if (group == QLatin1String("--version"))
        return printUsage("vorn " VORN_VERSION "\n");
    if (group == QLatin1String("skin"))
        return runSkinCommand(args, extra.skinRender, extra.skinImages, extra.skinCheck);
    if (group == QLatin1String("opt"))
        return runOptCommand(args);
    if (group == QLatin1String("build"))
        return runBuildCommand(args);
    if (group == QLatin1String("launcher"))
        return runLauncherCommand(args);
    // An empty listFetch is passed on as it is; the list group replaces it with missingCommand.
    if (group == QLatin1String("list"))
        return runListCommand(args, extra.listFetch);
    return usageError("", QStringLiteral("unknown command group %1").arg(group), kUsage);
}

int handOffToFullProgram(int argc, char **argv)
{
    // The full program is looked for only in the folder of this executable, not on PATH.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kFullProgramName));
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(program);
    // exec replaces the process, and stdio output still buffered would be lost, so it is flushed
    // first.
    std::fflush(stdout);
    ::execv(path.constData(), argv);
    // errno is saved at once, because the calls that build the message may change it.
    const int error = errno;
    Q_UNUSED(argc);
    return fail("", QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error))));
#else
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QProcess process;
    // With forwarded channels the child writes straight to this process's stdout and stderr and
    // reads its stdin, so nothing passes through buffers here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, args);
    // A timeout of -1 waits without limit.
    if (!process.waitForStarted(-1))
        return fail("", QStringLiteral("cannot start %1: %2").arg(program, process.errorString()));
    process.waitForFinished(-1);
    // After a crash the child's exit code means nothing, so the result is 1 with a message
    // instead.
    if (process.exitStatus() != QProcess::NormalExit)
        return fail("", QStringLiteral("%1 ended abnormally").arg(program));
    return process.exitCode();
#endif
}

} // namespace vorn::cli
