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
# The server picks a free display and names it once it accepts clients. It is waited
# for as long as it runs: a loaded machine may take its time to start it.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
until [[ -s $work/display ]]; do
  if ! kill -0 $server 2>/dev/null; then
    [[ -s $work/display ]] && break
    echo "Xvfb named no display:"
    cat "$work/xvfb.log"
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
