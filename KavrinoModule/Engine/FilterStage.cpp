/*
 * Filters a block through up to four second-order sections that together form one Butterworth low-
 * or high-pass. design limits the cutoff, works out a Q for each section, rewrites the
 * coefficients and opens just the sections the slope needs; process then runs the open ones in
 * series. The bypass flags therefore carry the slope from design to process. prepare must run
 * before process so that each channel has its own filter.
 */
#include "FilterStage.h"

#include <cmath>

FilterStage::FilterStage() = default;

void FilterStage::prepare (const juce::dsp::ProcessSpec& spec) { sections.prepare (spec); }

void FilterStage::reset() noexcept { sections.reset(); }

void FilterStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    // A bypassed section is skipped entirely: it neither filters nor moves its state.
    if (! sections.isBypassed<0>())
        sections.get<0>().process (context);
    if (! sections.isBypassed<1>())
        sections.get<1>().process (context);
    if (! sections.isBypassed<2>())
        sections.get<2>().process (context);
    if (! sections.isBypassed<3>())
        sections.get<3>().process (context);
}

float FilterStage::limitCutoff (float cutoff, double sampleRate) noexcept
{
    // At 44.1 kHz the highest cutoff is 21609 Hz.
    const auto highest = (float) (maximumCutoffRatio * sampleRate);

    // Not-a-number fails the comparison and gives the minimum, as does negative infinity; only
    // positive infinity gives the highest cutoff.
    if (! std::isfinite (cutoff))
        return cutoff > 0.0f ? highest : minimumCutoff;

    // The inner jmax keeps the range valid at rates below about 10.2 Hz, where 0.49 of the rate
    // falls under the 5 Hz minimum.
    return juce::jlimit (minimumCutoff, juce::jmax (minimumCutoff, highest), cutoff);
}

// Order 2 has one section with Q 0.707; order 4 has two, with Q 0.541 for index 0 and 1.307 for
// index 1. Equal Qs in every section would not give a Butterworth response.
double FilterStage::butterworthQ (int order, int index) noexcept
{
    // The poles of an even-order Butterworth filter sit at angles (2i + 1) pi / 2n from the
    // negative real axis; each conjugate pair makes one section with Q = 1 / (2 cos angle).
    return 1.0 / (2.0 * std::cos ((2.0 * index + 1.0) * juce::MathConstants<double>::pi / (order * 2.0)));
}

void FilterStage::design (int type, float cutoff, int slope, double sampleRate) noexcept
{
    // Returns before any flag is touched, so type none keeps the last design; it is the chain's
    // bypass flag that silences the filter's effect.
    if (type != lowPass && type != highPass)
        return;

    // Closing every section first removes leftovers: going from slope 3 to slope 1 must not leave
    // sections 2 and 3 filtering with old values.
    for (int i = 0; i < numSections; ++i)
        setSectionBypassed (i, true);

    // Leaving here keeps all sections bypassed, so the stage passes its input unchanged.
    if (slope < 0 || slope >= numSections || sampleRate <= 0.0)
        return;

    const auto frequency = limitCutoff (cutoff, sampleRate);
    // Each section adds 12 dB/oct: slope 0 is order 2 with one section, slope 3 is order 8 with
    // four.
    const auto order = 2 * slope + 2;

    for (int i = 0; i <= slope; ++i)
    {
        const auto q = (float) butterworthQ (order, i);

        // Assigning the array form rewrites the set's values in the storage it already has.
        if (type == lowPass)
            coefficientsOf (i) =
                juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, frequency, q);
        else
            coefficientsOf (i) =
                juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, frequency, q);

        setSectionBypassed (i, false);
    }
}

void FilterStage::setSectionBypassed (int index, bool shouldBeBypassed) noexcept
{
    // ProcessorChain takes its index as a template argument, so a run-time index needs one case
    // per section; raising numSections means extending all three switches.
    switch (index)
    {
        case 0:
            sections.setBypassed<0> (shouldBeBypassed);
            break;
        case 1:
            sections.setBypassed<1> (shouldBeBypassed);
            break;
        case 2:
            sections.setBypassed<2> (shouldBeBypassed);
            break;
        case 3:
            sections.setBypassed<3> (shouldBeBypassed);
            break;
        default:
            jassertfalse;
            break;
    }
}

bool FilterStage::isSectionBypassed (int index) const noexcept
{
    switch (index)
    {
        case 0:
            return sections.isBypassed<0>();
        case 1:
            return sections.isBypassed<1>();
        case 2:
            return sections.isBypassed<2>();
        case 3:
            return sections.isBypassed<3>();
        default:
            jassertfalse;
            // An index out of range reads as bypassed, so it is never taken for an active section.
            return true;
    }
}

int FilterStage::getNumActiveSections() const noexcept
{
    int count = 0;

    for (int i = 0; i < numSections; ++i)
        if (! isSectionBypassed (i))
            ++count;

    return count;
}

const juce::dsp::IIR::Coefficients<float>& FilterStage::getCoefficients (int index) const noexcept
{
    // The cast only lets both versions share one switch; coefficientsOf modifies nothing, and the
    // result is const again for the caller.
    return const_cast<FilterStage*> (this)->coefficientsOf (index);
}

// Returns the set itself, which the filters of all channels share, so one assignment through this
// reference reaches every channel. An index outside 1 to 3 yields section 0, after an assertion in
// debug builds unless it is 0.
juce::dsp::IIR::Coefficients<float>& FilterStage::coefficientsOf (int index) noexcept
{
    switch (index)
    {
        case 1:
            return *sections.get<1>().state;
        case 2:
            return *sections.get<2>().state;
        case 3:
            return *sections.get<3>().state;
        default:
            jassert (index == 0);
            return *sections.get<0>().state;
    }
}
