// vorn: the headless command line of the launcher builder, for scripts and CI. Needs no display.
#include "cli/cliargs.h"
#include "cli/opt_command.h"
#include "cli/skin_command.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char kUsage[] = "usage: vorn <group> <command> [options]\n"
                      "\n"
                      "  vorn skin dump FILE               print a skin as text\n"
                      "  vorn skin pack TEXTFILE -o FILE   write a skin from its text\n"
                      "  vorn opt decode [FILE]            print the channel options of opt.txt as JSON\n"
                      "  vorn opt encode JSONFILE -o FILE  write an opt.txt from JSON\n"
                      "\n"
                      "Each command takes --help. Exit code 0 on success, 1 on failure, 2 on a usage error.\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return vorn::cli::usageError("", QStringLiteral("missing command"), kUsage);
    const QString group = args.takeFirst();
    if (vorn::cli::isHelp(group))
        return vorn::cli::printUsage(kUsage);
    if (group == QLatin1String("skin"))
        return vorn::cli::runSkinCommand(args);
    if (group == QLatin1String("opt"))
        return vorn::cli::runOptCommand(args);
    return vorn::cli::usageError("", QStringLiteral("unknown command group %1").arg(group), kUsage);
}
