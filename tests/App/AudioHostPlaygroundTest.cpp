#include "App/AudioHost.h"
#include "FakeAudioDevice.h"
#include "Playground/PlaygroundTestProcessor.h"

#include <Parameters/DefaultTrees.h>
#include <gtest/gtest.h>

namespace
{
constexpr int hostPlaygroundBlock = 256;
}

TEST (AudioHostPlayground, DeviceBlocksPlayThePlaygroundOnTopAndStartAndStopPrepareIt)
{
    juce::AudioDeviceManager deviceManager;
    SamplePreviewManager samplePreview;
    juce::MidiKeyboardState keyboardState;
    AudioHost host{ deviceManager, samplePreview, keyboardState };
    FakeAudioDevice device{ 48000.0, hostPlaygroundBlock };

    PlaygroundEngine playground;
    auto instance = std::make_unique<PlaygroundTestProcessor> (0, 2);
    auto& synth = *instance;
    synth.level = 0.25f;
    playground.adoptPluginInstance (std::move (instance));
    playground.setProcessingEnabled (true);

    // The Playground page: the engine stays quiet, the Playground sounds.
    host.engineMayPlay = [] { return false; };
    host.setPlaygroundEngine (&playground);
    host.audioDeviceAboutToStart (&device);
    EXPECT_EQ (synth.current.rate, 48000.0);
    EXPECT_EQ (synth.current.block, hostPlaygroundBlock);

    keyboardState.noteOn (1, 60, 1.0f);
    juce::AudioBuffer<float> output (2, hostPlaygroundBlock);
    output.clear();
    host.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2,
                                           hostPlaygroundBlock, {});
    EXPECT_FLOAT_EQ (output.getMagnitude (0, 0, hostPlaygroundBlock), 0.25f);
    EXPECT_FLOAT_EQ (output.getMagnitude (1, 0, hostPlaygroundBlock), 0.25f);
    EXPECT_EQ (synth.current.blockSizes, std::vector<int>{ hostPlaygroundBlock });

    host.audioDeviceStopped();
    EXPECT_EQ (synth.releaseCount, 1);

    host.setPlaygroundEngine (nullptr);
    deviceManager.removeMidiInputDeviceCallback ({}, &host);
}
