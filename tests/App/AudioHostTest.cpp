#include "App/AudioHost.h"
#include "AudioHostTestAccess.h"
#include "FakeAudioDevice.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int hostBlockSize = 256;

/** Every channel of the block is zero. */
bool silent (const juce::AudioBuffer<float>& output)
{
    return output.getMagnitude (0, hostBlockSize) == 0.0f;
}

/** A host over a real engine, started by a fake device; nothing is opened. */
class AudioHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setEngine (&engine);
        host.audioDeviceAboutToStart (&device);
    }

    void TearDown() override
    {
        deviceManager.removeMidiInputDeviceCallback ({}, &host);
        host.setEngine (nullptr);
    }

    /** Runs one device block over outputs that start out non-zero; true when the block went
        through the engine (it consumes the test note request). */
    bool runBlock (juce::AudioBuffer<float>& output)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (output.getWritePointer (ch), 0.5f, hostBlockSize);

        engine.noteOnRequest.store (1);
        host.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2, hostBlockSize,
                                               {});
        return engine.noteOnRequest.exchange (0) == 0;
    }

    juce::AudioDeviceManager deviceManager;
    SamplePreviewManager samplePreview;
    juce::MidiKeyboardState keyboardState;
    AudioModuleManager engine{ createDefaultInstrumentState() };
    AudioHost host{ deviceManager, samplePreview, keyboardState };
    FakeAudioDevice device{ 48000.0, hostBlockSize };
};

/** Runs device blocks on a thread of its own and sorts them by the phase the test is in when a
    block starts and when it ends. */
class DeviceThread
{
public:
    enum Phase
    {
        beforeHold,
        held,
        leavingHold,
        afterHold
    };

    /** runBlock renders one block and tells whether it went through the engine. */
    explicit DeviceThread (std::function<bool (juce::AudioBuffer<float>&)> runBlock)
        : thread (
              [this, run = std::move (runBlock)]
              {
                  juce::AudioBuffer<float> output (2, hostBlockSize);

                  while (running.load())
                  {
                      const auto startPhase = phase.load();
                      const bool rendered = run (output);
                      const bool cleared = silent (output);

                      if (startPhase == held && phase.load() == held)
                      {
                          if (rendered || ! cleared)
                              ++heldBlocksNotCleared;

                          ++heldBlocks;
                      }

                      if (startPhase == afterHold && rendered)
                          ++renderedAfterHold;
                  }
              })
    {
    }

    ~DeviceThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> phase{ beforeHold };
    std::atomic<int> heldBlocks{ 0 }, heldBlocksNotCleared{ 0 }, renderedAfterHold{ 0 };

private:
    std::atomic<bool> running{ true };
    std::thread thread;
};
} // namespace

//==============================================================================
TEST_F (AudioHostTest, HoldWaitsForTheBlockInsideTheEngine)
{
    juce::AudioBuffer<float> output (2, hostBlockSize);
    ASSERT_TRUE (runBlock (output));

    // As if a device block were inside the engine when the hold is asked for.
    auto& inFlight = AudioHostTestAccess::engineBlocksInFlight (host);
    inFlight = 1;

    std::atomic<bool> holdReturned{ false };
    bool raised = false;
    std::thread holder (
        [&]
        {
            raised = host.tryBeginHold();
            holdReturned = true;
        });

    const bool flagRaised = TestSupport::waitUntil ([&] { return host.isHeld(); });

    // A block that starts now stays out of the engine and is cleared.
    const bool renderedDuringHold = runBlock (output);
    const bool clearedDuringHold = silent (output);
    const bool returnedWhileInside = holdReturned.load();
    const int countedDuringHold = inFlight.load();

    inFlight = 0;
    const bool returnedAfterLeaving = TestSupport::waitUntil ([&] { return holdReturned.load(); });
    holder.join();

    EXPECT_TRUE (flagRaised);
    EXPECT_FALSE (returnedWhileInside);
    EXPECT_FALSE (renderedDuringHold);
    EXPECT_TRUE (clearedDuringHold);
    EXPECT_EQ (countedDuringHold, 1);
    EXPECT_TRUE (returnedAfterLeaving);
    EXPECT_TRUE (raised);

    host.endHold();
    EXPECT_FALSE (host.isHeld());
    EXPECT_TRUE (runBlock (output));
    EXPECT_EQ (inFlight.load(), 0);
}

TEST_F (AudioHostTest, BlocksThatStartDuringAHoldAreClearedUntilTheOuterHoldEnds)
{
    struct Case
    {
        const char* name;
        bool insideReload; // the rebind runs inside a hold raised before it, as a reload does
    };

    for (const auto& c : { Case{ "rebind alone", false }, Case{ "rebind inside a reload", true } })
    {
        SCOPED_TRACE (c.name);

        DeviceThread blocks ([this] (juce::AudioBuffer<float>& output) { return runBlock (output); });
        bool sawHeldBlocks = false, actionRanHeld = false, heldAfterRebind = false, outerRaised = false;

        // Phase "held" is entered once the holder has waited, so every block counted there started
        // after the engine was left.
        auto watchHeldBlocks = [&]
        {
            blocks.phase = DeviceThread::held;
            sawHeldBlocks = TestSupport::waitUntil ([&] { return blocks.heldBlocks.load() >= 3; });
            blocks.phase = DeviceThread::leavingHold;
        };

        if (c.insideReload)
        {
            outerRaised = host.tryBeginHold();
            host.runWithEngineHeld ([&] { actionRanHeld = host.isHeld(); });
            heldAfterRebind = host.isHeld();
            watchHeldBlocks();
            host.endHold();
        }
        else
        {
            host.runWithEngineHeld (
                [&]
                {
                    actionRanHeld = host.isHeld();
                    watchHeldBlocks();
                });
        }

        blocks.phase = DeviceThread::afterHold;
        const bool renderedAgain =
            TestSupport::waitUntil ([&] { return blocks.renderedAfterHold.load() >= 1; });

        EXPECT_TRUE (actionRanHeld);
        EXPECT_TRUE (sawHeldBlocks);
        EXPECT_EQ (blocks.heldBlocksNotCleared.load(), 0);
        EXPECT_TRUE (renderedAgain);
        EXPECT_FALSE (host.isHeld());

        if (c.insideReload)
        {
            EXPECT_TRUE (outerRaised);
            EXPECT_TRUE (heldAfterRebind) << "the rebind let go of the reload's hold";
        }
    }

    EXPECT_EQ (AudioHostTestAccess::engineBlocksInFlight (host).load(), 0);
}
