/*
 * Renders audio blocks on one thread while the test's own thread edits the project for three
 * seconds, then checks that no rendered sample was NaN or infinite. Both threads share one
 * AudioModuleManager: the audio thread calls processBlock, the other changes the preset trees, the
 * engine mode, the selected preset and the samples. Results come back only through atomics, which
 * are read once the audio thread has been joined.
 */
#include "Engine/AudioModuleManager.h"
#include "EngineFixtures.h"
#include "Parameters/Identifiers.h"
#include "Parameters/SampleFileLocation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using EngineFixtures::makePreset;
using EngineFixtures::makeSample;

TEST (EngineStressTest, EditsPresetChangesAndReloadsWhileBlocksRenderStayFinite)
{
    const auto folder = TestSupport::testHome().getChildFile ("stress").getNonexistentSibling();
    folder.createDirectory();
    setSampleFileResolver ({});
    const int length = 48000;
    const auto file =
        EngineFixtures::writeSineWav (folder.getChildFile ("stress.wav"), 330.0, 48000.0, length);

    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.appendChild (makePreset ("One", { { makeSample (0, file, length) } }), nullptr);
    instrument.appendChild (makePreset ("Two", { { makeSample (0, file, length) } }), nullptr);

    auto manager = std::make_unique<AudioModuleManager> (instrument);
    manager->prepare (48000.0, 256);
    manager->getDrumSequencer().setStep (0, 0, true);
    manager->getDrumSequencer().setStep (1, 4, true);
    manager->getDrumSequencer().play();

    // allFinite starts true and is only cleared, so one bad sample in any block is remembered
    // until the check at the end.
    std::atomic<bool> running{ true }, allFinite{ true };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            // Room is reserved up front, so adding notes later need not grow the buffer.
            midi.ensureSize (8192);
            int n = 0;

            while (running.load())
            {
                midi.clear();
                // A note lasts 8 blocks out of every 16: block 16 starts note 49 and block 24 ends
                // it, as n / 16 is 1 in both. After 24 notes the pitch returns to 48.
                if (n % 16 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 16) % 24, (juce::uint8) 100), 0);
                if (n % 16 == 8)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n / 16) % 24), 0);

                manager->processBlock (block.getArrayOfWritePointers(), 2, 256, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (block.getSample (c, i)))
                            allFinite.store (false);

                ++n;
                blocks.fetch_add (1);
            }
        });

    juce::Random random (7);
    const auto end = juce::Time::getMillisecondCounter() + 3000;

    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        // Fetched anew at each step, because case 6 may have selected the other preset.
        auto preset = manager->getSamplerProcessor().getSelectedPreset()->getState();

        // The kinds of edit take turns by step, while the seeded generator picks the values.
        switch (step % 8)
        {
            case 0:
                manager->engineMode.store (random.nextInt (4));
                break;
            case 1:
                preset.setProperty (IDs::synthEnabled, random.nextInt (2), nullptr);
                break;
            case 2:
                preset.setProperty (IDs::synthMode, random.nextInt (3), nullptr);
                break;
            case 3:
                preset.setProperty (IDs::numVoices, 1 + random.nextInt (40), nullptr);
                break;
            case 4:
                preset.setProperty (IDs::gain, -12.0 + 12.0 * random.nextDouble(), nullptr);
                break;
            case 5:
                preset.setProperty ("drumPad2_steps", random.nextBool() ? "1,0,1,0" : "0,1,0,1", nullptr);
                break;
            case 6:
                instrument.setProperty (IDs::selectedPresetIndex, random.nextInt (2), nullptr);
                break;
            default:
                manager->getSamplerProcessor().reloadSamples();
                manager->updateEngineMode();
                manager->setEngineMode (true, random.nextFloat(), random.nextFloat());
                break;
        }

        manager->noteOnRequest.store (1);
        TestSupport::pumpMessages (5); // lets timers and async rebuilds run between the edits
    }

    TestSupport::waitUntil ([&] { return blocks.load() > 10; }); // a slow machine may lag behind the edits
    // The order matters: the thread uses the manager by reference, so it must have ended before
    // the manager is destroyed, and the sample's folder is deleted last.
    running.store (false);
    audio.join();
    manager.reset();
    folder.deleteRecursively();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 10);
}
