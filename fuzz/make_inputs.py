#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and reproducers that are not copies of test fixtures.

The files are committed; run this again only to change them. Seeds are small well-formed
inputs of each reader; reproducers are inputs that once crashed or hung a reader."""

import io
import os
import struct
import sys
import zlib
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
# A child's output; the first byte picks the size of the pieces it arrives in.
write("corpus", "process_output", "plain", b"\x03plain output\nline two\n")
write("corpus", "process_output", "multibyte", "\x01Grüße € \U0001F3B9\n")
write("corpus", "process_output", "invalid", b"\x02bad \xff\xc0\xaf\xed\xa0\x80 nul \x00 cut \xe2\x82")
write("corpus", "process_output", "percent",
      b"\x05[ 45%] Building CXX object Source/PluginProcessor.cpp.o\r\n[100%] Linking CXX shared module\n")
# A prebuilt macOS bundle's Info.plist: the VST3 and Audio Unit shells', one without its
# executable, keys without values and an executable name that points out of the bundle.
plist_head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
              '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n<dict>\n')
plist_executable = "  <key>CFBundleExecutable</key>\n  <string>Kavrino</string>\n"
plist_common = "".join("  <key>%s</key>\n  <string>%s</string>\n" % pair for pair in
                       [("CFBundleIdentifier", "com.quenlark.kavrino"), ("CFBundleName", "Kavrino"),
                        ("CFBundlePackageType", "BNDL"), ("CFBundleVersion", "1.0.0")])
plist_components = ("  <key>AudioComponents</key>\n  <array>\n    <dict>\n" +
                    "".join("      <key>%s</key>\n      <string>%s</string>\n" % pair for pair in
                            [("description", "Kavrino"), ("factoryFunction", "KavrinoAUFactory"),
                             ("manufacturer", "Qlrk"), ("name", "Quenlark: Kavrino"), ("subtype", "Kvrx"),
                             ("type", "aumu")]) +
                    "      <key>version</key>\n      <integer>65536</integer>\n    </dict>\n  </array>\n")
plist_tail = "  <key>NSHighResolutionCapable</key>\n  <true/>\n</dict>\n</plist>\n"
write("corpus", "mac_info_plist", "vst3.plist", plist_head + plist_executable + plist_common + plist_tail)
write("corpus", "mac_info_plist", "audio_unit.plist",
      plist_head + plist_executable + plist_common + plist_components + plist_tail)
write("corpus", "mac_info_plist", "no_executable.plist", plist_head + plist_common + plist_tail)
write("corpus", "mac_info_plist", "dangling_keys.plist",
      '<plist version="1.0"><dict><key>CFBundleExecutable</key><key>AudioComponents</key><array><dict>'
      '<key>type</key></dict></array><key>CFBundleName</key></dict></plist>')
write("corpus", "mac_info_plist", "escaping_name.plist",
      '<plist version="1.0"><dict><key>CFBundleExecutable</key><string>../../../outside</string>'
      '<key>CFBundleName</key><integer>7</integer></dict></plist>')
write("corpus", "fx_chain_file", "chain.fxchain", fx_chain)
write("corpus", "shell_preset_file", "user.preset", preset)
write("corpus", "shell_side_files", "instrument.xml", instrument)
write("corpus", "shell_side_files", "gui.xml", gui_state)
write("corpus", "data_file", "state_and_sample.rom",
      pack_entry(1, 0, state_tree) + pack_entry(2, 5, b"RIFF....WAVE"))
write("corpus", "expansion_files", "expansion.xml", expansion)
write("corpus", "expansion_files", "preset.xml", preset)
write("corpus", "expansion_files", "skin.xml",
      '<GUI bgImagePath="C:\\Skins\\knob.png"><Knob id="k" onImagePath="/old/Images/knob.png"'
      ' offImagePath="../../knob.png"/></GUI>')

# Reproducers: each once hung or overran a reader.
for target in ("xml_text", "fx_chain_file", "shell_side_files", "expansion_files"):
    write("reproducers", target, "pi_in_element", pi_element)
    write("reproducers", target, "malformed_utf8", malformed)
write("reproducers", "xml_text", "nul_after_root", preset_nul)
# Found by the fuzzer: JUCE's number reader overflows an int on the exponent.
long_exponent = '<FX_PRESET reverbMix="0000E000000000009638230412172400"elayMix=" 0"/>'
write("reproducers", "fx_chain_file", "long_exponent", long_exponent)
write("reproducers", "xml_text", "long_exponent", long_exponent)
# Built-in project templates as the start-up writes them and as an earlier version left them.
stamped_template = ('<?xml version="1.0" encoding="UTF-8"?>\n'
    '<KAVRINO_STATE kavrinoVersion="2.5.8" professionalTemplateVersion="42"'
    ' allowTemplateGranularVisuals="0" defaultPluginType="Drum Machine" pluginType="drum_machine">'
    '<INSTRUMENT instrumentName="Kavrino Pad Lab" selectedPresetIndex="0">'
    '<PRESET presetName="16 Pad Init"/></INSTRUMENT>'
    '<GUI professionalTemplateVersion="42" width="1180" height="680" allowTemplateGranularVisuals="0"'
    ' defaultPluginType="Drum Machine" pluginType="drum_machine"><LAYERS/><IMAGES/></GUI>'
    '</KAVRINO_STATE>')
retired_template = ('<?xml version="1.0" encoding="UTF-8"?>\n'
    '<KAVRINO_STATE kavrinoVersion="2.5.8">'
    '<INSTRUMENT instrumentName="Kavrino Power EQ Lab"/>'
    '<GUI professionalTemplateVersion="17" bgImageName="kavrino_power_eq_bg"/>'
    '</KAVRINO_STATE>')
write("corpus", "project_file", "stamped_template.kvrno", stamped_template)
write("corpus", "project_file", "retired_template.kvrno", retired_template)
# Counts of 10^9: each sizes a loop or a menu once the project is open.
huge_counts = ('<?xml version="1.0" encoding="UTF-8"?>\n'
    '<KAVRINO_STATE kavrinoVersion="2.5.8"><INSTRUMENT instrumentName="Counts"><PRESET presetName="P"/>'
    '</INSTRUMENT><GUI width="800" height="600">'
    '<StepSequencer compIndex="0" linkID="arpVel" numSteps="1000000000"/>'
    '<PatternGrid compIndex="1" numLanes="1000000000" numSteps="16" lane0_linkID="drum:0"/>'
    '<PatternGrid compIndex="2" numLanes="8" numSteps="1000000000" lane3_linkID="arpPitch"/>'
    '</GUI></KAVRINO_STATE>')
write("reproducers", "project_file", "huge_lane_counts", huge_counts)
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


# Images: tiny PNG, JPEG and GIF files written here byte by byte, each a few pixels of known colour.
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_image(width, height, depth, colour_type, rows, palette=None, trns=None, interlaced=False):
    """rows: lists of samples per row (channel values, or palette indices), packed at the depth."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def pack(samples):
        if depth == 16:
            return b"".join(struct.pack(">H", s) for s in samples)
        if depth == 8:
            return bytes(samples)
        out, bits, count = bytearray(), 0, 0
        for s in samples:
            bits = (bits << depth) | s
            count += depth
            if count == 8:
                out.append(bits)
                bits, count = 0, 0
        if count:
            out.append(bits << (8 - count))
        return bytes(out)

    def pixel(x, y):
        return rows[y][x * channels:(x + 1) * channels]

    raw = b""
    if interlaced:
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
                               (1, 0, 2, 2), (0, 1, 1, 2)):
            xs = range(x0, width, dx)
            if not xs:
                continue
            for y in range(y0, height, dy):
                raw += b"\0" + pack([s for x in xs for s in pixel(x, y)])
    else:
        for y in range(height):
            raw += b"\0" + pack(rows[y])
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, int(interlaced)))
    if palette:
        out += png_chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    return out + png_chunk(b"IEND", b"")


def gif_image(width, height, palette, indices, transparent=None, interlaced=False, screen=None):
    """Literal LZW codes only: a clear code before the table would widen the codes."""
    size_bits = max(1, (len(palette) - 1).bit_length())
    table = bytes(c for rgb in palette for c in rgb) + bytes(3 * ((1 << size_bits) - len(palette)))
    screen_w, screen_h = screen or (width, height)
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80 | (size_bits - 1), 0, 0) + table
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    order = list(range(height))
    if interlaced:
        order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
    pixels = [indices[y * width + x] for y in order for x in range(width)]
    min_code = 8
    clear, end = 1 << min_code, (1 << min_code) + 1
    codes = []
    for i, p in enumerate(pixels):
        if i % 254 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits, count, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += min_code + 1
        while count >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 0xFF)
    out += bytes([min_code])
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    return out + b"\x00\x3b"


ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,
          7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
          39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14,
          17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49,
          64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47,
            66, 99, 99, 99, 99, 99, 99] + [99] * 32
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a"
    "3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293"
    "9495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6"
    "e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "00010203110405213106124151076171132232810814429１a1b1c109233352f0156272d10a162434e125f11718191a262728"
    "292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a"
    "92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6"
    "e7e8e9eaf2f3f4f5f6f7f8f9fa".replace("１", "1")))


def huffman_codes(spec):
    counts, symbols = spec
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.bits, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for i in reversed(range(length)):
            self.bits = (self.bits << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.bits)
                if self.bits == 0xFF:
                    self.out.append(0)
                self.bits, self.count = 0, 0

    def flush(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def jpeg_category(value):
    magnitude = abs(value)
    size = magnitude.bit_length()
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


def jpeg_image(width, height, pixels, grey=False, progressive=False, bands=((1, 63),)):
    """A JPEG of 8-bit (r, g, b) pixels, every component at full resolution, standard tables; a
    progressive one has a DC scan, then one scan for each component and band of AC coefficients."""
    import math
    if grey:
        planes = [[round(0.299 * r + 0.587 * g + 0.114 * b) for r, g, b in pixels]]
    else:
        planes = [[], [], []]
        for r, g, b in pixels:
            planes[0].append(0.299 * r + 0.587 * g + 0.114 * b)
            planes[1].append(-0.168736 * r - 0.331264 * g + 0.5 * b + 128)
            planes[2].append(0.5 * r - 0.418688 * g - 0.081312 * b + 128)
    quant = [LUMA_Q, CHROMA_Q, CHROMA_Q]
    blocks_x, blocks_y = (width + 7) // 8, (height + 7) // 8
    cos = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]

    def block(plane, q, bx, by):
        samples = [[plane[min(by * 8 + y, height - 1) * width + min(bx * 8 + x, width - 1)] - 128
                    for x in range(8)] for y in range(8)]
        coefficients = [0] * 64
        for v in range(8):
            for u in range(8):
                total = sum(samples[y][x] * cos[u][x] * cos[v][y] for y in range(8) for x in range(8))
                cu = math.sqrt(0.5) if u == 0 else 1
                cv = math.sqrt(0.5) if v == 0 else 1
                coefficients[v * 8 + u] = round(0.25 * cu * cv * total / q[v * 8 + u])
        return [coefficients[z] for z in ZIGZAG]

    components = [[[block(planes[c], quant[c], bx, by) for bx in range(blocks_x)] for by in range(blocks_y)]
                  for c in range(len(planes))]
    dc_codes = [huffman_codes(DC_LUMA), huffman_codes(DC_CHROMA)]
    ac_codes = [huffman_codes(AC_LUMA), huffman_codes(AC_CHROMA)]

    def put_dc(writer, c, diff):
        size, bits = jpeg_category(diff)
        code, length = dc_codes[min(c, 1)][size]
        writer.put(code, length)
        writer.put(bits, size)

    def put_ac(writer, c, coefficients, first=1, last=63):
        codes = ac_codes[min(c, 1)]
        run = 0
        for value in coefficients[first:last + 1]:
            if value == 0:
                run += 1
                continue
            while run > 15:
                writer.put(*codes[0xF0])
                run -= 16
            size, bits = jpeg_category(value)
            writer.put(*codes[(run << 4) | size])
            writer.put(bits, size)
            run = 0
        if run:
            writer.put(*codes[0x00])

    def marker(code, payload):
        return b"\xff" + bytes([code]) + struct.pack(">H", len(payload) + 2) + payload

    def scan_header(ids, ss, se):
        payload = bytes([len(ids)]) + b"".join(bytes([i + 1, (min(i, 1) << 4) | min(i, 1)]) for i in ids)
        return marker(0xDA, payload + bytes([ss, se, 0]))

    out = b"\xff\xd8" + marker(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += marker(0xDB, b"\x00" + bytes(LUMA_Q[z] for z in ZIGZAG))
    if not grey:
        out += marker(0xDB, b"\x01" + bytes(CHROMA_Q[z] for z in ZIGZAG))
    frame = struct.pack(">BHHB", 8, height, width, len(planes))
    frame += b"".join(bytes([c + 1, 0x11, min(c, 1)]) for c in range(len(planes)))
    out += marker(0xC2 if progressive else 0xC0, frame)
    for index, (dc, ac) in enumerate(zip([DC_LUMA, DC_CHROMA], [AC_LUMA, AC_CHROMA])):
        if grey and index:
            break
        out += marker(0xC4, bytes([index]) + bytes(dc[0]) + bytes(dc[1]))
        out += marker(0xC4, bytes([0x10 | index]) + bytes(ac[0]) + bytes(ac[1]))
    ids = list(range(len(planes)))
    if not progressive:
        writer, previous = BitWriter(), [0] * len(planes)
        for by in range(blocks_y):
            for bx in range(blocks_x):
                for c in ids:
                    coefficients = components[c][by][bx]
                    put_dc(writer, c, coefficients[0] - previous[c])
                    previous[c] = coefficients[0]
                    put_ac(writer, c, coefficients)
        out += scan_header(ids, 0, 63) + writer.flush()
    else:
        writer, previous = BitWriter(), [0] * len(planes)
        for by in range(blocks_y):
            for bx in range(blocks_x):
                for c in ids:
                    put_dc(writer, c, components[c][by][bx][0] - previous[c])
                    previous[c] = components[c][by][bx][0]
        out += scan_header(ids, 0, 0) + writer.flush()
        for first, last in bands:
            for c in ids:
                writer = BitWriter()
                for by in range(blocks_y):
                    for bx in range(blocks_x):
                        put_ac(writer, c, components[c][by][bx], first, last)
                out += scan_header([c], first, last) + writer.flush()
    return out + b"\xff\xd9"


def quadrants(width, height):
    """Red, green, blue and white quarters."""
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    return [colours[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]
            for y in range(height) for x in range(width)]


rgba_rows = [[255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255],
             [10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 4],
             [0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 255, 0, 0, 0, 0]]
checker = [[(x + y) % 4 for x in range(8)] for y in range(8)]
images = {
    "rgba.png": png_image(4, 3, 8, 6, rgba_rows),
    "palette.png": png_image(8, 8, 2, 3, checker, palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)]),
    "palette_trns.png": png_image(8, 8, 2, 3, checker, palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)],
                                  trns=b"\x00\x80"),
    "grey.png": png_image(4, 2, 8, 0, [[0, 85, 170, 255], [1, 2, 3, 4]]),
    "grey_alpha.png": png_image(2, 2, 8, 4, [[50, 255, 100, 0], [150, 128, 200, 64]]),
    "grey1.png": png_image(8, 2, 1, 0, [[1, 0, 1, 0, 1, 0, 1, 0], [0, 1, 0, 1, 0, 1, 0, 1]]),
    "rgb16.png": png_image(2, 2, 16, 2, [[0xFFFF, 0, 0, 0, 0x8080, 0], [0, 0, 0xFFFF, 0x1234, 0x5678, 0x9ABC]]),
    "interlaced.png": png_image(9, 9, 8, 2, [[(x * 28) % 256 if c == 0 else (y * 28) % 256 if c == 1 else 77
                                              for x in range(9) for c in range(3)] for y in range(9)],
                                interlaced=True),
    "static.gif": gif_image(4, 3, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)],
                            [0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3]),
    "transparent.gif": gif_image(4, 2, [(255, 0, 0), (0, 255, 0)], [0, 1, 0, 1, 1, 1, 0, 0], transparent=0),
    "interlaced.gif": gif_image(3, 10, [(0, 0, 0), (255, 255, 255)],
                                [(y % 2) for y in range(10) for x in range(3)], interlaced=True),
    "baseline.jpg": jpeg_image(16, 16, quadrants(16, 16)),
    "progressive.jpg": jpeg_image(16, 16, quadrants(16, 16), progressive=True),
    "grey.jpg": jpeg_image(8, 8, [(200, 200, 200)] * 32 + [(40, 40, 40)] * 32, grey=True),
}
for name, data in images.items():
    write("corpus", "image_file", name, data)


def with_size(data, width, height):
    """A PNG with its IHDR's size changed and the CRC made right again."""
    body = data[12:16] + struct.pack(">II", width, height) + data[24:29]
    return data[:8] + struct.pack(">I", 13) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF) + data[33:]


bad_gif = bytes.fromhex("474946383961fe21f9043100000000002c010000000000000000020484712ff6faff5b")
huge_gif = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + bytes(6) + b"\x2c" + \
    struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x08\x02\x00\x01\x00\x3b"
static_gif = images["static.gif"]
zero_gif = static_gif[:6] + struct.pack("<HH", 0, 0) + static_gif[10:]
zero_frame = static_gif.replace(b"\x2c\x00\x00\x00\x00\x04\x00\x03\x00", b"\x2c\x00\x00\x00\x00\x00\x00\x03\x00")
outside_frame = static_gif.replace(b"\x2c\x00\x00\x00\x00\x04\x00", b"\x2c\x02\x00\x00\x00\x04\x00")
rgba_png = images["rgba.png"]
baseline = images["baseline.jpg"]
progressive = images["progressive.jpg"]
sos = baseline.index(b"\xff\xda")
reproducers = {
    "overrun_35_bytes.gif": bad_gif,
    "huge_screen.gif": huge_gif,
    "zero_screen.gif": zero_gif,
    "zero_frame.gif": zero_frame,
    "frame_outside_screen.gif": outside_frame,
    "truncated_lzw.gif": static_gif[:-8],
    "header_only.gif": static_gif[:13],
    "huge_declared.png": with_size(rgba_png, 16384, 4096),
    "too_wide.png": with_size(rgba_png, 70000, 1),
    "zero_size.png": with_size(rgba_png, 0, 3),
    "truncated_idat.png": rgba_png[:-20],
    "signature_only.png": rgba_png[:8],
    "bad_crc.png": rgba_png[:29] + b"\0\0\0\0" + rgba_png[33:],
    "corrupt_deflate.png": rgba_png[:41] + b"\xff" * 8 + rgba_png[49:],
    "truncated_scan.jpg": baseline[:sos + 20],
    "header_only.jpg": baseline[:sos],
    "soi_only.jpg": b"\xff\xd8\xff",
    "corrupt_scan.jpg": baseline[:sos + 20] + b"\xff\x00" * 4 + bytes(range(200, 255)) + b"\xff\xd9",
    "truncated_progressive.jpg": progressive[:-30],
    "huge_declared.jpg": baseline.replace(struct.pack(">BHH", 8, 16, 16), struct.pack(">BHH", 8, 16000, 16000), 1),
    # A scan for every AC coefficient of every component: a valid progression of 190 scans.
    "many_scans.jpg": jpeg_image(16, 16, quadrants(16, 16), progressive=True, bands=[(k, k) for k in range(1, 64)]),
    "implausible_size.jpg": baseline.replace(struct.pack(">BHH", 8, 16, 16), struct.pack(">BHH", 8, 8000, 8000), 1),
}
for name, data in reproducers.items():
    write("reproducers", "image_file", name, data)


# The shell's side files with images embedded as the program embeds them, "size.chars" base64.
def juce_base64(data):
    """juce::MemoryBlock::toBase64Encoding: the size, a dot, then six bits a character, low bits first."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    value = int.from_bytes(data, "little")
    chars = "".join(alphabet[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))
    return f"{len(data)}.{chars}"


def gui_with_images(entries):
    body = "".join(f'<{name} imageData="{juce_base64(data)}" imageScale="1"/>' for name, data in entries)
    return ('<GUI width="800" height="500"><IMAGES>' + body + '</IMAGES>'
            '<Knob id="filterCutoff" x="10" y="20" w="64" h="64" stripImageName="knob"/></GUI>')


write("corpus", "shell_side_files", "gui_png.xml", gui_with_images([("knob", rgba_png), ("back", images["grey.png"])]))
write("corpus", "shell_side_files", "gui_jpeg_gif.xml",
      gui_with_images([("photo", images["progressive.jpg"]), ("anim", images["transparent.gif"])]))
write("reproducers", "shell_side_files", "gui_bad_gif.xml", gui_with_images([("knob", bad_gif), ("back", rgba_png)]))
write("reproducers", "shell_side_files", "gui_huge_gif.xml", gui_with_images([("knob", huge_gif)]))
write("reproducers", "shell_side_files", "gui_huge_base64_size.xml",
      '<GUI><IMAGES><knob imageData="99999999999.AAAA"/><back imageData="4000000000.AAAA"/></IMAGES></GUI>')

# Audio files: tiny valid files of every format the audio opener reads, and the inputs that once
# overran, hung or misled a reader. Every channel holds 0.5 * sin(2 pi 441 t + channel).
import ctypes
import math
import subprocess
import tempfile


def tone(frames, channels, rate):
    return [[0.5 * math.sin(2 * math.pi * 441 * i / max(rate, 1) + c) for c in range(channels)] for i in range(frames)]


def pcm_bytes(frames, bits, big_endian=False, is_float=False):
    out = bytearray()
    order = ">" if big_endian else "<"
    for frame in frames:
        for v in frame:
            if is_float:
                out += struct.pack(order + "f", v)
            else:
                q = int(round(v * ((1 << (bits - 1)) - 1)))
                if bits == 8:
                    out += struct.pack("B", q + 128) if not big_endian else struct.pack("b", q)
                elif bits == 16:
                    out += struct.pack(order + "h", q)
                elif bits == 24:
                    b = struct.pack("<i", q)[:3]
                    out += b[::-1] if big_endian else b
                else:
                    out += struct.pack(order + "i", q)
    return bytes(out)


def riff_chunk(cid, payload):
    return cid + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) & 1 else b"")


def wav(channels, rate, bits, frames, is_float=False, extra=b"", fmt_override=None):
    fmt = struct.pack("<HHIIHH", 3 if is_float else 1, channels, rate, (rate * channels * bits // 8) & 0xffffffff,
                      channels * bits // 8, bits)
    body = b"WAVE" + riff_chunk(b"fmt ", fmt_override or fmt) + extra + \
        riff_chunk(b"data", pcm_bytes(tone(frames, channels, rate), bits, is_float=is_float))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def aiff_rate(rate):
    exponent = 16383 + 63
    mantissa = rate
    while mantissa < (1 << 63):
        mantissa <<= 1
        exponent -= 1
    return struct.pack(">HQ", exponent, mantissa)


def iff_chunk(cid, payload):
    return cid + struct.pack(">I", len(payload)) + payload + (b"\0" if len(payload) & 1 else b"")


def aiff(channels, rate, bits, frames, compression=None, extra=b""):
    comm = struct.pack(">hIh", channels, frames, bits) + aiff_rate(rate)
    little = compression == b"sowt"
    is_float = compression == b"fl32"
    if compression is not None:
        comm += compression + b"\x04none"
    samples = pcm_bytes(tone(frames, channels, rate), bits, big_endian=not little, is_float=is_float)
    body = (b"AIFC" if compression is not None else b"AIFF") + iff_chunk(b"COMM", comm) + extra + \
        iff_chunk(b"SSND", struct.pack(">II", 0, 0) + samples)
    return b"FORM" + struct.pack(">I", len(body)) + body


def flac(channels, rate, bits, frames, block=1152):
    lib = ctypes.CDLL("libFLAC.so.12")
    lib.FLAC__stream_encoder_new.restype = ctypes.c_void_p
    enc = ctypes.c_void_p(lib.FLAC__stream_encoder_new())
    lib.FLAC__stream_encoder_set_channels(enc, channels)
    lib.FLAC__stream_encoder_set_bits_per_sample(enc, bits)
    lib.FLAC__stream_encoder_set_sample_rate(enc, rate)
    lib.FLAC__stream_encoder_set_blocksize(enc, block)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "out.flac")
        assert lib.FLAC__stream_encoder_init_file(enc, path.encode(), None, None) == 0
        values = [int(round(v * ((1 << (bits - 1)) - 1))) for frame in tone(frames, channels, rate) for v in frame]
        data = (ctypes.c_int32 * len(values))(*values)
        assert lib.FLAC__stream_encoder_process_interleaved(enc, data, frames)
        assert lib.FLAC__stream_encoder_finish(enc)
        lib.FLAC__stream_encoder_delete(enc)
        with open(path, "rb") as f:
            return f.read()


def mp3(channels, rate, frames, mode):
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "in.wav"), os.path.join(folder, "out.mp3")
        with open(source, "wb") as f:
            f.write(wav(channels, rate, 16, frames))
        subprocess.run(["lame", "--quiet", "-m", mode, "-b", "128", "--resample", str(rate / 1000), source, target],
                       check=True)
        with open(target, "rb") as f:
            return f.read()


def mp3_frames(data):
    """Offsets of the MPEG-1 layer III frames in data, walked from its first frame."""
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    rates = [44100, 48000, 32000]
    pos, found = 0, []
    while pos + 4 <= len(data):
        if data[pos] != 0xff or (data[pos + 1] & 0xfe) != 0xfa:
            pos += 1
            continue
        index, rate_index, padding = data[pos + 2] >> 4, (data[pos + 2] >> 2) & 3, (data[pos + 2] >> 1) & 1
        if index in (0, 15) or rate_index == 3:
            pos += 1
            continue
        found.append(pos)
        pos += 144000 * bitrates[index] // rates[rate_index] + padding
    return found


def intensity_stereo(data):
    """Every frame marked joint stereo with intensity stereo on, as an encoder that uses it marks it."""
    out = bytearray(data)
    for pos in mp3_frames(data):
        out[pos + 3] = (out[pos + 3] & 0x0f) | 0x70
    return bytes(out)


def first_ogg_stream(data):
    """The first whole logical Ogg stream in data: its pages up to the one that ends it."""
    pos = data.index(b"OggS")
    start = pos
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
        segments = data[pos + 26]
        size = 27 + segments + sum(data[pos + 27:pos + 27 + segments])
        flags = data[pos + 5]
        pos += size
        if flags & 4:
            break
    return data[start:pos]


with open(os.path.join(here, "corpus", "sound_font", "mapping.sf3"), "rb") as bank:
    ogg_seed = first_ogg_stream(bank.read())

write("corpus", "audio_file", "mono16.wav", wav(1, 44100, 16, 200))
write("corpus", "audio_file", "mono24.wav", wav(1, 48000, 24, 200))
write("corpus", "audio_file", "stereo_float.wav", wav(2, 44100, 32, 200, is_float=True))
write("corpus", "audio_file", "stereo16.wav", wav(2, 22050, 16, 200))
write("corpus", "audio_file", "stereo16.aiff", aiff(2, 44100, 16, 200))
write("corpus", "audio_file", "mono16_sowt.aifc", aiff(1, 32000, 16, 200, b"sowt"))
write("corpus", "audio_file", "mono_float.aifc", aiff(1, 44100, 32, 200, b"fl32"))
write("corpus", "audio_file", "mono16.flac", flac(1, 44100, 16, 3000))
write("corpus", "audio_file", "stereo24.flac", flac(2, 48000, 24, 3000))
unstated = bytearray(flac(1, 44100, 16, 3000))
unstated[21] &= 0xf0  # the stated length, 0: unknown, as a live encoder leaves it
unstated[22:26] = b"\0\0\0\0"
write("corpus", "audio_file", "unstated_length.flac", bytes(unstated))
write("corpus", "audio_file", "mono.mp3", mp3(1, 44100, 3000, "m"))
write("corpus", "audio_file", "joint_stereo.mp3", mp3(2, 44100, 3000, "j"))
write("corpus", "audio_file", "vorbis.ogg", ogg_seed)

write("reproducers", "audio_file", "comt_count.aiff", bytes.fromhex("464f524d0000000e41494646434f4d5400000002ffff"))
write("reproducers", "audio_file", "mark_count.aiff", aiff(1, 44100, 16, 50, extra=iff_chunk(b"MARK", b"\xff\xff")))
write("reproducers", "audio_file", "chunk_past_end.wav",
      wav(1, 44100, 16, 50, extra=b"smpl" + struct.pack("<I", 0x7ffffff0) + b"\0" * 16))
data_past_end = bytearray(wav(1, 44100, 16, 50))
data_past_end[40:44] = struct.pack("<I", 0x7ffffff0)
write("reproducers", "audio_file", "data_past_end.wav", bytes(data_past_end))
write("reproducers", "audio_file", "cue_count.wav",
      wav(1, 44100, 16, 50, extra=riff_chunk(b"cue ", struct.pack("<I", 0xffffffff))))
write("reproducers", "audio_file", "rate_zero.wav", wav(1, 0, 16, 50))
write("reproducers", "audio_file", "rate_4ghz.wav", wav(1, 4000000000, 16, 50))
write("reproducers", "audio_file", "no_channels.wav", wav(0, 44100, 16, 50))
write("reproducers", "audio_file", "200_channels.wav", wav(200, 44100, 16, 2))
write("reproducers", "audio_file", "ogg_subformat.wav",
      wav(1, 44100, 16, 50, fmt_override=struct.pack("<HHIIHH", 0x674f, 1, 44100, 88200, 2, 16)))
write("reproducers", "audio_file", "intensity_stereo.mp3", intensity_stereo(mp3(2, 44100, 3000, "j")))
stereo_flac = flac(2, 48000, 24, 3000)
write("reproducers", "audio_file", "negative_samples.flac", flac(1, 44100, 16, 3000))
write("reproducers", "audio_file", "truncated.flac", stereo_flac[:len(stereo_flac) // 2])
lying_flac = bytearray(stereo_flac)
lying_flac[21] |= 0x0f  # the stated length's top bits: far more frames than the bytes hold
write("reproducers", "audio_file", "length_lie.flac", bytes(lying_flac))
broken_ogg = bytearray(ogg_seed)
for at in range(120, len(broken_ogg), 97):
    broken_ogg[at] ^= 0x5a
write("reproducers", "audio_file", "malformed.ogg", bytes(broken_ogg))
write("reproducers", "audio_file", "header_only.ogg", ogg_seed[:200])


def riff_find(data, cid, start=12, end=None):
    """The offset and size of the first chunk cid at any depth of LIST chunks in data[start:end]."""
    end = len(data) if end is None else end
    pos = start
    while pos + 8 <= end:
        ident, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if ident == cid:
            return pos + 8, size
        if ident == b"LIST":
            found = riff_find(data, cid, pos + 12, pos + 8 + size)
            if found:
                return found
        pos += 8 + size + (size & 1)
    return None


# Sound banks: every header's rate at 1.07 GHz (the WAV writer's header arithmetic overflows),
# and a compressed bank whose Ogg streams are damaged (the decoder must free what it had).
with open(os.path.join(here, "corpus", "sound_font", "mapping.sf2"), "rb") as bank:
    fast_bank = bytearray(bank.read())
offset, size = riff_find(fast_bank, b"shdr")
for record in range(offset, offset + size - 46 + 1, 46):
    fast_bank[record + 36:record + 40] = struct.pack("<I", 0x40000000)
write("reproducers", "sound_font", "rate_over_1ghz.sf2", bytes(fast_bank))

with open(os.path.join(here, "corpus", "sound_font", "mapping.sf3"), "rb") as bank:
    damaged_bank = bytearray(bank.read())
offset, size = riff_find(damaged_bank, b"smpl")
for at in range(offset + 90, offset + size, 53):
    damaged_bank[at] ^= 0x33
write("reproducers", "sound_font", "damaged_ogg.sf3", bytes(damaged_bank))



def ogg_crc(page):
    """The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with
    its checksum field zero."""
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def ogg_pages(data):
    pos = 0
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
        count = data[pos + 26]
        length = 27 + count + sum(data[pos + 27:pos + 27 + count])
        yield bytearray(data[pos:pos + length])
        pos += length


def reserialised_ogg(data, serial, break_headers):
    """Every page under another serial number; with break_headers the second page's first packet
    is no comment header any more. Checksums set anew."""
    out = bytearray()
    for index, page in enumerate(ogg_pages(data)):
        page[14:18] = struct.pack("<I", serial)
        if break_headers and index == 1:
            page[27 + page[26]] = 0x07
        page[22:26] = b"\0\0\0\0"
        page[22:26] = struct.pack("<I", ogg_crc(page))
        out += page
    return bytes(out)


# A chained Ogg stream whose second link's headers do not read: the decoder lost that link's
# list of serial numbers on the failed open.
with open(os.path.join(here, "corpus", "audio_file", "vorbis.ogg"), "rb") as stream:
    single_link = stream.read()
write("reproducers", "audio_file", "chained_bad_link.ogg",
      single_link + reserialised_ogg(single_link, 0x5EED, True))

if len(sys.argv) > 1:
    print("wrote the seeds and reproducers under", here)
