/*
 * Stacks borrowed components in one column. setComponents stores the heights, passes each slot
 * through replace and then lays out; resized cuts the rows off the bounds and gives the fill what
 * remains.
 */
#include "SynthEditor/DockColumnLayout.h"

void DockColumnLayout::setComponents (juce::Component* newTop, int newTopHeight, juce::Component* newSecond,
                                      int newSecondHeight, juce::Component* newFill,
                                      juce::Component* newBottom, int newBottomHeight)
{
    topHeight = newTopHeight;
    secondHeight = newSecondHeight;
    bottomHeight = newBottomHeight;

    replace (top, newTop);
    replace (second, newSecond);
    replace (fill, newFill);
    replace (bottom, newBottom);

    // Called directly, since new components or heights do not change this component's own size.
    resized();
}

void DockColumnLayout::replace (juce::Component*& slot, juce::Component* component)
{
    if (component != slot)
    {
        // A page may have taken the old one back already.
        if (slot != nullptr && slot->getParentComponent() == this)
            removeChildComponent (slot);

        slot = component;

        if (slot != nullptr)
        {
            if (auto* parent = slot->getParentComponent())
                parent->removeChildComponent (slot);

            addAndMakeVisible (slot);
        }
    }
    else if (slot != nullptr && slot->getParentComponent() != this)
    {
        // Same component as before, but another parent has taken it since, so it is claimed back.
        addAndMakeVisible (slot);
    }
}

void DockColumnLayout::resized()
{
    auto area = getLocalBounds();

    if (top != nullptr && topHeight > 0)
        top->setBounds (area.removeFromTop (topHeight));

    if (second != nullptr && secondHeight > 0)
        second->setBounds (area.removeFromTop (secondHeight));

    // The upper rows are served first: at 300 high with rows of 200 and 60, a bottom row of 80
    // gets 40.
    if (bottom != nullptr && bottomHeight > 0)
        bottom->setBounds (area.removeFromBottom (juce::jmin (bottomHeight, area.getHeight())));

    if (fill != nullptr)
        fill->setBounds (area);
}
