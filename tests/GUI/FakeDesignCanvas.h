#pragma once

#include "GUI/DesignCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>
#include <vector>

/** A canvas for the controls' tests: it records the selection, global asset replacements and
    deletions, and answers the rest with fixed values. */
struct FakeDesignCanvas : juce::Component, DesignCanvas
{
    void selectComponent (int compIndex, bool) override { selected = { compIndex }; }
    bool applyPendingShortcutLink (int) override { return false; }
    void showSelectionContextMenu (juce::Point<int>) override { ++selectionMenus; }
    int getNumSelectedComponents() const override { return (int) selected.size(); }
    bool isComponentSelected (int compIndex) const override
    {
        return std::find (selected.begin(), selected.end(), compIndex) != selected.end();
    }
    int countLayers() const override { return 2; }
    juce::String getLayerName (int i) const override { return "Layer " + juce::String (i); }
    void moveComponentToLayer (int, int) override {}
    void replaceAssetGlobally (const juce::String& name, const juce::File& file) override
    {
        replacedAssets.emplace_back (name, file);
    }
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> b, const juce::ValueTree&, bool) override
    {
        return b;
    }
    void deleteComponent (int compIndex, const juce::String& undoName) override
    {
        deleted.emplace_back (compIndex, undoName);
    }
    bool isEditing() const override { return true; }
    bool showConnectedOutlines() const override { return false; }
    float getMeterLevel (const juce::String&) const override { return -60.0f; }

    std::vector<int> selected;
    int selectionMenus = 0;
    std::vector<std::pair<juce::String, juce::File>> replacedAssets;
    std::vector<std::pair<int, juce::String>> deleted;
};
