#pragma once

#include <juce_core/juce_core.h>

/**
    The identity block of an exported plug-in ("PluginInfo.dat" in the bundle's resources folder):
    the magic 0xAA5AA5AA, the two four-character codes, then the name and the company, each as a
    byte length followed by its UTF-8 bytes. Every integer is unsigned 32-bit little-endian.
*/
namespace KavrinoPluginInfo
{
constexpr juce::uint32 magic = 0xAA5AA5AAu;

/** The block for the given identity: name length + company length + 20 bytes. */
juce::MemoryBlock encode (const juce::String& name, const juce::String& company, juce::uint32 firstCode,
                          juce::uint32 secondCode);

struct Data;

/** Reads a whole block: the magic, both codes and the two texts with nothing after them.
    False, leaving the record in an unspecified state, for anything else. */
bool decode (const juce::MemoryBlock& block, Data& info);

struct Data
{
    Data() = default;

    /** Stores the fields and encodes the block. */
    Data (const juce::String& name, const juce::String& company, juce::uint32 firstCode,
          juce::uint32 secondCode);

    juce::String name;
    juce::String company;
    juce::uint32 firstCode = 0;
    juce::uint32 secondCode = 0;
    juce::MemoryBlock block;
};
} // namespace KavrinoPluginInfo
