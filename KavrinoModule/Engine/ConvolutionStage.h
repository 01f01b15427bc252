#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/**
    A request to load one of the embedded impulse responses into the convolution engine,
    shared between the chain update (which raises it) and the processing (which takes it).
    The processing only ever tries the lock, so it never waits.
*/
struct PendingImpulseResponse
{
    int index = 0;               ///< the embedded response to load
    double sampleRate = 44100.0; ///< the rate the response is declared to have
    bool pending = false;        ///< set until the processing has started the load
    juce::SpinLock lock;

    /** Stores the request under the lock and marks it pending. */
    void hand (int newIndex, double newSampleRate) noexcept;
};

/**
    The chain's convolution reverb over five embedded stereo impulse responses ("Plate",
    "Room", "Hall", "Church", "Gallery"), mixed with the dry signal.

    Switching responses allocates nothing on the audio thread: the processing hands the
    engine the embedded file's bytes, and the engine decodes and prepares them on its own
    background loader thread. The decoded buffers kept here give each response's length.
*/
class ConvolutionStage
{
public:
    /** The number of embedded impulse responses. */
    static constexpr int numImpulseResponses = 5;

    /** The partition size of the engine's head. */
    static constexpr int headSize = 256;

    ConvolutionStage();
    ~ConvolutionStage();

    /** Resets and prepares the engine, decodes the five responses and marks each pending, prepares the mixer.
     */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Resets the engine and the mixer. */
    void reset() noexcept;

    /** Starts a pending load of the current response if its holder is free, then convolves and mixes;
        a bypassed context is left as it is.
    */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Selects a response (an index outside 0 to 4 means "Plate"); a change raises that holder's request. */
    void setImpulseResponse (int index) noexcept;

    /** Sets the wet proportion from a percentage. */
    void setMixPercent (float percent) noexcept;

    /** The wet proportion last set. */
    float getMix() const noexcept { return mix; }

    /** The response index last selected, as given. */
    int getCurrentImpulseResponse() const noexcept { return currentImpulseResponse; }

    /** The response index selected before the last one. */
    int getPreviousImpulseResponse() const noexcept { return previousImpulseResponse; }

    /** The decoded response of an index (empty until the first preparation). */
    const juce::AudioBuffer<float>& getImpulseResponse (int index) const noexcept;

    /** Whether the holder of an index still waits for the processing to start its load. */
    bool isPending (int index) const noexcept;

    /** The convolution engine. */
    const juce::dsp::Convolution& getConvolution() const noexcept { return *convolution; }

    /** The rate every embedded response is declared to have. */
    double getImpulseResponseSampleRate() const noexcept { return irSampleRate; }

    /** The sample rate of the last preparation. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The choice name of a response index ("Plate" .. "Gallery"). */
    static juce::String getImpulseResponseName (int index);

    /** The embedded file of a response index: its bytes and their number (null and 0 outside 0 to 4). */
    static const void* getEmbeddedData (int index, size_t& numBytes) noexcept;

    /** The index the holders and buffers use for a selected index: 0 outside 0 to 4. */
    static int holderIndex (int index) noexcept;

private:
    void decodeImpulseResponses();

    juce::uint32 numChannels = 2;
    double sampleRate = 44100.0;
    // The engine cannot be prepared for a rate of 0 (its resampling never ends); until a real rate
    // comes the stage passes its input through.
    bool engineReady = false;
    double irSampleRate = 44100.0;
    std::unique_ptr<juce::dsp::Convolution> convolution;
    std::unique_ptr<juce::dsp::DryWetMixer<float>> mixer;
    int previousImpulseResponse = 0;
    int currentImpulseResponse = 0;
    std::array<juce::AudioBuffer<float>, numImpulseResponses> impulseResponses;
    std::array<PendingImpulseResponse, numImpulseResponses> pending;
    float mix = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionStage)
};
