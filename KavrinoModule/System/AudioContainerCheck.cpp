/*
 * Walks the chunks of a WAV or AIFF stream and judges from the headers whether the sample data can
 * be read as PCM or 32-bit float. checkWav and checkAiff return an empty string when the file
 * passes, otherwise a clause that completes a sentence about it. Both go from chunk to chunk, take
 * channels, bits and rate from the format chunk into the layout, then work out from the sample
 * chunk how many frames are present. The format must come before the samples, because its frame
 * size is the divisor. The layout is filled on the way, so it counts only after an empty result.
 */
#include "System/AudioContainerCheck.h"

#include "System/SafeAudioOpener.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** Reads exactly numBytes at a position, or fails. */
bool readAt (juce::InputStream& stream, juce::int64 position, void* dest, int numBytes)
{
    return stream.setPosition (position) && stream.read (dest, numBytes) == numBytes;
}

juce::uint32 le32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 le16 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianShort (p); }
juce::uint32 be32 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianInt (p); }
juce::uint16 be16 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianShort (p); }
// Compares exactly four bytes, letter case and spaces included, so a three-letter id needs its
// trailing space, as in "fmt ".
bool idIs (const juce::uint8* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

// Shared by both containers. What passes has at least one channel and a whole number of bytes per
// sample, so the later channels * bits / 8 is exact and never zero.
juce::String checkPcmShape (int channels, int bits, double rate)
{
    if (channels < 1 || channels > SafeAudioOpener::maxChannels)
        return "it has " + juce::String (channels) + " channels";
    if (! SafeAudioOpener::isSaneSampleRate (rate))
        return "its sample rate (" + juce::String (rate) + " Hz) is out of range";
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "it has " + juce::String (bits) + " bits per sample";
    return {};
}

// The WAVE subformats JUCE's reader decodes as PCM or float.
bool isPcmOrFloatSubformat (const juce::uint8* guid, bool& isFloat) noexcept
{
    static const juce::uint8 tail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    // The ambisonic B-format subformats, which JUCE reads as PCM and float too.
    static const juce::uint8 ambisonicTail[] = { 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86,
                                                 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
    // The first two bytes of the 16-byte GUID hold the same code as a plain format field, 1 for
    // PCM and 3 for float; the other 14 must match one of the two tails.
    const auto code = le16 (guid);
    if (code != 1 && code != 3)
        return false;
    if (guid[2] != 0 || guid[3] != 0)
        return false;
    if (std::memcmp (guid + 2, tail, sizeof (tail)) != 0 &&
        std::memcmp (guid + 2, ambisonicTail, sizeof (tail)) != 0)
        return false;
    isFloat = code == 3;
    return true;
}

juce::String checkWavFormatChunk (juce::InputStream& stream, juce::int64 position, juce::uint32 length,
                                  AudioContainerCheck::PcmLayout& layout)
{
    if (length < 16)
        return "its format chunk is too short";

    // A 16- or 18-byte chunk leaves the rest of the buffer zero. The GUID at bytes 24 to 39 is
    // looked at only when the chunk states at least 40 bytes.
    juce::uint8 fmt[40] = {};
    if (! readAt (stream, position, fmt, (int) std::min<juce::uint32> (length, sizeof (fmt))))
        return "its format chunk is cut short";

    const auto format = le16 (fmt);
    const int channels = le16 (fmt + 2);
    const double rate = (double) le32 (fmt + 4);
    const int bits = le16 (fmt + 14);
    bool isFloat = format == 3;

    if (format == 0xfffe)
    {
        if (length < 40 || ! isPcmOrFloatSubformat (fmt + 24, isFloat))
            return "its extensible format is not PCM or float";
    }
    else if (format != 1 && format != 3)
    {
        return "its sample format (" + juce::String (format) + ") is not PCM or float";
    }

    if (auto problem = checkPcmShape (channels, bits, rate); problem.isNotEmpty())
        return problem;
    if (isFloat && bits != 32)
        return "its float samples are not 32-bit";

    // Written only after every check has passed, so a caller that sees an empty result can divide
    // by the frame size.
    layout.numChannels = channels;
    layout.bitsPerSample = bits;
    layout.sampleRate = rate;
    return {};
}

// AIFF's 80-bit extended sample rate, as a double (0 when it is not a finite positive number).
double aiffRate (const juce::uint8* p) noexcept
{
    // The top bit of the first byte is the sign; the other 15 bits are the exponent, biased by
    // 16383.
    const int exponent = ((p[0] & 0x7f) << 8) | p[1];
    if ((p[0] & 0x80) != 0 || exponent == 0 || exponent == 0x7fff)
        return 0;
    const auto mantissa = ((juce::uint64) be32 (p + 2) << 32) | be32 (p + 6);
    // The mantissa keeps its integer part in bit 63, hence the further 63. For 44100 Hz the
    // exponent is 16398 and the mantissa 0xAC44 shifted left by 48: 16398 - 16383 - 63 = -48
    // brings it back to 44100.
    return std::ldexp ((double) mantissa, exponent - 16383 - 63);
}

// JUCE's MARK and COMT loops run for the count the chunk states: each entry must lie in the chunk.
bool aiffMarkersFit (juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    juce::uint8 head[7];
    if (end - start < 2 || ! readAt (stream, start, head, 2))
        return false;
    const int count = be16 (head);
    auto position = start + 2;

    for (int i = 0; i < count; ++i)
    {
        // Checked against the chunk's end before reading, as a read alone would run on into the
        // next chunk and take its bytes for a marker.
        if (end - position < 7 || ! readAt (stream, position, head, 7))
            return false;
        const int textLength = head[6];
        // The length byte and its text together take an even number of bytes, so an even text
        // length gets a pad byte: lengths 4 and 5 both advance by 12. The pad byte too must lie
        // inside the chunk.
        position += 7 + textLength + ((textLength & 1) == 0 ? 1 : 0);
        if (position > end)
            return false;
    }
    return true;
}

bool aiffCommentsFit (juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    juce::uint8 head[8];
    if (end - start < 2 || ! readAt (stream, start, head, 2))
        return false;
    const int count = be16 (head);
    auto position = start + 2;

    for (int i = 0; i < count; ++i)
    {
        if (end - position < 8 || ! readAt (stream, position, head, 8))
            return false;
        const int textLength = be16 (head + 6);
        // The entry header is 8 bytes, already even, so here it is an odd text length that is
        // padded: 5 characters advance by 14.
        position += 8 + textLength + (textLength & 1);
        if (position > end)
            return false;
    }
    return true;
}
} // namespace

namespace AudioContainerCheck
{
juce::String checkWav (juce::InputStream& stream, PcmLayout& layout)
{
    layout = {};
    const auto total = stream.getTotalLength();
    juce::uint8 head[12];
    if (total < 12 || ! readAt (stream, 0, head, 12) || ! idIs (head + 8, "WAVE"))
        return "it is not a WAV file";

    const bool isRF64 = idIs (head, "RF64");
    // The stated size leaves out the id and the size field itself, hence the 8.
    juce::int64 end = 8 + (juce::int64) le32 (head + 4);
    juce::int64 position = 12;
    juce::int64 rf64DataLength = 0;

    if (isRF64)
    {
        // RF64 keeps its real sizes in a ds64 chunk, which must come first: 8 bytes of header,
        // then at least 28 of body, with the RIFF size at offset 8 and the data size at 16.
        juce::uint8 ds64[36];
        if (! readAt (stream, 12, ds64, 36) || ! idIs (ds64, "ds64"))
            return "its 64-bit sizes are missing";
        const auto length = le32 (ds64 + 4);
        if (length < 28 || 20 + (juce::int64) length > total)
            return "its 64-bit size chunk is damaged";
        const auto riffLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 8);
        rf64DataLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        if (riffLength < 0 || rf64DataLength < 0)
            return "its 64-bit sizes are damaged";
        end = 8 + riffLength;
        position = 20 + length + (length & 1);
    }

    // Chunks stated past the file's end are read only as far as it goes.
    end = juce::jmin (end, total);
    bool hasFormat = false;

    // Fewer than 8 bytes left cannot hold a chunk header and end the walk without an error. The
    // walk goes on after the sample data, so a damaged later chunk still refuses the file.
    while (position < end && end - position >= 8)
    {
        juce::uint8 chunk[8];
        if (! readAt (stream, position, chunk, 8))
            return "it is cut short";

        const auto length = le32 (chunk + 4);
        const auto dataStart = position + 8;
        auto chunkLength = (juce::int64) length;

        if (idIs (chunk, "data"))
        {
            if (! hasFormat)
                return "its sample data comes before its format";
            // The 64-bit size replaces the chunk's own 32-bit one; when it is zero the chunk's own
            // size stands.
            if (isRF64 && rf64DataLength > 0)
                chunkLength = rf64DataLength;

            // A file cut short (a recording that stopped) keeps the frames it has.
            const auto available = juce::jmin (chunkLength, total - dataStart);
            const int bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;
            layout.dataStart = dataStart;
            // A partial last frame is dropped: 1000 bytes of 24-bit stereo, 6 bytes per frame,
            // give 166 frames.
            layout.framesInBytes = available / bytesPerFrame;
        }
        else
        {
            // JUCE reads or allocates a chunk's stated size: it must lie within the file.
            if (chunkLength > total - dataStart)
                return "a chunk runs past the end of the file";

            if (idIs (chunk, "fmt "))
            {
                if (auto problem = checkWavFormatChunk (stream, dataStart, length, layout);
                    problem.isNotEmpty())
                    return problem;
                hasFormat = true;
            }
        }

        // Chunks are padded to an even length, and the pad byte is not counted in the stated size.
        position = dataStart + chunkLength + (chunkLength & 1);
    }

    if (! hasFormat)
        return "it has no format chunk";
    // The layout was cleared at the start and real sample data lies behind the file header, so 0
    // means no data chunk was met. An empty data chunk passes, with framesInBytes at 0.
    if (layout.dataStart == 0)
        return "it has no sample data";
    return {};
}

juce::String checkAiff (juce::InputStream& stream, PcmLayout& layout)
{
    layout = {};
    const auto total = stream.getTotalLength();
    juce::uint8 head[12];
    if (total < 12 || ! readAt (stream, 0, head, 12) || ! idIs (head, "FORM") ||
        ! (idIs (head + 8, "AIFF") || idIs (head + 8, "AIFC")))
        return "it is not an AIFF file";

    // JUCE reads the FORM size as a signed number.
    const auto formLength = (juce::int64) (juce::int32) be32 (head + 4);
    // A negative size puts the end before the first chunk: 0xFFFFFFFF reads as -1, the end becomes
    // 7, the loop never runs and the file is refused for having no format chunk.
    const auto end = juce::jmin (8 + formLength, total);
    juce::int64 position = 12;
    bool hasCommon = false;
    juce::int64 statedFrames = 0;
    int bytesPerFrame = 0;

    while (position < end && end - position >= 8)
    {
        juce::uint8 chunk[8];
        if (! readAt (stream, position, chunk, 8))
            return "it is cut short";

        const auto length = (juce::int64) be32 (chunk + 4);
        const auto dataStart = position + 8;
        const auto chunkEnd = dataStart + length;

        if (idIs (chunk, "SSND"))
        {
            if (! hasCommon)
                return "its sample data comes before its format";
            // The samples follow two 4-byte fields, of which only the first, the offset, is used;
            // the length must still cover both.
            juce::uint8 offset[4];
            if (length < 8 || ! readAt (stream, dataStart, offset, 4))
                return "its sample data chunk is damaged";
            const auto skip = (juce::int64) be32 (offset);
            if (skip > length - 8)
                return "its sample data offset is past the chunk";

            layout.dataStart = dataStart + 8 + skip;
            const auto available = juce::jmin (length - 8 - skip, total - layout.dataStart);
            // The smaller of the stated and the present frames counts: 1000 stated frames of
            // 16-bit stereo with 2000 bytes present give 500. The byte count is negative when the
            // file ends before the first sample, so it is raised to 0 first.
            layout.framesInBytes =
                std::min (statedFrames, std::max<juce::int64> (0, available) / bytesPerFrame);
        }
        else
        {
            if (length > total - dataStart)
                return "a chunk runs past the end of the file";

            if (idIs (chunk, "COMM"))
            {
                // Channels, frame count, bits and the 10-byte rate take 18 bytes; a compression
                // type adds 4 more.
                juce::uint8 comm[22] = {};
                if (length < 18 ||
                    ! readAt (stream, dataStart, comm, (int) std::min<juce::int64> (length, 22)))
                    return "its format chunk is damaged";

                const int channels = be16 (comm);
                const int bits = be16 (comm + 6);
                const double rate = aiffRate (comm + 8);
                if (auto problem = checkPcmShape (channels, bits, rate); problem.isNotEmpty())
                    return problem;

                // The chunk's length, not the AIFF or AIFC id, decides whether a compression type
                // is looked for; an 18-byte chunk counts as plain PCM.
                if (length > 18)
                {
                    if (length < 22)
                        return "its compression type is cut short";
                    const bool isFloat = idIs (comm + 18, "fl32") || idIs (comm + 18, "FL32");
                    if (! (idIs (comm + 18, "NONE") || idIs (comm + 18, "twos") || idIs (comm + 18, "sowt") ||
                           isFloat))
                        return "its compression type is not one the program reads";
                    if (isFloat && bits != 32)
                        return "its float samples are not 32-bit";
                }

                // JUCE reads the frame count as a signed number.
                statedFrames = (juce::int64) (juce::int32) be32 (comm + 2);
                // Counts from 0x80000000 up read as negative and are refused here along with zero.
                if (statedFrames <= 0)
                    return "it holds no sample frames";

                hasCommon = true;
                bytesPerFrame = channels * bits / 8;
                layout.numChannels = channels;
                layout.bitsPerSample = bits;
                layout.sampleRate = rate;
            }
            else if (idIs (chunk, "MARK"))
            {
                if (! aiffMarkersFit (stream, dataStart, chunkEnd))
                    return "its markers do not fit their chunk";
            }
            else if (idIs (chunk, "COMT"))
            {
                if (! aiffCommentsFit (stream, dataStart, chunkEnd))
                    return "its comments do not fit their chunk";
            }
        }

        // As JUCE steps: the next chunk starts at an even position.
        position = chunkEnd + (chunkEnd & 1);
    }

    if (! hasCommon)
        return "it has no format chunk";
    if (layout.dataStart == 0)
        return "it has no sample data";
    return {};
}
} // namespace AudioContainerCheck
