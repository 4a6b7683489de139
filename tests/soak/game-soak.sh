#!/bin/sh
# The soak of the real game: tests/soak/game-soak.sh [MINUTES] [BUILD_DIR]
# Builds what it needs (the soak_tools target) in BUILD_DIR (default build),
# then plays the plain windowed game with random keys for MINUTES (default
# 60) under its own Xvfb; see tests/soak/game_soak.py for what it checks.
# Exits 0 when every check passes, 1 on a finding, 2 when it could not run.
# SNOW_SOAK_SEED picks the random keys (default: from the clock, printed).
set -e
minutes=${1:-60}
build=${2:-build}
case $minutes in
  ''|*[!0-9]*) echo "game-soak.sh: MINUTES must be a whole number, not '$minutes'" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target soak_tools -j2 >/dev/null
exec python3 "$root/tests/soak/game_soak.py" --build "$build" --minutes "$minutes" ${SNOW_SOAK_SEED:+--seed "$SNOW_SOAK_SEED"}
