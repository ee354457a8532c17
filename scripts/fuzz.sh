#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60 s, both targets)
# Corpora live in fuzz-build/corpus/<target>; crashes are written to fuzz-build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz
seconds="${1:-60}"
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_frame_parser fuzz_preset_reader)

# The core library gets the same instrumentation as the targets (the fuzzer's own
# runtime is linked only into the targets).
CC=clang CXX=clang++ cmake -S . -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQRT_BUILD_FUZZ=ON -DQRT_BUILD_TESTS=OFF -DQRT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION" >/dev/null
cmake --build fuzz-build -j2 --target "${targets[@]}"

# Seed the preset reader with real files written by the command line.
mkdir -p fuzz-build/corpus/fuzz_preset_reader fuzz-build/corpus/fuzz_frame_parser
if [[ " ${targets[*]} " == *" fuzz_preset_reader "* ]]; then
  cmake --build fuzz-build -j2 --target qrt812 >/dev/null
  fuzz-build/src/qrt812 file new fuzz-build/corpus/fuzz_preset_reader/seed.jib
fi

# A read request and its answer, chunked by 7 bytes (the first byte picks the chunk size).
printf '\x06\x80\x05\x06\x00\x00\x13\xc5\x80\x07\x06\x00\x00\x0f\xff\xcf\x56' \
  > fuzz-build/corpus/fuzz_frame_parser/seed

for t in "${targets[@]}"; do
  echo "== $t for ${seconds}s"
  (cd fuzz-build && "./fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 "corpus/$t" 2>&1 \
     | grep -E 'stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY|Done' || true)
done
