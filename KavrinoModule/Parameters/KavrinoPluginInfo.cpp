#include "KavrinoPluginInfo.h"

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

juce::MemoryBlock encode (const juce::String& name, const juce::String& company,
                          juce::uint32 firstCode, juce::uint32 secondCode)
{
    juce::MemoryOutputStream out;
    appendUInt32 (out, magic);
    appendUInt32 (out, firstCode);
    appendUInt32 (out, secondCode);
    appendText (out, name);
    appendText (out, company);
    return out.getMemoryBlock();
}

Data::Data (const juce::String& n, const juce::String& c, juce::uint32 first, juce::uint32 second)
    : name (n), company (c), firstCode (first), secondCode (second),
      block (encode (n, c, first, second))
{
}
} // namespace KavrinoPluginInfo
