#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang) and runs each one, starting
# from its seed corpus in fuzz/corpus/<target>/, for a share of FUZZ_SECONDS
# (default 60 in all). A crash, leak, sanitizer finding or hang fails the run and
# prints the input that caused it (hex and base64) here in the log.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/sanitizers/env.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOR_BUILD_FUZZ=ON -DVANTOR_BUILD_TESTS=OFF -DVANTOR_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)" --target vantor_fuzz

targets=()
for dir in fuzz/corpus/*/; do
  targets+=("$(basename "$dir")")
done
total=${FUZZ_SECONDS:-60}
each=$((total / ${#targets[@]}))
((each < 5)) && each=5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  binary=build-fuzz/bin/$target
  if [[ ! -x $binary ]]; then
    echo "fuzz: $target has a corpus but no fuzz target was built" >&2
    status=1
    continue
  fi
  # New inputs go to a scratch corpus (listed first); the committed seeds stay as they are.
  mkdir -p "$work/$target/corpus" "$work/$target/found"
  echo "fuzz: $target for ${each}s"
  if ! "$binary" -max_total_time="$each" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$target/found/" "$work/$target/corpus" "fuzz/corpus/$target" \
    >"$work/$target/log" 2>&1; then
    status=1
    echo "fuzz: $target FAILED; the end of its log:" >&2
    tail -n 60 "$work/$target/log" >&2
  fi
  for input in "$work/$target/found"/*; do
    [[ -e $input ]] || continue
    status=1
    echo "fuzz: $target input that failed ($(basename "$input"), $(stat -c %s "$input") bytes):" >&2
    echo "hex:" >&2
    xxd "$input" | head -n 64 >&2
    echo "base64:" >&2
    base64 -w 76 "$input" | head -n 40 >&2
  done
  grep -E '^stat::number_of_executed_units' "$work/$target/log" || true
done
exit $status
