#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin dump|pack|render|default ...`; `args` follow "skin".
int runSkinCommand(const QStringList &args);
// True when the command draws and so needs a (headless) GUI application object.
bool skinCommandNeedsGui(const QStringList &args);

} // namespace vorn::cli
