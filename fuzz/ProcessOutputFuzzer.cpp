// Any bytes as a child program's output, cut into pieces where the input says.
#include "FuzzSupport.h"

#include <System/Utf8ChunkDecoder.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte chooses the piece sizes, the rest is the output.
    const size_t pieceSize = (size_t) (data[0] % 17) + 1;
    const auto* output = data + 1;
    const auto outputSize = size - 1;

    Utf8ChunkDecoder whole;
    auto expected = whole.decode (output, outputSize);
    expected += whole.finish();

    Utf8ChunkDecoder pieces;
    juce::String text;
    for (size_t position = 0; position < outputSize; position += pieceSize)
        text += pieces.decode (output + position, std::min (pieceSize, outputSize - position));
    text += pieces.finish();

    // However the output is cut, the text is the same, and it is whole characters only.
    if (text != expected || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), 1 << 30) ||
        text.length() > (int) outputSize)
        std::abort();

    return 0;
}
