#pragma once

#include "KavrinoSound.h"
#include "LFO.h"
#include "VoiceEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    One polyphony slot of the sample engine: plays one KavrinoSound at a time.

    It resamples the audio to the note's pitch, loops it with a crossfade, applies fades, the
    envelope, gain and pan, and runs a per-voice LFO that can move pitch or pan. In the two
    mono play modes it keeps the list of held keys, which the synthesiser updates on note-off.
    Nothing here allocates once the voice is built.
*/
class KavrinoVoice : public juce::SynthesiserVoice
{
public:
    /** Play modes. */
    enum PlayMode
    {
        monoMode = 0,
        polyMode = 1,
        monoLegatoMode = 2
    };

    /** LFO routings that act in this voice; others do nothing here. */
    enum LfoRouting
    {
        lfoToNothing = 0,
        lfoToPitch = 1,
        lfoToPan = 2
    };

    /** Prepares the LFO and the output rate; the synthesiser may set another rate later. */
    KavrinoVoice (double sampleRate, int maximumBlockSize);
    ~KavrinoVoice() override;

    /** True for a KavrinoSound. */
    bool canPlaySound (juce::SynthesiserSound* sound) override;

    /** Starts a note, or keeps it pending while a quick release is under way. */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition) override;

    /** Releases the note (or cuts it with the quick release); ignored in the mono modes while keys are held.
     */
    void stopNote (float velocity, bool allowTailOff) override;

    /** True while the envelope is not idle. */
    bool isVoiceActive() const override;

    /** Bends the sounding note. */
    void pitchWheelMoved (int newPitchWheelValue) override;

    /** Controller 1 sets the modulation wheel; others are ignored. */
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    void aftertouchChanged (int) override {}
    void channelPressureChanged (int) override {}

    /** Adds the voice's output to the buffer. */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Starts a note now (from startNote, or from the render for a pending note). */
    void beginNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition, bool legato);

    /** Moves the sounding note to another held key: glides there, and in Mono with a key
        held restarts the envelope and the sample.
    */
    void returnToNote (int midiNoteNumber);

    /** Ends the note and clears the voice's note state. */
    void resetVoice();

    //==============================================================================
    /** Settings the sample engine writes before it renders. */
    void setPitchBendRange (double semitones) noexcept { pitchBendRange = semitones; }
    void setGlideTime (double seconds) noexcept { glideTime = seconds; }
    void setLfoType (int newType) noexcept;
    void setLfoRate (float newRateHz) noexcept;
    void setLfoDepth (float newDepth) noexcept { lfoDepth = newDepth; }
    void setLfoRouting (int newRouting) noexcept { lfoRouting = newRouting; }
    void setPlayMode (int newPlayMode) noexcept { playMode = newPlayMode; }
    void setLegatoMode (bool shouldBeLegato) noexcept { legatoMode = shouldBeLegato; }

    int getPlayMode() const noexcept { return playMode; }
    bool isLegatoMode() const noexcept { return legatoMode; }
    double getPitchBendRange() const noexcept { return pitchBendRange; }
    double getGlideTime() const noexcept { return glideTime; }
    int getLfoType() const noexcept { return lfoType; }
    float getLfoRate() const noexcept { return lfoRate; }
    float getLfoDepth() const noexcept { return lfoDepth; }
    int getLfoRouting() const noexcept { return lfoRouting; }

    //==============================================================================
    /** The held keys of the mono modes, oldest first. */
    int getNumHeldKeys() const noexcept { return numHeldKeys; }
    int getHeldKey (int position) const noexcept;
    int getMostRecentHeldKey() const noexcept
    {
        return numHeldKeys > 0 ? heldKeys[(size_t) numHeldKeys - 1] : -1;
    }

    /** Forgets every held key, so that the next stop really stops the note. */
    void clearHeldKeys() noexcept
    {
        numHeldKeys = 0;
        keyHeld = false;
    }

    /** Removes the first occurrence of a key from the held keys. */
    void removeHeldKey (int midiNoteNumber) noexcept;

    /** Whether a key is down on this voice's note. */
    bool isKeyHeld() const noexcept { return keyHeld; }
    void setKeyHeld (bool isHeld) noexcept { keyHeld = isHeld; }

    /** The note the voice sounds (or last sounded); -1 after a reset. */
    int getLastNote() const noexcept { return lastNote; }

    /** True while the 5 ms quick release runs. */
    bool isInQuickRelease() const noexcept { return envelope.getState() == VoiceEnvelope::quickRelease; }

    /** True while a quick release is under way or has just ended. */
    bool isStopping() const noexcept { return stopping; }

    /** True while a note waits for the quick release to end. */
    bool hasPendingNote() const noexcept { return pendingNote.pending; }

    /** The sound being played, if any. */
    KavrinoSound* getCurrentSound() const noexcept { return currentSound.get(); }

    /** True while the voice plays inside the loop. */
    bool isInLoop() const noexcept { return inLoop; }

    /** True when the sounding note was started or moved without a new attack. */
    bool isNoteLegato() const noexcept { return noteIsLegato; }

    /** The envelope (read-only). */
    const VoiceEnvelope& getEnvelope() const noexcept { return envelope; }

    /** The offset in source samples from the start position. */
    double getPlayPosition() const noexcept { return playPosition; }

    /** The pitch ratio's target: source samples per output sample before the tune factor. */
    double getPitchRatioTarget() const noexcept { return pitchRatio.getTargetValue(); }

    /** The modulation wheel, 0..1. */
    double getModulationWheel() const noexcept { return modulationWheel; }

private:
    struct PendingNote
    {
        int note = 0;
        float velocity = 0.0f;
        // Held, not borrowed: the synthesiser's own reference already points at the next
        // sound while the quick release still plays this one.
        juce::SynthesiserSound::Ptr sound;
        int pitchWheel = 8192;
        bool legato = false;
        bool pending = false;
    };

    /** A linear ramp towards a target, as juce::SmoothedValue steps it, kept where the
        render loop can hold it in registers.
    */
    struct GainRamp
    {
        float current = 0.0f, target = 0.0f, step = 0.0f, inverseSteps = 0.0f;
        int countdown = 0, steps = 0;

        void reset (double rate, double seconds) noexcept;
        void setTarget (float newTarget) noexcept;
        bool isSmoothing() const noexcept { return countdown > 0; }

        float next() noexcept
        {
            if (countdown <= 0)
                return target;

            if (--countdown > 0)
                current += step;
            else
                current = target;

            return current;
        }
    };

    struct SpanSetup;

    // Per-sample values of one run of the render, worked out ahead of the sample loop. They live
    // on the render's stack, not in the voice: one set stays in the cache for every voice, where
    // a set per voice would not.
    static constexpr int spanLength = 128;
    struct SpanScratch
    {
        std::array<double, spanLength> amplitudes, ratios, increments, positions;
        std::array<float, spanLength> lfoValues, gainsLeft, gainsRight, samplesLeft, samplesRight;
        std::array<juce::uint8, spanLength> sampleFlags;
    };

    int walkPositions (const SpanSetup& setup, SpanScratch& s, int numSamples, bool& ended) noexcept;
    static int steadyRunLength (const SpanSetup& setup, double position, bool looping, int limit) noexcept;
    template <bool pitchPerSample>
    int walkPositionsOf (const SpanSetup& setup, SpanScratch& s, int numSamples, bool& ended) noexcept;
    template <bool stereoData>
    void readSamples (const SpanSetup& setup, SpanScratch& s, float* outLeft, float* outRight,
                      int numSamples) noexcept;
    template <bool stereoData>
    static int crossfadeQuads (const SpanSetup& setup, SpanScratch& s, int firstSample,
                               int numSamples) noexcept;
    void stepPanRamps (const SpanSetup& setup, SpanScratch& s, int numSamples) noexcept;
    void renderBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples,
                      SpanScratch& s);

    double getOutputRate() const noexcept;
    float getTuneFactor (const KavrinoSound& sound) noexcept;
    double ratioFor (const KavrinoSound& sound, double semitones) const noexcept;
    double semitonesFor (const KavrinoSound& sound, int midiNoteNumber) const noexcept;
    double bendFactorFor (int pitchWheel) const noexcept;
    void restartEnvelope (const KavrinoSound& sound) noexcept;
    void pushHeldKey (int midiNoteNumber) noexcept;

    bool legatoMode = false;
    bool keyHeld = false;
    std::array<int, 128> heldKeys{};
    int numHeldKeys = 0;
    int lastNote = -1;
    double pitchBendRange = 0.0;
    double glideTime = 0.0;
    int lfoType = 0;
    float lfoRate = 1.0f;
    float lfoDepth = 0.0f;
    int lfoRouting = lfoToNothing;
    int playMode = polyMode;
    bool stopping = false;
    // A reference of the voice's own: a sound retired by a reload stays alive until the
    // voice lets go of it (the retired list frees it only once it holds the last one).
    juce::ReferenceCountedObjectPtr<KavrinoSound> currentSound;
    PendingNote pendingNote;
    bool noteIsLegato = false;
    VoiceEnvelope envelope;
    LFO lfo;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> pitchRatio{ 1.0 };
    juce::SmoothedValue<float> tuneFactor{ 1.0f };
    juce::SmoothedValue<float> gain{ 1.0f };
    GainRamp panLeft, panRight;
    juce::SmoothedValue<float> startPosition{ 0.0f }, endPosition{ 1024.0f };
    juce::SmoothedValue<float> loopStartPosition{ 0.0f }, loopEndPosition{ 1024.0f };
    float velocity = 1.0f;
    double smoothingTime = 0.05;
    double gainSmoothingTime = 0.09;
    double bendFactor = 1.0;
    double vibratoDown = 0.0, vibratoUp = 0.0;
    double playPosition = 0.0;
    double modulationWheel = 0.0;
    bool oneShot = false;
    bool inLoop = false;
    double constructionRate = 44100.0;
    int cachedTune = 0;
    float cachedLayerPitch = 0.0f, cachedTuneFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoVoice)
};
