#pragma once

#include "RuntimeFXChain.h"

#include "Engine/DadiSynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/**
    What the preset applier hands to the voices: the oscillator voices' whole setup and the sample
    voices' pitch-bend range.

    The message thread builds a Settings and publishes it; the block takes the newest at its start
    (takeUp) and writes it into the voices, so a control move never stops processing. While no
    block can run (not prepared, or processing suspended) the message thread takes it up itself.
    Neither side waits on the other.
*/
class ShellVoiceSettings
{
public:
    static constexpr int maxOscillators = DadiSynthVoice::reservedOscillators;
    static constexpr int maxModulationSlots = DadiSynthVoice::reservedModulationSlots;

    /** One oscillator as addOscillator takes it. */
    struct Oscillator
    {
        int waveform = 0;
        float level = 1.0f, detune = 0.0f, pulseWidth = 0.5f, pan = 0.0f, shape = 0.0f;
    };

    /** One modulation slot. */
    struct Slot
    {
        int shape = 0;
        float rate = 0.0f, depth = 0.0f;
        int routing = 0;
    };

    /** The applier's result for every oscillator voice. */
    struct Settings
    {
        // Used when the preset has no oscillator modules.
        int waveform = 0;
        float pulseWidth = 0.5f, phase = 0.0f, detune = 0.0f;
        int unisonVoices = 1;
        float spread = 0.0f;
        int numOscillators = 0;
        std::array<Oscillator, maxOscillators> oscillators{};

        // The default slot is used when the preset has no LFO modules.
        Slot defaultSlot;
        int numSlots = 0;
        std::array<Slot, maxModulationSlots> slots{};

        float pan = 0.0f, gain = 1.0f;
        float attack = 0.01f, decay = 0.1f, sustain = 1.0f, release = 0.1f;
        int filterType = 0;
        float filterCutoff = 20000.0f;
        int filterSlope = 0;
        float drive = 0.0f;
        int mode = 1;
        float glide = 0.0f;

        /** Whether the oscillator and slot lists (and their defaults) are the same. */
        bool sameOscillators (const Settings& other) const noexcept;
    };

    ShellVoiceSettings() = default;

    /** Message thread: the settings every oscillator voice takes at the next takeUp. */
    void publish (const Settings& settings) noexcept;
    /** Any thread: the sample voices' pitch-bend range from the next takeUp. */
    void setPitchBendRange (int semitones) noexcept { pitchBendRange.store (semitones); }

    /** The block's start (or the message thread while no block can run): writes what was
        published since the last call into the voices. Never allocates. */
    void takeUp (juce::Synthesiser& synthesiser) noexcept;

    /** How many published settings have reached the voices (for tests and the editor). */
    juce::uint32 getAppliedSerial() const noexcept { return appliedSerial.load(); }
    juce::uint32 getPublishedSerial() const noexcept { return publishedSerial; }

    /** Writes settings into one voice; the oscillator lists are rebuilt only when asked. */
    static void applyTo (DadiSynthVoice& voice, const Settings& settings, bool rebuildOscillators) noexcept;

private:
    struct Published
    {
        juce::uint32 serial = 0;
        Settings settings;
    };

    RuntimeFXChain::HandOver<Published> handOver;
    juce::uint32 publishedSerial = 0; // message thread

    // The consumer's side.
    std::atomic<juce::uint32> appliedSerial{ 0 };
    Settings applied;
    bool anyApplied = false;
    std::atomic<int> pitchBendRange{ 2 };
    int appliedPitchBendRange = 2; // the sample voices' own default

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShellVoiceSettings)
};
