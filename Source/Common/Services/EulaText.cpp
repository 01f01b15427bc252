/*
 * Encodes a text with its closing zero byte, which the + 1 adds to the length: "Hi" is encoded as
 * three bytes, giving "SGkA".
 */
#include "Common/Services/EulaText.h"

#include <Parameters/SafeReaders.h>

juce::String EulaText::encode (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return juce::Base64::toBase64 (utf8, text.getNumBytesAsUTF8() + 1);
}

std::optional<juce::String> EulaText::encodeFile (const juce::File& file)
{
    const auto text = SafeReaders::readTextFile (file);

    if (! text.has_value() || text->isEmpty())
        return std::nullopt;

    return encode (*text);
}
