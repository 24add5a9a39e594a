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

# Wanted but not needed: the compiler cache the test script builds through
# (scripts/ccache.sh). A machine that cannot install it builds without.
optional=(ccache)
[ "${MT7_CCACHE:-1}" = 0 ] && optional=()

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
  installed "$p" || command -v "$p" >/dev/null || missing_optional+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]} ${missing_optional[*]}"
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ] &&
  ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing_optional[@]}"; then
  echo "deps.sh: could not install ${missing_optional[*]}; building without" >&2
fi
