#pragma once

#include <Parameters/DefaultTrees.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

/** Audio files of known pitch, length and loops, written with JUCE's writers, and the preset they go in. */
namespace SampleImportFixtures
{
/** A preset holding only an empty layer "Keys" (index 0). */
inline juce::ValueTree keysOnlyPreset (const juce::String& name)
{
    auto preset = createDefaultPresetState (name);
    preset.removeAllChildren (nullptr);
    preset.appendChild (createDefaultLayerState (0, "Keys"), nullptr);
    return preset;
}

/** A sine of the frequency on every channel; frequency 0 gives silence. */
inline juce::AudioBuffer<float> sine (double frequency, double sampleRate, int length, float amplitude = 0.5f,
                                      int channels = 1)
{
    juce::AudioBuffer<float> data (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            data.setSample (c, i,
                            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i /
                                                          sampleRate));
    return data;
}

/** Writes the data in the format; the file is complete when this returns. */
inline juce::File writeAudio (juce::AudioFormat& format, const juce::File& file,
                              const juce::AudioBuffer<float>& data, double sampleRate,
                              const juce::StringPairArray& metadata = {}, int bits = 16)
{
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);
    if (! out->openedOk())
        return file;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        out.get(), sampleRate, (unsigned int) data.getNumChannels(), bits, metadata, 0));
    if (writer == nullptr)
        return file;

    out.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}

inline juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& data,
                            double sampleRate = 44100.0, const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, data, sampleRate, metadata);
}

/** A WAV of silence; too short and too quiet for a pitch. */
inline juce::File writeSilentWav (const juce::File& file, int length = 500)
{
    return writeWav (file, sine (0.0, 44100.0, length));
}

/** The metadata that makes JUCE's WAV writer add a sampler chunk with one loop. */
inline juce::StringPairArray samplerLoop (const juce::String& start, const juce::String& end)
{
    juce::StringPairArray metadata;
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", start);
    metadata.set ("Loop0End", end);
    return metadata;
}
} // namespace SampleImportFixtures
