#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/*
    FX chain preset files (".fxpreset"): one FX_PRESET element whose attributes are the FX chain
    settings of a preset, and the folder they are kept in. The writer, the reader and the
    FX-preset drop-downs share these.
*/

/** The number of properties an FX chain preset file may carry. */
inline constexpr int numFXPresetProperties = 46;

/** The properties of an FX chain preset, in the order they are written. Anything else a file
    holds is not applied, and anything else a preset holds is not saved. */
const std::array<juce::Identifier, numFXPresetProperties>& getFXPresetPropertyNames();

/** True when an element name is the root of an FX chain preset (compared without case). */
bool isFXChainPresetRoot (const juce::String& tagName);

/** A new FX_PRESET node with the listed properties the FX state has, copied in list order.
    An invalid state gives an invalid node. */
juce::ValueTree createFXChainPreset (const juce::ValueTree& fxState);

/** The FX preset folder: the first of "FX Presets", "Presets/FX Chains", "Presets/FX" and
    "Assets/FX Presets" in the running executable's folder or up to six of its parents (never the
    file-system root); else <documents>/company/pluginName/"Presets/FX Chains" (without the
    plug-in level when the name is empty) when it exists; else <documents>/"Kavrino"/"Presets/FX
    Chains" when that exists; else the first of the two, created (a failure is not reported).
    A name that is not a plain path name gives an empty File.
*/
juce::File getFXPresetFolder (const juce::String& company, const juce::String& pluginName);

/** getFXPresetFolder() with the search starting in the given folder instead of the executable's. */
juce::File getFXPresetFolderFrom (const juce::String& company, const juce::String& pluginName,
                                  const juce::File& startFolder);
