#include "SimpleSamplerVoice.h"

#include <cfloat>
#include <cmath>

namespace
{
float clampedEnvelopeValue (const std::atomic<float>* source, float maximum) noexcept
{
    const float v = source->load (std::memory_order_relaxed);
    return std::isfinite (v) ? juce::jlimit (0.0f, maximum, v) : 0.0f;
}

bool ratiosAreEqual (double a, double b) noexcept
{
    const double diff = std::abs (a - b);
    return diff <= DBL_MIN || diff <= DBL_EPSILON * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace

SimpleSamplerVoice::~SimpleSamplerVoice() = default;

bool SimpleSamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SimpleSamplerSound*> (sound) != nullptr;
}

double SimpleSamplerVoice::getPitchRatioForNote (int midiNoteNumber,
                                                 const SimpleSamplerSound& sound) const noexcept
{
    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double ratio = std::pow (2.0, (midiNoteNumber - sound.getRootNote()) / 12.0) *
                         sound.getSourceSampleRate() / outputRate;
    return std::isfinite (ratio) ? ratio : 1.0;
}

void SimpleSamplerVoice::envelopeNoteOn() noexcept
{
    // The rates stay those of the rate stored before; the next block recomputes them.
    if (getSampleRate() > 0.0)
        envelope.setSampleRate (getSampleRate());

    envelope.noteOn();
}

void SimpleSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int wheel)
{
    auto* sound = dynamic_cast<SimpleSamplerSound*> (s);

    if (sound == nullptr)
        return;

    pitchWheelMoved (wheel); // the wheel as it stands now, not the bend of this voice's last note
    playingSound = sound;
    glideLengthSamples = glideSamplesRemaining = 0;
    currentPitchRatio = targetPitchRatio = getPitchRatioForNote (midiNoteNumber, *sound);

    leftGain = rightGain = velocity;
    sourceSamplePosition = 0.0;

    if (envelopeSource.isSet())
        refreshEnvelopeParameters();

    envelopeNoteOn();
}

void SimpleSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        envelope.reset();
        endNote();
        return;
    }

    // A release of 0 leaves the envelope idle; the render frees the voice at its next sample.
    envelope.noteOff();
}

void SimpleSamplerVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchBend = juce::jlimit (-1.0f, 1.0f, (float) (newPitchWheelValue - 8192) / 8192.0f);
}

void SimpleSamplerVoice::setPitchBendRange (int semitones) noexcept
{
    pitchBendRangeSemitones = juce::jlimit (0, maxPitchBendRangeSemitones, semitones);
}

void SimpleSamplerVoice::glideToNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                                      int currentPitchWheelPosition, float glideSeconds, bool retrigger)
{
    auto* sound = dynamic_cast<SimpleSamplerSound*> (s);

    if (sound == nullptr)
        return;

    playingSound = sound;
    pitchWheelMoved (currentPitchWheelPosition);
    leftGain = rightGain = velocity;

    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double seconds = std::isfinite (glideSeconds) ? juce::jmax (0.0, (double) glideSeconds) : 0.0;
    const int g =
        (int) juce::jmin (std::floor (seconds * outputRate), (double) std::numeric_limits<int>::max());

    // A glide still in progress jumps to its end.
    glideSamplesRemaining = 0;
    glideLengthSamples = g;
    currentPitchRatio = targetPitchRatio;

    const double newRatio = getPitchRatioForNote (midiNoteNumber, *sound);

    if (! ratiosAreEqual (newRatio, targetPitchRatio))
    {
        if (g > 0)
        {
            targetPitchRatio = newRatio;
            glideSamplesRemaining = g;
            glideMultiplier =
                std::exp ((std::log (std::abs (newRatio)) - std::log (std::abs (currentPitchRatio))) / g);
        }
        else
        {
            currentPitchRatio = targetPitchRatio = newRatio;
        }
    }

    refreshEnvelopeParameters();

    if (retrigger || ! envelope.isActive())
    {
        sourceSamplePosition = 0.0;
        envelopeNoteOn();
    }
}

void SimpleSamplerVoice::refreshEnvelopeParameters() noexcept
{
    if (envelopeSource.isSet())
    {
        envelopeParameters.attack = clampedEnvelopeValue (envelopeSource.attack, 20.0f);
        envelopeParameters.decay = clampedEnvelopeValue (envelopeSource.decay, 20.0f);
        envelopeParameters.sustain = clampedEnvelopeValue (envelopeSource.sustain, 1.0f);
        envelopeParameters.release = clampedEnvelopeValue (envelopeSource.release, 20.0f);
    }

    envelope.setParameters (envelopeParameters);
}

void SimpleSamplerVoice::endNote() noexcept
{
    // A finished note leaves nothing sounding, so the next note starts its attack from silence.
    envelope.reset();
    clearCurrentNote();
    playingSound = nullptr;
}

void SimpleSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    SimpleSamplerSound* sound = playingSound.get();

    if (sound == nullptr)
        sound = dynamic_cast<SimpleSamplerSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        return;

    refreshEnvelopeParameters();

    const auto& data = *sound->getAudioData();
    const int frames = data.getNumSamples();

    if (frames <= 0 || data.getNumChannels() <= 0)
    {
        endNote();
        return;
    }

    const float* inL = data.getReadPointer (0);
    const float* inR = data.getNumChannels() > 1 ? data.getReadPointer (1) : inL;
    const int lastFrame = frames - 1;

    if (output.getNumChannels() <= 0)
        return;

    float* outL = output.getWritePointer (0, startSample);
    float* outR = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    const double bendFactor = std::pow (2.0, pitchBendRangeSemitones * (double) pitchBend / 12.0);

    const bool looping = ! sound->isLoopDisabled() && sound->getLoopEnd() > sound->getLoopStart();
    // The loop is kept inside the stored frames, so a wrapped position is always readable.
    const double loopStart = juce::jlimit (0, lastFrame, sound->getLoopStart());
    const double loopEnd = juce::jlimit (loopStart + 1.0, (double) frames, (double) sound->getLoopEnd());
    const double loopLength = loopEnd - loopStart;

    for (int n = 0; n < numSamples; ++n)
    {
        const double pos = juce::jlimit (0.0, (double) lastFrame, sourceSamplePosition);
        const int i = (int) pos;
        const float f = (float) (pos - i);
        const int j = juce::jmin (i + 1, lastFrame);

        const float l = (1.0f - f) * inL[i] + f * inL[j];
        const float r = (1.0f - f) * inR[i] + f * inR[j];

        const float pan = juce::jlimit (-1.0f, 1.0f, sound->getPan());
        const float gain = juce::jmax (0.0f, sound->getGain());
        const float leftFactor = pan > 0.0f ? 1.0f - pan : 1.0f;
        const float rightFactor = pan < 0.0f ? 1.0f + pan : 1.0f;

        const float env = envelope.getNextSample();

        const float outLeft = l * env * leftGain * gain * leftFactor;
        const float outRight = r * env * rightGain * gain * rightFactor;

        if (outR != nullptr)
        {
            outL[n] += outLeft;
            outR[n] += outRight;
        }
        else
        {
            outL[n] += (outLeft + outRight) * 0.5f;
        }

        double ratio = targetPitchRatio;

        if (glideSamplesRemaining > 0)
        {
            --glideSamplesRemaining;

            if (glideSamplesRemaining > 0)
                currentPitchRatio *= glideMultiplier;
            else
                currentPitchRatio = targetPitchRatio;

            ratio = currentPitchRatio;
        }

        sourceSamplePosition += ratio * bendFactor;

        if (! std::isfinite (sourceSamplePosition))
        {
            endNote();
            return;
        }

        if (looping)
        {
            // Modulo, not one step back: a step longer than the loop still lands inside it.
            if (sourceSamplePosition >= loopEnd)
                sourceSamplePosition = loopStart + std::fmod (sourceSamplePosition - loopStart, loopLength);
        }
        else if (sourceSamplePosition >= lastFrame)
        {
            endNote();
            return;
        }

        if (! envelope.isActive())
        {
            endNote();
            return;
        }
    }
}
