#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the qrt812 companion: on a sample mode
# file that holds the amplifier's default settings, then on the amplifier (the simulated
# one when no amplifier is plugged in).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
sample="build/sample.jib"
build/src/qrt812 file new "$sample"
build/src/qrt812 file info "$sample"
echo
echo "Output 0 response (first rows of build/response.csv):"
build/src/qrt812 response "$sample" --channel 0 > build/response.csv
head -n 5 build/response.csv

echo
if ! build/src/qrt812 devices | head -n 1 | grep -q 'USB HID (0)'; then
  transport=--hid
else
  echo "No amplifier on USB: using the simulated amplifier."
  transport=--simulate
fi
build/src/qrt812 "$transport" modes
