#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when a
# display is there, otherwise the headless autopilot demo, which prints its progress.
# Extra arguments go to bayline.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target bayline

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/bayline "$@"
else
  echo "No display found: running the headless autopilot demo (60 s of game time)."
  exec env SDL_AUDIODRIVER=dummy ./build/release/bayline --headless --autopilot --seconds 60 "$@"
fi
