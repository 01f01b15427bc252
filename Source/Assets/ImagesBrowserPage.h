#pragma once

#include "Assets/AssetDragListBox.h"
#include "Assets/GuiAssetsBrowser.h"

#include <vector>

/**
    The Images tab: the folders and pictures below a root folder, which the page never leaves.
    Folders open on double-click or from their menu; "Import" copies pictures in, "+ Folder"
    and "Delete" make and remove sub-folders. Lists refresh only through these actions.
*/
class GuiAssetsBrowser::ImagesBrowserPage : public juce::Component,
                                            public juce::DragAndDropContainer,
                                            public juce::ListBoxModel
{
public:
    /** One row of the list. */
    struct Item
    {
        juce::String name;
        juce::File file;
        bool isFolder = false;
        juce::Image thumbnail; // 30 by 30; null for folders and undecodable files
        int width = 0, height = 0;
    };

    /** The list box, which drags the row under the pointer on every movement. */
    class DragListBox : public AssetDragListBox
    {
    public:
        explicit DragListBox (ImagesBrowserPage& owner);
        void mouseDrag (const juce::MouseEvent& e) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragListBox)
    };

    explicit ImagesBrowserPage (const juce::File& root);
    ~ImagesBrowserPage() override;

    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** Lists currentFolder again: its sub-folders, then its pictures, each sorted by path. */
    void refresh();

    /** Opens a listed folder (or nothing for any other row) and refreshes. */
    void openFolderAt (int row);

    /** Goes up one folder, never above the root. */
    void goBack();

    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    const juce::File& getCurrentFolder() const noexcept { return currentFolder; }
    const std::vector<Item>& getItems() const noexcept { return items; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    juce::TextButton backButton{ "< Back" }, importButton{ "Import" }, folderButton{ "+ Folder" },
        deleteButton{ "Delete" };
    juce::Label pathLabel;
    DragListBox list{ *this };

private:
    void createFolder();
    void deleteSelectedFolder();
    void importFiles();
    bool selectionIsDeletable() const;

    juce::File rootFolder, currentFolder;
    std::vector<Item> items;
    AppDialogs* dialogs = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ImagesBrowserPage)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImagesBrowserPage)
};
