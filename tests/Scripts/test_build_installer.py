"""Tests of the installer script (Resources/Scripts/installers/build_installer.py), run by ctest."""

import contextlib
import importlib.util
import io
import json
import os
import shutil
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "Resources" / "Scripts" / "installers" / "build_installer.py"
_spec = importlib.util.spec_from_file_location("build_installer", SCRIPT)
build_installer = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(build_installer)


def manifest_document(**changes):
    """A manifest as the export writes it, with changes; a value of None removes the key."""
    document = {
        "schema": "kavrino-installer-manifest",
        "schemaVersion": "1.0.0",
        "kind": "exported-plugin",
        "productName": "Zo\u00eb Synth!",
        "productVersion": "1.0.0",
        "bundleIdentifier": "com.acmesys.zosynth",
        "manufacturer": "Ac\"me {sys}",
        "website": "https://kellsmarket.com",
        "eula": "./Zo\u00eb Synth!-EULA.txt",
        "readme": "./Zo\u00eb Synth!-Install-Notes.txt",
        "windowsDefaultDir": "{autopf}\\{#ProductName}",
        "payloads": [
            {"type": "vst3", "macSource": "./Zo\u00eb Synth!.vst3", "windowsSource": "./Zo\u00eb Synth!_VST3.zip"},
            {"type": "monolith", "source": "./Zo\u00eb Synth!_Data",
             "macDestination": "/Library/Application Support/Ac\"me {sys}/Zo\u00eb Synth!",
             "windowsDestination": "{userappdata}\\Ac\"me {{sys}\\Zo\u00eb Synth!", "noCompression": True},
        ],
    }
    for key, value in changes.items():
        if value is None:
            document.pop(key, None)
        else:
            document[key] = value
    return document


def encode(document):
    return json.dumps(document, indent=2).encode("utf-8")


class ManifestReaderTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="installer-reader-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def test_reads_the_exported_manifest(self):
        manifest = build_installer.parse_manifest(encode(manifest_document()), self.folder)
        self.assertEqual(manifest.product_name, "Zo\u00eb Synth!")
        self.assertEqual(manifest.manufacturer, "Ac\"me {sys}")
        self.assertEqual(manifest.eula, self.folder / "Zo\u00eb Synth!-EULA.txt")
        self.assertEqual(len(manifest.payloads), 2)
        self.assertEqual(manifest.payloads[1].mac_source, self.folder / "Zo\u00eb Synth!_Data")
        self.assertEqual(manifest.payloads[1].windows_source, self.folder / "Zo\u00eb Synth!_Data")
        self.assertTrue(manifest.payloads[1].no_compression)
        # Letters beyond the first plane come as surrogate pairs.
        data = encode(manifest_document()).replace(b"Ac\\\"me {sys}", b"Mu\\ud83c\\udfb5sic")
        manifest = build_installer.parse_manifest(data, self.folder)
        self.assertEqual(manifest.manufacturer, "Mu\U0001f3b5sic")
        # The dialog writes bare relative paths; a byte-order mark is allowed.
        document = manifest_document(eula="EULA.txt")
        manifest = build_installer.parse_manifest(b"\xef\xbb\xbf" + encode(document), self.folder)
        self.assertEqual(manifest.eula, self.folder / "EULA.txt")

    def test_bad_manifests_are_refused_with_a_reason(self):
        payload = manifest_document()["payloads"][1]
        cases = [
            (b"\xff\xfe{}", "not UTF-8"),
            (b"{\"schema\": ", "not valid JSON"),
            (b"[" * 600000 + b"]" * 600000, "larger than"),
            (b"[" * 100000 + b"]" * 100000, "nested too deeply"),
            (b"[]", "not a JSON object"),
            (b"{\"schema\": \"kavrino-installer-manifest\", \"schema\": \"x\"}", "appears twice"),
            (b"{\"schema\": \"kavrino-installer-manifest\", \"schemaVersion\": NaN}", "not a number JSON allows"),
            (encode(manifest_document(schema="other")), "\"schema\""),
            (encode(manifest_document(schemaVersion="2.0.0")), "not supported"),
            (encode(manifest_document(productName=None)), "has no \"productName\""),
            (encode(manifest_document(productName="Line\nBreak")), "control character"),
            (encode(manifest_document(manufacturer="x" * 2000)), "longer than"),
            (encode(manifest_document(productVersion="1.0 beta")), "productVersion"),
            (encode(manifest_document(productVersion="../1")), "productVersion"),
            (encode(manifest_document(bundleIdentifier="com.x;y")), "bundleIdentifier"),
            (encode(manifest_document(eula="a//b")), "not a relative path"),
            (encode(manifest_document(eula="/etc/passwd")), "not a relative path"),
            (encode(manifest_document(eula="C:/Windows/win.ini")), "not a relative path"),
            (encode(manifest_document(eula=".\\EULA.txt")), "not a relative path"),
            (encode(manifest_document(payloads=[])), "at least one payload"),
            (encode(manifest_document(payloads=[{"type": "vst3"}])), "names no source"),
            (encode(manifest_document(payloads=[{"type": "exe", "source": "./a"}])), "unknown type"),
            (encode(manifest_document(payloads=[{"type": "au", "source": "./a", "extra": 1}])), "unknown key"),
            (encode(manifest_document(payloads=[dict(payload, noCompression="yes")])), "noCompression"),
            (encode(manifest_document(payloads=[dict(payload, windowsDestination="{sys}\\x")])), "must start with"),
            (encode(manifest_document(payloads=[dict(payload, windowsDestination="{userappdata}\\{sys}")])),
             "second constant"),
            (encode(manifest_document(payloads=[dict(payload, windowsDestination="{userappdata}\\{{{sys}")])),
             "second constant"),
            (encode(manifest_document(payloads=[dict(payload, windowsDestination="{app}\\..\\..")])), "climbs out"),
            (encode(manifest_document(payloads=[dict(payload, macDestination="Library/x")])), "plain absolute"),
            (encode(manifest_document(payloads=[dict(payload, macDestination="/Library/../System")])),
             "plain absolute"),
            (encode(manifest_document(payloads=[payload] * 65)), "more than 64"),
        ]
        for data, reason in cases:
            with self.subTest(reason=reason, data=data[:60]):
                with self.assertRaises(build_installer.ManifestError) as caught:
                    build_installer.parse_manifest(data, self.folder)
                self.assertIn(reason, str(caught.exception))

    def test_installer_base_name(self):
        for text, expected in [("  Lead Synth  ", "Lead_Synth"), ("", "Installer"), ("...__", "Installer"),
                               ("._Pad-2.0_.", "Pad-2.0"), ("Zo\u00eb", "Zo"), ("a/b\\c", "a_b_c"),
                               ("{sys}", "sys"), ("x\"y;z", "x_y_z")]:
            self.assertEqual(build_installer.make_installer_base_name(text), expected, text)


class ScriptRunTest(unittest.TestCase):
    """The script as the program calls it."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="installer-run-"))
        self.addCleanup(shutil.rmtree, self.folder)
        self.output = self.folder / "Installers"
        self.name = "Zo\u00eb Synth!"
        data = self.folder / (self.name + "_Data")
        data.mkdir()
        (data / "PluginData.rom").write_bytes(b"data")
        (self.folder / (self.name + "-EULA.txt")).write_text("terms")
        with zipfile.ZipFile(self.folder / (self.name + "_VST3.zip"), "w") as archive:
            archive.writestr(self.name + ".vst3/Contents/x86_64-win/" + self.name + ".vst3", b"module")
        self.manifest = self.folder / "manifest.json"
        self.manifest.write_bytes(encode(manifest_document()))

    def run_script(self, *arguments):
        stdout, stderr = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(stdout), contextlib.redirect_stderr(stderr):
            try:
                code = build_installer.main(list(arguments))
            except SystemExit as exit_:
                code = exit_.code
        return code, stdout.getvalue() + stderr.getvalue()

    def windows(self, *extra):
        return self.run_script("--manifest", str(self.manifest), "--platform", "windows",
                               "--output-dir", str(self.output), *extra)

    def test_command_line_is_exactly_the_programs(self):
        for arguments in [(), ("--manifest", str(self.manifest), "--output-dir", str(self.output)),
                          ("--manifest", str(self.manifest), "--platform", "linux", "--output-dir", "x"),
                          ("--manif", str(self.manifest), "--platform", "windows", "--output-dir", "x"),
                          ("--manifest", str(self.manifest), "--platform", "windows", "--output-dir", "x", "--zip")]:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_script(*arguments)[0], 2)

    def test_windows_writes_the_setup_script_and_fails_to_compile_without_inno_setup(self):
        code, text = self.windows()
        self.assertEqual(code, 0, text)
        script = self.output / "Zo__Synth-1.0.0.iss"
        content = script.read_bytes()
        self.assertTrue(content.startswith(b"\xef\xbb\xbf"))
        lines = content[3:].decode("utf-8").split("\r\n")
        staged = self.output / "Zo__Synth-1.0.0-Windows-Files" / "1-vst3"
        for line in ["AppName=\"Zo\u00eb Synth!\"", "AppPublisher=\"Ac\"me {{sys}\"",
                     "DefaultDirName=\"{autopf}\\Zo\u00eb Synth!\"",
                     "OutputBaseFilename=\"Zo__Synth-1.0.0-Windows-Setup\"",
                     "Source: \"%s\"; DestDir: \"{commoncf64}\\VST3\"; Flags: ignoreversion recursesubdirs "
                     "createallsubdirs" % (staged / "*"),
                     "Source: \"%s\"; DestDir: \"{userappdata}\\Ac\"\"me {{sys}\\Zo\u00eb Synth!\"; Flags: "
                     "ignoreversion recursesubdirs createallsubdirs nocompression"
                     % (self.folder / (self.name + "_Data") / "*")]:
            self.assertIn(line, lines)
        self.assertIn("#pragma inlinestart \"<kavrino-inline-0>\"", lines)
        self.assertEqual((staged / (self.name + ".vst3/Contents/x86_64-win/" + self.name + ".vst3")).read_bytes(),
                         b"module")

        code, text = self.windows("--compile")
        if build_installer.find_inno_compiler() is None:
            self.assertEqual(code, 3)
            self.assertIn("Inno Setup 6 compiler (ISCC.exe) was not found", text)
            self.assertTrue(script.is_file())

    def test_preprocessor_marker_and_shell_text_stay_literal(self):
        name = "$(touch pwned) {#Evil} <kavrino-inline-0>"
        self.manifest.write_bytes(encode(manifest_document(productName=name)))
        os.chdir(self.folder)
        self.addCleanup(os.chdir, Path(__file__).resolve().parent)
        self.assertEqual(self.windows()[0], 0)
        base = build_installer.make_installer_base_name(name)
        self.assertEqual(base, "touch_pwned____Evil___kavrino-inline-0")
        content = (self.output / (base + "-1.0.0.iss")).read_text("utf-8-sig")
        self.assertIn("#pragma inlinestart \"<kavrino-inline-1>\"", content)
        self.assertIn("AppName=\"$(touch pwned) {{#Evil} <kavrino-inline-0>\"", content)
        self.assertFalse((self.folder / "pwned").exists())

    def test_a_zip_entry_outside_its_folder_fails_the_run(self):
        with zipfile.ZipFile(self.folder / (self.name + "_VST3.zip"), "w") as archive:
            archive.writestr("../escaped.txt", b"x")
        code, text = self.windows()
        self.assertEqual(code, 1)
        self.assertIn("holds an entry outside its folder: ../escaped.txt", text)
        self.assertFalse((self.output / "escaped.txt").exists())

    def test_bad_manifest_exits_with_a_reason(self):
        self.manifest.write_bytes(b"{")
        code, text = self.windows()
        self.assertEqual(code, 2)
        self.assertIn("Installer manifest error: the manifest is not valid JSON", text)
        code, text = self.run_script("--manifest", str(self.folder / "missing.json"), "--platform", "macos",
                                     "--output-dir", str(self.output))
        self.assertEqual(code, 2)
        self.assertIn("cannot read the manifest", text)

    def give_fake_tools(self, *names):
        """Tools of the test's own first on PATH: each records its arguments and the files under
        a --root folder, and writes its last argument as its output."""
        tools = self.folder / "bin"
        tools.mkdir()
        for name in names:
            tool = tools / name
            tool.write_text("#!%s\nimport os, sys\n"
                            "args = sys.argv[1:]\n"
                            "root = args[args.index('--root') + 1] if '--root' in args else None\n"
                            "files = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root)"
                            " for f in fs) if root else []\n"
                            "open(os.path.join(os.path.dirname(__file__), '%s.txt'), 'w').write("
                            "'\\n'.join(args + ['--'] + files))\n"
                            "open(args[-1], 'w').write('out')\n" % (sys.executable, name))
            tool.chmod(0o755)
        old_path = os.environ.get("PATH", "")
        os.environ["PATH"] = str(tools) + os.pathsep + old_path
        self.addCleanup(os.environ.__setitem__, "PATH", old_path)
        return tools

    def test_macos_package_from_the_package_tools(self):
        (self.folder / (self.name + ".vst3") / "Contents").mkdir(parents=True)
        (self.folder / (self.name + ".vst3") / "Contents" / "Info.plist").write_text("plist")
        tools = self.give_fake_tools("pkgbuild", "productbuild")
        code, text = self.run_script("--manifest", str(self.manifest), "--platform", "macos",
                                     "--output-dir", str(self.output))
        self.assertEqual(code, 0, text)
        package = self.output / "Zo__Synth-1.0.0-macOS.pkg"
        self.assertTrue(package.is_file())
        pkgbuild = (tools / "pkgbuild.txt").read_text().split("\n")
        separator = pkgbuild.index("--")
        self.assertEqual(pkgbuild[:separator - 1],
                         ["--root", str(self.output / "Zo__Synth-1.0.0-macOS-root"), "--identifier",
                          "com.acmesys.zosynth", "--version", "1.0.0", "--install-location", "/"])
        self.assertEqual(sorted(pkgbuild[separator + 1:]),
                         ["Library/Application Support/Ac\"me {sys}/Zo\u00eb Synth!/PluginData.rom",
                          "Library/Audio/Plug-Ins/VST3/Zo\u00eb Synth!.vst3/Contents/Info.plist"])
        self.assertEqual((tools / "productbuild.txt").read_text().split("\n")[-2], str(package))
        self.assertFalse((self.output / "Zo__Synth-1.0.0-macOS-root").exists())

    def test_windows_compile_runs_the_inno_setup_compiler(self):
        tools = self.give_fake_tools("ISCC")
        code, text = self.windows("--compile")
        self.assertEqual(code, 0, text)
        self.assertEqual((tools / "ISCC.txt").read_text().split("\n"),
                         ["/Q", str(self.output / "Zo__Synth-1.0.0.iss"), "--"])

    @unittest.skipIf(shutil.which("pkgbuild") and shutil.which("productbuild"), "the package tools are here")
    def test_macos_without_the_package_tools_fails_clearly(self):
        code, text = self.run_script("--manifest", str(self.manifest), "--platform", "macos",
                                     "--output-dir", str(self.output))
        self.assertEqual(code, 3)
        self.assertIn("macOS package tools (pkgbuild and productbuild) were not found", text)


if __name__ == "__main__":
    unittest.main()
