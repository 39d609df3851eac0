#pragma once
#include "cli/cliargs.h"

namespace vorn::cli {

// `vorn build SKIN --channels FILE.csv -o DIR [--template EXE] [--icon ICO]`: one launcher per row of the
// channel table, each named after its shortcut name in DIR. `a` is what `vorn build` parsed.
int runBuildChannels(const Args &a);

} // namespace vorn::cli
