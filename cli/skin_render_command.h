#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin render SKIN -o FILE.png`: the arguments after "render". Needs a widget application object
// (offscreen is enough). Returns the exit code.
int runSkinRender(const QStringList &args);

} // namespace vorn::cli
