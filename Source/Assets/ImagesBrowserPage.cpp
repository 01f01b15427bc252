/*
 * Browses a folder tree of images, starting at a fixed root, and offers import, folder creation,
 * deletion and dragging. The items vector mirrors the current folder: refresh rebuilds it from
 * disk, and painting, clicks and drags index it by row. Navigation changes currentFolder and then
 * refreshes, as do the file operations once they are done. Dialog answers arrive through callbacks
 * that hold a weak reference to the page and check it before touching anything.
 */
#include "Assets/ImagesBrowserPage.h"

#include "Assets/AssetDragDescriptions.h"
#include "Common/Services/AppDialogs.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/ExpansionFolders.h>
#include <Parameters/SafeReaders.h>

#include <algorithm>

namespace
{
const juce::Colour pageBackground{ 0xff1a1a1a };
const juce::Colour accent{ 0xffe08030 };

// Ignores case, so "apple.png" comes before "Banana.png". The stable sort keeps paths that differ
// only in case in the order in which they were found.
juce::Array<juce::File> listSortedByPath (const juce::File& folder, int whatToLookFor)
{
    auto found = SafeReaders::findChildFiles (folder, whatToLookFor, false);
    std::stable_sort (found.begin(), found.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return found;
}

void styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d2d2d));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcccccc));
}
} // namespace

//==============================================================================
GuiAssetsBrowser::ImagesBrowserPage::DragListBox::DragListBox (ImagesBrowserPage& owner)
    : AssetDragListBox (&owner)
{
}

void GuiAssetsBrowser::ImagesBrowserPage::DragListBox::mouseDrag (const juce::MouseEvent& e)
{
    startDragOfRow (rowAt (e), e);
}

//==============================================================================
GuiAssetsBrowser::ImagesBrowserPage::ImagesBrowserPage (const juce::File& root)
    : rootFolder (root)
    , currentFolder (root)
{
    for (auto* button : { &backButton, &importButton, &folderButton, &deleteButton })
    {
        styleButton (*button);
        addAndMakeVisible (*button);
    }

    backButton.onClick = [this] { goBack(); };
    importButton.onClick = [this] { importFiles(); };
    folderButton.onClick = [this] { createFolder(); };
    deleteButton.onClick = [this] { deleteSelectedFolder(); };

    pathLabel.setFont (juce::Font (11.0f));
    pathLabel.setColour (juce::Label::textColourId, juce::Colour (0xff888888));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (pathLabel);

    list.setRowHeight (40);
    list.setColour (juce::ListBox::backgroundColourId, pageBackground);
    addAndMakeVisible (list);

    // Comes last because it also sets the path label and the enabled state of the Back and Delete
    // buttons.
    refresh();
}

GuiAssetsBrowser::ImagesBrowserPage::~ImagesBrowserPage() = default;

// Rebuilds the rows with folders first and images after them. Row numbers remembered from before a
// refresh may refer to other items or lie past the end, which is why the row handlers check their
// range.
void GuiAssetsBrowser::ImagesBrowserPage::refresh()
{
    items.clear();

    // The root shows its own name, deeper folders their path below it: with root "Images", the
    // folder "Images/UI/Dark" is shown as "UI/Dark".
    pathLabel.setText (currentFolder == rootFolder ? rootFolder.getFileName()
                                                   : currentFolder.getRelativePathFrom (rootFolder),
                       juce::dontSendNotification);
    backButton.setEnabled (currentFolder != rootFolder);

    // If the folder has vanished from disk, the list is simply empty; the page stays where it is
    // and Back still leads upwards.
    if (currentFolder.isDirectory())
    {
        for (const auto& folder : listSortedByPath (currentFolder, juce::File::findDirectories))
            items.push_back ({ folder.getFileName(), folder, true, {}, 0, 0 });

        for (const auto& file : listSortedByPath (currentFolder, juce::File::findFiles))
        {
            if (! AssetDragDescriptions::isListedImageFile (file))
                continue;

            // Starts with no thumbnail and a size of 0 x 0. A file that cannot be decoded keeps
            // these values but is still listed, with a plain square in place of its picture.
            Item item{ file.getFileName(), file, false, {}, 0, 0 };

            // Decoded in full on every refresh; nothing is cached between refreshes.
            if (const auto image = SafeImageReader::loadImageFile (file); image.isValid())
            {
                // The size is taken from the full image, since the drag description needs it: a
                // 640 x 480 picture is recorded as such, although its thumbnail is only 30 pixels
                // wide.
                item.width = image.getWidth();
                item.height = image.getHeight();
                item.thumbnail = image.rescaled (30, 30, juce::Graphics::lowResamplingQuality);
            }

            items.push_back (std::move (item));
        }
    }

    list.updateContent();
    // The selection is kept by row number, and the same row may now hold a different item or none,
    // so the button state is worked out again after the list has been updated.
    deleteButton.setEnabled (selectionIsDeletable());
    repaint();
}

// The one way down the tree, shared by double-click and the context menu. Rows holding images are
// ignored.
void GuiAssetsBrowser::ImagesBrowserPage::openFolderAt (int row)
{
    if (row < 0 || row >= (int) items.size() || ! items[(size_t) row].isFolder)
        return;

    currentFolder = items[(size_t) row].file;
    refresh();
}

// Stops at the root. As openFolderAt descends one listed folder at a time, stepping to the parent
// retraces the same path until the root is reached.
void GuiAssetsBrowser::ImagesBrowserPage::goBack()
{
    if (currentFolder == rootFolder)
        return;

    currentFolder = currentFolder.getParentDirectory();
    refresh();
}

// With nothing selected the row is -1, which the range check turns into false. The folder must
// still exist on disk and lie strictly below the root, so the root itself can never be offered for
// deletion.
bool GuiAssetsBrowser::ImagesBrowserPage::selectionIsDeletable() const
{
    const auto row = list.getSelectedRow (0);

    if (row < 0 || row >= (int) items.size())
        return false;

    const auto& item = items[(size_t) row];
    return item.isFolder && item.file.isDirectory() && item.file != rootFolder &&
           item.file.isAChildOf (rootFolder);
}

void GuiAssetsBrowser::ImagesBrowserPage::createFolder()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::TextRequest request;
    request.title = "New Folder";
    request.message = "Enter folder name:";
    request.text = "New Folder";
    request.editorName = "n";
    request.editorLabel = "Name:";
    request.okButtonText = "Create";

    // The answer may come after the page has been destroyed; the weak reference then reads as null
    // and the callback does nothing.
    juce::WeakReference<ImagesBrowserPage> page (this);
    dialogs->askForText (request,
                         [page] (bool ok, const juce::String& text)
                         {
                             if (! ok || page == nullptr)
                                 return;

                             // Surrounding spaces are dropped, so "  Drums " creates "Drums". A
                             // name of spaces alone ends the operation without a message.
                             const auto name = text.trim();

                             if (name.isEmpty())
                                 return;

                             // The page promises never to leave its root: "../x" would.
                             if (! isPlainPathName (name))
                             {
                                 if (page->dialogs != nullptr)
                                     page->dialogs->showMessage (
                                         juce::MessageBoxIconType::WarningIcon, "New Folder",
                                         "A folder name cannot contain \"/\" or \"\\\", be \".\" or \"..\", "
                                         "or start with \"~\".");
                                 return;
                             }

                             // Uses the folder shown when the answer arrives, not the one shown
                             // when the question was asked. If a folder of that name already
                             // exists, it is left as it is.
                             page->currentFolder.getChildFile (name).createDirectory();
                             page->refresh();
                         });
}

// Checks the selection itself instead of relying on the disabled button, because the context menu
// calls it too.
void GuiAssetsBrowser::ImagesBrowserPage::deleteSelectedFolder()
{
    if (dialogs == nullptr || ! selectionIsDeletable())
        return;

    // A copy of the path is taken now, so the answer applies to the folder named in the question
    // even if the list or the selection has changed by then.
    const auto folder = items[(size_t) list.getSelectedRow (0)].file;

    AppDialogs::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Delete Folder";
    request.message = "Delete \"" + folder.getFileName() + "\" and all of its contents?";
    // The numbers are the results handed to the callback below, where only 1 deletes.
    request.buttons = { { "Delete", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                        { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    request.associatedComponent = this;

    juce::WeakReference<ImagesBrowserPage> page (this);
    dialogs->showAlert (request,
                        [page, folder] (int result)
                        {
                            // The folder may have disappeared while the question was open, so its
                            // existence is checked again.
                            if (result != 1 || page == nullptr || ! folder.isDirectory())
                                return;

                            SafeReaders::deleteRecursively (folder);
                            page->refresh();
                        });
}

void GuiAssetsBrowser::ImagesBrowserPage::importFiles()
{
    if (dialogs == nullptr)
        return;

    AppDialogs::FileRequest request;
    request.title = "Import Images";
    request.startFile = currentFolder;
    request.patterns = "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp";

    juce::WeakReference<ImagesBrowserPage> page (this);
    dialogs->chooseFiles (request,
                          [page] (const juce::Array<juce::File>& chosen)
                          {
                              if (page == nullptr || chosen.isEmpty())
                                  return;

                              // Each destination is requested just before its copy, when the
                              // earlier files are already in place, so two chosen files with the
                              // same name are not both resolved against the old folder contents.
                              // Files that have vanished since they were chosen are skipped.
                              for (const auto& file : chosen)
                                  if (file.existsAsFile())
                                      file.copyFileTo (AssetDragDescriptions::freeImportTarget (
                                          page->currentFolder, file.getFileName()));

                              page->refresh();
                          });
}

//==============================================================================
void GuiAssetsBrowser::ImagesBrowserPage::paint (juce::Graphics& g) { g.fillAll (pageBackground); }

void GuiAssetsBrowser::ImagesBrowserPage::resized()
{
    auto area = getLocalBounds().reduced (6);

    auto top = area.removeFromTop (22);
    backButton.setBounds (top.removeFromLeft (58).reduced (1));
    top.removeFromLeft (4);
    pathLabel.setBounds (top);

    area.removeFromTop (4);
    auto buttons = area.removeFromTop (26);
    // Integer division may leave a remainder, which goes to the last button: with 200 pixels,
    // Import and Folder get 66 each and Delete gets 68, before the small insets.
    const auto third = buttons.getWidth() / 3;
    importButton.setBounds (buttons.removeFromLeft (third).reduced (2, 1));
    folderButton.setBounds (buttons.removeFromLeft (third).reduced (2, 1));
    deleteButton.setBounds (buttons.reduced (2, 1));

    area.removeFromTop (6);
    list.setBounds (area);
}

int GuiAssetsBrowser::ImagesBrowserPage::getNumRows() { return (int) items.size(); }

void GuiAssetsBrowser::ImagesBrowserPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                            bool selected)
{
    if (row < 0 || row >= (int) items.size())
        return;

    const auto& item = items[(size_t) row];
    AssetDragListBox::paintRowBackground (g, width, height, selected);

    // A row of 40 pixels gives a 30-pixel square with 5 pixels above and below, the same size as
    // the thumbnails made by refresh.
    const auto size = height - 10;

    if (item.isFolder)
    {
        g.setColour (accent.withAlpha (0.75f));
        g.fillRoundedRectangle (6.0f, 5.0f, (float) size, (float) size, 2.0f);
        g.setColour (juce::Colour (0xfffff0c0).withAlpha (0.4f));
        g.fillRoundedRectangle (8.0f, 7.0f, (float) size * 0.55f, (float) size * 0.38f, 1.0f);
    }
    else if (item.thumbnail.isValid())
    {
        g.drawImageWithin (item.thumbnail, 6, 5, size, size,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (6, 5, size, size);
    }

    g.setColour (item.isFolder ? juce::Colours::white : juce::Colour (0xffd0d0d0));
    g.setFont (juce::Font (item.isFolder ? 13.0f : 12.0f));
    // In a 40-pixel row the text starts at 44, 8 pixels after the square ends at 36, and stops 4
    // pixels before the right edge.
    g.drawText (item.name, height + 4, 0, width - height - 8, height, juce::Justification::centredLeft, true);
}

// Only a popup-menu click on a folder is handled here. The row is selected first because the
// menu's delete command works on the selection, not on the clicked row number.
void GuiAssetsBrowser::ImagesBrowserPage::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || row < 0 || row >= (int) items.size() || ! items[(size_t) row].isFolder)
        return;

    list.selectRow (row);

    if (dialogs == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Open Folder");
    menu.addItem (2, "Delete Folder");

    juce::WeakReference<ImagesBrowserPage> page (this);
    dialogs->showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                       [page, row] (int chosen)
                       {
                           // The list may have been rebuilt with fewer rows while the menu was
                           // open. Closing the menu without a choice matches neither command
                           // below.
                           if (page == nullptr || row >= (int) page->items.size())
                               return;

                           if (chosen == 1)
                               page->openFolderAt (row);
                           else if (chosen == 2)
                               page->deleteSelectedFolder();
                       });
}

void GuiAssetsBrowser::ImagesBrowserPage::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openFolderAt (row);
}

// Keeps the Delete button in step when the selection moves between folders, images and nothing.
void GuiAssetsBrowser::ImagesBrowserPage::selectedRowsChanged (int)
{
    deleteButton.setEnabled (selectionIsDeletable());
}

// Folders give a void description and so cannot be dragged. For an image, the size stored by
// refresh is passed along, which is 0 x 0 if the file could not be decoded.
juce::var GuiAssetsBrowser::ImagesBrowserPage::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (! list.mayDescribeRows() || rows.isEmpty())
        return {};

    const auto row = rows[0];

    if (row < 0 || row >= (int) items.size() || items[(size_t) row].isFolder)
        return {};

    const auto& item = items[(size_t) row];
    return AssetDragDescriptions::forImagesPageImage (item.file, item.width, item.height, currentFolder);
}
