#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The form of a project's EULA text: standard base64 (with "=" padding) of the text's UTF-8
    bytes followed by one zero byte, the terminator being part of the encoded data. */
namespace EulaText
{
/** The stored form of a text. */
juce::String encode (const juce::String& text);

/** The stored form of a text file's contents, or nothing when the file is unreadable, not
    UTF-8 text, or empty. */
std::optional<juce::String> encodeFile (const juce::File& file);
} // namespace EulaText
