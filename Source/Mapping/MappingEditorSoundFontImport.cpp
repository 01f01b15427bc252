/*
 * Adds the zones of a prepared SoundFont to the import target layer, one sample for each zone. The
 * defaults from the audio file go on first, and the zone's own length, loop, gain, pan and tuning
 * then replace them.
 */
#include "Mapping/MappingEditor.h"

#include "Mapping/PreparedImport.h"

bool MappingEditor::importSoundFont (const juce::File& file)
{
    if (! file.existsAsFile() || getImportTargetLayer() == nullptr)
        return false;

    return addPreparedSoundFont (prepareSoundFontImport (file, {}));
}

bool MappingEditor::addPreparedSoundFont (const PreparedImportFile& prepared)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* layer = getImportTargetLayer();
    if (layer == nullptr)
        return false;

    const PresetParameters::SampleBatch batch (*instrument.getSelectedPreset());

    const int samplesBefore = layer->getNumSamples();

    for (const auto& prepSample : prepared.samples)
    {
        // Entries without a zone have no keys or velocities to map and are passed over.
        if (! prepSample.bankZone.has_value())
            continue;

        const auto& zone = *prepSample.bankZone;
        const int index = layer->getNumSamples();
        layer->addSample (zone.file, zone.rootKey, zone.keys.getStart(), zone.keys.getEnd(),
                          zone.velocities.getStart(), zone.velocities.getEnd());

        auto* sample = layer->getSample (index);
        if (sample == nullptr)
            continue;

        applySampleFileDefaults (*sample, prepSample.loopInfo);
        // The zone decides length and loop even where the file has loop data of its own, so these
        // calls must follow the defaults.
        sample->setSampleLength (zone.frames);
        sample->setPlaybackRange ({ 0, zone.frames });
        sample->setLoopRange (zone.loop);
        sample->setLoopMode (zone.loopOn ? 1 : 0);

        // Gain and pan are set only when the zone carries them, otherwise the defaults stay.
        if (zone.hasGain)
            sample->setGain (zone.gain);
        if (zone.hasPan)
            sample->setPan (zone.pan);
        if (zone.tune != 0)
            sample->setTune ((float) zone.tune);
    }

    // True once at least one zone was added, even if others were skipped.
    return layer->getNumSamples() > samplesBefore;
}
