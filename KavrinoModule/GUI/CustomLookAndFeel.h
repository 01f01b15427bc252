#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/**
    The authoring program's own theme: dark grey surfaces, an orange accent and "Arial" as the
    default sans-serif typeface.

    The main component installs one as the default look-and-feel; design wrappers own one each.
    The drawing overrides use the theme palette directly, so a colour a component sets on itself
    only changes what the base class draws (the text button's text colour is the one exception).
*/
class CustomLookAndFeel : public LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    /** The base's typeface, or the system's own for the font where that one has no face on this
        machine (as when "Arial" is not installed), so that text never goes blank. */
    Typeface::Ptr getTypefaceForFont (const Font&) override;

    //==============================================================================
    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    Font getTextButtonFont (TextButton&, int buttonHeight) override;
    void drawButtonText (Graphics&, TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (Graphics&, ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    void fillTextEditorBackground (Graphics&, int width, int height, TextEditor&) override;
    void drawTextEditorOutline (Graphics&, int width, int height, TextEditor&) override;

    //==============================================================================
    /** Draws nothing: tree views show no open/close boxes. */
    void drawTreeviewPlusMinusBox (Graphics&, const Rectangle<float>& area, Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;

    //==============================================================================
    void drawPopupMenuBackground (Graphics&, int width, int height) override;
    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                            const String& shortcutKeyText, const Drawable* icon,
                            const Colour* textColour) override;

    //==============================================================================
    void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, ComboBox&) override;

    //==============================================================================
    Slider::SliderLayout getSliderLayout (Slider&) override;

    //==============================================================================
    /** Draws nothing: the windows keep a plain edge. */
    void drawResizableFrame (Graphics&, int w, int h, const BorderSize<int>&) override;

    //==============================================================================
    void drawPropertyPanelSectionHeader (Graphics&, const String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (Graphics&, int width, int height, PropertyComponent&) override;
    void drawPropertyComponentLabel (Graphics&, int width, int height, PropertyComponent&) override;
    Rectangle<int> getPropertyComponentContentPosition (PropertyComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
} // namespace juce
