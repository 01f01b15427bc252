/*
 * Saves an FX chain in two steps: saveCurrentFXChain opens a chooser and returns, and the
 * chooser's answer later runs writeFXChainPreset. The second step fixes the extension, reads the
 * FX state, turns it into a preset tree and writes it, so it can also be called directly with a
 * known file.
 */
#include "FXEditor/FXChainPresetSaver.h"

#include "Common/Services/ProjectFiles.h"

#include <Parameters/FXChainPreset.h>
#include <Parameters/KLog.h>

namespace
{
const juce::String fxPresetExtension{ ".fxpreset" };
const juce::String saveTitle{ "Save FX Chain Preset" };
} // namespace

FXChainPresetSaver::FXChainPresetSaver (AppDialogs& dialogsToUse, FXStateGetter fxState,
                                        FolderGetter presetFolder)
    : dialogs (dialogsToUse)
    , getFXState (std::move (fxState))
    , getPresetFolder (std::move (presetFolder))
{
    // Filled in here so that saveCurrentFXChain can call the getter without a test.
    if (getPresetFolder == nullptr)
        getPresetFolder = [] { return getFXPresetFolder ("Kavrino", {}); };
}

void FXChainPresetSaver::saveCurrentFXChain()
{
    AppDialogs::FileRequest request;
    request.title = saveTitle;
    request.startFile = getPresetFolder().getChildFile ("NewPreset" + fxPresetExtension);
    request.patterns = "*" + fxPresetExtension;
    request.forSaving = true;

    // The chooser may answer after the panel that holds this saver has gone.
    dialogs.chooseFile (request,
                        [weakThis = juce::WeakReference<FXChainPresetSaver> (this)] (const juce::File& chosen)
                        {
                            // The weak reference turns null when the saver is destroyed, and a
                            // late answer is then dropped.
                            if (weakThis != nullptr)
                                weakThis->writeFXChainPreset (chosen);
                        });
}

bool FXChainPresetSaver::writeFXChainPreset (const juce::File& chosenFile)
{
    if (chosenFile == juce::File())
        return false;

    const auto target = withFXPresetExtension (chosenFile);
    // The state is read now, so edits made while the chooser was open are saved too. A missing
    // getter counts as an invalid state.
    const auto preset = createFXChainPreset (getFXState != nullptr ? getFXState() : juce::ValueTree());

    if (! preset.isValid())
        return false;

    // Written beside the target and moved over it, so a failed write keeps the old file whole.
    if (writeValueTreeToFile (preset, target))
        return true;

    // Only a failed write is logged and shown; a cancelled chooser or an invalid preset returns
    // false silently.
    KLog::log ("FX chain preset not written: " + target.getFullPathName(), KLog::warningLevel, false);
    dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, saveTitle,
                         "The FX chain preset could not be written to\n" + target.getFullPathName() +
                             "\n\nCheck that the folder exists, is writable and has free space.");
    return false;
}

juce::File FXChainPresetSaver::withFXPresetExtension (const juce::File& file)
{
    if (file.getFileExtension() == fxPresetExtension)
        return file;

    // "Lead" and "Lead.v2" both become "Lead.fxpreset", as the part after the last dot is
    // replaced. "Lead.FXPRESET" also comes here, because the comparison above respects case.
    return file.withFileExtension (fxPresetExtension);
}
