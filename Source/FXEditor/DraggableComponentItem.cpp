/*
 * Draws a catalogue row and turns a mouse drag on it into a drag-and-drop operation. mouseDrag
 * packs the item's fields into a var and passes it to startCatalogueRowDrag, which finds the
 * enclosing container and starts the drag. That function needs only a component and a description,
 * so other kinds of row can use it too.
 */
#include "FXEditor/DraggableComponentItem.h"

DraggableComponentItem::DraggableComponentItem (const FXComponentItem& itemToShow)
    : juce::Component (itemToShow.name)
    , item (itemToShow)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::var DraggableComponentItem::createDragDescription() const
{
    // DynamicObject is reference counted: the var returned below takes over the raw pointer and
    // frees the object with its last reference.
    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "FXComponentBrowser");
    description->setProperty ("componentType", item.componentType);
    description->setProperty ("linkedParameter", item.linkedParameter);
    description->setProperty ("name", item.name);
    description->setProperty ("category", item.category);
    return juce::var (description);
}

void DraggableComponentItem::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (2);
    const auto box = area.toFloat();

    g.setColour (isMouseOver() ? juce::Colour (60, 60, 65) : juce::Colour (45, 45, 50));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (80, 80, 85));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // The 32-pixel slot loses 4 on each side, leaving an icon 24 wide; the fader takes off 8 more
    // a side and becomes a bar 8 wide.
    auto icon = area.removeFromLeft (32).reduced (4);
    g.setColour (juce::Colour (100, 150, 200));

    // Kinds without a branch of their own, such as the catalogue's "dropdown" and "visualeq", end
    // in the plain outline.
    if (item.componentType == "knob")
        g.drawEllipse (icon.toFloat(), 2.0f);
    else if (item.componentType == "fader")
        g.fillRect (icon.reduced (8, 2));
    else if (item.componentType == "button")
        g.fillRoundedRectangle (icon.toFloat(), 3.0f);
    else
        g.drawRect (icon, 1);

    area.removeFromLeft (4);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f));
    g.drawText (item.name, area.removeFromTop (16), juce::Justification::centredLeft);
    g.setColour (juce::Colour (150, 150, 150));
    g.setFont (juce::Font (10.0f));
    g.drawText (item.linkedParameter, area, juce::Justification::centredLeft);
}

void DraggableComponentItem::mouseDrag (const juce::MouseEvent& event)
{
    startCatalogueRowDrag (*this, createDragDescription(), event);
}

void startCatalogueRowDrag (juce::Component& row, const juce::var& description, const juce::MouseEvent& event)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&row);

    // mouseDrag arrives many times in one gesture, so the active check stops later events from
    // starting a second drag. A row outside any container does not drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Passing the event's input source ties the drag to the pointer that began it, which matters
    // with several touches.
    container->startDragging (description, &row, juce::ScaledImage(), true, nullptr, &event.source);
}
