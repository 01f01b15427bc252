#pragma once

#include "FXEditor/CatalogueTab.h"

/** The Modules tab of the FX editor's asset panel: a searchable catalogue of modules; the search
    looks at an entry's name, category and description. */
class ModulesTab : public CatalogueTab
{
public:
    struct Entry
    {
        juce::String name;
        juce::String category;
        juce::String description;
        juce::StringArray parameterIds;
        bool hasContainer = false;
    };

    explicit ModulesTab (const juce::Array<Entry>& entries);

    juce::Array<Entry> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulesTab)
};
