#include "Engine/AudioModuleManager.h"
#include "Engine/DrumSequencerControl.h"
#include "Parameters/DefaultTrees.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The designer's drum controls reach the engine's drum sequencer from the message thread while
// the engine renders on its own thread; the sanitizer builds run this to find races there.
TEST (DrumControlWhileRendering, EditsFromTheMessageThreadReachARenderingEngine)
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (createDefaultPresetState ("Drums"), nullptr);
    AudioModuleManager engine (instrument);
    engine.prepare (48000.0, 64);
    auto& drums = engine.getDrumSequencer();

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 }, hits{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize (8192);

            while (running.load())
            {
                midi.clear();
                engine.processBlock (block.getArrayOfWritePointers(), 2, 64, midi);
                hits.fetch_add (midi.getNumEvents());
                blocks.fetch_add (1);
            }
        });

    // Every kind of drum id the designer sends, many times over, while blocks render.
    for (int round = 0; round < 400; ++round)
    {
        const auto cell = juce::String (round % 16) + ":" + juce::String ((round * 5) % 16);
        EXPECT_TRUE (handleDrumSequencerControl (drums, "drumStep:" + cell, 1.0f));
        EXPECT_TRUE (handleDrumSequencerControl (drums, "drumRatchet:" + cell, (float) (round % 4) / 3.0f));
        EXPECT_TRUE (
            handleDrumSequencerControl (drums, "drumRatchetToggle:" + cell, round % 3 == 0 ? 1.0f : 0.0f));
        EXPECT_TRUE (handleDrumSequencerControl (drums, "drumSteps", (float) (round % 16) / 15.0f));
        EXPECT_TRUE (handleDrumSequencerControl (
            drums, round % 7 == 0 ? "drumTransportStop" : "drumTransportPlay", round % 5 == 0 ? 0.0f : 1.0f));

        if (round % 50 == 0)
            std::this_thread::yield();
    }

    EXPECT_TRUE (handleDrumSequencerControl (drums, "drumSteps", 1.0f));
    EXPECT_TRUE (handleDrumSequencerControl (drums, "drumTransportPlay", 1.0f));
    const auto until = blocks.load() + 4000; // beyond two bars at 120 BPM
    while (blocks.load() < until)
        std::this_thread::yield();

    running.store (false);
    audio.join();

    EXPECT_TRUE (drums.isRunning());
    EXPECT_EQ (drums.getStepCount(), 16);
    EXPECT_TRUE (drums.getStep (3, 15));
    EXPECT_GT (hits.load(), 0);
}
