/*
 * Shows the manager's expansions as a scrolling column of cards and runs the button actions on the
 * selected one. The selection is kept as an index and turned into a record through the manager
 * when an action starts. Windows, choosers and menus answer later through callbacks, which hold a
 * safe pointer to the browser and find the record again by index or folder instead of keeping a
 * record pointer. Cards are built over the manager's records, so rebuildCards has to run when
 * those records change.
 */
#include "Expansions/ExpansionBrowser.h"

#include "Common/Services/AppDialogs.h"
#include "Expansions/AddPresetsDialog.h"
#include "Expansions/CreateExpansionDialog.h"
#include "Expansions/ExpansionContentWriter.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/InstrumentParameters.h>
#include <System/ExternalOpener.h>

namespace
{
using SafeBrowser = juce::Component::SafePointer<ExpansionBrowser>;

// Lists each preset index in order: three presets give 0, 1, 2, and none gives an empty array.
// saveSelectedExpansion uses it to write the whole bank.
juce::Array<int> allPresetIndices (const InstrumentParameters& parameters)
{
    juce::Array<int> indices;
    for (int i = 0; i < parameters.getNumPresets(); ++i)
        indices.add (i);
    return indices;
}
} // namespace

ExpansionBrowser::ExpansionBrowser (ExpansionManager& managerToUse, InstrumentParameters& parametersToUse)
    : manager (managerToUse)
    , parameters (parametersToUse)
{
    title.setFont (20.0f);
    addAndMakeVisible (title);

    for (auto* button : { &newButton, &importButton, &exportButton, &saveButton, &editButton, &refreshButton,
                          &importToProjectButton, &addCurrentButton, &openFolderButton, &deleteButton })
        addAndMakeVisible (button);

    // False leaves the ownership of content with the browser; it is a member, so the viewport must
    // not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    // The buttons that act on a selection start disabled, until selectExpansion gets a valid
    // index.
    setSelectionButtonsEnabled (false);
    ThemeManager::getInstance().addListener (this);
    manager.addListener (this);

    newButton.onClick = [this] { showCreateDialog(); };
    importButton.onClick = [this] { importExpansionPackage(); };
    exportButton.onClick = [this] { exportSelectedExpansionPackage(); };
    saveButton.onClick = [this] { saveSelectedExpansion(); };
    editButton.onClick = [this] { showEditDialog(); };
    // A scan of a folder that went away clears the records without notifying: rebuild anyway,
    // so no card is left over a freed record.
    refreshButton.onClick = [this]
    {
        manager.scanExpansions();
        rebuildCards();
    };
    importToProjectButton.onClick = [this] { showImportToProjectMenu(); };
    addCurrentButton.onClick = [this] { showAddPresetsDialog(); };
    openFolderButton.onClick = [this] { openSelectedExpansionFolder(); };
    deleteButton.onClick = [this] { confirmDeleteExpansion(); };

    rebuildCards();
}

ExpansionBrowser::~ExpansionBrowser()
{
    // Both the manager and the theme singleton can outlive the browser; without these calls they
    // would notify a deleted object.
    manager.removeListener (this);
    ThemeManager::getInstance().removeListener (this);
}

// Compares the whole caption, case included, and returns null when no button has it. A changed
// caption therefore also changes what this finds.
juce::TextButton* ExpansionBrowser::findButton (const juce::String& caption)
{
    for (auto* button : { &newButton, &importButton, &exportButton, &saveButton, &editButton, &refreshButton,
                          &importToProjectButton, &addCurrentButton, &openFolderButton, &deleteButton })
        if (button->getButtonText() == caption)
            return button;

    return nullptr;
}

// Looks the record up anew on each call. The result can be null and must be tested, and it should
// not be kept across a dialog, because a rescan can free the record.
Expansion* ExpansionBrowser::getValidSelection() const { return manager.getExpansion (selectedIndex); }

void ExpansionBrowser::setSelectionButtonsEnabled (bool enabled)
{
    // New, Import and Refresh are left out because they work without a selection.
    for (auto* button : { &exportButton, &saveButton, &editButton, &importToProjectButton, &addCurrentButton,
                          &openFolderButton, &deleteButton })
        button->setEnabled (enabled);
}

//==============================================================================
void ExpansionBrowser::rebuildCards()
{
    // Deletes the old cards before new ones are made, since each card was built over a manager
    // record that may no longer exist.
    cards.clear();
    content.removeAllChildren();

    for (int i = 0; i < manager.getNumExpansions(); ++i)
    {
        auto* card = cards.add (new ExpansionCard (*manager.getExpansion (i), i));
        // The selection stays through a rebuild, and so does its look: a card that looks unselected
        // while Delete acts on it would mislead.
        card->setSelected (i == selectedIndex);
        // The card passes the index it was built with, which is its position in the manager's list
        // at this rebuild.
        card->onClick = [this] (int index) { selectExpansion (index); };
        card->onDoubleClick = [this] (int index)
        {
            // Selecting comes first: showAddPresetsDialog takes its expansion from the selection,
            // not from the card that was clicked.
            selectExpansion (index);
            showAddPresetsDialog();
        };
        content.addAndMakeVisible (card);
    }

    layoutCards();
}

void ExpansionBrowser::layoutCards()
{
    // The limit at 0 keeps the width from going negative while the viewport has no size yet, as
    // when the constructor builds the first cards.
    const int width = juce::jmax (0, viewport.getWidth() - 10);

    // A card is 90 high with a gap of 4, so rows repeat every 94: card 2 starts at 188, and three
    // cards make the content 282 high.
    for (auto* card : cards)
        card->setBounds (0, 94 * card->getIndex(), width, 90);

    content.setSize (width, 94 * cards.size());
}

void ExpansionBrowser::selectExpansion (int index)
{
    // Read before manager.selectExpansion changes it; read afterwards, it would equal the new
    // index and a change would go unnoticed below.
    const int previous = manager.getSelectedIndex();
    selectedIndex = index;

    for (auto* card : cards)
        card->setSelected (card->getIndex() == index);

    // With three expansions, 0 to 2 are valid. An index of -1 or 3 disables the buttons and is not
    // passed to the manager, though selectedIndex still holds it.
    const bool valid = juce::isPositiveAndBelow (index, manager.getNumExpansions());
    setSelectionButtonsEnabled (valid);

    if (valid)
        manager.selectExpansion (index);

    // Choosing the index the manager already has sends no callback.
    if (index != previous && onExpansionSelected != nullptr)
    {
        // The listener is called from a later message, after the card's click handling has
        // returned. By then the browser may be deleted, the callback cleared or the record gone,
        // so the first two are tested again and the record is looked up by index; the listener
        // must be ready for null.
        juce::MessageManager::callAsync (
            [safeThis = SafeBrowser (this), index]
            {
                if (safeThis != nullptr && safeThis->onExpansionSelected != nullptr)
                    safeThis->onExpansionSelected (safeThis->manager.getExpansion (index));
            });
    }
}

//==============================================================================
void ExpansionBrowser::showWindow (const juce::String& windowTitle, std::unique_ptr<juce::Component> dialog)
{
    // Uses dialogs without a test, so callers must have checked it. Ownership of the form passes
    // to the window with the move.
    AppDialogs::WindowRequest request;
    request.title = windowTitle;
    request.background = juce::Colour (0xff2a2a2a);
    request.resizable = false;
    dialogs->showModalWindow (request, std::move (dialog));
}

// Returns true when the name was refused and the user has been told why. The callers then return
// without closing the form, so the typed values stay there to be corrected. Like showWindow, it
// needs dialogs to be set.
bool ExpansionBrowser::refuseName (const juce::String& typedName)
{
    const auto problem = checkExpansionFileName (typedName);

    if (problem.isEmpty())
        return false;

    dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, "Invalid Name", problem);
    return true;
}

void ExpansionBrowser::applyBanner (Expansion& expansion, const juce::File& bannerFile)
{
    // An empty file means no banner was chosen; the expansion then keeps the one it has.
    if (! bannerFile.existsAsFile())
        return;

    // A banner that does not decode is passed over without a word.
    const auto image = SafeImageReader::loadImageFile (bannerFile);

    // The image in the record is replaced only after it was written, so a failed write leaves the
    // old banner on show.
    if (image.isValid() && expansion.writeBanner (image))
        expansion.banner = image;
}

void ExpansionBrowser::showCreateDialog()
{
    if (dialogs == nullptr)
        return;

    auto dialog = std::make_unique<CreateExpansionDialog> (dialogs);
    // Taken before the move empties the unique_ptr. The form itself stays at the same address, so
    // its callbacks can go on using this pointer.
    auto* form = dialog.get();

    form->onCreate =
        [safeThis = SafeBrowser (this), form] (const juce::String& name, const juce::String& author,
                                               const juce::String& version, const juce::String& description,
                                               const juce::String& pluginId, const juce::String& productId,
                                               const juce::String& storeUrl, const juce::File& banner)
    {
        // A refused name ends here, before anything is created, and the form stays open.
        if (safeThis == nullptr || safeThis->refuseName (name))
            return;

        // The banner comes second because it is written through the record that createExpansion
        // returns.
        if (auto* expansion = safeThis->manager.createExpansion (name, author, version, description, pluginId,
                                                                 productId, storeUrl))
            safeThis->applyBanner (*expansion, banner);

        form->closeDialog();
    };
    form->onCancel = [form] { form->closeDialog(); };

    showWindow ("Create New Expansion", std::move (dialog));
}

void ExpansionBrowser::showEditDialog()
{
    auto* expansion = getValidSelection();

    if (expansion == nullptr || dialogs == nullptr)
        return;

    auto dialog = std::make_unique<CreateExpansionDialog> (dialogs);
    auto* form = dialog.get();

    // Fills the form from the record, so saving without edits hands the same values back.
    form->setFieldText (CreateExpansionDialog::name, expansion->name);
    form->setFieldText (CreateExpansionDialog::author, expansion->author);
    form->setFieldText (CreateExpansionDialog::version, expansion->version);
    form->setFieldText (CreateExpansionDialog::description, expansion->description);
    form->setFieldText (CreateExpansionDialog::pluginId, expansion->compatiblePluginId);
    form->setFieldText (CreateExpansionDialog::productId, expansion->productId);
    form->setFieldText (CreateExpansionDialog::storeUrl, expansion->marketplaceUrl);
    form->getCreateButton().setButtonText ("Save Expansion");

    // Only the caption shows the existing banner. The form's own file stays empty, so saving
    // without a new choice reaches applyBanner with no file and leaves the banner as it is.
    if (expansion->folder.getChildFile (Expansion::bannerFileName).existsAsFile())
        form->getBannerButton().setButtonText (Expansion::bannerFileName);

    form->onCreate =
        [safeThis = SafeBrowser (this), form] (const juce::String& name, const juce::String& author,
                                               const juce::String& version, const juce::String& description,
                                               const juce::String& pluginId, const juce::String& productId,
                                               const juce::String& storeUrl, const juce::File& banner)
    {
        if (safeThis == nullptr || safeThis->refuseName (name))
            return;

        // The selection is looked up again when the user saves, because the record that filled the
        // form may have been replaced while the window was open.
        if (auto* selected = safeThis->getValidSelection())
        {
            selected->saveMetadata (name, author, version, description, pluginId, productId, storeUrl);
            safeThis->applyBanner (*selected, banner);
        }

        // Gives the cards the edited details; the rebuild keeps the selection.
        safeThis->rebuildCards();
        form->closeDialog();
    };
    form->onCancel = [form] { form->closeDialog(); };

    showWindow ("Edit Expansion", std::move (dialog));
}

void ExpansionBrowser::showAddPresetsDialog()
{
    auto* expansion = getValidSelection();

    if (expansion == nullptr || dialogs == nullptr)
        return;

    auto dialog = std::make_unique<AddPresetsDialog> (*expansion, parameters);
    auto* form = dialog.get();
    // A copy, because the callback may run after the record has been freed.
    const auto folder = expansion->folder;

    form->onAdd =
        [safeThis = SafeBrowser (this), form, folder] (const juce::Array<int>& indices, bool includeSkin)
    {
        if (safeThis == nullptr)
            return;

        // The record the dialog was made for may have gone with a rescan; find it again by folder.
        for (int i = 0; i < safeThis->manager.getNumExpansions(); ++i)
        {
            // The folder identifies the expansion where an index would not: a rescan can put the
            // same expansion at another position. If no folder matches, nothing is added and the
            // form still closes.
            if (auto* target = safeThis->manager.getExpansion (i); target->folder == folder)
            {
                safeThis->addPresetsToExpansion (*target, indices, includeSkin);
                break;
            }
        }

        form->closeDialog();
    };
    form->onClose = [form] { form->closeDialog(); };

    showWindow ("Add Presets to Expansion", std::move (dialog));
}

void ExpansionBrowser::addPresetsToExpansion (Expansion& expansion, const juce::Array<int>& presetIndices,
                                              bool includeSkin)
{
    // The writer reports what it could not write instead of stopping the whole job, so some
    // presets may have been added even when problems are listed.
    const auto report =
        ExpansionContentWriter (expansion, parameters).addPresets (presetIndices, includeSkin);

    // Without dialogs the problems are not shown, but the writing above has already been done.
    if (! report.problems.isEmpty() && dialogs != nullptr)
        dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, "Not Everything Was Added",
                              "These were not written to \"" + expansion.name + "\":\n" +
                                  report.problems.joinIntoString ("\n"));

    // Runs after partial success too, so the cards reflect whatever was written.
    rebuildCards();
}

void ExpansionBrowser::saveSelectedExpansion()
{
    auto* expansion = getValidSelection();

    if (expansion == nullptr)
        return;

    // The metadata goes out first, then all presets of the open instrument together with the skin.
    // This path works without dialogs; only the problem message depends on them.
    expansion->writeMetadataFile();
    addPresetsToExpansion (*expansion, allPresetIndices (parameters), true);
}

//==============================================================================
void ExpansionBrowser::showImportToProjectMenu()
{
    auto* expansion = getValidSelection();

    // With no receiver for the import, the menu would have nothing to do and is not opened.
    if (expansion == nullptr || onImportIntoProject == nullptr || dialogs == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Import presets");
    // The last argument enables the item, so an expansion without a skin shows it greyed out.
    menu.addItem (2, "Import presets and GUI skin", expansion->hasSkin());

    dialogs->showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&importToProjectButton),
                       [safeThis = SafeBrowser (this), index = selectedIndex] (int result)
                       {
                           // The menu gives 0 when it is dismissed, which is why the item ids
                           // start at 1.
                           if (result == 0 || safeThis == nullptr || safeThis->onImportIntoProject == nullptr)
                               return;

                           // Uses the index from when the menu opened, so a later change of
                           // selection does not redirect the import. Only item 2 asks for the skin
                           // as well.
                           if (auto* chosen = safeThis->manager.getExpansion (index))
                               safeThis->onImportIntoProject (chosen, result == 2);
                       });
}

void ExpansionBrowser::importExpansionPackage()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Import Kavrino Expansion";
    request.patterns = "*.kvexp;*.zip";

    dialogs->chooseFile (request,
                         [safeThis = SafeBrowser (this)] (const juce::File& package)
                         {
                             // A cancelled chooser gives no existing file and ends here without a
                             // message.
                             if (safeThis == nullptr || ! package.existsAsFile())
                                 return;

                             auto& self = *safeThis;
                             juce::String error;

                             if (auto* imported = self.manager.importExpansionPackage (package, &error))
                             {
                                 // The name is copied for the message, which is shown only after
                                 // the rebuild and the new selection.
                                 const auto name = imported->name;
                                 self.rebuildCards();
                                 // The rebuild has to come first, since selectExpansion marks
                                 // cards that already exist. The index is the one the manager
                                 // holds after the import.
                                 self.selectExpansion (self.manager.getSelectedIndex());
                                 self.dialogs->showMessage (juce::MessageBoxIconType::InfoIcon,
                                                            "Expansion Imported",
                                                            "\"" + name + "\" is ready to use.");
                             }
                             else
                             {
                                 // The manager's own reason is preferred; the general sentence
                                 // stands in when it gave none.
                                 self.dialogs->showMessage (
                                     juce::MessageBoxIconType::WarningIcon, "Import Failed",
                                     error.isNotEmpty() ? error : "The expansion could not be imported.");
                             }
                         });
}

juce::File ExpansionBrowser::getProposedPackageFile (const juce::String& expansionName)
{
    auto fileName = expansionName;

    // Replaces spaces and characters that file names cannot hold on some systems. A slash left in
    // place would make getChildFile treat the name as a path. "My Pads: Vol/1" becomes
    // "My_Pads__Vol_1.kvexp".
    for (const auto reserved : juce::String (" /\\:*?\"<>|"))
        fileName = fileName.replaceCharacter (reserved, '_');

    // Applies only to a name that was empty from the start: a single space has already become "_".
    if (fileName.isEmpty())
        fileName = "Expansion";

    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
        .getChildFile (fileName + ".kvexp");
}

void ExpansionBrowser::exportSelectedExpansionPackage()
{
    auto* expansion = getValidSelection();

    if (expansion == nullptr || dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Export Kavrino Expansion";
    request.patterns = "*.kvexp";
    request.forSaving = true;
    request.startFile = getProposedPackageFile (expansion->name);

    dialogs->chooseFile (request,
                         [safeThis = SafeBrowser (this), index = selectedIndex] (const juce::File& target)
                         {
                             // A cancelled chooser gives an empty File. Existence is not tested
                             // here, because the target of a save need not exist yet.
                             if (safeThis != nullptr && target != juce::File())
                                 safeThis->exportTo (index, target);
                         });
}

void ExpansionBrowser::exportTo (int index, const juce::File& target)
{
    // The chooser may have been open for a while, so the index is checked again before the export.
    if (manager.getExpansion (index) == nullptr)
        return;

    juce::String error;

    if (! manager.exportExpansionPackage (index, target, &error))
    {
        dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, "Export Failed",
                              error.isNotEmpty() ? error : "The expansion could not be exported.");
        return;
    }

    // The manager writes a ".kvexp" unless the chosen name ends in ".zip".
    const auto written = target.hasFileExtension ("kvexp;zip") ? target : target.withFileExtension ("kvexp");

    AppDialogs::AlertRequest alert;
    alert.icon = juce::MessageBoxIconType::InfoIcon;
    alert.title = "Expansion Exported";
    // Names the file as written, not as chosen: "Pads.zip" stays, while "Pads.v2" is shown as
    // "Pads.kvexp".
    alert.message = "Expansion package created:\n" + written.getFullPathName();
    alert.buttons = { { "Open Folder", 1, {} }, { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };
    alert.associatedComponent = this;

    // The callback captures only the folder, so the answer can still open it after the browser is
    // gone.
    dialogs->showAlert (alert,
                        [folder = written.getParentDirectory()] (int result)
                        {
                            if (result == 1)
                                ExternalOpener::openFolder (folder);
                        });
}

void ExpansionBrowser::openSelectedExpansionFolder()
{
    if (auto* expansion = getValidSelection())
        ExternalOpener::openFolder (expansion->folder);
}

void ExpansionBrowser::confirmDeleteExpansion()
{
    auto* expansion = getValidSelection();

    if (expansion == nullptr || dialogs == nullptr)
        return;

    AppDialogs::AlertRequest alert;
    alert.icon = juce::MessageBoxIconType::WarningIcon;
    alert.title = "Delete Expansion";
    alert.message = "Delete \"" + expansion->name + "\" and all its files?\nThis cannot be undone.";
    // Escape answers Cancel, and Delete has no shortcut key, so it cannot be chosen by a stray key
    // press meant for another button.
    alert.buttons = { { "Delete", 1, {} }, { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    alert.associatedComponent = this;

    dialogs->showAlert (
        alert,
        [safeThis = SafeBrowser (this), index = selectedIndex, folder = expansion->folder] (int result)
        {
            // Any answer except Delete leaves everything as it is.
            if (result != 1 || safeThis == nullptr)
                return;

            // Only the expansion the question named is deleted.
            auto* current = safeThis->manager.getExpansion (index);

            // A rescan may have moved the list: if index 2 was asked about but now holds another
            // folder, nothing is deleted.
            if (current == nullptr || current->folder != folder)
                return;

            safeThis->manager.deleteExpansion (index);
            // The old index could now name a neighbouring expansion. With -1 there is no
            // selection, and the buttons that need one are disabled to match.
            safeThis->selectedIndex = -1;
            safeThis->setSelectionButtonsEnabled (false);
        });
}

//==============================================================================
void ExpansionBrowser::paint (juce::Graphics& g)
{
    // Reads the colour at each paint, so a repaint after a theme change is enough to show the new
    // background.
    g.fillAll (ThemeManager::getInstance().currentColours.background);
}

void ExpansionBrowser::resized()
{
    auto area = getLocalBounds().reduced (12);
    title.setBounds (area.removeFromTop (36).removeFromLeft (200));
    area.removeFromTop (4);

    // Captures area by reference: each call cuts a strip 30 high off its top, so the order of the
    // calls is the order of the rows. Buttons run from the left with gaps of 6. The first row
    // needs 570 for its buttons and 30 for five gaps, 600 in all.
    const auto layoutRow = [&area] (std::initializer_list<std::pair<juce::TextButton*, int>> buttons)
    {
        auto row = area.removeFromTop (30);

        for (const auto& [button, width] : buttons)
        {
            button->setBounds (row.removeFromLeft (width));
            row.removeFromLeft (6);
        }
    };

    layoutRow ({ { &newButton, 120 },
                 { &importButton, 100 },
                 { &exportButton, 100 },
                 { &saveButton, 90 },
                 { &editButton, 80 },
                 { &refreshButton, 80 } });
    area.removeFromTop (4);
    layoutRow ({ { &importToProjectButton, 140 },
                 { &addCurrentButton, 100 },
                 { &openFolderButton, 100 },
                 { &deleteButton, 70 } });
    area.removeFromTop (8);
    viewport.setBounds (area);
    // Has to follow setBounds, because the card width is taken from the viewport's new width.
    layoutCards();
}
