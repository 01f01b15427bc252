/*
 * Checks bytes as UTF-8 one character at a time and turns them into text. decode puts the tail
 * kept in pending in front of the new piece, measures each character with utf8ChunkCharacterLength
 * and stores a new incomplete tail back in pending. Pieces must therefore come in order, with
 * finish called after the last one; it empties pending, so the object can then take another
 * stream.
 */
#include "Utf8ChunkDecoder.h"

namespace
{
constexpr const char* utf8ChunkReplacement = "\xEF\xBF\xBD";

bool utf8ChunkIsContinuation (unsigned char byte) { return (byte & 0xC0) == 0x80; }

/** The length of the well-formed character at bytes[0..], 0 when it is malformed, or -1 when
    the bytes end while it is still a valid beginning. */
int utf8ChunkCharacterLength (const unsigned char* bytes, size_t available)
{
    const auto lead = bytes[0];

    if (lead >= 0x01 && lead < 0x80)
        return 1;

    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte

    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    }
    else
        return 0;

    for (int i = 1; i < length; ++i)
    {
        // Bytes are judged before the end is reported, so E2 82 alone gives -1, while E2 41 gives
        // 0 although its third byte has not arrived.
        if ((size_t) i >= available)
            return -1;

        const auto byte = bytes[i];
        if (i == 1 ? (byte < low || byte > high) : ! utf8ChunkIsContinuation (byte))
            return 0;
    }

    return length;
}

juce::String utf8ChunkToString (const std::string& wellFormed)
{
    return juce::String::fromUTF8 (wellFormed.data(), (int) wellFormed.size());
}
} // namespace

juce::String Utf8ChunkDecoder::decode (const void* data, size_t size)
{
    std::string bytes;
    bytes.swap (pending);
    if (size > 0)
        bytes.append (static_cast<const char*> (data), size);

    std::string wellFormed;
    wellFormed.reserve (bytes.size());

    const auto* start = reinterpret_cast<const unsigned char*> (bytes.data());
    size_t position = 0;

    while (position < bytes.size())
    {
        const auto length = utf8ChunkCharacterLength (start + position, bytes.size() - position);

        if (length < 0)
        {
            // At most three bytes are kept, the longest unfinished beginning of a four-byte
            // character.
            pending.assign (bytes, position, std::string::npos);
            break;
        }

        if (length == 0)
        {
            wellFormed += utf8ChunkReplacement;
            // Only one byte is skipped, so the next is tried as a lead: E2 41 becomes U+FFFD and
            // then "A".
            ++position;
            continue;
        }

        wellFormed.append (bytes, position, (size_t) length);
        position += (size_t) length;
    }

    return utf8ChunkToString (wellFormed);
}

juce::String Utf8ChunkDecoder::finish()
{
    const auto hadPending = ! pending.empty();
    pending.clear();
    return hadPending ? utf8ChunkToString (utf8ChunkReplacement) : juce::String();
}
