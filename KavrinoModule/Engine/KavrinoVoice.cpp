#include "KavrinoVoice.h"

#include <cmath>

namespace
{
constexpr double minimumGlideSeconds = 0.001;
constexpr double shortestLoop = 0.0001;
constexpr float minimumCrossfade = 32.0f;

struct PanGains
{
    float left, right;
};

PanGains panLaw (float p) noexcept
{
    // A NaN or an out-of-range pan must not reach the square roots.
    p = (p > 0.0f) ? juce::jmin (p, 1.0f) : 0.0f;
    return { juce::MathConstants<float>::sqrt2 * std::sqrt (1.0f - p),
             juce::MathConstants<float>::sqrt2 * std::sqrt (p) };
}

float tuneFactorFor (const KavrinoSound& sound) noexcept
{
    const auto& settings = sound.getSettings();
    return std::pow (2.0f, ((float) settings.tune + settings.layerPitch) / 12.0f);
}

/** Linear interpolation that never reads outside the channel. */
float readInterpolated (const float* channel, int numSamples, double position) noexcept
{
    if (! (position > 0.0))
        return channel[0];

    const auto index = (int) position;

    if (index >= numSamples - 1)
        return channel[numSamples - 1];

    const auto frac = (float) (position - (double) index);
    return (1.0f - frac) * channel[index] + frac * channel[index + 1];
}
} // namespace

KavrinoVoice::KavrinoVoice (double sampleRate, int maximumBlockSize)
    : constructionRate (sampleRate > 0.0 ? sampleRate : 44100.0)
{
    setCurrentPlaybackSampleRate (constructionRate);

    lfo.prepare (constructionRate, juce::jmax (1, maximumBlockSize));
    lfo.setType (LfoType::sine);
    lfo.setFrequency (lfoRate, true);

    tuneFactor.reset (constructionRate, smoothingTime);
    gain.reset (constructionRate, gainSmoothingTime);

    for (auto* smoother :
         { &panLeft, &panRight, &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->reset (constructionRate, smoothingTime);
}

KavrinoVoice::~KavrinoVoice() = default;

//==============================================================================
double KavrinoVoice::getOutputRate() const noexcept
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? rate : constructionRate;
}

double KavrinoVoice::semitonesFor (const KavrinoSound& sound, int midiNoteNumber) const noexcept
{
    return (double) ((int) sound.getTranspose() + midiNoteNumber - sound.getRootNote());
}

double KavrinoVoice::ratioFor (const KavrinoSound& sound, double semitones) const noexcept
{
    // A sound without audio has no rate; its note ends on the first block anyway.
    const auto sourceRate = sound.getSourceSampleRate();
    if (! (sourceRate > 0.0))
        return 1.0;

    return std::pow (2.0, semitones / 12.0) * sourceRate / getOutputRate();
}

double KavrinoVoice::bendFactorFor (int pitchWheel) const noexcept
{
    return std::pow (2.0, (double) (pitchWheel - 8192) * pitchBendRange / 98304.0);
}

void KavrinoVoice::restartEnvelope (const KavrinoSound& sound) noexcept
{
    // The envelope counts steps at the sound's own rate while it advances per output sample.
    envelope.reset();
    envelope.setSampleRate (sound.getSourceSampleRate());
}

//==============================================================================
void KavrinoVoice::setLfoType (int newType) noexcept
{
    lfoType = newType;
    lfo.setType ((LfoType) newType);
}

void KavrinoVoice::setLfoRate (float newRateHz) noexcept
{
    lfoRate = newRateHz;
    lfo.setFrequency (newRateHz);
}

//==============================================================================
int KavrinoVoice::getHeldKey (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, numHeldKeys) ? heldKeys[(size_t) position] : -1;
}

void KavrinoVoice::removeHeldKey (int midiNoteNumber) noexcept
{
    for (int i = 0; i < numHeldKeys; ++i)
    {
        if (heldKeys[(size_t) i] == midiNoteNumber)
        {
            for (int j = i + 1; j < numHeldKeys; ++j)
                heldKeys[(size_t) j - 1] = heldKeys[(size_t) j];

            --numHeldKeys;
            return;
        }
    }
}

void KavrinoVoice::pushHeldKey (int midiNoteNumber) noexcept
{
    // Only out-of-range note numbers can fill the list; the oldest key then makes room.
    if (numHeldKeys == (int) heldKeys.size())
        removeHeldKey (heldKeys[0]);

    heldKeys[(size_t) numHeldKeys++] = midiNoteNumber;
}

//==============================================================================
bool KavrinoVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<KavrinoSound*> (sound) != nullptr;
}

bool KavrinoVoice::isVoiceActive() const { return envelope.isActive(); }

void KavrinoVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* sound,
                              int currentPitchWheelPosition)
{
    if (dynamic_cast<KavrinoSound*> (sound) == nullptr)
        return;

    const auto legato = legatoMode && isVoiceActive();

    if (playMode == monoMode || playMode == monoLegatoMode)
    {
        removeHeldKey (midiNoteNumber);
        pushHeldKey (midiNoteNumber);
        lastNote = midiNoteNumber;
        keyHeld = true;
    }

    if (stopping)
    {
        // Starting now would sound on top of the quick release; the render starts it afterwards.
        pendingNote = { midiNoteNumber, noteVelocity, sound, currentPitchWheelPosition, legato, true };
        return;
    }

    beginNote (midiNoteNumber, noteVelocity, sound, currentPitchWheelPosition, legato);
}

void KavrinoVoice::beginNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound* sound,
                              int currentPitchWheelPosition, bool legato)
{
    auto* kavrinoSound = dynamic_cast<KavrinoSound*> (sound);
    if (kavrinoSound == nullptr)
        return;

    const auto legatoOnSameSound = legato && kavrinoSound == currentSound.get();
    currentSound = kavrinoSound;
    stopping = false;
    pendingNote.pending = false;
    pendingNote.sound = nullptr;

    if (! legatoOnSameSound)
        playPosition = 0.0;

    const auto rate = getOutputRate();
    const auto glideSteps =
        (legato && glideTime > minimumGlideSeconds) ? (int) std::floor (glideTime * rate) : 0;
    pitchRatio.setCurrentAndTargetValue (pitchRatio.getTargetValue());
    pitchRatio.reset (glideSteps);

    bendFactor = bendFactorFor (currentPitchWheelPosition);
    const auto semitones = semitonesFor (*kavrinoSound, midiNoteNumber);
    pitchRatio.setTargetValue (ratioFor (*kavrinoSound, semitones) * bendFactor);
    vibratoDown = ratioFor (*kavrinoSound, semitones - 1.0);
    vibratoUp = ratioFor (*kavrinoSound, semitones + 1.0);

    velocity = noteVelocity;

    const auto& settings = kavrinoSound->getSettings();
    gain.setTargetValue (settings.gain);
    gain.reset (rate, gainSmoothingTime);

    tuneFactor.reset (rate, smoothingTime);
    tuneFactor.setCurrentAndTargetValue (tuneFactorFor (*kavrinoSound));

    const auto pan = panLaw (settings.pan);
    panLeft.setTargetValue (pan.left);
    panRight.setTargetValue (pan.right);

    for (auto* smoother :
         { &panLeft, &panRight, &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->reset (rate, smoothingTime);

    if (! legato)
        restartEnvelope (*kavrinoSound);

    envelope.setParameters (kavrinoSound->getEnvelope());
    envelope.setState (VoiceEnvelope::attack);

    inLoop = false;
    noteIsLegato = legato;
    oneShot = settings.oneShot;
    lastNote = midiNoteNumber;
}

void KavrinoVoice::stopNote (float, bool allowTailOff)
{
    if ((playMode == monoMode || playMode == monoLegatoMode) && numHeldKeys > 0)
        return;

    keyHeld = false;

    if (allowTailOff && ! oneShot)
    {
        if (envelope.isActive())
            envelope.setState (VoiceEnvelope::release);
    }
    else if (envelope.isActive())
    {
        // A voice with nothing sounding has nothing to cut: a quick release there would
        // only hold back its next note.
        envelope.setState (VoiceEnvelope::quickRelease);
        stopping = true;
    }
}

void KavrinoVoice::pitchWheelMoved (int newPitchWheelValue)
{
    bendFactor = bendFactorFor (newPitchWheelValue);

    if (isVoiceActive() && currentSound != nullptr)
        pitchRatio.setTargetValue (ratioFor (*currentSound, semitonesFor (*currentSound, lastNote)) *
                                   bendFactor);
}

void KavrinoVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    if (controllerNumber == 1)
        modulationWheel = newControllerValue / 127.0;
}

void KavrinoVoice::returnToNote (int midiNoteNumber)
{
    auto* sound = currentSound != nullptr ? currentSound.get()
                                          : dynamic_cast<KavrinoSound*> (getCurrentlyPlayingSound().get());
    if (sound == nullptr)
        return;

    const auto glideSteps =
        glideTime > minimumGlideSeconds ? (int) std::floor (glideTime * getOutputRate()) : 0;
    pitchRatio.setCurrentAndTargetValue (pitchRatio.getTargetValue());
    pitchRatio.reset (glideSteps);

    const auto semitones = semitonesFor (*sound, midiNoteNumber);
    pitchRatio.setTargetValue (ratioFor (*sound, semitones) * bendFactor);
    vibratoDown = ratioFor (*sound, semitones - 1.0);
    vibratoUp = ratioFor (*sound, semitones + 1.0);
    lastNote = midiNoteNumber;
    noteIsLegato = true;

    if (legatoMode || ! keyHeld)
        return;

    restartEnvelope (*sound);
    envelope.setParameters (sound->getEnvelope());
    envelope.setState (VoiceEnvelope::attack);
    playPosition = 0.0;
}

void KavrinoVoice::resetVoice()
{
    envelope.reset();
    playPosition = 0.0;
    stopping = false;
    inLoop = false;
    keyHeld = false;
    noteIsLegato = false;
    numHeldKeys = 0;
    lastNote = -1;
    currentSound = nullptr;
    clearCurrentNote();
}

//==============================================================================
void KavrinoVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
    {
        if (! pendingNote.pending)
        {
            resetVoice();
            return;
        }

        // The quick release is over: the waiting note plays from this block on.
        beginNote (pendingNote.note, pendingNote.velocity, pendingNote.sound.get(), pendingNote.pitchWheel,
                   pendingNote.legato);
    }

    auto* sound = currentSound != nullptr ? currentSound.get()
                                          : dynamic_cast<KavrinoSound*> (getCurrentlyPlayingSound().get());
    if (sound == nullptr || numSamples <= 0)
        return;

    // A sound without audio has nothing to play: the note ends at once.
    const auto* data = sound->getAudioData();
    if (data == nullptr || data->getNumChannels() < 1 || data->getNumSamples() < 1)
    {
        resetVoice();
        return;
    }

    if (outputBuffer.getNumChannels() < 1)
        return;

    const auto& settings = sound->getSettings();
    gain.setTargetValue (settings.gain);
    tuneFactor.setTargetValue (tuneFactorFor (*sound));
    envelope.setParameters (sound->getEnvelope());
    startPosition.setTargetValue ((float) settings.start);
    endPosition.setTargetValue ((float) settings.end);
    loopStartPosition.setTargetValue ((float) settings.loopStart);
    loopEndPosition.setTargetValue ((float) settings.loopEnd);

    // The positions are constant over a block.
    const auto start = (double) startPosition.getNextValue();
    const auto end = (double) endPosition.getNextValue();
    const auto loopStart = (double) loopStartPosition.getNextValue();
    const auto loopEnd = (double) loopEndPosition.getNextValue();

    for (auto* smoother : { &startPosition, &endPosition, &loopStartPosition, &loopEndPosition })
        smoother->skip (numSamples - 1);

    const auto loopLength = loopEnd - loopStart;
    const auto crossfade = (double) juce::jmax (
        minimumCrossfade, (float) juce::jmin (std::trunc (loopLength * (double) settings.loopFade),
                                              std::trunc (loopLength * 0.5), std::trunc (loopStart - start)));

    const auto rate = getOutputRate();
    const auto fadeInSteps = (int) ((double) settings.fadeIn * rate);
    const auto fadeOutSteps = (int) ((double) settings.fadeOut * rate);

    const auto numData = data->getNumSamples();
    const auto* left = data->getReadPointer (0);
    const auto* right = data->getNumChannels() > 1 ? data->getReadPointer (1) : nullptr;

    auto* outLeft = outputBuffer.getWritePointer (0, startSample);
    auto* outRight =
        outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    for (int n = 0; n < numSamples; ++n)
    {
        if (! envelope.isActive())
        {
            // A note waiting for the quick release starts at the sample the release ends.
            if (pendingNote.pending)
            {
                beginNote (pendingNote.note, pendingNote.velocity, pendingNote.sound.get(),
                           pendingNote.pitchWheel, pendingNote.legato);
                renderNextBlock (outputBuffer, startSample + n, numSamples - n);
            }

            return;
        }

        const auto r = pitchRatio.getNextValue();
        const auto pos = start + playPosition;

        if (! std::isfinite (pos) || pos + r >= (double) numData)
        {
            resetVoice();
            return;
        }

        const auto i = (int) juce::jmax (pos, -1.0e9);

        auto sampleLeft = readInterpolated (left, numData, pos);
        auto sampleRight = right != nullptr ? readInterpolated (right, numData, pos) : sampleLeft;

        if (inLoop && (float) i >= (float) (loopEnd - crossfade))
        {
            // Fade into the window that ends at the loop start, so the wrap lands on the same signal.
            const auto intoFade = crossfade - (loopEnd - pos);
            const auto w = (float) juce::jlimit (0.0, 1.0, intoFade / crossfade);
            const auto mirror = (loopStart - crossfade) + intoFade;
            const auto mirrorLeft = readInterpolated (left, numData, mirror);
            const auto mirrorRight =
                right != nullptr ? readInterpolated (right, numData, mirror) : mirrorLeft;
            sampleLeft = mirrorLeft * w + sampleLeft * (1.0f - w);
            sampleRight = mirrorRight * w + sampleRight * (1.0f - w);
        }

        const auto e = envelope.getNextSample();
        const auto g = gain.getNextValue();
        const auto amplitude = (double) velocity * e * (double) g;

        const auto p =
            lfoRouting == lfoToPan ? (lfo.processSample (0.0f) * lfoDepth + 1.0f) * 0.5f : settings.pan;
        const auto pan = panLaw (p);
        panLeft.setTargetValue (pan.left);
        panRight.setTargetValue (pan.right);
        const auto gainLeft = panLeft.getNextValue();
        const auto gainRight = panRight.getNextValue();

        auto k = 1.0;
        if (fadeInSteps >= 1 && (double) i < start + fadeInSteps && ! inLoop)
            k = ((double) i - start) / fadeInSteps;
        else if (fadeOutSteps > 0 && (double) i >= end - fadeOutSteps && ! inLoop)
            k = 1.0 - ((double) i - (end - fadeOutSteps)) / fadeOutSteps;

        // Past the end position (a loop mode that does not stop there) the fade-out stays silent.
        k = juce::jlimit (0.0, 1.0, k);

        const auto leftOut = (float) ((double) gainLeft * amplitude * (double) sampleLeft * k);
        const auto rightOut = (float) ((double) gainRight * amplitude * (double) sampleRight * k);

        if (outRight != nullptr)
        {
            outLeft[n] += leftOut;
            outRight[n] += rightOut;
        }
        else
        {
            outLeft[n] += (leftOut + rightOut) * 0.5f;
        }

        double increment;
        if (lfoRouting == lfoToPitch)
        {
            const auto lfoValue = (double) lfo.processSample (0.0f);
            const auto m = vibratoDown + (vibratoUp - vibratoDown) *
                                             (lfoValue * (double) lfoDepth * modulationWheel + 1.0) * 0.5;
            increment = (double) tuneFactor.getNextValue() * m;
        }
        else
        {
            increment = (double) tuneFactor.getNextValue() * r;
        }

        playPosition += increment;

        if ((double) i >= end && (settings.loopMode == 0 || oneShot))
        {
            resetVoice();
            return;
        }

        if ((double) i > loopStart && settings.loopMode == 1 && ! oneShot)
        {
            inLoop = true;

            if (start + playPosition >= loopEnd)
            {
                if (loopLength <= shortestLoop)
                {
                    playPosition = loopStart - start;
                }
                else
                {
                    playPosition -= loopLength;

                    // A step longer than the loop wraps by the remainder, not once.
                    if (start + playPosition >= loopEnd)
                        playPosition =
                            loopStart - start + std::fmod (start + playPosition - loopStart, loopLength);
                }
            }
        }
    }
}
