#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    Aligns, spaces and restacks the components selected on a design canvas, or saves them as a
    GUI template. The action numbers are the alignment toolbar's (1 Align Left ... 13 Save as
    Template); positions are the x, y, w, h of the component nodes, which the canvas follows.

    Each action that changes something is one undo step named after it. Keeps no state between
    calls. Message thread only.
*/
class SelectionAlignment
{
public:
    /** Set true on the GUI node while an action runs, so that the moves are not passed on to
        the rest of the selection; restored (or removed) afterwards. */
    static inline const juce::Identifier guardProperty{ "suppressMultiSelectionPropertyPropagation" };

    /** One selected component as the actions see it. */
    struct Record
    {
        int compIndex = 0;
        juce::ValueTree node;
        juce::Rectangle<int> bounds;
    };

    /** Runs the action on the canvas's selection; nothing without a canvas. With groupMode the
        align actions align clusters of the selection separately. */
    static void alignSelectedComponents (GUIView* canvas, int action, bool groupMode);

    /** The toolbar's name of an action, also the name of its undo step; empty for others. */
    static juce::String getActionName (int action);

    /** The record of a component node: x and y default to 0, the size reads w (else width,
        else 100) and h (else height, else 100). */
    static Record makeRecord (int compIndex, const juce::ValueTree& node);

    /** Writes the node's x and/or y through the shared undo manager. */
    static void alignSelectionEdges (juce::ValueTree node, int x, int y, bool setX, bool setY);

    /** Aligns each cluster of two or more records to its own union (the Group mode of the
        align actions 1 to 6); true when at least one record was written. */
    static bool distributeSelection (const juce::Array<Record>& records, int action);

private:
    static void alignToReference (const juce::Array<Record>& records, int action);
    static void distributeEvenly (juce::Array<Record> records, bool horizontal);
    static void restack (GUIView& canvas, const juce::Array<Record>& records, int action);
    struct LayerSteps;
    static void restackThroughLayers (GUIView& canvas, const juce::Array<Record>& records, int action,
                                      LayerSteps& steps);
    static void moveLayerRecorded (GUIView& canvas, int from, int to, LayerSteps& steps);
    static void restackLayers (GUIView& canvas, juce::Array<std::pair<int, int>> pairs, int action,
                               LayerSteps& steps);
    static void restackChildren (GUIView& canvas, const juce::Array<Record>& records, int action);
};
