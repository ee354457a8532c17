#!/usr/bin/env bash
# Builds the core and command-line tests with sanitizers and runs them.
# Usage: scripts/sanitize.sh [address,undefined|thread]   (default address,undefined)
set -euo pipefail
cd "$(dirname "$0")/.."
san="${1:-address,undefined}"
dir="build-${san//,/-}"
BUILD_TYPE=Debug scripts/build.sh "$dir" -DQRT_SANITIZE="$san" -DQRT_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt is not built with ThreadSanitizer: its own locking is invisible to it.
export TSAN_OPTIONS=halt_on_error=1:ignore_noninstrumented_modules=1
ctest --test-dir "$dir" --output-on-failure -j2
