#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Fills the Playground's list of known plug-ins from the VST3 folders without opening any
    plug-in module: a plug-in that would crash on loading cannot crash the scan.
*/
namespace PlaygroundPluginScanner
{
/** The VST3 folders: ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3. */
juce::StringArray defaultFolders();

/** The folders of the list that exist as directories, each real folder once, in list order. */
juce::Array<juce::File> existingFolders (const juce::StringArray& folders);

/** A description built from the file system alone: the resolved bundle path as file, its base
    name as name, "VST3" as format and manufacturer, "External" as category, the path's hash as
    both identifiers, two inputs and two outputs. */
juce::PluginDescription describeScannedVST3 (const juce::String& path);

/** Clears the list and adds every bundle below the folders once (links followed, each real
    folder once; a bundle reached by two paths counts once). After each folder, progress gets
    100 * (its position from 1) / the number of folders. */
void scan (juce::KnownPluginList& list, const juce::Array<juce::File>& folders,
           const std::function<void (int)>& progress);
} // namespace PlaygroundPluginScanner
