#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    The designer's property inspector. So far it carries what the shell's dock navigation
    touches: its two property panels in one viewport and the rebuild request. The pages per
    component type come with a later issue.
*/
class UIEditor : public juce::Component
{
public:
    UIEditor();
    ~UIEditor() override;

    /** Shows the first (1) or the second (2) property panel in the viewport. */
    void showPropertyPanel (int panelNumber);
    /** 1 or 2: the panel the viewport shows. */
    int getShownPropertyPanel() const noexcept { return shownPanel; }

    juce::PropertyPanel& getFirstPropertyPanel() noexcept { return firstPanel; }
    juce::PropertyPanel& getSecondPropertyPanel() noexcept { return secondPanel; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** Raised to ask for the panels to be rebuilt; the inspector's timer consumes it once the
        pages exist. Any thread. */
    std::atomic<bool> rebuildRequested{ false };

    void resized() override;

private:
    juce::Viewport viewport;
    juce::PropertyPanel firstPanel, secondPanel;
    int shownPanel = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIEditor)
};
