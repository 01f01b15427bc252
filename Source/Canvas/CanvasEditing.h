#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

class GUIView;

/**
    Deleting, duplicating, copying and pasting components, with the canvas's clipboard (a
    "Clipboard" tree of full copies, never saved) and its paste counter.
*/
class CanvasEditing
{
public:
    explicit CanvasEditing (GUIView& canvas);

    /** Removes one component (a pattern grid with its pads) in one undo step of the given name,
        "Delete Component" when empty; an unknown compIndex changes nothing and begins nothing. */
    void deleteComponent (int compIndex, const juce::String& transactionName);

    /** Removes every selected component in one undo step. */
    void deleteSelectedComponents();

    /** Puts a copy of the component right beside it, on a layer of its own ("Duplicating
        component"); step sequencers, pattern grids, panel switchers and toolbars are not copied. */
    void duplicateComponent (int compIndex);

    /** One selected component is duplicated; several are pasted 20 px right of the selection,
        leaving the clipboard and the paste counter as they were. */
    void duplicateSelection();

    /** Replaces the clipboard with copies of the selected components (or of selectedComp). */
    void copySelectionToClipboard();

    /** Adds the clipboard's components as new ones in one step ("Paste components"), each on
        a layer of its own named after it with " Copy", and selects them (the last one as
        selectedComp). With x and y both 0 or more the group's smallest x and smallest y land
        there; otherwise every copy lands (paste counter + 1) * 20 px right of and below its
        original. Pasted panels and tabs get new ids, which their contents follow. */
    void pasteComponents (int x, int y);

    /** Adds a template's components with the top-left of their union at the point ("Paste
        Template", one step): fresh panel and tab ids remapped, current kind indices, stored
        layer ids kept, the selection left alone; then counts one more paste. A tree that is
        not a Template or has no children adds nothing. */
    void pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position);

    /** Drops every design and every child of the GUI node, without undo; clears the undo history. */
    void clearCanvas();

    /** Empties the selection and sets selectedComp to 0. */
    void clearSelection();

    /** The selection without stale entries and repeats (selectedComp when the list is empty). */
    juce::Array<int> getSelectedComponentNodes() const;

    /** After a tabbed container moved by the offset, moves the components on its pages too. */
    void moveTabChildrenWithContainer (int compIndex, juce::Point<int> offset);

    /** A button switched in preview or test mode: its panel, a browser toggle or its parameter. */
    void onDesignButtonToggled (int compIndex, bool on);

    /** A label clicked in preview or test mode, by the button's rule. */
    void onDesignLabelClicked (int compIndex, bool state);

    /** The level in dB the program reports for the link id; -60 without a provider. */
    float getMeterLevel (const juce::String& linkID) const;

    const juce::ValueTree& getClipboard() const noexcept { return clipboard; }
    /** True while a delete removes its nodes: the tree mirror leaves the renumbering to its end. */
    bool isDeletingComponents() const noexcept { return deleting; }
    int getPasteCounter() const noexcept { return pasteCounter; }

private:
    GUIView& canvas;
    juce::ValueTree clipboard;
    int pasteCounter = 0;
    bool deleting = false;

    juce::Array<juce::ValueTree> collectNodesToRemove (const juce::Array<int>& compIndices) const;
    void removeNodes (const juce::Array<juce::ValueTree>& nodes);
    void settleAfterStructuralChange();
    void applyLiveToggle (const juce::ValueTree& node, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasEditing)
};

/** The folder of background images: "Backgrounds" in the GUI assets folder, else
    "Images/Backgrounds" there, else the first (returned even when missing). */
juce::File getAssetImageFolder();
