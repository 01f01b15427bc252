#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz, and runs them:
#   scripts/fuzz.sh TARGET SECONDS   one target (SECONDS defaults to 600)
#   scripts/fuzz.sh                  every target for 600 s (KAVRINO_FUZZ_SECONDS), KAVRINO_FUZZ_PARALLEL
#                                    at a time (default: the number of cores)
# A run stops at the first crash, hang (an input over 10 s) or allocation over 2 GB; the input
# that did it is kept in build-fuzz/artifacts/TARGET/. New inputs the fuzzer finds collect in
# build-fuzz/corpus/TARGET/ (the tree's corpus is only read). The log of each run is
# build-fuzz/logs/TARGET.log; the summary gives each target's executions.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh fuzz

dir=build-fuzz
jobs="${KAVRINO_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DKAVRINO_FUZZ=ON -DKAVRINO_BUILD_TESTS=OFF -DKAVRINO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target kavrino_fuzz_targets --parallel "$jobs"

mkdir -p "$dir/logs"

# run_target NAME SECONDS: prints "NAME ok|FAILED EXECUTIONS".
run_target() {
    local name="$1" seconds="$2"
    local work="$dir/corpus/$name" artifacts="$dir/artifacts/$name" log="$dir/logs/$name.log"
    mkdir -p "$work" "$artifacts"
    # The seeds and reproducers start the fuzzer's own corpus.
    while IFS= read -r input; do
        [ -n "$input" ] || continue
        if [ -d "$input" ]; then
            find "$input" -type f -exec cp -n -t "$work" {} +
        else
            cp -n "$input" "$work/"
        fi
    done <"$dir/fuzz/$name.inputs"

    local status=ok
    if ! "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" \
        >"$log" 2>&1; then
        status=FAILED
    fi
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$name $status ${runs:-?}"
}
export -f run_target
export dir

list_targets() {
    for inputs in "$dir"/fuzz/*.inputs; do
        basename "$inputs" .inputs
    done
}

if [ $# -ge 1 ]; then
    if [ ! -f "$dir/fuzz/$1.inputs" ]; then
        echo "No fuzz target '$1'. Targets: $(list_targets | tr '\n' ' ')" >&2
        exit 2
    fi
    results=$(run_target "$1" "${2:-600}")
else
    parallel="${KAVRINO_FUZZ_PARALLEL:-$(nproc)}"
    results=$(list_targets | xargs -P "$parallel" -I{} bash -c 'run_target "$1" "$2"' _ {} "${KAVRINO_FUZZ_SECONDS:-600}")
fi

echo "target status executions"
echo "$results" | sort
if echo "$results" | grep -q " FAILED "; then
    echo "A target failed: see $dir/logs and $dir/artifacts." >&2
    exit 1
fi
