#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need, when some are missing.
# `install-deps.sh package` installs those of the package step instead (`make package-check`): the Debian
# packaging tools, lintian, and the 32-bit mingw-w64 C++ compiler of the Windows syntax check.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang clang-format pkg-config make
      qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libqt6svg6-dev
      zlib1g-dev libssl-dev libcurl4-openssl-dev libxcb1-dev
      libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
      fonts-wqy-microhei fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fonts-liberation2 fonts-croscore
      fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n xvfb xauth python3 python3-pyftpdlib
      gcc-mingw-w64-i686 binutils-mingw-w64-i686 icoutils pigz imagemagick)
if [ "${1:-}" = package ]; then
  pkgs=(dpkg-dev fakeroot file lintian bash-completion g++-mingw-w64-i686-posix)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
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
