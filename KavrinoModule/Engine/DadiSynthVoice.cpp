/*
 * Plays one synthesiser note: oscillators shaped by modulation slots are panned, scaled by the
 * envelope, optionally filtered and added to the output. The note and wheel callbacks set pitch
 * targets, key state and envelope stage; renderNextBlock turns these into sound and frees the
 * voice once the envelope has run out. Setters limit what presets bring, so the render loop can
 * use it unchecked. Frequencies, envelope steps and the glide coefficient count in samples and
 * hold only for the rate they were computed with. No lock is taken, so setters that rebuild a list
 * must not run during rendering.
 */
#include "DadiSynthVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limits the count in setUnison and sizes its array of saved phases, so the two stay in step.
constexpr int maxUnison = 8;
// One place for each MIDI note number; startNote adds a key once at most and stops at this size,
// so the reserved list never grows.
constexpr int maxHeldKeys = 128;

// Setters take values from presets and hosts: a NaN would spread through the whole voice.
float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

// Cycles per sample, ready to be added to a phase: note 69 at 48000 Hz gives 440 / 48000, about
// 0.00917, and twelve notes higher doubles it.
double noteToCyclesPerSample (int note, double rate) noexcept
{
    return 440.0 * std::exp2 ((note - 69) / 12.0) / rate;
}

// Rounds off a waveform's jump at phase 0 over one sample on either side, and is 0 elsewhere. With
// dt = 0.01, t = 0.005 gives -0.25 and t = 0.995 gives 0.25; callers scale and sign it to fit
// their jump.
double polyBlep (double t, double dt) noexcept
{
    if (dt <= 0.0)
        return 0.0;

    if (t < dt)
    {
        const auto x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }

    if (t > 1.0 - dt)
    {
        const auto x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }

    return 0.0;
}
} // namespace

DadiSynthVoice::DadiSynthVoice()
{
    // Room for every oscillator, slot and key up front, so nothing on the audio thread reallocates.
    oscillators.reserve ((size_t) reservedOscillators);
    modulationSlots.reserve ((size_t) reservedModulationSlots);
    heldKeys.reserve ((size_t) maxHeldKeys);
}

//==============================================================================
bool DadiSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<DadiSynthSound*> (sound) != nullptr;
}

// A voice that still sounds keeps its level and rises from there, as a restart from 0 would click.
void DadiSynthVoice::startEnvelope() noexcept
{
    if (! envelopeActive)
    {
        envelopeActive = true;
        envelopeLevel = 0.0f;
    }

    envelopeStage = EnvelopeStage::attack;
}

// In the mono modes a new key joins heldKeys, and with a glide time a sounding voice only changes
// its target pitch. In all other cases the phases restart and the envelope goes back to attack.
void DadiSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                                int currentPitchWheelPosition)
{
    pitchWheel = currentPitchWheelPosition;

    const auto mono = playMode == playModeMono || playMode == playModeMonoLegato;
    // Has to be read before the new key is stored below, since that alone would make heldKeys
    // non-empty and every mono note look like a legato one.
    const auto sounding = envelopeActive || keyDown || ! heldKeys.empty();

    if (mono && std::find (heldKeys.begin(), heldKeys.end(), midiNoteNumber) == heldKeys.end() &&
        heldKeys.size() < (size_t) maxHeldKeys)
        heldKeys.push_back (midiNoteNumber);

    targetFrequency = noteToCyclesPerSample (midiNoteNumber, getRate());
    velocityLevel = finiteOr (velocity, 0.0f);

    if (mono && sounding && glideTime > 0.0f)
    {
        // Legato: the pitch slides, oscillators and envelope run on.
        if (glideCoefficient >= 1.0)
            currentFrequency = targetFrequency;

        keyDown = true;

        // A held key alone counts as sounding, so the envelope may be idle here and the note would
        // stay silent.
        if (! envelopeActive)
            startEnvelope();

        return;
    }

    currentFrequency = targetFrequency;

    for (auto& osc : oscillators)
        osc.phase = 0.0;

    for (auto& slot : modulationSlots)
        slot.phase = 0.0f;

    vibratoPhase = 0.0f;
    keyDown = true;
    startEnvelope();

    // Clearing the filter memory under a voice that still sounds would make a jump in its output.
    if (! sounding)
    {
        std::fill (std::begin (filterStateLeft), std::end (filterStateLeft), 0.0f);
        std::fill (std::begin (filterStateRight), std::end (filterStateRight), 0.0f);
    }
}

// Takes the released key out of heldKeys. A mono voice with keys left moves to the most recent of
// them; otherwise the release begins, or the voice ends at once without a tail.
void DadiSynthVoice::stopNote (float, bool allowTailOff)
{
    const auto note = getCurrentlyPlayingNote();
    heldKeys.erase (std::remove (heldKeys.begin(), heldKeys.end(), note), heldKeys.end());

    const auto mono = playMode == playModeMono || playMode == playModeMonoLegato;

    if (! mono || heldKeys.empty())
    {
        // From here stepEnvelope lets the level fall, and renderNextBlock clears the note when it
        // reaches 0.
        keyDown = false;

        if (! allowTailOff)
        {
            clearCurrentNote();
            envelopeActive = false;
            envelopeLevel = 0.0f;
            heldKeys.clear();
        }

        return;
    }

    // Keys still held: fall back to the last one.
    targetFrequency = noteToCyclesPerSample (heldKeys.back(), getRate());

    if (glideCoefficient >= 1.0)
        currentFrequency = targetFrequency;
}

void DadiSynthVoice::pitchWheelMoved (int newPitchWheelValue) { pitchWheel = newPitchWheelValue; }

void DadiSynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Controller 1 is the MIDI modulation wheel; renderNextBlock turns it into vibrato.
    if (controllerNumber == 1)
        modWheel = juce::jlimit (0, 127, newControllerValue);
}

void DadiSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;
    // Comes after the new rate is stored, because the coefficient depends on it.
    updateGlideCoefficient();
}

//==============================================================================
float DadiSynthVoice::shapeValue (int shape, float phase) noexcept
{
    const auto x = juce::jlimit (0.0f, 1.0f, phase);

    switch (shape)
    {
        case shapeSine:
            return std::sin (juce::MathConstants<float>::twoPi * x);
        case shapeSaw:
            return 2.0f * x - 1.0f;
        case shapeSquare:
            return x < 0.5f ? 1.0f : -1.0f;
        case shapeTriangle:
            // Climbs from -1 at phase 0 to 1 at 0.5 and falls back, passing 0 at 0.25 and 0.75.
            return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case shapeRandom:
        case shapeNoise:
        case shapeSampleAndHold:
            // These shapes ignore the phase and draw a new value from -1 to 1 on each call.
            return 2.0f * juce::Random::getSystemRandom().nextFloat() - 1.0f;
        case shapeSineAndSaw:
            // Halving the sum of the two shapes keeps the result within -1 to 1.
            return (std::sin (juce::MathConstants<float>::twoPi * x) + 2.0f * x - 1.0f) * 0.5f;
        default:
            return 0.0f;
    }
}

float DadiSynthVoice::waveValue (int wave, double t, double dt, double width) const noexcept
{
    // Bends the phase so that width lands on 0.5: with width 0.25, t = 0.125 becomes 0.25 and t =
    // 0.625 becomes 0.75. The caller keeps width within 0.01 to 0.99, so neither division meets a
    // zero.
    const auto skew = t < width ? t / width * 0.5 : (t - width) / (1.0 - width) * 0.5 + 0.5;

    switch (wave)
    {
        case 0:
            return (float) std::sin (juce::MathConstants<double>::twoPi * t);
        case 1:
            // At t = 0 the raw saw is -1 and the blep -1, so the sample comes out at 0, halfway
            // through the jump.
            return (float) (2.0 * skew - 1.0 - polyBlep (t, dt));
        case 2:
        {
            // Phase since the falling edge at width. That edge takes the blep with the opposite
            // sign to the rising edge at phase 0.
            auto t2 = t - width;
            if (t2 < 0.0)
                t2 += 1.0;

            return (float) ((t < width ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (t2, dt));
        }
        // The folded saw is continuous where the saw jumps: a blep there would dig a full-depth
        // notch into every cycle, so the triangle takes none.
        case 3:
            return (float) (std::abs (2.0 * skew - 1.0) * 2.0 - 1.0);
        default:
            return 0.0f;
    }
}

float DadiSynthVoice::filterSample (float x, float* state, double g, float driveGain,
                                    float driveNorm) const noexcept
{
    // driveNorm is 1 / tanh (driveGain), so an input of 1 still comes out as 1 however hard the
    // curve is driven.
    x = std::tanh (driveGain * x) * driveNorm;

    for (int i = 0; i < filterStages; ++i)
    {
        // Each stage is a one-pole low-pass feeding the next. The high-pass passes on what the
        // low-pass leaves out, and more stages make a steeper slope.
        state[i] += (x - state[i]) * (float) g;
        x = filterType == filterLowPass ? state[i] : x - state[i];
    }

    return x;
}

// Moves the level by one sample and tells whether the envelope still runs. The stages count only
// while keyDown is set; once it is cleared the level falls from wherever it is.
bool DadiSynthVoice::stepEnvelope() noexcept
{
    if (! envelopeActive)
        return false;

    if (keyDown)
    {
        if (envelopeStage == EnvelopeStage::attack)
        {
            envelopeLevel += attackStep;

            if (envelopeLevel >= 1.0f)
            {
                envelopeLevel = 1.0f;
                envelopeStage = EnvelopeStage::decay;
            }
        }
        else if (envelopeStage == EnvelopeStage::decay)
        {
            envelopeLevel -= decayStep;

            // With a sustain of 1 the decay step can be 0; the test includes equality, so the
            // stage still ends at once.
            if (envelopeLevel <= sustainLevel)
            {
                envelopeLevel = sustainLevel;
                envelopeStage = EnvelopeStage::sustain;
            }
        }

        return true;
    }

    // The step is sized for a fall from full level, so a release starting at 0.5 takes half the
    // set time.
    envelopeLevel -= releaseStep;

    if (envelopeLevel <= 0.0f)
    {
        envelopeLevel = 0.0f;
        envelopeActive = false;
    }

    return envelopeActive;
}

void DadiSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    // After clearOscillators the voice would be silent; one oscillator built from the voice's own
    // settings takes over.
    if (oscillators.empty())
        addOscillator (waveform, 1.0f, detune, defaultPulseWidth, 0.0f, defaultShapeOffset, -1);

    const auto r = getRate();

    if (currentFrequency != targetFrequency)
    {
        currentFrequency += (targetFrequency - currentFrequency) * glideCoefficient;

        // The glide covers a fixed share of the remaining gap at each step and would only creep up
        // to its target; this ends it within 0.0001 cycles per sample, 4.8 Hz at 48000 Hz.
        if (std::abs (targetFrequency - currentFrequency) < 0.0001)
            currentFrequency = targetFrequency;
    }

    // The wheel rests at 8192. With a range of 2 semitones, 12288 is half way up and raises the
    // pitch by one semitone, a ratio of about 1.059.
    const auto bend = std::exp2 ((pitchWheel - 8192) / 8192.0 * pitchBendRange / 12.0);
    // Share of the remaining distance the pans cover per sample, for a time constant of 15 ms;
    // about 0.0014 at 48000 Hz.
    const auto smoothing = (float) (1.0 - std::exp (-1.0 / (0.015 * r)));
    const auto wheel = (float) modWheel / 127.0f;
    const auto numChannels = outputBuffer.getNumChannels();

    // Setters store only cents, so the costly power is taken once per block.
    for (auto& osc : oscillators)
        osc.detuneRatio = std::exp2 (osc.detune / 1200.0);

    // Gives the one-pole coefficient for the cutoff moved by power octaves. 1000 Hz at 48000 Hz
    // makes about 0.123; the cutoff stays below 0.45 of the rate and the coefficient below 1.
    auto filterCoefficient = [this, r] (double power)
    {
        const auto fc = juce::jlimit (20.0, 0.45 * r, (double) cutoff * std::exp2 (power));
        return juce::jlimit (0.001, 0.99, 1.0 - std::exp (-juce::MathConstants<double>::twoPi * fc / r));
    };
    const auto unmodulatedG = filterCoefficient (0.0);
    // Runs from 1 to 13, never 0, so the division for driveNorm is defined.
    const auto driveGain = drive * 12.0f + 1.0f;
    const auto driveNorm = 1.0f / std::tanh (driveGain);

    for (int sample = startSample; sample < startSample + numSamples; ++sample)
    {
        pan += (panTarget - pan) * smoothing;

        if (glideCoefficient < 1.0)
            currentFrequency += (targetFrequency - currentFrequency) * glideCoefficient;
        else
            currentFrequency = targetFrequency;

        for (auto& slot : modulationSlots)
        {
            if (slot.rate > 0.0f)
            {
                slot.phase += (float) (slot.rate / r);

                // Removes all whole cycles at once, since a rate above the sample rate would move
                // the phase by more than one.
                if (slot.phase >= 1.0f)
                    slot.phase -= std::floor (slot.phase);
            }
        }

        auto vibrato = 0.0f;

        // A full wheel swings the pitch 2 semitones either way at 5.5 Hz. With the wheel down the
        // vibrato phase stands still.
        if (wheel > 0.0001f)
        {
            vibratoPhase += (float) (5.5 / r);

            if (vibratoPhase >= 1.0f)
                vibratoPhase -= 1.0f;

            vibrato = std::sin (juce::MathConstants<float>::twoPi * vibratoPhase) * wheel * 2.0f;
        }

        // The periodic shapes give one value per sample, so they are evaluated once here; the
        // random ones draw anew at every use.
        float slotValues[reservedModulationSlots];
        const auto numCached = std::min (modulationSlots.size(), (size_t) reservedModulationSlots);

        for (size_t i = 0; i < numCached; ++i)
            slotValues[i] =
                modulationSlots[i].shape >= shapeRandom && modulationSlots[i].shape <= shapeSampleAndHold
                    ? 0.0f
                    : shapeValue (modulationSlots[i].shape, modulationSlots[i].phase);

        auto modulation = [&] (size_t i)
        {
            const auto& slot = modulationSlots[i];
            // The range test relies on the random shapes having consecutive numbers. Slots beyond
            // the cached ones are evaluated on demand as well.
            const auto random = slot.shape >= shapeRandom && slot.shape <= shapeSampleAndHold;
            return (i < numCached && ! random ? slotValues[i] : shapeValue (slot.shape, slot.phase)) *
                   slot.depth;
        };

        // Counted in octaves: a filter slot at full depth peaks at 4, taking a cutoff of 500 Hz to
        // 8000 Hz. Filter and ring slots act on the whole voice, whatever their group.
        double filterPower = 0.0;
        auto ring = 1.0f;
        auto volume = 1.0f;

        for (size_t i = 0; i < modulationSlots.size(); ++i)
        {
            const auto& slot = modulationSlots[i];

            if (slot.destination == destinationFilter)
                filterPower += 4.0 * modulation (i);
            else if (slot.destination == destinationRingMod)
                ring *= juce::jlimit (0.0f, 2.0f, 1.0f + modulation (i));
            else if (slot.destination == destinationVolume && slot.group == -1)
                volume *= juce::jlimit (0.0f, 1.0f, 1.0f + modulation (i));
        }

        auto leftSum = 0.0f;
        auto rightSum = 0.0f;

        for (auto& osc : oscillators)
        {
            osc.pan += (osc.panTarget - osc.pan) * smoothing;

            auto pitch = 0.0f, panMod = 0.0f, oscVolume = 1.0f, pwm = 0.0f, mix = 0.0f;

            for (size_t i = 0; i < modulationSlots.size(); ++i)
            {
                const auto& slot = modulationSlots[i];

                // Group -1 on either side matches everything; otherwise a slot reaches only the
                // oscillators of its own group.
                if (slot.destination <= destinationNone || slot.destination == destinationFilter ||
                    slot.destination == destinationRingMod ||
                    ! (slot.group == osc.group || slot.group == -1 || osc.group == -1))
                    continue;

                const auto m = modulation (i);

                switch (slot.destination)
                {
                    case destinationPitch:
                        pitch += 12.0f * m;
                        break;
                    case destinationPan:
                        panMod += m;
                        break;
                    case destinationVolume:
                        oscVolume *= juce::jlimit (0.0f, 1.0f, 1.0f + m);
                        break;
                    case destinationPWM:
                        pwm += m;
                        break;
                    case destinationOscMix:
                        mix += m;
                        break;
                    default:
                        break;
                }
            }

            const auto semitones = (double) (pitch + vibrato);
            const auto increment = (semitones != 0.0 ? std::exp2 (semitones / 12.0) : 1.0) * osc.detuneRatio *
                                   bend * currentFrequency;
            // Limited for the blep only. The phase moves by the full increment, which is why its
            // wrap uses floor.
            const auto dt = juce::jlimit (0.0, 0.5, increment);
            const auto width = (double) juce::jlimit (0.01f, 0.99f, osc.pulseWidth + pwm);
            // The offset blends towards the next waveform: waveform 1 with 0.25 gives three
            // quarters saw and one quarter pulse. After waveform 3 it wraps round to the sine.
            const auto morph = (double) osc.waveform + juce::jlimit (0.0f, 1.0f, osc.shapeOffset + mix);
            const auto base = std::floor (morph);
            const auto fraction = (float) (morph - base);
            const auto wave = (int) base % 4;

            auto value = waveValue (wave, osc.phase, dt, width);

            if (fraction > 0.0f)
                value += (waveValue ((wave + 1) % 4, osc.phase, dt, width) - value) * fraction;

            value *= osc.level * oscVolume;

            osc.phase += increment;
            osc.phase -= std::floor (osc.phase);

            const auto p = juce::jlimit (-1.0f, 1.0f, panMod + pan + osc.pan);
            // Equal-power panning: the centre gives both sides about 0.707, and the two squared
            // gains add up to 1 at any position.
            leftSum += std::sqrt ((1.0f - p) * 0.5f) * value;
            rightSum += std::sqrt ((1.0f + p) * 0.5f) * value;
        }

        stepEnvelope();

        const auto a = envelopeLevel * velocityLevel * gain * volume * ring;
        auto left = a * leftSum;
        auto right = a * rightSum;

        // The drive sits inside filterSample, so without a filter there is no drive either.
        if (filterType != filterNone)
        {
            // Without filter modulation the block's coefficient is reused, which saves an exp2 and
            // an exp per sample.
            const auto g = filterPower == 0.0 ? unmodulatedG : filterCoefficient (filterPower);
            left = filterSample (left, filterStateLeft, g, driveGain, driveNorm);
            right = filterSample (right, filterStateRight, g, driveGain, driveNorm);
        }

        // Output is added, as the voices of a synthesiser share the buffer. Any layout other than
        // two channels gets the average of both sides in each channel.
        if (numChannels == 2)
        {
            outputBuffer.addSample (0, sample, left);
            outputBuffer.addSample (1, sample, right);
        }
        else
        {
            const auto mono = (left + right) * 0.5f;

            for (int channel = 0; channel < numChannels; ++channel)
                outputBuffer.addSample (channel, sample, mono);
        }

        // Clearing the note frees the voice for reuse; the rest of the block needs nothing more
        // from it.
        if (! envelopeActive)
        {
            clearCurrentNote();
            break;
        }
    }
}

//==============================================================================
void DadiSynthVoice::addOscillator (int oscWaveform, float level, float detuneCents, float pulseWidth,
                                    float oscPan, float shape, int group)
{
    Oscillator osc;
    osc.waveform = juce::jlimit (0, 3, oscWaveform);
    osc.level = finiteOr (level, 0.0f);
    osc.detune = finiteOr (detuneCents, 0.0f);
    osc.pulseWidth = juce::jlimit (0.01f, 0.99f, finiteOr (pulseWidth, 0.5f));
    // A negative shape asks for the voice's default offset, and a non-finite one is turned into
    // that same request.
    shape = finiteOr (shape, -1.0f);
    osc.shapeOffset = shape < 0.0f ? defaultShapeOffset : juce::jmin (shape, 1.0f);
    // Setting the target too makes a new oscillator start in its place instead of sliding there
    // from the centre.
    osc.pan = osc.panTarget = juce::jlimit (-1.0f, 1.0f, finiteOr (oscPan, 0.0f));
    osc.phase = 0.0;
    osc.group = group;
    oscillators.push_back (osc);
}

void DadiSynthVoice::addDefaultOscillator (int oscWaveform, float oscDetune, float oscPulseWidth)
{
    addOscillator (oscWaveform, 1.0f, oscDetune, oscPulseWidth, 0.0f, defaultShapeOffset, -1);
}

void DadiSynthVoice::setOscillator (int index, int oscWaveform, float level, float detuneCents,
                                    float pulseWidth, float oscPan, float shape)
{
    // Later updates leave the phase running and move only the pan target, so a sounding oscillator
    // changes without a restart. Non-finite values keep what was set before.
    if (! juce::isPositiveAndBelow (index, (int) oscillators.size()))
        return;

    auto& osc = oscillators[(size_t) index];
    osc.detune = finiteOr (detuneCents, osc.detune);
    osc.waveform = juce::jlimit (0, 3, oscWaveform);
    osc.level = finiteOr (level, osc.level);
    osc.pulseWidth = juce::jlimit (0.01f, 0.99f, finiteOr (pulseWidth, osc.pulseWidth));
    osc.panTarget = juce::jlimit (-1.0f, 1.0f, finiteOr (oscPan, osc.panTarget));
    osc.shapeOffset = juce::jlimit (0.0f, 1.0f, finiteOr (shape, osc.shapeOffset));
}

void DadiSynthVoice::clearOscillators()
{
    // Clearing a vector keeps its capacity, so refilling up to the reserved sizes allocates
    // nothing.
    oscillators.clear();
    modulationSlots.clear();
}

void DadiSynthVoice::setWaveform (int newWaveform)
{
    if (oscillators.empty())
        addDefaultOscillator (0, 0.0f, 0.5f);

    waveform = juce::jlimit (0, 3, newWaveform);

    for (auto& osc : oscillators)
        osc.waveform = waveform;
}

void DadiSynthVoice::setPulseWidth (float newPulseWidth)
{
    const auto width = juce::jlimit (0.01f, 0.99f, finiteOr (newPulseWidth, defaultPulseWidth));

    if (oscillators.empty())
        addDefaultOscillator (0, 0.0f, width);

    defaultPulseWidth = width;

    for (auto& osc : oscillators)
        osc.pulseWidth = width;
}

void DadiSynthVoice::setPhase (float newPhase)
{
    newPhase = finiteOr (newPhase, 0.0f);

    // Values above 1 are read as degrees, 90 becoming 0.25. The result is the blend towards the
    // next waveform used in rendering; no oscillator's running phase changes.
    if (newPhase > 1.0f)
        newPhase /= 360.0f;

    defaultShapeOffset = juce::jlimit (0.0f, 1.0f, newPhase);

    for (auto& osc : oscillators)
        osc.shapeOffset = defaultShapeOffset;
}

float DadiSynthVoice::offsetFor (int i, int n, float spread) noexcept
{
    // Places n voices evenly from -spread to spread: three voices at 0.5 get -0.5, 0 and 0.5. A
    // single voice stays at 0, avoiding a division by zero.
    return n > 1 ? ((float) i / (float) (n - 1) - 0.5f) * 2.0f * spread : 0.0f;
}

void DadiSynthVoice::setDetune (float newDetuneCents)
{
    newDetuneCents = finiteOr (newDetuneCents, 0.0f);

    if (std::abs (newDetuneCents - detune) < 0.0001f)
        return;

    // Stored before setUnison runs, because that reads it as the centre of the new detunes.
    detune = newDetuneCents;

    if (unisonCount > 1)
    {
        // Rebuild with the present count and spread: force it past setUnison's no-change test.
        const auto count = unisonCount;
        unisonCount = 0;
        setUnison (count, unisonSpread);
    }
    else
    {
        for (auto& osc : oscillators)
            osc.detune = detune;
    }
}

void DadiSynthVoice::setUnison (int count, float spread)
{
    const auto n = juce::jlimit (1, maxUnison, count);
    spread = finiteOr (spread, 0.0f);

    // The count alone is not enough: after clearOscillators a setter may have left a single
    // default oscillator behind while unisonCount still holds the old count.
    const bool sameList = n == unisonCount && oscillators.size() == (size_t) n;

    if (sameList && std::abs (spread - unisonSpread) < 0.001f)
        return;

    if (sameList)
    {
        unisonSpread = spread;

        for (size_t i = 0; i < oscillators.size(); ++i)
        {
            const auto offset = offsetFor ((int) i, n, spread);
            // An offset of 1 is 100 cents, so a spread of 0.5 over three voices gives -50, 0 and
            // 50 around the common detune.
            oscillators[i].detune = offset * 100.0f + detune;
            oscillators[i].panTarget = juce::jlimit (-1.0f, 1.0f, offset);
        }

        return;
    }

    // Keep the running phases, so a rebuild between blocks does not click.
    double savedPhases[maxUnison] = {};
    const auto numSaved = std::min (oscillators.size(), (size_t) maxUnison);

    for (size_t i = 0; i < numSaved; ++i)
        savedPhases[i] = oscillators[i].phase;

    unisonCount = n;
    unisonSpread = spread;
    oscillators.clear();

    // Keeps the power of the sum roughly level as voices are added: four voices play at 0.5 each.
    const auto level = 1.0f / std::sqrt ((float) n);

    for (int i = 0; i < n; ++i)
    {
        const auto offset = offsetFor (i, n, spread);
        addOscillator (waveform, level, offset * 100.0f + detune, defaultPulseWidth, offset,
                       defaultShapeOffset, -1);

        if ((size_t) i < numSaved)
            oscillators.back().phase = savedPhases[i];
    }
}

void DadiSynthVoice::setPan (float newPan)
{
    panTarget = juce::jlimit (-1.0f, 1.0f, finiteOr (newPan, 0.0f));
}

void DadiSynthVoice::setFilter (int type, float cutoffHz, int slopeIndex)
{
    filterType = juce::jlimit (0, 2, type);
    // Slope index 0 to 3 means one to four stages; a negative index means one.
    filterStages = juce::jlimit (1, 4, slopeIndex < 0 ? 1 : slopeIndex + 1);
    cutoff = juce::jlimit (20.0f, 20000.0f, finiteOr (cutoffHz, 20000.0f));
}

void DadiSynthVoice::setDrive (float newDrive)
{
    newDrive = finiteOr (newDrive, 0.0f);

    // Above 1 the value is read as a percentage, so 30 becomes 0.3 while 1 itself is full drive.
    if (newDrive > 1.0f)
        newDrive *= 0.01f;

    drive = juce::jlimit (0.0f, 1.0f, newDrive);
}

void DadiSynthVoice::setADSR (float attackSeconds, float decaySeconds, float sustain, float releaseSeconds)
{
    // The steps below are per sample at this rate, so setADSR has to be called again after the
    // rate changes.
    const auto r = (float) getRate();
    sustain = finiteOr (sustain, 1.0f);

    if (sustain > 1.0f)
        sustain *= 0.01f;

    sustainLevel = juce::jlimit (0.0f, 1.0f, sustain);

    // A time of 0, a negative or a NaN time jumps in one sample.
    attackStep = attackSeconds > 0.0f ? 1.0f / (attackSeconds * r) : 1.0f;
    // Spans only the distance from 1 to the sustain level, so the decay takes its set time
    // whatever the sustain: 0.5 in 0.1 s at 48000 Hz is 0.5 / 4800 per sample.
    decayStep = decaySeconds > 0.0f ? (1.0f - sustainLevel) / (decaySeconds * r) : 1.0f;
    releaseStep = releaseSeconds > 0.0f ? 1.0f / (releaseSeconds * r) : 1.0f;
}

void DadiSynthVoice::setPlayMode (int mode, float glideSeconds)
{
    playMode = mode;
    glideTime = juce::jmax (0.0f, finiteOr (glideSeconds, 0.0f));
    updateGlideCoefficient();
}

void DadiSynthVoice::updateGlideCoefficient() noexcept
{
    // glideTime is the time in which about 63 percent of the way is covered; 0.1 s at 48000 Hz
    // gives about 0.0002. A time of 0 gives 1, which startNote and stopNote take as a jump.
    glideCoefficient = glideTime <= 0.0f ? 1.0 : 1.0 - std::exp (-1.0 / (glideTime * getRate()));
}

float DadiSynthVoice::clampDepth (float depth) noexcept
{
    depth = finiteOr (depth, 0.0f);

    // Depths above 1 are percentages, 50 becoming 0.5, while 1 is already the full depth.
    if (depth > 1.0f)
        depth *= 0.01f;

    return juce::jlimit (0.0f, 1.0f, depth);
}

void DadiSynthVoice::pushModulationSlot (int shape, float rate, float depth, int destination, int group)
{
    ModulationSlot slot;
    slot.shape = juce::jlimit (0, 7, shape);
    slot.rate = finiteOr (rate, 0.0f);
    slot.depth = clampDepth (depth);
    slot.destination = destination;
    slot.phase = 0.0f;
    slot.group = group;
    modulationSlots.push_back (slot);
}

void DadiSynthVoice::setModulationSlot (int index, int shape, float rate, float depth, int destination)
{
    if (! juce::isPositiveAndBelow (index, (int) modulationSlots.size()))
        return;

    // Phase and group are kept, so a running modulation changes its settings without starting
    // over.
    auto& slot = modulationSlots[(size_t) index];
    slot.shape = juce::jlimit (0, 7, shape);
    slot.rate = finiteOr (rate, 0.0f);
    slot.depth = clampDepth (depth);
    slot.destination = destination;
}

void DadiSynthVoice::setModulationSlot (int shape, float rate, float depth, int destination)
{
    // Replaces the whole list with a single slot in group -1, which reaches every oscillator.
    modulationSlots.clear();
    pushModulationSlot (shape, rate, depth, destination, -1);
}
