#!/usr/bin/env bash
# Installs what is missing, builds into build/ and opens the example head.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

exec build/bin/Vantor build/Resources/Examples/ExampleHead_Diffuse.png
