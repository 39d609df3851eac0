// vorn-full: every command of vorn, those that draw (widget library, offscreen) and read pictures (image
// library) included. vorn starts it for those; it can also be run directly.
#include "cli/commandline.h"
#include "cli/list_fetch_command.h"
#include "cli/skin_check_command.h"
#include "cli/skin_images_command.h"
#include "cli/skin_render_command.h"
#include "platform/filenames.h"
#include "sources/updatetool.h"

#include <QCoreApplication>
#include <memory>
#ifdef VORN_HAVE_GUI
#include <QApplication>
#endif

int main(int argc, char **argv)
{
    vorn::cli::returnBigBuffersWhenFreed();
    vorn::cli::keepStandardErrorForOwnWords();
    std::unique_ptr<QCoreApplication> app;
#ifdef VORN_HAVE_GUI
    // Only drawing and measuring text need the widget library; offscreen, so no display is ever needed.
    if (vorn::cli::isDrawingCommand(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    const auto fetch = [](const QStringList &args) {
        return vorn::cli::runListFetch(args, {vorn::CreateUpdateTool, {}});
    };
    return vorn::cli::runCommandLine(
        vorn::argumentsAsFileNames(argc, argv),
        {vorn::cli::runSkinRender, fetch, vorn::cli::runSkinImages, vorn::cli::runSkinCheck});
}
