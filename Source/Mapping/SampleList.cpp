#include "Mapping/SampleList.h"

SampleInfo::SampleInfo (int rowIndex, const juce::String& sampleName)
    : index (rowIndex)
    , name (sampleName)
{
}

SampleList::SampleList() = default;

SampleList::~SampleList() = default;

void SampleList::addListener (Listener* listener) { listeners.add (listener); }

void SampleList::removeListener (Listener* listener) { listeners.remove (listener); }

void SampleList::setSamples (const juce::StringArray& names)
{
    removeAllChildren();
    rows.clear();

    for (int i = 0; i < names.size(); ++i)
        addAndMakeVisible (rows.add (new SampleInfo (i, names[i])));

    resized();
}

void SampleList::resized()
{
    constexpr int rowHeight = 30;

    for (auto* row : rows)
        row->setBounds (0, rowHeight * (row->index + 1), getWidth(), rowHeight);
}
