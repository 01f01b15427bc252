#pragma once

#include <juce_core/juce_core.h>

/*
    The layout of one entry of a plug-in data file ("PluginData.rom"). The file has no
    header and no padding: entries follow each other from offset 0 to the end, each
    made of a 4-byte kind, an 8-byte length (id field + payload), an 8-byte id and the
    payload, all integers little-endian.
*/
namespace SamplePackEntry
{
/** What an entry's payload holds. */
enum Kind : juce::uint32
{
    stateKind = 1, ///< the project state tree in JUCE's binary ValueTree form, id 0
    audioKind = 2, ///< a sample's audio file, id = pathId of the stored sample path
    imageKind = 3  ///< a PNG image
};

/** Bytes in front of an entry's payload: kind, length and id. */
constexpr juce::int64 headerSize = 20;

/** Bytes of the payload-independent part that the length field counts (the id). */
constexpr juce::uint64 idFieldSize = 8;

/** The id of the state entry. */
constexpr juce::uint64 stateId = 0;

/** The id of the GUI screenshot image: pathId ("SCREENSHOT"). */
constexpr juce::uint64 screenshotId = 0xF5F5BE00B9C0849EULL;

/** The id of a path: back-slashes turned into forward slashes, then h = h * 101 + c over
    the code points, modulo 2^64 (the same value as juce::String::hashCode64). Letter case
    counts.
*/
juce::uint64 pathId (const juce::String& path);
} // namespace SamplePackEntry
