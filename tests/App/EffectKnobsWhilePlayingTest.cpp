#include "App/ControlValueRouter.h"
#include "App/MainComponent.h"
#include "Engine/EngineFixtures.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <DSP/VisualEQSettings.h>
#include <Engine/AudioModuleManager.h>
#include <Engine/PresetFXParameters.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/VisualEQState.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
constexpr double playRate = 48000.0;
constexpr int playBlock = 256;
// Whole cycles of 480 Hz, so the loop is seamless.
constexpr int sineLength = 48000;

/** Plays the main component's device callback on a thread of its own, as a device would,
    counting the blocks it renders and the ones that come out silent. */
class PlayingDevice : public juce::Thread
{
public:
    explicit PlayingDevice (MainComponent& mainToPlay)
        : juce::Thread ("PlayingDevice")
        , main (mainToPlay)
    {
        output.setSize (2, playBlock);
    }

    ~PlayingDevice() override { stopThread (5000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), 0.5f, playBlock);

            MainComponentTestAccess::audioHost (main).audioDeviceIOCallbackWithContext (
                nullptr, 0, output.getArrayOfWritePointers(), 2, playBlock, {});

            if (counting.load())
            {
                ++countedBlocks;

                if (output.getMagnitude (0, playBlock) == 0.0f)
                    ++silentBlocks;
            }
            else if (output.getMagnitude (0, playBlock) > 0.01f)
            {
                ++soundingBlocks;
            }

            ++blocks;
            // A device gives the message thread its turn between periods.
            juce::Thread::yield();
        }
    }

    /** Waits, bounded, until the thread has rendered more blocks than now. */
    bool waitForBlocks (int count)
    {
        const auto target = blocks.load() + count;
        return TestSupport::waitUntil ([this, target] { return blocks.load() >= target; }, 20000);
    }

    std::atomic<bool> counting{ false };
    std::atomic<int> blocks{ 0 }, soundingBlocks{ 0 }, countedBlocks{ 0 }, silentBlocks{ 0 };

private:
    MainComponent& main;
    juce::AudioBuffer<float> output;
};
} // namespace

//==============================================================================
// Knobs linked to the visual EQ and the effect chain are moved while a note sounds: the engine
// never stops for them and ends on the last value.
TEST (EffectKnobsWhilePlaying, VisualEQAndReverbMovesNeverSilenceTheEngine)
{
    const auto folder = TestSupport::freshFolder ("knobs-while-playing");
    const auto file =
        EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 480.0, playRate, sineLength);
    auto instrument = EngineFixtures::makeOneSampleProject (file, sineLength);
    auto sample = instrument.getChild (0).getChildWithName (IDs::LAYER).getChildWithName (IDs::SAMPLE);
    ASSERT_TRUE (sample.isValid());
    sample.setProperty (IDs::loopMode, 1, nullptr);

    auto root = createBlankProjectRoot();
    root.removeChild (root.getChildWithName (IDs::INSTRUMENT), nullptr);
    root.appendChild (instrument, nullptr);

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (root, nullptr, dialogs);
    mc->getDeviceManager().closeAudioDevice();
    FakeAudioDevice device{ playRate, playBlock };
    MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);

    auto* router = mc->getValueRouter();
    auto* engine = mc->getAudioModuleManager();
    ASSERT_NE (router, nullptr);
    ASSERT_NE (engine, nullptr);
    ASSERT_EQ (engine->getSamplerProcessor().getInstrumentParameters().getState(),
               mc->getState().getChildWithName (IDs::INSTRUMENT));

    // Neither reverb extreme: a full wet mix starts from an empty reverb and is silent at first.
    router->routeKnob ("veq:on", 1.0f);
    router->routeKnob ("reverbMix", 0.2f);
    mc->getKeyboardState().noteOn (1, 60, 0.8f);

    PlayingDevice deviceThread (*mc);
    deviceThread.startThread();

    // The note sounds before the moves start.
    TestSupport::waitUntil ([&] { return deviceThread.soundingBlocks.load() >= 4; }, 20000);
    ASSERT_GE (deviceThread.soundingBlocks.load(), 4) << "the held note never sounded";
    deviceThread.counting = true;

    float lastReverbMove = 0.0f;

    for (int move = 0; move < 200; ++move)
    {
        router->routeKnob ("veq:band:0:gain", (float) ((move * 37) % 101) / 100.0f);

        if (move % 4 == 0)
        {
            lastReverbMove = 0.1f + 0.5f * (float) ((move * 13) % 51) / 50.0f;
            router->routeKnob ("reverbMix", lastReverbMove);
        }

        // Now and then a block runs between two moves, as a drag spreads over many periods.
        if (move % 10 == 0)
        {
            ASSERT_TRUE (deviceThread.waitForBlocks (1));
        }
    }

    // The last values reach the audio thread at the top of a following block.
    ASSERT_TRUE (deviceThread.waitForBlocks (3));
    deviceThread.stopThread (5000);

    EXPECT_GT (deviceThread.countedBlocks.load(), 20);
    EXPECT_EQ (deviceThread.silentBlocks.load(), 0) << "a routed move cleared or silenced device blocks";

    auto* preset = engine->getSamplerProcessor().getSelectedPreset();
    ASSERT_NE (preset, nullptr);
    const auto& presetState = preset->getState();

    // The visual EQ section runs the stored gain of the last move.
    const auto stored = Kavrino::DSP::readParametricEQBands (
        getVisualEQState (presetState).getChildWithName (IDs::ParametricEQ));
    ASSERT_GE (stored.size(), 1);
    auto& effects = engine->getEffectsProcessor();
    const auto applied = effects.getVisualEQ().getParametricBandsSnapshot();
    ASSERT_GE (applied.size(), 1);
    EXPECT_TRUE (effects.getVisualEQ().isEnabled());
    EXPECT_FLOAT_EQ (applied[0].gain, stored[0].gain);
    EXPECT_NE (stored[0].gain, 0.0f) << "the last move's gain is no default";

    // The chain's reverb runs the last move's mix (its wet level is a third of the mix).
    EXPECT_NEAR ((double) presetState[IDs::reverbMix], 100.0 * lastReverbMove, 1.0e-3);
    const auto mix = PresetFXParameters::fromPreset (preset).reverb.mix;
    EXPECT_NEAR (mix, lastReverbMove, 1.0e-4f);
    EXPECT_FLOAT_EQ (effects.getChain().get<FXChain::reverbIndex>().getParameters().wetLevel,
                     mix * 0.33333331f);

    mc = nullptr;
    folder.deleteRecursively();
}
