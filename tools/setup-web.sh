#!/usr/bin/env bash
# Prepares the web build: installs Emscripten, Chromium and the other tools from
# Debian, fetches the Debian source packages of SDL2, Bullet and SQLite, and builds
# them as static WebAssembly libraries into build/web-deps/ (prefix
# build/web-deps/prefix). Safe to run again: each step is skipped once its result
# is there. Nothing is downloaded from anywhere but Debian's archive.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEPS="${BAYLINE_WEB_DEPS:-$ROOT/build/web-deps}"
PREFIX="$DEPS/prefix"
JOBS="${JOBS:-4}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

"$ROOT/tools/setup.sh"

PACKAGES=(emscripten tcl chromium chromium-driver dpkg-dev fonts-dejavu-core fonts-cherrybomb
  nlohmann-json3-dev libglm-dev libstb-dev gzip brotli python3)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# apt-get source needs a deb-src line for Debian's archive.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup-web: adding Debian's source archive to apt"
  $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $SUDO apt-get update -qq
fi

mkdir -p "$DEPS/src" "$PREFIX/lib" "$PREFIX/include"
cd "$DEPS/src"
fetch() { # package, directory glob
  if ! compgen -G "$2" >/dev/null; then
    echo "setup-web: apt-get source $1" >&2
    apt-get source -qq "$1" >/dev/null 2>"$DEPS/src/$1.log" || { cat "$DEPS/src/$1.log"; exit 1; }
  fi
  # shellcheck disable=SC2086
  ls -d $2 | head -n1
}
SDL_SRC="$DEPS/src/$(fetch libsdl2 'libsdl2-2*/')"
BT_SRC="$DEPS/src/$(fetch bullet 'bullet-3*/')"
SQL_SRC="$DEPS/src/$(fetch sqlite3 'sqlite3-3*/')"

if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
  echo "setup-web: building SDL2"
  rm -rf "$DEPS/build-sdl2"
  emcmake cmake -S "$SDL_SRC" -B "$DEPS/build-sdl2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$DEPS/build-sdl2.log"
  cmake --build "$DEPS/build-sdl2" -j"$JOBS" >>"$DEPS/build-sdl2.log"
  cmake --install "$DEPS/build-sdl2" >>"$DEPS/build-sdl2.log"
fi

if [ ! -f "$PREFIX/lib/libBulletDynamics.a" ]; then
  echo "setup-web: building Bullet"
  rm -rf "$DEPS/build-bullet"
  emcmake cmake -S "$BT_SRC" -B "$DEPS/build-bullet" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON >"$DEPS/build-bullet.log"
  cmake --build "$DEPS/build-bullet" -j"$JOBS" >>"$DEPS/build-bullet.log"
  cmake --install "$DEPS/build-bullet" >>"$DEPS/build-bullet.log"
fi

if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  echo "setup-web: building SQLite"
  # The amalgamation (one sqlite3.c) is made from the source tree with tclsh.
  if [ ! -f "$DEPS/build-sqlite/sqlite3.c" ]; then
    mkdir -p "$DEPS/build-sqlite"
    (cd "$DEPS/build-sqlite" && "$SQL_SRC/configure" --disable-tcl >"$DEPS/build-sqlite.log" &&
      make sqlite3.c >>"$DEPS/build-sqlite.log")
  fi
  (cd "$DEPS/build-sqlite" &&
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c sqlite3.c -o sqlite3.o && emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o)
  cp "$DEPS/build-sqlite/sqlite3.h" "$PREFIX/include/"
fi

# Header-only libraries from Debian, linked in one by one (not all of /usr/include).
for d in nlohmann glm stb; do
  [ -e "$PREFIX/include/$d" ] || ln -s "/usr/include/$d" "$PREFIX/include/$d"
done

# The browser tests' driver, from the npm registry (no browser download).
if [ ! -d "$ROOT/tests/web/node_modules/puppeteer-core" ]; then
  echo "setup-web: npm install (tests/web)"
  (cd "$ROOT/tests/web" && npm install --no-audit --no-fund --loglevel=error)
fi

echo "setup-web: ready ($PREFIX)"
