#pragma once
// The command line shared by the two programs. `vorn` starts with Qt Core, zlib and OpenSSL only, so a
// headless command on a small file costs a few milliseconds of start-up instead of tens. The commands that
// need more, drawing a skin and writing its pictures (the widget and image libraries), live in `vorn-full`,
// which `vorn` hands them to with the same arguments; so does `list fetch` for an item of the picture album.
#include "cli/cliargs.h"

#include <QStringList>

namespace vorn::cli {

// The name of the program that carries every command, in the folder of `vorn`.
inline constexpr char kFullProgramName[] = "vorn-full";

struct ExtraCommands {
    Subcommand skinRender; // `skin render ...`: the arguments after "render"
    Subcommand listFetch;  // `list fetch ...`: the arguments after "fetch" (both programs)
    Subcommand skinImages; // `skin images ...`: the arguments after "images"
    Subcommand skinCheck;  // `skin check ...`: the arguments after "check"
};

// True when the arguments (argv[1], argv[2] of the process) name a command `vorn` leaves to `vorn-full`
// whole.
bool isExtraCommand(int argc, char **argv);
// True for the commands that need a (headless) widget application object: `skin render` draws the skin,
// `skin check` measures its captions with the fonts it is drawn with.
bool isDrawingCommand(int argc, char **argv);

// Pictures and streams of big skins are allocated and freed whole, one after the other: a fixed mmap
// threshold gives each back to the system when freed, instead of letting the heap keep the peak. Called
// first thing by both programs.
void returnBigBuffersWhenFreed();

// Lets only the program's own messages (and fatal ones) reach standard error; called first by both
// programs, before Qt can remark on anything.
void keepStandardErrorForOwnWords();

// Runs the command named by `args` (the process arguments without the program) and returns the exit code.
int runCommandLine(QStringList args, const ExtraCommands &extra);

// Replaces this process by `vorn-full` with the same arguments (on systems without exec, runs it with
// the same standard channels and returns its exit code). Returns 1, with a message, when it cannot.
int handOffToFullProgram(int argc, char **argv);

} // namespace vorn::cli
