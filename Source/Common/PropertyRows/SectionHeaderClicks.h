#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Opens and closes a property panel's sections with a click anywhere on their headers, where
    the toolkit takes a single click only on the header's left end (its arrow). A click toggles
    the section it was pressed on; a double click leaves it as its first click left it. Clicks
    on the rows below a header are left alone. Message thread only; the panel must outlive it.
*/
class SectionHeaderClicks : private juce::MouseListener
{
public:
    explicit SectionHeaderClicks (juce::PropertyPanel& panelToWatch);
    ~SectionHeaderClicks() override;

private:
    /** The index (as PropertyPanel counts named sections) of the section whose header lies
        under the event, or -1 when the event is not on a header of the panel. */
    int headerIndexAt (const juce::MouseEvent& event) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void settle (const juce::MouseEvent& event);

    juce::PropertyPanel& panel;
    int pressedSection = -1;
    bool openAfterClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeaderClicks)
};
