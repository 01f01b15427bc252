/*
 * Turns chosen files into samples on the selected layer of the selected preset. importFiles sorts
 * the files and has them prepared, either at once when there are no dialogs or through the import
 * queue, and both ways end in applyImport on the message thread. That hands each prepared file to
 * the importer for its kind, then refreshes the views, runs one engine step and shows one warning
 * for the whole batch. The importers share selectedLayerIndex, while the record of used root keys
 * and the next free one travels by reference from file to file.
 */
#include "Mapping/MappingEditor.h"

#include "Common/Services/AppDialogs.h"
#include "Mapping/PreparedImport.h"
#include "Mapping/SampleImport.h"
#include "Mapping/SampleImportQueue.h"
#include "Mapping/SampleMappingEdits.h"

#include <Engine/EngineMode.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <algorithm>

namespace
{
/** "- name" lines (with the reason of a failed file) for the first eight names, then one line
    for the rest. */
juce::String mappingImportListText (const juce::String& heading, const juce::StringArray& names)
{
    juce::StringArray lines;
    for (int i = 0; i < juce::jmin (8, names.size()); ++i)
        lines.add ("- " + names[i]);
    // Ten names give eight lines and "- ...and 2 more"; exactly eight give no closing line.
    if (names.size() > 8)
        lines.add ("- ...and " + juce::String (names.size() - 8) + " more");

    return heading + lines.joinIntoString ("\n") + "\n\n";
}

juce::String mappingImportWarningText (const juce::StringArray& couldNotImport,
                                       const juce::StringArray& unsupported, bool gainedSamples)
{
    // With no failed file the text depends on whether samples arrived: empty means there is
    // nothing to show, while an import that changed nothing still gets an explanation.
    if (couldNotImport.isEmpty() && unsupported.isEmpty())
        return gainedSamples ? juce::String() : "No supported sample, SFZ, SF2, or SF3 files were imported.";

    juce::String message;
    if (! couldNotImport.isEmpty())
        message << mappingImportListText ("Kavrino could not import these files:\n", couldNotImport);
    if (! unsupported.isEmpty())
        message << mappingImportListText ("Unsupported file type:\n", unsupported);

    return message + "Supported imports are WAV, WAVE, AIFF, AIF, MP3, FLAC, OGG, SFZ, SF2, and SF3.";
}

int mappingImportSampleCount (PresetParameters& preset)
{
    int count = 0;
    for (int i = 0; i < preset.getNumLayers(); ++i)
        if (auto* layer = preset.getLayer (i))
            count += layer->getNumSamples();
    return count;
}

} // namespace

void MappingEditor::importFiles (const juce::Array<juce::File>& files, std::function<void()> onImported)
{
    if (files.isEmpty() || instrument.getSelectedPreset() == nullptr)
    {
        // The callback runs even when there is nothing to import, so a caller that waits for it is
        // not left waiting.
        if (onImported != nullptr)
            onImported();
        return;
    }

    const auto sorted = sortImportFiles (files);

    // Without dialogs the whole import is synchronous: the files are prepared and applied and the
    // callback has run before this method returns.
    if (dialogs == nullptr)
    {
        std::vector<PreparedImportFile> prepared;
        for (const auto& file : sorted)
            prepared.push_back (prepareImportFile (file));

        applyImport (prepared);
        if (onImported != nullptr)
            onImported();
        return;
    }

    // What the page showed before (a closed chooser, a drop highlight) is painted over first.
    // The whole window is marked: the window system's note of what the chooser uncovered may
    // not have arrived yet.
    if (auto* peer = getPeer())
    {
        peer->getComponent().repaint();
        peer->performAnyPendingRepaintsNow();
    }

    if (importQueue == nullptr)
        importQueue = std::make_unique<SampleImportQueue>();

    // The pointer turns null when the page is deleted, so a result delivered after that is dropped
    // instead of reaching a dead object.
    juce::Component::SafePointer<MappingEditor> page (this);
    importQueue->add (
        sorted, *dialogs,
        [page] (std::vector<PreparedImportFile>& prepared)
        {
            if (page != nullptr)
                page->applyImport (prepared);
        },
        std::move (onImported));
}

// The queue is made on the first import that goes through dialogs, so a null queue means that
// nothing is running.
bool MappingEditor::isImporting() const noexcept { return importQueue != nullptr && importQueue->isBusy(); }

void MappingEditor::applyImport (const std::vector<PreparedImportFile>& prepared)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* preset = instrument.getSelectedPreset();
    if (prepared.empty() || preset == nullptr)
        return;

    // The views are rebuilt and the engine reloaded once for the whole batch, below.
    const PresetParameters::SampleBatch batch (*preset);

    // Only a preset that held no sample yet is switched to dry: a later import keeps the
    // effects the user has set up.
    const bool presetHadSamples = mappingImportSampleCount (*preset) > 0;

    if (preset->getNumLayers() == 0)
        preset->addLayer();

    // The stored index may no longer fit the preset: with two layers an index of 5 becomes 1. The
    // inner jmax keeps the upper limit at 0 when the preset still has no layer.
    selectedLayerIndex = juce::jlimit (0, juce::jmax (0, preset->getNumLayers() - 1), selectedLayerIndex);
    auto* layer = preset->getLayer (selectedLayerIndex);
    if (layer == nullptr)
        return;

    // Records which root keys the layer already uses, so that new audio files land on free ones.
    // Stored roots are clamped to 0..127 because they index the array.
    std::array<bool, 128> usedRootKeys{};
    int highestRoot = -1;
    for (int i = 0; i < layer->getNumSamples(); ++i)
    {
        if (auto* sample = layer->getSample (i))
        {
            const int root = juce::jlimit (0, 127, (int) sample->getState()[IDs::rootNote]);
            usedRootKeys[(size_t) root] = true;
            highestRoot = juce::jmax (highestRoot, root);
        }
    }

    // An empty layer carries on from the root of the last import. Otherwise the search starts one
    // above the highest root: 60 gives 61, and 127 wraps round to 0. The count is also what
    // gainedSamples is measured against after the loop.
    const int samplesBefore = layer->getNumSamples();
    int nextRootKey =
        nextFreeRootKey (samplesBefore == 0 ? lastImportRootKey : (highestRoot + 1) % 128, usedRootKeys);

    juce::StringArray couldNotImport, unsupported;

    for (const auto& file : prepared)
    {
        using Kind = PreparedImportFile::Kind;
        const auto name = file.file.getFileName();
        // Each file that failed says why.
        const auto failed = file.problem.isNotEmpty() ? name + ": " + file.problem : name;

        if (file.kind == Kind::missing)
        {
            couldNotImport.add (failed);
            continue;
        }

        if (file.kind == Kind::unsupported)
        {
            // Only the plain name is listed, as the heading of this list already gives the reason.
            unsupported.add (name);
            continue;
        }

        // An importer may have added a layer; the selected one is looked up afresh.
        auto* target = preset->getLayer (selectedLayerIndex);
        const int countBefore = target != nullptr ? target->getNumSamples() : 0;

        // Only plain audio files draw on the running root key; SFZ regions and SoundFont zones
        // bring their own keys.
        const bool imported = file.kind == Kind::sfz ? addPreparedSfz (file)
                              : file.kind == Kind::soundFont
                                  ? addPreparedSoundFont (file)
                                  : addPreparedAudioFile (file, nextRootKey, usedRootKeys);

        target = preset->getLayer (selectedLayerIndex);
        const int countAfter = target != nullptr ? target->getNumSamples() : 0;
        // A file is reported only when its importer returned false and the layer did not grow, so
        // one that was imported in part is not listed as failed.
        if (! imported && countAfter <= countBefore)
            couldNotImport.add (failed);
    }

    refreshSampleComponents();

    // Looked up again for the same reason as in the loop: the importers can add layers and move
    // the selected index.
    layer = preset->getLayer (selectedLayerIndex);
    const bool gainedSamples = layer != nullptr && layer->getNumSamples() > samplesBefore;
    // When nothing was added, the engine mode, the effects and the selected sample stay as they
    // are.
    if (gainedSamples)
        runEngineStep (*preset, ! presetHadSamples);

    const auto message = mappingImportWarningText (couldNotImport, unsupported, gainedSamples);
    if (message.trim().isNotEmpty())
        showSampleMapperImportWarning (message);
}

// Prepares and adds a single file in one call, on the message thread as addPreparedAudioFile
// demands. It opens its own batch because it does not go through applyImport. The caller's next
// root key and used keys are updated, so they can be passed on to the next call.
bool MappingEditor::importAudioFile (const juce::File& file, int& nextRootKey,
                                     std::array<bool, 128>& usedRootKeys)
{
    if (! file.existsAsFile() || instrument.getSelectedPreset() == nullptr)
        return false;

    const PresetParameters::SampleBatch batch (*instrument.getSelectedPreset());
    return addPreparedAudioFile (prepareAudioImport (file), nextRootKey, usedRootKeys);
}

// Puts the first prepared sample on a single key: root, lowest and highest key are the same, over
// velocities 0 to 127. A layer is added when the preset has none. The result is true only when the
// layer really grew.
bool MappingEditor::addPreparedAudioFile (const PreparedImportFile& prepared, int& nextRootKey,
                                          std::array<bool, 128>& usedRootKeys)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* preset = instrument.getSelectedPreset();
    if (prepared.samples.empty() || preset == nullptr)
        return false;

    if (preset->getNumLayers() == 0)
        preset->addLayer();

    const auto clampLayerIndex = [this, preset] {
        selectedLayerIndex = juce::jlimit (0, juce::jmax (0, preset->getNumLayers() - 1), selectedLayerIndex);
    };

    clampLayerIndex();
    if (preset->getLayer (selectedLayerIndex) == nullptr)
    {
        preset->addLayer();
        // Adding a layer raises the upper limit, so the index is clamped a second time before the
        // layer is looked up.
        clampLayerIndex();
    }

    auto* layer = preset->getLayer (selectedLayerIndex);
    if (layer == nullptr)
        return false;

    const auto& prepSample = prepared.samples.front();
    // A root of 60 from the file is kept while key 60 is free; when it is taken, the search starts
    // from 60. A root outside 0..127, such as -1, counts as none and the search starts from
    // nextRootKey.
    int root = prepSample.rootKey;
    if (root < 0 || root > 127)
        root = nextFreeRootKey (nextRootKey, usedRootKeys);
    else if (usedRootKeys[(size_t) root])
        root = nextFreeRootKey (root, usedRootKeys);
    // Whatever the search returns, the value must fit the 128 entries indexed below.
    root = juce::jlimit (0, 127, root);

    // Remembered for the next import into an empty layer. The key is marked as used before the
    // next one is searched for, or the search could offer it again; after 127 it starts at 0.
    lastImportRootKey = root;
    usedRootKeys[(size_t) root] = true;
    nextRootKey = nextFreeRootKey ((root + 1) % 128, usedRootKeys);

    const int before = layer->getNumSamples();
    layer->addSample (prepSample.file, root, root, root, 0, 127);
    // A new sample is appended, so its index is the count from before the call.
    if (auto* sample = layer->getSample (before))
        applySampleFileDefaults (*sample, prepSample.loopInfo);

    return layer->getNumSamples() > before;
}

int MappingEditor::rootKeyFromFile (const juce::File& file) { return rootKeyFromSampleFile (file); }

// Reads the loop data from the file itself, for callers without a prepared import; the importers
// pass data that was read during preparation to the other overload.
void MappingEditor::applySampleFileDefaults (SampleParameters& sample, const juce::File& file)
{
    SampleLoopInfo info;
    readLoopInfo (file, info);
    applySampleFileDefaults (sample, info);
}

void MappingEditor::applySampleFileDefaults (SampleParameters& sample, const SampleLoopInfo& info)
{
    // A length of 0 means that there is no usable file data, and the sample keeps all its
    // settings, the neutral ones included.
    if (info.length == 0)
        return;

    sample.setSampleLength (info.length);
    sample.setPlaybackRange (info.fullRange);
    // Without a loop in the file the loop range still covers the full range, so switching looping
    // on later has valid points to work with.
    sample.setLoopRange (info.hasLoop ? info.loopRange : info.fullRange);
    sample.setLoopMode (info.hasLoop ? 1 : 0);
    applyNeutralSampleSettings (sample);
}

void MappingEditor::launchSampleFileChooser()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Choose audio samples, SFZ, SF2, or SF3 files to import...";
    request.patterns = "*.wav;*.wave;*.aiff;*.aif;*.mp3;*.flac;*.ogg;*.sfz;*.sf2;*.sf3";

    // The page may be gone by the time the chooser closes.
    juce::Component::SafePointer<MappingEditor> page (this);
    // The import starts on a later turn of the message loop, once the chooser has gone.
    dialogs->chooseFiles (request,
                          [page] (const juce::Array<juce::File>& chosen)
                          {
                              if (page == nullptr || chosen.isEmpty())
                                  return;

                              // The chosen list is captured by value because the call runs after
                              // this callback has returned. The page is checked once more there,
                              // as it can be deleted in between.
                              juce::MessageManager::callAsync (
                                  [page, chosen]
                                  {
                                      if (page != nullptr)
                                          page->importFiles (chosen);
                                  });
                          });
}

// Neither adds a layer nor clamps the index as applyImport does, so importSFZ and importSoundFont
// return false when this gives null.
LayerParameters* MappingEditor::getImportTargetLayer() const
{
    auto* preset = instrument.getSelectedPreset();
    return preset != nullptr ? preset->getLayer (selectedLayerIndex) : nullptr;
}

void MappingEditor::showSampleMapperImportWarning (const juce::String& message)
{
    // The dialogs show the box asynchronously and return at once.
    if (dialogs != nullptr)
        dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, "Import warning", message);
}

// Brings the engine in line with the new samples. The reload comes last, so that it works from the
// mode, effects and selection set by the steps before it.
void MappingEditor::runEngineStep (PresetParameters& preset, bool resetEffectsToDry)
{
    auto presetTree = preset.getState();
    auto mode = EngineMode::hybrid;

    // A preset without the hybrid property counts as not hybrid: its synth is switched off and the
    // sampler mode is used. The null undo manager keeps this switch out of the undo history.
    if (! (bool) presetTree.getProperty (IDs::toggleHybridMode, false))
    {
        presetTree.setProperty (IDs::synthEnabled, false, nullptr);
        mode = EngineMode::sampler;
    }

    if (setEngineMode != nullptr)
        setEngineMode (toInt (mode));

    if (resetEffectsToDry)
        resetSampleMapperFX (KUndoManager::getInstance());

    // Samples are appended, so the last index is the newest one: with five samples, index 4 is
    // selected.
    if (auto* layer = preset.getLayer (selectedLayerIndex); layer != nullptr && layer->getNumSamples() > 0)
        selectSample (layer->getNumSamples() - 1);

    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();
}
