#include "Mapping/MappingEditor.h"

#include "Mapping/SampleImport.h"

#include <Parameters/Identifiers.h>

#include <algorithm>

void MappingEditor::importFiles (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    auto* preset = instrument.getSelectedPreset();
    if (preset == nullptr)
        return;

    if (preset->getNumLayers() == 0)
        preset->addLayer();

    selectedLayerIndex = juce::jlimit (0, juce::jmax (0, preset->getNumLayers() - 1), selectedLayerIndex);
    auto* layer = preset->getLayer (selectedLayerIndex);
    if (layer == nullptr)
        return;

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

    const int samplesBefore = layer->getNumSamples();
    int nextRootKey =
        nextFreeRootKey (samplesBefore == 0 ? lastImportRootKey : (highestRoot + 1) % 128, usedRootKeys);

    auto sorted = files;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

    static const juce::StringArray audioExtensions{
        ".wav", ".wave", ".aiff", ".aif", ".mp3", ".flac", ".ogg"
    };

    for (const auto& file : sorted)
    {
        if (! file.existsAsFile())
            continue;

        const auto extension = file.getFileExtension().toLowerCase();
        if (extension == ".sfz")
            importSFZ (file);
        else if (extension == ".sf2" || extension == ".sf3")
            importSoundFont (file);
        else if (audioExtensions.contains (extension))
            importAudioFile (file, nextRootKey, usedRootKeys);
    }

    refreshSampleComponents();

    if (layer->getNumSamples() > samplesBefore)
        runEngineStep (*preset);
}

bool MappingEditor::importAudioFile (const juce::File& file, int& nextRootKey,
                                     std::array<bool, 128>& usedRootKeys)
{
    // A file the readers cannot open would become a silent, broken sample.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;

    auto* preset = instrument.getSelectedPreset();
    auto* layer = preset != nullptr ? preset->getLayer (selectedLayerIndex) : nullptr;
    if (layer == nullptr)
        return false;

    int root = rootKeyFromFile (file);
    root = root < 0 || root > 127 ? nextFreeRootKey (nextRootKey, usedRootKeys)
                                  : nextFreeRootKey (root, usedRootKeys);
    root = juce::jlimit (0, 127, root);

    lastImportRootKey = root;
    usedRootKeys[(size_t) root] = true;
    nextRootKey = nextFreeRootKey ((root + 1) % 128, usedRootKeys);

    const int before = layer->getNumSamples();
    layer->addSample (file, root, root, root, 0, 127);
    if (auto* sample = layer->getSample (before))
        applySampleFileDefaults (*sample, file);
    return layer->getNumSamples() > before;
}

int MappingEditor::rootKeyFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return -1;

    for (const auto& text : { file.getFileNameWithoutExtension(), file.getFileName(),
                              file.getParentDirectory().getFileName() })
    {
        const int note = noteNumberFromText (text);
        if (note >= 0)
            return note;
    }

    const int detected = detectRootKeyFromAudio (file);
    return detected >= 0 && detected <= 127 ? detected : -1;
}

void MappingEditor::applySampleFileDefaults (SampleParameters&, const juce::File&)
{
    // The sample-file defaults are being built with the audio import.
}

void MappingEditor::launchSampleFileChooser()
{
    // The chooser is being built with the audio import.
}

void MappingEditor::runEngineStep (PresetParameters& preset)
{
    auto presetTree = preset.getState();
    int mode = 2;

    if (! (bool) presetTree.getProperty (IDs::toggleHybridMode, false))
    {
        presetTree.setProperty (IDs::synthEnabled, false, nullptr);
        mode = 0;
    }

    if (setEngineMode != nullptr)
        setEngineMode (mode);

    // The dry reset and the selection of the new sample come with the page.
    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();
}
