#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A text label of the plug-in window that runs onClick when clicked: a release less than 4 px
    from the press. While onClick is set the pointer shows a pointing hand over it.

    Message thread only.
*/
class ExportClickableLabel : public juce::Label
{
public:
    using juce::Label::Label;

    /** Called on a click; empty until the renderer sets it. */
    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportClickableLabel)
};
