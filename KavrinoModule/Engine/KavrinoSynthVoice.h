#pragma once

#include "VoiceEnvelope.h"
#include "WavetableOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The sound of the sample engine's synth layer: it applies to every key and channel. */
class KavrinoSynthSound : public juce::SynthesiserSound
{
public:
    KavrinoSynthSound() = default;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoSynthSound)
};

/**
    The sample engine's synth-layer voice: one wavetable oscillator shaped by a voice envelope.

    The owner writes the envelope's parameters and the oscillator's waveform between blocks.
*/
class KavrinoSynthVoice : public juce::SynthesiserVoice
{
public:
    KavrinoSynthVoice();
    ~KavrinoSynthVoice() override = default;

    /** True for a KavrinoSynthSound. */
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void aftertouchChanged (int) override {}
    void channelPressureChanged (int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    /** Passes the rate to the oscillator and the envelope. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** The oscillator, for the owner to set its waveform. */
    WavetableOscillator& getOscillator() noexcept { return *oscillator; }

    /** The envelope, for the owner to set its parameters. */
    VoiceEnvelope& getEnvelope() noexcept { return envelope; }

    /** The note last started. */
    int getNote() const noexcept { return note; }

private:
    std::unique_ptr<WavetableOscillator> oscillator;
    VoiceEnvelope envelope;
    double sampleRate = 44100.0;
    float velocityLevel = 0.0f;
    int note = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavrinoSynthVoice)
};
