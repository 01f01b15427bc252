/*
 * Draws a category bar and flips its open state on a click. mouseUp goes through setExpanded,
 * which stores the flag and repaints, and then reports the new state; calling setExpanded directly
 * changes the bar without a report.
 */
#include "FXEditor/CollapsibleCategoryHeader.h"

CollapsibleCategoryHeader::CollapsibleCategoryHeader (const juce::String& category,
                                                      juce::Colour categoryColour)
    : juce::Component (category)
    , colour (categoryColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CollapsibleCategoryHeader::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    repaint();
}

void CollapsibleCategoryHeader::paint (juce::Graphics& g)
{
    const juce::Colour orange (255, 149, 0);
    auto area = getLocalBounds();

    g.fillAll (isMouseOver() ? juce::Colour (70, 48, 24) : juce::Colour (61, 42, 26));

    // Each removeFrom call shrinks the area, so the title starts 3 + 10 = 13 pixels in and ends 28
    // short of the right edge.
    g.setColour (colour);
    g.fillRect (area.removeFromLeft (3));

    g.setColour (orange);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (expanded ? "-" : "+", area.removeFromRight (28).reduced (4), juce::Justification::centred);

    area.removeFromLeft (10);
    g.setFont (juce::Font (14.0f));
    g.drawText (getName().toUpperCase(), area, juce::Justification::centredLeft);
}

void CollapsibleCategoryHeader::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off the header, or a drag, is no click.
    if (! event.mouseWasClicked() || ! getLocalBounds().contains (event.getPosition()))
        return;

    setExpanded (! expanded);

    // The flag is already flipped here, so isExpanded() agrees with the argument during the
    // callback.
    if (onToggle)
        onToggle (expanded);
}
