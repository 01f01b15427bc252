#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Undo steps that take a designer layer out of LAYERS or put it back, found by its id rather
    than by its place. Layers are added and moved without the undo manager (the adds, the repair,
    the layer panel), so a step that remembered a position would redo onto another layer.
*/
namespace CanvasLayerActions
{
/** Removes the layer with that id as a step of the open transaction; nothing when there is none. */
void removeLayer (juce::ValueTree gui, const juce::String& layerId, juce::UndoManager& undo);

/** Removes the (empty) layer group with that id as a step of the open transaction, found again by
    its id on redo; nothing when there is none. */
void removeLayerGroup (juce::ValueTree gui, const juce::String& groupId, juce::UndoManager& undo);

/** Records a layer that was just put into LAYERS as part of the open transaction: undoing it
    takes the layer out again, redoing puts it back at the front. */
void adoptLayer (juce::ValueTree gui, const juce::String& layerId, juce::UndoManager& undo);

/** Records a move of the layer with that id that was just made, from that parent and index, as a
    step of the open transaction: undoing it puts the layer back there, redoing where it went. */
void recordLayerMove (juce::ValueTree gui, const juce::String& layerId, juce::ValueTree fromParent,
                      int fromIndex, juce::UndoManager& undo);

/** Marks the start and the end of recorded layer steps in the open transaction. The layer list
    also changes without the undo manager (the panel's moves, the adds, the repair): an undo or a
    redo that finds it other than these steps left it ends the undo history instead of putting
    layers back among others that moved meanwhile. */
void beginLayerSteps (juce::ValueTree gui, juce::UndoManager& undo);
void endLayerSteps (juce::ValueTree gui, juce::UndoManager& undo);
} // namespace CanvasLayerActions
