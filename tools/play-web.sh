#!/usr/bin/env bash
# Builds the browser version and serves it on this machine's network, for a phone
# on the same network (or this machine's own browser) to open.
# Usage: tools/play-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"

bash tools/setup-web.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc 2>/dev/null || echo 2)"

echo
echo "Bayline is served from build/web/site on port $port. Open one of:"
echo "  http://localhost:$port/            (this machine: plays offline after the first visit)"
for ip in $(hostname -I 2>/dev/null); do
  case "$ip" in *:*) ;; *) echo "  http://$ip:$port/" ;; esac
done
echo "Options go in the address, e.g. http://localhost:$port/?level=3 or ?autopilot=1&level=1"
echo "Ctrl-C stops the server."
exec python3 -m http.server "$port" --bind 0.0.0.0 --directory build/web/site
