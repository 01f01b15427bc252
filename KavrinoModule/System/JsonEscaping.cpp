/*
 * Builds the escaped text one code point at a time: printable ASCII is copied, a few characters
 * get short escapes, and the rest go through unicodeEscape as UTF-16 units.
 */
#include <System/JsonEscaping.h>

namespace
{
juce::String unicodeEscape (juce::uint32 unit)
{
    // JSON needs exactly four hex digits, so 0x1f is padded to 001f; callers must pass a unit no
    // larger than 0xffff.
    return "\\u" + juce::String::toHexString ((int) unit).paddedLeft ('0', 4);
}
} // namespace

juce::String escapeJsonString (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto c : text)
    {
        switch (c)
        {
            case '\b':
                result += "\\b";
                break;
            case '\t':
                result += "\\t";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\f':
                result += "\\f";
                break;
            case '\r':
                result += "\\r";
                break;
            case '"':
                result += "\\\"";
                break;
            case '\\':
                result += "\\\\";
                break;
            default:
            {
                const auto code = (juce::uint32) c;

                if (code >= 32 && code <= 126)
                {
                    result += juce::String::charToString (c);
                }
                else if (code >= 0x10000)
                {
                    // U+1F600 leaves 0xf600 here: the upper ten bits, 0x3d, give d83d and the
                    // lower ten, 0x200, give de00.
                    const auto offset = code - 0x10000;
                    result += unicodeEscape (0xd800 + (offset >> 10));
                    result += unicodeEscape (0xdc00 + (offset & 0x3ff));
                }
                else
                {
                    result += unicodeEscape (code);
                }
                break;
            }
        }
    }

    return result;
}
