#pragma once

#include "GUI/ControlDialogs.h"
#include "GUI/DesignCanvas.h"
#include "GUI/DesignWrapper.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

/** A control's tests: a fresh assets folder and GUI tree with its IMAGES child before each test;
    the folder provider, dialogs, automation hook and image cache are reset after it. */
class ControlDesignFixture : public ::testing::Test
{
protected:
    explicit ControlDesignFixture (const char* assetsFolderName) : folderName (assetsFolderName) {}

    void SetUp() override
    {
        assets = TestSupport::freshFolder (folderName);
        setGuiAssetsFolderProvider ([folder = assets] { return folder; });
        KUndoManager::getInstance()->clearUndoHistory();
        gui = juce::ValueTree (IDs::GUI);
        gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
    }

    void TearDown() override
    {
        setGuiAssetsFolderProvider ({});
        ControlDialogs::setInstance (nullptr);
        DesignWrapper::setAutomationEditorFactory ({});
        juce::ImageCache::releaseUnusedImages();
    }

    const char* folderName;
    juce::File assets;
    juce::ValueTree gui;
};
