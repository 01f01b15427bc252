#include "Mapping/MappingEditor.h"

#include "Mapping/SoundFontReader.h"

bool MappingEditor::importSoundFont (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    auto* layer = getImportTargetLayer();
    if (layer == nullptr)
        return false;

    const PresetParameters::SampleBatch batch (*instrument.getSelectedPreset());

    const int samplesBefore = layer->getNumSamples();

    // Everything is read and written before the layer changes, so a damaged bank adds nothing.
    std::vector<SoundFontImportedSample> extracted;
    if (! SoundFontReader::extractBank (file, {}, extracted))
        return false;

    for (const auto& imported : extracted)
    {
        const int index = layer->getNumSamples();
        layer->addSample (imported.file, imported.rootKey, imported.keys.getStart(), imported.keys.getEnd(),
                          imported.velocities.getStart(), imported.velocities.getEnd());

        auto* sample = layer->getSample (index);
        if (sample == nullptr)
            continue;

        applySampleFileDefaults (*sample, imported.file);
        sample->setSampleLength (imported.frames);
        sample->setPlaybackRange ({ 0, imported.frames });
        sample->setLoopRange (imported.loop);
        sample->setLoopMode (imported.loopOn ? 1 : 0);

        if (imported.hasGain)
            sample->setGain (imported.gain);
        if (imported.hasPan)
            sample->setPan (imported.pan);
        if (imported.tune != 0)
            sample->setTune ((float) imported.tune);
    }

    return layer->getNumSamples() > samplesBefore;
}
