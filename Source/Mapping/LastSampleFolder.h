#pragma once

#include <juce_core/juce_core.h>

/**
    The folder the missing-sample scan searched last, kept as its full path (plain text, no line
    end) in a small per-user file, so that the next scan's chooser opens there.
*/
namespace LastSampleFolder
{
/** "last_sample_folder.txt" in "Kavrino" of the user application data folder. */
juce::File getDefaultFile();

/** The existing folder the file names, or File() when the file is missing, unreadable or names
    no folder. */
juce::File read (const juce::File& file);

/** Replaces the file's content with the folder's full path, creating the file's folder when
    missing. False when it could not be written. */
bool write (const juce::File& file, const juce::File& folder);
} // namespace LastSampleFolder
