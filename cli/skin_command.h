#pragma once
#include "cli/cliargs.h"

#include <QStringList>

namespace vorn::cli {

// `vorn skin dump|pack|render|default ...`; `args` follow "skin". `render` draws (see skin_render_command.h);
// a program without the widget library passes none.
int runSkinCommand(const QStringList &args, const Subcommand &render = {});

} // namespace vorn::cli
