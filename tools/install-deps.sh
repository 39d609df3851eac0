#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, when some are missing.
# `install-deps.sh package` installs those of the package step instead (`make package-check`): the Debian
# packaging tools, lintian, and the 32-bit mingw-w64 C++ compiler of the Windows syntax check.
# `install-deps.sh --list [package]` prints the names of a set, one a line.
#
# Every name is a real package, never a name others only provide (such as libqt6svg6-dev): dpkg never
# reports such a name installed, and the script would call apt on every make. When nothing is missing,
# no apt runs at all, so `make` works without a network and for a user who is not root.
set -euo pipefail
list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
pkgs=(cmake ninja-build g++ clang clang-format pkg-config make
      qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins
      zlib1g-dev libssl-dev libcurl4-openssl-dev libxcb1-dev
      libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
      fonts-wqy-microhei fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fonts-liberation2 fonts-croscore
      fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n xvfb xauth python3 python3-pyftpdlib
      gcc-mingw-w64-i686 binutils-mingw-w64-i686 icoutils pigz imagemagick)
if [ "${1:-}" = package ]; then
  # xdg-utils, desktop-file-utils and shared-mime-info: the package check opens a skin the way a desktop
  # does; without a desktop, xdg-mime tells a file's type by its name only through File::MimeInfo's
  # mimetype (libfile-mimeinfo-perl), else by its content, which says nothing of a skin.
  pkgs=(dpkg-dev fakeroot file lintian bash-completion g++-mingw-w64-i686-posix xvfb xauth xdg-utils
        desktop-file-utils shared-mime-info libfile-mimeinfo-perl)
fi
if $list; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages and not root; run as root or install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
