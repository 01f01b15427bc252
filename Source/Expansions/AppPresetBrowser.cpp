/*
 * Shows the presets of an instrument in a panel over a dimmed background, narrows them by
 * category, folder, tag and search text, and edits their metadata. rebuildIndex() sorts the
 * presets into maps by category and folder; choosing a category fills the folder list, and a
 * folder with the tag and search text fills the preset list. The lists report clicks through their
 * models, which write the browser's selection fields. Edits go into the preset's tree and the
 * stored name lists, and a rebuild follows. Colours and sizes come from a style node and are
 * applied again when it changes.
 */
#include "Expansions/AppPresetBrowser.h"

#include "Common/Services/AppDialogs.h"

#include <Parameters/Identifiers.h>

namespace
{
// Names of properties on the instrument's state. They hold the names known to the browser, so that
// a category or folder without presets is still there after a rebuild.
const juce::Identifier userPresetCategories{ "userPresetCategories" };
const juce::Identifier userPresetFolders{ "userPresetFolders" };
// Stands for all categories together. It is the first row, is kept out of the stored lists, and is
// replaced by a real category when a preset is created or edited.
const char* const allCategory = "ALL";

juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

// A missing property and an empty one both give the fallback; the tree itself is not changed.
juce::String textOr (const juce::ValueTree& tree, const juce::Identifier& key, const char* fallback)
{
    const auto text = tree.getProperty (key).toString();
    return text.isEmpty() ? juce::String (fallback) : text;
}

// The comparison is case-sensitive, so "Bass" and "bass" are two entries.
void appendUnique (juce::StringArray& list, const juce::String& item)
{
    if (! list.contains (item, false))
        list.add (item);
}

/** Inset by 5 at the left and right, never below an empty width. */
juce::Rectangle<int> insetSides (juce::Rectangle<int> r)
{
    return { r.getX() + 5, r.getY(), juce::jmax (0, r.getWidth() - 10), r.getHeight() };
}

/** Takes min(remaining, amount) from the remaining height. */
int take (int& remaining, int amount)
{
    // With 20 left and 44 asked for, this gives 20 and leaves 0. A negative amount gives 0, so the
    // remaining height cannot grow.
    const int taken = juce::jlimit (0, juce::jmax (0, remaining), amount);
    remaining -= taken;
    return taken;
}
} // namespace

//==============================================================================
struct AppPresetBrowser::CategoryListModel : juce::ListBoxModel
{
    // Also the base of the folder and tag models, which share the rows and their painting and
    // change only what a selection does. The alpha is the fill strength of a selected row.
    CategoryListModel (AppPresetBrowser& b, float selectedAlpha)
        : browser (b)
        , alpha (selectedAlpha)
    {
    }

    int getNumRows() override { return items.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        paintRow (browser, items, row, g, width, height, selected, alpha);
    }

    // Static, so that the preset model, which does not derive from this class, can paint its rows
    // the same way.
    static void paintRow (AppPresetBrowser& b, const juce::StringArray& texts, int row, juce::Graphics& g,
                          int width, int height, bool selected, float fillAlpha)
    {
        // A ListBox may ask for rows past the end of the data; they stay blank.
        if (! juce::isPositiveAndBelow (row, texts.size()))
            return;

        if (selected)
        {
            g.setColour (argb (b.style.selectedItemColor).withAlpha (fillAlpha));
            g.fillRect (0, 0, width, height);
            g.setColour (argb (b.style.selectedItemTextColor));
        }
        else
        {
            g.setColour (argb (b.style.textColor).withAlpha (0.85f));
        }

        g.setFont (juce::Font (b.style.listFontSize));
        // The text starts 10 pixels in and ends 5 before the right edge: in a row 200 wide it runs
        // from 10 to 195.
        g.drawText (texts[row], 10, 0, width - 15, height, juce::Justification::centredLeft, true);
    }

    // The empty folder name means the first folder. A deselection arrives as row -1, which
    // selectCategory() ignores.
    void selectedRowsChanged (int row) override { browser.selectCategory (row, {}); }

    AppPresetBrowser& browser;
    float alpha;
    juce::StringArray items;
};

struct AppPresetBrowser::FolderListModel : CategoryListModel
{
    explicit FolderListModel (AppPresetBrowser& b)
        : CategoryListModel (b, 0.3f)
    {
    }

    // Losing the selection leaves the chosen folder as it is, because the preset list needs a
    // folder to look in.
    void selectedRowsChanged (int row) override
    {
        if (! juce::isPositiveAndBelow (row, browser.folders.size()))
            return;

        browser.selectedFolder = browser.folders[row];
        browser.updatePresetList();
    }
};

// Differs from the folder model in that losing the selection counts as a choice: it empties
// selectedTag, and the preset list is no longer limited by a tag.
struct AppPresetBrowser::TagListModel : CategoryListModel
{
    explicit TagListModel (AppPresetBrowser& b)
        : CategoryListModel (b, 0.35f)
    {
    }

    void selectedRowsChanged (int row) override
    {
        browser.selectedTag = juce::isPositiveAndBelow (row, browser.visibleTags.size())
                                  ? browser.visibleTags[row]
                                  : juce::String();
        browser.updatePresetList();
    }
};

struct AppPresetBrowser::PresetListModel : juce::ListBoxModel
{
    explicit PresetListModel (AppPresetBrowser& b)
        : browser (b)
    {
    }

    int getNumRows() override { return names.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        CategoryListModel::paintRow (browser, names, row, g, width, height, selected, 0.3f);
    }

    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override
    {
        // Passes the row and not a preset index; the dialog method translates it through
        // visiblePresets.
        browser.showEditMetadataDialog (row);
    }

    // Translates a list row to a preset index: with visiblePresets holding 2 and 5, row 1 is
    // preset 5. Without a valid row the index is -1, which empties the metadata boxes. Only the
    // browser's own index changes here, not the instrument's selected preset.
    void selectedRowsChanged (int row) override
    {
        browser.currentPresetIndex =
            juce::isPositiveAndBelow (row, browser.visiblePresets.size()) ? browser.visiblePresets[row] : -1;
        browser.updateMetadataEditors();
    }

    AppPresetBrowser& browser;
    juce::Array<int> indices;
    // Runs parallel to the browser's visiblePresets: row k shows the name of preset
    // visiblePresets[k].
    juce::StringArray names;
};

//==============================================================================
AppPresetBrowser::AppPresetBrowser (InstrumentParameters& p, juce::ValueTree styleNode)
    : parameters (p)
    , givenStyleNode (styleNode)
{
    setOpaque (false);
    loadStyle();

    // The models come before the lists, since each ListBox is given a raw pointer to its model.
    categoryModel = std::make_unique<CategoryListModel> (*this, 0.3f);
    folderModel = std::make_unique<FolderListModel> (*this);
    tagModel = std::make_unique<TagListModel> (*this);
    presetModel = std::make_unique<PresetListModel> (*this);

    categoryList = std::make_unique<juce::ListBox> ("Categories", categoryModel.get());
    folderList = std::make_unique<juce::ListBox> ("Folders", folderModel.get());
    tagList = std::make_unique<juce::ListBox> ("Tags", tagModel.get());
    presetList = std::make_unique<juce::ListBox> ("Presets", presetModel.get());

    for (auto* list : { categoryList.get(), folderList.get(), tagList.get(), presetList.get() })
    {
        list->setOutlineThickness (1);
        addAndMakeVisible (*list);
    }

    const std::pair<juce::TextEditor*, const char*> boxes[] = {
        { &searchBox, "Search presets..." },
        { &tagFilterBox, "Filter by tag..." },
        { &nameBox, "Preset Name" },
        { &categoryBox, "Category" },
        { &folderBox, "Folder" },
        { &tagsBox, "Tags (comma separated)" },
    };

    for (const auto& [box, placeholder] : boxes)
    {
        box->setTextToShowWhenEmpty (placeholder, juce::Colour (0xff808080));
        addAndMakeVisible (*box);
    }

    // Typing filters the index already built; the presets are not read again.
    searchBox.onTextChange = [this] { updatePresetList(); };
    tagFilterBox.onTextChange = [this] { updateTagList(); };

    closeButton.onClick = [this] { hideAndClose(); };
    newPresetButton.onClick = [this] { newPreset(); };
    saveMetadataButton.onClick = [this] { saveMetadataFromEditors(); };
    clearTagButton.onClick = [this] { clearTag(); };
    newCategoryButton.onClick = [this] { showNewNameDialog (true); };
    newFolderButton.onClick = [this] { showNewNameDialog (false); };

    for (auto* button : { &closeButton, &newPresetButton, &newCategoryButton, &newFolderButton,
                          &saveMetadataButton, &clearTagButton })
        addAndMakeVisible (*button);

    statusLabel.setText ("No preset selected", juce::dontSendNotification);
    addAndMakeVisible (statusLabel);
    // Needs the lists above, because it sets their row heights and then calls resized().
    applyStyle();

    parameters.addListener (this);

    // Without a given node, the browser listens to the dialog style child beside the instrument's
    // state. That child is created when missing, so that there is a node to listen to when style
    // properties are set later. A state without a parent leaves nothing to attach it to.
    listenedStyleNode = givenStyleNode;
    if (! listenedStyleNode.isValid())
    {
        auto root = parameters.getState().getParent();
        if (root.isValid())
        {
            listenedStyleNode = root.getChildWithName (IDs::DIALOGSTYLES);
            if (! listenedStyleNode.isValid())
            {
                listenedStyleNode = juce::ValueTree (IDs::DIALOGSTYLES);
                root.appendChild (listenedStyleNode, nullptr);
            }
        }
    }
    listenedStyleNode.addListener (this);

    // Comes last, because it fills the models and selects rows in the lists.
    rebuildIndex();
}

AppPresetBrowser::~AppPresetBrowser()
{
    // The listeners are removed first, so that no change reaches the browser while its lists are
    // being taken apart.
    listenedStyleNode.removeListener (this);
    parameters.removeListener (this);
    // The lists go before the models they point at.
    categoryList.reset();
    folderList.reset();
    tagList.reset();
    presetList.reset();
}

//==============================================================================
PresetParameters* AppPresetBrowser::presetAt (int index) const
{
    // The presets are fetched anew at each call, so an index that has gone out of range gives null
    // instead of an old pointer. Callers rely on this for -1 as well.
    const auto presets = parameters.getPresets();
    return juce::isPositiveAndBelow (index, (int) presets.size()) ? presets[(size_t) index] : nullptr;
}

// Builds the whole index again from the presets. The maps hold positions in getPresets(), so after
// presets are added, removed or moved the old entries point at the wrong ones. Afterwards the
// lists stand at the category and folder of the instrument's selected preset, or at the first row
// when there is none.
void AppPresetBrowser::rebuildIndex()
{
    categories.clear();
    folders.clear();
    allTags.clear();
    foldersByCategory.clear();
    presetsByCategoryFolder.clear();
    presetNamesByCategoryFolder.clear();
    tagsByPreset.clear();

    const auto presets = parameters.getPresets();
    const int selected = parameters.getSelectedPresetIndex();
    bool found = false;
    juce::String rememberedCategory, rememberedFolder, rememberedTag;

    // Added first, so that row 0 exists even without presets and is the row to fall back to.
    categories.add (allCategory);
    // The stored names come before those found in presets, so categories that are still empty are
    // listed too.
    for (const auto& c : getStoredList (userPresetCategories))
        if (c != allCategory)
            appendUnique (categories, c);

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        auto* preset = presets[(size_t) i];
        // A null entry is skipped but keeps its number, so the other indices still match
        // getPresets().
        if (preset == nullptr)
            continue;

        const auto& tree = preset->getState();
        // The fallbacks serve the listing only: a preset without these properties appears under
        // them, and nothing is written to its tree.
        const auto category = textOr (tree, IDs::presetCategory, "FACTORY");
        const auto folder = textOr (tree, IDs::presetFolder, "General");
        const auto name = preset->getPresetName();

        if (category != allCategory)
            appendUnique (categories, category);

        // Enters the preset under its own category and under "ALL". Preset 3 in "Bass" and "Sub"
        // goes to Bass/Sub and to ALL/Sub, so choosing "ALL" needs no separate lookup.
        for (const auto& key : { category, juce::String (allCategory) })
        {
            appendUnique (foldersByCategory[key], folder);
            // Index and name are added in step, because updatePresetList() pairs the two arrays by
            // position.
            presetsByCategoryFolder[key][folder].add (i);
            presetNamesByCategoryFolder[key][folder].add (name);
            if (category == allCategory)
                break; // a preset stored under "ALL" is entered once
        }

        const auto tags = parsePresetTags (tree.getProperty (IDs::presetTags).toString());
        for (const auto& tag : tags)
        {
            appendUnique (allTags, tag);
            appendUnique (tagsByPreset[i], tag);
        }

        // Remembers where the instrument's selected preset lives, so that the lists can go there
        // once they are filled.
        if (i == selected)
        {
            found = true;
            rememberedCategory = category;
            rememberedFolder = folder;
            rememberedTag = tags.isEmpty() ? juce::String() : tags[0];
        }
    }

    // Stored folders belong to no category, so they are added under "ALL" only. In another
    // category a folder appears once a preset there uses it.
    for (const auto& f : getStoredList (userPresetFolders))
        appendUnique (foldersByCategory[allCategory], f);

    categoryModel->items = categories;
    categoryList->updateContent();
    allTags.sort (true);

    // A tag already chosen survives the rebuild. Without one, the first tag of the selected preset
    // becomes the filter.
    if (selectedTag.isEmpty())
        selectedTag = rememberedTag;

    updateTagList();

    if (found)
    {
        const int row = juce::jmax (0, categories.indexOf (rememberedCategory));
        // selectRow() reports to the model only when the selection changes, and then picks the
        // first folder. The direct call after it covers the unchanged row and sets the remembered
        // folder.
        categoryList->selectRow (row);
        selectCategory (row, rememberedFolder);
    }
    else if (! categories.isEmpty())
    {
        categoryList->selectRow (0);
        selectCategory (0, {});
    }

    // Set after the lists are filled, because deselecting a preset row on the way runs the preset
    // model, which writes -1 here.
    currentPresetIndex = selected;
    updateMetadataEditors();
}

// Makes a category current, fills the folder list from it and chooses a folder, which in turn
// fills the preset list. An empty folderToSelect means the first folder; a row out of range
// changes nothing.
void AppPresetBrowser::selectCategory (int row, const juce::String& folderToSelect)
{
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    selectedCategory = categories[row];
    const auto it = foldersByCategory.find (selectedCategory);
    folders = it != foldersByCategory.end() ? it->second : juce::StringArray();
    // Keeps at least one folder in the list, so that a category without presets still has a place
    // for a new one.
    if (folders.isEmpty())
        folders.add ("General");

    folderModel->items = folders;
    folderList->updateContent();

    // A folder the category does not have falls back to the first. With "Bass" and "Lead" listed,
    // "Lead" gives row 1 and "Pads" gives row 0.
    const int f = folderToSelect.isNotEmpty() ? juce::jmax (0, folders.indexOf (folderToSelect)) : 0;
    folderList->selectRow (f);

    if (juce::isPositiveAndBelow (f, folders.size()))
    {
        // Set directly as well, because selectRow() is silent when that row was selected before.
        // Row 0 may now name another folder, and the model would not tell.
        selectedFolder = folders[f];
        updatePresetList();
    }
}

// Fills the preset list from the current category and folder. A preset has to pass both the search
// text and the chosen tag; an empty search or tag lets it through.
void AppPresetBrowser::updatePresetList()
{
    const auto search = searchBox.getText().toLowerCase();
    visiblePresets.clear();
    juce::StringArray names;

    juce::Array<int> idx;
    juce::StringArray allNames;
    // Uses find() and not the [] operator, which would add empty entries for places that hold no
    // presets.
    if (auto c = presetsByCategoryFolder.find (selectedCategory); c != presetsByCategoryFolder.end())
        if (auto f = c->second.find (selectedFolder); f != c->second.end())
            idx = f->second;
    if (auto c = presetNamesByCategoryFolder.find (selectedCategory); c != presetNamesByCategoryFolder.end())
        if (auto f = c->second.find (selectedFolder); f != c->second.end())
            allNames = f->second;

    for (int k = 0; k < idx.size(); ++k)
    {
        const int p = idx[k];
        const auto& tags = tagsByPreset[p];

        // Drops a preset only when the text is in none of its name, category, folder and tags.
        // Category and folder are the same for the whole list, so searching "bas" in the folder
        // "Bass" keeps each preset there.
        if (search.isNotEmpty() && ! allNames[k].toLowerCase().contains (search) &&
            ! selectedCategory.toLowerCase().contains (search) &&
            ! selectedFolder.toLowerCase().contains (search) &&
            ! tags.joinIntoString (", ").toLowerCase().contains (search))
            continue;

        // Compares the whole tag with its case, unlike the search above, which matches any part in
        // either case.
        if (selectedTag.isNotEmpty() && ! tags.contains (selectedTag))
            continue;

        visiblePresets.add (p);
        names.add (allNames[k]);
    }

    // The model gets its new rows before updateContent(), which asks it for the row count.
    presetModel->indices = visiblePresets;
    presetModel->names = names;
    presetList->updateContent();
    presetList->deselectAllRows();
    presetList->repaint();

    if (currentPresetIndex >= 0 && visiblePresets.contains (currentPresetIndex))
        presetList->selectRow (visiblePresets.indexOf (currentPresetIndex));
}

// Narrows the tag column to the tags that contain the filter text, in either case. The result goes
// to visibleTags and allTags stays whole, so an emptied filter box brings the others back.
void AppPresetBrowser::updateTagList()
{
    const auto filter = tagFilterBox.getText().trim().toLowerCase();
    visibleTags.clear();

    for (const auto& tag : allTags)
        if (tag.toLowerCase().contains (filter))
            appendUnique (visibleTags, tag);

    tagModel->items = visibleTags;
    tagList->updateContent();

    if (selectedTag.isNotEmpty())
    {
        if (visibleTags.contains (selectedTag, false))
            tagList->selectRow (visibleTags.indexOf (selectedTag));
        else
            tagList->deselectAllRows();
    }
}

void AppPresetBrowser::clearTag()
{
    selectedTag.clear();
    tagList->deselectAllRows();
    // Called directly, because deselecting is silent when no tag row was selected, for example
    // when the filter box hides the chosen tag.
    updatePresetList();
}

// Asks for the name of a new category or folder, with a free name filled in. The answer comes
// through a callback, which passes it on to addNewName(); without a dialog service nothing
// happens.
void AppPresetBrowser::showNewNameDialog (bool forCategory)
{
    if (dialogs == nullptr)
        return;

    // The proposal avoids the names now listed: all categories, or the folders of the current
    // category.
    const auto proposal =
        makeUniqueName (forCategory ? "New Category" : "New Folder", forCategory ? categories : folders);
    AppDialogs::TextRequest request;
    request.title = forCategory ? "New Category" : "New Folder";
    request.message = forCategory ? "Create a category" : "Create a folder";
    request.text = proposal;
    request.editorLabel = forCategory ? "Category Name:" : "Folder Name:";
    request.okButtonText = "Create";
    request.icon = juce::MessageBoxIconType::NoIcon;

    // The browser may be deleted while the question is open. The safe pointer then turns null, and
    // the answer is dropped.
    juce::Component::SafePointer<AppPresetBrowser> safe (this);
    dialogs->askForText (request,
                         [safe, forCategory, proposal] (bool ok, const juce::String& text)
                         {
                             if (ok && safe != nullptr)
                                 safe->addNewName (forCategory, text.trim(), proposal);
                         });
}

void AppPresetBrowser::addNewName (bool forCategory, juce::String name, const juce::String& proposal)
{
    // An empty answer, or "ALL" for a category, becomes the proposed name, since neither can be
    // stored.
    if (name.isEmpty() || (forCategory && name == allCategory))
        name = proposal;

    // The stored lists are joined with "|": such a name would come back as two.
    if (name.containsChar ('|'))
    {
        statusLabel.setText ("Names cannot contain \"|\"", juce::dontSendNotification);
        return;
    }

    // A name that is already stored is not added twice; the steps below then simply go to it.
    addToStoredList (forCategory ? userPresetCategories : userPresetFolders, name);
    (forCategory ? selectedCategory : selectedFolder) = name;
    // Copied before the rebuild, which sets selectedCategory back to that of the instrument's
    // selected preset.
    const auto chosenCategory = selectedCategory;
    rebuildIndex();

    // The rebuild goes back to the selected preset's place; the place just chosen stays chosen (a new
    // folder where its category lists it), so that "New Preset" lands in it.
    if (const auto row = categories.indexOf (chosenCategory); row >= 0)
    {
        categoryList->selectRow (row);
        selectCategory (row, forCategory ? juce::String() : name);
    }
}

//==============================================================================
void AppPresetBrowser::newPreset()
{
    // Gives the new preset the chosen tag, so that the tag filter does not hide it from the list.
    createPreset (makeUniquePresetName ("New Preset"), getCategoryForNewPreset(), getFolderForNewPreset(),
                  selectedTag);
}

void AppPresetBrowser::createPreset (const juce::String& name, juce::String category, juce::String folder,
                                     const juce::String& tags)
{
    parameters.addPreset (name);
    // Relies on addPreset() appending: the new preset is taken to be the last one.
    const int i = parameters.getNumPresets() - 1;
    auto* preset = presetAt (i);
    if (i < 0 || preset == nullptr)
        return;

    if (category.isEmpty() || category == allCategory)
        category = getCategoryForNewPreset();
    if (folder.isEmpty())
        folder = selectedFolder.isNotEmpty() ? selectedFolder : juce::String ("General");

    // Stored by name too, so that the category and folder stay listed when the preset later moves
    // elsewhere.
    addToStoredList (userPresetCategories, category);
    addToStoredList (userPresetFolders, folder);

    auto& tree = preset->getState();
    // The null undo manager means these writes cannot be undone.
    tree.setProperty (IDs::presetCategory, category, nullptr);
    tree.setProperty (IDs::presetFolder, folder, nullptr);
    tree.setProperty (IDs::presetTags, tags, nullptr);
    tree.setProperty (IDs::presetSource, "USER", nullptr);

    // Selected before the rebuild, which takes its category and folder from the instrument's
    // selected preset.
    parameters.setSelectedPresetIndex (i);
    currentPresetIndex = i;
    rebuildIndex();
}

// Writes edited metadata to a preset and rebuilds the index. Both ways of editing end here: the
// boxes below the lists and the dialog. Callers trim the texts; empty ones are replaced here.
void AppPresetBrowser::applyMetadata (PresetParameters& preset, juce::String name, juce::String category,
                                      juce::String folder, const juce::String& tags)
{
    // Only an empty name is made unique. A typed name is taken as it is, even if another preset
    // has it.
    if (name.isEmpty())
        name = makeUniquePresetName ("New Preset");
    if (category.isEmpty() || category == allCategory)
        category = "USER";
    if (folder.isEmpty())
        folder = "General";

    preset.setPresetName (name);
    addToStoredList (userPresetCategories, category);
    addToStoredList (userPresetFolders, folder);

    auto& tree = preset.getState();
    tree.setProperty (IDs::presetCategory, category, nullptr);
    tree.setProperty (IDs::presetFolder, folder, nullptr);
    tree.setProperty (IDs::presetTags, tags, nullptr);
    // Keeps the source a preset already has and fills in "USER" only where there is none, so
    // editing a preset does not change where it is said to come from.
    tree.setProperty (IDs::presetSource, textOr (tree, IDs::presetSource, "USER"), nullptr);
    rebuildIndex();
}

void AppPresetBrowser::showEditMetadataDialog (int row)
{
    if (dialogs == nullptr || ! juce::isPositiveAndBelow (row, visiblePresets.size()))
        return;

    auto* preset = presetAt (visiblePresets[row]);
    if (preset == nullptr)
        return;

    const auto& tree = preset->getState();
    AppDialogs::TextFieldsRequest request;
    request.title = "Edit Preset";
    request.message = "Edit preset metadata";
    // The order matters: the callback reads the answers by position, from 0 for the name to 3 for
    // the tags.
    request.fields = { { "name", "Preset Name:", preset->getPresetName() },
                       { "category", "Category:", textOr (tree, IDs::presetCategory, "USER") },
                       { "folder", "Folder:", textOr (tree, IDs::presetFolder, "General") },
                       { "tags", "Tags:", tree.getProperty (IDs::presetTags).toString() } };
    request.okButtonText = "Save";

    // The callback keeps the preset's ValueTree, a handle to the same node, and not its index,
    // which could belong to another preset by the time the answer comes.
    juce::Component::SafePointer<AppPresetBrowser> safe (this);
    dialogs->askForTexts (request,
                          [safe, edited = tree] (bool ok, const juce::StringArray& texts)
                          {
                              // The count is checked because the four texts are read by index
                              // below.
                              if (! ok || safe == nullptr || texts.size() != 4)
                                  return;

                              // The presets may have moved or gone while the window was open: the
                              // answer belongs to the preset that was double-clicked, wherever it is now.
                              const auto presets = safe->parameters.getPresets();
                              for (int i = 0; i < (int) presets.size(); ++i)
                              {
                                  if (presets[(size_t) i] != nullptr &&
                                      presets[(size_t) i]->getState() == edited)
                                  {
                                      safe->currentPresetIndex = i;
                                      safe->applyMetadata (*presets[(size_t) i], texts[0].trim(),
                                                           texts[1].trim(), texts[2].trim(), texts[3].trim());
                                      return;
                                  }
                              }
                          });
}

// Without a current preset presetAt() gives null and nothing is saved. The texts are read out
// before applyMetadata() starts, which matters because its rebuild refills these boxes.
void AppPresetBrowser::saveMetadataFromEditors()
{
    if (auto* preset = presetAt (currentPresetIndex))
        applyMetadata (*preset, nameBox.getText().trim(), categoryBox.getText().trim(),
                       folderBox.getText().trim(), tagsBox.getText().trim());
}

// Shows the current preset's metadata in the boxes, or empties them when the index points at no
// preset.
void AppPresetBrowser::updateMetadataEditors()
{
    auto* preset = presetAt (currentPresetIndex);

    if (preset == nullptr)
    {
        // An index left over from a removed preset becomes -1 here, so a later save does nothing.
        currentPresetIndex = -1;
        statusLabel.setText ("No preset selected", juce::dontSendNotification);
        for (auto* box : { &nameBox, &categoryBox, &folderBox, &tagsBox })
            box->setText ({}, juce::dontSendNotification);
        return;
    }

    const auto& tree = preset->getState();
    statusLabel.setText ("Selected: " + preset->getPresetName(), juce::dontSendNotification);
    nameBox.setText (preset->getPresetName(), juce::dontSendNotification);
    // Missing entries are shown as their fallbacks, and saving writes what the boxes show.
    categoryBox.setText (textOr (tree, IDs::presetCategory, "USER"), juce::dontSendNotification);
    folderBox.setText (textOr (tree, IDs::presetFolder, "General"), juce::dontSendNotification);
    tagsBox.setText (tree.getProperty (IDs::presetTags).toString(), juce::dontSendNotification);
}

//==============================================================================
juce::String AppPresetBrowser::makeUniqueName (const juce::String& base, const juce::StringArray& list)
{
    // Gives the base name itself when it is free, and otherwise adds the first free number from 2
    // on.
    auto t = base.trim();
    if (t.isEmpty())
        t = "Item";
    if (! list.contains (t, false))
        return t;

    // With "New Folder" and "New Folder 2" taken, this gives "New Folder 3". The loop ends because
    // the list is finite.
    for (int n = 2;; ++n)
        if (const auto candidate = t + " " + juce::String (n); ! list.contains (candidate, false))
            return candidate;
}

// Looks at the presets of all categories, not only those the list shows now.
juce::String AppPresetBrowser::makeUniquePresetName (const juce::String& base) const
{
    juce::StringArray names;
    for (auto* preset : parameters.getPresets())
        if (preset != nullptr)
            names.add (preset->getPresetName());
    return makeUniqueName (base, names);
}

// "ALL" is a view and not a place, so a preset created there goes to "USER".
juce::String AppPresetBrowser::getCategoryForNewPreset() const
{
    return selectedCategory.isEmpty() || selectedCategory == allCategory ? juce::String ("USER")
                                                                         : selectedCategory;
}

juce::String AppPresetBrowser::getFolderForNewPreset() const
{
    return selectedFolder.isEmpty() ? juce::String ("General") : selectedFolder;
}

juce::StringArray AppPresetBrowser::getStoredList (const juce::Identifier& property) const
{
    juce::StringArray entries, list;
    // Splits at "|", except inside double quotes. "Bass| Lead||Bass" comes back as "Bass" and
    // "Lead": blanks are trimmed, empty parts dropped and repeats left out.
    entries.addTokens (parameters.getState().getProperty (property).toString(), "|", "\"");

    for (const auto& entry : entries)
        if (const auto e = entry.trim(); e.isNotEmpty())
            appendUnique (list, e);

    return list;
}

// Adds a name to a stored list by reading it, appending and writing the whole text back. Empty
// names, "ALL" and names already there leave the property untouched. The caller has to keep "|"
// out of the name, as addNewName() does.
void AppPresetBrowser::addToStoredList (const juce::Identifier& property, const juce::String& value)
{
    const auto v = value.trim();
    if (v.isEmpty() || v == allCategory)
        return;

    auto list = getStoredList (property);
    if (list.contains (v, false))
        return;

    list.add (v);
    parameters.getState().setProperty (property, list.joinIntoString ("|"), nullptr);
}

//==============================================================================
void AppPresetBrowser::loadStyle()
{
    // Starts from the defaults, so that values read earlier do not linger when the node no longer
    // has them.
    style = {};
    auto node = givenStyleNode;
    // A node given to the constructor wins; otherwise the project's dialog style child is looked
    // up each time.
    if (! node.isValid())
        node = parameters.getState().getParent().getChildWithName (IDs::DIALOGSTYLES);
    style.readFrom (node, "presetBrowser");
}

// Pushes the loaded style into the child components. Values used only for drawing, such as
// gradients and corner sizes, are read by paint() directly.
void AppPresetBrowser::applyStyle()
{
    const std::pair<juce::ListBox*, int> lists[] = { { categoryList.get(), style.categoryRowHeight },
                                                     { folderList.get(), style.folderRowHeight },
                                                     { tagList.get(), style.tagRowHeight },
                                                     { presetList.get(), style.presetRowHeight } };
    for (const auto& [list, rowHeight] : lists)
    {
        list->setRowHeight (rowHeight);
        list->setColour (juce::ListBox::backgroundColourId, argb (style.inputBackgroundColor));
        list->setColour (juce::ListBox::outlineColourId, argb (style.inputBorderColor));
        list->updateContent();
        list->repaint();
    }

    for (auto* box : { &searchBox, &tagFilterBox, &nameBox, &categoryBox, &folderBox, &tagsBox })
    {
        box->setColour (juce::TextEditor::backgroundColourId, argb (style.inputBackgroundColor));
        box->setColour (juce::TextEditor::outlineColourId, argb (style.inputBorderColor));
        box->setColour (juce::TextEditor::textColourId, argb (style.textColor));
        // The text colour set above applies to text entered later; text already in the box has to
        // be recoloured.
        box->applyColourToAllText (argb (style.textColor));
        box->repaint();
    }

    statusLabel.setColour (juce::Label::textColourId, argb (style.textColor).withAlpha (0.9f));

    for (auto* button : { &closeButton, &newPresetButton, &newCategoryButton, &newFolderButton,
                          &saveMetadataButton, &clearTagButton })
    {
        button->setColour (juce::TextButton::buttonColourId, argb (style.buttonColorNormal));
        button->setColour (juce::TextButton::textColourOffId, argb (style.buttonTextColor));
        button->setColour (juce::TextButton::textColourOnId, argb (style.buttonTextColor));
        button->repaint();
    }

    // Called directly, because row heights, gaps and hidden parts may have changed while the
    // browser's own size has not.
    resized();
    repaint();
}

void AppPresetBrowser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener also hears changes in child nodes, so the tree is compared. The prefix is the one
    // loadStyle() reads with; other properties of the node do not concern the browser.
    if (tree != listenedStyleNode || ! property.toString().startsWith ("presetBrowser"))
        return;

    loadStyle();
    applyStyle();
}

//==============================================================================
juce::Rectangle<int> AppPresetBrowser::getDialogBounds() const
{
    const int W = getWidth(), H = getHeight();
    // The padding shrinks the panel, but not below 520, or the full width if that is less. With a
    // padding of 80, a width of 1000 gives 920, 560 gives 520 and 400 gives 400. The height works
    // the same way with 360.
    const int w = juce::jmin (W, juce::jmax (W - style.dialogWidthPadding, juce::jmin (W, 520)));
    const int h = juce::jmin (H, juce::jmax (H - style.dialogHeightPadding, juce::jmin (H, 360)));
    return { (W - w) / 2, (H - h) / 2, w, h };
}

// Divides a row into category, folder, tag and preset columns by their flex values. resized() and
// paint() both use it, which keeps the headings above their lists.
std::array<juce::Rectangle<int>, 4> AppPresetBrowser::getColumnBounds (juce::Rectangle<int> area) const
{
    const float flexes[] = { style.showCategoryColumn ? style.categoryColumnFlex : 0.0f,
                             style.showFolderColumn ? style.folderColumnFlex : 0.0f,
                             style.showTagColumn ? style.tagColumnFlex : 0.0f };
    // The lower limit keeps a share for the presets, and keeps the total above zero when the other
    // columns are hidden.
    const float presetFlex = juce::jmax (0.2f, style.presetColumnFlex);
    int shown = 0;
    for (auto f : flexes)
        shown += f > 0.0f ? 1 : 0;

    // Each shown side column is followed by one gap, so the gaps are taken off before the shares
    // are worked out.
    const int usable = juce::jmax (1, area.getWidth() - shown * style.columnGap);
    const float total = flexes[0] + flexes[1] + flexes[2] + presetFlex;
    std::array<juce::Rectangle<int>, 4> columns;

    for (size_t c = 0; c < 3; ++c)
    {
        if (flexes[c] <= 0.0f)
        {
            // A hidden column gets no width and no gap, but keeps its place in the array, since
            // callers address the columns by number.
            columns[c] = { area.getX(), area.getY(), 0, area.getHeight() };
            continue;
        }

        // With a width of 530, gaps of 10, side flexes of 1 and a preset flex of 2, 500 is usable.
        // Each side column gets 100, and 200 is left for the presets.
        const int width = juce::jmin (area.getWidth(), juce::roundToInt (flexes[c] / total * (float) usable));
        columns[c] = area.removeFromLeft (width);
        area.removeFromLeft (juce::jmin (style.columnGap, area.getWidth()));
    }

    // The presets take what is left, so rounding differences end up here.
    columns[3] = area;
    return columns;
}

void AppPresetBrowser::resized()
{
    // The layout below uses all four lists, so it waits until they exist.
    if (categoryList == nullptr)
        return;

    const auto panel = getDialogBounds();
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    const int hh = juce::jmin (h, style.headerHeight);
    // The close button sits in the last 40 pixels of the header with 8 free around it, which makes
    // it 24 wide in a panel of normal size.
    const int s = juce::jmin (w, 40);
    closeButton.setBounds (x + w - s + 8, y + 8, juce::jmax (0, s - 16), juce::jmax (0, hh - 16));
    closeButton.setVisible (style.showCloseButton);

    const int cx = x + style.outerMargin;
    const int cw = juce::jmax (0, w - 2 * style.outerMargin);
    // The height still free. Each part is drawn from it through take(), and cy moves by what was
    // really given, so in a low panel the later parts shrink to nothing instead of running past
    // the edge.
    int remaining = juce::jmax (0, h - hh - 2 * style.outerMargin);
    int cy = y + hh + style.outerMargin + take (remaining, style.contentPadding);

    searchBox.setVisible (style.showSearchBox);
    if (style.showSearchBox)
    {
        const int sh = take (remaining, style.searchHeight);
        searchBox.setBounds (cx, cy, cw, sh);
        cy += sh + take (remaining, style.sectionGap);
    }

    const int bh = take (remaining, style.buttonHeight);
    const std::pair<juce::TextButton*, bool> rowButtons[] = { { &newPresetButton, style.showNewPresetButton },
                                                              { &newCategoryButton,
                                                                style.showNewCategoryButton },
                                                              { &newFolderButton, style.showNewFolderButton },
                                                              { &clearTagButton, style.showClearTagButton } };
    // Counts the shown buttons first, because the width of each depends on how many share the row.
    int n = 0;
    for (const auto& [button, shown] : rowButtons)
        n += shown ? 1 : 0;

    int bx = cx, left = cw, placed = 0;
    for (const auto& [button, shown] : rowButtons)
    {
        button->setVisible (shown);
        if (! shown)
            continue;

        // The last button takes the rest, which absorbs the rounding. With 500 pixels, gaps of 10
        // and four buttons, three get (500 - 30) / 4 = 117 and the last gets 119. The division is
        // reached only with a button shown, so n is not zero.
        const bool last = ++placed == n;
        const int width = juce::jmin (
            left, last ? left : juce::jmax (80, (cw - juce::jmax (0, n - 1) * style.sectionGap) / n));
        button->setBounds (bx, cy + 2, width, juce::jmax (0, bh - 4));
        bx += width;
        left -= width;
        if (! last)
        {
            const int gap = juce::jmin (style.sectionGap, left);
            bx += gap;
            left -= gap;
        }
    }
    cy += bh;

    cy += take (remaining, style.sectionGap);
    // Leaves the band in which paint() draws the column headings; its height is computed the same
    // way there.
    cy += take (remaining, juce::roundToInt (style.sectionLabelFontSize + 10.0f));

    juce::Rectangle<int> metadata;
    if (style.showMetadataEditor)
    {
        // Adds up the status line, four boxes with 6 pixels above each, a gap and the save button.
        // With 20, 24 and 8 for label, box and gap and a 30 pixel button, that is 20 + 120 + 8 +
        // 30 = 178.
        int m = style.metadataLabelHeight + 4 * (style.metadataEditorHeight + 6) + style.sectionGap;
        if (style.showSaveMetadataButton)
            m += juce::jmax (30, style.buttonHeight);
        // Reserves a third of the height for the lists, up to 140. With 300 left the metadata gets
        // 200 at most, with 600 it gets 460.
        m = juce::jmin (m, juce::jmax (0, remaining - juce::jmin (140, remaining / 3)), remaining);
        // Placed at the bottom of the free area. The gap taken afterwards shortens the lists from
        // below, so cy stays where it is.
        metadata = { cx + 2, cy + remaining - m, juce::jmax (0, cw - 4), m };
        remaining -= m;
        if (! metadata.isEmpty())
            take (remaining, style.sectionGap);
    }

    const auto columns = getColumnBounds ({ cx, cy, cw, remaining });
    categoryList->setVisible (style.showCategoryColumn);
    categoryList->setBounds (insetSides (columns[0]));
    folderList->setVisible (style.showFolderColumn);
    folderList->setBounds (insetSides (columns[1]));

    tagFilterBox.setVisible (style.showTagColumn);
    tagList->setVisible (style.showTagColumn);
    // The tag column holds two components: the filter box on top and the list in what remains.
    auto tagArea = insetSides (columns[2]);
    tagFilterBox.setBounds (tagArea.removeFromTop (juce::jmin (tagArea.getHeight(), style.searchHeight)));
    tagArea.removeFromTop (juce::jmin (6, tagArea.getHeight()));
    tagList->setBounds (tagArea);
    presetList->setBounds (columns[3]);

    for (auto* c : std::initializer_list<juce::Component*>{ &statusLabel, &nameBox, &categoryBox, &folderBox,
                                                            &tagsBox })
        c->setVisible (style.showMetadataEditor);
    saveMetadataButton.setVisible (style.showMetadataEditor && style.showSaveMetadataButton);

    // Empty when the metadata editor is off; the boxes then get no size, besides being hidden
    // above.
    auto area = metadata;
    statusLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), style.metadataLabelHeight)));
    for (auto* box : { &nameBox, &categoryBox, &folderBox, &tagsBox })
    {
        area.removeFromTop (juce::jmin (6, area.getHeight()));
        box->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), style.metadataEditorHeight)));
    }
    area.removeFromTop (juce::jmin (area.getHeight(), style.sectionGap));
    saveMetadataButton.setBounds (area.getX(), area.getY(), juce::jmin (area.getWidth(), 140),
                                  juce::jmin (area.getHeight(), juce::jmax (30, style.buttonHeight)));
}

// Repeats the vertical steps of resized() down to the column headings, for paint(). A change to
// the parts above the lists has to be made in both, or the headings drift away from the lists.
int AppPresetBrowser::labelBandTop() const
{
    const auto panel = getDialogBounds();
    const int hh = juce::jmin (panel.getHeight(), style.headerHeight);
    int remaining = juce::jmax (0, panel.getHeight() - hh - 2 * style.outerMargin);
    int top = panel.getY() + hh + style.outerMargin + take (remaining, style.contentPadding);
    if (style.showSearchBox)
        top += take (remaining, style.searchHeight + style.sectionGap);
    top += take (remaining, style.buttonHeight + style.sectionGap);
    return top;
}

void AppPresetBrowser::paint (juce::Graphics& g)
{
    const auto panel = getDialogBounds();
    const auto p = panel.toFloat();

    // The layers are drawn from back to front: dimming, shadow, panel, border, header, then texts.
    // The opacity is limited because withAlpha() expects a value from 0 to 1.
    g.fillAll (argb (style.overlayColor).withAlpha (juce::jlimit (0.0f, 1.0f, style.overlayOpacity)));

    g.setColour (argb (style.shadowColor).withAlpha (juce::jlimit (0.0f, 1.0f, style.shadowOpacity)));
    g.fillRoundedRectangle (p.expanded (style.shadowRadius), style.cornerRadius + 2.0f);

    g.setGradientFill (juce::ColourGradient (argb (style.backgroundColorStart), p.getTopLeft(),
                                             argb (style.backgroundColorEnd), p.getBottomRight(), false));
    g.fillRoundedRectangle (p, style.cornerRadius);

    g.setColour (argb (style.borderColor));
    g.drawRoundedRectangle (p, style.cornerRadius, style.borderThickness);

    const float hh = (float) juce::jmin (panel.getHeight(), style.headerHeight);
    g.setGradientFill (juce::ColourGradient (argb (style.headerColorStart), p.getTopLeft(),
                                             argb (style.headerColorEnd), { p.getRight(), p.getY() + hh },
                                             false));
    juce::Path header;
    // Rounds only the upper corners to follow the panel. The fill reaches 10 pixels below the
    // header height, while the title is centred in the header height alone.
    header.addRoundedRectangle (p.getX(), p.getY(), p.getWidth(), hh + 10.0f, style.cornerRadius,
                                style.cornerRadius, true, true, false, false);
    g.fillPath (header);

    g.setColour (argb (style.titleTextColor));
    g.setFont (juce::Font (style.titleFontSize, juce::Font::bold));
    g.drawText ("Preset Browser", panel.withHeight ((int) hh), juce::Justification::centred, false);

    const int band = juce::roundToInt (style.sectionLabelFontSize + 10.0f);
    const int cx = panel.getX() + style.outerMargin;
    const int cw = juce::jmax (0, panel.getWidth() - 2 * style.outerMargin);
    // Uses the same left edge and width as resized(), so the columns come out the same; only the
    // height differs.
    const auto columns = getColumnBounds ({ cx, labelBandTop(), cw, band });
    const std::pair<const char*, bool> labels[] = { { "CATEGORIES", style.showCategoryColumn },
                                                    { "FOLDERS", style.showFolderColumn },
                                                    { "TAGS", style.showTagColumn },
                                                    { "PRESETS", true } };
    g.setColour (argb (style.textColor).withAlpha (0.6f));
    g.setFont (juce::Font (style.sectionLabelFontSize, juce::Font::bold));
    // Skips the headings of hidden columns. The 5 pixel inset matches the one insetSides() gives
    // the side lists.
    for (size_t c = 0; c < 4; ++c)
        if (labels[c].second)
            g.drawText (labels[c].first, columns[c].reduced (5, 0), juce::Justification::centredLeft, false);
}

// Clicks on the lists, boxes and buttons go to those components. What arrives here hit the browser
// itself, and outside the panel that closes it.
void AppPresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    if (! getDialogBounds().contains (e.getPosition()))
        hideAndClose();
}

// Hides the browser first, so it is already invisible when onClose runs. It is not deleted here;
// that is left to the owner.
void AppPresetBrowser::hideAndClose()
{
    setVisible (false);
    if (onClose)
        onClose();
}

// Runs for hiding as well as showing, and acts only on showing: it raises the browser above its
// siblings and takes the keyboard focus.
void AppPresetBrowser::visibilityChanged()
{
    if (! isVisible())
        return;

    setAlwaysOnTop (true);
    toFront (true);
}
