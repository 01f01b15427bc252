#pragma once

#include "EnsembleChorusVoice.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/**
    The four-voice ensemble chorus of the FX chain's chorus stage: pair A (voices 0 and 1) and
    pair B (voices 2 and 3), each voice followed by a DC blocker. The output adds 1.4 times the
    ensemble signal to the input.

    Voices, built for a rate fs:
    0 left (A): starts at +1, 0.5 Hz, 7 ms; 1 right (A): -1, 0.5 Hz, 12 ms;
    2 left (B): -1, 0.83 Hz, 8 ms; 3 right (B): +1, 0.83 Hz, 7 ms.
*/
class EnsembleChorus
{
public:
    /** Builds the four voices for the rate. Allocates. Pair A starts enabled, pair B disabled. */
    explicit EnsembleChorus (double sampleRate);

    /** Re-creates the four voices for a new rate and clears the DC blockers. Allocates: call it
        while preparing, never from the audio thread. */
    void rebuildVoices (double sampleRate);

    /** Gives every voice the rate (Hz) and depth (kept within 0..1 by the voices). */
    void setRateAndDepth (float rateHz, float depth) noexcept;

    /** Processes one stereo sample pair in place: left += 1.4 b, right += 1.4 a. */
    void processStereo (float& left, float& right) noexcept;

    /** Processes one mono sample through both chains; returns x + 1.4 times the left result. */
    float processMono (float x) noexcept;

    /** Switches voices 0 and 1 on or off. */
    void setPairAEnabled (bool shouldBeEnabled) noexcept { pairAEnabled = shouldBeEnabled; }

    /** Switches voices 2 and 3 on or off. */
    void setPairBEnabled (bool shouldBeEnabled) noexcept { pairBEnabled = shouldBeEnabled; }

    /** True when voices 0 and 1 run. */
    bool isPairAEnabled() const noexcept { return pairAEnabled; }

    /** True when voices 2 and 3 run. */
    bool isPairBEnabled() const noexcept { return pairBEnabled; }

    /** One of the four voices (index 0..3). */
    const EnsembleChorusVoice& getVoice (int index) const noexcept { return *voices[(size_t) index]; }

    /** The number of voices: 4. */
    static constexpr int numVoices = 4;

private:
    /** y = in - previous in + 0.995 previous out. */
    struct DCBlocker
    {
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
        float lastOutput = 0.0f;

        float process (float in) noexcept;
    };

    std::array<std::unique_ptr<EnsembleChorusVoice>, numVoices> voices;
    std::array<DCBlocker, numVoices> dcBlockers;
    bool pairAEnabled = true;
    bool pairBEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnsembleChorus)
};
