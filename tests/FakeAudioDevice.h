/*
 * Stands in for real audio hardware by answering device queries from the four values given to its
 * constructor. Those values never change afterwards: open, start, stop and close do nothing, so
 * calls may come in any order.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Just enough of a device for an audio callback's device start: a rate, a block size and the
    active output channels. Nothing is opened or started. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (double sampleRate, int blockSize, int numOutputChannels = 2, int bitDepth = 32)
        : juce::AudioIODevice ("Fake", "Fake")
        , currentRate (sampleRate)
        , currentBlock (blockSize)
        , numOutputs (numOutputChannels)
        , bits (bitDepth)
    {
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { currentRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { currentBlock }; }
    int getDefaultBufferSize() override { return currentBlock; }
    /* The requested channels, rate and block size are ignored, so the getters keep reporting the
       constructor's values. */
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    /* This is true even before open or after close, as is isPlaying, because no state is tracked. */
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBlock; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return bits; }

    juce::BigInteger getActiveOutputChannels() const override
    {
        juce::BigInteger active;
        /* Sets bits 0 to numOutputs - 1, so 2 channels give binary 11 and 0 channels give an empty
           set. The list of channel names stays empty whatever the count. */
        active.setRange (0, numOutputs, true);
        return active;
    }

    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double currentRate;
    int currentBlock, numOutputs, bits;
};
