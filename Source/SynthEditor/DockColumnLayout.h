#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stacks up to four handed-in components: a top row, a second row, a fill area and a bottom
    row. The components are not owned; a row whose height is 0 or less is not placed.
*/
class DockColumnLayout : public juce::Component
{
public:
    DockColumnLayout() = default;

    /** Stores the heights, swaps in the components that changed (taking each new one from its
        current parent) and lays the column out. */
    void setComponents (juce::Component* top, int topHeight, juce::Component* second, int secondHeight,
                        juce::Component* fill, juce::Component* bottom, int bottomHeight);

    juce::Component* getTop() const noexcept { return top; }
    juce::Component* getSecond() const noexcept { return second; }
    juce::Component* getFill() const noexcept { return fill; }
    juce::Component* getBottom() const noexcept { return bottom; }
    bool hasAnyComponent() const noexcept { return top || second || fill || bottom; }

    void resized() override;

private:
    void replace (juce::Component*& slot, juce::Component* component);

    juce::Component* top = nullptr;
    juce::Component* second = nullptr;
    juce::Component* fill = nullptr;
    juce::Component* bottom = nullptr;
    int topHeight = 0, secondHeight = 0, bottomHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockColumnLayout)
};
