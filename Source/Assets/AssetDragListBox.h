#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The list box of the assets browser's lists. It starts the drags itself, from the rows under
    the pointer, with no drag image of its own (the framework then shows a faded snapshot of the
    list box) and allowed to leave the window. The framework's rows would start a drag of their
    own on any movement: while a press is held, the model describes rows only when this list box
    asks (see mayDescribeRows).
*/
class AssetDragListBox : public juce::ListBox
{
public:
    explicit AssetDragListBox (juce::ListBoxModel* listModel);
    ~AssetDragListBox() override;

    /** False while a press on the list is held, except while this list box itself asks for a
        description: models return a void description then. */
    bool mayDescribeRows() const noexcept { return ! pressHeld || askingForDrag; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The background every asset list's row starts from: the selection tint or the plain row, and the
        one-pixel line along its bottom. */
    static void paintRowBackground (juce::Graphics& g, int width, int height, bool selected);

protected:
    /** The row under the event's position, -1 for none. */
    int rowAt (const juce::MouseEvent& e);

    /** Asks the model for the row's description and starts the drag when it is not void; true when
        it did. */
    bool startDragOfRow (int row, const juce::MouseEvent& e);

private:
    bool pressHeld = false;
    bool askingForDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetDragListBox)
};
