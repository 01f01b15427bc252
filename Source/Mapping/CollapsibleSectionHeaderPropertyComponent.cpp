/*
 * Paints a group's title row with an arrow for its state, flips that state on a single click and
 * hands name and state to the owner's callback; the row itself hides nothing.
 */
#include "Mapping/CollapsibleSectionHeaderPropertyComponent.h"

CollapsibleSectionHeaderPropertyComponent::CollapsibleSectionHeaderPropertyComponent (
    const juce::String& name)
    : juce::PropertyComponent (name, 35)
{
}

void CollapsibleSectionHeaderPropertyComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3d2a1a));
    g.setColour (juce::Colour (0xffff9500));
    g.setFont (14.0f);

    // The arrow's strip comes off the right end first, so a long title is shortened before it
    // instead of running under it.
    auto area = getLocalBounds().reduced (10, 0);
    const auto arrowArea = area.removeFromRight (juce::jmin (20, area.getWidth()));
    const auto a = (float) arrowArea.getX();
    const auto y = (float) arrowArea.getY();
    const auto m = (float) arrowArea.getCentreY();

    juce::Path arrow;
    // Collapsed points right, centred on the row's height; open points down, 2 to 8 pixels below
    // the top.
    if (collapsed)
        arrow.addTriangle (a + 2.0f, m - 4.0f, a + 2.0f, m + 4.0f, a + 8.0f, m);
    else
        arrow.addTriangle (a + 2.0f, y + 2.0f, a + 8.0f, y + 2.0f, a + 5.0f, y + 8.0f);
    g.fillPath (arrow);

    g.drawText (getName(), area, juce::Justification::centredLeft, true);
}

void CollapsibleSectionHeaderPropertyComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() == 1)
    {
        collapsed = ! collapsed;
        repaint();
    }

    // The owner may rebuild its rows on this, but only later: this row is still in its mouse-up.
    if (onToggle != nullptr)
        onToggle (getName(), collapsed);
}
