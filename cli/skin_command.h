#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin dump FILE` and `vorn skin pack TEXTFILE -o FILE`; `args` follow "skin".
int runSkinCommand(const QStringList &args);

} // namespace vorn::cli
