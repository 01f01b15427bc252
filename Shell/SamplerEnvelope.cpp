/*
 * Produces a linear attack, decay, sustain and release envelope, one level per sample. The note
 * calls choose the stage, render moves the level by that stage's rate, and goToNextState picks the
 * following stage when a target is reached. Rates are derived from the parameters and the sample
 * rate, and one that is not positive marks a stage to skip. They must therefore be up to date
 * before a note starts.
 */
#include "SamplerEnvelope.h"

// The attack does not reset the level, so a note restarted while still sounding climbs from where
// it is.
void SamplerEnvelope::noteOn() noexcept
{
    if (attackRate > 0.0f)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0f)
    {
        envelopeVal = 1.0f;
        state = State::decay;
    }
    else
    {
        envelopeVal = parameters.sustain;
        state = State::sustain;
    }
}

void SamplerEnvelope::noteOff() noexcept
{
    if (state == State::idle)
        return;

    if (parameters.release > 0.0f)
    {
        // Based on the current level, so the release takes its full time from wherever it starts:
        // 0.4 over 0.5 s at 48000 Hz falls by 0.4 / 24000 per sample.
        releaseRate = (float) (envelopeVal / (parameters.release * sampleRate));
        state = State::release;
    }
    else
    {
        reset();
    }
}

void SamplerEnvelope::recalculateRates() noexcept
{
    const auto getRate = [] (float distance, float timeInSeconds, double sr)
    { return timeInSeconds > 0.0f ? (float) (distance / (timeInSeconds * sr)) : -1.0f; };

    attackRate = getRate (1.0f, parameters.attack, sampleRate);
    decayRate = getRate (1.0f - parameters.sustain, parameters.decay, sampleRate);
    releaseRate = getRate (parameters.sustain, parameters.release, sampleRate);

    // Leaves a stage that can no longer finish. With a rate of -1 an attack would fall away from 1
    // and a decay would rise away from the sustain level.
    if ((state == State::attack && attackRate <= 0.0f) ||
        (state == State::decay && (decayRate <= 0.0f || envelopeVal <= parameters.sustain)) ||
        (state == State::release && releaseRate <= 0.0f))
        goToNextState();
}

void SamplerEnvelope::goToNextState() noexcept
{
    if (state == State::attack)
        state = decayRate > 0.0f ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}

// Returns how many samples were written. When the envelope ends early, the rest of dest is left
// untouched.
int SamplerEnvelope::render (float* dest, int numSamples) noexcept
{
    int n = 0;

    while (n < numSamples)
    {
        switch (state)
        {
            case State::idle:
                dest[n] = 0.0f;
                // Writes a single zero and stops, so an envelope that is already idle returns 1.
                return n + 1;

            case State::sustain:
                // Read again on each call, so a changed sustain level applies from the next block
                // without a ramp.
                envelopeVal = parameters.sustain;
                juce::FloatVectorOperations::fill (dest + n, envelopeVal, numSamples - n);
                return numSamples;

            case State::attack:
                while (n < numSamples)
                {
                    envelopeVal += attackRate;

                    if (envelopeVal >= 1.0f)
                    {
                        envelopeVal = 1.0f;
                        goToNextState();
                        dest[n++] = envelopeVal;
                        // Leaves only the inner loop; the outer one carries on with the next stage
                        // in the same block. From 0 with a rate of 0.25 the output is 0.25, 0.5,
                        // 0.75, 1.
                        break;
                    }

                    dest[n++] = envelopeVal;
                }
                break;

            case State::decay:
                while (n < numSamples)
                {
                    envelopeVal -= decayRate;

                    if (envelopeVal <= parameters.sustain)
                    {
                        // Clamped because the last step can overshoot the sustain level.
                        envelopeVal = parameters.sustain;
                        goToNextState();
                        dest[n++] = envelopeVal;
                        break;
                    }

                    dest[n++] = envelopeVal;
                }
                break;

            case State::release:
                while (n < numSamples)
                {
                    envelopeVal -= releaseRate;

                    if (envelopeVal <= 0.0f)
                    {
                        reset();
                        dest[n++] = envelopeVal;
                        // Returns at once, so no idle zero is added after the final release
                        // sample.
                        return n;
                    }

                    dest[n++] = envelopeVal;
                }
                break;
        }
    }

    return numSamples;
}
