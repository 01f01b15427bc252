#pragma once

#include "FXEditor/FXModuleItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of the Modules tab: shows one module strip of the catalogue and drags it to the canvas. */
class ModuleListItem : public juce::Component
{
public:
    explicit ModuleListItem (const FXModuleItem& item);

    /** What a drag of this row hands the canvas ("FXModuleBrowser"). */
    juce::var createDragDescription() const;

    const FXModuleItem& getItem() const noexcept { return item; }

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    FXModuleItem item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleListItem)
};
