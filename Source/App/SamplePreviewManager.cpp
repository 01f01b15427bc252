#include "SamplePreviewManager.h"

#include <System/SafeAudioOpener.h>

namespace
{
/** The framework's reader source loses samples when it loops and one read spans more than the
    whole file (the read-ahead asks for 2048 at a time), so short loops would play gaps. This one
    wraps as often as a read needs.
*/
class LoopingReaderSource : public juce::AudioFormatReaderSource
{
public:
    using juce::AudioFormatReaderSource::AudioFormatReaderSource;

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        auto* fileReader = getAudioFormatReader();
        const auto length = fileReader->lengthInSamples;

        if (! isLooping() || length <= 0 || info.numSamples <= 0)
        {
            juce::AudioFormatReaderSource::getNextAudioBlock (info);
            return;
        }

        auto position = ((getNextReadPosition() % length) + length) % length;

        for (int done = 0; done < info.numSamples;)
        {
            const auto count = (int) juce::jmin ((juce::int64) (info.numSamples - done), length - position);
            fileReader->read (info.buffer, info.startSample + done, count, position, true, true);
            done += count;
            position = (position + count) % length;
        }

        setNextReadPosition (position);
    }
};
} // namespace

SamplePreviewManager::BlockHook& SamplePreviewManager::BlockHook::operator= (BlockFunction newFunction)
{
    {
        const juce::ScopedLock sl (lock);
        std::swap (function, newFunction);
    }

    // The old function (and whatever it captured) goes here, outside the lock.
    return *this;
}

SamplePreviewManager::SamplePreviewManager() { readAheadThread.startThread(); }

SamplePreviewManager::~SamplePreviewManager()
{
    stop();
    readAheadThread.stopThread (1000);
}

void SamplePreviewManager::play (const juce::File& file)
{
    auto reader = SafeAudioOpener::openFile (file);

    // A reader without samples or without a rate would divide by zero once it loops.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
    {
        stop();
        return;
    }

    const auto fileRate = reader->sampleRate;
    auto newSource = std::make_unique<LoopingReaderSource> (reader.release(), true);

    // The transport leaves looping to its source, so the request goes there.
    newSource->setLooping (looping);

    std::unique_ptr<juce::AudioFormatReaderSource> previous;

    {
        // Swapping under blockLock keeps a running block from seeing the new source before its
        // fade-in is armed; the block skips itself meanwhile rather than waiting.
        const juce::ScopedLock sl (blockLock);

        transport.setSource (newSource.get(), readAheadSamples, &readAheadThread, fileRate, 2);
        previous = std::move (readerSource);
        readerSource = std::move (newSource);
        fadeInRemaining = fadeInLength;
        transport.start();
        playing = true;
    }

    // The transport no longer refers to the previous source and its read-ahead has been removed.
    previous.reset();
}

void SamplePreviewManager::stop()
{
    std::unique_ptr<juce::AudioFormatReaderSource> previous;

    {
        const juce::ScopedLock sl (blockLock);

        playing = false;
        transport.setSource (nullptr);
        previous = std::move (readerSource);
        fadeInRemaining = 0;
    }

    previous.reset();
}

void SamplePreviewManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    const auto blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    const auto channels = juce::jmax (1, device->getActiveOutputChannels().countNumberOfSetBits());

    transport.prepareToPlay (blockSize, device->getCurrentSampleRate());

    const juce::ScopedLock sl (blockLock);

    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != blockSize)
        scratch.setSize (channels, blockSize);

    scratch.clear();
}

void SamplePreviewManager::audioDeviceStopped()
{
    transport.releaseResources();

    const juce::ScopedLock sl (blockLock);
    scratch.setSize (0, 0);
}

void SamplePreviewManager::audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int,
                                                             int, const juce::AudioIODeviceCallbackContext&)
{
}

void SamplePreviewManager::processBlock (const float* const*, int, float* const* outputs, int numOutputs,
                                         int numSamples)
{
    juce::ScopedNoDenormals noDenormals;

    if (! playing.load())
        return;

    const juce::ScopedTryLock sl (blockLock);

    if (! sl.isLocked() || ! playing.load())
        return;

    const auto chunkSize = scratch.getNumSamples();

    if (chunkSize <= 0 || outputs == nullptr)
        return;

    for (int start = 0; start < numSamples; start += chunkSize)
        renderChunk (outputs, numOutputs, start, juce::jmin (chunkSize, numSamples - start));
}

void SamplePreviewManager::renderChunk (float* const* outputs, int numOutputs, int startSample,
                                        int numSamples)
{
    // A view of the first numSamples of scratch: no allocation, and the hook sees the true length.
    juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numSamples);
    block.clear();

    transport.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, numSamples));

    if (onProcessPreviewBlock.function)
    {
        previewMidi.clear();
        onProcessPreviewBlock.function (block, previewMidi);
    }

    const auto remaining = fadeInRemaining.load();

    if (remaining > 0)
    {
        const auto rampLength = juce::jmin (remaining, numSamples);
        const auto startGain = (float) (fadeInLength - remaining) / (float) fadeInLength;
        const auto endGain = (float) (fadeInLength - remaining + rampLength) / (float) fadeInLength;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            block.applyGainRamp (ch, 0, rampLength, startGain, endGain);
            block.applyGain (ch, rampLength, numSamples - rampLength, endGain);
        }

        fadeInRemaining = remaining - rampLength;
    }

    if (block.hasBeenCleared())
        return;

    for (int ch = 0; ch < juce::jmin (block.getNumChannels(), numOutputs); ++ch)
        if (auto* out = outputs[ch])
            juce::FloatVectorOperations::add (out + startSample, block.getReadPointer (ch), numSamples);
}
