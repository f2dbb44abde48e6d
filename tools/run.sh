#!/usr/bin/env bash
# Installs what is missing, builds into build/ and opens the example head.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

examples=build/Resources/Examples
diffuse=$examples/ExampleHead_Diffuse.png

if [[ -x build/bin/Vantor ]]; then
  exec build/bin/Vantor "$diffuse"
fi

# No main window yet: process the example set with the batch tool instead.
maps=("$examples/ExampleHead_Normal.png" "$examples/ExampleHead_NormalOpacity.png")
rm -f "${maps[@]}"  # so a stale map from an earlier run cannot pass for output
build/bin/VantorCLI -source "$diffuse" -nFlatFix -nSave -noSave
for map in "${maps[@]}"; do
  if [[ ! -f $map ]]; then
    echo "run: VantorCLI did not write $map" >&2
    exit 1
  fi
  echo "Wrote $PWD/$map"
done
