#pragma once

#include "Mapping/SampleFolderTree.h"
#include "Mapping/SampleLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AppDialogs;

/**
    The side panel of the per-user sample library: the library's folders as a tree, the sample
    files of the current folder as a list, previews, copies into the library, new folders,
    renames and deletions inside it, and drags of files onto the mapping page.

    Everything runs on the message thread except the folder tree's scan, which runs on the
    browser's own thread "SampleBrowserTree" and is applied to the tree on the message thread. The
    thread is stopped when the browser goes.
*/
class SampleBrowser : public juce::Component,
                      public juce::DragAndDropContainer,
                      private SampleFolderTree::Listener
{
public:
    /** The first line of the drag description; the full paths follow, one a line. */
    static constexpr const char* dragDescriptionPrefix = "KavrinoSampleFiles";

    /** Creates the library's folders, starts the tree's scan and shows the library's root. */
    SampleBrowser();
    ~SampleBrowser() override;

    /** Prompts, confirmations, warnings, menus and the file chooser go through these; without
        them those actions do nothing. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** Hands files to the project's import. */
    std::function<void (const juce::Array<juce::File>& files)> onSamplesImported;
    /** Starts a preview of an audio file. */
    std::function<void (const juce::File& file)> onPreviewFile;
    /** Stops the preview. */
    std::function<void()> onStopPreview;

    static bool isAudioSampleFile (const juce::File& file) { return SampleLibrary::isAudioSampleFile (file); }
    static bool isSupportedSampleFile (const juce::File& file)
    {
        return SampleLibrary::isSupportedSampleFile (file);
    }

    //==============================================================================
    const juce::File& getLibraryRoot() const noexcept { return library.getRoot(); }
    const juce::File& getCurrentFolder() const noexcept { return currentFolder; }
    int getCategory() const noexcept { return category; }
    const juce::Array<juce::File>& getFiles() const noexcept { return files; }

    /** The folder's category folder; the root for 0 and unknown numbers. */
    juce::File getCategoryFolder (int categoryNumber) const
    {
        return library.getCategoryFolder (categoryNumber);
    }

    /** Shows the folder's files and where it lies. */
    void goToFolder (const juce::File& folder);
    /** Re-reads the current folder's supported files. */
    void refreshFileList();
    /** Rescans the folder tree from the root. */
    void refreshFolderTree();
    void updatePathLabel();

    /** The tree's selection moved to the folder (ignored while the browser moves it itself). */
    void folderSelected (const juce::File& folder);
    /** A folder was double-clicked in the tree. */
    void openFolder (const juce::File& folder);
    /** The "Up" button: to the parent while it is still in the library. */
    void goUp();

    /** The "Import" button: a chooser whose files are copied into the library. */
    void importSelectedFiles();
    /** Copies the files into the current folder (or the category folder when it is gone), an
        SFZ with its samples, and hands the copies to onSamplesImported. */
    void importIntoLibrary (const juce::Array<juce::File>& chosen);

    /** A list row was double-clicked: a file goes to the project as it is, a folder is opened. */
    void rowDoubleClicked (const juce::File& file);

    /** Previews an audio file when "Preview" is on; otherwise stops the preview. */
    void previewFile (const juce::File& file);
    /** The list's selection changed. */
    void fileSelectionChanged();
    /** The "Preview" toggle was clicked. */
    void previewToggled();

    /** The "New Folder" button's prompt. */
    void createNewFolder();

    /** The menu of a list row ("Rename", "Delete"), for items of the library only. */
    void showEntryContextMenu (const juce::File& file);
    /** The menu of a folder of the tree ("Rename Folder", "Delete Folder"), never for the root. */
    void showFolderContextMenu (const juce::File& folder);

    /** The rename prompt of a list row or of a tree folder. */
    void renameItem (const juce::File& item, bool isTreeFolder);
    /** The delete confirmation of a list row or of a tree folder. */
    void deleteItem (const juce::File& item, bool isTreeFolder);

    /** The drag description of these files: the prefix line, then each existing supported file's
        full path, one a line, without a trailing line break; void when none qualifies. */
    static juce::var makeDragDescription (const juce::Array<juce::File>& draggedFiles);

    //==============================================================================
    /** Answers the file list for the browser. */
    class FileListModel : public juce::ListBoxModel
    {
    public:
        explicit FileListModel (SampleBrowser& ownerToUse)
            : owner (ownerToUse)
        {
        }

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    private:
        SampleBrowser& owner;
    };

    /** The list of the current folder's files; several rows may be selected. */
    class FileListBox : public juce::ListBox
    {
    public:
        explicit FileListBox (FileListModel& modelToUse);
    };

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The controls, for the owner's tests. */
    juce::TabbedButtonBar& getTabBar() noexcept { return tabBar; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::Label& getPathLabel() noexcept { return pathLabel; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getNewFolderButton() noexcept { return newFolderButton; }
    juce::TextButton& getUpButton() noexcept { return upButton; }
    juce::ToggleButton& getPreviewToggle() noexcept { return previewToggle; }
    SampleFolderTree& getFolderTree() noexcept { return folderTree; }
    juce::Viewport& getFolderViewport() noexcept { return folderViewport; }
    FileListBox& getFileList() noexcept { return fileList; }
    juce::Thread& getTreeThread() noexcept { return folderTree.getScanThread(); }

private:
    void folderSelectionChanged() override;
    void folderClicked (const juce::File& folder, const juce::MouseEvent& e) override;
    void folderDoubleClicked (const juce::File& folder) override;

    /** Selects the folder in the tree without reacting to it. */
    void selectInTree (const juce::File& folder, bool scrollIntoView);
    /** The folder to copy into and start the chooser at. */
    juce::File getDestinationFolder() const;
    void showWarning (const juce::String& title, const juce::String& message);
    /** Shows a menu at the mouse; the chosen item's id reaches the handler while the browser lives. */
    void showMenuAtMouse (const juce::PopupMenu& menu, std::function<void (SampleBrowser&, int)> handler);
    void applyRename (const juce::File& item, bool isTreeFolder, const juce::String& typed);
    void applyDelete (const juce::File& item, bool isTreeFolder);

    SampleLibrary library;
    juce::File currentFolder;
    int category = 0;
    juce::Array<juce::File> files;
    bool treeSuppressed = false;
    AppDialogs* dialogs = nullptr;

    juce::TabbedButtonBar tabBar{ juce::TabbedButtonBar::TabsAtTop };
    juce::TextEditor searchBox;
    juce::Label pathLabel;
    juce::TextButton importButton{ "Import" }, newFolderButton{ "New Folder" }, upButton{ "Up" };
    juce::ToggleButton previewToggle{ "Preview" };

    SampleFolderTree folderTree{ "SampleBrowserTree" };
    juce::Viewport folderViewport;

    FileListModel listModel{ *this };
    FileListBox fileList{ listModel };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleBrowser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowser)
};
