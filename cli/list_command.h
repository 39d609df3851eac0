#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn list decode FILE [--raw]`, `vorn list encode XMLFILE -o FILE` and `vorn list new -o FILE`; `args` are
// the arguments after "list". Returns the process exit code: 0 on success, 1 on a failure, 2 on a usage
// error. Errors and warnings go to stderr.
int runListCommand(const QStringList &args);

} // namespace vorn::cli
