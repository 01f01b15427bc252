#pragma once

#include "ShellTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

/** The rate and block size the hosted tests play at. */
inline constexpr double hostRate = 48000.0;
inline constexpr int hostBlock = 480;

/**
    Small builders for the instrument tests that go through the VST3 host: preset trees as an
    exported InstrumentState.xml holds them, audio files in the bundle's Samples folder, and a
    loaded instrument past its silent start.
*/
namespace ShellHostFixtures
{
using Properties = std::vector<std::pair<const char*, juce::var>>;

inline juce::ValueTree node (const char* type, const Properties& properties,
                             std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree (type);
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);

    for (const auto& child : children)
        tree.appendChild (child, nullptr);

    return tree;
}

/** A SAMPLE node; more properties (gains, pans, loop) can be added by the caller. */
inline juce::ValueTree sample (const juce::String& storedPath, int rootNote, Properties more = {})
{
    more.insert (more.begin(), { { "sampleFilePath", storedPath }, { "rootNote", rootNote } });
    return node ("SAMPLE", more);
}

inline juce::ValueTree layer (std::initializer_list<juce::ValueTree> children,
                              const Properties& properties = {})
{
    return node ("LAYER", properties, children);
}

/** A preset with an immediate attack and release, so a note's sound starts and ends on its samples. */
inline juce::ValueTree preset (const juce::String& name, std::initializer_list<juce::ValueTree> children,
                               Properties more = {})
{
    Properties properties{
        { "presetName", name }, { "attack", 0.0 }, { "decay", 0.1 }, { "sustain", 1.0 }, { "release", 0.0 }
    };
    for (auto& entry : more)
    {
        auto found = std::find_if (properties.begin(), properties.end(),
                                   [&] (const auto& p) { return juce::String (p.first) == entry.first; });
        if (found != properties.end())
            found->second = entry.second;
        else
            properties.push_back (entry);
    }

    return node ("PRESET", properties, children);
}

inline ShellTestHost::SideFile instrumentState (std::initializer_list<juce::ValueTree> presets)
{
    juce::ValueTree list ("PRESETS");
    for (const auto& p : presets)
        list.appendChild (p, nullptr);

    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (list, nullptr);
    return ShellTestHost::SideFile::text ("InstrumentState.xml", instrument.toXmlString());
}

/** One audio file to write into the staged bundle's resources folder. */
struct AudioSideFile
{
    juce::String path; // relative to Contents/Resources, e.g. "Samples/sine.wav"
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
    int bitsPerSample = 24;
};

/** A 440 Hz sine at peak 0.5 lasting one second. */
inline AudioSideFile sine440 (const juce::String& path, double rate = 48000.0, int channels = 1)
{
    return { path, ShellTestHost::makeSine (440.0, rate, (int) rate, channels), rate, 24 };
}

/** Stages, writes the files, loads and renders past the silent start. */
inline testing::AssertionResult startInstrument (ShellTestHost& host,
                                                 const std::vector<ShellTestHost::SideFile>& files,
                                                 const std::vector<AudioSideFile>& audioFiles = {},
                                                 double rate = 48000.0, int blockSize = 480)
{
    if (host.stage ("Host Test Synth", files) == juce::File())
        return testing::AssertionFailure() << host.getLastError();

    for (const auto& audio : audioFiles)
        if (! ShellTestHost::writeAudioFile (host.getResourcesFolder().getChildFile (audio.path), audio.audio,
                                             audio.sampleRate, audio.bitsPerSample))
            return testing::AssertionFailure() << "could not write " << audio.path;

    if (! host.load (rate, blockSize))
        return testing::AssertionFailure() << host.getLastError();

    host.renderPastStartMute();
    return testing::AssertionSuccess();
}

/** A note-on at `on` and, when given, its note-off at `off` (samples from the render's start). */
inline juce::MidiBuffer noteEvents (int note, int on, int off = -1, juce::uint8 velocity = 127)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), on);
    if (off >= 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, note), off);

    return midi;
}

/** Renders enough blocks for `numSamples`. */
inline juce::AudioBuffer<float> renderSamples (ShellTestHost& host, int numSamples,
                                               const juce::MidiBuffer& midi = {})
{
    return host.render ((numSamples + host.getBlockSize() - 1) / host.getBlockSize(), midi);
}

inline float peakOf (const juce::AudioBuffer<float>& audio, int start, int count)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak,
                           audio.getMagnitude (ch, start, juce::jmin (count, audio.getNumSamples() - start)));

    return peak;
}

/** Below -100 dB: what the effect chain's filters leave of a finished note counts as silence. */
constexpr float silence = 1.0e-5f;

/** RMS of a sine of peak 0.5. */
constexpr float fullRms = 0.35355339f;
} // namespace ShellHostFixtures
