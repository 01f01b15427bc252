/*
 * Paints combo boxes and popup menus with fonts taken from the font library. A combo box supplies
 * its own colours through findColour(), so a single box can be recoloured; menus use this class's
 * colours, and the caller can replace only an item's text colour. The drawing methods store
 * nothing between calls.
 */
#include "KLookAndFeel.h"

#include "Parameters/FontLibrary.h"

void KLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                 juce::ComboBox& box)
{
    // Boxes anywhere inside a property panel's choice row get square corners; others are rounded
    // by 3 pixels.
    const auto cornerSize =
        box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel inset puts the 1-pixel stroke wholly inside the box: at width 100 it runs
    // from 0.5 to 99.5.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (0, width - 1),
                                                    (float) juce::jmax (0, height - 1)),
                            cornerSize, 1.0f);

    // Integer division keeps the arrow on a whole pixel row: height 25 gives 12.
    const auto centre = (float) (height / 2);
    juce::Path arrow;
    // The arrow is placed from the right edge and ignores the button rectangle passed in. At width
    // 100 it runs from 73 to 87 with its tip at 80.
    arrow.startNewSubPath ((float) width - 27.0f, centre - 2.0f);
    arrow.lineTo ((float) width - 20.0f, centre + 3.0f);
    arrow.lineTo ((float) width - 13.0f, centre - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font KLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Only the typeface differs from the default look; the height is borrowed from it. This object
    // must therefore not be the default look and feel itself, or the call would come back here
    // without end.
    const auto height = juce::LookAndFeel::getDefaultLookAndFeel().getComboBoxFont (box).getHeight();
    return FontLibrary::getFont (typefaceName, height);
}

void KLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (popupBackgroundColour);
    g.fillRect (0, 0, width, height);
    g.setColour (highlightColour.withAlpha (0.45f));
    g.drawRect (0, 0, width, height, 1);
}

void KLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String&, const juce::Drawable*,
                                      const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        const auto y = (float) (area.getY() + area.getHeight() / 2);
        g.setColour (highlightColour.withAlpha (0.4f));
        g.drawLine ((float) area.getX() + 4.0f, y, (float) area.getRight() - 4.0f, y);
        return;
    }

    // A disabled item gets no highlight, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (highlightColour);
        g.fillRoundedRectangle (area.reduced (2, 1).toFloat(), 3.0f);
    }

    auto colour = textColourToUse != nullptr ? *textColourToUse : textColour;

    // withAlpha() replaces the alpha instead of scaling it, so a caller's translucent colour also
    // ends up at 0.45.
    if (! isActive)
        colour = colour.withAlpha (0.45f);

    g.setColour (colour);
    // The text follows the row height but never drops below 11: a 30-pixel row gives 14.4, while a
    // 20-pixel row would give 9.6 and is raised to 11.
    g.setFont (FontLibrary::getFont (typefaceName, juce::jmax (11.0f, 0.48f * (float) area.getHeight())));

    // A ticked item's text starts 22 pixels in, clear of the 18-pixel mark column. The same inset
    // is taken off the right, so a 100-pixel row leaves 56 for text when ticked and 84 otherwise.
    const auto textArea = isTicked
                              ? juce::Rectangle<int> (area.getX() + 22, area.getY(),
                                                      juce::jmax (0, area.getWidth() - 44), area.getHeight())
                              : juce::Rectangle<int> (area.getX() + 8, area.getY(),
                                                      juce::jmax (0, area.getWidth() - 16), area.getHeight());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    // Both marks below share this colour, which is not faded for a disabled item.
    g.setColour (markerColour);

    if (isTicked)
        g.drawText ("+", juce::Rectangle<int> (area.getX(), area.getY(), 18, area.getHeight()),
                    juce::Justification::centred, false);

    if (hasSubMenu)
        g.drawText (">", juce::Rectangle<int> (area.getRight() - 18, area.getY(), 18, area.getHeight()),
                    juce::Justification::centred, false);
}
