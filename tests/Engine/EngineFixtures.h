#pragma once

#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"
#include "RenderHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// WAV files and small project trees for the engine tests and benchmarks.
namespace EngineFixtures
{
/** Writes a 24-bit WAV file with the given metadata (none: no metadata chunks at all). */
inline juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                            const juce::StringPairArray& metadata = {})
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, metadata, 0));

    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    return file;
}

/** A one-channel WAV file of a sine at the file's rate. */
inline juce::File writeSineWav (const juce::File& file, double frequency, double sampleRate, int length)
{
    return writeWav (file, RenderHelpers::makeSine (frequency, sampleRate, length), sampleRate);
}

/** A sample node over the given keys and all velocities, its playback range the whole file. */
inline juce::ValueTree makeSample (int sampleID, const juce::File& file, int length, int rootNote = 60,
                                   int keyStart = 0, int keyEnd = 127)
{
    auto sample = createSampleTree (sampleID, file, rootNote, keyStart, keyEnd, 0, 127);
    sample.setProperty (IDs::sampleID, sampleID, nullptr);
    sample.setProperty (IDs::sampleLength, length, nullptr);
    sample.setProperty (IDs::sampleEnd, length, nullptr);
    sample.setProperty (IDs::loopEnd, length, nullptr);
    return sample;
}

/** A preset whose layers hold the given samples. */
inline juce::ValueTree makePreset (const juce::String& name,
                                   const std::vector<std::vector<juce::ValueTree>>& layers)
{
    auto preset = createDefaultPresetState (name);

    for (size_t l = 0; l < layers.size(); ++l)
    {
        auto layer = createDefaultLayerState ((int) l, "Layer");

        for (const auto& sample : layers[l])
            layer.appendChild (sample, nullptr);

        preset.appendChild (layer, nullptr);
    }

    return preset;
}

/** An instrument with one preset whose layers hold the given samples. */
inline juce::ValueTree makeInstrument (const std::vector<std::vector<juce::ValueTree>>& layers)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (makePreset ("Preset 1", layers), nullptr);
    return instrument;
}

/** One preset, one layer, one sample mapped over the whole keyboard with root 60. */
inline juce::ValueTree makeOneSampleProject (const juce::File& file, int length)
{
    return makeInstrument ({ { makeSample (0, file, length) } });
}
} // namespace EngineFixtures
