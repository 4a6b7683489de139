#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need,
# asking apt-get only for what is missing (with sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  liballegro4-dev libdumb1-dev libaldmb1-dev
  libgtest-dev googletest
  clang libclang-rt-14-dev
  xvfb xdotool x11-apps x11-utils imagemagick libxtst-dev
  xmp openmpt123 sox
  python3
  libpng-dev
  dpkg-dev fakeroot lintian desktop-file-utils appstream
  gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 debian-archive-keyring nsis zip wine64
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
