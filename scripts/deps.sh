#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run, and those the
# tests need, when any is missing. Run as root (or with sudo on PATH).
set -euo pipefail

packages=(
  build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libsmpeg-dev libopenal-dev libalut-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev libdeflate-dev libx11-dev
  libglib2.0-dev libfreetype-dev libenet-dev xvfb xauth fonts-dejavu-core
  python3
  # The squadmates' spoken lines (tools/voicegen).
  espeak-ng sox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
