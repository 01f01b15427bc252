#pragma once

#include <juce_core/juce_core.h>

/** The values of every "CID" member of a module info text, in order (an empty value counts). */
juce::StringArray extractClassIds (const juce::String& moduleInfoText);

/** The VST3 module info of an exported plug-in, LF line ends. Its class ids are the ones the shell
    of the type reports in a bundle of these names: derived from them, the shell's own without a
    name. */
juce::String writeModuleInfoJson (const juce::String& name, const juce::String& company, int type);
