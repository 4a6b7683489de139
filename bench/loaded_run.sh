#!/bin/sh
# Ten minutes of the real game loop (level 1) under Xvfb while two busy
# loops keep both cores loaded; reports whether the game kept 60 ticks a
# second with no tick lost or run twice.
#   bench/loaded_run.sh [build-dir] [seconds]      (default ./build, 600)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
dir=${1:-$source_dir/build}
seconds=${2:-600}
cmake -S "$source_dir" -B "$dir" >/dev/null
cmake --build "$dir" -j2 --target bench_tools art_data music level_level1 >/dev/null
exec python3 "$here/bench.py" --build "$dir" --seconds "$seconds" loaded
