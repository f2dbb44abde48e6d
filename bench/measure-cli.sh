#!/usr/bin/env bash
# Whole-process timings of VantorCLI: wall and CPU seconds (medians), peak memory,
# on generated sets of four 8-bit RGBA lighting profiles.
#   bench/measure-cli.sh [path/to/VantorCLI] [runs]
# The set maker is taken from the build tree beside this script. Needs stress-ng
# for the loaded-machine lines (tools/install-deps.sh installs it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${1:-$here/build/bin/VantorCLI}"
runs="${2:-5}"
# A run on a loaded machine can take minutes with spinning workers: once, with a cap.
load_runs="${LOAD_RUNS:-1}"
load_cap="${LOAD_CAP:-300}"
maker="$here/build/bin/vantor_make_bench_sets"
cores="$(nproc)"
work="$(mktemp -d)"
trap 'kill "${stress_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

"$maker" "$work/s1024" 1024 1
"$maker" "$work/s4096" 4096 1
"$maker" "$work/s64" 64 300
small_args=()
for n in $(seq 0 299); do small_args+=(-source "$work/s64/Set${n}_Left.png"); done

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# Runs the command `runs` times; prints "wall cpu peakMB" as medians.
measure() {
    local log="$work/times" i
    : >"$log"
    for ((i = 0; i < runs; ++i)); do
        /usr/bin/time -f "%e %U %S %M" -o "$log.one" "$@" >/dev/null 2>&1 || true
        tail -n 1 "$log.one" >>"$log"
    done
    local wall cpu mem
    wall=$(awk '{print $1}' "$log" | median)
    cpu=$(awk '{print $2 + $3}' "$log" | median)
    mem=$(awk '{print $4 / 1024}' "$log" | median)
    printf '%8.2f %8.2f %8.0f\n' "$wall" "$cpu" "$mem"
}

line() { printf '%-52s' "$1"; shift; measure "$@"; }

echo "VantorCLI: $cli, $cores cores, medians of $runs"
printf '%-52s%8s %8s %8s\n' "work" "wall s" "cpu s" "peak MB"
line "1024^2 -nSave" "$cli" -source "$work/s1024/Set0_Left.png" -nSave
line "1024^2 -nSave -dSave -aoSave" "$cli" -source "$work/s1024/Set0_Left.png" -nSave -dSave -aoSave
# Leaves _Normal and _Depth beside the inputs, as a second run by a user finds them.
"$cli" -source "$work/s4096/Set0_Left.png" -nSave -dSave -aoSave >/dev/null 2>&1
line "4096^2 -nSave -dSave -aoSave (maps present)" "$cli" -source "$work/s4096/Set0_Left.png" -nSave -dSave -aoSave
line "300 x 64^2 -nSave -dSave -aoSave" "$cli" "${small_args[@]}" -nSave -dSave -aoSave
line "300 x 64^2, OMP_NUM_THREADS=1" env OMP_NUM_THREADS=1 "$cli" "${small_args[@]}" -nSave -dSave -aoSave

if command -v stress-ng >/dev/null 2>&1; then
    stress-ng --cpu "$cores" --quiet &
    stress_pid=$!
    sleep 1
    runs="$load_runs"
    line "300 x 64^2, under stress-ng --cpu $cores" timeout "$load_cap" "$cli" "${small_args[@]}" -nSave -dSave -aoSave
    line "300 x 64^2, OMP_NUM_THREADS=1, under load" env OMP_NUM_THREADS=1 timeout "$load_cap" "$cli" "${small_args[@]}" -nSave -dSave -aoSave
    kill "$stress_pid"
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=
else
    echo "stress-ng not installed: loaded-machine lines skipped"
fi

# Peak memory per pixel at 4096² (example set scaled): bench/measure-memory.sh.
if command -v convert >/dev/null 2>&1; then
    RUNS="$runs" "$here/bench/measure-memory.sh" "$cli"
fi
