#pragma once

#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

/** Files the expansion tests write: short WAVs and trees as XML. */
namespace ExpansionTestFiles
{
/** A mono 16-bit WAV of a sine; the frequency tells files apart. */
inline juce::File writeWav (const juce::File& file, float frequency = 440.0f)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::AudioBuffer<float> data (1, 2000);
    for (int i = 0; i < data.getNumSamples(); ++i)
        data.setSample (
            0, i, 0.25f * std::sin ((float) i * frequency * juce::MathConstants<float>::twoPi / 44100.0f));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());

    return file;
}

inline juce::File writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (tree.toXmlString());
    return file;
}

/** A PRESET of the name whose one layer maps the given sample paths. */
inline juce::ValueTree presetWithSamples (const juce::String& name, const juce::StringArray& samplePaths = {})
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);
    juce::ValueTree layer ("LAYER");
    preset.appendChild (layer, nullptr);

    for (const auto& path : samplePaths)
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleFilePath", path, nullptr);
        layer.appendChild (sample, nullptr);
    }

    return preset;
}
} // namespace ExpansionTestFiles
