#pragma once

#include "FXChain.h"
#include "PresetFXParameters.h"

#include <atomic>

/**
    The effects processor's memory of what it last gave its chain, and the rules by which a
    per-block PresetFXParameters record becomes each stage's settings and bypass flag.

    Everything but raiseFullUpdate runs on the audio thread (prepare from the device start,
    while no block runs). update and skipCutoffSteps allocate nothing.
*/
class FXChainUpdater
{
public:
    /** The glide time of the filter cutoff, in seconds. */
    static constexpr double cutoffRampSeconds = 0.125;

    /** The tempo the synchronised delay times are computed from. */
    static constexpr double defaultTempoBpm = 120.0;

    /** The delay divisions' lengths in beats, by "delayDivision" index. */
    static constexpr int numDelayDivisions = 15;

    FXChainUpdater();

    /** The chain part of a preparation: gives the drive stage its curve, resets and prepares
        every stage, bypasses every stage but the output gain, sets that gain to 1 and resets
        the cutoff glide for the rate (its value jumps to its target).
    */
    void prepare (FXChain& chain, const juce::dsp::ProcessSpec& spec);

    /** Consumes the full-update request, then sets stages 0 to 13 from the record, in order. */
    void update (FXChain& chain, double sampleRate, const PresetFXParameters& parameters) noexcept;

    /** Advances the cutoff glide a further number of steps (nothing when not positive). */
    void skipCutoffSteps (int numSteps) noexcept;

    /** Makes the next update redesign the filter and re-target the output gain. Any thread. */
    void raiseFullUpdate() noexcept { needsFullUpdate.store (true); }

    /** Whether a full update is waiting. */
    bool isFullUpdatePending() const noexcept { return needsFullUpdate.load(); }

    /** While set, the output gain stage stays bypassed and the preset gain is only remembered. */
    void setGainOverride (bool shouldOverride) noexcept { gainOverride = shouldOverride; }

    /** Whether the output gain is overridden. */
    bool getGainOverride() const noexcept { return gainOverride; }

    /** The cutoff the filter was last designed for, in Hz (before the stage's own limit). */
    float getLastFilterCutoff() const noexcept { return filterGlide.lastCutoff; }

    /** The slope the filter was last designed for. */
    int getLastFilterSlope() const noexcept { return filterGlide.lastSlope; }

    /** The type the filter was last designed for. */
    int getLastFilterType() const noexcept { return filterGlide.lastType; }

    /** The preset gain last applied or remembered, in dB. */
    float getLastGainDb() const noexcept { return lastGainDb; }

    /** The cutoff glide's current value, in Hz. */
    float getCurrentCutoff() const noexcept { return filterGlide.cutoff.getCurrentValue(); }

    /** How many times the filter has been redesigned since construction. */
    int getNumFilterDesigns() const noexcept { return numFilterDesigns; }

    /** The tempo the synchronised delay times are computed from. */
    double getTempoBpm() const noexcept { return tempoBpm; }

    /** The delay time for a record: the synchronised division at a tempo or the free time,
        limited to 0.1 .. 10000 ms.
    */
    static float delayTimeMs (const PresetFXParameters::Delay& delay, double tempoBpm) noexcept;

    /** 10^(dB/20), and 0 at -100 dB and below. */
    static float decibelsToGain (float decibels) noexcept;

private:
    FXChain::FilterGlide filterGlide;
    float lastGainDb = 0.0f;
    double cutoffRampLength = cutoffRampSeconds;
    double tempoBpm = defaultTempoBpm;
    bool gainOverride = false;
    std::atomic<bool> needsFullUpdate{ false };
    int numFilterDesigns = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXChainUpdater)
};
