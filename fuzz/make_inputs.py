#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and reproducers that are not copies of test fixtures.

The files are committed; run this again only to change them. Seeds are small well-formed
inputs of each reader; reproducers are inputs that once crashed or hung a reader."""

import io
import os
import struct
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))


def write(kind, target, name, data):
    folder = os.path.join(here, kind, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def host_chunk(xml_text):
    """A state chunk framed as copyXmlToBinary frames it: magic, length, text, NUL."""
    text = xml_text if isinstance(xml_text, bytes) else xml_text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0"


def compressed_int(value):
    """ValueTree's count and length encoding: a byte count, then little-endian bytes."""
    if value == 0:
        return b"\0"
    raw = value.to_bytes((value.bit_length() + 7) // 8, "little")
    return bytes([len(raw)]) + raw


def var_string(text):
    data = text.encode("utf-8") + b"\0"
    return compressed_int(len(data) + 1) + b"\x05" + data


def var_int(value):
    return compressed_int(5) + b"\x01" + struct.pack("<i", value)


def value_tree(name, properties=(), children=()):
    out = name.encode("utf-8") + b"\0" + compressed_int(len(properties))
    for key, value in properties:
        out += key.encode("utf-8") + b"\0" + value
    out += compressed_int(len(children))
    for child in children:
        out += child
    return out


def pack_entry(kind, entry_id, payload):
    return struct.pack("<IQQ", kind, len(payload) + 8, entry_id) + payload


def plugin_info(name, company, first=b"GlHp", second=b"GlHp"):
    out = struct.pack("<I", 0xAA5AA5AA) + first + second
    for text in (name, company):
        out += struct.pack("<I", len(text)) + text
    return out


session = ('<KavrinoRuntimeState><KavrinoSessionState presetIndex="0" presetSource="SYSTEM">'
           '<KavrinoControlValues><Control id="filterCutoff" value="0.25"/></KavrinoControlValues>'
           '</KavrinoSessionState></KavrinoRuntimeState>')
preset = '<PRESET name="Warm Pad" attack="0.2" release="1.5" reverbMix="30"/>'
fx_chain = '<FX_PRESET reverbMix="40" chorusMix="25" delayMix="10"/>'
instrument = ('<INSTRUMENT instrumentName="Glass Harp"><PRESETS><PRESET name="First" attack="0.01"/>'
              '<PRESET name="Second"/></PRESETS></INSTRUMENT>')
gui_state = '<GUI width="800" height="500"><Knob id="filterCutoff" x="10" y="20" w="64" h="64"/></GUI>'
expansion = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<EXPANSION name="Strings" author="Quenlark" version="1.0"/>')
state_tree = value_tree("KAVRINO_STATE", [("version", var_string("2.5.8"))],
                        [value_tree("INSTRUMENT", [("instrumentName", var_string("Glass Harp")),
                                                   ("presetCount", var_int(2))])])

utf8_run = b"\xff" * 32
pi_element = "<a><?x?>b</a>"
pi_project = "<KAVRINO_STATE><?x?>b</KAVRINO_STATE>"
malformed = bytes.fromhex("3c613e3c2f") + utf8_run + b">"
preset_pi = '<PRESET name="Evil"><?x?>b</PRESET>'
preset_nul = b'<PRESET name="Evil"/>\0<x/>'
child_count = b"A\0\0\x04\0\0\0\x40"
property_count = b"A\0\x04\xff\xff\xff\x7f"
binary_length = b"A\0\x01\x01p\0\x04\xff\xff\xff\x7f\x08"
bad_info = bytes.fromhex("aaa55aaa476c4870476c487029000000c0") + b"A" * 40 + bytes(4)
big_number = '{"pluginName": "Big Number", "companyName": 12345678901234567890}'

def plugin_zip(entries, rename=None):
    """A zip of the given (name, bytes) entries; rename swaps name bytes of equal length after
    writing, for names Python would not write (bytes that are not UTF-8)."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(info, data)
    data = out.getvalue()
    if rename:
        old, new = rename
        assert len(old) == len(new)
        data = data.replace(old, new)
    return data


bundle_entries = [
    ("Fuzz.vst3/Contents/Resources/PluginInfo.dat", plugin_info(b"Fuzz", b"Quenlark")),
    ("Fuzz.vst3/Contents/Resources/InstrumentState.xml", instrument),
    ("Fuzz.vst3/Contents/x86_64-linux/Fuzz.so", b"\x7fELF" + bytes(60)),
]

# Seeds.
write("corpus", "plugin_zip", "bundle.zip", plugin_zip(bundle_entries))
write("corpus", "xml_text", "preset.xml", preset)
write("corpus", "xml_text", "fx_chain.xml", fx_chain)
write("corpus", "xml_text", "instrument.xml", instrument)
write("corpus", "xml_text", "expansion.xml", expansion)
write("corpus", "host_chunk", "session.chunk", host_chunk(session))
write("corpus", "host_chunk", "empty_root.chunk", host_chunk("<KavrinoRuntimeState/>"))
write("corpus", "value_tree", "state.tree", state_tree)
write("corpus", "system_path", "plain", "/home/user/Kavrino/Presets/Warm Pad.preset")
write("corpus", "system_path", "accented", "/home/user/Kavrino/Échantillons/Flûte.wav")
write("corpus", "fx_chain_file", "chain.fxchain", fx_chain)
write("corpus", "shell_preset_file", "user.preset", preset)
write("corpus", "shell_side_files", "instrument.xml", instrument)
write("corpus", "shell_side_files", "gui.xml", gui_state)
write("corpus", "data_file", "state_and_sample.rom",
      pack_entry(1, 0, state_tree) + pack_entry(2, 5, b"RIFF....WAVE"))
write("corpus", "expansion_files", "expansion.xml", expansion)
write("corpus", "expansion_files", "preset.xml", preset)

# Reproducers: each once hung or overran a reader.
for target in ("xml_text", "fx_chain_file", "shell_side_files", "expansion_files"):
    write("reproducers", target, "pi_in_element", pi_element)
    write("reproducers", target, "malformed_utf8", malformed)
write("reproducers", "xml_text", "nul_after_root", preset_nul)
# Found by the fuzzer: JUCE's number reader overflows an int on the exponent.
long_exponent = '<FX_PRESET reverbMix="0000E000000000009638230412172400"elayMix=" 0"/>'
write("reproducers", "fx_chain_file", "long_exponent", long_exponent)
write("reproducers", "xml_text", "long_exponent", long_exponent)
write("reproducers", "project_file", "pi_in_project", pi_project)
write("reproducers", "project_file", "malformed_utf8", malformed)
for target in ("host_chunk", "shell_state"):
    write("reproducers", target, "pi_in_element.chunk", host_chunk(pi_element))
    write("reproducers", target, "malformed_utf8.chunk", host_chunk(malformed))
for target in ("shell_preset_file", "expansion_files"):
    write("reproducers", target, "pi_in_preset", preset_pi)
    write("reproducers", target, "nul_after_preset", preset_nul)
for name, payload in (("child_count", child_count), ("property_count", property_count),
                      ("binary_length", binary_length)):
    write("reproducers", "value_tree", name, payload)
    write("reproducers", "data_file", name + ".rom", pack_entry(1, 0, payload) + pack_entry(2, 5, b"after"))
for target in ("plugin_info_data", "shell_plugin_info"):
    write("reproducers", target, "lead_byte_before_ascii.dat", bad_info)
for target in ("json_text", "shell_metadata"):
    write("reproducers", target, "twenty_digits.json", big_number)
write("reproducers", "shell_metadata", "malformed_name.json", b'{"pluginName": "Bad\xc0A"}')
write("reproducers", "plugin_zip", "name_not_utf8.zip",
      plugin_zip(bundle_entries + [("Fuzz.vst3/Contents/Resources/@AAAA", b"x")],
                 rename=(b"@AAAA", b"\xc0AAAA")))
write("reproducers", "plugin_zip", "entry_outside.zip",
      plugin_zip(bundle_entries + [("Fuzz.vst3/../../escaped", b"x")]))
write("reproducers", "system_path", "lead_byte_before_ascii", b"/tmp/\xc0" + b"A" * 40)
write("reproducers", "system_path", "invalid_run", b"/tmp/" + utf8_run)
write("corpus", "eula_file", "plain.txt", "abc")
write("corpus", "eula_file", "bom.md", b"\xef\xbb\xbfLicence \xe2\x80\x94 terms\r\n")
write("reproducers", "eula_file", "lead_byte_before_ascii.txt", b"EULA \xc0" + b"A" * 40)

sfz_kit = ("<control> default_path=samples\\\r\n"
           "<global> volume=-3 // comment\r\n"
           "<group> lokey=c3 hikey=c5 loop_mode=loop_continuous\r\n"
           "<region> sample=\"Piano C4.wav\" pitch_keycenter=60 offset=10 end=4000 tune=150\r\n"
           "<region> sample=../up.wav key=d#4 lovel=64 seq_position=2 pan=-20 loop_start=5 loop_end=90\r\n")
write("corpus", "sfz_text", "kit.sfz", sfz_kit)
write("corpus", "sfz_text", "headers.sfz", "a=1 <region sample=x.wav\n< Region >SAMPLE=x.wav <other> /* k=1 */")
write("reproducers", "sfz_text", "long_name.sfz", "<region> sample=a.wav " + "n" * 100000 + "=1\n")
write("reproducers", "sfz_text", "long_exponent.sfz", "<region> sample=a.wav volume=1e" + "9" * 40 + "\n")
write("reproducers", "sfz_text", "not_utf8.sfz", b"<region> sample=\xc0a.wav\n")

if len(sys.argv) > 1:
    print("wrote the seeds and reproducers under", here)
