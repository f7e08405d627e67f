#!/usr/bin/env bash
# install_modules (tools/install/install.sh) with a fake build tree in a temporary home: the bundle
# in ~/.vst3, the module in ~/.vst and a link to it in ~/.lxvst; installing again replaces both
# files and keeps the link, and an old copy in ~/.lxvst gives way to the link.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../install.sh
. "$here/../install.sh"
work=$(mktemp -d /tmp/px-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1" >&2; failed=1; fi
}
build() { # build VERSION: a fake build tree holding the text VERSION in both modules
  mkdir -p "$work/build/Marlo.vst3/Contents/x86_64-linux" "$work/build/vst"
  echo "$1" >"$work/build/Marlo.vst3/Contents/x86_64-linux/Marlo.so"
  echo "$1" >"$work/build/vst/Marlo.so"
}
home=$work/home
mkdir -p "$home/.lxvst"
echo "an old copy" >"$home/.lxvst/Marlo.so"

build one
install_modules "$work/build" "$home" >/dev/null
check "the bundle is in ~/.vst3" grep -qx one "$home/.vst3/Marlo.vst3/Contents/x86_64-linux/Marlo.so"
check "the module is in ~/.vst" grep -qx one "$home/.vst/Marlo.so"
check "~/.lxvst holds a link in place of the old copy" test -L "$home/.lxvst/Marlo.so"
check "the link leads to the module in ~/.vst" \
  test "$(readlink -f "$home/.lxvst/Marlo.so")" = "$(readlink -f "$home/.vst/Marlo.so")"

build two
install_modules "$work/build" "$home" >/dev/null
check "a second install replaces the bundle" grep -qx two "$home/.vst3/Marlo.vst3/Contents/x86_64-linux/Marlo.so"
check "a second install replaces the module, seen through the link" grep -qx two "$home/.lxvst/Marlo.so"
check "the link stays a link" test -L "$home/.lxvst/Marlo.so"
check "no temporary file is left" test -z "$(find "$home" -name '*.new')"

rm "$work/build/vst/Marlo.so"
check "a tree without the VST 2.4 module installs nothing" \
  bash -c ". '$here/../install.sh'; ! install_modules '$work/build' '$work/other' 2>/dev/null && ! test -e '$work/other'"
exit "$failed"
