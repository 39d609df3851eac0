#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn build SKIN [-o OUT.exe] [--name NAME] [--template EXE] [--icon ICO] [--opt FILE]`; `args` follow
// "build".
int runBuildCommand(const QStringList &args);

} // namespace vorn::cli
