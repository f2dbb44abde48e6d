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
# -noreset: by default the server resets whenever its last client leaves, and a
# test connecting during that reset is refused ("could not connect to display");
# on a loaded machine with few parallel tests that happens now and then.
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
cd build
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$(nproc)"
