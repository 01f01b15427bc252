#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

/** Plays one audio file at a time so that the user can listen to it before using it.

    The owner forwards its device start and stop here and calls processBlock() from its own
    device callback, after everything else has rendered; this object is never registered with
    the device manager itself. play() and stop() run on the message thread.
*/
class SamplePreviewManager : public juce::AudioIODeviceCallback
{
public:
    using BlockFunction = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

    /** Holds the processing hook. Assigning a new function waits until no block is inside the
        old one, so the owner may free what the old function used as soon as the assignment
        returns, even while the device runs.
    */
    class BlockHook
    {
    public:
        BlockHook& operator= (BlockFunction newFunction);
        BlockHook& operator= (std::nullptr_t) { return operator= (BlockFunction()); }

        explicit operator bool() const noexcept { return function != nullptr; }

    private:
        friend class SamplePreviewManager;
        explicit BlockHook (juce::CriticalSection& lockToUse)
            : lock (lockToUse)
        {
        }

        juce::CriticalSection& lock;
        BlockFunction function;

        JUCE_DECLARE_NON_COPYABLE (BlockHook)
    };

    static constexpr int readAheadSamples = 32768;
    static constexpr int fadeInLength = 128;

    SamplePreviewManager();
    ~SamplePreviewManager() override;

    /** Starts a preview of the file, replacing the current one. A file that no reader accepts
        (or that holds no audio) stops any running preview instead.
    */
    void play (const juce::File& file);

    /** Ends the preview; harmless while idle. */
    void stop();

    /** True from a successful play() until stop(), also after the file has run out. */
    bool isPlaying() const noexcept { return playing.load(); }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** Does nothing: the owner's device callback calls processBlock() instead. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Audio thread: adds the preview to the outputs. Never allocates, never waits on the
        message thread; a block larger than the device announced is handled in chunks.
    */
    void processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples);

    /** Set by the owner's FX loop callbacks: previews started afterwards repeat their file. */
    bool looping = false;

    /** Raised while an FX loop preview runs; the owner's device callback reads it on the
        audio thread to keep the engine quiet.
    */
    std::atomic<bool> fxLoopMode{ false };

private:
    void renderChunk (float* const* outputs, int numOutputs, int startSample, int numSamples);

    // Held by the message thread while it swaps the source or the hook; the audio thread only
    // ever tries it and skips the block when it is taken.
    juce::CriticalSection blockLock;

    juce::AudioTransportSource transport;
    juce::TimeSliceThread readAheadThread{ "SamplePreviewReadAhead" };
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer previewMidi;
    std::atomic<int> fadeInRemaining{ 0 };
    std::atomic<bool> playing{ false };

public:
    /** Runs over each block of preview audio on the audio thread, before the fade-in and the
        mix. The owner points it at an effects processor of the preview's own (set up like the
        instrument's), never at the one the engine runs in the same block, so previews sound
        through the FX chain without disturbing the engine's effect state.
    */
    BlockHook onProcessPreviewBlock{ blockLock };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePreviewManager)
};
