#pragma once

#include "DSP/ModulatedDelay.h"
#include "PresetFXParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The two blocks of per-sample effects an audio processor runs on its output after its FX
    chain: the modulation block (flanger, tremolo, auto-pan) and the creative block
    (bitcrusher, ring modulator, stereo width with mono bass, shimmer and granular texture).

    Each processor owns one of these and calls processModulationFX and then processCreativeFX
    once per block with its snapshot of the preset. Both work in place on the first two
    channels. Phases, the hold counter and the filter states persist across blocks; a change
    of settings resets none of them.

    prepare allocates; the two blocks run on the audio thread and allocate nothing once the
    texture buffer has been sized by prepare.
*/
class CreativeFX
{
public:
    CreativeFX() = default;

    /** Resets the flanger with the rate, zeroes the phases, positions, hold counter and
        mono-bass states, and sizes the texture buffer to max (numChannels, 2) channels of two
        seconds (reallocating only when a size differs), cleared. The held crush values stay. */
    void prepare (double newSampleRate, int numChannels);

    /** Flanger, tremolo and auto-pan, in place. Does nothing without channels or samples, or
        before prepare; the flanger's settings are applied on every other call. */
    void processModulationFX (juce::AudioBuffer<float>& buffer, const PresetFXParameters& fx);

    /** Bitcrusher, ring modulator, width, shimmer and granular texture, in place. Does nothing
        (and moves no state) when no creative effect is active for this buffer. */
    void processCreativeFX (juce::AudioBuffer<float>& buffer, const PresetFXParameters& fx);

    /** True when the creative block has work to do for a buffer of that many channels. */
    static bool isCreativeFXActive (const PresetFXParameters& fx, int numChannels) noexcept;

    /** The rate given to prepare; 0 before. */
    double getSampleRate() const noexcept { return sampleRate; }

    //==============================================================================
    /** The flanger of the modulation block. */
    KDSP::ModulatedDelay& getFlanger() noexcept { return flanger; }
    /** The tremolo's phase in radians, 0..2 pi. */
    double getTremoloPhase() const noexcept { return tremoloPhase; }
    /** The auto-pan's phase in radians, 0..2 pi. */
    double getAutoPanPhase() const noexcept { return autoPanPhase; }
    /** The ring modulator's phase in radians. */
    double getRingPhase() const noexcept { return ringPhase; }
    /** The granular motion phase in radians. */
    double getGrainMotionPhase() const noexcept { return grainMotionPhase; }
    /** The recorded output the shimmer and granular stages read from. */
    const juce::AudioBuffer<float>& getTextureBuffer() const noexcept { return textureBuffer; }
    /** The texture buffer position written next. */
    int getTextureWritePosition() const noexcept { return textureWritePosition; }
    /** Samples left before the bitcrusher takes its next value. */
    int getCrushHoldCounter() const noexcept { return crushHoldCounter; }

private:
    double sampleRate = 0.0;

    // Modulation block.
    KDSP::ModulatedDelay flanger;
    double tremoloPhase = 0.0;
    double autoPanPhase = 0.0;

    // Creative block.
    juce::AudioBuffer<float> textureBuffer;
    int textureWritePosition = 0;
    int crushHoldCounter = 0;
    float crushHeldLeft = 0.0f;
    float crushHeldRight = 0.0f;
    double ringPhase = 0.0;
    double grainMotionPhase = 0.0;
    float monoBassLowLeft = 0.0f;
    float monoBassLowRight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreativeFX)
};
