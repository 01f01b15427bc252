#pragma once

#include "Parameters/CreativeControlRanges.h"

class PresetParameters;

/**
    The effect settings of one preset, taken once per block by each audio processor and
    handed to its FX chain and to its modulation and creative blocks. A plain value record:
    built on the stack, no allocation. The defaults are those of a record built without a preset.
*/
struct PresetFXParameters
{
    struct Envelope
    {
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
    };

    struct Drive
    {
        bool driveOn = false;
        float driveDb = 0.0f;
    };

    struct Filter
    {
        float filterCutoff = 0.0f; ///< Hz
        int filterType = 0;        ///< 0 none, 1 low-pass, 2 high-pass
        int filterSlope = 0;       ///< 0..3: 12..48 dB/oct
    };

    struct LFO
    {
        float lfoRate = 0.0f;  ///< Hz
        float lfoDepth = 0.0f; ///< proportion
        int lfoType = 0;
        int lfoRouting = 0;
    };

    struct Chorus
    {
        float mix = 0.0f, rateHz = 0.0f, depth = 0.0f;
    };

    struct Phaser
    {
        float mix = 0.0f, rateHz = 0.0f, depth = 0.0f;
        float feedback = 0.0f; ///< -1..1
        float centreHz = 0.0f;
    };

    struct Delay
    {
        float mix = 0.0f;
        float timeMs = 0.0f;
        float feedbackPercent = 0.0f;
        bool sync = false;
        int division = 4;
    };

    struct Reverb
    {
        float mix = 0.0f, size = 0.0f, damping = 0.0f;
    };

    struct Convolution
    {
        int impulseResponse = 0;
        float mixPercent = 0.0f;
    };

    struct ThreeBandEQ
    {
        float lowHz = 125.0f, lowDb = 0.0f, lowQ = 0.707f;
        float midHz = 1000.0f, midDb = 0.0f, midQ = 0.707f;
        float highHz = 8000.0f, highDb = 0.0f, highQ = 0.707f;
    };

    struct TubeDrive
    {
        float inputDb = 0.0f, outputDb = 0.0f;
        float shelfHz = 7000.0f, shelfDb = 0.0f;
    };

    struct Output
    {
        float gainDb = 0.0f;
        bool limiterOn = false;
    };

    struct Compressor
    {
        float thresholdDb = 0.0f, ratio = 0.0f, kneeDb = 0.0f, attackMs = 0.0f;
        float releaseMs = 0.0f, makeupDb = 0.0f, mixPercent = 0.0f;
    };

    struct Flanger
    {
        float mix = 0.0f, rateHz = 0.0f, depth = 0.0f;
        float feedback = 0.0f; ///< -1..1
        float delay = 0.0f;    ///< carried, not used
    };

    struct Tremolo
    {
        float mix = 0.0f, rateHz = 0.0f, depth = 0.0f;
        int waveform = 0;
    };

    struct AutoPan
    {
        float mix = 0.0f, rateHz = 0.0f, depth = 0.0f;
    };

    /** The creative group, limited and scaled (proportions where the property is a percentage). */
    struct Creative
    {
        float bitcrusherMix = 0.0f;
        float bitcrusherBits = 16.0f;
        float bitcrusherDownsample = 1.0f;
        float ringModMix = 0.0f;
        float ringModFrequency = 30.0f;
        float ringModDepth = 0.0f;
        float stereoWidth = 1.0f;
        float monoBassHz = 0.0f;
        float shimmerMix = 0.0f;
        float shimmerSize = 0.6f;
        float shimmerFeedback = 0.35f;
        float granularMix = 0.0f;
        float granularSizeMs = defaultGranularSizeMs;
        float granularTexture = 0.35f;
        float granularFreeze = 0.0f;
        float granularDensity = 0.35f;
        float granularSpray = 0.0f;
        float granularPitch = 0.0f;
        float granularSpread = 0.5f;
        float granularFeedback = 0.0f;
        float granularMotionRate = 0.35f;
        float granularMotionDepth = 0.0f;
        int granularDirection = 0;
    };

    struct SampleEngine
    {
        int arpMode = 0;
        float arpSpeed = 0.0f;
        bool arpEnabled = false;
        bool synthEnabled = false;
    };

    Envelope envelope;
    Drive drive;
    Filter filter;
    LFO lfo;
    Chorus chorus;
    Phaser phaser;
    Delay delay;
    Reverb reverb;
    Convolution convolution;
    ThreeBandEQ eq;
    TubeDrive tube;
    Output output;
    Compressor compressor;
    Flanger flanger;
    Tremolo tremolo;
    AutoPan autoPan;
    Creative creative;
    SampleEngine sampleEngine;

    /** The effects processor's snapshot of a preset: every group but LFO and sample engine.
        A null preset gives the defaults. Lock- and allocation-free: it reads only the preset's
        atomics (the creative group from their mirror), never its tree. */
    static PresetFXParameters fromPreset (const PresetParameters* preset) noexcept;

    /** The sample engine's snapshot of the preset it selected: as fromPreset, plus the LFO and
        sample-engine groups. A null preset gives the defaults. */
    static PresetFXParameters fromPresetForSampler (const PresetParameters* preset) noexcept;
};
