// vorn: the headless command line of the launcher builder, for scripts and CI. Needs no display. Drawing a
// skin, writing its pictures and downloading from a picture album are handed to vorn-full (see
// cli/commandline.h).
#include "cli/commandline.h"
#include "cli/list_fetch_command.h"
#include "platform/filenames.h"
#include "sources/updatetool.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    vorn::cli::returnBigBuffersWhenFreed();
    vorn::cli::keepStandardErrorForOwnWords();
    QCoreApplication app(argc, argv);
    if (vorn::cli::isExtraCommand(argc, argv))
        return vorn::cli::handOffToFullProgram(argc, argv);
    const auto fetch = [argc, argv](const QStringList &args) {
        return vorn::cli::runListFetch(args, {vorn::CreateTransferUpdateTool,
                                              [argc, argv] { return vorn::cli::handOffToFullProgram(argc, argv); }});
    };
    // File names are bytes: decoded so that names that are not UTF-8 can still be opened.
    return vorn::cli::runCommandLine(vorn::argumentsAsFileNames(argc, argv), {{}, fetch, {}, {}});
}
