#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of a designed drop-down: a flat box with a thin outline and a chevron, and a
    plain list whose colours and font the drop-down's node gives. Everything it does not
    draw itself is juce::LookAndFeel_V4's.
*/
class KLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KLookAndFeel() = default;

    /** The font name of box and list text, resolved through the font library. */
    juce::String typefaceName{ "Arial" };
    juce::Colour popupBackgroundColour{ 0xff151515 };
    juce::Colour textColour{ 0xffffffff };
    /** The highlighted row, the list outline and the separators. */
    juce::Colour highlightColour{ 0xffff9500 };
    /** The tick and sub-menu markers. */
    juce::Colour markerColour{ 0xffffffff };

    //==============================================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLookAndFeel)
};
