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
