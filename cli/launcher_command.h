#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn launcher inspect EXE`; `args` follow "launcher".
int runLauncherCommand(const QStringList &args);

} // namespace vorn::cli
