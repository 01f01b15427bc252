#include "Mapping/MappingEditor.h"

#include <Parameters/Identifiers.h>

#include <algorithm>

MappingEditor::MappingEditor (InstrumentParameters& instrumentToUse,
                              juce::MidiKeyboardState& keyboardStateToUse)
    : instrument (instrumentToUse)
    , keyboardState (keyboardStateToUse)
{
    formats.registerBasicFormats();
}

MappingEditor::~MappingEditor() = default;

int MappingEditor::nextFreeRootKey (const std::array<bool, 128>& used, int start)
{
    start = start < 0 ? 0 : start % 128;

    for (int i = 0; i < 128; ++i)
    {
        const int key = (start + i) % 128;
        if (! used[(size_t) key])
            return key;
    }

    return start;
}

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

    usedRootKeys.fill (false);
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
    nextRootKey =
        nextFreeRootKey (usedRootKeys, samplesBefore == 0 ? lastImportRootKey : (highestRoot + 1) % 128);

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

        // SFZ and SoundFont banks, and the warning listing what could not be imported, come with
        // the bank importers (a later issue).
        if (audioExtensions.contains (file.getFileExtension().toLowerCase()))
            importAudioFile (file, *layer);
    }

    if (layer->getNumSamples() > samplesBefore)
        runEngineStep (*preset);
}

bool MappingEditor::importAudioFile (const juce::File& file, LayerParameters& layer)
{
    // A file the readers cannot open would become a silent, broken sample.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;

    // The note named in the file or folder name comes with the root-key detection (a later
    // issue); until then every file takes the next free key.
    const int root = juce::jlimit (0, 127, nextFreeRootKey (usedRootKeys, nextRootKey));

    lastImportRootKey = root;
    usedRootKeys[(size_t) root] = true;
    nextRootKey = nextFreeRootKey (usedRootKeys, (root + 1) % 128);

    const int before = layer.getNumSamples();
    layer.addSample (file, root, root, root, 0, 127);
    return layer.getNumSamples() > before;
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

    // Resetting the sample mapper's effects and selecting the new sample come with the page's
    // sample rows (a later issue).
    if (reloadEngineSamples != nullptr)
        reloadEngineSamples();
}

void MappingEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }
