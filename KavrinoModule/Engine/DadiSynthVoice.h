#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The synth engine's single sound: it applies to every note and every channel. */
class DadiSynthSound : public juce::SynthesiserSound
{
public:
    DadiSynthSound() = default;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadiSynthSound)
};

/**
    The oscillator voice of the synth engine.

    Up to eight unison oscillators (or more, one set per layer module), each a band-limited sine,
    saw, pulse or triangle that can morph into the next waveform; modulation slots with
    per-oscillator targeting; a modulation-wheel vibrato; glide with mono, poly and mono-legato
    play; a linear ADSR; and a one-pole filter cascade with drive.

    Setters are called by the owner between blocks; rendering never allocates, as the lists
    are reserved up front.
*/
class DadiSynthVoice : public juce::SynthesiserVoice
{
public:
    /** Oscillators and slots the voice makes room for before it renders. */
    static constexpr int reservedOscillators = 64;
    static constexpr int reservedModulationSlots = 32;

    /** One oscillator of the voice. */
    struct Oscillator
    {
        int waveform = 0; ///< 0 sine, 1 saw, 2 pulse, 3 triangle
        float level = 1.0f;
        float detune = 0.0f;      ///< cents
        float pulseWidth = 0.5f;  ///< 0.01..0.99
        float shapeOffset = 0.0f; ///< 0..1, added to the waveform index
        float pan = 0.0f;         ///< smoothed, -1..1
        float panTarget = 0.0f;   ///< -1..1
        double phase = 0.0;       ///< cycles, 0..1
        int group = -1;           ///< -1 is matched by every slot
        double detuneRatio = 1.0; ///< 2^(detune / 1200), refreshed at each block
    };

    /** One modulation slot: a shape running at a rate, routed to a destination. */
    struct ModulationSlot
    {
        int shape = 0;       ///< 0..7, see ModulationShape
        float rate = 0.0f;   ///< Hz
        float depth = 0.0f;  ///< 0..1
        int destination = 0; ///< see ModulationDestination
        float phase = 0.0f;  ///< 0..1
        int group = -1;      ///< -1 acts on all oscillators
    };

    enum ModulationShape
    {
        shapeSine = 0,
        shapeSaw,
        shapeSquare,
        shapeTriangle,
        shapeRandom,
        shapeNoise,
        shapeSampleAndHold,
        shapeSineAndSaw
    };

    enum ModulationDestination
    {
        destinationNone = 0,
        destinationPitch,
        destinationPan,
        destinationFilter,
        destinationVolume,
        destinationPWM,
        destinationOscMix,
        destinationRingMod
    };

    enum PlayMode
    {
        playModeMono = 0,
        playModePoly = 1,
        playModeMonoLegato = 2
    };

    enum FilterType
    {
        filterNone = 0,
        filterLowPass = 1,
        filterHighPass = 2
    };

    DadiSynthVoice();
    ~DadiSynthVoice() override = default;

    //==============================================================================
    /** True for a DadiSynthSound. */
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    /** Stores the wheel position for the pitch bend. */
    void pitchWheelMoved (int newPitchWheelValue) override;
    /** Controller 1 is the modulation wheel; others are ignored. */
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void aftertouchChanged (int) override {}
    void channelPressureChanged (int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    /** Stores the rate and recomputes the glide coefficient. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    //==============================================================================
    /** Appends an oscillator; a negative shape takes the voice's default shape offset (phase). */
    void addOscillator (int waveform, float level, float detuneCents, float pulseWidth, float pan,
                        float shape, int group);
    /** Changes an existing oscillator; indices outside the list are ignored. */
    void setOscillator (int index, int waveform, float level, float detuneCents, float pulseWidth, float pan,
                        float shape);
    /** Empties the oscillator and the modulation-slot lists. */
    void clearOscillators();
    /** Sets the waveform (0..3) of the voice and of every oscillator. */
    void setWaveform (int newWaveform);
    /** Sets the pulse width (0.01..0.99) of the voice and of every oscillator. */
    void setPulseWidth (float newPulseWidth);
    /** Sets the default shape offset; values above 1 are degrees. */
    void setPhase (float newPhase);
    /** Sets the voice detune in cents and re-spreads the unison. */
    void setDetune (float newDetuneCents);
    /** Sets the unison count (1..8) and spread; rebuilds the oscillators when the count changes. */
    void setUnison (int count, float spread);
    /** Sets the voice pan target, -1..1. */
    void setPan (float newPan);
    /** Sets the filter: type 0 none, 1 low-pass, 2 high-pass; slope index 0..3 gives 1..4 stages. */
    void setFilter (int type, float cutoffHz, int slopeIndex);
    /** Sets the drive, 0..1 (values above 1 are percentages). */
    void setDrive (float newDrive);
    /** Sets the envelope in seconds; a sustain above 1 is a percentage. */
    void setADSR (float attackSeconds, float decaySeconds, float sustain, float releaseSeconds);
    /** Sets the play mode (0 Mono, 1 Poly, 2 Mono Legato) and the glide time in seconds. */
    void setPlayMode (int mode, float glideSeconds);
    /** Appends a modulation slot; a depth above 1 is a percentage. */
    void pushModulationSlot (int shape, float rate, float depth, int destination, int group);
    /** Changes an existing slot; group and phase stay. Indices outside the list are ignored. */
    void setModulationSlot (int index, int shape, float rate, float depth, int destination);
    /** Replaces the slot list by one slot acting on all oscillators. */
    void setModulationSlot (int shape, float rate, float depth, int destination);

    //==============================================================================
    /** Number of oscillators. */
    int getNumOscillators() const noexcept { return (int) oscillators.size(); }
    /** The oscillator at an index (which must be inside the list). */
    const Oscillator& getOscillator (int index) const { return oscillators[(size_t) index]; }
    /** Number of modulation slots. */
    int getNumModulationSlots() const noexcept { return (int) modulationSlots.size(); }
    /** The slot at an index (which must be inside the list). */
    const ModulationSlot& getModulationSlot (int index) const { return modulationSlots[(size_t) index]; }

    int getWaveform() const noexcept { return waveform; }
    float getDetune() const noexcept { return detune; }
    int getUnisonCount() const noexcept { return unisonCount; }
    float getUnisonSpread() const noexcept { return unisonSpread; }
    /** The pan the voice moves to, -1..1. */
    float getPanTarget() const noexcept { return panTarget; }
    int getFilterType() const noexcept { return filterType; }
    int getFilterStages() const noexcept { return filterStages; }
    float getCutoff() const noexcept { return cutoff; }
    float getDrive() const noexcept { return drive; }
    int getPlayMode() const noexcept { return playMode; }
    double getGlideCoefficient() const noexcept { return glideCoefficient; }
    /** The current frequency in cycles per sample. */
    double getCurrentFrequency() const noexcept { return currentFrequency; }
    float getEnvelopeLevel() const noexcept { return envelopeLevel; }
    bool isEnvelopeActive() const noexcept { return envelopeActive; }

    //==============================================================================
    /** Output gain (linear), written by the owner. */
    float gain = 0.5f;
    /** Pitch-bend range in semitones, written by the owner. */
    float pitchBendRange = 2.0f;

private:
    enum class EnvelopeStage
    {
        attack,
        decay,
        sustain
    };

    double getRate() const noexcept { return sampleRate > 0.0 ? sampleRate : 44100.0; }
    void updateGlideCoefficient() noexcept;
    void addDefaultOscillator (int oscWaveform, float oscDetune, float oscPulseWidth);
    float waveValue (int wave, double t, double dt, double width) const noexcept;
    float filterSample (float x, float* state, double g, float driveGain, float driveNorm) const noexcept;
    void startEnvelope() noexcept;
    bool stepEnvelope() noexcept;
    static float shapeValue (int shape, float phase) noexcept;
    static float clampDepth (float depth) noexcept;
    static float offsetFor (int i, int n, float spread) noexcept;

    std::vector<Oscillator> oscillators;
    std::vector<ModulationSlot> modulationSlots;

    int waveform = 0;
    float defaultPulseWidth = 0.5f;
    float detune = 0.0f;
    float defaultShapeOffset = 0.0f;
    int unisonCount = 1;
    float unisonSpread = 0.0f;
    float pan = 0.0f, panTarget = 0.0f;
    int filterType = filterNone;
    int filterStages = 1;
    float cutoff = 20000.0f;
    float drive = 0.0f;
    double sampleRate = 44100.0;
    float velocityLevel = 1.0f;
    int playMode = playModePoly;
    float glideTime = 0.0f;
    double targetFrequency = 0.0, currentFrequency = 0.0;
    double glideCoefficient = 1.0;
    int pitchWheel = 8192;
    int modWheel = 0;
    float vibratoPhase = 0.0f;
    std::vector<int> heldKeys;
    float envelopeLevel = 0.0f;
    float attackStep = 0.01f, decayStep = 0.003f, sustainLevel = 0.7f, releaseStep = 0.005f;
    bool envelopeActive = false;
    bool keyDown = false;
    EnvelopeStage envelopeStage = EnvelopeStage::attack;
    float filterStateLeft[4] = {};
    float filterStateRight[4] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DadiSynthVoice)
};
