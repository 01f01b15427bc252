#!/usr/bin/env bash
# Starts a program, checks that it is still running after a few seconds, and
# stops it. Usage: starts_and_stays_up.sh <program> [args...]
set -u
# A fresh HOME, so the program never touches the real user folder.
home=$(mktemp -d /tmp/kavrino-smoke-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/tmp"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$home/tmp"
# The home page's marketplace catalogue stays on this machine: a closed port.
export KAVRINO_KELLSMARKET_BASE="http://127.0.0.1:9"

"$@" &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "program exited early with status $?"
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
