"""A bounded mutation run over the installer script's manifest reader.

    installer_manifest_fuzz.py --script <build_installer.py> --rounds N --seed S <seed files or folders>...

Each round mutates one seed (bytes changed, cut, repeated or spliced with other seeds, or one JSON
value replaced by a hostile one) and feeds it to the reader. The reader must either return a
manifest or raise its own ManifestError; a manifest it returns must give a setup script whose
lines hold no control characters and only the constants our rules allow. Any other outcome prints
the input (and writes it to --crash-dir) and fails. The seed makes every run the same.
"""

import argparse
import copy
import importlib.util
import json
import random
import sys
import tempfile
import traceback
from pathlib import Path

HOSTILE_TEXTS = [
    "", "{", "{{", "}", "{sys}", "{{sys}", "{#ProductName}", "{#", "\\", "\\\\", "\"", "\"\"", "..", "../..",
    "/", "//", "./", "C:/Windows", "{userappdata}", "{userappdata}\\{sys}", "{app}\\..", "\u0000", "\n",
    "\r\n", "\t", "\u007f", "\u0085", "\ud800", "\udfff", "\U0001f3b5", "\u00eb", "$(touch x)", "`id`",
    ";", "#define", "<kavrino-inline-0>", "x" * 1100, "1.0.0", " 1.0 ", "-1", "a" * 70,
]
HOSTILE_VALUES = [None, True, False, 0, -1, 1e308, 2 ** 70, [], {}, [[]], {"type": "vst3"}, ["x"]]
HOSTILE_BYTES = [b"{", b"}", b"[", b"]", b"\"", b"\\", b"\\u", b"\\ud800", b"\\u0000", b",", b":", b"NaN",
                 b"Infinity", b"1e999", b"\x00", b"\xff", b"\xc3", b"\xef\xbb\xbf", b"[" * 5000, b"0" * 5000]


def load_script(path):
    spec = importlib.util.spec_from_file_location("build_installer", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read_seeds(paths):
    seeds = []
    for path in map(Path, paths):
        files = sorted(p for p in path.iterdir() if p.is_file()) if path.is_dir() else [path]
        seeds += [f.read_bytes() for f in files]
    if not seeds:
        raise SystemExit("no seeds")
    return seeds


def mutate_value(rng, document):
    """Replaces one value (or key) somewhere in the document by a hostile one."""
    containers = []

    def walk(node):
        if isinstance(node, dict):
            containers.append(node)
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            containers.append(node)
            for value in node:
                walk(value)

    walk(document)
    container = rng.choice(containers)
    replacement = rng.choice(HOSTILE_TEXTS) if rng.random() < 0.7 else copy.deepcopy(rng.choice(HOSTILE_VALUES))
    if isinstance(replacement, str) and rng.random() < 0.5:
        replacement = rng.choice(HOSTILE_TEXTS[:20]) + "Name" + replacement
    if isinstance(container, dict) and container:
        key = rng.choice(sorted(container))
        if rng.random() < 0.1:
            del container[key]
        elif rng.random() < 0.1:
            container[rng.choice(HOSTILE_TEXTS)] = replacement
        else:
            container[key] = replacement
    elif isinstance(container, list):
        if container and rng.random() < 0.7:
            container[rng.randrange(len(container))] = replacement
        else:
            container.append(replacement)
    return document


def mutate(rng, seeds):
    data = bytearray(rng.choice(seeds))
    if rng.random() < 0.5:
        try:
            document = json.loads(data.decode("utf-8-sig"))
            for _ in range(rng.randint(1, 3)):
                document = mutate_value(rng, document)
            return json.dumps(document, ensure_ascii=rng.random() < 0.5, indent=2).encode("utf-8", "surrogatepass")
        except (ValueError, UnicodeError):
            pass
    for _ in range(rng.randint(1, 4)):
        choice = rng.random()
        position = rng.randrange(len(data) + 1)
        if choice < 0.25 and data:
            data[min(position, len(data) - 1)] ^= 1 << rng.randrange(8)
        elif choice < 0.45:
            data[position:position] = rng.choice(HOSTILE_BYTES)
        elif choice < 0.6:
            del data[position:position + rng.randint(1, 40)]
        elif choice < 0.75:
            end = min(len(data), position + rng.randint(1, 200))
            data[position:position] = data[position:end] * rng.randint(1, 8)
        elif choice < 0.9:
            other = rng.choice(seeds)
            start = rng.randrange(len(other))
            data[position:position] = other[start:start + rng.randint(1, 300)]
        else:
            data = data[:position]
    return bytes(data)


def check_manifest(script, manifest, output_dir):
    """What the script writes from an accepted manifest keeps to the rules."""
    base = script.make_installer_base_name(manifest.product_name)
    assert base and set(base) <= script.BASE_NAME_CHARACTERS and base.strip("._") == base, base
    entries, _ = script.plan_windows_files(manifest, output_dir)
    text = script.make_inno_script(manifest, output_dir, entries)
    lines = text.split("\r\n")
    assert lines[-1] == "", "the setup script does not end with a line break"
    for line in lines:
        assert not any(ord(c) < 32 or 0x7F <= ord(c) < 0xA0 for c in line), repr(line)
        assert not line.lstrip().startswith("#") or line.startswith("#pragma inlinestart"), repr(line)
    for payload in manifest.payloads:
        for source in (payload.mac_source, payload.windows_source):
            assert source is None or isinstance(source, Path)
    text.encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", required=True)
    parser.add_argument("--rounds", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=59)
    parser.add_argument("--crash-dir")
    parser.add_argument("inputs", nargs="+")
    arguments = parser.parse_args()

    script = load_script(arguments.script)
    seeds = read_seeds(arguments.inputs)
    rng = random.Random(arguments.seed)
    accepted = refused = 0

    with tempfile.TemporaryDirectory(prefix="installer-manifest-fuzz-") as folder:
        base = Path(folder)
        for round_number in range(arguments.rounds):
            data = seeds[round_number] if round_number < len(seeds) else mutate(rng, seeds)
            try:
                manifest = script.parse_manifest(data, base)
                check_manifest(script, manifest, base / "out")
                accepted += 1
            except script.ManifestError as error:
                assert str(error), "an error without a message"
                refused += 1
            except Exception:  # noqa: BLE001 - anything else is the fault this run looks for
                print("round %d: the reader failed on this input:" % round_number, file=sys.stderr)
                print(repr(data[:2000]), file=sys.stderr)
                traceback.print_exc()
                if arguments.crash_dir:
                    Path(arguments.crash_dir).mkdir(parents=True, exist_ok=True)
                    (Path(arguments.crash_dir) / ("installer_manifest-%d.json" % round_number)).write_bytes(data)
                return 1

    if accepted < len(seeds):
        print("a seed was refused: the seeds must be valid manifests", file=sys.stderr)
        return 1
    print("installer_manifest: %d rounds, %d accepted, %d refused" % (arguments.rounds, accepted, refused))
    return 0


if __name__ == "__main__":
    sys.exit(main())
