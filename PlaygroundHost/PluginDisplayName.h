#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The name trimmed; empty when what is left is only a placeholder ("[]", "()", "{}" or "-"). */
juce::String sanitisePluginName (const juce::String& name);

/** The first usable of the plug-in's name, its descriptive name and the file's name without
    extension; "Unknown Plugin" when none is. */
juce::String getPluginDisplayName (const juce::PluginDescription& description, const juce::File& file);
