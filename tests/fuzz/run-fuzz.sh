#!/bin/sh
# Builds the libFuzzer targets in their own clang build dir and runs them.
#   run-fuzz.sh build <fuzz-build-dir>
#   run-fuzz.sh run <fuzz-build-dir> <map_load|level_text|demo_read> <seconds>
# A run fails (nonzero) on any crash, leak, sanitizer report or timeout;
# the input that caused it lands in <fuzz-build-dir>/artifacts/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
command=$1
dir=$2

case "$command" in
build)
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
    name=$3
    seconds=$4
    fuzzer="$dir/fuzz_$name"
    [ -x "$fuzzer" ] || { echo "not built: $fuzzer (run-fuzz.sh build $dir)"; exit 1; }
    # New inputs go to the work corpus in the build dir; the seeds stay as they are.
    work="$dir/corpus/$name"
    mkdir -p "$work" "$dir/artifacts"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=4096 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
        "$work" "$here/corpus/$name"
    ;;
*)
    echo "usage: $0 build <dir> | run <dir> <fuzzer> <seconds>" >&2
    exit 2
    ;;
esac
