#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: first the
# release build, then the browser version's tests, then the same suite under
# AddressSanitizer and UBSan, then every fuzz target for a short while on its seeds.
# Usage: tools/test.sh [--quick]   (--quick skips the sanitizer and fuzz passes)
#
# The long checks run at full length here: BAYLINE_KILL_ROUNDS kills of the prefs
# writer per durability test, and a session of BAYLINE_SOAK_LEVELS levels under the
# sanitizers. Set either beforehand to change it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export BAYLINE_KILL_ROUNDS=${BAYLINE_KILL_ROUNDS:-200}
# CI has the offscreen video driver: a test that draws fails rather than skips.
export BAYLINE_REQUIRE_GL=${BAYLINE_REQUIRE_GL:-1}

run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_preset release

# The browser version: set up (Emscripten, Chromium and the libraries built from
# Debian's sources, once), built, and played in headless Chromium by the browser
# tests. BAYLINE_WEB=0 skips it.
if [ "${BAYLINE_WEB:-1}" != 0 ]; then
  echo "== web: set-up, build and browser tests"
  JOBS=$jobs bash tools/setup-web.sh
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs"
  (cd tests/web && node --test --test-concurrency=1 game.test.mjs layout.test.mjs)
fi
if [ "${1:-}" != "--quick" ]; then
  BAYLINE_SOAK_LEVELS=${BAYLINE_SOAK_LEVELS:-200} run_preset asan
  echo "== fuzz: every target for ${BAYLINE_FUZZ_SECONDS:-10} s"
  BAYLINE_BUILD_JOBS=$jobs bash tools/fuzz.sh "${BAYLINE_FUZZ_SECONDS:-10}"
fi
