#!/usr/bin/env bash
# Installs what is missing, builds and starts Kavrino.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh --target Kavrino
exec ./build/Source/Kavrino_artefacts/Release/Kavrino "$@"
