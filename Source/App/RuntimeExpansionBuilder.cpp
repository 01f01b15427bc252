/*
 * Builds presets from rendered one-shot captures and stores them in an expansion pack.
 * createRuntimeExpansionFromCaptures() finds or creates the pack, collects the distinct preset
 * names of the captures whose files exist, and has buildCapturePreset() copy the samples and
 * assemble one state tree per name. A valid tree is handed to the expansion to be written; an
 * invalid one is skipped. Once at least one preset is written, the metadata is saved and the
 * manager rescans, after which the pack is looked up afresh and selected. Each failure returns
 * early with a message in error.
 */
#include "App/RuntimeExpansionBuilder.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>

namespace
{
const juce::String defaultCapturePresetName{ "One Shot Preset" };

// Grouping and building both take the name from here, so a blank name leads to the same default
// preset in both.
juce::String capturePresetName (const Playground::OneShotCapture& capture)
{
    const auto name = capture.presetName.trim();
    return name.isEmpty() ? defaultCapturePresetName : name;
}

// The absolute-path test comes first because juce::File expects a full path and asserts on a
// relative one in debug builds.
bool captureFileExists (const Playground::OneShotCapture& capture)
{
    return juce::File::isAbsolutePath (capture.filePath) && juce::File (capture.filePath).existsAsFile();
}

Expansion* findExpansionNamed (ExpansionManager& manager, const juce::String& name)
{
    for (int i = 0; i < manager.getNumExpansions(); ++i)
        if (auto* expansion = manager.getExpansion (i);
            expansion != nullptr && expansion->name.equalsIgnoreCase (name))
            return expansion;

    return nullptr;
}

// Finds the pack again after a rescan. An empty uuid is not compared, and the first index that
// fits by uuid or by name is returned, or -1.
int findExpansionIndex (ExpansionManager& manager, const juce::String& uuid, const juce::String& name)
{
    for (int i = 0; i < manager.getNumExpansions(); ++i)
        if (const auto* expansion = manager.getExpansion (i))
            if ((uuid.isNotEmpty() && expansion->uuid == uuid) || expansion->name.equalsIgnoreCase (name))
                return i;

    return -1;
}

// The preset of one name: a layer with each capture's copied file on its own note.
juce::ValueTree buildCapturePreset (const Expansion& expansion, const juce::String& name, int presetIndex,
                                    const std::vector<Playground::OneShotCapture>& captures)
{
    auto preset = createDefaultPresetState (name);
    preset.setProperty (IDs::presetIndex, presetIndex, nullptr);
    preset.setProperty (IDs::runtimeExpansionAuthoring, true, nullptr);
    preset.setProperty (IDs::source, "Playground One Shot Maker", nullptr);

    auto layer = createDefaultLayerState (0, name);
    // The range starts inside out so that the first copied capture sets both ends: notes 60 and 64
    // end with low 60 and high 64.
    int low = 127, high = 0, sampleIndex = 0;

    // The samples go where the preset file will, which keeps another preset's folder of that name.
    const auto presetFolder = expansion.findPresetFolderFor (preset, name);
    if (presetFolder == juce::File())
        return {};

    const auto samplesFolder = presetFolder.getChildFile (Expansion::samplesFolderName);

    for (const auto& capture : captures)
    {
        if (! captureFileExists (capture) || ! capturePresetName (capture).equalsIgnoreCase (name))
            continue;

        samplesFolder.createDirectory();
        const auto copy = copyIntoFolderReusingIdentical (juce::File (capture.filePath), samplesFolder);

        // A capture whose file could not be copied stays out of the preset.
        if (copy == juce::File() || ! copy.existsAsFile())
            continue;

        // The index advances only after a successful copy, so skipped captures leave no gaps in
        // the numbering.
        auto sample =
            createSampleTree (sampleIndex++, copy, capture.note, capture.note, capture.note, 0, 127);
        // Relative to the expansion's folder and with forward slashes, so the stored path depends
        // neither on where the pack lies nor on the platform's separator.
        sample.setProperty (IDs::sampleFilePath,
                            copy.getRelativePathFrom (expansion.folder).replaceCharacter ('\\', '/'),
                            nullptr);
        sample.setProperty (IDs::sourcePlugin, capture.pluginName, nullptr);
        sample.setProperty (IDs::captureLengthSeconds, capture.lengthSeconds, nullptr);
        layer.appendChild (sample, nullptr);

        low = juce::jmin (low, capture.note);
        high = juce::jmax (high, capture.note);
    }

    // The invalid tree makes the caller skip this name, so no preset without samples is written.
    if (sampleIndex == 0)
        return {};

    layer.setProperty (IDs::keyStart, low, nullptr);
    layer.setProperty (IDs::keyEnd, high, nullptr);
    preset.appendChild (layer, nullptr);
    return preset;
}
} // namespace

bool createRuntimeExpansionFromCaptures (ExpansionManager& manager, const juce::String& expansionName,
                                         const std::vector<Playground::OneShotCapture>& captures,
                                         juce::File& folder, juce::String& error,
                                         const std::function<void()>& projectModified)
{
    if (captures.empty())
    {
        error = "No captures were supplied.";
        return false;
    }

    auto name = expansionName.trim();
    if (name.isEmpty())
        name = "Runtime Expansion";

    // The folder must be set and scanned before the lookup below, which sees only the expansions
    // the manager has loaded.
    if (! manager.getExpansionsFolder().isDirectory())
    {
        manager.setExpansionsFolder (getExpansionsFolder ("Kavrino", {}));
        manager.scanExpansions();
    }

    auto* expansion = findExpansionNamed (manager, name);

    if (expansion == nullptr)
        expansion = manager.createExpansion (name, "Kavrino User", "1.0",
                                             "Created with the Playground One Shot Maker.", {}, {}, {});

    if (expansion == nullptr || ! expansion->loaded)
    {
        error = "Kavrino could not create the expansion pack.";
        return false;
    }

    // Names that differ only in case collapse into the first spelling: "Kick" and "kick" give one
    // preset "Kick", and buildCapturePreset() compares the same way, so it receives the captures
    // of both.
    juce::StringArray presetNames;
    for (const auto& capture : captures)
        if (captureFileExists (capture))
            presetNames.addIfNotAlreadyThere (capturePresetName (capture), true);

    if (presetNames.isEmpty())
    {
        error = "All captured sample files are missing. Render the preset again.";
        return false;
    }

    // Counted once, before the loop adds files. With 3 presets present the new ones get 3, 4 and
    // so on; a preset that fails does not use up its number, because written stays put.
    const auto existing = expansion->getPresetFiles().size();
    int written = 0;

    for (const auto& presetName : presetNames)
        if (const auto preset = buildCapturePreset (*expansion, presetName, existing + written, captures);
            preset.isValid())
            if (expansion->addPresetFile (preset, presetName))
                ++written;

    if (written == 0)
    {
        error = "No presets could be written to the expansion.";
        return false;
    }

    // The metadata goes to disk before the rescan, and folder and uuid are copied out while the
    // expansion pointer is still valid.
    expansion->writeMetadataFile();
    folder = expansion->folder;
    const auto uuid = expansion->uuid;

    // The rescan replaces the records: nothing may touch the old pointer after it.
    manager.scanExpansions();
    if (const auto index = findExpansionIndex (manager, uuid, name); index >= 0)
        manager.selectExpansion (index);

    if (projectModified != nullptr)
        projectModified();

    return true;
}
