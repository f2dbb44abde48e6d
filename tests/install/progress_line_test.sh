#!/usr/bin/env bash
# A run over several sets shows its progress line on standard error only when that is
# a terminal; standard output is the same either way.
#   progress_line_test.sh <VantorCLI> <source dir>
set -euo pipefail
cli=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v script >/dev/null 2>&1; then
  echo "skipped: script (util-linux) not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each run in a copy of its own: maps a run left behind would be loaded by the next.
mkdir "$work/piped" "$work/tty"
cp "$source"/examples/sprite-maps/art/*.png "$work/piped/"
cp "$source"/examples/sprite-maps/art/*.png "$work/tty/"
sets=(-source Hero_Diffuse.png -source Guard_Diffuse.png)

cd "$work/piped"
"$cli" "${sets[@]}" -nSave >../piped.out 2>../piped.err || fail "piped run"
cd "$work"
if grep -q $'\r\|sets done' piped.err; then fail "progress shown on a pipe"; fi

# script gives the tool a terminal; its standard output still goes to a file.
(cd tty && script -qec "'$cli' ${sets[*]} -nSave >../tty.out" ../tty.log >/dev/null) ||
  fail "terminal run"
grep -q "VantorCLI: 0 of 2 sets done, [0-9]*:[0-9][0-9], at work: Hero_Diffuse.png" tty.log ||
  { cat -v tty.log; fail "no progress line on the terminal"; }
grep -q "2 of 2 sets done" tty.log || { cat -v tty.log; fail "no final count"; }
cmp piped.out tty.out || fail "standard output differs on a terminal"
echo "progress only on a terminal"
