#pragma once

#include <juce_core/juce_core.h>

/** The values of every "CID" member of a module info text, in order (an empty value counts). */
juce::StringArray extractClassIds (const juce::String& moduleInfoText);

/** The VST3 module info of an exported plug-in, LF line ends. The class ids are the first two of
    the shell's own module info (empty when it has none); a missing one is the default the shell of
    that type registers. */
juce::String writeModuleInfoJson (const juce::String& name, const juce::String& company, int type,
                                  const juce::String& previousModuleInfo);
