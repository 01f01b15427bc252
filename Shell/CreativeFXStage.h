#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Parameters/CreativeControlRanges.h"

#include <array>
#include <atomic>

/**
    The sound-design end of the shell's master effects: bitcrusher, ring modulator, stereo
    width with mono bass, a granular cloud reading grains from a four-second history of the
    signal, and a shimmer reading two taps from the same history.

    The chain calls prepare and reset with its own, and process once per block after its
    per-sample stages. The two parameter setters run on the message thread; every value is an
    atomic that process reads once per block (the shimmer's three once per sample), so each
    value always arrives whole. The history is sized by the constructor and by prepare; process
    never allocates.

    process works through the block in chunks: the per-sample effects, then each grain over the
    whole chunk, then the history, the mix and the shimmer sample by sample. Where a grain would
    read what the chunk itself records, that part runs again in smaller pieces, down to single
    samples, so the result is that of a sample-by-sample pass.
*/
class CreativeFXStage
{
public:
    static constexpr int numGrains = 48;

    /** Direction in which a grain reads the history. */
    enum GrainDirection
    {
        forward = 0,
        reverse = 1,
        alternating = 2,
        forwardThenReverse = 3
    };

    /** One grain of the cloud; phase and offset 0..1, pan 0..1, jitter -1..+1, direction +-1. */
    struct Grain
    {
        float phase = 0.0f;
        float offset = 0.0f;
        float pan = 0.0f;
        float jitter = 0.0f;
        float direction = 1.0f;
    };

    CreativeFXStage();

    /** Stores the rate (44100 when not above 1000), sizes the history to
        max (2048, ceil (4 * rate)) samples per channel, cleared, then resets. Allocates. */
    void prepare (double sampleRate, int maximumBlockSize = 0);

    /** Clears the history and every phase, counter and filter state, and reseeds the grains. */
    void reset() noexcept;

    /** Runs the stage in place over a buffer of one or two channels. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True when the grains or any of the other effects have work to do. */
    bool isActive() const noexcept;
    bool isGranularActive() const noexcept;
    bool isCharacterActive() const noexcept;

    //==============================================================================
    /** Message thread. Fractions above 1 are read as percent; see the getters for ranges. */
    void setGranularParameters (float mix, float sizeMs, float texture, float freeze, float density,
                                float spray, int direction, float pitch, float spread, float feedback,
                                float motionRate, float motionDepth) noexcept;

    /** Message thread. Fractions above 1 are read as percent, width above 2 as percent. */
    void setCharacterParameters (float bitcrusherMix, float bits, float downsample, float ringMix,
                                 float ringFrequency, float ringDepth, float stereoWidth, float monoBassHz,
                                 float shimmerMix, float shimmerSize, float shimmerFeedback) noexcept;

    float getGranularMix() const noexcept { return granularMix.load (std::memory_order_relaxed); }
    float getGranularSizeMs() const noexcept { return granularSizeMs.load (std::memory_order_relaxed); }
    float getGranularTexture() const noexcept { return granularTexture.load (std::memory_order_relaxed); }
    float getGranularFreeze() const noexcept { return granularFreeze.load (std::memory_order_relaxed); }
    float getGranularDensity() const noexcept { return granularDensity.load (std::memory_order_relaxed); }
    float getGranularSpray() const noexcept { return granularSpray.load (std::memory_order_relaxed); }
    int getGranularDirection() const noexcept { return granularDirection.load (std::memory_order_relaxed); }
    float getGranularPitch() const noexcept { return granularPitch.load (std::memory_order_relaxed); }
    float getGranularSpread() const noexcept { return granularSpread.load (std::memory_order_relaxed); }
    float getGranularFeedback() const noexcept { return granularFeedback.load (std::memory_order_relaxed); }
    float getGranularMotionRate() const noexcept
    {
        return granularMotionRate.load (std::memory_order_relaxed);
    }
    float getGranularMotionDepth() const noexcept
    {
        return granularMotionDepth.load (std::memory_order_relaxed);
    }

    float getBitcrusherMix() const noexcept { return bitcrusherMix.load (std::memory_order_relaxed); }
    float getBitcrusherBits() const noexcept { return bitcrusherBits.load (std::memory_order_relaxed); }
    float getBitcrusherDownsample() const noexcept
    {
        return bitcrusherDownsample.load (std::memory_order_relaxed);
    }
    float getRingModMix() const noexcept { return ringModMix.load (std::memory_order_relaxed); }
    float getRingModFrequency() const noexcept { return ringModFrequency.load (std::memory_order_relaxed); }
    float getRingModDepth() const noexcept { return ringModDepth.load (std::memory_order_relaxed); }
    float getStereoWidth() const noexcept { return stereoWidth.load (std::memory_order_relaxed); }
    float getMonoBassHz() const noexcept { return monoBassHz.load (std::memory_order_relaxed); }
    float getShimmerMix() const noexcept { return shimmerMix.load (std::memory_order_relaxed); }
    float getShimmerSize() const noexcept { return shimmerSize.load (std::memory_order_relaxed); }
    float getShimmerFeedback() const noexcept { return shimmerFeedback.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Audio thread, from process: adds the shimmer's two history taps to (left, right). */
    void processShimmer (float& left, float& right, int historyLength) noexcept;

    /** Linear interpolation of one history channel at a fractional position, wrapped. */
    float readHistory (int channel, double position, int historyLength) const noexcept;

    //==============================================================================
    double getSampleRate() const noexcept { return sampleRate; }
    /** Samples per history channel; 0 before prepare. */
    int getHistoryLength() const noexcept { return history.getNumSamples(); }
    const juce::AudioBuffer<float>& getHistory() const noexcept { return history; }
    int getWritePosition() const noexcept { return writePosition; }
    const Grain& getGrain (int index) const noexcept
    {
        return grains[(size_t) juce::jlimit (0, numGrains - 1, index)];
    }
    /** The number of grains the current density plays: 3 at density 0, 48 at 1. */
    int getGrainCount() const noexcept;

    /** The history length a rate asks for: max (2048, ceil (4 * rate)). */
    static int historyLengthFor (double sampleRate) noexcept;

private:
    struct Settings;
    Settings loadSettings() const noexcept;

    double sampleRate = 44100.0;

    juce::AudioBuffer<float> history;
    int writePosition = 0;

    std::array<Grain, numGrains> grains{};

    double motionPhase = 0.0;
    double ringPhase = 0.0;
    float shimmerPhase = 0.0f;

    int holdCounter = 0;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;

    float monoBassStateLeft = 0.0f;
    float monoBassStateRight = 0.0f;

    float feedbackMemoryLeft = 0.0f;
    float feedbackMemoryRight = 0.0f;

    // Written by the message thread, read by the audio thread.
    std::atomic<float> granularMix{ 0.0f };
    std::atomic<float> granularSizeMs{ defaultGranularSizeMs };
    std::atomic<float> granularTexture{ 0.62f };
    std::atomic<float> granularFreeze{ 0.0f };
    std::atomic<float> granularDensity{ 0.35f };
    std::atomic<float> granularSpray{ 0.0f };
    std::atomic<int> granularDirection{ forward };
    std::atomic<float> granularPitch{ 0.0f };
    std::atomic<float> granularSpread{ 0.5f };
    std::atomic<float> granularFeedback{ 0.0f };
    std::atomic<float> granularMotionRate{ 0.35f };
    std::atomic<float> granularMotionDepth{ 0.0f };

    std::atomic<float> bitcrusherMix{ 0.0f };
    std::atomic<float> bitcrusherBits{ 8.0f };
    std::atomic<float> bitcrusherDownsample{ 4.0f };
    std::atomic<float> ringModMix{ 0.0f };
    std::atomic<float> ringModFrequency{ 30.0f };
    std::atomic<float> ringModDepth{ 0.0f };
    std::atomic<float> stereoWidth{ 1.0f };
    std::atomic<float> monoBassHz{ 0.0f };
    std::atomic<float> shimmerMix{ 0.0f };
    std::atomic<float> shimmerSize{ 0.6f };
    std::atomic<float> shimmerFeedback{ 0.35f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreativeFXStage)
};
