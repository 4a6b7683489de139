#!/usr/bin/env bash
# Fetches Debian's source packages of the game's four libraries (Allegro 4.4,
# DUMB, libpng, zlib) at pinned versions and cross-builds them once, as static
# libraries for 64-bit Windows, into build-windows/deps/prefix (include/, lib/,
# licences/). Stamp files make a second run do nothing and touch no network.
#
#   tools/windows/deps.sh [-jN]
#
# The sources come through apt with a private list and state folder, so the
# system's apt configuration is neither needed nor changed. apt checks them as
# it always does: the archive's signed Release file, then each file's hash in
# the Sources index it signs.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=$(nproc)
for arg in "$@"; do
  case $arg in
    -j[0-9]*) jobs=${arg#-j} ;;
    *) echo "deps.sh: unknown argument '$arg' (usage: deps.sh [-jN])" >&2; exit 2 ;;
  esac
done

# Debian bookworm's versions; the source package's name=version.
packages=(
  allegro4.4=2:4.4.3.1-3
  libdumb=1:0.9.3-6
  libpng1.6=1.6.39-2+deb12u5
  zlib=1:1.2.13.dfsg-1
)

deps=${SNOW_WINDOWS_DIR:-$root/build-windows}/deps
apt=$deps/apt
sources=$deps/src
work=$deps/build
prefix=$deps/prefix
stamps=$deps/stamps
toolchain=$root/tools/windows/mingw64.cmake
mkdir -p "$stamps"

say() { echo "deps.sh: $*"; }
die() { echo "deps.sh: $*" >&2; exit 1; }

# A stamp holds what was done; a step runs again only when that changes
# (another pinned version, another build recipe).
stamp_ok() { [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]; }
stamp_set() { printf '%s\n' "$2" >"$stamps/$1.tmp" && mv "$stamps/$1.tmp" "$stamps/$1"; }

apt_options=(
  -o "Dir::Etc::SourceList=$apt/src.sources"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt/lists"
  -o "Dir::Cache=$apt/cache"
  -o "APT::Sandbox::User=$(id -un)"
)

# Every pinned package unpacked?
sources_there() {
  local package
  for package in "${packages[@]}"; do
    [ -d "$sources/${package%%=*}" ] || return 1
  done
}

fetch_sources() {
  local pins="${packages[*]}" package
  stamp_ok sources "$pins" && sources_there && return 0
  for tool in apt-get dpkg-source; do
    command -v $tool >/dev/null || die "$tool is missing (tools/install-deps.sh installs it)"
  done
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] ||
    die "/usr/share/keyrings/debian-archive-keyring.gpg is missing (package debian-archive-keyring)"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  cat >"$apt/src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  say "fetching Debian's source index"
  apt-get "${apt_options[@]}" -qq update || die "could not fetch Debian's source index"
  # The downloads stay: apt fetches again only what is missing or changed.
  find "$sources" -mindepth 1 -maxdepth 1 ! -name download -exec rm -rf {} + 2>/dev/null || true
  rm -rf "$work" "$prefix"
  rebuilt=1
  mkdir -p "$sources/download"
  say "fetching ${packages[*]}"
  (cd "$sources/download" && apt-get "${apt_options[@]}" -qq source --download-only "${packages[@]}") ||
    die "could not fetch the pinned source packages (a pinned version may have left Debian)"
  local name version
  for package in "${packages[@]}"; do
    name=${package%%=*}
    version=${package#*=}
    # dpkg-source checks each file against the .dsc and applies Debian's patches.
    dpkg-source -x "$sources/download/${name}_${version#*:}.dsc" "$sources/$name" \
      >"$sources/$name.log" 2>&1 || die "could not unpack $name; see $sources/$name.log"
  done
  stamp_set sources "$pins"
}

# cmake_build NAME SOURCE_DIR CMAKE_ARGS...: configures, builds and installs into the prefix.
cmake_build() {
  local name=$1 source=$2
  shift 2
  rm -rf "$work/$name"
  cmake -S "$source" -B "$work/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1 ||
    die "building $name failed; see $work/$name.log"
}

# build NAME RECIPE LIBRARY: runs build_NAME unless the stamp says it was
# done so and its library (in the prefix's lib/) is there. Once one library
# is built again, so is every one after it (libpng takes zlib, DUMB takes
# Allegro's headers); fresh sources build them all.
build() {
  local name=$1 recipe="$2 ${packages[*]}"
  [ $rebuilt = 0 ] && stamp_ok "$name" "$recipe" && [ -f "$prefix/lib/$3" ] && return 0
  say "building $name"
  mkdir -p "$work" "$prefix/licences"
  "build_$name"
  stamp_set "$name" "$recipe"
  rebuilt=1
}

build_zlib() {
  cmake_build zlib "$root/tools/windows/zlib" -DSNOW_SOURCE="$sources/zlib"
  cp "$sources/zlib/LICENSE" "$prefix/licences/zlib.txt"
}

build_libpng() {
  cmake_build libpng "$sources/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  [ -f "$prefix/lib/libpng.a" ] || cp "$prefix/lib/libpng16.a" "$prefix/lib/libpng.a"
  cp "$sources/libpng1.6/LICENSE" "$prefix/licences/libpng.txt"
}

# Allegro builds from a copy of Debian's source with our patches on top
# (tools/windows/patches/allegro-*.patch).
allegro_patches=("$root"/tools/windows/patches/allegro-*.patch)
build_allegro() {
  local patched=$work/allegro-source patch
  rm -rf "$patched"
  cp -a "$sources/allegro4.4" "$patched"
  for patch in "${allegro_patches[@]}"; do
    patch -d "$patched" -p1 -s --no-backup-if-mismatch <"$patch" || die "could not apply $patch"
  done
  cmake_build allegro "$patched" -DSHARED=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF
  [ -f "$prefix/lib/liballeg.a" ] || die "Allegro's build made no liballeg.a; see $work/allegro.log"
  cp "$sources/allegro4.4/docs/txt/license.txt" "$prefix/licences/allegro.txt"
}

build_dumb() {
  cmake_build dumb "$root/tools/windows/dumb" -DSNOW_SOURCE="$sources/libdumb"
  cp "$sources/libdumb/licence.txt" "$prefix/licences/dumb.txt"
}

rebuilt=0 # set once something was fetched or built again
fetch_sources
# Each recipe's word changes when its build changes, so the stamp makes it run again.
build zlib "zlib-1" libz.a
build libpng "libpng-1" libpng.a
build allegro "allegro-1 $(cat "${allegro_patches[@]}" | sha256sum | cut -c1-16)" liballeg.a
build dumb "dumb-1" libdumb.a
say "the libraries are in $prefix"
