// Any bytes as a child program's output, cut into pieces where the input says, and as a
// build's output whose status lines drive the progress bar.
#include "FuzzSupport.h"

#include <System/Utf8ChunkDecoder.h>

#include "Export/ProcessRunRecord.h"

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

    // The pieces also arrive as a build's output: its status lines move the bar within its
    // range only, never back.
    ProcessRunRecord::BuildProgress progress ("Fuzz", 0.25, 0.75);
    auto previous = progress.fraction();
    juce::int64 elapsedMs = 0;

    Utf8ChunkDecoder pieces;
    juce::String text;
    for (size_t position = 0;; position += pieceSize)
    {
        const auto last = position >= outputSize;
        const auto piece =
            last ? pieces.finish()
                 : pieces.decode (output + position, std::min (pieceSize, outputSize - position));
        text += piece;

        elapsedMs += (juce::int64) piece.length() * 997;
        progress.outputArrived (piece, elapsedMs);
        progress.timePassed (elapsedMs);
        if (progress.fraction() < previous || progress.fraction() > 0.74 + 1e-9)
            std::abort();
        previous = progress.fraction();

        if (last)
            break;
    }

    // However the output is cut, the text is the same, and it is whole characters only.
    if (text != expected || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), 1 << 30) ||
        text.length() > (int) outputSize)
        std::abort();

    for (const auto& line : juce::StringArray::fromLines (text))
        if (const auto percent = ProcessRunRecord::BuildProgress::percentOfLine (line))
            if (*percent < 0.0 || *percent > 1.0)
                std::abort();

    (void) ProcessRunRecord::tailOfOutput (text, 7);
    return 0;
}
