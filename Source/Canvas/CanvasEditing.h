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

    void deleteComponent (int compIndex, const juce::String& transactionName);
    void deleteSelectedComponents();
    void duplicateComponent (int compIndex);
    void duplicateSelection();
    void copySelectionToClipboard();
    void pasteComponents (int x, int y);
    void clearCanvas();
    void clearSelection();
    juce::Array<int> getSelectedComponentNodes() const;
    void moveTabChildrenWithContainer (int compIndex, juce::Point<int> offset);
    void onDesignButtonToggled (int compIndex, bool on);
    void onDesignLabelClicked (int compIndex, bool state);
    float getMeterLevel (const juce::String& linkID) const;

    const juce::ValueTree& getClipboard() const noexcept { return clipboard; }
    int getPasteCounter() const noexcept { return pasteCounter; }

private:
    GUIView& canvas;
    juce::ValueTree clipboard;
    int pasteCounter = 0;
    bool deleting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasEditing)
};

/** The folder of background images: "Backgrounds" in the GUI assets folder, else
    "Images/Backgrounds" there, else the first (returned even when missing). */
juce::File getAssetImageFolder();
