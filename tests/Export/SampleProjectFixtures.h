#pragma once

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// Small projects with WAV samples, written by the export tests themselves.
namespace ExportFixtures
{
/** A short noise-like WAV file; the seed makes the contents of two files differ. */
inline juce::File writeWav (const juce::File& file, int channels, double rate, int frames, int bits, int seed)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::AudioBuffer<float> buffer (channels, frames);
    juce::Random random (seed);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);

    return file;
}

struct SampleSpec
{
    juce::String name;
    juce::String storedPath;
};

/** A project root whose instrument has one preset per inner list, one layer each. */
inline juce::ValueTree makeProject (const std::vector<std::vector<SampleSpec>>& presets)
{
    juce::ValueTree root (IDs::KAVRINO_STATE);
    juce::ValueTree instrument (IDs::INSTRUMENT);
    root.appendChild (instrument, nullptr);

    for (size_t p = 0; p < presets.size(); ++p)
    {
        juce::ValueTree preset (IDs::PRESET);
        preset.setProperty (IDs::presetName, "Preset " + juce::String ((int) p), nullptr);
        juce::ValueTree layer (IDs::LAYER);
        preset.appendChild (layer, nullptr);
        instrument.appendChild (preset, nullptr);

        for (const auto& spec : presets[p])
        {
            juce::ValueTree sample (IDs::SAMPLE);
            sample.setProperty (IDs::sampleName, spec.name, nullptr);
            sample.setProperty (IDs::sampleFilePath, spec.storedPath, nullptr);
            layer.appendChild (sample, nullptr);
        }
    }

    return root;
}
} // namespace ExportFixtures
