#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GUIView;

/**
    The canvas's selection and the wiring of controls to their links: the ordered selection of
    compIndex values with the GUI node's selectedComp as its primary, the link ids set directly
    or by the two-click Alt gesture (a lane or step first, then a control), the "Selection
    Actions:" menu, and the snapping of dragged bounds to the editor grid.
*/
class CanvasSelection
{
public:
    explicit CanvasSelection (GUIView& canvas);

    /** The selection in selection order; it may hold stale or repeated entries (readers clean it). */
    juce::Array<int>& getSelection() noexcept { return selection; }
    const juce::Array<int>& getSelection() const noexcept { return selection; }

    /** A click on a design. Toggling adds the component or takes it out again; a plain click
        selects it alone unless it is already selected. Writes selectedComp (no undo), tells
        the program and takes the keyboard focus. */
    void selectComponent (int compIndex, bool toggle);

    /** Every component in child order; selectedComp stays and nobody is told. */
    void selectAllComponents();

    /** Links the component to the control id (a legacy parameter id in its current form),
        through the undo manager inside whatever transaction is open. */
    void setComponentLinkID (int compIndex, const juce::String& linkID);

    /** An Alt-click on a control: takes the pending link when there is one and the control
        can be linked; false, changing nothing, otherwise. */
    bool applyPendingShortcutLink (int compIndex);

    /** An Alt-click on a pattern grid's lane (step -1) or cell: links the selected control to
        it, or keeps its id as the pending link. Always true. */
    bool applyPendingLaneLink (int gridCompIndex, int lane, int step);

    /** The same for a step of a step sequencer. */
    bool applyPendingStepLink (int sequencerCompIndex, int step);

    /** The "Selection Actions:" menu. Fills the tab ids of the entries 10000 + i and the group
        ids of the entries 30000 + i, which its result handler reads; layers are 20000 plus
        their position. */
    juce::PopupMenu buildSelectionMenu (juce::StringArray& tabIdsByResult,
                                        juce::StringArray& groupIdsByResult) const;

    /** Shows the "Selection Actions:" menu asynchronously at the screen position; nothing
        when neither the selection nor selectedComp names a component. */
    void showSelectionContextMenu (juce::Point<int> screenPosition);

    /** The bounds snapped to the GUI node's editor grid; unchanged while snapping is off or
        Alt is held. */
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& gui,
                                           bool isMove);

private:
    bool isLinkableControl (int compIndex) const;
    bool linkSelectedOrPark (int ownCompIndex, const juce::String& linkID,
                             const std::function<juce::String (const juce::ValueTree&)>& targetOf);

    GUIView& canvas;
    juce::Array<int> selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasSelection)
};
