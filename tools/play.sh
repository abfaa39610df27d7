#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when a
# display is there, otherwise the headless demo (tools/demo.script), which plays a
# fresh install from the splash through the garage to level 1 by autopilot and its
# results, printing each scene, the level's outcome and the wallet as it goes.
# Extra arguments go to bayline. BAYLINE_BUILD_JOBS caps the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=${BAYLINE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target bayline

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/bayline "$@"
fi

# A fresh install each time, so the demo always starts on the first day.
save=$(mktemp -d "${TMPDIR:-/tmp}/bayline-demo-XXXXXX")
trap 'rm -rf "$save"' EXIT
echo "No display found: playing the headless demo (a fresh install, saves in $save)."

# One JSON object of the stored keys -> the value of one whole-number or text key.
pref() { sed -n "s/.*\"$1\":\(\"[^\"]*\"\|-\?[0-9]*\).*/\1/p" <<<"$2" | tr -d '"'; }

dumps=0
set +e # the game's own status is reported below, not cut short here
SDL_AUDIODRIVER=dummy ./build/release/bayline --headless --data-dir "$save" --seed 1 \
    --script tools/demo.script "$@" 2>&1 |
  while IFS= read -r line; do
    case "$line" in
      *"scene '"*"' loaded"*)
        scene=${line#*scene \'}
        echo "scene: ${scene%%\' loaded*}" ;;
      "{"*)
        dumps=$((dumps + 1))
        if [ "$dumps" -eq 1 ]; then
          echo "garage: the day's prize claimed, wallet $(pref TotalEarning "$line")"
        else
          echo "level 1: $(pref GameOver "$line"), earned $(pref Earning "$line"), wallet $(pref TotalEarning "$line")"
        fi ;;
      *"[error]"* | "bayline: "*) echo "$line" ;;
    esac
  done
status=${PIPESTATUS[0]}
set -e
echo "demo over (exit status $status)"
exit "$status"
