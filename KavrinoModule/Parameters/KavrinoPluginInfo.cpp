/*
 * Writes and reads back a small binary block that carries two codes and two texts. encode streams
 * a magic number, both codes and then each text with its byte length in front; decode takes the
 * same fields in the same order, so a change to one needs the matching change in the other. The
 * filling constructor of Data calls encode, while decode keeps a copy of the block it accepted.
 */
#include "KavrinoPluginInfo.h"

#include "SafeReaders.h"

namespace KavrinoPluginInfo
{
namespace
{
void appendUInt32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt ((int) value); // MemoryOutputStream writes little-endian
}

void appendText (juce::MemoryOutputStream& out, const juce::String& text)
{
    const auto bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();
    appendUInt32 (out, (juce::uint32) length);
    out.write (bytes, length);
}
} // namespace

juce::MemoryBlock encode (const juce::String& name, const juce::String& company, juce::uint32 firstCode,
                          juce::uint32 secondCode)
{
    juce::MemoryOutputStream out;
    appendUInt32 (out, magic);
    appendUInt32 (out, firstCode);
    appendUInt32 (out, secondCode);
    appendText (out, name);
    appendText (out, company);
    return out.getMemoryBlock();
}

bool decode (const juce::MemoryBlock& block, Data& info)
{
    juce::MemoryInputStream in (block, false);

    // Twelve bytes are the magic and the two codes, so the three reads up to secondCode can't run
    // past the end.
    if (in.getNumBytesRemaining() < 12 || (juce::uint32) in.readInt() != magic)
        return false;

    info.firstCode = (juce::uint32) in.readInt();
    info.secondCode = (juce::uint32) in.readInt();

    const auto readText = [&in] (juce::String& text)
    {
        if (in.getNumBytesRemaining() < 4)
            return false;

        // The unsigned step matters: a stored length of 0xFFFFFFFF widens to 4294967295 and fails
        // the check below, where a signed reading would give -1 and pass.
        const auto length = (juce::int64) (juce::uint32) in.readInt();

        if (length > in.getNumBytesRemaining())
            return false;

        if (length == 0)
        {
            text = {};
            return true;
        }

        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t) length);

        // A block that is not UTF-8 is not one of ours.
        auto decoded = SafeReaders::textFromUTF8 (bytes.getData(), bytes.getSize());

        if (! decoded.has_value())
            return false;

        text = std::move (*decoded);
        return true;
    };

    if (! (readText (info.name) && readText (info.company) && in.getNumBytesRemaining() == 0))
        return false;

    info.block = block;
    return true;
}

Data::Data (const juce::String& n, const juce::String& c, juce::uint32 first, juce::uint32 second)
    : name (n)
    , company (c)
    , firstCode (first)
    , secondCode (second)
    , block (encode (n, c, first, second))
{
}
} // namespace KavrinoPluginInfo
