/*
 * Draws one catalogue row for a module strip and, when dragged, hands a description of that strip
 * to the shared drag helper. The row keeps its own copy of the entry, so the caller's object
 * needn't outlive the constructor call.
 */
#include "FXEditor/ModuleListItem.h"

#include "FXEditor/DraggableComponentItem.h"

ModuleListItem::ModuleListItem (const FXModuleItem& itemToShow)
    : juce::Component (itemToShow.name)
    , item (itemToShow)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::var ModuleListItem::createDragDescription() const
{
    // The drop target receives the parameter ids only, in the entry's order, wrapped as vars so
    // that they fit into the dynamic object.
    juce::Array<juce::var> components;
    for (const auto& id : item.parameterIds)
        components.add (id);

    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "FXModuleBrowser");
    description->setProperty ("moduleId", item.name);
    description->setProperty ("category", item.category);
    description->setProperty ("hasContainer", item.hasContainer);
    description->setProperty ("components", components);
    return juce::var (description);
}

void ModuleListItem::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (2);

    g.setColour (isMouseOver() ? juce::Colour (55, 55, 60) : juce::Colour (42, 42, 47));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);

    if (item.hasContainer)
    {
        // The badge is cut from the right first, which narrows the area so that the texts below
        // can't run under it.
        const auto badge = area.removeFromRight (24).reduced (4);
        g.setColour (juce::Colour (80, 140, 200));
        g.fillRoundedRectangle (badge.toFloat(), 3.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (9.0f));
        g.drawText ("C", badge, juce::Justification::centred);
    }

    area.removeFromLeft (8);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (item.name, area.removeFromTop (18), juce::Justification::centredLeft);
    g.setColour (juce::Colour (140, 140, 145));
    g.setFont (juce::Font (10.0f));
    g.drawText (item.description, area.removeFromTop (14), juce::Justification::centredLeft);
    g.setColour (juce::Colour (100, 100, 105));
    g.setFont (juce::Font (9.0f));
    // The count line takes the height left over by the 18 and 14 pixel lines: in a row 56 high, 52
    // - 32 = 20.
    g.drawText (juce::String (item.parameterIds.size()) + " components", area,
                juce::Justification::centredLeft);
}

void ModuleListItem::mouseDrag (const juce::MouseEvent& event)
{
    startCatalogueRowDrag (*this, createDragDescription(), event);
}
