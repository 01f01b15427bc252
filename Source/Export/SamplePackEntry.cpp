#include "Export/SamplePackEntry.h"

namespace SamplePackEntry
{
juce::uint64 pathId (const juce::String& path)
{
    const auto normalised = path.replaceCharacter ('\\', '/');
    juce::uint64 hash = 0;

    // Unsigned arithmetic wraps where the signed original would overflow.
    for (auto t = normalised.getCharPointer(); ! t.isEmpty();)
        hash = hash * 101u + (juce::uint64) t.getAndAdvance();

    return hash;
}
} // namespace SamplePackEntry
