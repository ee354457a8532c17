#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the QRT812-XE console: on the amplifier
# when one is plugged in over USB, otherwise on the simulated amplifier. Without a display
# the console runs under a virtual X server, saves a screenshot and exits.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build

args=()
if build/src/qrt812 devices | head -n 1 | grep -q 'USB HID (0)'; then
  echo "No amplifier on USB: starting on the simulated amplifier."
  args+=(--simulate)
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/src/gui/qrt812-console "${args[@]}" "$@"
fi
echo "No display: running headless and saving build/console.png."
xvfb-run -a -s "-screen 0 1280x800x24" build/src/gui/qrt812-console "${args[@]}" --screenshot build/console.png "$@"
echo "Saved build/console.png"
