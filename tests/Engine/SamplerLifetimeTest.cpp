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

namespace
{
constexpr double lifetimeRate = 48000.0;
constexpr int lifetimeBlock = 256;
constexpr int lifetimeLength = 24000;

class SamplerLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::testHome().getChildFile ("lifetime").getNonexistentSibling();
        folder.createDirectory();
        setSampleFileResolver ({});
        file = EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 441.0, lifetimeRate,
                                             lifetimeLength);
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Two presets whose only samples share the key (layer 0, sample 0). */
    juce::ValueTree makeTwoPresets() const
    {
        juce::ValueTree instrument (IDs::INSTRUMENT);
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        instrument.appendChild (makePreset ("One", { { makeSample (0, file, lifetimeLength) } }), nullptr);
        instrument.appendChild (makePreset ("Two", { { makeSample (0, file, lifetimeLength) } }), nullptr);
        return instrument;
    }

    static float renderPeak (AudioModuleManager& manager, int numBlocks, juce::MidiBuffer firstMidi = {})
    {
        juce::AudioBuffer<float> buffer (2, lifetimeBlock);
        float peak = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi = firstMidi;

            manager.processBlock (buffer.getArrayOfWritePointers(), 2, lifetimeBlock, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, lifetimeBlock));
        }

        return peak;
    }

    static juce::MidiBuffer noteOn (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        return midi;
    }

    juce::File folder, file;
};
} // namespace

// A preset that is no longer selected keeps no line to the engine: editing its sample at the same
// position must not reverse the selected preset's sound of the same key.
TEST_F (SamplerLifetimeTest, EditsOfAPresetNoLongerSelectedDoNotReachTheSounds)
{
    auto instrument = makeTwoPresets();
    AudioModuleManager manager (instrument);
    manager.prepare (lifetimeRate, lifetimeBlock);
    auto& sampler = manager.getSamplerProcessor();

    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    TestSupport::pumpUntil (
        [&]
        {
            auto* selected = sampler.getSelectedPreset();
            return selected != nullptr && selected->getPresetName() == "Two";
        });
    ASSERT_EQ (sampler.getSelectedPreset()->getPresetName(), "Two");

    auto* sound = sampler.findSound ({ 0, 0 });
    ASSERT_NE (sound, nullptr);
    const auto first = sound->getAudioData()->getSample (0, 1);

    auto oldSample = instrument.getChild (0).getChildWithName (IDs::LAYER).getChildWithName (IDs::SAMPLE);
    ASSERT_TRUE (oldSample.isValid());
    oldSample.setProperty (IDs::sampleReversed, true, nullptr);
    instrument.getChild (0).setProperty (IDs::gain, -40.0, nullptr);
    TestSupport::pumpMessages (50); // an update, if one were queued, would reach the sounds in the meantime

    EXPECT_EQ (sampler.findSound ({ 0, 0 })->getAudioData()->getSample (0, 1), first);

    // The selected preset's own sample still reverses its sound.
    auto newSample = instrument.getChild (1).getChildWithName (IDs::LAYER).getChildWithName (IDs::SAMPLE);
    newSample.setProperty (IDs::sampleReversed, true, nullptr);
    EXPECT_NE (sampler.findSound ({ 0, 0 })->getAudioData()->getSample (0, 1), first);
}

TEST_F (SamplerLifetimeTest, AllNotesOffStopsBothEnginesAndRaisesTheResetFlag)
{
    AudioModuleManager manager (EngineFixtures::makeOneSampleProject (file, lifetimeLength));
    manager.prepare (lifetimeRate, lifetimeBlock);
    manager.engineMode.store (0);

    EXPECT_GT (renderPeak (manager, 8, noteOn (60)), 0.05f);
    manager.voicesReset.store (false);

    manager.allNotesOff();
    EXPECT_TRUE (manager.voicesReset.load());

    // The 5 ms quick release is over within the next block; nothing sounds after it.
    renderPeak (manager, 1);
    EXPECT_EQ (renderPeak (manager, 4), 0.0f);

    manager.voicesReset.store (false);
    manager.updateEngineMode();
    EXPECT_TRUE (manager.voicesReset.load()) << "a mode update raises it too";
}

// In Hybrid with the synth layer off the synth road silences only its own part.
TEST_F (SamplerLifetimeTest, HybridWithTheSynthLayerOffKeepsTheSamplePartPlaying)
{
    AudioModuleManager manager (EngineFixtures::makeOneSampleProject (file, lifetimeLength));
    manager.prepare (lifetimeRate, lifetimeBlock);
    manager.engineMode.store (2);
    manager.setEngineMode (true, 0.5f, 0.5f);

    renderPeak (manager, 1, noteOn (60));
    EXPECT_GT (renderPeak (manager, 8), 0.05f);
}

// A device that reports a rate of 0 still prepares every engine; the next real rate plays.
TEST_F (SamplerLifetimeTest, PreparingAtRateZeroReturnsAndARealRateThenPlays)
{
    AudioModuleManager manager (EngineFixtures::makeOneSampleProject (file, lifetimeLength));
    manager.prepare (0.0, lifetimeBlock);
    renderPeak (manager, 2, noteOn (60));

    manager.prepare (lifetimeRate, lifetimeBlock);
    manager.engineMode.store (0);
    EXPECT_GT (renderPeak (manager, 4, noteOn (62)), 0.1f);
}

// Layers and samples come and go on the message thread while blocks render: the audio thread
// never reads an object the tree has let go of (the thread sanitizer build watches this).
TEST_F (SamplerLifetimeTest, LayersAndSamplesComeAndGoWhileBlocksRender)
{
    auto instrument = makeTwoPresets();
    auto manager = std::make_unique<AudioModuleManager> (instrument);
    manager->prepare (lifetimeRate, lifetimeBlock);
    manager->engineMode.store (0);

    std::atomic<bool> running{ true }, allFinite{ true };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, lifetimeBlock);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            for (int n = 0; running.load(); ++n)
            {
                midi.clear();
                if (n % 4 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
                if (n % 4 == 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n - 2) % 24), 0);

                manager->processBlock (buffer.getArrayOfWritePointers(), 2, lifetimeBlock, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < lifetimeBlock; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            allFinite.store (false);

                blocks.fetch_add (1);
            }
        });

    juce::Random random (11);
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        auto* preset = manager->getSamplerProcessor().getSelectedPreset();
        ASSERT_NE (preset, nullptr);

        switch (step % 6)
        {
            case 0:
                preset->addLayer();
                break;
            case 1:
                if (preset->getNumLayers() > 1)
                    preset->removeLayer (random.nextInt (preset->getNumLayers()));
                break;
            case 2:
                if (auto* layer = preset->getLayer (0))
                    layer->addSample (file, 60, 0, 127, 0, 127);
                break;
            case 3:
                if (auto* layer = preset->getLayer (0))
                    if (layer->getNumSamples() > 1)
                        layer->removeSample (random.nextInt (layer->getNumSamples()));
                break;
            case 4:
                if (auto* layer = preset->getLayer (0))
                    layer->getState().setProperty (IDs::layerGain, -6.0 * random.nextDouble(), nullptr);
                break;
            default:
                instrument.setProperty (IDs::selectedPresetIndex, random.nextInt (2), nullptr);
                break;
        }

        TestSupport::pumpMessages (5); // lets timers and async rebuilds run between the edits
    }

    TestSupport::waitUntil ([&] { return blocks.load() > 10; }); // a slow machine may lag behind the edits
    running.store (false);
    audio.join();
    manager.reset();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 10);
}
