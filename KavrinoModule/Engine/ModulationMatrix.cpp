/*
 * Gives the sine oscillators and envelopes fixed starting values; the routes stay empty.
 */
#include "ModulationMatrix.h"

#include <cmath>

ModulationMatrix::ModulationMatrix()
{
    const juce::dsp::ProcessSpec lfoSpec{ 48000.0, (juce::uint32) blockSize, 1 };

    for (auto& lfo : lfos)
    {
        lfo.initialise ([] (float x) { return std::sin (x); });
        lfo.prepare (lfoSpec);
        // The true forces the value, so the frequency starts at 440 Hz instead of ramping to it.
        lfo.setFrequency (440.0f, true);
    }

    juce::ADSR::Parameters envelopeParameters;
    envelopeParameters.attack = 0.1f;
    envelopeParameters.decay = 0.1f;
    envelopeParameters.sustain = 1.0f;
    envelopeParameters.release = 0.1f;

    for (auto& envelope : envelopes)
    {
        envelope.setSampleRate (44100.0);
        envelope.setParameters (envelopeParameters);
    }
}
