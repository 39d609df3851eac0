#!/usr/bin/env bash
# tools/install-deps.sh on a machine that has what it needs runs no apt at all (a make must work offline
# and for a user who is not root), and with something missing it installs exactly that, or says so.
# apt-get, and where a case needs them dpkg-query and id, are stubs on PATH that record their calls.
set -uo pipefail
script=${1:?usage: install_deps_test.sh PATH/TO/install-deps.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# stub NAME BODY: a command on the stub PATH.
stub() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
reset_stubs() {
  rm -rf "$work/bin" "$work/calls"
  mkdir "$work/bin"
  : >"$work/calls"
  stub apt-get "echo \"apt-get \$*\" >>'$work/calls'; exit 100"
}
run() { PATH="$work/bin:$PATH" bash "$script" "$@" >"$work/out" 2>&1; }

# Everything of the build set is installed wherever the tests run (make test installs it first): the real
# dpkg-query must see every name, so the script ends without apt. A name that is only provided by another
# package never shows as installed and would fail here.
reset_stubs
run
rc=$?
[ $rc -eq 0 ] || fail "build set with everything installed: exit $rc: $(cat "$work/out")"
[ -s "$work/calls" ] && fail "build set with everything installed called: $(cat "$work/calls")"

# The same for both sets against a dpkg that has everything, and the cases with one package missing.
for set in "" package; do
  names=$(bash "$script" --list $set)
  [ -n "$names" ] || fail "--list $set printed nothing"
  last=$(tail -n 1 <<<"$names")

  reset_stubs
  stub dpkg-query 'echo "install ok installed"'
  run $set
  rc=$?
  [ $rc -eq 0 ] || fail "set '$set' all installed: exit $rc"
  [ -s "$work/calls" ] && fail "set '$set' all installed called: $(cat "$work/calls")"

  # One missing, not root: a message naming it, exit 1, no apt.
  reset_stubs
  stub dpkg-query "[ \"\$3\" = '$last' ] && { echo 'unknown ok not-installed'; exit 1; }; echo 'install ok installed'"
  stub id 'echo 1000'
  run $set
  rc=$?
  [ $rc -eq 1 ] || fail "set '$set' one missing as a user: exit $rc"
  grep -q "not root.*$last" "$work/out" || fail "set '$set' one missing as a user: message $(cat "$work/out")"
  [ -s "$work/calls" ] && fail "set '$set' one missing as a user called: $(cat "$work/calls")"

  # One missing, root: apt installs exactly it.
  stub id 'echo 0'
  stub apt-get "echo \"apt-get \$*\" >>'$work/calls'"
  run $set
  rc=$?
  [ $rc -eq 0 ] || fail "set '$set' one missing as root: exit $rc"
  expected="apt-get update -qq
apt-get install -y -qq --no-install-recommends $last"
  [ "$(cat "$work/calls")" = "$expected" ] || fail "set '$set' one missing as root called: $(cat "$work/calls")"

  # Every name is a package of its own. apt-cache knows a name that is only provided by others, but
  # without a version of its own; where the package lists are absent this part is skipped.
  if apt-cache show --no-all-versions dpkg >/dev/null 2>&1; then
    # shellcheck disable=SC2086 # one name a word
    shown=$(apt-cache show --no-all-versions $names 2>/dev/null | grep '^Package: ' || true)
    for name in $names; do
      grep -qx "Package: $name" <<<"$shown" || fail "set '$set' names $name, which is no package of its own"
    done
  else
    echo "note: no apt package lists; the names were not looked up"
  fi
done

[ $failures -eq 0 ] || exit 1
echo "install-deps: no apt when nothing is missing; exactly the missing package otherwise"
