#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The Playground's remembered plug-in list, "playground_vst3_scan.xml" in the program's folder
    of the user's application data: the XML the framework's known-plugin list writes.
*/
namespace PlaygroundScanCache
{
/** The cache file; its folder is created when missing. */
juce::File cacheFile();

/** Recreates the list from the XML in these bytes; false (list untouched) when they are
    refused or are not a plug-in list. */
bool readFromBytes (juce::KnownPluginList& list, const void* data, size_t numBytes);

/** Recreates the list from the file; false (list untouched) when it is missing or refused. */
bool read (juce::KnownPluginList& list, const juce::File& file);

/** Writes the list to the file, its folder created when missing. */
bool write (const juce::KnownPluginList& list, const juce::File& file);
} // namespace PlaygroundScanCache
