#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin check SKIN [--json] [--strict]`: the skin check's problems (skin/skincheck.h), as text or
// JSON. Exit 0 without errors, 1 with errors (--strict: with warnings too), 2 when the skin cannot be read.
// It measures pictures from their headers with the image library, so `vorn-full` carries it.
int runSkinCheck(QStringList args);

} // namespace vorn::cli
