#!/usr/bin/env bash
# Vantor's command line: --help and --version answer without a display, a start with no
# display says so, an unknown option is refused before any window, and the window's X class is the one the desktop
# entry names, so a dock ties the window to its launcher.
#   window_command_line_test.sh <Vantor> <desktop file> <version> <on_display.sh>
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

# The window's class, looked up on the display this part is given (see the end).
if [[ $1 == --window ]]; then
  vantor=$2 desktop=$3
  wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  [[ -n $wmclass ]] || fail "the desktop entry names no StartupWMClass"
  env -u QT_QPA_PLATFORM "$vantor" >"$work/window.log" 2>&1 &
  pid=$!
  # xwininfo lists a window's WM_CLASS as ("instance" "class"). Waited for while the
  # program runs: a loaded machine (or a sanitizer build) may take long to show it. A
  # listing fails when a window it walks goes away meanwhile (Qt makes and drops some
  # while it starts); that is a listing without the window, not a failure.
  class=
  while [[ -z $class ]]; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/window.log"; fail "the window ended before it showed"; }
    sleep 0.2
    class=$(xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Vantor": ("[^"]*" "\([^"]*\)").*/\1/p' |
      head -1) || class=
  done
  [[ $class == "$wmclass" ]] || fail "window class $class, desktop entry's StartupWMClass $wmclass"
  echo "command line answered, window class $class matches the desktop entry"
  exit 0
fi

vantor=$1 desktop=$2 version=$3 on_display=$4

nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for flag in --help -h; do
  "${nodisplay[@]}" "$vantor" "$flag" >"$work/out" 2>"$work/err" || fail "$flag: exit $?"
  head -1 "$work/out" | grep -q '^Usage: Vantor ' || fail "$flag printed: $(head -3 "$work/out")"
  [[ ! -s $work/err ]] || fail "$flag wrote to standard error: $(cat "$work/err")"
done
[[ $("${nodisplay[@]}" "$vantor" --version) == "Vantor $version" ]] || fail "--version"

# With no display the window cannot open: said plainly, not Qt's abort.
status=0
"${nodisplay[@]}" "$vantor" "$work/Hero_Diffuse.png" >/dev/null 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "with no display: exit $status, $(cat "$work/err")"
grep -q "no display" "$work/err" || fail "with no display: $(cat "$work/err")"

status=0
QT_QPA_PLATFORM=offscreen "$vantor" --bogus >/dev/null 2>"$work/err" || status=$?
[[ $status -eq 2 ]] || fail "an unknown option gave exit $status"
grep -q "unknown option '--bogus'" "$work/err" || fail "unknown option: $(cat "$work/err")"

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xwininfo >/dev/null 2>&1; then
  echo "command line checked; the window's class needs Xvfb (xvfb) and xwininfo (x11-utils)"
  exit 0
fi
# On a display of its own: on a shared one other tests' windows come and go, and a
# listing of the tree that meets one just destroyed fails (BadWindow).
bash "$on_display" 1280x720 bash "${BASH_SOURCE[0]}" --window "$vantor" "$desktop"
