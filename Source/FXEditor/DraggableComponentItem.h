#pragma once

#include "FXEditor/FXComponentItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of the Components tab: shows one control of the catalogue and drags it to the canvas. */
class DraggableComponentItem : public juce::Component
{
public:
    explicit DraggableComponentItem (const FXComponentItem& item);

    /** What a drag of this row hands the canvas ("FXComponentBrowser"). */
    juce::var createDragDescription() const;

    const FXComponentItem& getItem() const noexcept { return item; }

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    FXComponentItem item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableComponentItem)
};

/** Starts a drag of the description through the container enclosing the row, unless one is already
    running: no image of our own (the framework snapshots the row), other windows allowed. */
void startCatalogueRowDrag (juce::Component& row, const juce::var& description,
                            const juce::MouseEvent& event);
