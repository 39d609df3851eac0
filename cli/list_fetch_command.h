#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn list fetch LIST --item N [-o FILE]`: the arguments after "fetch". Returns the exit code.
int runListFetch(const QStringList &args);

} // namespace vorn::cli
