#!/usr/bin/env bash
# Keeps one client connected to $DISPLAY until the test run that started this script
# (its parent, ctest) ends. An X server started without -noreset, as a plain xvfb-run
# starts it, resets whenever its last client leaves, and a test connecting during the
# reset is refused: Qt's "could not connect to display" and abort, an xwininfo error.
# Parallel tests each connect for a moment, so without a client of the run's own that
# happens now and then.
set -euo pipefail
run=$PPID
if [[ -z ${DISPLAY:-} ]]; then
  echo "no X display to hold"
  exit 0
fi
if ! command -v xprop >/dev/null 2>&1; then
  echo "xprop (x11-utils) missing: the display may reset between tests"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# xprop prints the (absent) property as soon as it is connected, then waits for a change
# that never comes. Its own first connection can meet a reset too, hence the tries.
for try in 1 2 3 4 5; do
  rm -f "$work/ready"
  setsid bash -c '
    xprop -root -spy _VANTOR_TEST_RUN >"$1" 2>&1 &
    client=$!
    while kill -0 "$2" 2>/dev/null && kill -0 $client 2>/dev/null; do sleep 1; done
    kill $client 2>/dev/null' hold "$work/ready" "$run" </dev/null >/dev/null 2>&1 &
  holder=$!
  until [[ -s $work/ready ]]; do
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.05
  done
  if grep -q "_VANTOR_TEST_RUN" "$work/ready" 2>/dev/null && kill -0 "$holder" 2>/dev/null; then
    echo "display $DISPLAY held until the test run ends"
    exit 0
  fi
  echo "try $try: $(cat "$work/ready" 2>/dev/null)"
  sleep 0.2
done
# A display that cannot be reached at all is each test's to report: the tests that need
# none still run.
echo "display $DISPLAY cannot be reached: not held"
exit 0
