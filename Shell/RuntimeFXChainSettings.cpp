/*
 * Turns settings in dB, percent, Hz and milliseconds into the gains, fractions and filter
 * coefficients the stages run on. A typical setter stores its value in a chain field and then
 * pushes the whole group that field belongs to. Stages receive plain values through atomics, while
 * the filter and the EQ receive a complete design through publish, so that a half-changed set of
 * coefficients is not handed over. The delay, reverb, granular and creative setters limit a value
 * before storing it; the phaser, EQ, compressor gain and distortion setters store it as given and
 * leave the limits to the push.
 */
#include "RuntimeFXChain.h"

#include <cmath>

namespace
{
float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }

float clampedOrDefault (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}

// At -100 dB and below the result is exactly 0, so a very low setting is true silence; 20 dB gives
// 10 and -6 dB about 0.5. NaN would pass straight through, which is why callers apply finiteOr
// first.
float decibelsToGain (float dB) noexcept { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

// Audio EQ Cookbook forms, normalised by a0.
RuntimeFXChain::BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1,
                                              double a2) noexcept
{
    // After the division a0 is 1 and need not be stored. The five results stand in the order b0,
    // b1, b2, a1, a2.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// At DC numerator and denominator both sum to 2(1 - c), so low frequencies pass at a gain of 1
// whatever the cutoff.
RuntimeFXChain::BiquadCoefficients lowPass (double frequency, double rate, double q) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / rate, c = std::cos (w),
               alpha = std::sin (w) / (2.0 * q);
    return normalise ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// The mirror of lowPass: the numerator sums to 0 at DC, which blocks it, and the gain is 1 at half
// the sample rate.
RuntimeFXChain::BiquadCoefficients highPass (double frequency, double rate, double q) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / rate, c = std::cos (w),
               alpha = std::sin (w) / (2.0 * q);
    return normalise ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// The arguments run frequency, gain, q, rate, while lowPass and highPass take the rate before q.
// All are doubles, so the compiler will not notice a swap.
RuntimeFXChain::BiquadCoefficients peaking (double frequency, double gainDb, double q, double rate) noexcept
{
    // A is the square root of the linear gain, because the response at the centre is A squared: 12
    // dB gives A of about 2 and a gain of about 4. At 0 dB A is 1, both polynomials match and the
    // band is flat.
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto w = juce::MathConstants<double>::twoPi * frequency / rate, c = std::cos (w),
               alpha = std::sin (w) / (2.0 * q);
    return normalise (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

// A design frequency the biquad forms stay stable with at this rate.
double designFrequency (float frequency, double fallback, double rate) noexcept
{
    const auto f = std::isfinite (frequency) ? (double) frequency : fallback;
    // The upper limit keeps the design below half the sample rate: at 44100 Hz it is 19845, so a
    // cutoff of 20000 is pulled down to that.
    return juce::jlimit (10.0, 0.45 * rate, f);
}

// Lengths in beats, where 1.0 is one beat of the tempo. The index is the division number kept in
// presets, and the order is not by length, so sorting or inserting entries would change what
// stored presets play.
const double divisionLengths[15] = { 4.0,  2.0,       3.0,  4.0 / 3.0, 1.0,       1.5,   2.0 / 3.0, 0.5,
                                     0.75, 1.0 / 3.0, 0.25, 0.375,     1.0 / 6.0, 0.125, 1.0 / 12.0 };
} // namespace

//==============================================================================
// Stage setters.

void RuntimeFXChain::DelayStage::setParameters (float timeMsIn, float feedbackPercent,
                                                float mixPercent) noexcept
{
    // Negative and non-finite percentages become 0, and anything above 100 counts as 100.
    const auto percent = [] (float v)
    { return std::isfinite (v) && v > 0.0f ? juce::jmin (v, 100.0f) : 0.0f; };
    timeMs.store (finiteOr (timeMsIn, 500.0f), std::memory_order_relaxed);
    // The cap below 1 makes the repeats die away: 90 % is stored in the stage as 0.85, while the
    // chain's own field still says 90.
    feedback.store (juce::jmin (percent (feedbackPercent) / 100.0f, 0.85f), std::memory_order_relaxed);
    mix.store (percent (mixPercent) / 100.0f, std::memory_order_relaxed);
}

void RuntimeFXChain::ReverbStage::setParameters (float sizePercent, float dampingPercent,
                                                 float mixPercent) noexcept
{
    const auto size = juce::jlimit (0.0f, 100.0f, finiteOr (sizePercent, 50.0f)) / 100.0f;
    const auto damp = juce::jlimit (0.0f, 100.0f, finiteOr (dampingPercent, 20.0f)) / 100.0f;
    const auto wet = juce::jlimit (0.0f, 100.0f, finiteOr (mixPercent, 0.0f)) / 100.0f;

    // A reverb switched on, or a room that jumps, starts from silence rather than an old tail.
    if ((lastMix <= 0.0f && wet > 0.0f) || std::abs (size - lastSize) > 0.25f ||
        std::abs (damp - lastDamping) > 0.25f)
        clearSerial.fetch_add (1, std::memory_order_release);

    // Updated only after the comparison above, which needs the previous call's values. A size
    // going from 50 to 80 in one call is a jump of 0.3 and clears the tail; the same distance in
    // steps of 10 does not.
    lastSize = size;
    lastDamping = damp;
    lastMix = wet;

    roomSize.store (size, std::memory_order_relaxed);
    damping.store (damp, std::memory_order_relaxed);
    mix.store (wet, std::memory_order_relaxed);
    // Raised last and with release order, so a reader that sees the new number through an acquire
    // load also sees the three values stored before it.
    parameterSerial.fetch_add (1, std::memory_order_release);
}

void RuntimeFXChain::CompressorStage::setParameters (float thresholdDb, float ratioIn, float attack,
                                                     float release, float makeupDb, float mixPercent) noexcept
{
    threshold.store (finiteOr (thresholdDb, -20.0f), std::memory_order_relaxed);
    // A ratio below 1 would expand instead of compress, so it counts as 1, which means no
    // compression.
    ratio.store (juce::jmax (1.0f, finiteOr (ratioIn, 1.0f)), std::memory_order_relaxed);
    attackMs = juce::jmax (0.0f, finiteOr (attack, 15.0f));
    releaseMs = juce::jmax (0.0f, finiteOr (release, 50.0f));
    // Works from attackMs and releaseMs, so both must be set before this call.
    updateTimeConstants();
    makeup.store (decibelsToGain (juce::jmin (100.0f, finiteOr (makeupDb, 0.0f))), std::memory_order_relaxed);
    mix.store (clampedOrDefault (mixPercent / 100.0f, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

// Kept apart from setParameters because the coefficients depend on the sample rate as well as on
// the times; both times are held in milliseconds so that they can be converted again.
void RuntimeFXChain::CompressorStage::updateTimeConstants() noexcept
{
    const auto coefficient = [this] (float ms)
    {
        const auto samples = (double) ms * 0.001 * sampleRate;
        // A one-pole smoothing coefficient: 10 ms at 48000 Hz is 480 samples and gives about
        // 0.998. A time of 0 returns 0, an immediate response, and avoids dividing by zero.
        return samples > 0.0 ? (float) std::exp (-1.0 / samples) : 0.0f;
    };
    attackCoefficient.store (coefficient (attackMs), std::memory_order_relaxed);
    releaseCoefficient.store (coefficient (releaseMs), std::memory_order_relaxed);
}

void RuntimeFXChain::DistortionStage::setParameters (float inputDb, float outputDb,
                                                     float filterGainPercent) noexcept
{
    // Capped where the linear gain still fits a float.
    inputGain.store (decibelsToGain (juce::jmin (100.0f, finiteOr (inputDb, 0.0f))),
                     std::memory_order_relaxed);
    outputGain.store (decibelsToGain (juce::jmin (100.0f, finiteOr (outputDb, 0.0f))),
                      std::memory_order_relaxed);
    // The third argument ends up as the stage's mix, whatever its name says. 100 gives 1, and a
    // non-finite value gives 0.
    mix.store (clampedOrDefault (filterGainPercent / 100.0f, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

void RuntimeFXChain::PhaserStage::setParameters (float rateHz, float depthPercent, float feedbackPercent,
                                                 float centreHz, float mixPercent) noexcept
{
    // The lower limit keeps the sweep moving: a rate of 0 becomes 0.01 Hz.
    rate.store (clampedOrDefault (rateHz, 0.01f, 10.0f, 0.25f), std::memory_order_relaxed);
    depth.store (clampedOrDefault (depthPercent / 100.0f, 0.0f, 1.0f, 0.5f), std::memory_order_relaxed);
    // Held below 1 so that the feedback cannot sustain itself; 100 % becomes 0.98.
    feedback.store (clampedOrDefault (feedbackPercent / 100.0f, 0.0f, 0.98f, 0.0f),
                    std::memory_order_relaxed);
    centre.store (clampedOrDefault (centreHz, 20.0f, 20000.0f, 1000.0f), std::memory_order_relaxed);
    mix.store (clampedOrDefault (mixPercent / 100.0f, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

//==============================================================================
// Stage updates.

double RuntimeFXChain::delayDivisionLength (int division) noexcept
{
    // Limited to the table's 15 entries, so a division of 20 from a damaged preset reads the last
    // one.
    return divisionLengths[juce::jlimit (0, 14, division)];
}

// A zero, negative or non-finite tempo is ignored and the last good one stays. Only the tempo is
// written; getEffectiveDelayTimeMs works out the delay from it when asked.
void RuntimeFXChain::setTempo (double bpm) noexcept
{
    if (bpm > 0.0 && std::isfinite (bpm))
        tempo.store (bpm, std::memory_order_relaxed);
}

float RuntimeFXChain::getEffectiveDelayTimeMs() const noexcept
{
    const auto beats = delayStage.syncBeats.load (std::memory_order_relaxed);
    // With syncBeats above 0 the time follows the tempo: 1.5 beats at 120 bpm is 500 * 1.5 = 750
    // ms. Four beats at 60 bpm would be 4000 ms and are held at 2000. The tempo is taken as at
    // least 1 to keep the division sane.
    if (beats > 0.0f)
        return (float) juce::jlimit (1.0, 2000.0, 60000.0 / juce::jmax (getTempo(), 1.0) * beats);
    return delayStage.timeMs.load (std::memory_order_relaxed);
}

void RuntimeFXChain::publishDelayTime()
{
    // The block derives the synced time from the host tempo itself, so the tempo never has
    // to write a setting from the audio thread.
    const auto beats = delaySync ? (float) delayDivisionLength (delayDivision) : 0.0f;
    // Zero beats is the sign for a free-running delay, so this one value carries both the switch
    // and the length.
    delayStage.syncBeats.store (beats, std::memory_order_relaxed);
    const auto time = delaySync
                          ? (float) juce::jlimit (1.0, 2000.0, 60000.0 / juce::jmax (getTempo(), 1.0) * beats)
                          : delayTimeMSec;
    // timeMs is filled in synced mode too, with the time at the current tempo, though
    // getEffectiveDelayTimeMs ignores it while syncBeats is above 0.
    delayStage.setParameters (time, delayFeedbackPct, delayMix);
}

void RuntimeFXChain::updateDelayTime() { publishDelayTime(); }

void RuntimeFXChain::updateFilterCoefficients()
{
    auto& f = filterStage;
    // Starts from the previous design, so switching to type 0 clears only the enabled flag and
    // leaves the old coefficients in place.
    auto design = f.design;
    design.enabled = f.type != 0;
    // Slopes 1, 2 and 3 give 2, 3 and 4 sections; 0 and unknown numbers give one.
    design.sections = f.slope == 1 ? 2 : f.slope == 2 ? 3 : f.slope == 3 ? 4 : 1;

    const auto rate = f.sampleRate;
    const auto cutoff = designFrequency (juce::jlimit (20.0f, 20000.0f, f.cutoff), 1000.0, rate);
    // A Q of 1 / 1.414, about 0.707, gives a Butterworth response with no peak at the cutoff.
    if (f.type == 1)
        design.coefficients = lowPass (cutoff, rate, 1.0 / 1.414);
    else if (f.type == 2)
        design.coefficients = highPass (cutoff, rate, 1.0 / 1.414);

    // Kept as the starting point for the next call, then the same design is published as a whole.
    f.design = design;
    f.published.publish (design);
}

// Rebuilds all three bands from what eqStage holds and publishes them together. A non-finite
// frequency falls back to its band's entry in defaults, a non-finite gain to 0 dB.
void RuntimeFXChain::publishEQ()
{
    static const double defaults[3] = { 125.0, 1000.0, 8000.0 };
    EQDesign design;
    for (size_t b = 0; b < 3; ++b)
    {
        const auto frequency = designFrequency (eqStage.frequency[b], defaults[b], eqStage.sampleRate);
        const auto gain = juce::jlimit (-48.0, 48.0, (double) finiteOr (eqStage.gain[b], 0.0f));
        // Q is not checked here; updateEQCoefficients has already limited it to 0.1..10, which
        // keeps the division by 2q away from zero.
        design.bands[b] = peaking (frequency, gain, eqStage.q[b], eqStage.sampleRate);
    }
    eqStage.published.publish (design);
}

void RuntimeFXChain::updateEQCoefficients (float lowFrequency, float lowGain, float lowQ, float midFrequency,
                                           float midGain, float midQ, float highFrequency, float highGain,
                                           float highQ)
{
    // The inputs are kept in the stage because publishEQ takes no arguments and also needs the
    // stage's sample rate.
    eqStage.frequency = { lowFrequency, midFrequency, highFrequency };
    eqStage.gain = { lowGain, midGain, highGain };
    eqStage.q = { clampedOrDefault (lowQ, 0.1f, 10.0f, 0.707f), clampedOrDefault (midQ, 0.1f, 10.0f, 0.707f),
                  clampedOrDefault (highQ, 0.1f, 10.0f, 0.707f) };
    publishEQ();
}

void RuntimeFXChain::setConvolutionReverb (int impulseIndex, float mixPercent)
{
    auto& c = convolutionStage;
    const auto index = juce::jlimit (0, 4, impulseIndex);
    const auto wet = clampedOrDefault (mixPercent / 100.0f, 0.0f, 1.0f, 0.0f);
    convReverbIR = index;
    // The field keeps the percentage without a range limit, so 130 stays 130 while the stage gets
    // 1.
    convReverbMix = finiteOr (mixPercent, 0.0f);

    if (index != c.impulseIndex)
    {
        c.impulseIndex = index;
        // Only a different impulse asks for a restart. Calling again with the same index and a new
        // mix leaves the serial alone, so the running tail is not disturbed.
        c.restartSerial.fetch_add (1, std::memory_order_release);
    }
    // The five impulses map to room sizes 0.5 to 0.9; index 3 gives 0.8.
    c.roomSize.store (0.5f + 0.1f * (float) index, std::memory_order_relaxed);
    c.mix.store (wet, std::memory_order_relaxed);
    // Comes after the stores so that a reader picking up the new number finds the new values.
    c.parameterSerial.fetch_add (1, std::memory_order_release);
}

//==============================================================================
// Setters of the stored values.

void RuntimeFXChain::setDelayTime (float ms)
{
    delayTimeMSec = clampedOrDefault (ms, 1.0f, 5000.0f, 500.0f);
    // Setting a time by hand ends tempo sync; otherwise publishDelayTime would ignore the new
    // value. setDelayDivision does the opposite. A free time may reach 5000 ms, a synced one only
    // 2000.
    delaySync = false;
    publishDelayTime();
}

void RuntimeFXChain::setDelayFeedback (float percent)
{
    // The full 0..100 is stored, although the stage stops at 0.85.
    delayFeedbackPct = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    updateDelayTime();
}

void RuntimeFXChain::setDelayMix (float percent)
{
    delayMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    updateDelayTime();
}

void RuntimeFXChain::setDelayDivision (int division)
{
    delayDivision = juce::jlimit (0, 14, division);
    delaySync = true;
    publishDelayTime();
}

void RuntimeFXChain::setReverbSize (float percent)
{
    reverbSize = clampedOrDefault (percent, 0.0f, 100.0f, 50.0f);
    // The stage takes its three values together, so the two unchanged ones are sent again from
    // their fields.
    reverbStage.setParameters (reverbSize, reverbDamping, reverbMix);
}

void RuntimeFXChain::setReverbDamping (float percent)
{
    reverbDamping = clampedOrDefault (percent, 0.0f, 100.0f, 20.0f);
    reverbStage.setParameters (reverbSize, reverbDamping, reverbMix);
}

void RuntimeFXChain::setReverbMix (float percent)
{
    reverbMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    reverbStage.setParameters (reverbSize, reverbDamping, reverbMix);
}

void RuntimeFXChain::setChorusRate (float hz)
{
    // The field keeps the number as given, even a non-finite one; the units get 0 in that case.
    // The rate has no range limit here.
    chorusRate = hz;
    for (auto& unit : chorusUnits)
        unit.rate.store (finiteOr (hz, 0.0f), std::memory_order_relaxed);
}

void RuntimeFXChain::setChorusDepth (float percent)
{
    chorusDepth = percent;
    // Clamped so that no depth sweeps past the 5..25 ms the line is sized for.
    for (auto& unit : chorusUnits)
        unit.depth.store (clampedOrDefault (percent / 100.0f, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

void RuntimeFXChain::setChorusMix (float percent)
{
    chorusMix = percent;
    for (auto& unit : chorusUnits)
        unit.mix.store (clampedOrDefault (percent / 100.0f, 0.0f, 1.0f, 0.0f), std::memory_order_relaxed);
}

namespace
{
// Sends the raw fields to every unit; PhaserStage::setParameters applies the limits. A rate set to
// 20 therefore reads back as 20 from phaserRate while the units run at 10.
void pushPhaser (RuntimeFXChain& chain)
{
    for (auto& unit : chain.phaserUnits)
        unit.setParameters (chain.phaserRate, chain.phaserDepth, chain.phaserFeedback, chain.phaserCenterFreq,
                            chain.phaserMix);
}

// Changing one band redesigns all three, because the EQ is published as one design.
void pushEQ (RuntimeFXChain& chain)
{
    chain.updateEQCoefficients (chain.eqLowFc, chain.eqLowGain, chain.eqLowQ, chain.eqMidFc, chain.eqMidGain,
                                chain.eqMidQ, chain.eqHighFc, chain.eqHighGain, chain.eqHighQ);
}

// Does not cover the knee, which setCompressorKnee stores in the stage directly.
void pushCompressor (RuntimeFXChain& chain)
{
    chain.compressorStage.setParameters (chain.compressorThreshold, chain.compressorRatio,
                                         chain.compressorAttack, chain.compressorRelease,
                                         chain.compressorMakeup, chain.compressorMix);
}

// Reads distortionMixPercent and not distFilterGain, so a change to the latter alone has no effect
// on the stage.
void pushDistortion (RuntimeFXChain& chain)
{
    chain.distortionStage.setParameters (chain.distInputGain, chain.distOutputGain,
                                         chain.distortionMixPercent);
}
} // namespace

void RuntimeFXChain::setPhaserMix (float percent)
{
    phaserMix = percent;
    pushPhaser (*this);
}
void RuntimeFXChain::setPhaserRate (float hz)
{
    phaserRate = hz;
    pushPhaser (*this);
}
void RuntimeFXChain::setPhaserDepth (float percent)
{
    phaserDepth = percent;
    pushPhaser (*this);
}
void RuntimeFXChain::setPhaserFeedback (float percent)
{
    phaserFeedback = percent;
    pushPhaser (*this);
}
void RuntimeFXChain::setPhaserCenterFrequency (float hz)
{
    phaserCenterFreq = hz;
    pushPhaser (*this);
}

void RuntimeFXChain::setEQLowGain (float dB)
{
    // Stored as given; publishEQ limits the designed gain to 48 dB either way.
    eqLowGain = dB;
    pushEQ (*this);
}
void RuntimeFXChain::setEQMidGain (float dB)
{
    eqMidGain = dB;
    pushEQ (*this);
}
void RuntimeFXChain::setEQHighGain (float dB)
{
    eqHighGain = dB;
    pushEQ (*this);
}
void RuntimeFXChain::setEQLowFrequency (float hz)
{
    // The stored frequency may lie above what the sample rate allows; designFrequency limits only
    // the value used for the design.
    eqLowFc = hz;
    pushEQ (*this);
}
void RuntimeFXChain::setEQMidFrequency (float hz)
{
    eqMidFc = hz;
    pushEQ (*this);
}
void RuntimeFXChain::setEQHighFrequency (float hz)
{
    eqHighFc = hz;
    pushEQ (*this);
}
void RuntimeFXChain::setEQLowQ (float q)
{
    // A Q outside 0.1..10 stays in the field, and the band is designed with the nearer limit.
    eqLowQ = q;
    pushEQ (*this);
}
void RuntimeFXChain::setEQMidQ (float q)
{
    eqMidQ = q;
    pushEQ (*this);
}
void RuntimeFXChain::setEQHighQ (float q)
{
    eqHighQ = q;
    pushEQ (*this);
}

void RuntimeFXChain::setCompressorThreshold (float dB)
{
    compressorThreshold = dB;
    pushCompressor (*this);
}
void RuntimeFXChain::setCompressorRatio (float ratio)
{
    compressorRatio = ratio;
    pushCompressor (*this);
}
void RuntimeFXChain::setCompressorAttack (float ms)
{
    // In milliseconds. A negative time is stored, but the stage treats it as 0 and reacts at once.
    compressorAttack = ms;
    pushCompressor (*this);
}
void RuntimeFXChain::setCompressorRelease (float ms)
{
    compressorRelease = ms;
    pushCompressor (*this);
}
void RuntimeFXChain::setCompressorMakeup (float dB)
{
    compressorMakeup = dB;
    pushCompressor (*this);
}
void RuntimeFXChain::setCompressorMix (float percent)
{
    compressorMix = percent;
    pushCompressor (*this);
}

void RuntimeFXChain::setCompressorKnee (float dB)
{
    // Unlike the other compressor setters this one limits before storing, so the field and the
    // stage hold the same knee.
    compressorKnee = clampedOrDefault (dB, 0.0f, 24.0f, 0.0f);
    compressorStage.knee.store (compressorKnee, std::memory_order_relaxed);
}

void RuntimeFXChain::setDistortionInputGain (float dB)
{
    distInputGain = dB;
    pushDistortion (*this);
}
void RuntimeFXChain::setDistortionOutputGain (float dB)
{
    distOutputGain = dB;
    pushDistortion (*this);
}
void RuntimeFXChain::setDistortionFilterGain (float percent)
{
    distFilterGain = percent;
    // Both fields are written because pushDistortion passes only this one on.
    distortionMixPercent = percent;
    pushDistortion (*this);
}

void RuntimeFXChain::setMasterGainDb (float dB)
{
    const auto clamped = clampedOrDefault (dB, -60.0f, 12.0f, 0.0f);
    // The lowest setting, -60 dB, is a gain of 0.001, so this setter cannot mute completely. Only
    // the linear gain is kept; getMasterGainDb works back from it.
    outputGain.store (std::pow (10.0f, clamped / 20.0f), std::memory_order_relaxed);
}

float RuntimeFXChain::getMasterGainDb() const noexcept
{
    const auto gain = outputGain.load (std::memory_order_relaxed);
    // The logarithm of 0 is minus infinity, so a gain of 0 is reported as -100 dB. A gain of 0.5
    // reads as about -6.
    return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
}

void RuntimeFXChain::setDriveOnOff (bool shouldBeOn)
{
    driveOnOff = shouldBeOn;
    driveStage.on.store (shouldBeOn, std::memory_order_relaxed);
}

float RuntimeFXChain::driveAmountPercent (float storedDrive) noexcept
{
    // Scales the stored range 0..maxStoredDrive to 0..100, so half of the maximum gives 50. Values
    // outside the range stop at its ends.
    return juce::jlimit (0.0f, 1.0f, finiteOr (storedDrive, 0.0f) / maxStoredDrive) * 100.0f;
}

void RuntimeFXChain::setDrive (float storedDrive)
{
    // The field keeps the stored scale and only the stage sees the percentage, so the two numbers
    // normally differ.
    drive = storedDrive;
    driveStage.amount.store (driveAmountPercent (storedDrive), std::memory_order_relaxed);
}

void RuntimeFXChain::setLimiterOnOff (bool shouldBeOn)
{
    limiterOnOff = shouldBeOn;
    limiter.enabled.store (shouldBeOn, std::memory_order_relaxed);
}

//==============================================================================
// Creative and granular values.

void RuntimeFXChain::setBitcrusherMix (float percent)
{
    bitcrusherMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setBitcrusherBits (float bits)
{
    bitcrusherBits = clampedOrDefault (bits, 1.0f, 16.0f, 8.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setBitcrusherDownsample (float factor)
{
    bitcrusherDownsample = clampedOrDefault (factor, 1.0f, 64.0f, 4.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setRingModMix (float percent)
{
    ringModMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    // Raises only a depth of 0, and the 50 stays when the mix goes back to 0. To get a mix with no
    // depth, setRingModDepth must be called after this.
    if (ringModMix > 0.0f && ringModDepth <= 0.0f)
        ringModDepth = 50.0f; // a mix alone should be heard
    applyCreativeSettings();
}

void RuntimeFXChain::setRingModFrequency (float hz)
{
    ringModFrequency = clampedOrDefault (hz, 0.1f, 5000.0f, 30.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setRingModDepth (float percent)
{
    ringModDepth = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setStereoWidth (float percent)
{
    // 100 % is the unchanged width, sent on as the factor 1; 200 % becomes 2.
    stereoWidth = clampedOrDefault (percent, 0.0f, 200.0f, 100.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setMonoBassHz (float hz)
{
    monoBassHz = clampedOrDefault (hz, 0.0f, 500.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setShimmerMix (float percent)
{
    shimmerMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setShimmerSize (float percent)
{
    shimmerSize = clampedOrDefault (percent, 0.0f, 100.0f, 60.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setShimmerFeedback (float percent)
{
    shimmerFeedback = clampedOrDefault (percent, 0.0f, 100.0f, 35.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularMix (float percent)
{
    granularMix = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularSize (float ms)
{
    // In milliseconds, and therefore passed on without the division by 100.
    granularSizeMs = clampedOrDefault (ms, 8.0f, 640.0f, defaultGranularSizeMs);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularTexture (float percent)
{
    granularTexture = clampedOrDefault (percent, 0.0f, 100.0f, 35.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularFreeze (float percent)
{
    granularFreeze = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularDensity (float percent)
{
    granularDensity = clampedOrDefault (percent, 0.0f, 100.0f, 35.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularSpray (float percent)
{
    granularSpray = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularDirection (int direction)
{
    // An integer cannot be NaN, so limiting it to the four directions is enough.
    granularDirection = juce::jlimit (0, 3, direction);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularPitch (float semitones)
{
    granularPitch = clampedOrDefault (semitones, -24.0f, 24.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularSpread (float percent)
{
    granularSpread = clampedOrDefault (percent, 0.0f, 100.0f, 50.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularFeedback (float percent)
{
    granularFeedback = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularMotionRate (float rate)
{
    // A rate and not a percentage, so it goes over unscaled, unlike the motion depth.
    granularMotionRate = clampedOrDefault (rate, 0.0f, 12.0f, 0.35f);
    applyCreativeSettings();
}

void RuntimeFXChain::setGranularMotionDepth (float percent)
{
    granularMotionDepth = clampedOrDefault (percent, 0.0f, 100.0f, 0.0f);
    applyCreativeSettings();
}

void RuntimeFXChain::applyCreativeSettings()
{
    // The stored values are percentages (width 0..200); they go over as fractions (width a
    // factor 0..2) so that 1 % is not taken for the fraction 1.
    const auto fraction = [] (float percent) { return percent / 100.0f; };

    // Size, direction, pitch and motion rate go over in their own units and the other eight as
    // fractions, so a density of 35 arrives as 0.35. The arguments are matched by position alone,
    // and two swapped numbers would still compile.
    creative.setGranularParameters (fraction (granularMix), granularSizeMs, fraction (granularTexture),
                                    fraction (granularFreeze), fraction (granularDensity),
                                    fraction (granularSpray), granularDirection, granularPitch,
                                    fraction (granularSpread), fraction (granularFeedback),
                                    granularMotionRate, fraction (granularMotionDepth));

    // Bits, downsample factor and the two frequencies are not percentages and stay unscaled. Every
    // creative setter ends here and sends the full set, so all these fields must hold usable
    // values before the first call.
    creative.setCharacterParameters (fraction (bitcrusherMix), bitcrusherBits, bitcrusherDownsample,
                                     fraction (ringModMix), ringModFrequency, fraction (ringModDepth),
                                     fraction (stereoWidth), monoBassHz, fraction (shimmerMix),
                                     fraction (shimmerSize), fraction (shimmerFeedback));
}
