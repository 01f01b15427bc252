#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One of the asset panel's tab buttons; the panel keeps exactly one of them selected. */
class FXTabButton : public juce::Component
{
public:
    explicit FXTabButton (const juce::String& text);

    /** Told on a mouse release inside the button. */
    std::function<void()> onClick;

    const juce::String& getText() const noexcept { return text; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    juce::String text;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXTabButton)
};
