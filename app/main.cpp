// vornbuilder: the desktop program.
#include "app/application.h"
#include "app/program.h"

int main(int argc, char **argv)
{
    vorn::Application app(argc, argv);
    return vorn::runDesktopProgram(app);
}
