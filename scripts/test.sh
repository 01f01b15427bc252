#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs every test: the main
# build first, then the data model and engine under AddressSanitizer and ThreadSanitizer (begun
# beside the main build and tests, tested after them). The tests include one replay of every fuzz
# target's seeds and reproducers (scripts/fuzz.sh does the fuzzing itself).
# KAVRINO_SKIP_SANITIZERS=1 skips the sanitizer builds (local use only).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
# Formatting first: it takes seconds, the build many minutes.
./scripts/format.sh --check
python3 scripts/check-floors.py

jobs="${KAVRINO_JOBS:-$(nproc)}"
# Two tests per core: a test process spends much of its time starting up and waiting on the
# display, so one per core leaves the cores idle a quarter of the time.
test_jobs=$((jobs * 2))

# run_ctest <build folder> [more ctest arguments]
run_ctest() {
    local dir="$1"
    shift
    if [ -z "${DISPLAY:-}" ]; then
        # Xinerama gives JUCE the screen's geometry, as a desktop's window manager would: without
        # it JUCE can end up with no display, and animating a drag image back crashes.
        xvfb-run -a -s "-screen 0 1920x1080x24 +xinerama" ctest --test-dir "$dir" --output-on-failure --parallel "$test_jobs" "$@"
    else
        ctest --test-dir "$dir" --output-on-failure --parallel "$test_jobs" "$@"
    fi
}

# build_sanitized <address|thread> <jobs>: the data model and engine, built under that sanitizer.
build_sanitized() {
    local sanitizer="$1"
    local dir="build-${sanitizer}"
    # The fuzz targets' replays run in the main build and under AddressSanitizer.
    local fuzz_targets=ON
    [ "$sanitizer" = address ] || fuzz_targets=OFF
    # -O1 with line tables only: enough for the sanitizers' reports, and much
    # quicker to compile than full debug information.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DKAVRINO_CORE_ONLY=ON -DKAVRINO_SANITIZER="$sanitizer" -DKAVRINO_BUILD_FUZZ_TARGETS="$fuzz_targets"
    cmake --build "$dir" --parallel "$2"
}

# kill_tree <pid>: the process and everything it started.
kill_tree() {
    local child
    for child in $(pgrep -P "$1" || true); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

sanitizers=(address thread)
[ "${KAVRINO_SKIP_SANITIZERS:-0}" != "1" ] || sanitizers=()

# While the main build and tests run, the sanitizer builds take what they leave of the cores: one
# compile at a time at the lowest priority (the tests spend much of their time waiting on timers,
# the display and child processes). Afterwards they finish at full speed, where they stopped.
background=
if [ "${#sanitizers[@]}" -gt 0 ]; then
    mkdir -p build
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        for sanitizer in "${sanitizers[@]}"; do
            build_sanitized "$sanitizer" 1
        done
    ) >build/sanitizer-builds-beside.log 2>&1 &
    background=$!
    trap '[ -z "$background" ] || kill_tree "$background"' EXIT
fi

# The tests only need the benchmarks to build, not to run fast.
KAVRINO_OPTIMISED_BENCHMARKS=OFF ./scripts/build.sh
run_ctest build

if [ -n "$background" ]; then
    kill_tree "$background"
    wait "$background" 2>/dev/null || true
    background=
fi
# Each sanitizer build finishes at full speed; the next one builds at the lowest priority beside
# the tests of the one before, which leave a core idle while their last shards run.
for ((i = 0; i < ${#sanitizers[@]}; i++)); do
    sanitizer="${sanitizers[$i]}"
    if [ -n "$background" ]; then
        if ! wait "$background"; then
            background=
            cat "build/sanitizer-build-${sanitizer}.log"
            exit 1
        fi
        background=
    else
        build_sanitized "$sanitizer" "$jobs"
    fi
    if [ $((i + 1)) -lt "${#sanitizers[@]}" ]; then
        next="${sanitizers[$((i + 1))]}"
        (
            renice -n 19 -p "$BASHPID" >/dev/null
            build_sanitized "$next" "$jobs"
        ) >"build/sanitizer-build-${next}.log" 2>&1 &
        background=$!
    fi
    run_ctest "build-${sanitizer}"
done
