#!/usr/bin/env bash
# Configures and builds the whole tree in build/ (Release, Ninja).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${KAVRINO_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs" "$@"
