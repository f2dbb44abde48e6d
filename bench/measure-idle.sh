#!/usr/bin/env bash
# CPU an untouched window uses: the window is opened on the example head under an X
# server of its own, left alone until its first frames are drawn, then its CPU time
# (user + system, every thread, the GL driver's included) is read over a while.
#   bench/measure-idle.sh [path/to/Vantor ...]   (SECONDS_IDLE=30, SETTLE=5, RUNS=1)
# Several binaries take turns, run by run. Needs Xvfb; renders with Mesa's software GL.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$here/build/bin/Vantor"
idle="${SECONDS_IDLE:-30}"
settle="${SETTLE:-5}"
runs="${RUNS:-1}"
ticks="$(getconf CLK_TCK)"

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

# utime + stime of a process, in clock ticks, from /proc/<pid>/stat (after the name).
cpu_ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$1/stat"; }

for ((r = 0; r < runs; ++r)); do
    for binary in "$@"; do
        resources="$(dirname "$binary")/../Resources"
        DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
            "$binary" "$resources/Examples/ExampleHead_Diffuse.png" >/dev/null 2>&1 &
        app=$!
        sleep "$settle"
        start="$(cpu_ticks "$app")"
        sleep "$idle"
        end="$(cpu_ticks "$app")"
        kill "$app"
        wait "$app" 2>/dev/null || true
        app=
        awk -v b="$binary" -v s="$start" -v e="$end" -v t="$ticks" -v i="$idle" \
            'BEGIN {printf "%-50s %6.2f CPU-s in %d s idle: %6.2f %% of one core\n", b, (e - s) / t, i, 100 * (e - s) / t / i}'
    done
done
