#!/usr/bin/env bash
# The VST 3 SDK's editor host on the bundle, on the X display of the caller (Xvfb):
#   editorhost.sh TOOLS BUNDLE OUT [WIDTHxHEIGHT]
# interns _XEMBED_INFO (the host refuses to start on a fresh server without it), starts the host,
# waits for the editor's window inside the host's, checks that it carries _XEMBED_INFO (and, when a
# size is given, that the editor's window has that size: the skin's editor, not the pane shown
# without one), writes the host window as OUT/editorhost.png, closes the host window as a window
# manager would and waits for the host to end. Fails when any step does, or when the host ends with
# a status other than 0.
set -uo pipefail
tools=$1 bundle=$2 out=$3 expected=${4:-}
here=$(dirname "$0")
"$tools/x-intern-atom" _XEMBED_INFO >/dev/null || { echo "x-intern-atom failed"; exit 1; }
"$tools/vst3-editorhost" "$bundle" >"$out/editorhost.txt" 2>&1 &
host=$!
editor=""
for _ in $(seq 1 300); do # up to 30 s
  editor=$(xdotool search --classname com.navo.Marlo.vst.window 2>/dev/null | head -1)
  [ -n "$editor" ] && break
  kill -0 "$host" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$editor" ]; then
  wait "$host"
  echo "vst3-editorhost: no editor window appeared (host status $?); its output:"
  sed 's/^/| /' "$out/editorhost.txt" | tail -20
  exit 1
fi
top=$(python3 "$here/x-window.py" toplevel "$editor")
sleep 2 # the editor paints on its first ticks
info=$(python3 "$here/x-window.py" xembed "$editor")
echo "vst3-editorhost: the editor window $(printf '0x%x' "$editor") in the host window $top: $info"
failed=0
echo "$info" | grep -q "_XEMBED_INFO 0 1" || { echo "vst3-editorhost: the editor window lacks _XEMBED_INFO 0 1"; failed=1; }
if [ -n "$expected" ]; then
  size=$(python3 "$here/x-window.py" size "$editor")
  if [ "$size" = "$expected" ]; then
    echo "vst3-editorhost: the editor window is $size, the skin's editor"
  else
    echo "vst3-editorhost: the editor window is ${size:-of no size}, not the skin's $expected" \
      "(the pane shown without the skin is 600x400)"
    failed=1
  fi
fi
python3 "$here/x-window.py" shot "$top" "$out/editorhost.png" | sed 's/^/vst3-editorhost: the host window as /'
python3 "$here/x-window.py" close "$top"
status=0
for _ in $(seq 1 100); do kill -0 "$host" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$host" 2>/dev/null; then
  echo "vst3-editorhost: still running 10 s after its window was closed"
  kill "$host"
  failed=1
fi
wait "$host" || status=$?
echo "vst3-editorhost: closed, status $status"
[ "$status" -eq 0 ] || failed=1
if grep -a -q -i 'AddressSanitizer\|malloc()\|double free\|corrupt' "$out/editorhost.txt"; then
  echo "vst3-editorhost: the host's output shows a memory fault"
  failed=1
fi
exit $failed
