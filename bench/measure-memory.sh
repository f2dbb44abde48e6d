#!/usr/bin/env bash
# Peak resident memory of VantorCLI per pixel on the example set scaled to 4096², above
# the same process's peak on the set scaled to 64² (its baseline), medians of runs: the
# set as it comes, and the full set an artist has, with the normal, depth and occlusion
# maps of an earlier run beside it.
# Outputs are compared between the binaries given: the same bytes, or else the same
# pixels in the same PNG colour type.
#   bench/measure-memory.sh [VantorCLI ...]   (RUNS=3 by default; needs ImageMagick)
# Several binaries are run in turns, so a busy machine affects them alike.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -gt 0 ] || set -- "$here/build/bin/VantorCLI"
runs="${RUNS:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for size in 64 4096; do
    mkdir -p "$work/set$size"
    for f in "$here"/resources/Examples/ExampleHead_*.png; do
        convert "$f" -filter point -resize "${size}x${size}" "$work/set$size/$(basename "$f")"
    done
    cp -r "$work/set$size" "$work/full$size"
    "$1" -source "$work/full$size/ExampleHead_Left.png" -nSave -dSave -aoSave >/dev/null 2>&1
done

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# Peak kB of one run of binary $1 on set $2 with the remaining flags; its maps are left
# in $work/out-<n> (n: the binary's place in the list).
peak() {
    local cli="$1" set="$2" out="$3"
    shift 3
    rm -rf "$out"
    cp -r "$work/$set" "$out"
    /usr/bin/time -f "%M" -o "$work/kb" "$cli" -source "$out/ExampleHead_Left.png" "$@" \
        >/dev/null 2>&1
    cat "$work/kb"
}

pixels=$((4096 * 4096))
for kind in set full; do
for flags in "-nSave" "-nSave -dSave -aoSave"; do
    declare -A logs=()
    for ((r = 0; r < runs; ++r)); do
        n=0
        for cli in "$@"; do
            # shellcheck disable=SC2086
            base=$(peak "$cli" "${kind}64" "$work/small-$n" $flags)
            # shellcheck disable=SC2086
            big=$(peak "$cli" "${kind}4096" "$work/out-$n" $flags)
            logs[$n]+="$base $big"$'\n'
            n=$((n + 1))
        done
    done
    n=0
    for cli in "$@"; do
        base=$(printf '%s' "${logs[$n]}" | awk 'NF {print $1}' | median)
        big=$(printf '%s' "${logs[$n]}" | awk 'NF {print $2}' | median)
        awk -v c="$cli" -v k="$kind" -v f="$flags" -v b="$base" -v p="$big" -v px="$pixels" \
            'BEGIN {printf "%-40s %-4s %-22s peak %6.0f MB  baseline %4.0f MB  %5.1f B/px\n", c, k, f, p / 1024, b / 1024, (p - b) * 1024 / px}'
        if [ "$n" -gt 0 ]; then
            for map in "$work"/out-0/*_{Normal,Depth,AO}.png; do
                [ -e "$map" ] || continue
                other="$work/out-$n/$(basename "$map")"
                cmp -s "$map" "$other" && continue
                # Another compressor writes other bytes: the pixels and the colour type
                # (byte 25) must still be the same.
                differing=$(compare -metric AE "$map" "$other" null: 2>&1 || true)
                if [ "$differing" != 0 ] ||
                    [ "$(od -An -tu1 -j25 -N1 "$map")" != "$(od -An -tu1 -j25 -N1 "$other")" ]; then
                    echo "  $(basename "$map") differs from the first binary's"
                fi
            done
        fi
        n=$((n + 1))
    done
    unset logs
done
done
