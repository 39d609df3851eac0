#pragma once
#include "cli/cliargs.h"

#include <QStringList>

namespace vorn::cli {

// `vorn skin dump|pack|render|default|import|images|check ...`; `args` follow "skin". `render` draws (see
// skin_render_command.h), `images` converts pictures (skin_images_command.h) and `check` measures them
// (skin_check_command.h); a program without the image library passes none.
int runSkinCommand(const QStringList &args, const Subcommand &render = {}, const Subcommand &images = {},
                   const Subcommand &check = {});

} // namespace vorn::cli
