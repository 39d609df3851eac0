#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn list diff A B [--json]`: what changed between two launcher lists: settings, servers, update items
// and data-file passwords by name. Exit 0 equal, 1 different, 2 trouble.
int runListDiff(const QStringList &args);

} // namespace vorn::cli
