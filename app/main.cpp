// vornbuilder: the desktop program.
#include "app/application.h"
#include "app/program.h"
#include "platform/filenames.h"

int main(int argc, char **argv)
{
    vorn::Application app(argc, argv);
    // File names are bytes: decoded so that a document whose name is not UTF-8 still opens.
    return vorn::runDesktopProgram(app, vorn::argumentsAsFileNames(argc, argv));
}
