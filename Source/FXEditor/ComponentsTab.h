#pragma once

#include "FXEditor/CatalogueTab.h"

/** The Components tab of the FX editor's asset panel: a searchable catalogue of controls; the search
    looks at an entry's name, category and parameter id. */
class ComponentsTab : public CatalogueTab
{
public:
    struct Entry
    {
        juce::String name;
        juce::String category;
        juce::String parameterId;
        juce::String controlType;
        juce::String description;
    };

    explicit ComponentsTab (const juce::Array<Entry>& entries);

    juce::Array<Entry> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentsTab)
};
