/*
 * Loads the built shell into an engine, feeds it blocks from a second thread and then renders a
 * one-shot to a file whose format is read back.
 */
#include "Playground/PlaygroundEngine.h"
#include "ShellTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// Our own instrument shell as a real VST3 module: the live block and a render run through it.
TEST (PlaygroundShellHosted, LiveBlocksAndARenderRunThroughTheBuiltShell)
{
    ShellTestHost stager;
    const auto bundle = stager.stage ("PlaygroundShell");
    ASSERT_TRUE (bundle.isDirectory()) << stager.getLastError();

    PlaygroundEngine engine;
    juce::String error;
    ASSERT_TRUE (engine.loadPlugin (bundle, error)) << error;
    engine.prepareToPlay (48000.0, 256);
    engine.setProcessingEnabled (true);

    // Blocks of the device's sizes on a thread of their own; the output stays finite.
    bool finite = true;
    // Only this thread touches the flag until the join, so a plain bool is enough.
    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            // The engine was prepared for 256 samples, so 1000 exceeds that and 1 is the smallest
            // block. The note goes into the first block only, since the MIDI buffer is cleared
            // after it.
            for (const int n : { 256, 100, 256, 1000, 1 })
            {
                juce::AudioBuffer<float> device (2, n);
                device.clear();
                engine.processBlock (device, midi);
                midi.clear();

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        finite = finite && std::isfinite (device.getSample (c, i));
            }
        });
    audio.join();
    EXPECT_TRUE (finite);

    const auto file = TestSupport::freshFolder ("playground-shell").getChildFile ("C3.wav");
    ASSERT_TRUE (engine.renderOneShot (file, 60, 0.5, 0.2, error)) << error;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; true has it deleted even if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 0.5 s at 48000 Hz is 24000 samples; the 0.2 adds no length.
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (engine.getLoadedPluginName().isNotEmpty(), true);
    engine.setProcessingEnabled (false);
}
