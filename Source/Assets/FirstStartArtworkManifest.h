#pragma once

#include <juce_core/juce_core.h>

#include <map>

/**
    The manifest of the pre-made first-start artwork: for each file, by its place (a folder key and
    the file name, "ProjectTemplates/Default.png"), its size and a 64-bit hash of its bytes. It is an
    XML file, "manifest.xml", in the artwork folder; the build writes it after the files.
*/
struct FirstStartArtworkManifest
{
    struct Entry
    {
        juce::int64 size = 0;
        juce::uint64 hash = 0;
    };

    /** The manifest's file in an artwork folder. */
    static juce::File fileIn (const juce::File& folder);

    /** The manifest of the folder; empty when its file is missing or does not parse. Entries
        without a place, with a negative size or a hash that is not 16 hex digits are left out. */
    static FirstStartArtworkManifest readFrom (const juce::File& folder);

    /** Writes the manifest into the folder. */
    bool writeTo (const juce::File& folder) const;

    /** FNV-1a over the bytes. */
    static juce::uint64 hashOf (const void* data, size_t numBytes);

    /** True when the bytes are those the manifest lists for the place. */
    bool vouchesFor (const juce::String& place, const juce::MemoryBlock& bytes) const;

    std::map<juce::String, Entry> entries;
};
