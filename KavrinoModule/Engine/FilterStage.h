#pragma once

#include <juce_dsp/juce_dsp.h>

/**
    The chain's filter: four cascaded second-order sections, each with one coefficient set
    shared by every channel and one filter state per channel, and each with its own bypass
    flag. A Butterworth low- or high-pass of 12 to 48 dB/oct uses one to four sections.

    Every section holds its coefficient set from construction on; a redesign writes the new
    values into those sets in place, so designing never allocates and can run on the audio thread.
*/
class FilterStage
{
public:
    /** One second-order section: a filter per channel over a shared coefficient set. */
    using Section =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    /** The chain of the four sections. */
    using Sections = juce::dsp::ProcessorChain<Section, Section, Section, Section>;

    /** The number of sections. */
    static constexpr int numSections = 4;

    /** The filter types the design understands. */
    enum Type
    {
        none = 0,
        lowPass = 1,
        highPass = 2
    };

    /** The lowest cutoff designed, in Hz. */
    static constexpr float minimumCutoff = 5.0f;

    /** The highest cutoff designed, as a proportion of the sample rate. */
    static constexpr double maximumCutoffRatio = 0.49;

    /** Four sections with null coefficient sets; no section bypassed. */
    FilterStage();

    /** Prepares one filter per channel of the stream in every section. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every filter state. */
    void reset() noexcept;

    /** Runs the sections in order, skipping those that are bypassed; a bypassed context is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Designs a Butterworth low-pass (type 1) or high-pass (type 2) of order 2 * slope + 2 and
        gives sections 0 to slope its second-order parts, bypassing the others. A slope outside
        0 to 3 bypasses every section; any other type changes nothing. The cutoff is limited to
        minimumCutoff .. maximumCutoffRatio * sampleRate first: the design breaks down at and above
        half the sample rate. Allocation-free.
    */
    void design (int type, float cutoff, int slope, double sampleRate) noexcept;

    /** The cutoff that design uses for a requested cutoff at a sample rate. */
    static float limitCutoff (float cutoff, double sampleRate) noexcept;

    /** The Q of second-order part `index` of an even-order Butterworth filter. */
    static double butterworthQ (int order, int index) noexcept;

    /** Sets or clears one section's bypass flag. */
    void setSectionBypassed (int index, bool shouldBeBypassed) noexcept;

    /** Whether one section is bypassed. */
    bool isSectionBypassed (int index) const noexcept;

    /** One section's coefficient set. */
    const juce::dsp::IIR::Coefficients<float>& getCoefficients (int index) const noexcept;

    /** The number of sections not bypassed. */
    int getNumActiveSections() const noexcept;

    /** The four sections. */
    Sections& getSections() noexcept { return sections; }

private:
    juce::dsp::IIR::Coefficients<float>& coefficientsOf (int index) noexcept;

    Sections sections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterStage)
};
