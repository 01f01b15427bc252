#!/usr/bin/env bash
# Configures and builds the whole tree in build/ (Release, Ninja).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${KAVRINO_JOBS:-$(nproc)}"
# Set on every run, so that a build for the tests (unoptimised benchmarks) does not stay cached.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKAVRINO_OPTIMISED_BENCHMARKS="${KAVRINO_OPTIMISED_BENCHMARKS:-ON}"
cmake --build build --parallel "$jobs" "$@"
