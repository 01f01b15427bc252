/*
 * Paints buttons, text editors, menus, combo boxes and property rows as flat dark shapes with one
 * accent colour. The constructor loads ThemePalette into the colour scheme and then into single
 * colour ids, which serve the widgets the base class still draws. The drawing overrides read
 * ThemePalette directly and keep no state between calls, so each result depends on the arguments
 * and the component alone. Some overrides lean on each other: the button text asks for the button
 * font, the toggle button paints its box through drawTickBox, and property labels and editors
 * share one column width.
 */
#include "GUI/CustomLookAndFeel.h"

#include "GUI/ThemePalette.h"

namespace juce
{
namespace
{
// The one place fonts are made, so that a change of the font call touches one line.
Font themeFont (float height, int styleFlags = Font::plain) { return Font (height, styleFlags); }

// Rectangle::reduced clamps the sizes at 0, as the outlines want.
Rectangle<float> insetByHalf (Rectangle<float> r) { return r.reduced (0.5f); }

// Half the row, but at most 150 pixels: a width of 200 gives 100, a width of 400 gives 150. The
// label painter and the content position must both use it, or the name and its editor would
// overlap or drift apart.
int labelColumnWidth (int width) { return jmin (width / 2, 150); }
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
{
    // Stands in for the generic sans-serif name whenever a font is resolved; getTypefaceForFont
    // below covers a machine where that yields no usable face.
    setDefaultSansSerifTypefaceName ("Arial");

    // Default fill and menu text keep the dark scheme's values.
    auto scheme = getDarkColourScheme();
    scheme.setUIColour (ColourScheme::windowBackground, ThemePalette::backgroundColour);
    scheme.setUIColour (ColourScheme::widgetBackground, ThemePalette::controlColour);
    scheme.setUIColour (ColourScheme::menuBackground, ThemePalette::panelColour);
    scheme.setUIColour (ColourScheme::outline, ThemePalette::controlOutlineColour);
    scheme.setUIColour (ColourScheme::defaultText, ThemePalette::textPrimaryColour);
    scheme.setUIColour (ColourScheme::highlightedText, ThemePalette::accentColour);
    scheme.setUIColour (ColourScheme::highlightedFill, ThemePalette::selectionColour);
    // Applying a scheme resets the base class's colour ids from it, so the setColour calls must
    // come after this line or they would be overwritten.
    setColourScheme (scheme);

    setColour (ResizableWindow::backgroundColourId, ThemePalette::backgroundColour);
    setColour (PropertyComponent::backgroundColourId, ThemePalette::panelColour);
    setColour (PropertyComponent::labelTextColourId, ThemePalette::textSecondaryColour);
    setColour (TextPropertyComponent::backgroundColourId, ThemePalette::controlColour);
    setColour (TextPropertyComponent::textColourId, ThemePalette::textPrimaryColour);
    setColour (TextPropertyComponent::outlineColourId, ThemePalette::controlOutlineColour);
    setColour (BooleanPropertyComponent::backgroundColourId, ThemePalette::panelColour);
    setColour (BooleanPropertyComponent::outlineColourId, ThemePalette::borderColour);
    setColour (TextEditor::backgroundColourId, ThemePalette::controlColour);
    setColour (TextEditor::textColourId, ThemePalette::textPrimaryColour);
    setColour (TextEditor::outlineColourId, ThemePalette::controlOutlineColour);
    setColour (ComboBox::backgroundColourId, ThemePalette::controlColour);
    setColour (ComboBox::textColourId, ThemePalette::textPrimaryColour);
    setColour (ComboBox::outlineColourId, ThemePalette::controlOutlineColour);
    setColour (ComboBox::arrowColourId, ThemePalette::accentColour);
    setColour (PopupMenu::backgroundColourId, ThemePalette::panelColour);
    setColour (PopupMenu::textColourId, ThemePalette::textPrimaryColour);
    setColour (PopupMenu::highlightedBackgroundColourId, ThemePalette::selectionColour);
    setColour (PopupMenu::highlightedTextColourId, ThemePalette::accentColour);
    setColour (Label::textColourId, ThemePalette::textSecondaryColour);
    // Slider painting is not overridden here, so the theme reaches sliders through ids such as
    // these two, read by the base class.
    setColour (Slider::thumbColourId, ThemePalette::accentColour);
    setColour (Slider::trackColourId, ThemePalette::controlColour);
    setColour (TextButton::buttonColourId, ThemePalette::controlColour);
    setColour (TextButton::buttonOnColourId, ThemePalette::selectionColour);
    // These two are what drawButtonText falls back on when a button has no text colour of its own;
    // both toggle states use the accent.
    setColour (TextButton::textColourOffId, ThemePalette::accentColour);
    setColour (TextButton::textColourOnId, ThemePalette::accentColour);
}

//==============================================================================
Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const Font& font)
{
    // A typeface whose face could not be found has no name and draws no glyphs.
    auto typeface = LookAndFeel_V4::getTypefaceForFont (font);
    // The null test has to come first, as the name is read through the pointer.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return Font::getDefaultTypefaceForFont (font);
    return typeface;
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A stroke is centred on its path, so a 1 pixel line on the bare bounds would lose its outer
    // half to clipping. Half a pixel of inset makes it cover exactly the outermost pixels.
    const auto area = insetByHalf (button.getLocalBounds().toFloat());

    // The colour passed in by the caller is ignored. Pressed is tested before highlighted because
    // a button under the mouse is usually both, and the press should show.
    auto fill = ThemePalette::controlColour;
    if (shouldDrawButtonAsDown)
        fill = ThemePalette::selectionColour;
    else if (shouldDrawButtonAsHighlighted)
        fill = ThemePalette::controlColour.brighter (0.1f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);
    // 153 of 255 is an alpha of 60 percent, so the outline is a softened accent over the fill.
    g.setColour (ThemePalette::accentColour.withAlpha ((uint8) 153));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

// Text grows with the button up to 14: a height of 20 gives 11, and from 26 pixels upwards the cap
// holds.
Font CustomLookAndFeel::getTextButtonFont (TextButton&, int buttonHeight)
{
    return themeFont (jmin (14.0f, 0.55f * (float) buttonHeight));
}

void CustomLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // Asking through the virtual method keeps the painted size equal to the one reported to other
    // callers, also when a subclass changes the font.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // The button's own colour, else ours; parents are not asked and a disabled button is not dimmed.
    const auto colourId = button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId;
    g.setColour (button.isColourSpecified (colourId) ? button.findColour (colourId) : findColour (colourId));

    const auto area = button.getLocalBounds().withTrimmedLeft (6).withTrimmedRight (6);
    // With a single line allowed, a caption too wide for the area is squeezed horizontally first
    // and shortened with an ellipsis only when that is not enough.
    g.drawFittedText (button.getButtonText(), area, Justification::centred, 1);
}

// All sizes follow from the height. At 20 pixels the font is 15, the tick box 16.5 and its top
// 1.75, which centres it vertically; the text then starts at 26, clear of the box that ends at
// 20.5.
void CustomLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto height = button.getHeight();
    const auto fontSize = jmin (15.0f, 0.75f * (float) height);
    const auto tickSize = 1.1f * fontSize;

    drawTickBox (g, button, 4.0f, ((float) height - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted,
                 shouldDrawButtonAsDown);

    g.setColour (button.isEnabled() ? ThemePalette::textSecondaryColour : ThemePalette::textDimColour);
    g.setFont (fontSize);

    // The box begins 4 pixels in, so adding 10 to its truncated size leaves a gap of about 6
    // before the text. Change this together with the 4.0f passed to drawTickBox.
    const auto textX = (int) tickSize + 10;
    g.drawText (button.getButtonText(), textX, 0, button.getWidth() - textX, height,
                Justification::centredLeft, true);
}

void CustomLookAndFeel::drawTickBox (Graphics& g, Component&, float x, float y, float w, float h, bool ticked,
                                     bool isEnabled, bool shouldDrawButtonAsHighlighted, bool)
{
    // One pixel is taken off each side to keep the outline within the given area; the sizes stop
    // at 0 for a very small box.
    const Rectangle<float> box (x + 1.0f, y + 1.0f, jmax (0.0f, w - 2.0f), jmax (0.0f, h - 2.0f));

    g.setColour (ThemePalette::controlColour);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (shouldDrawButtonAsHighlighted ? ThemePalette::accentColour
                                               : ThemePalette::controlOutlineColour);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (ticked)
    {
        // A filled square instead of a tick glyph; both sides shrink by the box's width.
        const auto inset = box.getWidth() / 5.0f;
        // A fifth of the width is left free on each side: a box 14.5 wide has an inset of 2.9 and
        // a mark of 8.7.
        const Rectangle<float> inner (box.getX() + inset, box.getY() + inset,
                                      jmax (0.0f, box.getWidth() - 2.0f * inset),
                                      jmax (0.0f, box.getHeight() - 2.0f * inset));
        // A disabled box dims only its mark; the fill and outline do not depend on the enabled
        // state.
        g.setColour (isEnabled ? ThemePalette::accentColour : ThemePalette::textDimColour);
        g.fillRoundedRectangle (inner, 2.0f);
    }
}

//==============================================================================
void CustomLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor&)
{
    g.setColour (ThemePalette::controlColour);
    // The corner radius matches the one in drawTextEditorOutline; if they differ, the fill shows
    // outside the outline's corners or leaves gaps within them.
    g.fillRoundedRectangle (Rectangle<int> (width, height).toFloat(), 4.0f);
}

void CustomLookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor, so the accent stays while an
    // inner component has the keyboard.
    g.setColour (editor.hasKeyboardFocus (true) ? ThemePalette::accentColour
                                                : ThemePalette::controlOutlineColour);
    g.drawRoundedRectangle (insetByHalf (Rectangle<int> (width, height).toFloat()), 4.0f, 1.0f);
}

//==============================================================================
void CustomLookAndFeel::drawTreeviewPlusMinusBox (Graphics&, const Rectangle<float>&, Colour, bool, bool) {}

//==============================================================================
void CustomLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (ThemePalette::panelColour);
    g.setColour (ThemePalette::borderColour);
    g.drawRect (0, 0, width, height, 1);
}

// Paints one row in layers: the highlight first, then the shortcut key, the name and the tick over
// it. The item's icon and own text colour are not used, so rows take their colours from the
// palette alone.
void CustomLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool,
                                           const String& text, const String& shortcutKeyText, const Drawable*,
                                           const Colour*)
{
    if (isSeparator)
    {
        g.setColour (ThemePalette::borderColour);
        // The line lies at the top of the row with 5 pixels free at each end: a row 200 wide gets
        // a line of 190.
        g.fillRect (area.getX() + 5, area.getY(), jmax (0, area.getWidth() - 10), 1);
        return;
    }

    auto textColour = ThemePalette::textPrimaryColour;
    // Being inactive is tested before the highlight, so a disabled row never gets the selection
    // fill even with the mouse over it.
    if (! isActive)
    {
        textColour = ThemePalette::textDimColour;
    }
    else if (isHighlighted)
    {
        g.setColour (ThemePalette::selectionColour);
        g.fillRect (area);
        textColour = ThemePalette::accentColour;
    }

    g.setColour (textColour);
    // The font must be set before the shortcut is measured, because the width below comes from the
    // context's current font.
    g.setFont (12.0f);

    auto textArea = area.withTrimmedLeft (10).withTrimmedRight (10);

    // The key sits at the right, left of the tick's place when the item is ticked; the name
    // gives way to it.
    if (shortcutKeyText.isNotEmpty())
    {
        // For a ticked row 200 wide and 24 high the key area runs from 10 to 176, leaving the last
        // 24 pixels to the tick. A key text 40 wide is drawn from 136 to 176, and the name ends at
        // 124.
        auto keyArea = area.withTrimmedLeft (10).withTrimmedRight (isTicked ? area.getHeight() : 10);
        const auto keyWidth = jmin (keyArea.getWidth(), g.getCurrentFont().getStringWidth (shortcutKeyText));
        g.drawText (shortcutKeyText, keyArea.removeFromRight (keyWidth), Justification::centredRight, true);
        // removeFromRight has already cut the key off keyArea, so its right edge is now where the
        // key starts; 12 pixels stay free between the two. The lower limit gives the name a width
        // of 0, not a negative one, when the key takes the whole row.
        textArea.setRight (jmax (textArea.getX(), keyArea.getRight() - 12));
    }

    g.drawText (text, textArea, Justification::centredLeft, true);

    if (isTicked)
    {
        // The dot sits in a square at the right end, as wide as the row is high, with 6 pixels
        // around it: a height of 24 gives a diameter of 12. Rows of 12 pixels or less get no
        // visible dot.
        const auto diameter = (float) jmax (0, area.getHeight() - 12);
        g.setColour (ThemePalette::accentColour);
        g.fillEllipse ((float) (area.getRight() - area.getHeight() + 6), (float) (area.getY() + 6), diameter,
                       diameter);
    }
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                      int, ComboBox&)
{
    const auto box = insetByHalf (Rectangle<int> (width, height).toFloat());

    g.setColour (ThemePalette::controlColour);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (isButtonDown ? ThemePalette::accentColour : ThemePalette::controlOutlineColour);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // The arrow is placed in the last 20 pixels of the box, whatever button rectangle the caller
    // passes. At 120 by 24 it spans 103 to 112 across and points down from 10 to 16.
    const auto x0 = (float) (width - 20);
    const auto cy = (float) height / 2.0f;
    Path arrow;
    arrow.addTriangle (x0 + 3.0f, cy - 2.0f, x0 + 12.0f, cy - 2.0f, x0 + 7.5f, cy + 4.0f);
    g.setColour (ThemePalette::accentColour);
    g.fillPath (arrow);
}

//==============================================================================
Slider::SliderLayout CustomLookAndFeel::getSliderLayout (Slider& slider)
{
    // The qualified call picks the V2 layout for the thumb area and text box, whatever the classes
    // between it and this one define.
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
void CustomLookAndFeel::drawResizableFrame (Graphics&, int, int, const BorderSize<int>&) {}

//==============================================================================
void CustomLookAndFeel::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool isOpen,
                                                        int width, int height)
{
    g.setColour (ThemePalette::selectionColour);
    g.fillRect (0, 0, width, height);
    g.setColour (ThemePalette::borderColour);
    // Row height - 1 is the last one inside the header, so the line is not clipped.
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);

    // The arrow says whether the section is open: down when open, right when closed.
    g.setColour (ThemePalette::accentColour);
    // The arrow stays between 8 and 16 pixels from the left in both states, so the title at 22
    // does not shift when the section opens or closes.
    const auto a = 8.0f, m = (float) height * 0.5f;
    Path arrow;

    if (isOpen)
        arrow.addTriangle (a, m - 3.0f, a + 8.0f, m - 3.0f, a + 4.0f, m + 3.0f);
    else
        arrow.addTriangle (a + 1.0f, m - 4.0f, a + 1.0f, m + 4.0f, a + 7.0f, m);

    g.fillPath (arrow);

    g.setFont (themeFont (13.0f, Font::bold));
    // Starting at 22 with the width reduced by 32 leaves 10 pixels free at the right end.
    g.drawText (name, 22, 0, jmax (0, width - 32), height, Justification::centredLeft, true);
}

void CustomLookAndFeel::drawPropertyComponentBackground (Graphics& g, int width, int height,
                                                         PropertyComponent&)
{
    g.setColour (ThemePalette::panelColour);
    g.fillRect (0, 0, width, height);
    // At half alpha the divider blends with the panel colour just painted, which makes it fainter
    // than the line under a section header.
    g.setColour (ThemePalette::borderColour.withAlpha (0.5f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void CustomLookAndFeel::drawPropertyComponentLabel (Graphics& g, int width, int height,
                                                    PropertyComponent& component)
{
    const auto labelWidth = labelColumnWidth (width);

    g.setColour (ThemePalette::textSecondaryColour);
    g.setFont (themeFont (12.0f));
    // The 8 pixel indent comes out of the label's width, so the text ends at the column edge: in a
    // row 400 wide it runs from 8 to 150.
    g.drawText (component.getName(), 8, 0, jmax (0, labelWidth - 8), height, Justification::centredLeft,
                true);
}

Rectangle<int> CustomLookAndFeel::getPropertyComponentContentPosition (PropertyComponent& component)
{
    const auto width = component.getWidth();
    const auto labelWidth = labelColumnWidth (width);
    // The editor starts where the label column ends and stops 4 pixels before the right edge: a
    // row 400 wide gives it 246 pixels from x = 150.
    return { labelWidth, 0, width - labelWidth - 4, component.getHeight() };
}
} // namespace juce
