#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs
# every test: the main build first, then the data model and engine under AddressSanitizer and
# ThreadSanitizer. The tests include one replay of every fuzz target's seeds and reproducers
# (scripts/fuzz.sh does the fuzzing itself). KAVRINO_SKIP_SANITIZERS=1 skips the sanitizer builds
# (local use only).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
# Formatting first: it takes seconds, the build many minutes.
./scripts/format.sh --check
python3 scripts/check-floors.py
# The tests only need the benchmarks to build, not to run fast.
KAVRINO_OPTIMISED_BENCHMARKS=OFF ./scripts/build.sh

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

run_ctest build

if [ "${KAVRINO_SKIP_SANITIZERS:-0}" != "1" ]; then
    for sanitizer in address thread; do
        dir="build-${sanitizer}"
        # The fuzz targets' replays run in the main build and under AddressSanitizer.
        fuzz_targets=ON
        [ "$sanitizer" = address ] || fuzz_targets=OFF
        # -O1 with line tables only: enough for the sanitizers' reports, and much
        # quicker to compile than full debug information.
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
            -DKAVRINO_CORE_ONLY=ON -DKAVRINO_SANITIZER="$sanitizer" -DKAVRINO_BUILD_FUZZ_TARGETS="$fuzz_targets"
        cmake --build "$dir" --parallel "$jobs"
        run_ctest "$dir"
    done
fi
