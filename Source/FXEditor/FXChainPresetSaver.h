#pragma once

#include "Common/Services/AppDialogs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/**
    Saves the FX chain of one preset as an ".fxpreset" file: asks for the file, then writes the
    preset's FX chain settings into it. The FX parameter panel holds one and calls it from its
    "Save Preset" button. Message thread only.
*/
class FXChainPresetSaver
{
public:
    /** Where the FX settings are read at the moment of writing; an invalid tree saves nothing. */
    using FXStateGetter = std::function<juce::ValueTree()>;

    /** Where the chooser starts; by default the FX preset folder of the program. */
    using FolderGetter = std::function<juce::File()>;

    FXChainPresetSaver (AppDialogs& dialogs, FXStateGetter fxState, FolderGetter presetFolder = {});

    /** Opens the save chooser "Save FX Chain Preset" at "NewPreset.fxpreset" in the FX preset
        folder; the chosen file goes to writeFXChainPreset. Returns at once. */
    void saveCurrentFXChain();

    /** Completes a save: nothing for an empty file (cancelled) or an invalid FX state; otherwise
        the file, its extension made ".fxpreset", is replaced by the FX chain of the state. A
        failed write is reported and leaves any old file as it was. True when the file was written.
    */
    bool writeFXChainPreset (const juce::File& chosenFile);

    /** The file with the extension ".fxpreset" (compared with case): appended to a name without
        one, replacing any other. */
    static juce::File withFXPresetExtension (const juce::File& file);

private:
    AppDialogs& dialogs;
    FXStateGetter getFXState;
    FolderGetter getPresetFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FXChainPresetSaver)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXChainPresetSaver)
};
