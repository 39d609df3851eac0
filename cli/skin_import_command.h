#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin import DESIGN.psd|DESIGN.ora -o SKIN [--json]`: the arguments after "import".
int runSkinImport(QStringList args);

} // namespace vorn::cli
