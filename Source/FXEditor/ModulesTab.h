#pragma once

#include "FXEditor/CollapsibleCategoryHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The Modules tab of the FX editor's asset panel: a searchable catalogue of modules grouped
    under collapsible category headers. The entries' item look and drags come with the FX editor.
*/
class ModulesTab : public juce::Component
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

    /** One header per category in order of first appearance, one item per entry. */
    explicit ModulesTab (const juce::Array<Entry>& entries);

    /** Places the headers and items for the search text and the headers' open states. */
    void layoutItems();

    void resized() override;

    juce::Array<Entry> entries;
    juce::OwnedArray<CollapsibleCategoryHeader> headers;
    juce::OwnedArray<juce::Component> items;
    juce::TextEditor searchBox;
    juce::Viewport viewport;
    juce::Component content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulesTab)
};
