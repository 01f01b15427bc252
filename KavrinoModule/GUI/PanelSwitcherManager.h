#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The dialog that assigns panel container titles to one "Dropdown+". Every effective
    button press writes panelNames and panelLabels of the switcher node at once, without
    the undo manager; panelGroups is left alone.
*/
class PanelSwitcherManager : public juce::Component, public juce::Button::Listener
{
public:
    PanelSwitcherManager (const juce::ValueTree& switcherNode, const juce::ValueTree& guiRootNode);
    ~PanelSwitcherManager() override;

    const juce::StringArray& getAvailable() const noexcept { return available; }
    const juce::StringArray& getAssigned() const noexcept { return assigned; }
    const juce::StringArray& getAssignedLabels() const noexcept { return assignedLabels; }

    juce::ListBox& getAvailableList() noexcept { return availableList; }
    juce::ListBox& getAssignedList() noexcept { return assignedList; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    class StringListModel;

    void loadAssignments();
    void refreshAvailable();
    void refreshLists();
    void writeAssignments();
    void addSelected();
    void removeSelected();
    void moveSelected (int step);

    juce::ValueTree switcher, guiRoot;

    juce::Label titleLabel, instructionsLabel, availableLabel, assignedLabel;
    juce::StringArray available, assigned, assignedLabels;
    std::unique_ptr<StringListModel> availableModel, assignedModel;
    juce::ListBox availableList, assignedList;
    juce::TextButton addButton{ "Add >>" }, removeButton{ "<< Remove" }, upButton{ "Move Up" },
        downButton{ "Move Down" }, closeButton{ "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSwitcherManager)
};

/** The window of the manager dialog: its close button hides it, which ends a modal run. */
class PanelSwitcherManagerWindow : public juce::DialogWindow
{
public:
    static constexpr int initialWidth = 560, initialHeight = 420;
    static constexpr int minWidth = 480, minHeight = 360, maxWidth = 900, maxHeight = 700;

    /** Owns the dialog, centred at 560 x 420 and resizable within its limits. */
    explicit PanelSwitcherManagerWindow (std::unique_ptr<PanelSwitcherManager> manager);

    PanelSwitcherManager* getManager() const;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSwitcherManagerWindow)
};
