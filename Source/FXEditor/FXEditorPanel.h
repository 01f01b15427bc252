#pragma once

#include "Common/PropertyRows/SectionHeaderClicks.h"
#include "Common/Services/SectionStateFile.h"
#include "FXEditor/ClickToConnectMouseListener.h"
#include "FXEditor/FXChainPresetSaver.h"
#include "FXEditor/FXPanelSections.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The "FX Parameters" panel of the right dock's FX Editor page: every effect setting of the
    selected preset as rows of collapsible sections, each row bound to the property the engine
    reads, through the shared undo manager. A touch of a row reports its connect id, so that
    connect mode can link the designer's selected control to it. The open state of the sections
    is remembered across presets, rebuilds and restarts. Message thread only.
*/
class FXEditorPanel : public juce::Component
{
public:
    FXEditorPanel();
    ~FXEditorPanel() override;

    /** Told the connect id of a row the user touches; the dock forwards it. */
    ClickToConnectMouseListener::Callback onParameterClicked;

    /** Where "Save Preset" asks for its file and reports a failed write; until it is given,
        the button does nothing. */
    void setDialogs (AppDialogs& dialogs);

    /** Asked to hand a copy of the FX chain to the Playground ("Send to Playground"). */
    std::function<void (const juce::ValueTree& fxChain, const juce::String& name, bool)> onSendToPlayground;

    /** The preset whose FX settings the panel edits. The same tree again changes nothing;
        another one rebuilds every section, at once when the panel and its parents are visible,
        else when they next are: building fills in the visual EQ trees the rows bind to, which a
        preset merely handed over (a project being opened) must not get. */
    void setFXState (const juce::ValueTree& presetTree);
    const juce::ValueTree& getFXState() const noexcept { return fxState; }

    /** Opens the shown section a parameter id or keyword belongs to, and remembers it. */
    void navigateToParameter (const juce::String& parameterID);
    /** The text of the last navigateToParameter call. */
    const juce::String& getNavigationTarget() const noexcept { return navigationTarget; }

    /** Rebuilds every section from the FX state, keeping the open states of the live ones. */
    void rebuildPropertyPanel();

    /** Opens or closes every section, remembers it and writes the state file. */
    void setAllSectionsOpen (bool open);

    /** Whether a section starts open for the current FX state. */
    bool isSectionActive (FXSectionType type) const;

    /** Turns every effect off ("Reset FX Off") as one undo step, then rebuilds. */
    void resetFXOff();

    /** Completes the visual EQ trees the rows bind to; returns the visualEQState child. */
    juce::ValueTree ensureVisualEQState();

    /** "Save Preset": asks for an ".fxpreset" file and writes the FX chain of the state into it. */
    void saveCurrentFXChain();
    /** Completes a save with the chosen file (empty: cancelled); true when it was written. */
    bool writeFXChainPreset (const juce::File& chosenFile);

    /** Hands a copy of the FX state and its name to onSendToPlayground, when the panel sits in
        a window's hierarchy and has a state. */
    void sendToPlayground();

    /** Where the open states are read from and written to. */
    static juce::File getSectionStateFile() { return SectionStateFile::getFXSectionStateFile(); }

    const std::vector<FXSectionType>& getSectionOrder() const noexcept { return sectionOrder; }
    const SectionStateFile::States& getSectionOpenStates() const noexcept { return sectionOpenStates; }
    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }
    /** One per row, in the panel's row order. */
    const juce::OwnedArray<ClickToConnectMouseListener>& getClickListeners() const noexcept
    {
        return clickListeners;
    }
    juce::TextButton& getExpandAllButton() noexcept { return expandButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getSendToPlaygroundButton() noexcept { return playgroundButton; }
    juce::TextButton& getSavePresetButton() noexcept { return savePresetButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    class VisibilityWatcher;

    bool isVisibleUpToTop() const;
    void visibilityMayHaveChanged();
    void addSection (FXSectionType type);
    void saveSectionState();
    void loadSectionState();

    juce::ValueTree fxState;
    bool rebuildWhenVisible = false;
    juce::String navigationTarget;
    const std::vector<FXSectionType>& sectionOrder;
    SectionStateFile::States sectionOpenStates;

    // Declared before the panel, so that the rows they listen to go first.
    juce::OwnedArray<ClickToConnectMouseListener> clickListeners;
    juce::PropertyPanel propertyPanel{ "FX Parameters" };
    SectionHeaderClicks headerClicks{ propertyPanel };

    juce::TextButton expandButton{ "Expand All" }, collapseButton{ "Collapse All" },
        resetButton{ "Reset FX Off" }, playgroundButton{ "Send to Playground" },
        savePresetButton{ "Save Preset" };
    std::unique_ptr<VisibilityWatcher> visibilityWatcher;
    std::unique_ptr<FXChainPresetSaver> presetSaver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditorPanel)
};
