/*
 * Produces an ADSR level by repeating output = coefficient * output + base, with one precomputed
 * pair of numbers per moving stage. The setters derive these pairs from stage lengths in steps;
 * getNextSample and process apply them and have to stay in step with each other. Attack, decay and
 * sustain follow on their own, but release and quick release begin only when the owner calls
 * setState. The output carries over between stages, so a stage starts from whatever level the last
 * one left.
 */
#include "VoiceEnvelope.h"

#include <cmath>

VoiceEnvelope::VoiceEnvelope() { setParameters (parameters); }

double VoiceEnvelope::calculateCoefficient (double steps, double targetRatio) noexcept
{
    if (steps <= 0.0)
        return 0.0;

    // After the given number of steps the distance to the target has shrunk to ratio / (1 + ratio)
    // of what it was. With ratio 0.3 and 100 steps the coefficient is about 0.98544.
    return std::exp (-std::log ((1.0 + targetRatio) / targetRatio) / steps);
}

void VoiceEnvelope::setAttackSteps (double steps) noexcept
{
    attackSteps = steps;
    attackCoefficient = calculateCoefficient (steps, attackTargetRatio);
    // The recurrence settles at base / (1 - coefficient), here 1.3. Starting from 0, the distance
    // of 1.3 shrinks to 0.3 after the attack length, which is just where the output reaches 1.
    attackBase = (1.0 + attackTargetRatio) * (1.0 - attackCoefficient);
}

void VoiceEnvelope::setDecaySteps (double steps) noexcept
{
    decaySteps = steps;
    decayCoefficient = calculateCoefficient (steps, decayReleaseTargetRatio);
    // Aims 0.0001 below the sustain level so that the decay crosses it. The full length belongs to
    // a fall from 1 to 0; a fall from 1 to 0.5 takes about 92 % of the steps.
    decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0 - decayCoefficient);
}

void VoiceEnvelope::setReleaseSteps (double steps) noexcept
{
    releaseSteps = steps;
    releaseCoefficient = calculateCoefficient (steps, decayReleaseTargetRatio);
    // The target lies just below zero. Heading for zero itself, the output would only creep closer
    // and the stage would not end in reasonable time.
    releaseBase = -decayReleaseTargetRatio * (1.0 - releaseCoefficient);
}

void VoiceEnvelope::setQuickReleaseSteps (double steps) noexcept
{
    quickReleaseSteps = steps;
    quickReleaseCoefficient = calculateCoefficient (steps, decayReleaseTargetRatio);
    quickReleaseBase = -decayReleaseTargetRatio * (1.0 - quickReleaseCoefficient);
}

void VoiceEnvelope::setSustainLevel (double level) noexcept
{
    sustainLevel = level;
    // The decay base depends on the sustain level and has to be renewed with it; the coefficient
    // depends on the length alone.
    decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0 - decayCoefficient);
}

void VoiceEnvelope::setParameters (const EnvelopeParameters& newParameters) noexcept
{
    parameters = newParameters;
    setAttackSteps ((double) parameters.attack * sampleRate);
    // Uses the previous sustain level for the decay base; the setSustainLevel call that follows
    // puts in the new one.
    setDecaySteps ((double) parameters.decay * sampleRate);
    setSustainLevel ((double) parameters.sustain);
    setReleaseSteps ((double) parameters.release * sampleRate);
    // At 44100 Hz this is 220.5 steps; fractions are fine because the length only enters a
    // division.
    setQuickReleaseSteps (0.005 * sampleRate);
}

void VoiceEnvelope::reset() noexcept
{
    state = idle;
    output = 0.0;
}

double VoiceEnvelope::getNextSample() noexcept
{
    switch (state)
    {
        case attack:
            output = attackCoefficient * output + attackBase;
            // The target of 1.3 would carry the output past full level, so it is capped before the
            // decay takes over.
            if (output >= 1.0)
            {
                output = 1.0;
                state = decay;
            }
            break;

        case decay:
            output = decayCoefficient * output + decayBase;
            // With a sustain level of 1 the first decay step already falls below it, so the stage
            // ends at once.
            if (output <= sustainLevel)
            {
                output = sustainLevel;
                state = sustain;
            }
            break;

        case release:
            output = releaseCoefficient * output + releaseBase;
            if (output <= 0.0)
            {
                output = 0.0;
                state = idle;
            }
            break;

        case quickRelease:
            output = quickReleaseCoefficient * output + quickReleaseBase;
            if (output <= 0.0)
            {
                output = 0.0;
                state = idle;
            }
            break;

        // Sustain keeps the level it was entered with; a level set meanwhile counts from the next
        // decay on.
        case idle:
        case sustain:
        default:
            break;
    }

    return output;
}

int VoiceEnvelope::process (double* destination, int numSamples) noexcept
{
    // One stage at a time, so the steady stages cost a fill and the moving ones a tight loop.
    int n = 0;

    // Goes round again after each stage change, so an attack and a decay can both end within one
    // call.
    while (n < numSamples)
    {
        switch (state)
        {
            case idle:
                // Nothing from index n on has been written, so the caller may use only the
                // returned number of values.
                return n;

            case attack:
                // The state is tested on each pass because the step that reaches full level is
                // still written here before decay takes over.
                while (n < numSamples && state == attack)
                {
                    output = attackCoefficient * output + attackBase;
                    if (output >= 1.0)
                    {
                        output = 1.0;
                        state = decay;
                    }
                    destination[n++] = output;
                }
                break;

            case decay:
                while (n < numSamples && state == decay)
                {
                    output = decayCoefficient * output + decayBase;
                    if (output <= sustainLevel)
                    {
                        output = sustainLevel;
                        state = sustain;
                    }
                    destination[n++] = output;
                }
                break;

            case release:
            case quickRelease:
            {
                // Chosen once for the whole loop, since a release can change only to idle, which
                // returns.
                const auto coefficient = state == release ? releaseCoefficient : quickReleaseCoefficient;
                const auto base = state == release ? releaseBase : quickReleaseBase;

                while (n < numSamples)
                {
                    output = coefficient * output + base;
                    if (output <= 0.0)
                    {
                        output = 0.0;
                        state = idle;
                        // The closing zero is written and counted: if the tenth of 64 steps
                        // reaches it, the result is 10.
                        destination[n++] = output;
                        return n;
                    }
                    destination[n++] = output;
                }
                break;
            }

            case sustain:
            default:
                // Sustain does not end by itself, so the rest of the block is filled with one
                // level.
                for (; n < numSamples; ++n)
                    destination[n] = output;
                break;
        }
    }

    return n;
}
