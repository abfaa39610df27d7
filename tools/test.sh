#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: first the
# release build, then the same suite under AddressSanitizer and UBSan.
# Usage: tools/test.sh [--quick]   (--quick skips the sanitizer pass)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_preset release
if [ "${1:-}" != "--quick" ]; then
  run_preset asan
fi
