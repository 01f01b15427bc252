#pragma once

#include "Common/Services/ThemeManager.h"
#include "Expansions/ExpansionCard.h"

#include <Parameters/ExpansionManager.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AppDialogs;
class InstrumentParameters;

/**
    The "Expansions" page: one card per installed expansion and the buttons that create,
    import, export, fill, edit, delete and open them, or bring one into the open project.

    The page is a face over the manager; what goes into an expansion's folder is written by
    ExpansionContentWriter. Questions, boxes, choosers and dialog windows go through the
    AppDialogs given with setDialogs(); without them those actions do nothing.
*/
class ExpansionBrowser : public juce::Component, public ExpansionManager::Listener, public ThemeChangeListener
{
public:
    ExpansionBrowser (ExpansionManager& managerToUse, InstrumentParameters& parametersToUse);
    ~ExpansionBrowser() override;

    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** Called later on the message thread when the selection changed; null for none. */
    std::function<void (Expansion*)> onExpansionSelected;
    /** "Import To Project": the expansion and whether its skin comes too. */
    std::function<void (Expansion*, bool includeSkin)> onImportIntoProject;

    void rebuildCards();
    void selectExpansion (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    void showCreateDialog();
    void showEditDialog();
    void showAddPresetsDialog();
    void showImportToProjectMenu();
    void importExpansionPackage();
    void exportSelectedExpansionPackage();
    void saveSelectedExpansion();
    void openSelectedExpansionFolder();
    void confirmDeleteExpansion();

    /** Writes the project's presets at the indices, and its skin when asked, into the expansion;
        warns about what could not be written, then rebuilds the cards. */
    void addPresetsToExpansion (Expansion& expansion, const juce::Array<int>& presetIndices,
                                bool includeSkin);

    /** The file an export proposes on the desktop for an expansion of that name. */
    static juce::File getProposedPackageFile (const juce::String& expansionName);

    int getNumCards() const noexcept { return cards.size(); }
    ExpansionCard* getCard (int index) const noexcept { return cards[index]; }

    /** The ten buttons, by caption; nullptr for another text. */
    juce::TextButton* findButton (const juce::String& caption);

    void paint (juce::Graphics&) override;
    void resized() override;

    void expansionsChanged() override { rebuildCards(); }
    void expansionSelected (int) override {}
    void themeChanged() override { repaint(); }

private:
    Expansion* getValidSelection() const;
    void setSelectionButtonsEnabled (bool enabled);
    void layoutCards();
    void showWindow (const juce::String& title, std::unique_ptr<juce::Component> content);
    void applyBanner (Expansion& expansion, const juce::File& bannerFile);
    bool refuseName (const juce::String& typedName);
    void exportTo (int index, const juce::File& target);

    ExpansionManager& manager;
    InstrumentParameters& parameters;
    AppDialogs* dialogs = nullptr;

    juce::Label title{ {}, "Expansions" };
    juce::TextButton newButton{ "New Expansion" }, importButton{ "Import Pack" },
        exportButton{ "Export Pack" }, saveButton{ "Save Pack" }, editButton{ "Edit Info" },
        refreshButton{ "Refresh" }, importToProjectButton{ "Import To Project" },
        addCurrentButton{ "Add Current" }, openFolderButton{ "Open Folder" }, deleteButton{ "Delete" };
    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<ExpansionCard> cards;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionBrowser)
};
