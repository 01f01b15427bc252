#pragma once

#include "AdvancedEQProcessor.h"
#include "CreativeFXStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <vector>

/**
    The shell's master effect section: a fixed stereo per-sample chain (filter, chorus, phaser,
    delay, reverb, convolution-style reverb, three-band EQ, distortion, drive, compressor,
    master gain, safety limiter), then the creative stage and the visual-EQ modules.

    Threads. The stored values (named like the preset properties) and the stages' design
    values belong to the message thread; the setters convert them and publish what the audio
    thread needs. Scalars cross as atomics; a coefficient set (filter, EQ) is designed on the
    message thread and handed over whole through a lock-free triple buffer, picked up at the
    start of a block; reverb clears and convolution restarts are requests the audio thread
    carries out at its next block. The synced delay time is derived by the block itself from
    the host tempo, so the audio thread never writes a setting. process never allocates and
    never waits; every line is allocated in prepare.
*/
class RuntimeFXChain
{
public:
    RuntimeFXChain();

    //==============================================================================
    /** From prepareToPlay. Allocates the lines and designs every rate-dependent value again
        from the settings in effect (a rate not above 0 designs for 44100). */
    void prepare (double sampleRate, int blockSize);

    /** Audio thread, in place, one or two channels (further channels are only cleaned). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Clears everything that carries audio history. Allocation-free. */
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    //==============================================================================
    // Settings (message thread). Each clamps, stores and pushes to its stage.
    void setDelayTime (float ms);
    void setDelayFeedback (float percent);
    void setDelayMix (float percent);
    void setDelayDivision (int division);
    void setReverbSize (float percent);
    void setReverbDamping (float percent);
    void setReverbMix (float percent);
    void setChorusRate (float hz);
    void setChorusDepth (float percent);
    void setChorusMix (float percent);
    void setPhaserMix (float percent);
    void setPhaserRate (float hz);
    void setPhaserDepth (float percent);
    void setPhaserFeedback (float percent);
    void setPhaserCenterFrequency (float hz);
    void setEQLowGain (float dB);
    void setEQMidGain (float dB);
    void setEQHighGain (float dB);
    void setEQLowFrequency (float hz);
    void setEQMidFrequency (float hz);
    void setEQHighFrequency (float hz);
    void setEQLowQ (float q);
    void setEQMidQ (float q);
    void setEQHighQ (float q);
    void setCompressorThreshold (float dB);
    void setCompressorRatio (float ratio);
    void setCompressorAttack (float ms);
    void setCompressorRelease (float ms);
    void setCompressorMakeup (float dB);
    void setCompressorMix (float percent);
    /** Soft knee width in dB (0 = hard knee), clamped 0..24. */
    void setCompressorKnee (float dB);
    void setDistortionInputGain (float dB);
    void setDistortionOutputGain (float dB);
    void setDistortionFilterGain (float percent);
    void setMasterGainDb (float dB);
    float getMasterGainDb() const noexcept;

    /** Stored `driveOnOff` / `drive` / `limiterOnOff` together with the stage's copy the
        audio thread reads (write the stored values only through these). `drive` is kept as
        the program stores it, 0 .. maxStoredDrive; the stage drives by its share of that range. */
    void setDriveOnOff (bool shouldBeOn);
    void setDrive (float storedDrive);
    static constexpr float maxStoredDrive = 24.0f;
    /** The stage's amount, in percent, for a stored `drive`. */
    static float driveAmountPercent (float storedDrive) noexcept;
    void setLimiterOnOff (bool shouldBeOn);

    void setBitcrusherMix (float percent);
    void setBitcrusherBits (float bits);
    void setBitcrusherDownsample (float factor);
    void setRingModMix (float percent);
    void setRingModFrequency (float hz);
    void setRingModDepth (float percent);
    void setStereoWidth (float percent);
    void setMonoBassHz (float hz);
    void setShimmerMix (float percent);
    void setShimmerSize (float percent);
    void setShimmerFeedback (float percent);
    void setGranularMix (float percent);
    void setGranularSize (float ms);
    void setGranularTexture (float percent);
    void setGranularFreeze (float percent);
    void setGranularDensity (float percent);
    void setGranularSpray (float percent);
    void setGranularDirection (int direction);
    void setGranularPitch (float semitones);
    void setGranularSpread (float percent);
    void setGranularFeedback (float percent);
    void setGranularMotionRate (float rate);
    void setGranularMotionDepth (float percent);

    //==============================================================================
    // Stage updates shared by the setters (message thread).

    /** Synced: 60000 / max (tempo, 1) x division length, 1..2000 ms; else `delayTimeMSec`.
        Pushes that time with `delayFeedbackPct` and `delayMix` to the delay stage. */
    void updateDelayTime();
    /** Designs the filter from `filterStage` (type, cutoff, slope) and publishes it. */
    void updateFilterCoefficients();
    /** Designs the three peaking bands (Q clamped 0.1..10) and publishes them. */
    void updateEQCoefficients (float lowFrequency, float lowGain, float lowQ, float midFrequency,
                               float midGain, float midQ, float highFrequency, float highGain, float highQ);
    void setConvolutionReverb (int impulseIndex, float mixPercent);
    /** The impulse (0..4) or the mix alone, the other as stored. */
    void setConvolutionImpulse (int impulseIndex) { setConvolutionReverb (impulseIndex, convReverbMix); }
    void setConvolutionMix (float mixPercent) { setConvolutionReverb (convReverbIR, mixPercent); }

    /** The host tempo (any thread; block processing stores it). Values not above 0 are
        ignored. A synced delay follows it from the next block on. */
    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept { return tempo.load (std::memory_order_relaxed); }

    /** The delay time the stage is set to, in ms, at the current tempo when synced. */
    float getEffectiveDelayTimeMs() const noexcept;

    /** Length in quarter notes of a delay division (clamped 0..14). */
    static double delayDivisionLength (int division) noexcept;

    //==============================================================================
    // Presets (message thread).

    /** Reads every effect property of a preset (missing ones take their defaults), sets all
        stored values and stages, keeps a deep copy in `fxState` and refreshes the visual EQ. */
    void applyPresetSettings (const juce::ValueTree& preset);
    /** Hands every stored granular and creative value to the creative stage. */
    void applyCreativeSettings();
    /** Brings the visual-EQ modules up to date from `fxState` (its own source file). */
    void syncVisualEQ();

    /** The chain's copy of the preset in effect, for the visual EQ ("PRESET" type). */
    juce::ValueTree fxState;

    //==============================================================================
    // Stored values, message thread only (control routing writes some directly and then
    // calls the stage update; the audio thread never reads them).
    float filterCutoff = 1000.0f;
    int filterType = 0;
    int filterSlope = 0;

    float delayTimeMSec = 500.0f;
    float delayFeedbackPct = 25.0f;
    float delayMix = 0.0f;
    bool delaySync = false;
    int delayDivision = 4;

    float reverbSize = 50.0f, reverbDamping = 20.0f, reverbMix = 0.0f;
    float chorusRate = 0.25f, chorusDepth = 50.0f, chorusMix = 0.0f;
    float phaserMix = 0.0f, phaserRate = 0.25f, phaserDepth = 50.0f, phaserFeedback = 0.0f,
          phaserCenterFreq = 1000.0f;

    float eqLowFc = 125.0f, eqMidFc = 1000.0f, eqHighFc = 8000.0f;
    float eqLowGain = 0.0f, eqMidGain = 0.0f, eqHighGain = 0.0f;
    float eqLowQ = 0.707f, eqMidQ = 0.707f, eqHighQ = 0.707f;

    float compressorThreshold = -20.0f, compressorRatio = 1.0f, compressorAttack = 15.0f,
          compressorRelease = 50.0f, compressorMakeup = 0.0f, compressorMix = 0.0f;
    float compressorKnee = 0.0f;

    float distInputGain = 0.0f, distOutputGain = 0.0f, distFilterGain = 0.0f;
    /** The distortion stage's mix: a preset's gains switch it fully on; the control sets it. */
    float distortionMixPercent = 0.0f;

    int convReverbIR = 0;
    float convReverbMix = 0.0f;

    bool driveOnOff = false;
    float drive = 0.0f;
    bool limiterOnOff = false;

    float bitcrusherMix = 0.0f, bitcrusherBits = 8.0f, bitcrusherDownsample = 4.0f;
    float ringModMix = 0.0f, ringModFrequency = 30.0f, ringModDepth = 0.0f;
    float stereoWidth = 100.0f, monoBassHz = 0.0f;
    float shimmerMix = 0.0f, shimmerSize = 60.0f, shimmerFeedback = 35.0f;

    float granularMix = 0.0f, granularSizeMs = defaultGranularSizeMs, granularTexture = 35.0f,
          granularFreeze = 0.0f, granularDensity = 35.0f, granularSpray = 0.0f;
    int granularDirection = 0;
    float granularPitch = 0.0f, granularSpread = 50.0f, granularFeedback = 0.0f, granularMotionRate = 0.35f,
          granularMotionDepth = 0.0f;

    //==============================================================================
    // Stages.

    /** b0, b1, b2, a1, a2 (a0 normalised away). Identity by default. */
    struct BiquadCoefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct BiquadState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        float process (const BiquadCoefficients& c, float x) noexcept
        {
            const auto y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return (float) y;
        }
        void clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }
    };

    /** A value written whole by one producer (message thread) and taken up by one consumer
        (audio thread) without either waiting. */
    template <typename T> class HandOver
    {
    public:
        HandOver() = default;
        void publish (const T& value) noexcept
        {
            slots[(size_t) back] = value;
            back = state.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
        }
        /** Consumer: the newest published value. */
        const T& take() noexcept
        {
            if ((state.load (std::memory_order_relaxed) & freshBit) != 0)
                front = state.exchange (front, std::memory_order_acq_rel) & indexMask;
            return slots[(size_t) front];
        }

    private:
        static constexpr int freshBit = 4, indexMask = 3;
        std::array<T, 3> slots{};
        std::atomic<int> state{ 1 };
        int back = 0, front = 2;
    };

    struct FilterDesign
    {
        bool enabled = false;
        int sections = 1;
        BiquadCoefficients coefficients;
    };

    struct FilterStage
    {
        static constexpr int maxSections = 4;
        // Design values (message thread); updateFilterCoefficients publishes them.
        int type = 0;
        float cutoff = 1000.0f;
        int slope = 0;
        double sampleRate = 44100.0;
        FilterDesign design; // last published, message thread
        HandOver<FilterDesign> published;
        // Audio thread.
        std::array<std::array<BiquadState, maxSections>, 2> states{};
        void resetStates() noexcept;
    };

    struct ChorusUnit
    {
        double sampleRate = 44100.0;
        std::vector<float> line;
        int writeIndex = 0;
        double phase = 0.0;
        /** sin and cos of 2 pi x phase, turned sample by sample while both copies run in step. */
        double sweepSine = 0.0, sweepCosine = 1.0;
        std::atomic<float> rate{ 0.25f }, depth{ 0.5f }, mix{ 0.0f };
        float processSample (float in, float rateHz, float depthFraction, float mixFraction) noexcept;
        void clear() noexcept;

        /** One block's sweep, which both copies share while they run in step. */
        struct Sweep
        {
            double increment = 0.0, stepSine = 0.0, stepCosine = 1.0, samplesPerMs = 44.1, swingMs = 0.0;
            float mix = 0.0f;
        };
        /** True when the other copy holds the same line length, phase and write index, so that with
            the same settings one sweep serves both (the setters always set both alike). */
        bool runsInStepWith (const ChorusUnit& other) const noexcept;
        /** Starts a block: the sweep's step, and sin and cos anchored at the phase again. */
        Sweep startSweep (float rateHz, float depthFraction, float mixFraction) noexcept;
        /** Both copies by one frame of the sweep (left holds the phase they share). */
        static void processPair (ChorusUnit& left, ChorusUnit& right, float& l, float& r,
                                 const Sweep& sweep) noexcept;
    };

    struct PhaserStage
    {
        double sampleRate = 44100.0;
        struct AllPass
        {
            float a = 0.0f, state = 0.0f;
        };
        std::array<AllPass, 4> stages{};
        float lastOutput = 0.0f;
        double phase = 0.0;
        std::atomic<float> rate{ 0.25f }, depth{ 0.5f }, feedback{ 0.0f }, centre{ 1000.0f }, mix{ 0.0f };
        /** rate Hz, depth %, feedback %, centre Hz, mix % (message thread). */
        void setParameters (float rateHz, float depthPercent, float feedbackPercent, float centreHz,
                            float mixPercent) noexcept;
        /** The swept frequency for a sweep position 0..1, kept inside 20..20000 Hz. */
        static float sweptFrequency (float centreHz, float depthFraction, float q) noexcept;
        float processSample (float in) noexcept;
        void clear() noexcept;

        /** One block's settings, read once; both copies share them while they run in step. */
        struct Settings
        {
            float rate = 0.25f, depth = 0.5f, feedback = 0.0f, centre = 1000.0f, mix = 0.0f;
            double increment = 0.0; // phase step, radians a sample
            bool operator== (const Settings& o) const noexcept
            {
                return rate == o.rate && depth == o.depth && feedback == o.feedback && centre == o.centre &&
                       mix == o.mix && increment == o.increment;
            }
        };
        Settings readSettings() const noexcept;
        /** The all-pass coefficient at the current phase; then the phase advances. */
        float nextCoefficient (const Settings& s) noexcept;
        /** The four all-pass stages with their feedback and the mix, for one coefficient. */
        float processWith (float in, float a, const Settings& s) noexcept;
    };

    struct DelayStage
    {
        static constexpr int lineLength = 88200;
        double sampleRate = 44100.0;
        std::vector<float> left, right;
        int writeIndex = 0;
        int delaySamples = 1; // audio thread, derived at each block start
        // Published by the message thread.
        std::atomic<float> timeMs{ 500.0f }, feedback{ 0.25f }, mix{ 0.0f };
        std::atomic<float> syncBeats{ 0.0f }; // quarter notes while synced, else 0
        /** time ms, feedback %, mix % (message thread). */
        void setParameters (float timeMsIn, float feedbackPercent, float mixPercent) noexcept;
        /** Samples for a time at the stage's rate: trunc, 1 .. line length - 1. */
        int lengthFor (float ms) const noexcept;
        void clear() noexcept;
    };

    struct ReverbStage
    {
        juce::Reverb reverb; // audio thread (prepare and reset aside)
        std::atomic<float> roomSize{ 0.5f }, damping{ 0.2f }, mix{ 0.0f };
        std::atomic<juce::uint32> parameterSerial{ 1 }, clearSerial{ 0 };
        juce::uint32 seenParameters = 0, seenClear = 0;
        float lastSize = 0.5f, lastDamping = 0.2f, lastMix = 0.0f; // message thread
        /** size %, damping %, mix % (message thread). */
        void setParameters (float sizePercent, float dampingPercent, float mixPercent) noexcept;
        void takeUpChanges() noexcept;
    };

    struct ConvolutionStage
    {
        juce::Reverb reverb;
        double sampleRate = 44100.0;
        int impulseIndex = -1; // none chosen yet (message thread)
        std::atomic<float> roomSize{ 0.5f }, mix{ 0.0f };
        std::atomic<juce::uint32> parameterSerial{ 1 }, restartSerial{ 0 };
        juce::uint32 seenParameters = 0, seenRestart = 0;
        std::atomic<juce::int64> playbackPosition{ 0 };
        void takeUpChanges() noexcept;
    };

    struct EQDesign
    {
        std::array<BiquadCoefficients, 3> bands; // low, mid, high
    };

    struct ThreeBandEQ
    {
        double sampleRate = 44100.0;
        std::array<float, 3> frequency{ 125.0f, 1000.0f, 8000.0f }, gain{}, q{ 0.707f, 0.707f, 0.707f };
        HandOver<EQDesign> published;
        std::array<std::array<BiquadState, 3>, 2> states{}; // audio thread
        void clear() noexcept;
    };

    struct DistortionStage
    {
        std::atomic<float> inputGain{ 1.0f }, outputGain{ 1.0f }, mix{ 0.0f };
        /** input dB, output dB, filter gain % (message thread). */
        void setParameters (float inputDb, float outputDb, float filterGainPercent) noexcept;
    };

    struct DriveStage
    {
        std::atomic<bool> on{ false };
        std::atomic<float> amount{ 0.0f };
    };

    struct CompressorStage
    {
        double sampleRate = 44100.0;
        float attackMs = 15.0f, releaseMs = 50.0f; // kept to design again at a new rate
        std::atomic<float> threshold{ -20.0f }, ratio{ 1.0f }, attackCoefficient{ 0.0f },
            releaseCoefficient{ 0.0f }, makeup{ 1.0f }, mix{ 0.0f }, knee{ 0.0f };
        float envelope = -100.0f; // audio thread
        /** threshold dB, ratio, attack ms, release ms, makeup dB, mix % (message thread). */
        void setParameters (float thresholdDb, float ratioIn, float attack, float release, float makeupDb,
                            float mixPercent) noexcept;
        void updateTimeConstants() noexcept;
    };

    struct Limiter
    {
        std::atomic<bool> enabled{ false };
        double sampleRate = 44100.0;
        float gain = 1.0f;
        float releaseCoefficient = 0.0f;
    };

    FilterStage filterStage;
    std::array<ChorusUnit, 2> chorusUnits;
    std::array<PhaserStage, 2> phaserUnits;
    DelayStage delayStage;
    ReverbStage reverbStage;
    ConvolutionStage convolutionStage;
    ThreeBandEQ eqStage;
    DistortionStage distortionStage;
    DriveStage driveStage;
    CompressorStage compressorStage;
    std::atomic<float> outputGain{ 1.0f };
    Limiter limiter;

    CreativeFXStage creative;
    AdvancedEQProcessor advancedEQ;

    /** The chorus line is long enough for the widest swing at this rate or 192 kHz. */
    static int chorusLineLengthFor (double sampleRate) noexcept;

    static constexpr float limiterCeiling = 0.965f;

private:
    void resetFilterStages() noexcept;
    void prepareChorusLine (ChorusUnit& unit, double rate);
    void processFilterStage (float& left, float& right, const FilterDesign& design) noexcept;
    void processThreeBandEQ (float& left, float& right, const EQDesign& design) noexcept;
    void publishEQ();
    void publishDelayTime();
    void resetAudioState() noexcept;

    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    std::atomic<double> tempo{ 120.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuntimeFXChain)
};
