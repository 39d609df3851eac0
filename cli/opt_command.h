#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn opt decode [FILE]` and `vorn opt encode JSONFILE -o FILE`; `args` are the arguments after "opt".
// Returns the process exit code: 0 on success, 1 on a failure, 2 on a usage error. Errors go to stderr.
int runOptCommand(const QStringList &args);

} // namespace vorn::cli
