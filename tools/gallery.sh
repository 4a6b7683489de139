#!/bin/sh
# Refreshes the README gallery: builds the windowed game and its data, runs it
# under Xvfb, drives it through its screens with xdotool and saves a 320x240
# screenshot of each to docs/gallery/.
# Usage: tools/gallery.sh [build folder]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target snowgame_windowed art_data music \
    level_level1 level_level2 level_level3 level_level4 level_level5
PYTHONDONTWRITEBYTECODE=1 python3 "$root/tools/gallery.py" --game-dir "$build/game" --out "$root/docs/gallery"
