/*
 * Changes the ranges and playback settings of samples that a layer already holds. The two layer
 * functions look up each index, derive new ranges from the sample's present ones and write them
 * back through its setters, passing over an index that yields no sample. The reset sets the ranges
 * and loop mode itself and leaves the rest to the shared neutral settings.
 */
#include "Mapping/SampleMappingEdits.h"

void transposeSamples (LayerParameters& layer, const std::vector<int>& sampleIndices, int semitones)
{
    for (int index : sampleIndices)
    {
        if (auto* sample = layer.getSample (index))
        {
            const auto keys = sample->getKeyRange();
            const int root = juce::jlimit (0, 127, sample->getRootNote() + semitones);
            const int low = juce::jlimit (0, 127, keys.getStart() + semitones);
            const int high = juce::jlimit (0, 127, keys.getEnd() + semitones);

            sample->setRootNote (root);
            // Keys 120..127 moved up by 5 become 125..127: the end is held at 127 while the start
            // still moves.
            sample->setKeyRange ({ low, juce::jmax (low, high) });
        }
    }
}

void moveSamplesKeepingWidths (LayerParameters& layer, const std::vector<int>& sampleIndices, int keyDelta,
                               int velocityDelta)
{
    const auto shifted = [] (juce::Range<int> range, int delta)
    {
        const int width = juce::jlimit (0, 127, range.getEnd() - range.getStart());
        // Limiting the start to 127 - width keeps the end in range: 100..110 moved by 20 has width
        // 10, so it becomes 117..127.
        const int start = juce::jlimit (0, 127 - width, range.getStart() + delta);
        return juce::Range<int> (start, start + width);
    };

    for (int index : sampleIndices)
    {
        if (auto* sample = layer.getSample (index))
        {
            if (keyDelta != 0)
                sample->setKeyRange (shifted (sample->getKeyRange(), keyDelta));
            if (velocityDelta != 0)
                sample->setVelocityRange (shifted (sample->getVelocityRange(), velocityDelta));
        }
    }
}

void resetSampleToBuiltInDefaults (SampleParameters& sample)
{
    // A length below 2 gives the range 0..1, so neither range below is ever empty.
    const int length = sample.getSampleLength() < 2 ? 1 : sample.getSampleLength();
    sample.setPlaybackRange ({ 0, length });
    sample.setLoopRange ({ 0, length });
    sample.setLoopMode (0);
    applyNeutralSampleSettings (sample);
}

void applyNeutralSampleSettings (SampleParameters& sample)
{
    sample.setLoopFade (0.0f);
    sample.setOneShot (false);
    sample.setGain (0.0f);
    sample.setPan (0.0f);
    sample.setTune (0.0f);
    sample.setFadeIn (0.0f);
    sample.setFadeOut (0.0f);
    sample.setDecayPercentage (100.0f);
    sample.setSustainPercentage (100.0f);
}
