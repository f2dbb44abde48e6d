#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (clang) and runs every test there. The first finding stops the
# test that made it, so the run fails. The exit status is CTest's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/sanitizers/env.sh

CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOR_SANITIZE=ON -DVANTOR_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"

# Same virtual X server (kept from resetting) and Mesa software GL as the normal
# run (tools/test.sh).
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM
cd build-asan
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$(nproc)"
