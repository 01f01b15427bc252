#include "ShellTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ShellCase
{
    const char* bundle;
    bool isInstrument;
    int inputs;
};
} // namespace

class ShellLoadTest : public testing::TestWithParam<ShellCase>
{
};

// Both shells load in a VST3 host, report their kind and buses, and render silence.
TEST_P (ShellLoadTest, LoadsAndRendersSilence)
{
    const auto param = GetParam();
    ShellTestHost host (param.bundle);
    ASSERT_NE (host.stage (juce::String (param.bundle).upToLastOccurrenceOf (".vst3", false, false)),
               juce::File())
        << host.getLastError();
    ASSERT_TRUE (host.load (44100.0, 512)) << host.getLastError();

    auto* plugin = host.getPlugin();
    EXPECT_EQ (host.getDescription().isInstrument, param.isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), param.inputs);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // Straight into the instance, so the output must be cleared of what the buffer held.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.5f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    plugin->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Shells, ShellLoadTest,
                          testing::Values (ShellCase{ "Kavrino.vst3", true, 0 },
                                           ShellCase{ "KavrinoFX.vst3", false, 2 }));

// The host renders whole blocks and hands back the output channels.
TEST (ShellTestHostRender, GivesTheRequestedBlocks)
{
    ShellTestHost host;
    ASSERT_NE (host.stage ("Render Check"), juce::File()) << host.getLastError();
    ASSERT_TRUE (host.load (48000.0, 256)) << host.getLastError();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 600);
    const auto output = host.render (3, midi);

    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), 3 * 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
}
