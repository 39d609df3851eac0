// vorn: the headless command line of the launcher builder, for scripts and CI. Needs no display. Drawing a
// skin and downloading an update item are handed to vorn-full (see cli/commandline.h).
#include "cli/commandline.h"
#include "platform/filenames.h"

#include <QCoreApplication>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // Pictures and streams of big skins are allocated and freed whole, one after the other: a fixed mmap
    // threshold gives each back to the system when freed, instead of letting the heap keep the peak.
    mallopt(M_MMAP_THRESHOLD, 64 << 10);
#endif
    QCoreApplication app(argc, argv);
    if (vorn::cli::isExtraCommand(argc, argv))
        return vorn::cli::handOffToFullProgram(argc, argv);
    // File names are bytes: decoded so that names that are not UTF-8 can still be opened.
    return vorn::cli::runCommandLine(vorn::argumentsAsFileNames(argc, argv), {});
}
