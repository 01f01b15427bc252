#!/usr/bin/env bash
# replay_in_empty_home.sh TARGET INPUTS...: replays a target that reads the program's per-user
# files with HOME at an empty folder, and fails when the target left anything there: a fuzzer
# must never write the user's real settings.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$@"
if [ -n "$(ls -A "$home")" ]; then
    echo "The replay wrote into HOME:" >&2
    find "$home" >&2
    exit 1
fi
