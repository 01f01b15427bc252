#pragma once

#include "GUI/KLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The runtime drop-down of a designed interface: a juce::ComboBox drawn by its own
    KLookAndFeel, which the owner fills from the component node.

    Message thread only.
*/
class KDropDown : public juce::ComboBox
{
public:
    KDropDown();
    ~KDropDown() override;

    /** The box's own look-and-feel (font name and list colours). */
    KLookAndFeel& getKLookAndFeel() noexcept { return look; }

private:
    KLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDropDown)
};
