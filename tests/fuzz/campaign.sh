#!/bin/bash
# A long fuzz campaign, outside CI: every target (or the ones named) runs
# until it has tried RUNS inputs (10 million by default), two at a time, at
# the lowest priority. Afterwards each target's corpus is minimized
# (libFuzzer's -merge) into tests/fuzz/corpus/<target>, ready to commit.
#
#   tests/fuzz/campaign.sh [-runs N] [-hours H] [-jobs J] [-dir BUILD] [target ...]
#
# -hours caps each target's time (whichever of the two limits comes first).
#
# The fuzz build is BUILD (default build/fuzz-clang), made as run-fuzz.sh
# makes it. Logs go to BUILD/campaign/<target>.log, findings to
# BUILD/artifacts/<target>-*; the summary table lists inputs, time and
# findings per target. Exit status 1 when any target found something.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
runs=10000000
seconds_limit=
jobs=2
dir=$source_dir/build/fuzz-clang
while [ $# -gt 0 ]; do
    case "$1" in
    -runs) runs=$2; shift 2 ;;
    -hours) seconds_limit=$(python3 -c "print(int(float('$2') * 3600))"); shift 2 ;;
    -jobs) jobs=$2; shift 2 ;;
    -dir) dir=$2; shift 2 ;;
    -*) echo "usage: $0 [-runs N] [-hours H] [-jobs J] [-dir BUILD] [target ...]" >&2; exit 2 ;;
    *) break ;;
    esac
done
targets=${*:-$(sh "$here/run-fuzz.sh" targets)}
for target in $targets; do
    [ -d "$here/seeds/$target" ] || { echo "campaign: no such target: $target" >&2; exit 2; }
done

nice -n 19 sh "$here/run-fuzz.sh" build "$dir"
dir=$(cd "$dir" && pwd)
log_dir=$dir/campaign
mkdir -p "$log_dir"

# The module loaders may crash or spin: that is what the module guard's
# child is for. The module_guard target catches those itself and keeps
# their inputs (module-unsafe-*, see module_guard_fuzz.cpp); afterwards up
# to 500 of them are played through the real guard
# (SNOW_FUZZ_THROUGH_GUARD), which must survive every one. A loader that
# ends the process is kept as module-exit-* and is a finding.
# Inputs tried, from the last progress line (fork mode prints no final stats).
inputs_tried() {
    n=$(sed -n 's/^stat::number_of_executed_units: //p' "$1" | tail -n 1)
    [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$1" | tail -n 1 | tr -d '#')
    echo "${n:-?}"
}

# The module loaders' crashes and hangs, played through the real guard.
replay_through_guard() {
    kept=$(find "$dir/kept" -name 'module-unsafe-*' -type f | shuf -n 500 --random-source=/dev/zero | sort)
    [ -n "$kept" ] || return 0
    # shellcheck disable=SC2086
    SNOW_FUZZ_THROUGH_GUARD=1 nice -n 19 sh "$here/run-fuzz.sh" run "$dir" module_guard $kept \
        >"$log_dir/module_guard.replay.log" 2>&1
}

# One target's campaign: its own work corpus, the committed corpus and the
# seeds as starting points, then the minimized corpus written back.
campaign_one() {
    target=$1
    work=$log_dir/$target.work
    mkdir -p "$work" "$here/corpus/$target"
    start=$(date +%s)
    status=0
    mkdir -p "$dir/kept"
    SNOW_FUZZ_KEEP="$dir/kept" nice -n 19 sh "$here/run-fuzz.sh" run "$dir" "$target" -runs="$runs" \
        ${seconds_limit:+-max_total_time=$seconds_limit} \
        "$work" "$here/corpus/$target" "$here/seeds/$target" >"$log_dir/$target.log" 2>&1 || status=$?
    if [ "$target" = module_guard ]; then
        ls "$dir"/kept/module-exit-* >/dev/null 2>&1 && status=1
        replay_through_guard || status=1
    fi
    seconds=$(( $(date +%s) - start ))
    minimized=$log_dir/$target.min
    rm -rf "$minimized"
    mkdir -p "$minimized"
    nice -n 19 sh "$here/run-fuzz.sh" run "$dir" "$target" -merge=1 "$minimized" \
        "$here/corpus/$target" "$here/seeds/$target" "$work" >"$log_dir/$target.merge.log" 2>&1 &&
        rm -rf "$here/corpus/$target" && mv "$minimized" "$here/corpus/$target"
    inputs=$(inputs_tried "$log_dir/$target.log")
    files=$(find "$here/corpus/$target" -type f | wc -l)
    echo "$target $inputs $seconds $files $status" >"$log_dir/$target.result"
}

# A simple job pool: at most $jobs targets at once.
running=0
for target in $targets; do
    rm -f "$log_dir/$target.result"
    campaign_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n 2>/dev/null || wait
        running=$((running - 1))
    fi
done
wait

failed=0
printf '%-12s %12s %8s %10s %s\n' target inputs seconds corpus result
for target in $targets; do
    set -- $(cat "$log_dir/$target.result" 2>/dev/null || echo "$target ? ? ? 1")
    result=clean
    if [ "$5" != 0 ]; then
        result="FOUND something: see $log_dir/$target.log and $dir/artifacts/$target-*"
        failed=1
    fi
    printf '%-12s %12s %8s %10s %s\n' "$1" "$2" "$3" "$4" "$result"
done
exit $failed
