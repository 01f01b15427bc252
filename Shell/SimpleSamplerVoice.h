#pragma once

#include "SamplerEnvelope.h"
#include "SimpleSamplerSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Plays one SimpleSamplerSound with linear interpolation, the processor's shared ADSR values,
    pitch bend and a mono/legato glide.

    Runs on the audio thread inside the synthesiser's render; it never allocates.
*/
class SimpleSamplerVoice : public juce::SynthesiserVoice
{
public:
    /** The processor's four shared envelope values (seconds, sustain level 0..1). */
    struct EnvelopeSource
    {
        const std::atomic<float>* attack = nullptr;
        const std::atomic<float>* decay = nullptr;
        const std::atomic<float>* sustain = nullptr;
        const std::atomic<float>* release = nullptr;

        bool isSet() const noexcept
        {
            return attack != nullptr && decay != nullptr && sustain != nullptr && release != nullptr;
        }
    };

    /** Largest pitch-bend range accepted, in semitones. */
    static constexpr int maxPitchBendRangeSemitones = 48;

    SimpleSamplerVoice() = default;
    explicit SimpleSamplerVoice (const EnvelopeSource& source) noexcept
        : envelopeSource (source)
    {
    }
    ~SimpleSamplerVoice() override;

    void setEnvelopeSource (const EnvelopeSource& source) noexcept { envelopeSource = source; }

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** The mono/legato note change: glides the pitch to the new note over glideSeconds; restarts
        the sample and the envelope only when retrigger is set or the envelope has ended. */
    void glideToNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                      int currentPitchWheelPosition, float glideSeconds, bool retrigger);

    /** Copies the shared envelope values (clamped) into the envelope. */
    void refreshEnvelopeParameters() noexcept;

    /** Semitones of a full pitch-wheel throw, kept within 0..maxPitchBendRangeSemitones. */
    void setPitchBendRange (int semitones) noexcept;
    int getPitchBendRange() const noexcept { return pitchBendRangeSemitones; }

    // Read access for the tests and the mono path.
    double getCurrentPitchRatio() const noexcept { return currentPitchRatio; }
    double getTargetPitchRatio() const noexcept { return targetPitchRatio; }
    int getGlideSamplesRemaining() const noexcept { return glideSamplesRemaining; }
    double getSourceSamplePosition() const noexcept { return sourceSamplePosition; }
    float getPitchBend() const noexcept { return pitchBend; }
    const SamplerEnvelope& getEnvelope() const noexcept { return envelope; }
    const SimpleSamplerSound* getPlayingSound() const noexcept { return playingSound.get(); }

private:
    /** What a block reads of the sound and the voice's settings, taken once at its start. */
    struct VoiceBlock
    {
        const float* inL = nullptr;
        const float* inR = nullptr;
        int lastFrame = 0;
        float leftWeight = 0.0f, rightWeight = 0.0f; // velocity, gain and pan of each side
        double bendFactor = 1.0;
        bool looping = false;
        double loopStart = 0.0, loopEnd = 1.0, loopLength = 1.0;
    };

    /** Envelope values are worked out this many at a time, on the stack. */
    static constexpr int envelopeChunk = 128;

    /** Adds numSamples frames to the outputs; returns fewer when the note ends after the last one. */
    template <bool stereo>
    int renderSpan (const VoiceBlock&, const float* env, float* outL, float* outR, int numSamples) noexcept;

    double getPitchRatioForNote (int midiNoteNumber, const SimpleSamplerSound&) const noexcept;
    void envelopeNoteOn() noexcept;
    void endNote() noexcept;

    EnvelopeSource envelopeSource;

    double currentPitchRatio = 1.0;
    double targetPitchRatio = 1.0;
    int glideSamplesRemaining = 0;
    double glideMultiplier = 1.0;
    int glideLengthSamples = 0;

    double sourceSamplePosition = 0.0;
    float leftGain = 0.0f, rightGain = 0.0f;

    float pitchBend = 0.0f;
    int pitchBendRangeSemitones = 2;

    // Held by reference: a glide can switch to a sound the synthesiser's own note does not hold.
    juce::ReferenceCountedObjectPtr<SimpleSamplerSound> playingSound;

    SamplerEnvelope envelope;
    SamplerEnvelope::Parameters envelopeParameters;

    JUCE_LEAK_DETECTOR (SimpleSamplerVoice)
};
