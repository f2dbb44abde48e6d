#!/usr/bin/env bash
# Maps from one picture, whole processes side by side with the peer (Laigter) on the
# same picture, in turns: VantorCLI's line for a set with only a diffuse map (normal,
# depth, AO and specular) against Laigter's own maps of it (-n -c -o -p).
#
#   bench/measure-peer.sh [picture.png] [pairs] [VantorCLI] [laigter]
#
# Prints each pair's wall times and the medians and their ratio. Laigter needs its Qt 6
# libraries (see its README); the picture defaults to the example head's diffuse map.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
picture=${1:-$here/resources/Examples/ExampleHead_Diffuse.png}
pairs=${2:-9}
vantor=${3:-$here/build/bin/VantorCLI}
laigter=${4:-/work/shared/peer/laigter}
for tool in "$vantor" "$laigter"; do
  [[ -x $tool ]] || { echo "not found: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/v" "$work/l"
cp "$picture" "$work/v/Sprite_Diffuse.png"
cp "$picture" "$work/l/Sprite_Diffuse.png"

seconds() { # command... : wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: >"$work/vantor.txt"
: >"$work/laigter.txt"
printf '%-6s %10s %10s\n' pair vantor laigter
for ((i = 1; i <= pairs; i++)); do
  # Alternate which goes first, so neither always meets a warm or a busy machine.
  if ((i % 2)); then
    v=$(seconds "$vantor" -source "$work/v/Sprite_Diffuse.png" -nSave -dSave -aoSave -sSave)
    l=$(seconds env QT_QPA_PLATFORM=offscreen "$laigter" --no-gui -d "$work/l/Sprite_Diffuse.png" -n -c -o -p)
  else
    l=$(seconds env QT_QPA_PLATFORM=offscreen "$laigter" --no-gui -d "$work/l/Sprite_Diffuse.png" -n -c -o -p)
    v=$(seconds "$vantor" -source "$work/v/Sprite_Diffuse.png" -nSave -dSave -aoSave -sSave)
  fi
  echo "$v" >>"$work/vantor.txt"
  echo "$l" >>"$work/laigter.txt"
  printf '%-6s %10.3f %10.3f\n' "$i" "$v" "$l"
done
for map in Normal Depth AO Specular; do
  [[ -s $work/v/Sprite_$map.png ]] || { echo "VantorCLI wrote no $map map" >&2; exit 1; }
done
ls "$work/l"/Sprite_Diffuse_?.png >/dev/null 2>&1 || { echo "Laigter wrote no maps" >&2; exit 1; }
vm=$(median <"$work/vantor.txt")
lm=$(median <"$work/laigter.txt")
printf 'median %10.3f %10.3f   ratio %.3f  (load %s)\n' "$vm" "$lm" "$(echo "$vm / $lm" | bc -l)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
