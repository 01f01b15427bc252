#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

class ExportedPluginProcessor;

/**
    The plug-in window's preset browser: an overlay that dims the interface and shows, in a centred
    panel, the preset files below the plug-in's preset root sorted into categories and folders,
    with a search, a tag filter and a details area that edits one preset's metadata. Clicking a
    preset loads it at once; the browser stays open. The model is rebuilt only by rescanPresets()
    (on every opening and after each file action). Message thread only.
*/
class ExportPresetBrowser : public juce::Component
{
public:
    explicit ExportPresetBrowser (ExportedPluginProcessor& processor);
    ~ExportPresetBrowser() override;

    /** Reads the colours and overlay opacity from a DIALOGSTYLES tree and, for an ASSETBROWSER node,
        its opacity; either tree may be invalid. */
    void applyStyle (const juce::ValueTree& style, const juce::ValueTree& node);

    /** Rescans, selects the active preset's row and shows the browser. */
    void showBrowser (const juce::String& presetName);

    /** Rebuilds every list from the preset root, keeping the selected category, folder and tag. */
    void rescanPresets();
    void rebuildPresetList();
    void rebuildTagList();
    void selectCategory (int row, const juce::String& preferredFolder);
    void updateSelectionDetails();
    /** Loads the preset of a row of the preset list into the processor. */
    void loadPresetAtRow (int row);
    void clearTag();

    //==============================================================================
    // The file actions. None asks or reports, except that the processor's refusals show in the
    // status line.
    void newPreset();
    void createPreset (const juce::String& name, const juce::String& category, const juce::String& folder,
                       const juce::String& tags);
    /** Saves the sound loaded in the processor over its own file (or as a new one). */
    void saveCurrentPreset();
    /** Rewrites the selected file's metadata, not its sound. */
    void saveSelectedMetadata();
    void deleteSelectedPreset();
    void newCategory();
    void newFolder();

    /** The text trimmed, the nine characters no file name holds replaced by '_', trimmed again;
        the fallback when that leaves nothing or only dots. */
    static juce::String sanitisePresetPathName (const juce::String& text, const juce::String& fallback);
    /** The base, or the base followed by " 2", " 3", ... when the names hold it. */
    static juce::String makeUniqueName (const juce::String& base, const juce::StringArray& names);
    juce::String getDefaultCategory() const;
    juce::String getDefaultFolder() const;

    /** The panel's area: at most 1000 x 700, centred; empty in a component under 40 pixels. */
    juce::Rectangle<int> getPanelBounds() const;

    /** Called with a preset's name after it was loaded from the list, and after a delete. */
    std::function<void (const juce::String&)> onPresetLoaded;
    /** Called after the preset files changed. */
    std::function<void()> onPresetListChanged;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct ExportPresetBrowserTestAccess;

    class ListModelBase : public juce::ListBoxModel
    {
    public:
        explicit ListModelBase (ExportPresetBrowser& b)
            : browser (&b)
        {
        }
        int getNumRows() override { return rows.size(); }
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

        ExportPresetBrowser* browser;
        juce::StringArray rows;
    };

    class CategoryListModel : public ListModelBase
    {
    public:
        using ListModelBase::ListModelBase;
        void selectedRowsChanged (int lastRowSelected) override;
    };

    class FolderListModel : public ListModelBase
    {
    public:
        using ListModelBase::ListModelBase;
        void selectedRowsChanged (int lastRowSelected) override;
    };

    class TagListModel : public ListModelBase
    {
    public:
        using ListModelBase::ListModelBase;
        void selectedRowsChanged (int lastRowSelected) override;
    };

    class PresetListModel : public ListModelBase
    {
    public:
        using ListModelBase::ListModelBase;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void selectedRowsChanged (int lastRowSelected) override;

        juce::Array<int> visiblePresets;
    };

    /** Selects a row of a list (or none for -1) without its model reacting. */
    void selectRowQuietly (juce::ListBox& list, int row);
    /** The row to select after opening or Save: the active preset's own file, else the first of
        the name. */
    int findActivePresetIndex (const juce::String& name) const;
    /** Shows what the processor had to say about the last preset write, when anything. */
    void showProcessorMessage();
    juce::File getPresetRoot() const;
    /** True, with the reason in the status line, when the name cannot be one folder's name. */
    bool refuseFolderName (const juce::String& name, const juce::String& what);
    /** Applies the style colours; the text buttons keep the look-and-feel's until a style is applied. */
    void recolour (bool includingButtons);

    ExportedPluginProcessor& processor;

    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<FolderListModel> folderModel;
    std::unique_ptr<TagListModel> tagModel;
    std::unique_ptr<PresetListModel> presetModel;
    std::unique_ptr<juce::ListBox> categoryList, folderList, tagList, presetList;

    juce::TextEditor searchField, tagFilterField, nameField, categoryField, folderField, tagsField;
    juce::Label statusLabel;
    juce::TextButton newPresetButton{ "New Preset" }, saveButton{ "Save" },
        newCategoryButton{ "New Category" }, newFolderButton{ "New Folder" }, clearTagButton{ "Clear Tag" },
        saveMetadataButton{ "Save Metadata" }, deletePresetButton{ "Delete Preset" };
    juce::ToggleButton favouriteToggle{ "Favorite" };
    juce::ComboBox ratingBox;
    juce::TextButton closeButton{ "X" };

    juce::Array<juce::File> presetFiles;
    juce::StringArray presetNames;
    juce::StringArray categories;
    juce::StringArray categoryFolders;
    juce::StringArray allTags;
    juce::StringArray visibleTags;
    juce::StringArray presetCategories, presetFolders;
    juce::Array<bool> presetFavourites;
    juce::Array<int> presetRatings;
    juce::Array<int> visiblePresets;
    std::map<juce::String, juce::StringArray> foldersByCategory;
    std::map<juce::String, std::map<juce::String, juce::Array<int>>> presetsByFolder;
    std::map<juce::String, std::map<juce::String, juce::StringArray>> namesByFolder;
    std::map<int, juce::StringArray> tagsByPreset;

    juce::String selectedCategory, selectedFolder, selectedTag;
    int selectedPresetIndex = -1;

    juce::Colour backgroundColour{ 0xff181818 }, borderColour{ 0xff333333 }, selectedItemColour{ 0xff3498db },
        textColour{ 0xffdddddd }, buttonColour{ 0xff262626 }, buttonTextColour{ 0xffffffff },
        inputBackgroundColour{ 0xff181818 }, inputBorderColour{ 0xff333333 };
    float overlayOpacity = 0.85f;

    // Set while the browser refills or reselects a list, whose selection callbacks then stay quiet.
    bool refilling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPresetBrowser)
};
