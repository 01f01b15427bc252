/*
 * Loads a stored preset tree into the effects chain, one effect after another. Small readers turn
 * a missing property into a fallback, either the parameter table's default or a value given at the
 * call, and the result lands in the chain's own fields and in the matching stage. Where a push
 * works from several fields, those fields are filled first, since the push reads whatever they
 * hold at that moment. Granular and creative values go over together in one late call. At the end
 * the chain takes its own copy of the tree for the visual EQ.
 */
#include "RuntimeFXChain.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <cmath>

namespace
{
// A missing property comes back as a void var, and so does every property of an invalid tree, so
// an invalid preset yields fallbacks throughout. Only absence triggers the fallback: a stored 0 is
// kept, and a stored NaN passes through for the caller to deal with.
float readFloat (const juce::ValueTree& preset, const char* name, float fallback)
{
    const auto value = preset.getProperty (juce::Identifier (name));
    return value.isVoid() ? fallback : (float) (double) value;
}

int readInt (const juce::ValueTree& preset, const char* name, int fallback)
{
    const auto value = preset.getProperty (juce::Identifier (name));
    return value.isVoid() ? fallback : (int) value;
}

bool readBool (const juce::ValueTree& preset, const char* name, bool fallback)
{
    const auto value = preset.getProperty (juce::Identifier (name));
    return value.isVoid() ? fallback : (bool) value;
}

// The program stores these in percent (0-100): 1 is 1 %, never the fraction 1.
float readPercent (const juce::ValueTree& preset, const char* name, float fallback)
{
    return readFloat (preset, name, fallback);
}

// Without a fallback, a missing property reads as its parameter table default.
float tableDefault (const char* name)
{
    // The name must be one the parameter table knows. Settings read with an explicit fallback do
    // not pass through here.
    return getParameterDefault (findParameterIndexForId (juce::Identifier (name)));
}

float readFloat (const juce::ValueTree& preset, const char* name)
{
    return readFloat (preset, name, tableDefault (name));
}

int readInt (const juce::ValueTree& preset, const char* name)
{
    // The table holds floats, so a default with a fraction would be cut towards zero here.
    return readInt (preset, name, static_cast<int> (tableDefault (name)));
}

bool readBool (const juce::ValueTree& preset, const char* name)
{
    return readBool (preset, name, tableDefault (name) != 0.0f);
}

float readPercent (const juce::ValueTree& preset, const char* name) { return readFloat (preset, name); }

// The program stores attack and release in milliseconds: 1 is 1 ms, never a second.
float readMilliseconds (const juce::ValueTree& preset, const char* name) { return readFloat (preset, name); }

// The finite test has to come first: NaN fails both comparisons inside jlimit and would come out
// unchanged. Infinity also takes the fallback rather than the nearer limit.
float clampedOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}

// A non-finite percentage takes the setting's default; the stage clamps its own copy.
float percentOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
} // namespace

void RuntimeFXChain::applyPresetSettings (const juce::ValueTree& preset)
{
    // Filter.
    filterType = readInt (preset, "filterType");
    filterCutoff = readFloat (preset, "filterCutoff");
    filterSlope = readInt (preset, "filterSlope");
    filterStage.type = filterType;
    // The field keeps the number as stored while the stage gets the limited one, so a stored 30000
    // stays in filterCutoff and filters at 20000. A non-finite cutoff becomes the top of the
    // range.
    filterStage.cutoff =
        std::isfinite (filterCutoff) ? juce::jlimit (20.0f, 20000.0f, filterCutoff) : 20000.0f;
    filterStage.slope = filterSlope;
    // Designs from filterStage, not from the chain's fields, so type, cutoff and slope must
    // already be copied over.
    updateFilterCoefficients();

    // Delay.
    delayTimeMSec = readFloat (preset, "delayTimeMSec");
    delayFeedbackPct = readPercent (preset, "delayFeedbackPct");
    delayMix = readPercent (preset, "delayMix");
    delaySync = readBool (preset, "delaySync");
    delayDivision = readInt (preset, "delayDivision");
    // Needs all five delay fields. With delaySync on, the time comes from division and tempo and
    // delayTimeMSec is only kept.
    updateDelayTime();

    // Reverb.
    reverbSize = readPercent (preset, "reverbSize");
    reverbDamping = readPercent (preset, "reverbDamping");
    reverbMix = readPercent (preset, "reverbMix");
    // The stage compares these with its previous values and asks for a cleared tail when the mix
    // rises from 0 or the room jumps, so loading a preset can cut off a ringing reverb.
    reverbStage.setParameters (reverbSize, reverbDamping, reverbMix);

    // Chorus.
    setChorusRate (readFloat (preset, "chorusRate"));
    setChorusDepth (readPercent (preset, "chorusDepth"));
    setChorusMix (readPercent (preset, "chorusMix"));

    // Three-band EQ.
    eqLowFc = readFloat (preset, "eqLowFc");
    eqLowGain = readFloat (preset, "eqLowGain");
    eqLowQ = readFloat (preset, "eqLowQ");
    eqMidFc = readFloat (preset, "eqMidFc");
    eqMidGain = readFloat (preset, "eqMidGain");
    eqMidQ = readFloat (preset, "eqMidQ");
    eqHighFc = readFloat (preset, "eqHighFc");
    eqHighGain = readFloat (preset, "eqHighGain");
    eqHighQ = readFloat (preset, "eqHighQ");
    // The fields keep the raw numbers; limits on frequency, gain and Q are applied on the way to
    // the stage.
    updateEQCoefficients (eqLowFc, eqLowGain, eqLowQ, eqMidFc, eqMidGain, eqMidQ, eqHighFc, eqHighGain,
                          eqHighQ);

    // Compressor. The program stores the knee in dB and its chain limits it to 10 dB.
    compressorThreshold = readFloat (preset, "compressorThreshold");
    compressorRatio = readFloat (preset, "compressorRatio");
    compressorAttack = readMilliseconds (preset, "compressorAttack");
    compressorRelease = readMilliseconds (preset, "compressorRelease");
    compressorMakeup = readFloat (preset, "compressorMakeup");
    compressorMix = readPercent (preset, "compressorMix");
    compressorStage.setParameters (compressorThreshold, compressorRatio, compressorAttack, compressorRelease,
                                   compressorMakeup, compressorMix);
    // The knee is not part of setParameters and has its own setter. That setter accepts up to 24
    // dB, so the limit of 10 must be applied here: a stored 18 arrives as 10.
    setCompressorKnee (
        juce::jmin (readFloat (preset, "compressorKnee", 0.0f), 10.0f)); // no knee when missing

    // Drive.
    setDriveOnOff (readBool (preset, "driveOnOff"));
    setDrive (readFloat (preset, "drive"));

    // Master gain.
    const auto gainValue =
        preset.hasProperty ("gain") ? preset.getProperty ("gain") : preset.getProperty ("masterGain_dB", 0.0);
    // "gain" wins when both properties exist, and a preset with neither gets 0 dB. The number is
    // taken as dB either way, and the setter limits it to -60..12.
    setMasterGainDb ((float) (double) gainValue);

    // Phaser.
    phaserMix = readPercent (preset, "phaserMix");
    // The chain's own fallbacks for rate, feedback and centre, not the table's defaults.
    phaserRate = readFloat (preset, "phaserRate", 0.25f);
    phaserDepth = readPercent (preset, "phaserDepth");
    phaserFeedback = readPercent (preset, "phaserFeedback", 0.0f);
    phaserCenterFreq = readFloat (preset, "phaserCenterFreq", 1000.0f);
    // Every unit gets the same raw values and limits its own copy, so a feedback of 120 % stays
    // 120 in the field and becomes 0.98 in the unit.
    for (auto& unit : phaserUnits)
        unit.setParameters (phaserRate, phaserDepth, phaserFeedback, phaserCenterFreq, phaserMix);

    // Distortion.
    distInputGain = readFloat (preset, "distInputGain");
    distOutputGain = readFloat (preset, "distOutputGain");
    // The program stores `distFilterGain` as the gain (dB) of its distortion's shelf, and its
    // distortion is on whenever one of the three gains is not 0: so is the stage here, fully.
    distFilterGain = readFloat (preset, "distFilterGain");
    // Gains of 0, 0 and 3 give a mix of 100, and three zeros give 0. The size of distFilterGain
    // does not reach the stage; it only helps to decide the mix.
    distortionMixPercent =
        (distInputGain != 0.0f || distOutputGain != 0.0f || distFilterGain != 0.0f) ? 100.0f : 0.0f;
    distortionStage.setParameters (distInputGain, distOutputGain, distortionMixPercent);

    // Convolution reverb.
    setConvolutionReverb (readInt (preset, "convReverbIR"), readPercent (preset, "convReverbMix"));

    // Limiter.
    setLimiterOnOff (readBool (preset, "limiterOnOff"));

    // Granular cloud (non-finite values take the defaults the stage uses for them).
    granularMix = percentOr (readPercent (preset, "granularMix", 0.0f), 0.0f);
    granularSizeMs = clampedOr (readFloat (preset, "granularSizeMs", defaultGranularSizeMs), 8.0f, 640.0f,
                                defaultGranularSizeMs);
    granularTexture = percentOr (readPercent (preset, "granularTexture", 35.0f), 62.0f);
    granularFreeze = percentOr (readPercent (preset, "granularFreeze", 0.0f), 0.0f);
    granularDensity = percentOr (readPercent (preset, "granularDensity", 35.0f), 35.0f);
    granularSpray = percentOr (readPercent (preset, "granularSpray", 0.0f), 0.0f);
    {
        const auto direction = readFloat (preset, "granularDirection", 0.0f);
        // Rounds to the nearest direction, so 1.6 gives 2, and 7 is limited to 3. NaN and infinity
        // are sorted out first because converting them to int is undefined.
        granularDirection = std::isfinite (direction) ? juce::jlimit (0, 3, (int) std::round (direction)) : 0;
    }
    granularPitch = clampedOr (readFloat (preset, "granularPitch", 0.0f), -24.0f, 24.0f, 0.0f);
    granularSpread = percentOr (readPercent (preset, "granularSpread", 50.0f), 50.0f);
    granularFeedback = percentOr (readPercent (preset, "granularFeedback", 0.0f), 0.0f);
    granularMotionRate = clampedOr (readFloat (preset, "granularMotionRate", 0.35f), 0.0f, 12.0f, 0.35f);
    granularMotionDepth = percentOr (readPercent (preset, "granularMotionDepth", 0.0f), 0.0f);

    // Creative effects.
    bitcrusherMix = percentOr (readPercent (preset, "bitcrusherMix", 0.0f), 0.0f);
    bitcrusherBits = clampedOr (readFloat (preset, "bitcrusherBits", 8.0f), 1.0f, 16.0f, 8.0f);
    bitcrusherDownsample = clampedOr (readFloat (preset, "bitcrusherDownsample", 4.0f), 1.0f, 64.0f, 4.0f);
    ringModMix = percentOr (readPercent (preset, "ringModMix", 0.0f), 0.0f);
    ringModFrequency = clampedOr (readFloat (preset, "ringModFrequency", 30.0f), 0.1f, 5000.0f, 30.0f);
    // The fallback depends on ringModMix, which must be read first: a preset with a mix of 40 and
    // no depth gets a depth of 50. An explicit depth of 0 is kept.
    ringModDepth = percentOr (readPercent (preset, "ringModDepth", ringModMix > 0.0f ? 50.0f : 0.0f), 0.0f);
    stereoWidth = clampedOr (readFloat (preset, "stereoWidth", 100.0f), 0.0f, 200.0f, 100.0f);
    {
        const auto monoBass = readFloat (preset, "monoBassHz", 0.0f);
        // Zero, negative and non-finite values all become 0; anything above 500 Hz is held at 500.
        monoBassHz = std::isfinite (monoBass) && monoBass > 0.0f ? juce::jmin (monoBass, 500.0f) : 0.0f;
    }
    shimmerMix = percentOr (readPercent (preset, "shimmerMix", 0.0f), 0.0f);
    shimmerSize = percentOr (readPercent (preset, "shimmerSize", 60.0f), 60.0f);
    shimmerFeedback = percentOr (readPercent (preset, "shimmerFeedback", 35.0f), 35.0f);

    // Sends every granular and creative field in one go, so it has to follow the last of those
    // reads.
    applyCreativeSettings();

    // The chain's own copy for the visual EQ, with the EQ switch on both the copy and its node.
    fxState = preset.isValid() ? preset.createCopy() : juce::ValueTree (IDs::PRESET);
    // May be invalid when the preset has no such child; getProperty then returns the false given
    // below.
    const auto presetEQ = preset.getChildWithName (IDs::visualEQState);
    const bool eqOn = preset.hasProperty (IDs::visualEQEnabled)
                          ? (bool) preset.getProperty (IDs::visualEQEnabled)
                          : (bool) presetEQ.getProperty ("enabled", false);
    // The top-level switch decides when it is present, otherwise the child's own "enabled" does.
    // The result is written to both places so that they cannot disagree. The nullptr means that no
    // undo step is recorded.
    fxState.setProperty (IDs::visualEQEnabled, eqOn, nullptr);
    auto copyEQ = fxState.getChildWithName (IDs::visualEQState);
    if (copyEQ.isValid())
        copyEQ.setProperty ("enabled", eqOn, nullptr);

    syncVisualEQ();
}
