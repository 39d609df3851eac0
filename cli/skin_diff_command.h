#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin diff A B [--json]`: what changed between two skins, component by component. Exit 0 equal,
// 1 different, 2 trouble.
int runSkinDiff(const QStringList &args);

} // namespace vorn::cli
