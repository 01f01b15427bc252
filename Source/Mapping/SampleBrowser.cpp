/*
 * Runs the sample library panel: browsing folders, importing, previewing, renaming and deleting.
 * currentFolder is the shared state; goToFolder() changes it and reloads the file list and path
 * label, while the tree's selection is moved separately by selectInTree(). User choices go through
 * the dialogs object, whose answers come back in callbacks that first check the browser still
 * exists. Work on disk is followed by refreshes of the list and tree, and files leave the panel
 * through the import and preview callbacks.
 */
#include "Mapping/SampleBrowser.h"

#include "Common/Services/AppDialogs.h"

namespace
{
const juce::Colour sampleBrowserOrange{ 0xffff9500 };
const juce::Colour sampleBrowserField{ 0xff2a2a2a };
const juce::Colour sampleBrowserOutline{ 0xff3a3a3a };
} // namespace

// currentFolder is initialised from library, so library has to stay declared before it in the
// class.
SampleBrowser::SampleBrowser()
    : currentFolder (library.getRoot())
{
    // The folders must exist before the tree and the file list read them further down.
    library.createFolders();

    tabBar.addTab ("Samples", juce::Colour (0xff222222), -1);
    tabBar.setCurrentTabIndex (0);
    tabBar.setColour (juce::TabbedButtonBar::tabOutlineColourId, sampleBrowserOutline);
    tabBar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffaaaaaa));
    tabBar.setColour (juce::TabbedButtonBar::frontOutlineColourId, sampleBrowserOrange);
    tabBar.setColour (juce::TabbedButtonBar::frontTextColourId, sampleBrowserOrange);
    addAndMakeVisible (tabBar);

    // Shown and editable; nothing filters by it yet.
    searchBox.setTextToShowWhenEmpty ("Search for anything", juce::Colour (0xff666666));
    searchBox.setColour (juce::TextEditor::backgroundColourId, sampleBrowserField);
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchBox.setColour (juce::TextEditor::outlineColourId, sampleBrowserOutline);
    addAndMakeVisible (searchBox);

    pathLabel.setColour (juce::Label::textColourId, sampleBrowserOrange);
    pathLabel.setColour (juce::Label::backgroundColourId, sampleBrowserField);
    pathLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (pathLabel);

    for (auto* button : { &importButton, &newFolderButton, &upButton })
    {
        button->setColour (juce::TextButton::buttonColourId, sampleBrowserField);
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffcccccc));
        addAndMakeVisible (*button);
    }
    importButton.onClick = [this] { importSelectedFiles(); };
    newFolderButton.onClick = [this] { createNewFolder(); };
    upButton.onClick = [this] { goUp(); };

    previewToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    // Preview starts off, and the state is set without a notification so that no click handler
    // runs during construction.
    previewToggle.setToggleState (false, juce::dontSendNotification);
    previewToggle.onClick = [this] { previewToggled(); };
    addAndMakeVisible (previewToggle);

    folderTree.setItemHeight (22);
    folderTree.setListener (this);
    folderTree.setRootFolder (library.getRoot());
    // The false keeps ownership with the browser: folderTree is a member, and the viewport must
    // not delete it.
    folderViewport.setViewedComponent (&folderTree, false);
    folderViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (folderViewport);
    // The listener is already attached here, so the selection goes through selectInTree(), which
    // keeps it from being taken for a user's choice.
    selectInTree (currentFolder, false);

    addAndMakeVisible (fileList);

    refreshFileList();
    updatePathLabel();
}

SampleBrowser::~SampleBrowser()
{
    // The tree stops its scan thread as it goes.
    folderTree.setListener (nullptr);
    // The viewport does not own the tree, so this only detaches it.
    folderViewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void SampleBrowser::goToFolder (const juce::File& folder)
{
    currentFolder = folder;
    refreshFileList();
    updatePathLabel();
}

void SampleBrowser::refreshFileList()
{
    // The files are replaced before updateContent(), because that call makes the list box ask its
    // model for the row count again. The repaint covers a new folder that has the same number of
    // rows but other names.
    files = SampleLibrary::findSupportedFiles (currentFolder);
    fileList.updateContent();
    fileList.repaint();
}

void SampleBrowser::refreshFolderTree() { folderTree.refresh(); }

// The root shows as "Samples", a folder Kits inside it as "Samples / Kits", and a folder outside
// the library with its full path. The label is empty when the current folder no longer exists.
void SampleBrowser::updatePathLabel()
{
    juce::String text;
    const auto& root = library.getRoot();

    if (currentFolder.isDirectory())
    {
        if (currentFolder == root)
            text = "Samples";
        else if (currentFolder.isAChildOf (root))
            text = "Samples / " + currentFolder.getRelativePathFrom (root);
        else
            text = currentFolder.getFullPathName();
    }

    pathLabel.setText (text, juce::dontSendNotification);
}

void SampleBrowser::selectInTree (const juce::File& folder, bool scrollIntoView)
{
    // Selection changes reported while this flag is set are ignored by folderSelectionChanged()
    // and folderSelected(). The setter restores the previous value on leaving the scope, so every
    // return path lifts the suppression.
    const juce::ScopedValueSetter<bool> suppressed (treeSuppressed, true);
    folderTree.setSelectedFolder (folder);

    if (scrollIntoView)
        if (auto* item = folderTree.getSelectedItem (0))
            folderTree.scrollToKeepItemVisible (item);
}

//==============================================================================
void SampleBrowser::folderSelectionChanged()
{
    if (treeSuppressed)
        return;

    folderSelected (folderTree.getSelectedFolder());
}

// Only the popup click is handled here; an ordinary click takes effect through the selection
// change.
void SampleBrowser::folderClicked (const juce::File& folder, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showFolderContextMenu (folder);
}

void SampleBrowser::folderDoubleClicked (const juce::File& folder) { openFolder (folder); }

void SampleBrowser::folderSelected (const juce::File& folder)
{
    // Selecting the folder already shown does nothing, so it neither reloads the list nor cuts off
    // a preview.
    if (treeSuppressed || ! folder.isDirectory() || folder == currentFolder)
        return;

    if (onStopPreview != nullptr)
        onStopPreview();

    // The category is remembered for getDestinationFolder(), which falls back on it when the
    // current folder has disappeared. openFolder() and goUp() do not set it.
    category = library.getCategoryOfFolder (folder);
    goToFolder (folder);
}

void SampleBrowser::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    goToFolder (folder);

    // A folder outside the library can be shown in the list, but the tree has no item for it, so
    // the selection is left alone.
    if (library.contains (folder))
        selectInTree (folder, false);
}

void SampleBrowser::goUp()
{
    if (! currentFolder.isDirectory() || currentFolder == library.getRoot())
        return;

    const auto parent = currentFolder.getParentDirectory();

    // Stops the climb at the edge of the library, also when the folder shown lies outside it.
    if (! parent.isDirectory() || ! library.contains (parent))
        return;

    goToFolder (parent);
    selectInTree (parent, true);
}

//==============================================================================
juce::File SampleBrowser::getDestinationFolder() const
{
    return currentFolder.isDirectory() ? currentFolder : library.getCategoryFolder (category);
}

// The chooser answers later, so the callback holds a SafePointer that turns null if the browser is
// deleted meanwhile. Empty File entries are dropped, and an answer without a real file imports
// nothing.
void SampleBrowser::importSelectedFiles()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Import samples, SFZ, SF2, or SF3 files";
    request.startFile = getDestinationFolder();
    request.patterns = "*.wav;*.wave;*.mp3;*.flac;*.ogg;*.aiff;*.aif;*.sfz;*.sf2;*.sf3";
    request.forSaving = false;

    juce::Component::SafePointer<SampleBrowser> safeThis (this);
    dialogs->chooseFiles (request,
                          [safeThis] (const juce::Array<juce::File>& chosen)
                          {
                              juce::Array<juce::File> real;
                              for (const auto& file : chosen)
                                  if (file != juce::File())
                                      real.add (file);

                              if (safeThis != nullptr && ! real.isEmpty())
                                  safeThis->importIntoLibrary (real);
                          });
}

void SampleBrowser::importIntoLibrary (const juce::Array<juce::File>& chosen)
{
    // The destination is worked out again here, so files go to the folder shown when the chooser
    // answers, even if another was shown when it opened.
    const auto copies = SampleLibrary::copyInto (chosen, getDestinationFolder());
    refreshFileList();
    // An SFZ comes in a folder of its own, with its samples.
    refreshFolderTree();

    // The project receives the copies in the library, not the files that were chosen, and hears
    // nothing when no copy was made.
    if (! copies.isEmpty() && onSamplesImported != nullptr)
        onSamplesImported (copies);
}

void SampleBrowser::rowDoubleClicked (const juce::File& file)
{
    if (file.isDirectory())
    {
        openFolder (file);
        return;
    }

    // Unlike an import through the chooser, this hands over the file where it lies and copies
    // nothing.
    if (isSupportedSampleFile (file) && onSamplesImported != nullptr)
        onSamplesImported ({ file });
}

//==============================================================================
void SampleBrowser::previewFile (const juce::File& file)
{
    if (previewToggle.getToggleState() && isAudioSampleFile (file))
    {
        if (onPreviewFile != nullptr)
            onPreviewFile (file);
    }
    else if (onStopPreview != nullptr)
    {
        onStopPreview();
    }
}

void SampleBrowser::fileSelectionChanged()
{
    const auto rows = fileList.getSelectedRows();

    // An emptied selection leaves a running preview playing.
    if (rows.isEmpty())
        return;

    // With several rows selected, the lowest one counts. juce::Array gives an empty File for an
    // index out of range, and the existsAsFile() check then turns it away.
    const auto file = files[rows[0]];

    // A sound bank row leaves a running preview alone.
    if (file.existsAsFile() && isAudioSampleFile (file))
        previewFile (file);
}

// Switching on previews the selected row at once, without a new click on it; switching off stops
// the sound.
void SampleBrowser::previewToggled()
{
    if (previewToggle.getToggleState())
    {
        const auto rows = fileList.getSelectedRows();

        if (! rows.isEmpty() && juce::isPositiveAndBelow (rows[0], files.size()))
            previewFile (files[rows[0]]);
    }
    else if (onStopPreview != nullptr)
    {
        onStopPreview();
    }
}

//==============================================================================
void SampleBrowser::showWarning (const juce::String& title, const juce::String& message)
{
    // Without dialogs the warning is dropped, so callers cannot rely on the user having seen it.
    if (dialogs != nullptr)
        dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
}

void SampleBrowser::createNewFolder()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::TextRequest request;
    request.title = "Create New Folder";
    request.message = "Enter folder name:";
    request.editorName = "folderName";
    request.editorLabel = "Folder name:";
    request.okButtonText = "Create";

    juce::Component::SafePointer<SampleBrowser> safeThis (this);
    // The name passes three steps in order: it is trimmed, checked as a name before it becomes
    // part of a path, and then checked against what exists. A refusal ends the action with a
    // warning, and the prompt is not opened again.
    dialogs->askForText (request,
                         [safeThis] (bool ok, const juce::String& typed)
                         {
                             if (! ok || safeThis == nullptr)
                                 return;

                             auto& browser = *safeThis;
                             const auto name = typed.trim();

                             if (! SampleLibrary::isAcceptableName (name))
                             {
                                 browser.showWarning ("Error", SampleLibrary::getRefusedNameMessage());
                                 return;
                             }

                             // Uses the folder shown when the answer arrives, which may differ
                             // from the one shown when the prompt opened.
                             const auto folder = browser.currentFolder.getChildFile (name);

                             // Has to come before createDirectory(), which also reports success
                             // for a folder that already exists.
                             if (SampleLibrary::isTaken (folder))
                             {
                                 browser.showWarning ("Error", "A folder with that name already exists.");
                                 return;
                             }

                             if (folder.createDirectory().wasOk() && folder.isDirectory())
                             {
                                 browser.refreshFileList();
                                 browser.refreshFolderTree();
                             }
                             else
                             {
                                 browser.showWarning ("Error", "Could not create folder.");
                             }
                         });
}

// The menu returns before a choice is made, so the handler is copied into the callback and is
// given the browser as an argument instead of capturing it. A result of 0 means the menu was
// dismissed, which is why item ids start at 1.
void SampleBrowser::showMenuAtMouse (const juce::PopupMenu& menu,
                                     std::function<void (SampleBrowser&, int)> handler)
{
    if (dialogs == nullptr)
        return;

    juce::Component::SafePointer<SampleBrowser> safeThis (this);
    dialogs->showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                       [safeThis, handler] (int chosen)
                       {
                           if (safeThis != nullptr && chosen != 0)
                               handler (*safeThis, chosen);
                       });
}

void SampleBrowser::showEntryContextMenu (const juce::File& file)
{
    // Files reached in a folder outside the library get no menu, so they cannot be renamed or
    // deleted from here.
    if (! library.contains (file))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Rename");
    menu.addItem (2, "Delete");
    showMenuAtMouse (menu,
                     [file] (SampleBrowser& browser, int chosen)
                     {
                         if (chosen == 1)
                             browser.renameItem (file, false);
                         else if (chosen == 2)
                             browser.deleteItem (file, false);
                     });
}

void SampleBrowser::showFolderContextMenu (const juce::File& folder)
{
    // isAChildOf() is false for the root itself, so the root gets no menu.
    if (! folder.isAChildOf (library.getRoot()))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Rename Folder");
    menu.addItem (2, "Delete Folder");
    showMenuAtMouse (menu,
                     [folder] (SampleBrowser& browser, int chosen)
                     {
                         if (chosen == 1)
                             browser.renameItem (folder, true);
                         else if (chosen == 2)
                             browser.deleteItem (folder, true);
                     });
}

//==============================================================================
void SampleBrowser::renameItem (const juce::File& item, bool isTreeFolder)
{
    // Only what lies inside the library, never the root itself.
    if (dialogs == nullptr || ! item.isAChildOf (library.getRoot()))
        return;

    AppDialogs::TextRequest request;
    request.title = isTreeFolder ? "Rename Folder" : "Rename";
    request.message = "Enter new name:";
    request.text = item.getFileName();
    request.editorName = "name";
    request.editorLabel = "Name:";
    request.okButtonText = "Rename";

    juce::Component::SafePointer<SampleBrowser> safeThis (this);
    // The item is captured by value, because the list may have been reloaded by the time the name
    // is typed.
    dialogs->askForText (request,
                         [safeThis, item, isTreeFolder] (bool ok, const juce::String& typed)
                         {
                             if (ok && safeThis != nullptr)
                                 safeThis->applyRename (item, isTreeFolder, typed);
                         });
}

void SampleBrowser::applyRename (const juce::File& item, bool isTreeFolder, const juce::String& typed)
{
    const auto name = typed.trim();

    // Checked before the name becomes a path: "../x" would move the item out of the library.
    if (! SampleLibrary::isAcceptableName (name))
    {
        showWarning ("Rename failed", SampleLibrary::getRefusedNameMessage());
        return;
    }

    const auto renamed = item.getSiblingFile (name);

    // moveFileTo() deletes a file already at the target, so a taken name must end the rename
    // before the move.
    if (SampleLibrary::isTaken (renamed))
        return;

    // A list row and a tree folder part ways here. A failed move of a list row gives a warning and
    // still refreshes both views; a failed move of a tree folder returns without either.
    if (! isTreeFolder)
    {
        if (! item.moveFileTo (renamed))
            showWarning ("Rename failed", "Could not rename item.");

        refreshFileList();
        refreshFolderTree();
        return;
    }

    if (! item.moveFileTo (renamed))
        return;

    // A File only holds a path, so item still names the old place after the move. If the folder
    // shown was the renamed one or lay below it, that path is gone and the renamed folder is
    // shown: with Kits/Snares open, renaming Kits to Drums shows Drums.
    if (currentFolder == item || currentFolder.isAChildOf (item))
        goToFolder (renamed);

    refreshFolderTree();
}

void SampleBrowser::deleteItem (const juce::File& item, bool isTreeFolder)
{
    if (dialogs == nullptr || ! item.isAChildOf (library.getRoot()))
        return;

    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = isTreeFolder ? "Delete Folder" : "Delete";
    request.message = isTreeFolder ? "Delete folder and all contents?" : "Delete selected item?";
    // Escape counts as Cancel and gives 0; only the result 1 deletes.
    request.buttons = { { "Delete", 1, {} }, { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    request.associatedComponent = this;

    juce::Component::SafePointer<SampleBrowser> safeThis (this);
    dialogs->showAlert (request,
                        [safeThis, item, isTreeFolder] (int result)
                        {
                            if (result == 1 && safeThis != nullptr)
                                safeThis->applyDelete (item, isTreeFolder);
                        });
}

void SampleBrowser::applyDelete (const juce::File& item, bool isTreeFolder)
{
    // A tree folder that could not be deleted ends the action here without a message. A list row
    // gives a warning and goes on to the refreshes below.
    if (! SampleLibrary::deleteWithoutFollowingLinks (item))
    {
        if (isTreeFolder)
            return;

        showWarning ("Delete failed", "Could not delete item. It may be in use.");
    }

    // When the deleted folder was shown, or held the one shown, the browser moves to the deleted
    // folder's parent, as the old path can no longer be listed.
    if (currentFolder == item || currentFolder.isAChildOf (item))
    {
        const auto parent = item.getParentDirectory();

        if (parent.isDirectory())
            goToFolder (parent);
    }

    // Needed even without a change of folder, since a deleted file usually lies in the folder
    // being shown.
    refreshFileList();
    refreshFolderTree();
}

//==============================================================================
juce::var SampleBrowser::makeDragDescription (const juce::Array<juce::File>& draggedFiles)
{
    juce::StringArray lines;

    for (const auto& file : draggedFiles)
        if (file.existsAsFile() && isSupportedSampleFile (file))
            lines.add (file.getFullPathName());

    // A void description keeps the list box from starting a drag at all.
    if (lines.isEmpty())
        return {};

    // Two files give three lines: the prefix, then one path each. The receiver can tell these
    // drags from others by the first line.
    return juce::String (dragDescriptionPrefix) + "\n" + lines.joinIntoString ("\n");
}

//==============================================================================
void SampleBrowser::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1a1a1a)); }

// Strips are cut from one shrinking rectangle, so the order of the calls is the layout. The toggle
// takes its strip from the bottom before the tree and list share what remains.
void SampleBrowser::resized()
{
    auto area = getLocalBounds();

    tabBar.setBounds (area.removeFromTop (28));
    searchBox.setBounds (area.removeFromTop (28).reduced (4));
    pathLabel.setBounds (area.removeFromTop (20).reduced (6, 0));

    auto buttons = area.removeFromTop (30).reduced (0, 2);
    buttons.removeFromLeft (4);
    importButton.setBounds (buttons.removeFromLeft (70));
    buttons.removeFromLeft (4);
    newFolderButton.setBounds (buttons.removeFromLeft (80));
    buttons.removeFromLeft (4);
    upButton.setBounds (buttons.removeFromLeft (50));

    previewToggle.setBounds (area.removeFromBottom (24).reduced (4, 2));

    // The tree gets a third of the remaining height but at least 140, and never more than there
    // is. At a panel height of 600, 470 remain and the tree takes 156; at 300, 170 remain, the
    // tree takes 140 and the list 30.
    const int treeHeight = juce::jmin (area.getHeight(), juce::jmax (140, area.getHeight() / 3));
    folderViewport.setBounds (area.removeFromTop (treeHeight));
    // Reads the viewport's new size, so it must follow setBounds(). The tree fills at least the
    // viewport's height and keeps its own height when that is greater, so a long tree stays
    // scrollable.
    folderTree.setSize (juce::jmax (0, folderViewport.getWidth() - 12),
                        juce::jmax (folderTree.getHeight(), folderViewport.getHeight()));

    fileList.setBounds (area);
}
