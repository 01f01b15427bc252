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
#include <array>
#include <functional>
#include <utility>
#include <vector>

/** A 400 x 300 canvas for the controls' tests: it records what the wrappers ask of it and gives
    the answers the test sets (two layers, editing, no connection outlines, level -60). */
struct FakeDesignCanvas : juce::Component, DesignCanvas
{
    FakeDesignCanvas() { setSize (400, 300); }

    void selectComponent (int compIndex, bool addToSelection) override
    {
        selections.emplace_back (compIndex, addToSelection);

        if (! addToSelection)
            selected.clear();

        if (! isComponentSelected (compIndex))
            selected.push_back (compIndex);
    }
    bool applyPendingShortcutLink (int compIndex) override
    {
        linkRequests.push_back (compIndex);
        return false;
    }
    void showSelectionContextMenu (juce::Point<int>) override { ++selectionMenus; }
    int getNumSelectedComponents() const override { return (int) selected.size(); }
    bool isComponentSelected (int compIndex) const override
    {
        return std::find (selected.begin(), selected.end(), compIndex) != selected.end();
    }
    int countLayers() const override { return layers.size(); }
    juce::String getLayerName (int i) const override { return layers[i]; }
    void moveComponentToLayer (int compIndex, int layerIndex) override
    {
        layerMoves.emplace_back (compIndex, layerIndex);
    }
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
    bool isEditing() const override { return editing; }
    bool showConnectedOutlines() const override { return outlines; }
    float getMeterLevel (const juce::String& linkID) const override
    {
        askedMeterLinks.push_back (linkID);
        return -60.0f;
    }
    void showPanel (const juce::String& panelId, bool visible) override
    {
        panels.emplace_back (panelId, visible);
    }

    //==============================================================================
    // Sequencer designs: step and lane links, link ids, the playing step and cell edits.
    bool applyPendingStepLink (int compIndex, int step) override
    {
        stepLinks.emplace_back (compIndex, step);
        return true;
    }
    bool applyPendingLaneLink (int compIndex, int lane, int step) override
    {
        laneLinkRequests.push_back ({ compIndex, lane, step });
        return true;
    }
    void announceLinkTarget (const juce::String& linkID) override { announcedLinks.add (linkID); }
    std::function<int()> getCurrentStepProvider() const override { return currentStepProvider; }
    std::function<void (int, int)> getPatternGridEditedCallback() const override
    {
        return onPatternGridEdited;
    }

    std::vector<std::pair<int, int>> stepLinks;
    std::vector<std::array<int, 3>> laneLinkRequests; // compIndex, lane, step
    juce::StringArray announcedLinks;
    std::function<int()> currentStepProvider;
    std::function<void (int, int)> onPatternGridEdited;

    //==============================================================================
    // Panel switchers and the Containers tab.
    void addPanelContainer (int x, int y) override { addedPanelContainers.emplace_back (x, y); }

    std::vector<std::pair<int, int>> addedPanelContainers;

    // Panel containers: the stacking order requests.
    void bringComponentToFront (int compIndex) override { broughtToFront.push_back (compIndex); }
    void sendComponentToBack (int compIndex) override { sentToBack.push_back (compIndex); }

    std::vector<int> broughtToFront, sentToBack;

    //==============================================================================
    // The answers.
    juce::StringArray layers{ "Layer 1", "Layer 2" };
    bool editing = true, outlines = false;

    // What was asked: every selection call, and the selection it leaves (a test may set that too).
    std::vector<std::pair<int, bool>> selections;
    std::vector<int> selected;
    std::vector<int> linkRequests;
    int selectionMenus = 0;
    std::vector<std::pair<int, int>> layerMoves;
    std::vector<std::pair<juce::String, juce::File>> replacedAssets;
    std::vector<std::pair<int, juce::String>> deleted;
    mutable std::vector<juce::String> askedMeterLinks;
    std::vector<std::pair<juce::String, bool>> panels;
};

/** Installed while it lives: answers the file chooser with a fixed file and records the choosers
    and the messages. */
struct FakeDialogs : ControlDialogs
{
    FakeDialogs() { ControlDialogs::setInstance (this); }
    ~FakeDialogs() override { ControlDialogs::setInstance (nullptr); }

    juce::File chooseFileToOpen (const juce::String& title, const juce::File&,
                                 const juce::String& patterns) override
    {
        titles.add (title);
        filePatterns = patterns;
        return answer;
    }
    void showInformation (const juce::String& title, const juce::String& message) override
    {
        messages.emplace_back (title, message);
    }

    juce::StringArray messageTitles() const
    {
        juce::StringArray result;
        for (const auto& m : messages)
            result.add (m.first);
        return result;
    }

    juce::File answer;
    juce::StringArray titles;
    juce::String filePatterns;
    std::vector<std::pair<juce::String, juce::String>> messages;
};

/** A control's tests: a fresh assets folder and GUI tree with its IMAGES child before each test;
    the folder provider, dialogs, automation hook and image cache are reset after it. */
class ControlDesignFixture : public ::testing::Test
{
protected:
    explicit ControlDesignFixture (const char* assetsFolderName)
        : folderName (assetsFolderName)
    {
    }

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
