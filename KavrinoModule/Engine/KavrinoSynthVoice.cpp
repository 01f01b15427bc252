/*
 * Plays one oscillator tone per note, scaled by the envelope and the note's velocity and added
 * alike to every output channel. startNote sets the pitch and the envelope's stage, and
 * renderNextBlock advances oscillator and envelope once per sample. The voice is given back when
 * the envelope runs out there, or at once by a stopNote without tail-off.
 */
#include "KavrinoSynthVoice.h"

KavrinoSynthVoice::KavrinoSynthVoice()
    : oscillator (std::make_unique<WavetableOscillator>())
{
}

bool KavrinoSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<KavrinoSynthSound*> (sound) != nullptr;
}

void KavrinoSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    // A NaN or infinite velocity becomes 0; otherwise the product in renderNextBlock would carry
    // it into the shared output.
    velocityLevel = std::isfinite (velocity) ? velocity : 0.0f;
    note = midiNoteNumber;
    oscillator->setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber, 440.0));
    oscillator->reset();

    // Attack from wherever the envelope is: a retriggered note does not click back to 0.
    envelope.setState (VoiceEnvelope::attack);
}

void KavrinoSynthVoice::stopNote (float, bool allowTailOff)
{
    if (envelope.isActive())
        envelope.setState (VoiceEnvelope::release);

    if (! allowTailOff)
    {
        clearCurrentNote();
        envelope.reset();
    }
}

void KavrinoSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample,
                                         int numSamples)
{
    if (! isVoiceActive())
        return;

    const auto numChannels = outputBuffer.getNumChannels();

    for (int sample = startSample; sample < startSample + numSamples; ++sample)
    {
        const auto v = oscillator->getNextSample() * (float) envelope.getNextSample() * velocityLevel;

        for (int channel = 0; channel < numChannels; ++channel)
            outputBuffer.addSample (channel, sample, v);

        // The sample that ends the envelope is already mixed in; the rest of the block is left as
        // it was.
        if (! envelope.isActive())
        {
            clearCurrentNote();
            break;
        }
    }
}

void KavrinoSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;
    oscillator->setSampleRate (newRate);

    // The envelope counts its stages at this rate; a rate of 0 would make every stage empty.
    if (newRate > 0.0)
        envelope.setSampleRate (newRate);
}
