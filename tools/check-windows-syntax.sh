#!/usr/bin/env bash
# Checks that every platform/ file a Windows build compiles parses for Windows: the 32-bit mingw-w64 C++
# compiler of Debian (g++-mingw-w64-i686-posix) with -fsyntax-only, against Debian's Qt 6 headers.
#
# Those headers were configured for Linux, and still serve: qsystemdetection.h tells the system from the
# compiler (_WIN32), so Q_OS_WIN is set and the Windows declarations of Qt are the ones read; the features
# in qtcore-config.h that differ on Windows only switch off classes the platform layer does not use. Qt's
# export macros become dllimport on Windows, and the headers then redeclare a few inline functions without
# it, which mingw warns about: the Qt include folders are system folders here, which silences that noise in
# Qt's own headers and keeps -Wall -Wextra for ours. Files that include zlib, OpenSSL or libcurl need those
# libraries' Windows headers and are left out; so are the POSIX files that have a NAME_win.cpp twin.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=${MINGW_CXX:-i686-w64-mingw32-g++-posix}
command -v "$CXX" >/dev/null || { echo "$CXX is missing (Debian: g++-mingw-w64-i686-posix)" >&2; exit 1; }
QT=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
[ -f "$QT/QtCore/qglobal.h" ] || { echo "no Qt 6 headers in $QT (Debian: qt6-base-dev)" >&2; exit 1; }

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE -DQT_NO_KEYWORDS -I.)
for module in "" QtCore QtGui QtNetwork QtWidgets; do
  flags+=(-isystem "$QT/$module")
done

checked=0 failed=0
for f in platform/*.cpp; do
  [[ $f == *_win.cpp ]] || [ ! -e "${f%.cpp}_win.cpp" ] || continue
  if grep -qE '#include <(zlib\.h|openssl/|curl/)' "$f"; then
    echo "skip  $f (needs zlib, OpenSSL or libcurl)"
    continue
  fi
  if "$CXX" "${flags[@]}" "$f"; then
    echo "ok    $f"
  else
    echo "FAIL  $f"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
done
echo "Windows syntax check of platform/: $checked files, $failed with errors"
[ "$failed" -eq 0 ]
