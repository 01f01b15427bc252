#!/usr/bin/env bash
# Formats every tracked C++ file with the repository's .clang-format.
# --check changes nothing and fails when a file is not formatted (CI runs it).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is missing: run ./scripts/setup.sh" >&2
    exit 1
fi

files() { git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc'; }

if [ "${1:-}" = "--check" ]; then
    if ! files | xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run -Werror; then
        echo "Some C++ files are not formatted (see above): run ./scripts/format.sh" >&2
        exit 1
    fi
else
    files | xargs -0 -r -n 50 -P "$(nproc)" clang-format -i
fi
