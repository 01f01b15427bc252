#pragma once

#include "Parameters/PresetParameters.h"

/**
    An exponential ADSR envelope with a fifth, quick-release stage, used by the sample voice
    and the synth-layer voice.

    Every stage moves the output by one multiply-add per step towards a target a little past
    the stage's end, so each stage ends after exactly its length in steps. The lengths count
    steps at the envelope's own sample rate; the owner advances it once per output sample.
*/
class VoiceEnvelope
{
public:
    /** The envelope stages, in the order a note passes through them. */
    enum State
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4,
        quickRelease = 5
    };

    VoiceEnvelope();

    /** Sets the rate the stage lengths are counted at; takes effect with the next setParameters. */
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** The rate the stage lengths are counted at. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Sets the attack length in steps (0 or less: the attack ends on its first step). */
    void setAttackSteps (double steps) noexcept;

    /** Sets the decay length in steps. */
    void setDecaySteps (double steps) noexcept;

    /** Sets the release length in steps. */
    void setReleaseSteps (double steps) noexcept;

    /** Sets the quick-release length in steps. */
    void setQuickReleaseSteps (double steps) noexcept;

    /** Sets the sustain level (0..1) and the decay target with it. */
    void setSustainLevel (double level) noexcept;

    /** Copies the record and derives every stage from it at the envelope's sample rate;
        the quick release always lasts 5 ms.
    */
    void setParameters (const EnvelopeParameters& newParameters) noexcept;

    /** The record last passed to setParameters. */
    const EnvelopeParameters& getParameters() const noexcept { return parameters; }

    /** Advances one step and returns the new output. */
    double getNextSample() noexcept;

    /** Advances up to numSamples steps, as many calls of getNextSample would, writing each
        output. Stops after the step that reaches idle (and at once when idle); returns the
        number of steps taken.
    */
    int process (double* destination, int numSamples) noexcept;

    /** The present stage (see State). */
    int getState() const noexcept { return state; }

    /** Moves to a stage without touching the output. */
    void setState (int newState) noexcept { state = newState; }

    /** The present output level. */
    double getOutput() const noexcept { return output; }

    /** Overwrites the output level. */
    void setOutput (double newOutput) noexcept { output = newOutput; }

    /** True in every stage but idle. */
    bool isActive() const noexcept { return state != idle; }

    /** Back to idle with the output at 0. */
    void reset() noexcept;

    /** The sustain level in use. */
    double getSustainLevel() const noexcept { return sustainLevel; }

    /** The stage lengths in steps. */
    double getAttackSteps() const noexcept { return attackSteps; }
    double getDecaySteps() const noexcept { return decaySteps; }
    double getReleaseSteps() const noexcept { return releaseSteps; }
    double getQuickReleaseSteps() const noexcept { return quickReleaseSteps; }

    /** The per-step multiplier of a stage of the given length that overshoots its end by ratio. */
    static double calculateCoefficient (double steps, double targetRatio) noexcept;

private:
    double sampleRate = 44100.0;
    int state = idle;
    double output = 0.0;
    double attackSteps = 0.0, decaySteps = 0.0, releaseSteps = 0.0, quickReleaseSteps = 0.0;
    double attackCoefficient = 0.0, decayCoefficient = 0.0, releaseCoefficient = 0.0,
           quickReleaseCoefficient = 0.0;
    double sustainLevel = 1.0;
    double attackTargetRatio = 0.3;
    double decayReleaseTargetRatio = 0.0001;
    double attackBase = 0.0, decayBase = 0.0, releaseBase = 0.0, quickReleaseBase = 0.0;
    EnvelopeParameters parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEnvelope)
};
