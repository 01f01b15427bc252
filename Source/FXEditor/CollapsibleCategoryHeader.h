#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The header of one category in the FX editor's catalogue tabs: a click opens or closes the
    category, and the tab lays its entries out again. The header's look comes with the FX editor.
*/
class CollapsibleCategoryHeader : public juce::Component
{
public:
    explicit CollapsibleCategoryHeader (const juce::String& category);

    bool isExpanded() const noexcept { return expanded; }
    void setExpanded (bool shouldBeExpanded);

    /** Told after a click changed the expanded flag. */
    std::function<void (bool expanded)> onToggle;

    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool expanded = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapsibleCategoryHeader)
};
