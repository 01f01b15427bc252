#!/usr/bin/env bash
# Takes the README's pictures again: builds the screenshot runner and runs it under Xvfb (or on
# the display there is), writing one PNG per page of the first instrument into docs/ (or the folder
# given). Run it on a machine that ./scripts/run.sh or ./scripts/test.sh has set up.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

./scripts/build.sh --target KavrinoScreenshots
runner="$(find build/tests -name KavrinoScreenshots -type f -perm -u+x | head -n 1)"

if [ -z "${DISPLAY:-}" ]; then
    KAVRINO_SCREENSHOTS_DIR="$out" xvfb-run -a -s "-screen 0 1920x1080x24 +xinerama" "$runner"
else
    KAVRINO_SCREENSHOTS_DIR="$out" "$runner"
fi
ls -l "$out"/*.png
