/*
 * Turns drive and filter settings into stage gains, coefficients and bypass flags, then runs a
 * block through the stages in place. Settings go in before process, which reads the flags to
 * decide what runs. The filter's glide and last design live with the caller, so one chain needs
 * the same FilterGlide on every call.
 */
#include "FXChain.h"

FXChain::FXChain()
{
    // The owner gives the curve again at every preparation; holding it from the start means a
    // chain is never left with a null curve.
    get<driveShaperIndex>().functionToUse = driveCurve;
}

float FXChain::driveCurve (float x) noexcept { return juce::dsp::FastMathApproximations::tanh (x); }

void FXChain::setBypassed (int index, bool shouldBeBypassed) noexcept
{
    jassert (juce::isPositiveAndBelow (index, (int) numStages));
    // The fold tests every index and acts on the one that matches; an index outside the chain
    // matches none and changes nothing.
    setBypassedAt (index, shouldBeBypassed, std::make_index_sequence<numStages>());
}

bool FXChain::isBypassed (int index) const noexcept
{
    jassert (juce::isPositiveAndBelow (index, (int) numStages));
    return isBypassedAt (index, std::make_index_sequence<numStages>());
}

void FXChain::reset() { chain.reset(); }

void FXChain::prepare (const juce::dsp::ProcessSpec& spec) { chain.prepare (spec); }

void FXChain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    // ProcessorChain's own process would still call a bypassed stage, with the context marked as
    // bypassed; this expansion skips the call.
    processStages (context, std::make_index_sequence<numStages>());
}

void FXChain::applyDrive (const PresetFXParameters::Drive& drive)
{
    const auto off = ! drive.driveOn;
    setBypassed<driveInputIndex> (off);
    setBypassed<driveShaperIndex> (off);
    setBypassed<driveOutputIndex> (off);

    if (! off)
    {
        // The two gains in dB add up to 6: a drive of 12 dB gives about 3.98 in and, at -6 dB,
        // 0.50 out, so more drive bends the curve harder without raising quiet signals further.
        get<driveInputIndex>().setGainLinear (juce::Decibels::decibelsToGain (drive.driveDb, -100.0f));
        get<driveOutputIndex>().setGainLinear (
            juce::Decibels::decibelsToGain (6.0f - drive.driveDb, -100.0f));
    }
}

bool FXChain::applyFilter (FilterGlide& glide, const PresetFXParameters::Filter& filter, double sampleRate,
                           bool force)
{
    setBypassed<filterIndex> (filter.filterType == FilterStage::none);

    glide.cutoff.setTargetValue (filter.filterCutoff);
    const auto cutoff = glide.cutoff.getNextValue();

    // Exact comparison works because a finished glide returns its target itself, so a settled
    // filter is not redesigned.
    if (cutoff == glide.lastCutoff && filter.filterSlope == glide.lastSlope &&
        filter.filterType == glide.lastType && ! force)
        return false;

    get<filterIndex>().design (filter.filterType, cutoff, filter.filterSlope, sampleRate);
    glide.lastCutoff = cutoff;
    glide.lastSlope = filter.filterSlope;
    glide.lastType = filter.filterType;
    return true;
}
