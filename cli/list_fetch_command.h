#pragma once
#include <QStringList>

#include <functional>
#include <memory>

namespace vorn {
class TUpdateItem;
class TUpdateTool;
} // namespace vorn

namespace vorn::cli {

// The update tools a program carries. vorn-full carries every tool (CreateUpdateTool). vorn, which does
// not load the image library, carries the tools that need none (CreateTransferUpdateTool) and hands the
// items of the others to vorn-full (`handOff`, run before anything is written).
struct FetchTools {
    std::unique_ptr<TUpdateTool> (*make)(TUpdateItem *item, const QString &targetFile);
    std::function<int()> handOff; // empty: `make` makes every tool
};

// `vorn list fetch LIST --item N [-o FILE]`: the arguments after "fetch". Returns the exit code.
int runListFetch(const QStringList &args, const FetchTools &tools);

} // namespace vorn::cli
