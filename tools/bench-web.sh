#!/usr/bin/env bash
# Builds the browser version and prints its benchmark rows: the site's size over
# the wire and the time from navigation to the first frame in headless Chromium.
# Usage: tools/bench-web.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-web.sh >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec node tests/web/bench.mjs "${1:-5}"
