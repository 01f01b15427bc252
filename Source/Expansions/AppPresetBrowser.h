#pragma once

#include <Parameters/InstrumentParameters.h>
#include <Parameters/PresetBrowserStyle.h>

class AppDialogs;
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** An overlay over its whole parent: browse the open instrument's presets by category, folder, tag
    and search, create presets, categories and folders, and edit a preset's metadata. Everything it
    lists comes from the PRESET nodes and two lists on the INSTRUMENT node; its look from the
    "presetBrowser" keys of a style node. */
class AppPresetBrowser : public juce::Component,
                         public InstrumentParameters::Listener,
                         public juce::ValueTree::Listener
{
public:
    /** An invalid styleNode means the project's DIALOGSTYLES node beside the instrument. */
    AppPresetBrowser (InstrumentParameters& parameters, juce::ValueTree styleNode);
    ~AppPresetBrowser() override;

    /** Asks for the names of new categories and folders; without them those buttons do nothing. */
    void setDialogs (AppDialogs* dialogsToUse) noexcept { dialogs = dialogsToUse; }

    /** Called after the browser hid itself. */
    std::function<void()> onClose;

    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void instrumentStateReplaced() override { rebuildIndex(); }
    void presetNameChanged() override { rebuildIndex(); }
    void presetAdded (int) override { rebuildIndex(); }
    void presetRemoved (int) override { rebuildIndex(); }
    void presetOrderChanged() override { rebuildIndex(); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** base trimmed ("Item" when empty), or with " 2", " 3"... appended until the list lacks it. */
    static juce::String makeUniqueName (const juce::String& base, const juce::StringArray& list);

private:
    struct CategoryListModel;
    struct FolderListModel;
    struct TagListModel;
    struct PresetListModel;
    friend struct AppPresetBrowserAccess;

    void rebuildIndex();
    void selectCategory (int row, const juce::String& folderToSelect);
    void updatePresetList();
    void updateTagList();
    void newPreset();
    void createPreset (const juce::String& name, juce::String category, juce::String folder,
                       const juce::String& tags);
    void applyMetadata (PresetParameters& preset, juce::String name, juce::String category,
                        juce::String folder, const juce::String& tags);
    void saveMetadataFromEditors();
    void updateMetadataEditors();
    void clearTag();
    void showNewNameDialog (bool forCategory);
    /** The "Edit Preset" window of a preset row. */
    void showEditMetadataDialog (int row);
    void addNewName (bool forCategory, juce::String name, const juce::String& proposal);
    void hideAndClose();
    PresetParameters* presetAt (int index) const;
    juce::String makeUniquePresetName (const juce::String& base) const;
    juce::String getCategoryForNewPreset() const;
    juce::String getFolderForNewPreset() const;
    juce::StringArray getStoredList (const juce::Identifier& property) const;
    void addToStoredList (const juce::Identifier& property, const juce::String& value);
    void loadStyle();
    void applyStyle();
    juce::Rectangle<int> getDialogBounds() const;
    std::array<juce::Rectangle<int>, 4> getColumnBounds (juce::Rectangle<int> area) const;
    int labelBandTop() const;

    InstrumentParameters& parameters;
    AppDialogs* dialogs = nullptr;
    juce::ValueTree givenStyleNode, listenedStyleNode;

    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<FolderListModel> folderModel;
    std::unique_ptr<TagListModel> tagModel;
    std::unique_ptr<PresetListModel> presetModel;
    std::unique_ptr<juce::ListBox> categoryList, folderList, tagList, presetList;

    juce::TextEditor searchBox, tagFilterBox, nameBox, categoryBox, folderBox, tagsBox;
    juce::Label statusLabel;
    juce::TextButton closeButton{ "X" }, newPresetButton{ "New Preset" }, newCategoryButton{ "New Category" },
        newFolderButton{ "New Folder" }, saveMetadataButton{ "Save Metadata" }, clearTagButton{ "Clear Tag" };

    juce::StringArray categories, folders, allTags, visibleTags;
    std::map<juce::String, juce::StringArray> foldersByCategory;
    std::map<juce::String, std::map<juce::String, juce::Array<int>>> presetsByCategoryFolder;
    std::map<juce::String, std::map<juce::String, juce::StringArray>> presetNamesByCategoryFolder;
    std::map<int, juce::StringArray> tagsByPreset;
    juce::Array<int> visiblePresets;

    juce::String selectedCategory, selectedFolder, selectedTag;
    int currentPresetIndex = -1;

    PresetBrowserStyle style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppPresetBrowser)
};
