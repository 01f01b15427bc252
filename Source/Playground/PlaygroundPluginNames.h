#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    How the Playground names plug-ins and compares their paths. Paths compare as they are,
    split at "/".
*/
namespace PlaygroundPluginNames
{
/** Trimmed; a lone "-", or brackets holding nothing but spaces, become empty. */
juce::String cleanPluginName (const juce::String& name);

/** The last path element without its extension. */
juce::String fileBaseName (const juce::String& path);

/** The first non-empty of the cleaned name, the cleaned descriptive name and the cleaned base
    name of the description's file (or of path when the description has none); else
    "Unknown Plugin". */
juce::String pluginDisplayName (const juce::PluginDescription& description, const juce::String& path);

/** The outermost of the path and its parent folders whose name is a stem and ".vst3" (in any
    case), or the path unchanged when none is: a module inside a bundle resolves to the bundle,
    and the user's folder "~/.vst3" is no bundle. */
juce::String resolveVST3BundlePath (const juce::String& path);

/** The form two paths are compared in: the same text means the same plug-in. */
juce::String normalisePluginPath (const juce::String& path);

/** h = 31 * h + c over the text's code points, wrapping at 32 bits. */
int pluginPathHash (const juce::String& path);
} // namespace PlaygroundPluginNames
