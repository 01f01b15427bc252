#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime label of a designed interface: a plain juce::Label set up to show one
    LABEL node. It has no behaviour of its own and never takes the mouse, so clicks
    reach whatever holds it (the design wrapper or the plug-in editor).

    Message thread only.
*/
class KLabel : public juce::Label
{
public:
    /** An empty label with the fixed look: transparent background and outline, white
        centred text that may shrink to a tenth of its width, not editable.
    */
    KLabel();

    /** Takes the text, text colour and font from the node. */
    void showNode (const juce::ValueTree& node);

    /** The text the node asks for: with dynamic text on, the "on" text while the value
        is above 0.5 (a missing value reads as the toggle state), else the "off" text;
        otherwise the fixed text.
    */
    static juce::String getDisplayText (const juce::ValueTree& node);

    /** The node's font height; missing, zero or negative gives 24. */
    static float getFontHeight (const juce::ValueTree& node);

    /** The node's font, found through the font library by family and height. */
    static juce::Font getFontFor (const juce::ValueTree& node);

    /** The node's text colour; missing or empty gives transparent black. */
    static juce::Colour getTextColour (const juce::ValueTree& node);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLabel)
};
