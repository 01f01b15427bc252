/*
 * Gives the asset lists their shared press tracking, drag start and row background. Derived list
 * boxes decide when a drag begins and call startDragOfRow, which asks the model for a description.
 * Two flags, one for a held press and one for a request of our own, decide through mayDescribeRows
 * whether the model answers.
 */
#include "Assets/AssetDragListBox.h"

AssetDragListBox::AssetDragListBox (juce::ListBoxModel* listModel)
    : juce::ListBox ({}, listModel)
{
    // The presses and drags land on the rows; they reach us too.
    addMouseListener (this, true);
}

AssetDragListBox::~AssetDragListBox() { removeMouseListener (this); }

void AssetDragListBox::mouseDown (const juce::MouseEvent& e)
{
    juce::ignoreUnused (e);
    pressHeld = true;
}

void AssetDragListBox::mouseUp (const juce::MouseEvent& e)
{
    pressHeld = false;

    // The list's own background click only for presses on the list itself.
    if (e.eventComponent == this)
        juce::ListBox::mouseUp (e);
}

int AssetDragListBox::rowAt (const juce::MouseEvent& e)
{
    // The event may come from a row component, with coordinates relative to that row, so it is
    // converted first.
    const auto position = e.getEventRelativeTo (this).getPosition();
    return getRowContainingPosition (position.x, position.y);
}

bool AssetDragListBox::startDragOfRow (int row, const juce::MouseEvent& e)
{
    auto* rowModel = getModel();

    if (rowModel == nullptr || row < 0 || row >= rowModel->getNumRows())
        return false;

    juce::SparseSet<int> rows;
    // The range excludes its end: row 4 becomes { 4, 5 }, which holds just row 4.
    rows.addRange ({ row, row + 1 });

    // The press is still held at this point, so without the flag the model would return a void
    // description and no drag could start.
    askingForDrag = true;
    const auto description = rowModel->getDragSourceDescription (rows);
    askingForDrag = false;

    if (description.isVoid())
        return false;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return false;

    container->startDragging (description, this, juce::ScaledImage(), true, nullptr, &e.source);
    return true;
}

void AssetDragListBox::paintRowBackground (juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll (selected ? juce::Colour (0xffe08030).withAlpha (0.22f) : juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, height - 1, width, 1);
}
