#!/usr/bin/env python3
"""Runs a compile command, then drops from its dependency file (-MF) the paths Ninja cannot read.

Ninja's reader of these files stops a path at characters such as an apostrophe, so a source in a
folder named "Ana's Piano_build" would be listed as two files that never exist, and rebuilt on
every build. Such paths are the compiled source itself, which the build already depends on, and
the project's own headers, which the exported plug-in's sources do not include."""

import re
import subprocess
import sys

READABLE = re.compile(r"^(?:[A-Za-z0-9+,/_:.~(){}%=@\[\]!\x80-\U0010FFFF-]|\\ |\\#|\\\\|\$\$)+$")


def filter_depfile(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("\\\r\n", " ").replace("\\\n", " ")
    tokens = re.findall(r"(?:\\.|[^\s\\])+", text)
    if not tokens or not tokens[0].endswith(":"):
        return
    kept = [token for token in tokens[1:] if READABLE.match(token)]
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(tokens[0] + "".join(" \\\n  " + token for token in kept) + "\n")


def main():
    arguments = sys.argv[1:]
    code = subprocess.call(arguments)
    if code == 0 and "-MF" in arguments[:-1]:
        filter_depfile(arguments[arguments.index("-MF") + 1])
    sys.exit(code)


if __name__ == "__main__":
    main()
