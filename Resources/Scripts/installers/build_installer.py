#!/usr/bin/env python3
"""Builds a customer installer from the installer manifest Kavrino writes beside an export.

    build_installer.py --manifest <file> --platform macos|windows --output-dir <folder> [--compile]

windows: writes the Inno Setup script <installer base>-<version>.iss into the output folder and,
with --compile, compiles it into <installer base>-<version>-Windows-Setup.exe with Inno Setup 6.
macos: builds <installer base>-<version>-macOS.pkg with pkgbuild and productbuild.

Where the compiler or the package tools are missing the run fails with a clear message, so the
program can fall back (on Windows it runs again without --compile for the .iss alone).

Exit codes: 0 done, 1 the build failed, 2 a bad command line or manifest, 3 a tool is missing.
Only the standard library is used, and no shell ever sees a value from the manifest.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import zipfile
from dataclasses import dataclass, field
from pathlib import Path

SCHEMA = "kavrino-installer-manifest"
MAX_MANIFEST_BYTES = 1024 * 1024
MAX_TEXT_LENGTH = 1024
MAX_PAYLOADS = 64
PAYLOAD_TYPES = ("vst3", "au", "clap", "monolith", "support")
PAYLOAD_KEYS = ("type", "source", "macSource", "windowsSource", "macDestination", "windowsDestination",
                "noCompression")
# The only constants a Windows destination may start with: folders for a user's or all users' data.
WINDOWS_DESTINATION_ROOTS = ("{userappdata}", "{commonappdata}", "{localappdata}", "{autoappdata}", "{app}")
VERSION_CHARACTERS = frozenset("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._-")
BASE_NAME_CHARACTERS = VERSION_CHARACTERS
MAX_ZIP_ENTRIES = 100000
MAX_ZIP_BYTES = 16 * 1024 * 1024 * 1024
TOOL_TIMEOUT_SECONDS = 540


class ManifestError(Exception):
    """The manifest cannot be used; the message says why."""


class BuildError(Exception):
    """The installer could not be built; the message says why."""

    def __init__(self, message, exit_code=1):
        super().__init__(message)
        self.exit_code = exit_code


@dataclass
class Payload:
    type: str
    mac_source: Path = None
    windows_source: Path = None
    mac_destination: str = ""
    windows_destination: str = ""
    no_compression: bool = False


@dataclass
class Manifest:
    product_name: str
    product_version: str
    bundle_identifier: str
    manufacturer: str
    website: str = ""
    eula: Path = None
    readme: Path = None
    windows_default_dir: str = "{autopf}\\{#ProductName}"
    payloads: list = field(default_factory=list)


# ---------------------------------------------------------------------------------------------
# Reading the manifest


def _reject_duplicate_keys(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise ManifestError("the key \"%s\" appears twice" % key)
        result[key] = value
    return result


def _reject_constant(name):
    raise ManifestError("%s is not a number JSON allows" % name)


def _text(container, key, where, required=True, allow_empty=False):
    value = container.get(key)
    if value is None:
        if required:
            raise ManifestError("%s has no \"%s\"" % (where, key))
        return ""
    if not isinstance(value, str):
        raise ManifestError("\"%s\" in %s is not a text" % (key, where))
    if len(value) > MAX_TEXT_LENGTH:
        raise ManifestError("\"%s\" in %s is longer than %d characters" % (key, where, MAX_TEXT_LENGTH))
    # A line break or another control character would end a line of the setup script early.
    if any(ord(c) < 32 or 0x7F <= ord(c) < 0xA0 or 0xD800 <= ord(c) < 0xE000 for c in value):
        raise ManifestError("\"%s\" in %s holds a control character" % (key, where))
    if not value and not allow_empty:
        raise ManifestError("\"%s\" in %s is empty" % (key, where))
    return value


def _looks_like_drive(part):
    return len(part) >= 2 and part[1] == ":" and part[0].isascii() and part[0].isalpha()


def _relative_source(container, key, where, base_folder):
    """A file the installer reads, relative to the manifest's folder with forward slashes ("./" in
    front or not). The installer builder's manifest names files of the export folder above it."""
    value = _text(container, key, where, required=False)
    if not value:
        return None
    text = value[2:] if value.startswith("./") else value
    parts = text.split("/")
    if (not text or "\\" in text or _looks_like_drive(parts[0]) or text.startswith("/")
            or any(part in ("", ".") for part in parts)):
        raise ManifestError("\"%s\" in %s is not a relative path with forward slashes: %s" % (key, where, value))
    return base_folder.joinpath(*parts)


def _check_mac_destination(value, where):
    if not value:
        return
    parts = value.split("/")
    if not value.startswith("/") or any(part in (".", "..") for part in parts) or "//" in value:
        raise ManifestError("\"macDestination\" in %s is not a plain absolute folder: %s" % (where, value))


def _check_windows_destination(value, where):
    if not value:
        return
    root = next((r for r in WINDOWS_DESTINATION_ROOTS if value == r or value.startswith(r + "\\")), None)
    if root is None:
        raise ManifestError("\"windowsDestination\" in %s must start with one of %s: %s"
                            % (where, ", ".join(WINDOWS_DESTINATION_ROOTS), value))
    rest = value[len(root):]
    # Past the leading constant every "{" must be doubled, a letter of a name.
    if rest.replace("{{", "").count("{") or "/" in rest:
        raise ManifestError("\"windowsDestination\" in %s names a second constant: %s" % (where, value))
    if any(part in (".", "..") for part in rest.replace("{{", "{").split("\\")):
        raise ManifestError("\"windowsDestination\" in %s climbs out of its folder: %s" % (where, value))


def parse_manifest(data, base_folder):
    """The manifest in data (bytes), its paths taken from base_folder; ManifestError when unusable."""
    if len(data) > MAX_MANIFEST_BYTES:
        raise ManifestError("the manifest is larger than %d bytes" % MAX_MANIFEST_BYTES)
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        raise ManifestError("the manifest is not UTF-8 text (byte %d)" % error.start) from None
    try:
        root = json.loads(text, object_pairs_hook=_reject_duplicate_keys, parse_constant=_reject_constant)
    except RecursionError:
        raise ManifestError("the manifest is nested too deeply") from None
    except ValueError as error:
        raise ManifestError("the manifest is not valid JSON: %s" % error) from None

    if not isinstance(root, dict):
        raise ManifestError("the manifest is not a JSON object")
    where = "the manifest"
    if root.get("schema") != SCHEMA:
        raise ManifestError("the manifest's \"schema\" is not \"%s\"" % SCHEMA)
    schema_version = _text(root, "schemaVersion", where)
    if not schema_version.startswith("1."):
        raise ManifestError("schema version %s is not supported (1.x is)" % schema_version)

    version = _text(root, "productVersion", where)
    if len(version) > 64 or not set(version) <= VERSION_CHARACTERS or version.strip("._-") != version:
        raise ManifestError("\"productVersion\" may hold only letters, digits and inner \".\", \"_\" or \"-\": %s"
                            % version)
    bundle_identifier = _text(root, "bundleIdentifier", where)
    if not set(bundle_identifier) <= VERSION_CHARACTERS:
        raise ManifestError("\"bundleIdentifier\" may hold only letters, digits, \".\", \"_\" and \"-\": %s"
                            % bundle_identifier)

    manifest = Manifest(product_name=_text(root, "productName", where),
                        product_version=version,
                        bundle_identifier=bundle_identifier,
                        manufacturer=_text(root, "manufacturer", where),
                        website=_text(root, "website", where, required=False))
    manifest.eula = _relative_source(root, "eula", where, base_folder)
    manifest.readme = _relative_source(root, "readme", where, base_folder)
    default_dir = _text(root, "windowsDefaultDir", where, required=False)
    if default_dir:
        manifest.windows_default_dir = default_dir

    payloads = root.get("payloads")
    if not isinstance(payloads, list) or not payloads:
        raise ManifestError("the manifest has no \"payloads\" list with at least one payload")
    if len(payloads) > MAX_PAYLOADS:
        raise ManifestError("the manifest has more than %d payloads" % MAX_PAYLOADS)

    for index, item in enumerate(payloads):
        where = "payload %d" % (index + 1)
        if not isinstance(item, dict):
            raise ManifestError("%s is not a JSON object" % where)
        unknown = sorted(set(item) - set(PAYLOAD_KEYS))
        if unknown:
            raise ManifestError("%s has an unknown key \"%s\"" % (where, unknown[0]))
        kind = _text(item, "type", where)
        if kind not in PAYLOAD_TYPES:
            raise ManifestError("%s has the unknown type \"%s\"" % (where, kind))
        single = _relative_source(item, "source", where, base_folder)
        payload = Payload(type=kind,
                          mac_source=_relative_source(item, "macSource", where, base_folder) or single,
                          windows_source=_relative_source(item, "windowsSource", where, base_folder) or single,
                          mac_destination=_text(item, "macDestination", where, required=False),
                          windows_destination=_text(item, "windowsDestination", where, required=False))
        if payload.mac_source is None and payload.windows_source is None:
            raise ManifestError("%s names no source" % where)
        _check_mac_destination(payload.mac_destination, where)
        _check_windows_destination(payload.windows_destination, where)
        no_compression = item.get("noCompression", False)
        if not isinstance(no_compression, bool):
            raise ManifestError("\"noCompression\" in %s is not true or false" % where)
        payload.no_compression = no_compression
        manifest.payloads.append(payload)

    return manifest


def read_manifest(path):
    """The manifest file at path; ManifestError when it cannot be read or used."""
    path = Path(path)
    try:
        with open(path, "rb") as stream:
            data = stream.read(MAX_MANIFEST_BYTES + 1)
    except OSError as error:
        raise ManifestError("cannot read the manifest %s: %s" % (path, error.strerror or error)) from None
    return parse_manifest(data, path.resolve().parent)


# ---------------------------------------------------------------------------------------------
# Names


def make_installer_base_name(product_name):
    """Letters, digits, "-", "." and "_" kept, anything else "_", "." and "_" trimmed; "Installer"."""
    text = "".join(c if c in BASE_NAME_CHARACTERS else "_" for c in product_name.strip())
    return text.strip("._") or "Installer"


def escape_inno_constants(text):
    """Inno Setup reads "{" as the start of a constant where constants are expanded."""
    return text.replace("{", "{{")


def quote_inno_parameter(text):
    """A section parameter in double quotes: a quote inside is doubled."""
    return "\"" + text.replace("\"", "\"\"") + "\""


def quote_inno_directive(text):
    """A [Setup] value: Inno Setup takes off one pair of quotes around it and keeps the rest."""
    return "\"" + text + "\""


# ---------------------------------------------------------------------------------------------
# Windows: the Inno Setup script


@dataclass
class WindowsFile:
    source: str
    dest_dir: str
    recurse: bool = False
    no_compression: bool = False


def windows_staging_folder(manifest, output_dir):
    base = make_installer_base_name(manifest.product_name)
    return Path(output_dir) / ("%s-%s-Windows-Files" % (base, manifest.product_version))


def plan_windows_files(manifest, output_dir):
    """Which files the setup installs where; zipped bundles are unpacked into the staging folder."""
    staging = windows_staging_folder(manifest, output_dir)
    entries, unpack = [], []
    plugin_folders = {"vst3": "{commoncf64}\\VST3", "clap": "{commoncf64}\\CLAP"}

    for index, payload in enumerate(manifest.payloads):
        source = payload.windows_source
        if source is None or payload.type == "au":
            continue
        dest = payload.windows_destination or plugin_folders.get(payload.type)
        if not dest:
            continue
        if source.suffix.lower() == ".zip":
            folder = staging / ("%d-%s" % (index + 1, payload.type))
            unpack.append((source, folder))
            entries.append(WindowsFile(str(folder / "*"), dest, True, payload.no_compression))
        elif source.is_dir():
            if not payload.windows_destination:
                dest = dest + "\\" + escape_inno_constants(source.name)
            entries.append(WindowsFile(str(source / "*"), dest, True, payload.no_compression))
        else:
            entries.append(WindowsFile(str(source), dest, False, payload.no_compression))

    return entries, unpack


def make_inno_script(manifest, output_dir, entries):
    """The .iss text for the planned files. Every value is written as literal text."""
    base = make_installer_base_name(manifest.product_name)
    version = manifest.product_version
    default_dir = manifest.windows_default_dir.replace("{#ProductName}",
                                                       escape_inno_constants(manifest.product_name))
    setup = [
        ("AppId", escape_inno_constants(manifest.bundle_identifier)),
        ("AppName", escape_inno_constants(manifest.product_name)),
        ("AppVersion", version),
        ("AppPublisher", escape_inno_constants(manifest.manufacturer)),
        ("DefaultDirName", default_dir),
        ("DisableDirPage", "yes"),
        ("DisableProgramGroupPage", "yes"),
        ("PrivilegesRequired", "admin"),
        ("ArchitecturesAllowed", "x64"),
        ("ArchitecturesInstallIn64BitMode", "x64"),
        ("OutputDir", str(Path(output_dir).resolve())),
        ("OutputBaseFilename", "%s-%s-Windows-Setup" % (base, version)),
        ("Compression", "lzma2"),
        ("SolidCompression", "yes"),
    ]
    if manifest.website:
        setup.append(("AppPublisherURL", escape_inno_constants(manifest.website)))
    if manifest.eula is not None and manifest.eula.is_file():
        setup.append(("LicenseFile", str(manifest.eula)))

    body = ["[Setup]"]
    body += ["%s=%s" % (key, quote_inno_directive(value)) for key, value in setup]
    body += ["", "[Files]"]
    for entry in entries:
        flags = ["ignoreversion"]
        if entry.recurse:
            flags += ["recursesubdirs", "createallsubdirs"]
        if entry.no_compression:
            flags.append("nocompression")
        body.append("Source: %s; DestDir: %s; Flags: %s"
                    % (quote_inno_parameter(entry.source), quote_inno_parameter(entry.dest_dir), " ".join(flags)))

    # The preprocessor would read "{#" in a name as its own directive: its inline marker is set to
    # a text that occurs nowhere in the script.
    joined = "\n".join(body)
    number = 0
    while "<kavrino-inline-%d>" % number in joined:
        number += 1
    header = ["; Inno Setup 6 script written by Kavrino's installer builder for %s %s." % (base, version),
              "#pragma inlinestart \"<kavrino-inline-%d>\"" % number, ""]
    return "\r\n".join(header + body) + "\r\n"


def _unpack_zip(archive_path, folder):
    """Unpacks a bundle's zip; entries that are links, absolute or climbing out fail the whole run."""
    try:
        with zipfile.ZipFile(archive_path) as archive:
            infos = archive.infolist()
            if len(infos) > MAX_ZIP_ENTRIES:
                raise BuildError("%s holds more than %d entries" % (archive_path, MAX_ZIP_ENTRIES))
            if sum(info.file_size for info in infos) > MAX_ZIP_BYTES:
                raise BuildError("%s unpacks to more than %d bytes" % (archive_path, MAX_ZIP_BYTES))
            for info in infos:
                name = info.filename
                parts = name.rstrip("/").split("/")
                if (not name or name.startswith("/") or "\\" in name or _looks_like_drive(parts[0])
                        or any(part in ("", ".", "..") for part in parts)):
                    raise BuildError("%s holds an entry outside its folder: %s" % (archive_path, name))
                if (info.external_attr >> 16) & 0o170000 == 0o120000:
                    raise BuildError("%s holds a symbolic link: %s" % (archive_path, name))
            if folder.exists():
                shutil.rmtree(folder)
            folder.mkdir(parents=True)
            for info in infos:
                target = folder.joinpath(*info.filename.rstrip("/").split("/"))
                if info.is_dir():
                    target.mkdir(parents=True, exist_ok=True)
                    continue
                target.parent.mkdir(parents=True, exist_ok=True)
                with archive.open(info) as source, open(target, "wb") as destination:
                    shutil.copyfileobj(source, destination)
    except (zipfile.BadZipFile, zipfile.LargeZipFile, EOFError) as error:
        raise BuildError("%s is not a readable zip file: %s" % (archive_path, error)) from None


def find_inno_compiler():
    for name in ("ISCC", "iscc", "ISCC.exe"):
        found = shutil.which(name)
        if found:
            return found
    for variable in ("ProgramFiles(x86)", "ProgramFiles"):
        folder = os.environ.get(variable)
        if folder:
            candidate = Path(folder) / "Inno Setup 6" / "ISCC.exe"
            if candidate.is_file():
                return str(candidate)
    return None


def build_windows(manifest, output_dir, compile_setup):
    entries, unpack = plan_windows_files(manifest, output_dir)
    if not entries:
        raise BuildError("the manifest names nothing to install on Windows")
    for archive_path, folder in unpack:
        _unpack_zip(archive_path, folder)

    base = make_installer_base_name(manifest.product_name)
    script_path = Path(output_dir) / ("%s-%s.iss" % (base, manifest.product_version))
    # With a byte-order mark Inno Setup reads the script as UTF-8.
    with open(script_path, "w", encoding="utf-8-sig", newline="") as stream:
        stream.write(make_inno_script(manifest, output_dir, entries))
    print("Inno Setup script written: %s" % script_path)

    if not compile_setup:
        return
    compiler = find_inno_compiler()
    if compiler is None:
        raise BuildError("the Inno Setup 6 compiler (ISCC.exe) was not found, so no .exe was built. "
                         "Install Inno Setup 6 and run again, or compile %s with it." % script_path, 3)
    run_tool([compiler, "/Q", str(script_path)], "the Inno Setup compiler")
    print("Windows installer written: %s" % (Path(output_dir) / ("%s-%s-Windows-Setup.exe"
                                                                 % (base, manifest.product_version))))


# ---------------------------------------------------------------------------------------------
# macOS: a product archive from pkgbuild and productbuild


def build_macos(manifest, output_dir):
    pkgbuild, productbuild = shutil.which("pkgbuild"), shutil.which("productbuild")
    if pkgbuild is None or productbuild is None:
        raise BuildError("the macOS package tools (pkgbuild and productbuild) were not found, so no .pkg was "
                         "built. Build the macOS installer on a Mac with the Xcode command line tools.", 3)

    plugin_folders = {"vst3": "Library/Audio/Plug-Ins/VST3", "au": "Library/Audio/Plug-Ins/Components",
                      "clap": "Library/Audio/Plug-Ins/CLAP"}
    base = make_installer_base_name(manifest.product_name)
    stem = "%s-%s-macOS" % (base, manifest.product_version)
    root = Path(output_dir) / (stem + "-root")
    if root.exists():
        shutil.rmtree(root)
    copied = 0
    for payload in manifest.payloads:
        source = payload.mac_source
        if source is None or not source.exists():
            continue
        if payload.mac_destination:
            target = root.joinpath(*payload.mac_destination.strip("/").split("/"))
            if source.is_dir():
                shutil.copytree(source, target, symlinks=True, dirs_exist_ok=True)
                copied += 1
                continue
            target = target / source.name
        elif payload.type in plugin_folders:
            target = root / plugin_folders[payload.type] / source.name
        else:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        if source.is_dir():
            shutil.copytree(source, target, symlinks=True)
        else:
            shutil.copy2(source, target)
        copied += 1
    if not copied:
        raise BuildError("the manifest names nothing to install on macOS")

    component = Path(output_dir) / (stem + "-component.pkg")
    run_tool([pkgbuild, "--root", str(root), "--identifier", manifest.bundle_identifier, "--version",
              manifest.product_version, "--install-location", "/", str(component)], "pkgbuild")
    package = Path(output_dir) / (stem + ".pkg")
    run_tool([productbuild, "--package", str(component), str(package)], "productbuild")
    component.unlink()
    shutil.rmtree(root)
    print("macOS installer written: %s" % package)


def run_tool(arguments, what):
    """Runs a tool from an argument list (never a shell), its output passed on."""
    try:
        completed = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, timeout=TOOL_TIMEOUT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        raise BuildError("%s did not finish within %d seconds" % (what, TOOL_TIMEOUT_SECONDS)) from None
    except OSError as error:
        raise BuildError("%s could not be started: %s" % (what, error)) from None
    sys.stdout.write(completed.stdout.decode("utf-8", "replace"))
    if completed.returncode != 0:
        raise BuildError("%s failed with exit code %d" % (what, completed.returncode))


# ---------------------------------------------------------------------------------------------


def make_argument_parser():
    parser = argparse.ArgumentParser(description="Builds a customer installer from a Kavrino installer "
                                     "manifest.", allow_abbrev=False)
    parser.add_argument("--manifest", required=True, help="the installer manifest (JSON)")
    parser.add_argument("--platform", required=True, choices=("macos", "windows"))
    parser.add_argument("--output-dir", required=True, help="the folder the installer is written to")
    parser.add_argument("--compile", action="store_true", help="compile the Windows setup with Inno Setup 6")
    return parser


def main(argv=None):
    arguments = make_argument_parser().parse_args(argv)
    try:
        manifest = read_manifest(arguments.manifest)
        output_dir = Path(arguments.output_dir)
        output_dir.mkdir(parents=True, exist_ok=True)
        if arguments.platform == "windows":
            build_windows(manifest, output_dir, arguments.compile)
        else:
            build_macos(manifest, output_dir)
    except ManifestError as error:
        print("Installer manifest error: %s." % error, file=sys.stderr)
        return 2
    except BuildError as error:
        print("Installer build failed: %s" % error, file=sys.stderr)
        return error.exit_code
    except OSError as error:
        print("Installer build failed: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
