/*
 * Implements `vorn launcher inspect`: reads a built launcher with readLauncher and writes
 * launcherInfoJson of the result to stdout.
 */
#include "cli/launcher_command.h"

#include "cli/cliargs.h"
#include "skin/launcherreader.h"

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn launcher inspect EXE\n"
                      "\n"
                      "Reads a generated launcher back and prints as JSON: the footer, every trailer and\n"
                      "game record field, the skin data's offset and length and whether they read as a\n"
                      "launcher form, and every embedded file entry. Exit code 1 when the file is not a\n"
                      "launcher or its entries are damaged.\n";

int inspect(const QStringList &argv)
{
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(kUsage);
    if (!a.error.isEmpty())
        return usageError("launcher", a.error, kUsage);
    if (a.positional.size() != 1)
        return usageError("launcher", QStringLiteral("one launcher file expected"), kUsage);
    const LauncherInfo info = readLauncher(a.positional[0]);
    // The JSON is written even when the entries are damaged, so a script still gets everything
    // that could be read before exit code 1 reports the damage.
    if (!writeStdout(launcherInfoJson(info)))
        return fail("launcher", QStringLiteral("cannot write the output"));
    if (!info.entriesError.isEmpty())
        return fail("launcher", QStringLiteral("damaged embedded file entries: %1").arg(info.entriesError));
    return 0;
}

} // namespace

int runLauncherCommand(const QStringList &args)
{
    // inspect is the only subcommand; any other word is an unknown command, with exit code 2.
    return runGroup("launcher", args, kUsage, {{"inspect", inspect}});
}

} // namespace vorn::cli
