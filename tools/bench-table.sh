#!/bin/sh
# Builds the release preset and prints the benchmark table: headless speed of a
# level by autopilot, the cost of a logic and physics frame, scene load times,
# process start to first frame, peak memory, a durable prefs write and the
# software-rendered frame rate at each quality level.
#   tools/bench-table.sh [extra bayline_bench arguments, e.g. --benchmark_filter=Load]
# The raw results stay in build/release/bench.json.
set -eu
cd "$(dirname "$0")/.."
jobs=${BAYLINE_JOBS:-4}
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target bayline bayline_bench first_frame_floor >/dev/null
# No display needed: the offscreen driver gives a GL context through EGL, and Mesa
# draws it in software unless a GPU driver is there.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
fi
out=build/release/bench.json
build/release/bayline_bench --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json "$@" >/dev/null
python3 tools/bench_table.py "$out"
