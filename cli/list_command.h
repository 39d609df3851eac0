#pragma once
#include "cli/cliargs.h"

#include <QStringList>

namespace vorn::cli {

// `vorn list decode FILE [--raw]`, `vorn list encode XMLFILE -o FILE`, `vorn list new -o FILE` and, given
// `fetch` (see list_fetch_command.h), `vorn list fetch ...`; `args` are the arguments after "list". Returns
// the process exit code: 0 on success, 1 on a failure, 2 on a usage error. Errors and warnings go to stderr.
int runListCommand(const QStringList &args, const Subcommand &fetch = {});

} // namespace vorn::cli
