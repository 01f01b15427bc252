#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    What the editor's preset drop-down and browser need besides the processor: the selection ids
    of its entries, previous/next with wrap-around, the folder of the user presets, the list of
    user preset files and their display names.
*/
namespace PresetSelection
{
constexpr int placeholderId = 1;      // the "No Presets" entry
constexpr int builtInBase = 1000;     // + built-in preset index
constexpr int expansionBase = 100000; // + 1000 * expansion index + preset index
constexpr int userFileBase = 1000000; // + index in the user preset file list
constexpr int presetsPerExpansion = 1000;

enum class Kind
{
    none, // ids of the drop-down's other uses, and 0
    placeholder,
    builtIn,
    expansion,
    userFile
};

struct Target
{
    Kind kind = Kind::none;
    int index = -1; // built-in preset or user file
    int expansionIndex = -1;
    int expansionPresetIndex = -1;
};

int builtInId (int presetIndex);
int expansionId (int expansionIndex, int presetIndex);
int userFileId (int fileIndex);

/** What an id of the drop-down addresses. */
Target decode (int selectionId);

/**
    The id of the preset in effect: its expansion entry when it came from an expansion, else the
    built-in entry of currentPresetIndex, else 0 (no entry).
*/
int currentId (const juce::ValueTree& activePreset, int currentPresetIndex);

/**
    The built-in preset that previous (step -1) or next (step +1) goes to from currentPresetIndex
    in a list of the given size, wrapping around; -1 when the list is empty.
*/
int navigationTarget (int currentPresetIndex, int step, int numPresets);
} // namespace PresetSelection

/**
    The folder of the user presets: a "Presets" or "Assets/Presets" folder in the module's folder or
    up to six folders above it, else <documents>/companyName/pluginName/Presets (without pluginName
    when it is empty), else <documents>/Kavrino/Presets when it exists, else the first one, created.
*/
juce::File findPresetsFolder (const juce::String& companyName, const juce::String& pluginName);

/** As above, searching upwards from the given folder instead of the module's own. */
juce::File findPresetsFolder (const juce::String& companyName, const juce::String& pluginName,
                              const juce::File& moduleFolder);

/**
    The folder of the effect build's user presets (FX chain presets): a "FX Presets",
    "Presets/FX Chains", "Presets/FX" or "Assets/FX Presets" folder in the module's folder or up to
    six folders above it, else <documents>/companyName/pluginName/Presets/FX Chains (without
    pluginName when it is empty), else <documents>/Kavrino/Presets/FX Chains when it exists, else
    the first one, created.
*/
juce::File findFXPresetsFolder (const juce::String& companyName, const juce::String& pluginName);

/** As above, searching upwards from the given folder instead of the module's own. */
juce::File findFXPresetsFolder (const juce::String& companyName, const juce::String& pluginName,
                                const juce::File& moduleFolder);

/**
    Every "*.preset" file in the folder and below it, then the "*.xml" files there not already
    listed, except any "expansion.xml". Each group is in order of full path. The effect build
    lists its "*.fxpreset" files below the folder and nothing else. Files and folders whose names
    are not valid UTF-8 are passed over.
*/
juce::Array<juce::File> findUserPresetFiles (const juce::File& presetsFolder);
/** The same, listing the "*.fxpreset" files when fxPresets is set, whatever the build. */
juce::Array<juce::File> findUserPresetFiles (const juce::File& presetsFolder, bool fxPresets);

/**
    The name a preset file is listed under: the resolved preset's presetName, or the file name
    without extension when the preset is invalid or has none; "Preset" when blank; "* " in front of
    favourites; " (n/5)" after it when rated.
*/
juce::String presetFileDisplayName (const juce::ValueTree& resolvedPreset, const juce::File& file);
