#pragma once

#include "Common/Services/AppDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The per-user "Templates" folder inside the application data folder, which holds the GUI
    templates and their previews; created when it is not a directory (a failed creation
    leaves it missing, which the callers check). */
juce::File getTemplatesFolder();

/**
    The list of saved GUI templates with their previews. A row is dragged onto the design canvas
    (which pastes the template) or deleted from its right-click menu. The list changes only when
    refreshed: at construction, by "Refresh", after a deletion and after the canvas saved one.
*/
class TemplateBrowser : public juce::Component, public juce::DragAndDropContainer, public juce::ListBoxModel
{
public:
    TemplateBrowser();
    ~TemplateBrowser() override;

    /** Called after a template was saved, so that the browser in the main window reloads its
        list; empty until the main component sets it. Message thread only. */
    static std::function<void()> onTemplatesChanged;

    /** The dialogs the delete menu and its confirmation go through; none shows nothing. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** Rescans the templates folder and reloads every preview. */
    void refreshTemplateList();

    /** Asks whether to delete the row's template; "Delete" removes it and its preview. */
    void confirmDeleteTemplate (int row);

    const juce::Array<juce::File>& getTemplateFiles() const noexcept { return templateFiles; }
    const juce::Array<juce::Image>& getPreviewImages() const noexcept { return previewImages; }

    /** The list, which starts a drag from a row under the mouse as well. */
    class TemplateListBox : public juce::ListBox
    {
    public:
        void mouseDrag (const juce::MouseEvent& event) override;
    };

    TemplateListBox& getListBox() noexcept { return list; }
    juce::TextButton& getRefreshButton() noexcept { return refreshButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

private:
    juce::Label titleLabel;
    juce::TextButton refreshButton{ "Refresh" };
    TemplateListBox list;
    juce::Array<juce::File> templateFiles;
    juce::Array<juce::Image> previewImages; // index for index with templateFiles; null: no preview
    AppDialogs* dialogs = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateBrowser)
};

/**
    The collapsible strip at the bottom of the GUI designer page that holds the template browser.
    It remembers whether it was left open in its state file.
*/
class TemplateDrawer : public juce::Component
{
public:
    TemplateDrawer();
    ~TemplateDrawer() override;

    /** <user app data>/Kavrino/GuiDesigner/template_drawer_state.txt: "1" open, "0" closed. */
    static juce::File getStateFile();

    bool isExpanded() const noexcept { return expanded; }

    /** Opens or closes the drawer, writes the state file and tells onExpandedChanged. */
    void setExpanded (bool shouldBeExpanded);

    /** Called with the new state after each change; empty until the owner sets it. */
    std::function<void (bool expanded)> onExpandedChanged;

    TemplateBrowser& getBrowser() noexcept { return browser; }
    juce::TextButton& getHeaderButton() noexcept { return headerButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton headerButton;
    TemplateBrowser browser;
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateDrawer)
};
