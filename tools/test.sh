#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test. The exit
# status is CTest's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# GUI and GL tests run on a virtual X server with Mesa's software renderer, so
# they behave the same on a headless CI machine as on a desktop. An inherited
# QT_QPA_PLATFORM (e.g. offscreen) would bypass that server and its GL.
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
cd build
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
