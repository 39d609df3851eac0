// vornbuilder: the desktop program.
#include "app/application.h"
#include "app/program.h"
#include "platform/filenames.h"
#include "vornversion.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before the window system is touched, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vornbuilder " VORN_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: vornbuilder [DOCUMENT]\n"
                  "\n"
                  "Opens the launcher builder; DOCUMENT is a skin (.vornskin) or a launcher list (.txt).\n"
                  "A running vornbuilder of the same user is handed the document instead.\n"
                  "\n"
                  "  --version  print the version\n"
                  "  --help     print this text");
        return 0;
    }
    vorn::Application app(argc, argv);
    // File names are bytes: decoded so that a document whose name is not UTF-8 still opens.
    return vorn::runDesktopProgram(app, vorn::argumentsAsFileNames(argc, argv));
}
