#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/**
    Turns a child program's output, which arrives in pieces of any size, into text. A
    character whose bytes are split across two pieces is held back until the rest arrives;
    bytes that are not UTF-8 (and NUL bytes, which would end a juce::String) each become
    U+FFFD. Never fails, whatever the bytes.
*/
class Utf8ChunkDecoder
{
public:
    /** The text of this piece, without a trailing incomplete character. */
    juce::String decode (const void* data, size_t size);

    /** The text held back at the end of the output: an incomplete character becomes U+FFFD. */
    juce::String finish();

private:
    std::string pending;
};
