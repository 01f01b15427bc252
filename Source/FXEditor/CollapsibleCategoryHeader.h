#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The header of one category in the FX editor's catalogue tabs: a click opens or closes the
    category, and the tab lays its entries out again. The component's name is the category's.
*/
class CollapsibleCategoryHeader : public juce::Component
{
public:
    explicit CollapsibleCategoryHeader (const juce::String& category, juce::Colour categoryColour = {});

    bool isExpanded() const noexcept { return expanded; }
    void setExpanded (bool shouldBeExpanded);

    juce::Colour getCategoryColour() const noexcept { return colour; }

    /** Told after a click changed the expanded flag. */
    std::function<void (bool expanded)> onToggle;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    juce::Colour colour;
    bool expanded = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapsibleCategoryHeader)
};
