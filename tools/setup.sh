#!/usr/bin/env bash
# Installs every Debian package Bayline needs to build, run and test.
# Safe to run again: apt-get skips what is already there, and nothing is
# downloaded from anywhere but Debian's archive.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git python3
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libgl1-mesa-dri xvfb xauth
  libstb-dev libbullet-dev libsqlite3-dev sqlite3 nlohmann-json3-dev
  libcurl4-openssl-dev libcpp-httplib-dev fonts-dejavu-core fonts-cherrybomb libglm-dev libimgui-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
