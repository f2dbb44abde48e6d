#!/usr/bin/env bash
# The written maps are the same bytes at one thread and at every thread: for a large set
# that runs alone with every map, and for small sets that run side by side.
#   thread_maps_test.sh <VantorCLI> <source dir>
set -euo pipefail
cli=$(realpath "$1") source=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

every=(-nSave -dSave -ndSave -noSave -aoSave -pSave -iSave -aSave)
shape=(-nSave -dSave -ndSave -noSave -aoSave)
run() { # <folder> <OMP_NUM_THREADS or empty for every thread>
  (
    cd "$1"
    if [[ -n $2 ]]; then export OMP_NUM_THREADS=$2; else unset OMP_NUM_THREADS; fi
    "$cli" -source ExampleHead_Diffuse.png "${every[@]}" >/dev/null 2>errors.txt &&
      "$cli" -source Hero_Diffuse.png -source Guard_Diffuse.png "${shape[@]}" \
        >/dev/null 2>>errors.txt
  ) || { cat "$1/errors.txt"; fail "run in $1 failed"; }
}
for threads in one all; do
  mkdir "$work/$threads"
  cp "$source"/resources/Examples/ExampleHead_{Top,Bottom,Left,Right,Front,Diffuse,Flow}.png \
     "$source"/examples/sprite-maps/art/*.png "$work/$threads/"
done
run "$work/one" 1
run "$work/all" ""

compare() { # <set> <suffix>...
  local set=$1
  shift
  for suffix in "$@"; do
    file=${set}_$suffix.png
    [[ -f $work/one/$file ]] || fail "$file not written"
    cmp "$work/one/$file" "$work/all/$file" || fail "$file differs between thread counts"
    count=$((count + 1))
  done
}
count=0
compare ExampleHead Normal Depth NormalDepth NormalOpacity AO Palette Index Aniso
compare Hero Normal Depth NormalDepth NormalOpacity AO
compare Guard Normal Depth NormalDepth NormalOpacity AO
echo "$count maps identical at 1 and $(nproc) threads"
