#!/usr/bin/env bash
# Runs a test program on an X display of its own under a window manager, so that the keys and
# clicks it sends through the X server reach the program's windows as a user's do.
# Usage: ventanas_reales.sh <program> [args...]. Exits 77 (skipped) when no X server can start.
set -u
for p in Xvfb openbox xdotool; do
  command -v "$p" >/dev/null || { echo "skipped: $p is not installed (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "skipped: no X server could be started"
  cat "$work/xvfb.log"
  exit 77
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
openbox --sm-disable --startup "touch $work/wm" >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 200); do
  [ -e "$work/wm" ] && break
  sleep 0.05
done
[ -e "$work/wm" ] || { echo "the window manager did not start"; cat "$work/wm.log"; exit 1; }
QT_QPA_PLATFORM=xcb "$@"
