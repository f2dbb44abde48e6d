#!/usr/bin/env bash
# Runs a program on an X display of its own, of the given size and with no window
# manager, through Qt's xcb platform: a window then starts as on an artist's screen of
# that size, with the display's fonts.
#   on_display.sh <width>x<height> <program> [<argument>...]
set -euo pipefail
size=$1
shift
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb not installed (xvfb)"
  exit 77
fi
work=$(mktemp -d)
# The server picks a free display and names it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  kill -0 $server 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb named no display"; exit 1; }
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
