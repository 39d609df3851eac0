#!/usr/bin/env bash
# Runs every fuzz target (fuzz/*_fuzz.cpp) of a VORN_FUZZ build for SECONDS each, starting from its
# committed corpus.
# New inputs go to a scratch folder under BUILD_DIR (the committed corpus stays as it is); a crash, leak,
# timeout or memory blow-up stops the run with a non-zero exit, its input saved under BUILD_DIR/fuzz-artifacts.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
for source in "$here"/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  bin="$build/fuzz/$target"
  [ -x "$bin" ] || { echo "missing $bin; build the fuzz_targets target first" >&2; exit 1; }
  scratch="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$scratch" "$artifacts"
  dict=()
  [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
  echo "== $target for ${seconds}s"
  # The first folder receives new inputs; the committed corpus is only read.
  corpus=()
  [ -d "$here/corpus/$target" ] && corpus=("$here/corpus/$target")
  # -entropic=0: our readers run through much of the component model, so one input lights tens of
  # thousands of coverage features, and the default (entropic) schedule's per-feature bookkeeping took
  # nine tenths of every run: 54 stream inputs or 105 list inputs a second. The plain schedule runs
  # 10-13 times as many and reaches more features in the same time.
  if ! "$bin" -entropic=0 -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" \
      "$scratch" "${corpus[@]}"; then
    echo "!! $target found a failing input; see $artifacts" >&2
    status=1
  fi
done
exit $status
