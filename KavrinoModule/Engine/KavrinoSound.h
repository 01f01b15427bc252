#pragma once

#include "Parameters/PresetParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/**
    One mapped sample of the sample engine: its audio in memory with its key and velocity
    mapping and the playback settings the voice reads.

    The sample engine writes the settings and the envelope scales on the message thread and the
    envelope record before each block, all under the synthesiser's lock; the voice only reads them.
*/
class KavrinoSound : public juce::SynthesiserSound
{
public:
    /** The playback settings, written as one unit by the sample engine. */
    struct Settings
    {
        int velocityLow = 0;
        int velocityHigh = 127;
        int start = 0;    // source samples
        int end = 1024;   // source samples
        int loopMode = 0; // 0 no loop, 1 forward; other values neither loop nor stop at the end
        int loopStart = 0;
        int loopEnd = 1024;
        float gain = 1.0f;       // linear
        float pan = 0.0f;        // 0..1, 0.5 is the centre
        int tune = 0;            // semitones
        float loopFade = 0.001f; // fraction of the loop length
        bool oneShot = false;
        float fadeIn = 0.0f;     // seconds
        float fadeOut = 0.0f;    // seconds
        float layerPitch = 0.0f; // semitones
    };

    /** The layer's and the sample's shares of the preset envelope (1 = the preset's value). */
    struct EnvelopeScales
    {
        float attack = 1.0f;
        float decay = 1.0f;
        float sustain = 1.0f;
        float release = 1.0f;
    };

    /** A forward loop's crossfade worked out ahead for the loop points it was built for, shared
        by every voice that plays the sound. For each frame interval [i, i + 1) of the fade it
        holds the blend of the loop's end with the window before the loop start as a quadratic
        in the fraction, a + f * (b + f * c): the exact value of blending the two interpolated
        reads, so a voice inside the loop reads one entry instead of two frames twice.
    */
    struct LoopCrossfade
    {
        double loopStart = 0.0, loopEnd = 0.0, crossfade = 0.0;
        int numData = 0;
        int first = 0;                  // frame index of the first interval
        int numIntervals = 0;           // intervals covered
        std::vector<float> left, right; // four floats per interval: a, b, c, 0; right empty for mono

        bool matches (double newLoopStart, double newLoopEnd, double newCrossfade,
                      int newNumData) const noexcept
        {
            return loopStart == newLoopStart && loopEnd == newLoopEnd && crossfade == newCrossfade &&
                   numData == newNumData;
        }
    };

    /** The crossfade of a loop in source samples, as the voice plays it: a share of the loop, at
        most half of it and no more than the audio before it, but never under 32.
    */
    static double crossfadeLength (double start, double loopStart, double loopEnd, float loopFade) noexcept
    {
        const auto loopLength = loopEnd - loopStart;
        return (double) juce::jmax (32.0f, (float) juce::jmin (std::trunc (loopLength * (double) loopFade),
                                                               std::trunc (loopLength * 0.5),
                                                               std::trunc (loopStart - start)));
    }

    using Ptr = juce::ReferenceCountedObjectPtr<KavrinoSound>;

    /** Reads up to maximumLengthSeconds of the reader's audio (at most two channels) plus four
        guard samples, reversing the kept part when asked. A reader without audio (rate, length
        or channel count not above 0) leaves the sound without data.
    */
    KavrinoSound (int index, int layerId, int sampleId, const juce::String& name,
                  juce::AudioFormatReader& source, const juce::BigInteger& keySet,
                  const juce::BigInteger& velocitySet, int rootNote, double attackSeconds,
                  double releaseSeconds, double maximumLengthSeconds, float transpose, bool reversed);

    ~KavrinoSound() override;

    /** The key set's bit for the note. */
    bool appliesToNote (int midiNoteNumber) override;

    /** Every channel. */
    bool appliesToChannel (int midiChannel) override;

    /** Position in the synthesiser's sound list. */
    int getIndex() const noexcept { return index; }
    void setIndex (int newIndex) noexcept { index = newIndex; }

    /** The layer's and the sample's ids, which identify the sound. */
    int getLayerId() const noexcept { return layerId; }
    int getSampleId() const noexcept { return sampleId; }

    /** The sound's name. */
    const juce::String& getName() const noexcept { return name; }

    /** The audio: the kept samples followed by four guard samples; null without data. */
    const juce::AudioBuffer<float>* getAudioData() const noexcept { return data.get(); }

    /** The rate of the reader the sound was built from. */
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }

    /** Number of samples kept (without the guard samples). */
    int getLength() const noexcept { return length; }

    /** The keys that trigger the sound. */
    const juce::BigInteger& getKeySet() const noexcept { return keySet; }
    void setKeySet (const juce::BigInteger& newKeySet) { keySet = newKeySet; }

    /** The velocities 0..127 that trigger the sound. */
    const juce::BigInteger& getVelocitySet() const noexcept { return velocitySet; }
    void setVelocitySet (const juce::BigInteger& newVelocitySet) { velocitySet = newVelocitySet; }

    /** The note that plays the sample at its own pitch. */
    int getRootNote() const noexcept { return rootNote; }
    void setRootNote (int newRootNote) noexcept { rootNote = newRootNote; }

    /** Semitones added to every note, used truncated toward zero. */
    float getTranspose() const noexcept { return transpose; }
    void setTranspose (float newTranspose) noexcept { transpose = newTranspose; }

    /** The round-robin group; values below 1 count as 1. */
    int getRoundRobinGroup() const noexcept { return roundRobinGroup; }
    void setRoundRobinGroup (int newGroup) noexcept { roundRobinGroup = newGroup; }

    /** The envelope the voice applies. */
    const EnvelopeParameters& getEnvelope() const noexcept { return envelope; }
    void setEnvelope (const EnvelopeParameters& newEnvelope) noexcept { envelope = newEnvelope; }

    /** The playback settings. */
    const Settings& getSettings() const noexcept { return settings; }
    void setSettings (const Settings& newSettings) noexcept { settings = newSettings; }

    /** The envelope shares of the sound's layer and sample. */
    const EnvelopeScales& getEnvelopeScales() const noexcept { return envelopeScales; }
    void setEnvelopeScales (const EnvelopeScales& newScales) noexcept { envelopeScales = newScales; }

    /** Reverses the kept samples in place (not the guard samples); the caller holds the
        synthesiser's lock, so no voice reads while it runs. The prepared crossfade goes with the
        old audio (refreshLoopCrossfade makes it again). */
    void reverseAudio() noexcept;

    /** The prepared loop crossfade, or null; a voice uses it only where it matches the loop it
        plays (while loop points glide it blends the frames itself). Read under the render lock. */
    const LoopCrossfade* getLoopCrossfade() const noexcept { return loopCrossfade.get(); }

    /** Makes the prepared crossfade for the current settings and audio, if they changed, and
        swaps it in under the render lock (which the caller must not hold): the build and the
        old one's release happen outside it. Message thread only, as the settings' writer.
    */
    void refreshLoopCrossfade (const juce::CriticalSection& renderLock);

    /** The two halves of refreshLoopCrossfade, for many sounds under one lock: false when the
        prepared crossfade already fits; otherwise true, with next set to its replacement (null
        when none is wanted). Message thread, without the lock. */
    bool prepareLoopCrossfade (std::unique_ptr<const LoopCrossfade>& next) const;

    /** Swaps in a prepared crossfade, handing back the old one; the caller holds the render lock. */
    void swapLoopCrossfade (std::unique_ptr<const LoopCrossfade>& other) noexcept
    {
        std::swap (loopCrossfade, other);
    }

    /** A crossfade longer than this many frame intervals is blended by the voices as they play
        rather than kept prepared (four floats an interval for each channel). */
    static constexpr int maximumPreparedCrossfade = 1 << 17;

private:
    int index = 0;
    int layerId = 0;
    int sampleId = 0;
    juce::String name;
    std::unique_ptr<juce::AudioBuffer<float>> data;
    double sourceSampleRate = 0.0;
    juce::BigInteger keySet;
    juce::BigInteger velocitySet;
    int length = 0;
    int rootNote = 0;
    float transpose = 0.0f;
    int roundRobinGroup = 1;
    EnvelopeParameters envelope;
    Settings settings;
    EnvelopeScales envelopeScales;
    std::unique_ptr<const LoopCrossfade> loopCrossfade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoSound)
};
