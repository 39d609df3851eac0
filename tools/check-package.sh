#!/usr/bin/env bash
# Checks the Debian package that `make package` wrote into the build folder BUILD (default: build): its
# contents list and control fields, lintian (no error allowed), and the programs run from a copy unpacked
# with `dpkg -x` into an empty folder, where nothing of the build tree is reachable from them: a launcher
# built with the channel options in the user's configuration folder, and a skin opened with xdg-open
# under Xvfb going to the running program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
version=$(sed -n 's/^#define VORN_VERSION "\(.*\)"$/\1/p' "$build/generated/vornversion.h")
deb=$build/vorn_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no package $deb; run make package" >&2; exit 1; }
problems=0
problem() {
  echo "PACKAGE PROBLEM: $*" >&2
  problems=$((problems + 1))
}

echo "== contents of $(basename "$deb")"
contents=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}')
echo "$contents"
expected=(./usr/bin/vorn ./usr/bin/vorn-full ./usr/bin/vornbuilder
  ./usr/share/applications/vornbuilder.desktop ./usr/share/mime/packages/vorn.xml
  ./usr/share/metainfo/vornbuilder.metainfo.xml
  ./usr/share/man/man1/vorn.1.gz ./usr/share/man/man1/vornbuilder.1.gz "./usr/share/man/man1/vorn-full.1.gz -> vorn.1.gz"
  ./usr/share/bash-completion/completions/vorn "./usr/share/bash-completion/completions/vorn-full -> vorn"
  ./usr/share/doc/vorn/copyright ./usr/share/doc/vorn/changelog.gz)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x$size/apps/vornbuilder.png")
done
for path in "${expected[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || problem "missing from the package: $path"
done
# Nothing outside /usr: tests, tools and the build tree stay out.
grep -vE '^\./(usr/.*)?$' <<<"$contents" && problem "files outside /usr"

echo "== control"
dpkg-deb -f "$deb" Package Version Architecture Depends
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6widgets6 zlib1g libssl3 libcurl4 fonts-wqy-microhei qt6-translations-l10n; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || problem "Depends lacks $dep"
done

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || problem "lintian reports errors"

echo "== the programs, unpacked into an empty folder"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for program in vorn vorn-full vornbuilder; do
  readelf -d "$root/usr/bin/$program" | grep -qE 'RPATH|RUNPATH' && problem "$program carries a library search path"
  grep -qF "$build" "$root/usr/bin/$program" && problem "$program holds a path of the build tree"
done
bin=$root/usr/bin
work=$root/work
mkdir "$work"
cd "$work"
[ "$("$bin/vorn" --version)" = "vorn $version" ] || problem "vorn --version does not print vorn $version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/vornbuilder" --version)" = "vornbuilder $version" ] ||
  problem "vornbuilder --version does not print vornbuilder $version"
"$bin/vorn" skin default -o - >default.vornskin || problem "vorn skin default -o - failed"
[ -s default.vornskin ] || problem "vorn skin default -o - wrote nothing"
"$bin/vorn" skin dump default.vornskin >default.txt && grep -q '^object ' default.txt ||
  problem "vorn skin dump of the default skin failed"
# Drawing is handed to vorn-full, found beside the unpacked vorn.
"$bin/vorn" skin render default.vornskin -o default.png || problem "vorn skin render (through vorn-full) failed"
file default.png | grep -q 'PNG image' || problem "vorn skin render wrote no PNG"

echo "== a launcher built with opt.txt in the user's configuration folder"
# Installed, nothing lies beside the programs: the channel options come from $XDG_CONFIG_HOME/vorn/opt.txt.
config=$root/config
mkdir -p "$config/vorn" "$root/runtime"
chmod 700 "$root/runtime"
printf '{"channel": 7, "extension": 2, "gamelsturl": "http://list.example/%%s.txt", "signkey": "k", "gamename": "pkgcheck"}' \
  >opt.json
"$bin/vorn" opt encode opt.json -o "$config/vorn/opt.txt" || problem "vorn opt encode failed"
if out=$(XDG_CONFIG_HOME=$root/nothing "$bin/vorn" opt decode 2>&1); then
  problem "vorn opt decode found channel options where there are none"
elif ! grep -qF "$bin/opt.txt" <<<"$out" || ! grep -qF "$root/nothing/vorn/opt.txt" <<<"$out"; then
  problem "without opt.txt, vorn does not say where it looked: $out"
fi
XDG_CONFIG_HOME=$config "$bin/vorn" opt decode | grep -qE '"channel": *7' ||
  problem "vorn opt decode does not read opt.txt in the configuration folder"
XDG_CONFIG_HOME=$config "$bin/vorn" build default.vornskin -o built.exe >/dev/null ||
  problem "vorn build with opt.txt in the configuration folder failed"
"$bin/vorn" launcher inspect built.exe 2>/dev/null | grep -qE '"channel": *7' ||
  problem "the launcher vorn built does not carry channel 7"
# The desktop program, started with a skin, builds its launcher beside itself and ends.
XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$root/runtime QT_QPA_PLATFORM=offscreen timeout 120 \
  "$bin/vornbuilder" default.vornskin >/dev/null 2>&1 || problem "vornbuilder default.vornskin did not end by itself"
"$bin/vorn" launcher inspect "$bin/pkgcheck.exe" 2>/dev/null | grep -qE '"channel": *7' ||
  problem "vornbuilder built no launcher of channel 7 beside itself"
rm -f "$bin/pkgcheck.exe"
cd - >/dev/null

echo "== a skin opened from the desktop goes to the running program"
# The unpacked tree stands in for /usr: its desktop entry and MIME type, its programs first on PATH. The
# running program lists what it opens among its recent files; the second start that xdg-open makes hands
# the skin over and ends, so xdg-open returns.
share=$root/usr/share
desk=$root/desktop
mkdir -p "$desk/config" "$desk/runtime" "$desk/data"
chmod 700 "$desk/runtime"
cp "$work/default.vornskin" "$desk/opened.vornskin"
update-mime-database "$share/mime" >/dev/null 2>&1
update-desktop-database "$share/applications"
PATH="$bin:$PATH" XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME=$desk/data XDG_CONFIG_HOME=$desk/config \
  XDG_RUNTIME_DIR=$desk/runtime xvfb-run -a bash -c '
    vornbuilder >/dev/null 2>&1 &
    running=$!
    for _ in $(seq 150); do [ -n "$(ls -A "$XDG_RUNTIME_DIR")" ] && break; sleep 0.2; done
    sleep 1
    [ "$(xdg-mime query filetype "$1")" = application/x-vornskin ] || echo "PACKAGE PROBLEM: no MIME type for $1" >&2
    timeout 60 xdg-open "$1" || echo "PACKAGE PROBLEM: xdg-open did not hand the skin over" >&2
    for _ in $(seq 50); do grep -qs opened.vornskin "$XDG_CONFIG_HOME/vorn/vornbuilder.conf" && break; sleep 0.2; done
    kill "$running"' _ "$desk/opened.vornskin" 2>"$desk/errors" || true
cat "$desk/errors" >&2
grep -q "PACKAGE PROBLEM" "$desk/errors" && problem "opening a skin from the desktop"
grep -qs "opened.vornskin" "$desk/config/vorn/vornbuilder.conf" ||
  problem "the running vornbuilder did not open the skin xdg-open gave it"

echo "== bash completion"
completion=$root/usr/share/bash-completion/completions/vorn
bash -n "$completion" || problem "the completion script does not parse"
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(vorn skin ""); COMP_CWORD=2; COMP_LINE="vorn skin "; COMP_POINT=10; _vorn; echo "${COMPREPLY[*]}"' \
    _ "$completion")
  [ "$got" = "dump pack render default import images check diff --help" ] || problem "completing 'vorn skin ' offers '$got'"
fi

if [ "$problems" -ne 0 ]; then
  echo "package check: $problems problems" >&2
  exit 1
fi
echo "package check: $(basename "$deb") is complete, lintian-clean of errors, and runs unpacked"
