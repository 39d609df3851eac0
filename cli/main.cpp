// vorn: the headless command line of the launcher builder, for scripts and CI. Needs no display.
#include "cli/build_command.h"
#include "cli/cliargs.h"
#include "cli/launcher_command.h"
#include "cli/list_command.h"
#include "cli/opt_command.h"
#include "cli/skin_command.h"
#include "platform/filenames.h"

#include <QCoreApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <memory>
#ifdef VORN_HAVE_GUI
#include <QApplication>
#endif

namespace {

const char kUsage[] = "usage: vorn <group> <command> [options]\n"
                      "\n"
                      "  vorn skin dump FILE               print a skin as text\n"
                      "  vorn skin pack TEXTFILE -o FILE   write a skin from its text\n"
                      "  vorn skin render SKIN -o FILE.png draw a skin as the launcher shows it\n"
                      "  vorn skin default -o FILE         write the default skin\n"
                      "  vorn opt decode [FILE]            print the channel options of opt.txt as JSON\n"
                      "  vorn opt encode JSONFILE -o FILE  write an opt.txt from JSON\n"
                      "  vorn build SKIN [-o OUT.exe]      build the launcher of a skin (see vorn build --help)\n"
                      "  vorn launcher inspect EXE         print what a built launcher carries as JSON\n"
                      "  vorn list decode FILE [--raw]     print a launcher list as XML\n"
                      "  vorn list encode XMLFILE -o FILE  write a launcher list from XML\n"
                      "  vorn list new -o FILE             write a new default launcher list\n"
                      "  vorn list fetch LIST --item N [-o FILE]  download one update item of a list\n"
                      "\n"
                      "Each command takes --help. Exit code 0 on success, 1 on failure, 2 on a usage error.\n";

} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // Pictures and streams of big skins are allocated and freed whole, one after the other: a fixed mmap
    // threshold gives each back to the system when freed, instead of letting the heap keep the peak.
    mallopt(M_MMAP_THRESHOLD, 64 << 10);
#endif
    std::unique_ptr<QCoreApplication> app;
#ifdef VORN_HAVE_GUI
    // Only drawing needs the widget library; it draws offscreen, so no display is ever needed.
    if (argc > 2 && QByteArray(argv[1]) == "skin" &&
        vorn::cli::skinCommandNeedsGui({QString::fromLocal8Bit(argv[2])})) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    // File names are bytes: decoded so that names that are not UTF-8 can still be opened.
    QStringList args = vorn::argumentsAsFileNames(argc, argv);
    if (args.isEmpty())
        return vorn::cli::usageError("", QStringLiteral("missing command"), kUsage);
    const QString group = args.takeFirst();
    if (vorn::cli::isHelp(group))
        return vorn::cli::printUsage(kUsage);
    if (group == QLatin1String("skin"))
        return vorn::cli::runSkinCommand(args);
    if (group == QLatin1String("opt"))
        return vorn::cli::runOptCommand(args);
    if (group == QLatin1String("build"))
        return vorn::cli::runBuildCommand(args);
    if (group == QLatin1String("launcher"))
        return vorn::cli::runLauncherCommand(args);
    if (group == QLatin1String("list"))
        return vorn::cli::runListCommand(args);
    return vorn::cli::usageError("", QStringLiteral("unknown command group %1").arg(group), kUsage);
}
