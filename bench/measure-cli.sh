#!/usr/bin/env bash
# Whole-process timings of VantorCLI: wall and CPU seconds (medians), peak memory.
#   bench/measure-cli.sh [path/to/VantorCLI] [runs]
# With BEFORE=path/to/an/older/VantorCLI every line is also run with that binary, the
# two taking turns run by run, so a machine whose load changes affects both alike.
# Every run starts with no maps beside its inputs, as a user's first run does.
# With BENCH=1 the generators alone are timed in the same session, by vantor_bench from
# beside the binary (BM_GeneratorSum/1024, BM_LiveChain/1024), taking turns likewise,
# and the whole example-set run is set against BM_GeneratorSum/1024 round by round.
# The set makers are taken from the build tree beside this script. Needs stress-ng for
# the loaded-machine lines (tools/install-deps.sh installs it); LOAD=0 skips them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${1:-$here/build/bin/VantorCLI}"
runs="${2:-5}"
before="${BEFORE:-}"
load="${LOAD:-1}"
load_runs="${LOAD_RUNS:-3}"
# A run on a loaded machine could once take minutes with spinning workers: capped.
load_cap="${LOAD_CAP:-300}"
maker="$here/build/bin/vantor_make_bench_sets"
scaler="$here/build/bin/vantor_scale_set"
cores="$(nproc)"
work="$(mktemp -d)"
trap 'kill "${stress_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

"$maker" "$work/s1024" 1024 1
"$maker" "$work/s64" 64 300
for n in $(seq 0 15); do "$maker" "$work/s512-$n" 512 1; done
"$scaler" "$here/resources/Examples" "$work/ex1024" 1024
small_args=()
for n in $(seq 0 299); do small_args+=(-source "$work/s64/Set${n}_Left.png"); done

export work
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# last_maps says what becomes of the last run's maps before a run: "deleted" (a first
# run), "aside" (moved into a folder of their own, a first run too) or "kept" (written
# again over them). ext4 without a journal gives a new file no inode freed in the last
# 30 s while others are free, and scans past every one under a lock shared by all
# threads: hundreds of maps deleted just before slow the next run's file creation down,
# and so do the maps a run replaces, as it frees them.
last_maps=deleted
clean() {
    case "$last_maps" in
    kept) ;;
    aside)
        local gone="$work/aside/$(date +%s%N)"
        mkdir -p "$gone"
        find "$work" -path "$work/aside" -prune -o \( -name '*_Normal.png' -o -name '*_Depth.png' \
            -o -name '*_AO.png' \) -print | xargs -r mv -t "$gone"
        ;;
    *)
        find "$work" -name '*_Normal.png' -o -name '*_Depth.png' -o -name '*_AO.png' | xargs -r rm -f
        deleted_at="$(date +%s)"
        ;;
    esac
}
deleted_at=0
# Until no inode deleted by a run before is recent any more.
settle() {
    local left=$((deleted_at + 31 - $(date +%s)))
    if ((left > 0)); then sleep "$left"; fi
}

# Sixteen processes at once, each on a 512^2 set of its own.
sixteen() {
    local binary="$1" n
    shift
    for n in $(seq 0 15); do
        "$@" "$binary" -source "$work/s512-$n/Set0_Left.png" -nSave -dSave -aoSave >/dev/null 2>&1 &
    done
    wait
}
export -f sixteen

# One run of a line: "wall cpu peakMB".
once() {
    clean
    # Wall time to the microsecond: /usr/bin/time gives hundredths of a second.
    local start end
    start="$(date +%s.%N)"
    /usr/bin/time -f "%e %U %S %M" -o "$work/one" "$@" >/dev/null 2>&1 || true
    end="$(date +%s.%N)"
    tail -n 1 "$work/one" | awk -v s="$start" -v e="$end" '{printf "%.4f %s %s\n", e - s, $2 + $3, $4 / 1024}'
}

summary() {
    local log="$1"
    printf '%7.3f %7.2f %6.0f' "$(awk '{print $1}' "$log" | median)" \
        "$(awk '{print $2}' "$log" | median)" "$(awk '{print $3}' "$log" | median)"
}

# line <label> <rounds> <command with @CLI@ for the binary...>
line() {
    local label="$1" rounds="$2" i b
    shift 2
    local binaries=("$cli")
    [[ -n "$before" ]] && binaries=("$before" "$cli")
    for b in "${!binaries[@]}"; do : >"$work/log$b"; done
    for ((i = 0; i < rounds; ++i)); do
        for b in "${!binaries[@]}"; do
            once "${@//@CLI@/${binaries[$b]}}" >>"$work/log$b"
        done
    done
    printf '%-46s' "$label"
    for b in "${!binaries[@]}"; do
        summary "$work/log$b"
        printf '   '
    done
    echo
}
whole="example set 1024^2 -nSave -dSave -aoSave"

lines() {
    local rounds="$1" capped=()
    [[ "$rounds" != "$runs" ]] && capped=(timeout "$load_cap")
    local one=(env OMP_NUM_THREADS=1)
    line "1024^2 -nSave" "$rounds" "${capped[@]}" @CLI@ -source "$work/s1024/Set0_Left.png" -nSave
    line "1024^2 -nSave -dSave -aoSave" "$rounds" "${capped[@]}" @CLI@ -source "$work/s1024/Set0_Left.png" -nSave -dSave -aoSave
    line "  the same, one thread" "$rounds" "${capped[@]}" "${one[@]}" @CLI@ -source "$work/s1024/Set0_Left.png" -nSave -dSave -aoSave
    line "$whole" "$rounds" "${capped[@]}" @CLI@ -source "$work/ex1024/ExampleHead_Left.png" -nSave -dSave -aoSave
    line "300 x 64^2 -nSave -dSave -aoSave" "$rounds" "${capped[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    line "  the same, one thread" "$rounds" "${capped[@]}" "${one[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    settle
    last_maps=aside
    line "  the same, last maps moved aside" "$rounds" "${capped[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    line "  the same, one thread" "$rounds" "${capped[@]}" "${one[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    last_maps=kept
    line "  the same, over the last run's maps" "$rounds" "${capped[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    line "  the same, one thread" "$rounds" "${capped[@]}" "${one[@]}" @CLI@ "${small_args[@]}" -nSave -dSave -aoSave
    last_maps=deleted
    line "16 processes x 512^2 -nSave -dSave -aoSave" "$rounds" bash -c 'sixteen "$@"' - @CLI@ "${capped[@]}"
    line "  the same, one thread each" "$rounds" bash -c 'sixteen "$@"' - @CLI@ "${capped[@]}" "${one[@]}"
}

echo "VantorCLI: $cli${before:+, before: $before}, $cores cores, medians of $runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-46s' "work"
for b in ${before:+before} after; do printf '%7s %7s %6s   ' "wall s" "cpu s" "MB"; done
echo
lines "$runs"
if [[ "${FULL:-0}" == 1 ]]; then
    "$maker" "$work/s4096" 4096 1
    "$cli" -source "$work/s4096/Set0_Left.png" -nSave -dSave -aoSave >/dev/null 2>&1
    line "4096^2 -nSave -dSave -aoSave" "$runs" @CLI@ -source "$work/s4096/Set0_Left.png" -nSave -dSave -aoSave
fi

if [[ "$load" == 1 ]] && command -v stress-ng >/dev/null 2>&1; then
    stress-ng --cpu "$cores" --quiet &
    stress_pid=$!
    sleep 1
    echo "beside stress-ng --cpu $cores, medians of $load_runs"
    lines "$load_runs"
    kill "$stress_pid"
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=
elif [[ "$load" == 1 ]]; then
    echo "stress-ng not installed: loaded-machine lines skipped"
fi

# The benchmarks beside each binary, in turns: "name median-ms" per round, then medians.
# Each round also runs the whole example-set line once per binary, right before its
# benchmarks, so the ratio of the two is taken under the same load.
if [[ "${BENCH:-0}" == 1 ]]; then
    binaries=("$cli")
    [[ -n "$before" ]] && binaries=("$before" "$cli")
    for b in "${!binaries[@]}"; do : >"$work/bench$b"; : >"$work/whole$b"; done
    for ((i = 0; i < runs; ++i)); do
        for b in "${!binaries[@]}"; do
            once "${binaries[$b]}" -source "$work/ex1024/ExampleHead_Left.png" -nSave -dSave \
                -aoSave | awk '{print $1}' >>"$work/whole$b"
            "$(dirname "${binaries[$b]}")/vantor_bench" \
                --benchmark_filter='BM_(GeneratorSum|LiveChain)/1024/' \
                --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
                --benchmark_format=csv 2>/dev/null |
                awk -F, '/_median"/ {gsub(/"/, "", $1); print $1, $3}' >>"$work/bench$b"
        done
    done
    # The live drag at 2048² in rounds of its own: a long benchmark just before a whole
    # run slows that run down.
    for ((i = 0; i < runs; ++i)); do
        for b in "${!binaries[@]}"; do
            "$(dirname "${binaries[$b]}")/vantor_bench" \
                --benchmark_filter='BM_(GeneratorSum|LiveDragStep)/2048/' \
                --benchmark_enable_random_interleaving=true \
                --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
                --benchmark_format=csv 2>/dev/null |
                awk -F, '/_median"/ {gsub(/"/, "", $1); print $1, $3}' >>"$work/bench$b"
        done
    done
    echo "vantor_bench, medians over $runs rounds of medians of 3 (ms)"
    for name in BM_GeneratorSum/1024/real_time_median BM_LiveChain/1024/real_time_median \
        BM_GeneratorSum/2048/real_time_median BM_LiveDragStep/2048/manual_time_median; do
        printf '%-46s' "${name%/*_time_median}"
        for b in "${!binaries[@]}"; do
            printf '%7.1f   ' "$(awk -v n="$name" '$1 == n {print $2}' "$work/bench$b" | median)"
        done
        echo
    done
    # A live drag's step at 2048² against a full chain in the same rounds.
    printf '%-46s' "  BM_LiveDragStep/2048 / BM_GeneratorSum/2048"
    for b in "${!binaries[@]}"; do
        step="$(awk '$1 == "BM_LiveDragStep/2048/manual_time_median" {print $2}' "$work/bench$b" | median)"
        sum="$(awk '$1 == "BM_GeneratorSum/2048/real_time_median" {print $2}' "$work/bench$b" | median)"
        if [[ -n "$step" ]]; then
            printf '%7.2f   ' "$(awk -v s="$step" -v g="$sum" 'BEGIN {print s / g}')"
        else
            printf '%7s   ' "-"
        fi
    done
    echo
    printf '%-46s' "$whole (ms)"
    for b in "${!binaries[@]}"; do
        printf '%7.1f   ' "$(awk '{print $1 * 1000}' "$work/whole$b" | median)"
    done
    echo
    printf '%-46s' "  the same / BM_GeneratorSum/1024"
    for b in "${!binaries[@]}"; do
        sum="$(awk '$1 == "BM_GeneratorSum/1024/real_time_median" {print $2}' "$work/bench$b" | median)"
        printf '%7.2f   ' "$(awk -v w="$(awk '{print $1}' "$work/whole$b" | median)" -v g="$sum" \
            'BEGIN {print w * 1000 / g}')"
    done
    echo
fi

# Peak memory per pixel at 4096² (example set scaled): bench/measure-memory.sh.
if command -v convert >/dev/null 2>&1; then
    RUNS="$runs" "$here/bench/measure-memory.sh" "$cli"
fi
