/*
 * Copies a preset's values into a plain record, changing units on the way. fromPreset fills the
 * groups both processors share, readCreative limits and scales the creative ones, and
 * fromPresetForSampler adds the LFO and sample-engine groups on top. Outside the creative group
 * nothing is clamped here, so consumers get whatever range the preset's getters return.
 */
#include "PresetFXParameters.h"
#include "CreativeFXKernels.h"

#include "Parameters/PresetParameters.h"

#include <cmath>

namespace
{
float percentProportion (float percent) noexcept { return percent / 100.0f; }

// -100..100 onto -1..1.
float bipolarProportion (float percent) noexcept { return (percent + 100.0f) * 2.0f / 200.0f - 1.0f; }

// Clamps in double and narrows to float last, so an oversized value is brought into range before
// the conversion.
float limited (double lower, double upper, double value) noexcept
{
    return static_cast<float> (juce::jlimit (lower, upper, value));
}

// The limits are in percent and apply before the division: with 0 and 100, a value of 150 gives
// 1.0 and 35 gives 0.35.
float limitedProportion (double lower, double upper, double percent) noexcept
{
    return static_cast<float> (juce::jlimit (lower, upper, percent) / 100.0);
}

// The nearest integer (halves away from zero), limited; limited first so that no value
// outside the int range is ever converted. NaN gives the lower limit.
PresetFXParameters::Creative readCreative (const PresetParameters& preset) noexcept
{
    const auto v = preset.getCreativeFXValues();

    PresetFXParameters::Creative c;
    c.bitcrusherMix = limitedProportion (0.0, 100.0, v.bitcrusherMix);
    // Bits and downsampling are limited but not rounded, so 7.5 bits stays 7.5.
    c.bitcrusherBits = limited (1.0, 16.0, v.bitcrusherBits);
    c.bitcrusherDownsample = limited (1.0, 64.0, v.bitcrusherDownsample);
    c.ringModMix = limitedProportion (0.0, 100.0, v.ringModMix);
    c.ringModFrequency = limited (0.1, 5000.0, v.ringModFrequency);
    c.ringModDepth = limitedProportion (0.0, 100.0, v.ringModDepth);
    // Here the limits apply after the division: a width of 150 gives 1.5, and 300 is held at 2.0.
    c.stereoWidth = limited (0.0, 2.0, v.stereoWidth / 100.0);
    c.monoBassHz = limited (0.0, 500.0, v.monoBassHz);
    c.shimmerMix = limitedProportion (0.0, 100.0, v.shimmerMix);
    c.shimmerSize = limitedProportion (0.0, 100.0, v.shimmerSize);
    c.shimmerFeedback = limitedProportion (0.0, 100.0, v.shimmerFeedback);
    c.granularMix = limitedProportion (0.0, 100.0, v.granularMix);
    c.granularSizeMs = limited (5.0, 500.0, v.granularSizeMs);
    c.granularTexture = limitedProportion (0.0, 100.0, v.granularTexture);
    c.granularFreeze = limitedProportion (0.0, 100.0, v.granularFreeze);
    c.granularDensity = limitedProportion (0.0, 100.0, v.granularDensity);
    c.granularSpray = limitedProportion (0.0, 100.0, v.granularSpray);
    c.granularPitch = limited (-24.0, 24.0, v.granularPitch);
    c.granularSpread = limitedProportion (0.0, 100.0, v.granularSpread);
    c.granularFeedback = limitedProportion (0.0, 100.0, v.granularFeedback);
    c.granularMotionRate = limited (0.0, 8.0, v.granularMotionRate);
    c.granularMotionDepth = limitedProportion (0.0, 100.0, v.granularMotionDepth);
    // The direction is a whole number from 0 to 3, so it goes through the integer helper and not a
    // float clamp.
    c.granularDirection = CreativeFXKernels::nearestLimited (0, 3, v.granularDirection);
    return c;
}
} // namespace

PresetFXParameters PresetFXParameters::fromPreset (const PresetParameters* preset) noexcept
{
    PresetFXParameters p;

    // Without a preset the member defaults stand, and they are not all zero: the EQ bands sit at
    // 125, 1000 and 8000 Hz, the stereo width is 1 and the bitcrusher has 16 bits.
    if (preset == nullptr)
        return p;

    const auto adsr = preset->getADSRParameters();
    p.envelope.attack = adsr.attack;
    p.envelope.decay = adsr.decay;
    p.envelope.sustain = adsr.sustain;
    p.envelope.release = adsr.release;

    p.drive.driveOn = preset->isDriveOn();
    p.drive.driveDb = preset->getDrive();

    const auto filter = preset->getFilterParameters();
    p.filter.filterCutoff = filter.cutoff;
    p.filter.filterType = filter.type;
    p.filter.filterSlope = filter.slope;

    const auto chorus = preset->getChorusParameters();
    // Mix and depth change from percent to proportion, so 25 becomes 0.25; the rate passes through
    // as it is.
    p.chorus.mix = percentProportion (chorus.mix);
    p.chorus.rateHz = chorus.rate;
    p.chorus.depth = percentProportion (chorus.depth);

    const auto phaser = preset->getPhaserParameters();
    p.phaser.mix = percentProportion (phaser.mix);
    p.phaser.rateHz = phaser.rate;
    p.phaser.depth = percentProportion (phaser.depth);
    // A feedback of 50 gives (50 + 100) * 2 / 200 - 1 = 0.5, and -100 gives -1.
    p.phaser.feedback = bipolarProportion (phaser.feedback);
    p.phaser.centreHz = phaser.centreFrequency;

    const auto delay = preset->getDelayParameters();
    p.delay.mix = percentProportion (delay.mix);
    p.delay.timeMs = delay.timeMs;
    // Unlike the phaser's and flanger's, this feedback stays in percent, the unit in which the
    // sampler hands it to its delay stage.
    p.delay.feedbackPercent = delay.feedbackPercent;
    p.delay.sync = delay.sync;
    p.delay.division = delay.division;

    const auto reverb = preset->getReverbParameters();
    p.reverb.mix = percentProportion (reverb.mix);
    p.reverb.size = percentProportion (reverb.size);
    p.reverb.damping = percentProportion (reverb.damping);

    const auto convolution = preset->getConvolutionReverbParameters();
    p.convolution.impulseResponse = convolution.impulse;
    // Left in percent because the convolution stage takes it through setMixPercent; dividing here
    // would make the effect a hundred times too weak.
    p.convolution.mixPercent = convolution.mix;

    const auto eq = preset->getEQParameters();
    p.eq.lowHz = eq.lowFrequency;
    p.eq.lowDb = eq.lowGain;
    p.eq.lowQ = eq.lowQ;
    p.eq.midHz = eq.midFrequency;
    p.eq.midDb = eq.midGain;
    p.eq.midQ = eq.midQ;
    p.eq.highHz = eq.highFrequency;
    p.eq.highDb = eq.highGain;
    p.eq.highQ = eq.highQ;

    const auto distortion = preset->getDistortionParameters();
    p.tube.inputDb = distortion.inputGain;
    p.tube.outputDb = distortion.outputGain;
    p.tube.shelfHz = distortion.filterFrequency;
    p.tube.shelfDb = distortion.filterGain;

    p.output.gainDb = preset->getGainDecibels();
    p.output.limiterOn = preset->isLimiterOn();

    const auto compressor = preset->getCompressorParameters();
    p.compressor.thresholdDb = compressor.threshold;
    p.compressor.ratio = compressor.ratio;
    p.compressor.kneeDb = compressor.knee;
    p.compressor.attackMs = compressor.attack;
    p.compressor.releaseMs = compressor.release;
    p.compressor.makeupDb = compressor.makeup;
    // The compressor's mix stays in percent too, while the flanger, tremolo and auto-pan mixes
    // below become proportions.
    p.compressor.mixPercent = compressor.mix;

    const auto flanger = preset->getFlangerParameters();
    p.flanger.mix = percentProportion (flanger.mix);
    p.flanger.rateHz = flanger.rate;
    p.flanger.depth = percentProportion (flanger.depth);
    p.flanger.feedback = bipolarProportion (flanger.feedback);
    p.flanger.delay = flanger.delay;

    const auto tremolo = preset->getTremoloParameters();
    p.tremolo.mix = percentProportion (tremolo.mix);
    p.tremolo.rateHz = tremolo.rate;
    p.tremolo.depth = percentProportion (tremolo.depth);
    p.tremolo.waveform = tremolo.waveform;

    const auto autoPan = preset->getAutoPanParameters();
    p.autoPan.mix = percentProportion (autoPan.mix);
    p.autoPan.rateHz = autoPan.rate;
    p.autoPan.depth = percentProportion (autoPan.depth);

    p.creative = readCreative (*preset);
    return p;
}

PresetFXParameters PresetFXParameters::fromPresetForSampler (const PresetParameters* preset) noexcept
{
    // fromPreset copes with null by itself; the check below guards the further reads made here.
    auto p = fromPreset (preset);

    if (preset == nullptr)
        return p;

    const auto lfo = preset->getLFOParameters(); // depth already a proportion
    p.lfo.lfoRate = lfo.rate;
    p.lfo.lfoDepth = lfo.depth;
    p.lfo.lfoType = lfo.type;
    p.lfo.lfoRouting = lfo.routing;

    const auto arp = preset->getArpSettings();
    p.sampleEngine.arpMode = arp.mode;
    p.sampleEngine.arpSpeed = arp.rate;

    const auto arpEnabled = preset->getArpEnabledValue();
    // Anything but zero counts as on, negative values included. NaN fails both comparisons, so it
    // needs its own test; the outcome matches the != 0.0f test in SamplerProcessor::processBlock.
    p.sampleEngine.arpEnabled = std::isnan (arpEnabled) || arpEnabled < 0.0f || arpEnabled > 0.0f;
    p.sampleEngine.synthEnabled = preset->getSynthOscillatorParameters().enabled;
    return p;
}
