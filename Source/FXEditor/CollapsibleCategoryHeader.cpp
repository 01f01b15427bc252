#include "FXEditor/CollapsibleCategoryHeader.h"

CollapsibleCategoryHeader::CollapsibleCategoryHeader (const juce::String& category)
    : juce::Component (category)
{
}

void CollapsibleCategoryHeader::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    repaint();
}

void CollapsibleCategoryHeader::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off the header, or a drag, is no click.
    if (! event.mouseWasClicked() || ! getLocalBounds().contains (event.getPosition()))
        return;

    setExpanded (! expanded);

    if (onToggle)
        onToggle (expanded);
}
