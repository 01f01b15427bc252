#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/**
    The editor of a tabbed container's pages: lists the TAB nodes of the container's TABS
    child, adds and removes pages and edits the selected page's name, tab colour and page
    colour. Every edit is written at once as an undo step of KUndoManager.
*/
class TabManager : public juce::Component,
                   public juce::Button::Listener,
                   public juce::TextEditor::Listener,
                   public juce::ComboBox::Listener,
                   public juce::ChangeListener
{
public:
    /** Gives the node a TABS child when it has none (not undoable) and selects the first page. */
    explicit TabManager (const juce::ValueTree& containerNode);
    ~TabManager() override;

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox& getTabSelector() noexcept { return *tabSelector; }
    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    juce::TextButton& getAddTabButton() noexcept { return addTabButton; }
    juce::TextButton& getRemoveTabButton() noexcept { return removeTabButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getTabColourButton() noexcept { return *tabColourButton; }
    juce::TextButton& getContentColourButton() noexcept { return *contentColourButton; }
    juce::Colour getTabColour() const noexcept { return tabColour; }
    juce::Colour getContentColour() const noexcept { return contentColour; }

    /** Where the swatch of a colour button is drawn: 20 wide, 30 left of the button. */
    static juce::Rectangle<int> swatchBoundsFor (const juce::Button& button);

private:
    void fillSelector();
    void loadSelectedTab();
    void applyEditorsToSelectedTab();
    void addTab();
    void removeSelectedTab();
    void chooseColour (juce::TextButton& button, const juce::String& selectorName, juce::Colour colour);
    void closeDialog();
    int getNumTabs() const;

    juce::ValueTree containerNode;
    juce::ValueTree tabsNode;

    juce::TextButton addTabButton{ "Add Tab" };
    juce::TextButton removeTabButton{ "Remove Tab" };
    juce::TextButton closeButton{ "Close" };
    juce::Label titleLabel{ "titleLabel", "Tab Manager" };
    juce::Label instructionsLabel{ "instructionsLabel", "Select a tab to edit its properties:" };

    std::unique_ptr<juce::ComboBox> tabSelector;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::TextButton> tabColourButton;
    std::unique_ptr<juce::TextButton> contentColourButton;
    std::unique_ptr<juce::Label> nameLabel, tabColourLabel, contentColourLabel;

    juce::Colour tabColour{ 0xff222222 };
    juce::Colour contentColour{ 0xff1a1a1a };

    // The open picker: it lives in its call-out box and must not call back after we are gone.
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabManager)
};

/** The modal window "Tab Manager" (400 x 300, centred, fixed size, Escape closes) that owns a
    TabManager for the container node. */
class TabManagerWindow : public juce::DialogWindow
{
public:
    static constexpr int width = 400;
    static constexpr int height = 300;

    explicit TabManagerWindow (const juce::ValueTree& containerNode);

    TabManager* getTabManager() const;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabManagerWindow)
};
