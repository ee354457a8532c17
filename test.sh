#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test, then the core
# and command-line tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DQRT_WERROR=ON
ctest --test-dir build --output-on-failure -j2
scripts/sanitize.sh address,undefined
echo "test.sh: all tests passed"
