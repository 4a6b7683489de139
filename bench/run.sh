#!/bin/sh
# Builds the benchmark programs in a build dir and runs the benchmarks:
#   bench/run.sh [build-dir] [all|frames|title|startup|headless|memory|changes|pacing|latency] [seconds per window]
# Defaults: ./build, all, 20 s per measuring window.
# Run it on a quiet machine: the figures are CPU shares.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
dir=${1:-$source_dir/build}
what=${2:-all}
seconds=${3:-20}
cmake -S "$source_dir" -B "$dir" >/dev/null
cmake --build "$dir" -j2 --target bench_tools art_data music level_level1 >/dev/null
exec python3 "$here/bench.py" --build "$dir" --seconds "$seconds" "$what"
