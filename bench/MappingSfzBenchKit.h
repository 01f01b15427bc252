#pragma once

// The SFZ import benchmarks' kit: a 1,000-region file (ten velocity layers over 100 keys, a WAV
// of its own per region), written once into a temporary folder and removed at exit.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <unistd.h>

constexpr int sfzBenchRegions = 1000;

/** The temporary folder with the SFZ file and its samples, removed at exit. */
struct SfzBenchKit
{
    SfzBenchKit()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kavrino-sfz-bench-" + juce::String (::getpid()));
        folder.getChildFile ("samples").createDirectory();

        juce::AudioBuffer<float> tone (1, 4096);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));

        juce::WavAudioFormat wav;
        juce::String text = "<control> default_path=samples\\\n<global> ampeg_release=0.4 // unused\n";

        for (int region = 0; region < sfzBenchRegions; ++region)
        {
            const int key = 20 + region / 10;
            const int layer = region % 10;
            const auto name = "note" + juce::String (key) + "_layer" + juce::String (layer) + ".wav";

            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                new juce::FileOutputStream (folder.getChildFile ("samples").getChildFile (name)), 44100.0, 1,
                16, {}, 0));
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());

            if (layer == 0)
                text << "<group> lokey=" << key << " hikey=" << key << " pitch_keycenter=" << key
                     << " loop_mode=loop_continuous\n";

            text << "<region> sample=" << name << " lovel=" << layer * 13 << " hivel=" << layer * 13 + 12
                 << " offset=16 end=4000 loop_start=100 loop_end=3900 volume=-" << layer
                 << " pan=" << layer * 5 << " tune=" << layer * 10 << " seq_position=" << 1 + layer % 4
                 << "\n";
        }

        sfzFile = folder.getChildFile ("kit.sfz");
        sfzFile.replaceWithText (text);
    }

    ~SfzBenchKit() { folder.deleteRecursively(); }

    juce::File folder, sfzFile;
};

inline SfzBenchKit& sfzBenchKit()
{
    static SfzBenchKit kit;
    return kit;
}
