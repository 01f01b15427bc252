#!/usr/bin/env python3
"""Checks the floors of Source/: every quoted include of a file in Source/ names a file of its own
folder or of a folder on a lower floor. The floors and their one exception are read from the
comment at the top of Source/CMakeLists.txt, so that the table lives in one place.

Exits 1 and lists each include that runs up or sideways, 0 when every include holds."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Source")
root = os.path.normpath(root)

floors = {}  # folder -> floor number
exceptions = set()  # (including file, included file), both relative to Source/
with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as cmake:
    for line in cmake:
        m = re.match(r"#\s+floor (\d+):\s*(.+)$", line)
        if m:
            for folder in m.group(2).split(","):
                floors[folder.strip()] = int(m.group(1))
        m = re.match(r"#\s+exception:\s*(\S+)\s*->\s*(\S+)", line)
        if m:
            exceptions.add((m.group(1), m.group(2)))

if not floors:
    sys.exit("check-floors: no floor table found in Source/CMakeLists.txt")


def folder_of(path):
    """The longest folder of the table that holds the path (relative to Source/)."""
    best = None
    for folder in floors:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


faults = []
unplaced = set()
for directory, _, names in os.walk(root):
    for name in sorted(names):
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(directory, name)
        source = os.path.relpath(path, root)
        own = folder_of(source)
        if own is None:
            unplaced.add(os.path.dirname(source))
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                if not m:
                    continue
                included = m.group(1)
                if os.path.exists(os.path.join(directory, included)):
                    target = os.path.relpath(os.path.normpath(os.path.join(directory, included)), root)
                elif os.path.exists(os.path.join(root, included)):
                    target = included
                else:
                    continue  # a header of another tree (KavrinoModule, JUCE, generated)
                other = folder_of(target)
                if other is None or other == own or floors[other] < floors[own]:
                    continue
                if (source, target) in exceptions:
                    continue
                faults.append(f"{source}:{number}: includes {target} "
                              f"({other}, floor {floors[other]}) from {own}, floor {floors[own]}")

for folder in sorted(unplaced):
    faults.append(f"{folder}/: a folder of Source/ without a floor in Source/CMakeLists.txt")

if faults:
    print("Source/ floors broken:", *faults, sep="\n  ")
    sys.exit(1)
print(f"Source/ floors hold ({len(floors)} folders)")
