#!/bin/sh
# Builds the libFuzzer targets in their own clang build dir and runs them.
#   run-fuzz.sh targets                     the targets' names
#   run-fuzz.sh build <fuzz-build-dir>
#   run-fuzz.sh run <fuzz-build-dir> <target> <seconds>
#   run-fuzz.sh run <fuzz-build-dir> <target> <libFuzzer options and dirs...>
# A run fails (nonzero) on any crash, leak, sanitizer report or timeout;
# the input that caused it lands in <fuzz-build-dir>/artifacts/. A timed
# run starts from the committed corpus and the hand-made seeds and keeps
# what it finds in <fuzz-build-dir>/corpus/<target>; the second form
# passes its options and dirs on (tests/fuzz/campaign.sh uses it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
command=$1

case "$command" in
targets)
    echo map_load level_text demo_read datafile module_guard settings settings_save records pack_table
    ;;
build)
    dir=$2
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        mkdir -p "$dir"
        generator=
        command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
        # shellcheck disable=SC2086
        cmake -S "$source_dir" -B "$dir" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DSNOW_SANITIZE=ON -DSNOW_FUZZ=ON >"$dir/configure.log" 2>&1 ||
            { cat "$dir/configure.log"; exit 1; }
    fi
    cmake --build "$dir" --target fuzzers -j2
    ;;
run)
    dir=$(cd "$2" && pwd)
    name=$3
    shift 3
    fuzzer="$dir/fuzz_$name"
    [ -x "$fuzzer" ] || { echo "not built: $fuzzer (run-fuzz.sh build $dir)"; exit 1; }
    mkdir -p "$dir/artifacts"
    max_len=4096
    options=
    if [ "$name" = module_guard ]; then
        max_len=8192 # room for a few small samples
        # The target catches DUMB's crashes itself (see module_guard_fuzz.cpp)
        # and keeps those inputs in SNOW_FUZZ_KEEP.
        options="-handle_segv=0 -handle_fpe=0 -handle_bus=0 -handle_ill=0 -detect_leaks=0"
        export SNOW_FUZZ_KEEP="${SNOW_FUZZ_KEEP:-$dir/kept}"
        mkdir -p "$SNOW_FUZZ_KEEP"
        # DUMB's IT reader drops notes ("dupentry.txt") in the current folder.
        mkdir -p "$dir/scratch"
        cd "$dir/scratch"
    fi
    if [ $# -eq 1 ] && [ "$1" -eq "$1" ] 2>/dev/null; then
        # New inputs go to the work corpus in the build dir; the committed ones stay as they are.
        work="$dir/corpus/$name"
        mkdir -p "$work" "$here/corpus/$name"
        set -- -max_total_time="$1" "$work" "$here/corpus/$name" "$here/seeds/$name"
    fi
    LSAN_OPTIONS=suppressions="$here/lsan.supp":print_suppressions=0 \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86 \
        "$fuzzer" -timeout=10 -rss_limit_mb=1024 -max_len=$max_len $options \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" "$@"
    ;;
*)
    echo "usage: $0 targets | build <dir> | run <dir> <target> <seconds | libFuzzer arguments...>" >&2
    exit 2
    ;;
esac
