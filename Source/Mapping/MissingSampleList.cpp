/*
 * The constructor copies each sample's text into a label and resized() only places the labels, so
 * the samples are not read again afterwards.
 */
#include "Mapping/MissingSampleList.h"

MissingSampleList::MissingSampleList (const std::vector<SampleParameters*>& samples)
{
    for (const auto* sample : samples)
    {
        auto row = std::make_unique<MissingSampleLabel> (juce::String(), rowText (sample));
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
}

juce::String MissingSampleList::rowText (const SampleParameters* sample)
{
    if (sample == nullptr)
        return "Unknown missing sample";

    return "Sample " + juce::String (sample->getSampleID()) + " : " + sample->getSampleFilePath();
}

MissingSampleLabel* MissingSampleList::getRow (int index) const noexcept
{
    // A negative or too large index gives nullptr.
    return juce::isPositiveAndBelow (index, (int) rows.size()) ? rows[(size_t) index].get() : nullptr;
}

void MissingSampleList::resized()
{
    // Row 3 starts at 26 * 3 = 78 px.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, rowHeight * (int) i, getWidth(), rowHeight);
}
