#!/bin/sh
# Builds the game, its tools and tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in the given build dir, then runs everything
# but the end-to-end runs, the fuzzers and the package checks under them:
# the unit tests, the level replays and the soak. Any sanitizer report or
# leak fails its test.
#   tests/run-sanitized.sh <build-dir> [more ctest arguments]
# SNOW_SOAK_TICKS shortens the soak (ticks per level; default an hour, 216000).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 <build-dir> [ctest arguments...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
# Absolute, as the tests read the suppressions file from their own folders.
mkdir -p "$1"
dir=$(cd "$1" && pwd)
shift

generator=
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi
# shellcheck disable=SC2086
cmake -S "$source_dir" -B "$dir" $generator -DSNOW_SANITIZE=ON >/dev/null
# The asset tools run during the build; their leaks at exit are not the game's.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j2

# Leaks of the system libraries themselves (their start-up allocations live
# until exit and some are never freed); the game's own code is not listed.
suppressions="$dir/lsan-suppressions.txt"
cat >"$suppressions" <<'SUPPRESSIONS'
leak:liballeg.so
leak:libasound.so
leak:libX11.so
leak:libdumb.so
leak:libaldmb.so
SUPPRESSIONS
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The Windows programs (label windows) are not built with the sanitizers.
exec ctest --test-dir "$dir" -LE 'e2e|fuzz|package|windows' --output-on-failure "$@"
