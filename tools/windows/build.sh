#!/usr/bin/env bash
# Builds the Windows game and its packages on Debian, in one command from
# the repository's root:
#
#   tools/windows/build.sh [-jN]
#
# 1. the Linux build in build/ makes the data (data.dat, maps, music, level
#    packs) and the icons; it is configured first when missing;
# 2. tools/windows/deps.sh fetches and cross-builds the libraries once into
#    build-windows/deps/ (later runs reuse them, with no network);
# 3. the same CMake lists, cross-compiled, make the runnable folder
#    build-windows/cross/game/ (snowgame.exe, snowgame_windowed.exe,
#    snowgame_editor.exe beside the data, README.txt and licences/);
# 4. the packages: build-windows/packages/snowgame-VERSION-windows-x64.zip
#    and snowgame-VERSION-setup.exe.
# SNOW_WINDOWS_DIR names another folder for build-windows.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
for arg in "$@"; do
  case $arg in
    -j[0-9]*) jobs=${arg#-j} ;;
    *) echo "build.sh: unknown argument '$arg' (usage: tools/windows/build.sh [-jN])" >&2; exit 2 ;;
  esac
done
out=${SNOW_WINDOWS_DIR:-$root/build-windows}
export SNOW_WINDOWS_DIR=$out

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres makensis zip convert; do
  command -v $tool >/dev/null ||
    { echo "build.sh: $tool is missing (tools/install-deps.sh installs what the build needs)" >&2; exit 1; }
done

echo "build.sh: the Linux build's data and icons (build/)"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target game_files -j"$jobs"

tools/windows/deps.sh -j"$jobs"

echo "build.sh: the Windows programs (build-windows/cross/)"
cmake -S . -B "$out/cross" -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSNOW_WINDOWS_PREFIX="$out/deps/prefix" -DSNOW_NATIVE_DIR="$root/build" \
  -DSNOW_PACKAGE_DIR="$out/packages" >/dev/null
cmake --build "$out/cross" -j"$jobs"
cmake --build "$out/cross" --target windows_packages
echo "build.sh: made $(cd "$out/packages" && echo *)"
