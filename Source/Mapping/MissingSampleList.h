#pragma once

#include <Parameters/SampleParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One row of the missing-sample list: a plain text label. */
class MissingSampleLabel : public juce::Label
{
public:
    using juce::Label::Label;
};

/**
    One row per missing sample, 26 px high and the list's width, from the top; rows that do not
    fit are cut off. The rows are made from the samples given at construction.
*/
class MissingSampleList : public juce::Component
{
public:
    static constexpr int rowHeight = 26;

    explicit MissingSampleList (const std::vector<SampleParameters*>& samples);

    /** "Sample <sampleID> : <sampleFilePath>", or "Unknown missing sample" for a null entry. */
    static juce::String rowText (const SampleParameters* sample);

    int getNumRows() const noexcept { return (int) rows.size(); }
    MissingSampleLabel* getRow (int index) const noexcept;

    void resized() override;

private:
    std::vector<std::unique_ptr<MissingSampleLabel>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleList)
};
