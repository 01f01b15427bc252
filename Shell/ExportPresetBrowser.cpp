/*
 * Runs an overlay for finding, loading, saving, tagging and deleting user presets. rescanPresets
 * reads the preset folder into parallel arrays that share one preset index; the chosen category
 * and folder pick a list of these indexes, which rebuildPresetList narrows by search text and tag.
 * selectedPresetIndex ties the highlighted row, the edit fields and the file together. Saves go
 * through the processor, then a rescan, and then the selection is looked up again, since indexes
 * may have shifted. While refilling is set, the list models ignore selection changes, so only the
 * user's own choices act.
 */
#include "ExportPresetBrowser.h"

#include "ExportedPluginProcessor.h"
#include "Parameters/ExpansionFolders.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetBrowserStyle.h"
#include "Parameters/SafeReaders.h"
#include "PresetLists.h"
#include "PresetMetadata.h"

namespace
{
// ALL and FAVORITES are views gathered during a scan and are not used as save targets by default.
// USER and General also serve as real folder names when a preset or folder is created.
const char* const presetBrowserAll = "ALL";
const char* const presetBrowserFavourites = "FAVORITES";
const char* const presetBrowserUser = "USER";
const char* const presetBrowserGeneral = "General";

/** A style colour by the project's one colour rule; a missing key keeps the colour. */
juce::Colour presetBrowserStyleColour (const juce::ValueTree& style, const juce::Identifier& key,
                                       juce::Colour current)
{
    if (! style.isValid() || ! style.hasProperty (key))
        return current;

    return juce::Colour (presetBrowserStyleColourFrom (style.getProperty (key)));
}

/** Darkened by 0.3: each channel divided by 1.3, alpha kept. */
juce::Colour presetBrowserHeaderColour (juce::Colour c)
{
    // A channel of 130 becomes 100. Dividing can only lower a value, so the cast back to eight
    // bits cannot overflow.
    const auto scale = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (v / 1.3); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

/** Reduced on every side, never below an empty size. */
juce::Rectangle<int> presetBrowserInset (juce::Rectangle<int> r, int left, int top, int right, int bottom)
{
    return { r.getX() + left, r.getY() + top, juce::jmax (0, r.getWidth() - left - right),
             juce::jmax (0, r.getHeight() - top - bottom) };
}

juce::Rectangle<int> presetBrowserInset (juce::Rectangle<int> r, int d)
{
    return presetBrowserInset (r, d, d, d, d);
}

/** Category and folder of a file from where it lies below the root. */
std::pair<juce::String, juce::String> presetBrowserPlace (const juce::File& file, const juce::File& root)
{
    juce::StringArray parts;
    parts.addTokens (file.getRelativePathFrom (root), juce::File::getSeparatorString(), {});
    parts.removeEmptyStrings();

    // The file name counts as a part. A file directly in the root goes to USER/General, Bass/a to
    // Bass/General and Bass/Deep/a to Bass/Deep. Anything nested deeper is listed under USER, with
    // its direct parent folder as the folder name.
    switch (parts.size())
    {
        case 0:
        case 1:
            return { presetBrowserUser, presetBrowserGeneral };
        case 2:
            return { parts[0], presetBrowserGeneral };
        case 3:
            return { parts[0], parts[1] };
        default:
            return { presetBrowserUser, file.getParentDirectory().getFileName() };
    }
}

// Box ids are the rating plus one, because id 0 means no selection in a ComboBox. So id 1 is
// unrated, id 6 is five stars, and no selection also reads as unrated.
int presetBrowserRatingFromBox (const juce::ComboBox& box)
{
    const int id = box.getSelectedId();
    return id > 0 ? id - 1 : 0;
}
} // namespace

//==============================================================================
ExportPresetBrowser::ExportPresetBrowser (ExportedPluginProcessor& p)
    : processor (p)
{
    setOpaque (false);

    // The models are created first because each list takes a raw pointer to its model. No scan
    // happens in this constructor; the lists stay empty until rescanPresets runs, for example
    // through showBrowser.
    categoryModel = std::make_unique<CategoryListModel> (*this);
    folderModel = std::make_unique<FolderListModel> (*this);
    tagModel = std::make_unique<TagListModel> (*this);
    presetModel = std::make_unique<PresetListModel> (*this);

    categoryList = std::make_unique<juce::ListBox> ("Categories", categoryModel.get());
    folderList = std::make_unique<juce::ListBox> ("Folders", folderModel.get());
    tagList = std::make_unique<juce::ListBox> ("Tags", tagModel.get());
    presetList = std::make_unique<juce::ListBox> ("Presets", presetModel.get());

    for (auto* list : { categoryList.get(), folderList.get(), tagList.get(), presetList.get() })
    {
        list->setRowHeight (30);
        list->setOutlineThickness (1);
        addAndMakeVisible (*list);
    }

    const std::pair<juce::TextEditor*, const char*> fields[] = {
        { &searchField, "Search" },     { &tagFilterField, "Filter tags" }, { &nameField, "Preset Name" },
        { &categoryField, "Category" }, { &folderField, "Folder" },         { &tagsField, "Tags" }
    };

    for (const auto& [field, placeholder] : fields)
    {
        field->setMultiLine (false);
        field->setTextToShowWhenEmpty (placeholder, juce::Colour (0xff808080));
        addAndMakeVisible (*field);
    }

    // Typing in the search field filters the presets at once. The tag filter only narrows the tag
    // list and leaves the chosen tag, and so the preset list, as it is.
    searchField.onTextChange = [this] { rebuildPresetList(); };
    tagFilterField.onTextChange = [this] { rebuildTagList(); };

    addAndMakeVisible (statusLabel);

    closeButton.onClick = [this] { setVisible (false); };
    newPresetButton.onClick = [this] { newPreset(); };
    saveButton.onClick = [this] { saveCurrentPreset(); };
    newCategoryButton.onClick = [this] { newCategory(); };
    newFolderButton.onClick = [this] { newFolder(); };
    clearTagButton.onClick = [this] { clearTag(); };
    saveMetadataButton.onClick = [this] { saveSelectedMetadata(); };
    deletePresetButton.onClick = [this] { deleteSelectedPreset(); };

    // A click here, like a change of the rating box, writes to the preset file straight away. The
    // save takes all edit fields with it, so a name or folder typed but not yet saved is applied
    // too.
    favouriteToggle.onClick = [this] { saveSelectedMetadata(); };

    ratingBox.addItem ("No Rating", 1);
    for (int n = 1; n <= 5; ++n)
        ratingBox.addItem (juce::String (n) + (n == 1 ? " Star" : " Stars"), n + 1);
    // Set silently: a notification here would reach saveSelectedMetadata once the handler is in
    // place, so code that fills this box does not notify.
    ratingBox.setSelectedId (1, juce::dontSendNotification);
    ratingBox.onChange = [this] { saveSelectedMetadata(); };

    for (auto* button : { &newPresetButton, &saveButton, &newCategoryButton, &newFolderButton,
                          &clearTagButton, &saveMetadataButton, &deletePresetButton, &closeButton })
        addAndMakeVisible (*button);

    addAndMakeVisible (favouriteToggle);
    addAndMakeVisible (ratingBox);

    // Before a style is applied the buttons keep the colours of the look-and-feel; only applyStyle
    // recolours them as well.
    recolour (false);
    updateSelectionDetails();
}

ExportPresetBrowser::~ExportPresetBrowser()
{
    // The lists go before the models they point at.
    categoryList.reset();
    folderList.reset();
    tagList.reset();
    presetList.reset();
}

//==============================================================================
void ExportPresetBrowser::applyStyle (const juce::ValueTree& style, const juce::ValueTree& node)
{
    // Each colour passes its present value as the fallback, so a style that lacks some keys
    // changes only the others, and a second style builds on the first.
    backgroundColour =
        presetBrowserStyleColour (style, IDs::presetBrowserBackgroundColorStart, backgroundColour);
    borderColour = presetBrowserStyleColour (style, IDs::presetBrowserBorderColor, borderColour);
    selectedItemColour =
        presetBrowserStyleColour (style, IDs::presetBrowserSelectedItemColor, selectedItemColour);
    textColour = presetBrowserStyleColour (style, IDs::presetBrowserTextColor, textColour);
    buttonColour = presetBrowserStyleColour (style, IDs::presetBrowserButtonColorNormal, buttonColour);
    buttonTextColour = presetBrowserStyleColour (style, IDs::presetBrowserButtonTextColor, buttonTextColour);
    inputBackgroundColour =
        presetBrowserStyleColour (style, IDs::presetBrowserInputBackgroundColor, inputBackgroundColour);
    inputBorderColour =
        presetBrowserStyleColour (style, IDs::presetBrowserInputBorderColor, inputBorderColour);

    // The node's opacity wins over the style's, which wins over the present value. With 0.6 in the
    // style and 0.4 in the node, the overlay gets 0.4.
    auto opacity = overlayOpacity;
    if (style.isValid())
        opacity = (float) style.getProperty (IDs::presetBrowserOverlayOpacity, opacity);
    if (node.isValid())
        opacity = (float) node.getProperty (IDs::opacity, opacity);
    overlayOpacity = juce::jlimit (0.0f, 1.0f, opacity);

    // The node's opacity also sets the alpha of the whole component, children included. Without a
    // valid node, or without that property, the alpha goes back to 1.
    setAlpha (
        juce::jlimit (0.0f, 1.0f, node.isValid() ? (float) node.getProperty (IDs::opacity, 1.0f) : 1.0f));

    recolour (true);
    repaint();
}

void ExportPresetBrowser::recolour (bool includingButtons)
{
    for (auto* list : { categoryList.get(), folderList.get(), tagList.get(), presetList.get() })
    {
        list->setColour (juce::ListBox::backgroundColourId, backgroundColour);
        list->setColour (juce::ListBox::outlineColourId, borderColour);
    }

    for (auto* field :
         { &searchField, &tagFilterField, &nameField, &categoryField, &folderField, &tagsField })
    {
        field->setColour (juce::TextEditor::backgroundColourId, inputBackgroundColour);
        field->setColour (juce::TextEditor::outlineColourId, inputBorderColour);
        field->setColour (juce::TextEditor::textColourId, textColour);
        // Setting the colour id affects only text entered afterwards; this call recolours what the
        // field already holds.
        field->applyColourToAllText (textColour);
    }

    statusLabel.setColour (juce::Label::textColourId, textColour);
    favouriteToggle.setColour (juce::ToggleButton::textColourId, textColour);
    ratingBox.setColour (juce::ComboBox::backgroundColourId, inputBackgroundColour);
    ratingBox.setColour (juce::ComboBox::textColourId, textColour);
    ratingBox.setColour (juce::ComboBox::outlineColourId, inputBorderColour);

    if (! includingButtons)
        return;

    for (auto* button : { &newPresetButton, &saveButton, &newCategoryButton, &newFolderButton,
                          &clearTagButton, &saveMetadataButton, &deletePresetButton, &closeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::textColourOffId, buttonTextColour);
        button->setColour (juce::TextButton::textColourOnId, buttonTextColour);
    }
}

//==============================================================================
juce::File ExportPresetBrowser::getPresetRoot() const { return processor.getUserPresetsFolder(); }

// The scan must come first, because the index found next refers to the arrays it fills. The list
// is then rebuilt once more, since the rebuild inside the scan still highlighted by the previous
// index.
void ExportPresetBrowser::showBrowser (const juce::String& presetName)
{
    rescanPresets();
    selectedPresetIndex = findActivePresetIndex (presetName);
    rebuildPresetList();
    updateSelectionDetails();
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (true);
}

int ExportPresetBrowser::findActivePresetIndex (const juce::String& name) const
{
    // Two presets may share a name: the loaded one's own file decides first.
    const auto sourcePath = processor.getActivePresetState().getProperty (IDs::presetSourceFile).toString();

    // A juce::File must be built from an absolute path, so an empty or relative source skips the
    // file comparison and the name decides. The name lookup takes the first match and gives -1
    // when there is none, which means no selection.
    if (juce::File::isAbsolutePath (sourcePath))
        for (int i = 0; i < presetFiles.size(); ++i)
            if (presetFiles.getReference (i) == juce::File (sourcePath))
                return i;

    return presetNames.indexOf (name);
}

// Rebuilds everything read from disk while keeping the selected category, folder and tag by name.
// It does not touch selectedPresetIndex, so a caller that adds, moves or removes files must set
// that index itself.
void ExportPresetBrowser::rescanPresets()
{
    presetFiles.clear();
    presetNames.clear();
    categories = { presetBrowserAll, presetBrowserFavourites, presetBrowserUser };
    categoryFolders.clear();
    allTags.clear();
    visibleTags.clear();
    presetCategories.clear();
    presetFolders.clear();
    presetFavourites.clear();
    presetRatings.clear();
    visiblePresets.clear();
    foldersByCategory.clear();
    presetsByFolder.clear();
    namesByFolder.clear();
    tagsByPreset.clear();

    const auto root = getPresetRoot();

    // An empty File means there is no preset root; then nothing is created or scanned, and only
    // the three fixed categories remain.
    if (root != juce::File() && ! root.isDirectory())
        root.createDirectory();

    for (auto* category : { presetBrowserAll, presetBrowserFavourites, presetBrowserUser })
        foldersByCategory[category].add (presetBrowserGeneral);

    // This reference is used while further categories are inserted, so the container must be one
    // that, like std::map, keeps references valid on insertion.
    auto& allFolders = foldersByCategory[presetBrowserAll];

    if (root.isDirectory())
    {
        for (const auto& category : SafeReaders::findChildFiles (root, juce::File::findDirectories, false))
        {
            const auto name = category.getFileName();

            // Folders with a dot in their name are left out of this pass. It lists folders even
            // when they hold no presets, so newly created ones show up at once.
            if (name.containsChar ('.'))
                continue;

            categories.addIfNotAlreadyThere (name);
            auto& folders = foldersByCategory[name];
            const auto subFolders =
                SafeReaders::findChildFiles (category, juce::File::findDirectories, false);

            // A category without subfolders still offers General. One whose subfolders all have
            // dots in their names gets no folder here, and selectCategory supplies General when it
            // is opened.
            if (subFolders.isEmpty())
            {
                folders.addIfNotAlreadyThere (presetBrowserGeneral);
                allFolders.addIfNotAlreadyThere (presetBrowserGeneral);
            }

            for (const auto& sub : subFolders)
            {
                if (const auto subName = sub.getFileName(); ! subName.containsChar ('.'))
                {
                    folders.addIfNotAlreadyThere (subName);
                    allFolders.addIfNotAlreadyThere (subName);
                }
            }
        }

        presetFiles = findUserPresetFiles (root);
    }

    // The loop number j is the preset index. One entry is added to each of the parallel arrays per
    // file, even when the metadata holds no name, so that j finds the same preset in all of them.
    for (int j = 0; j < presetFiles.size(); ++j)
    {
        const auto& file = presetFiles.getReference (j);
        const auto metadata = readPresetMetadata (file);
        const auto name = metadata.name.isNotEmpty() ? metadata.name : file.getFileNameWithoutExtension();
        presetNames.add (name);

        const auto [category, folder] = presetBrowserPlace (file, root);
        categories.addIfNotAlreadyThere (category);
        presetCategories.add (category);
        presetFolders.add (folder);
        presetFavourites.add (metadata.favourite);
        presetRatings.add (metadata.rating);

        foldersByCategory[category].addIfNotAlreadyThere (folder);
        allFolders.addIfNotAlreadyThere (folder);

        if (metadata.favourite)
            foldersByCategory[presetBrowserFavourites].addIfNotAlreadyThere (folder);

        // A favourite in Bass/Deep is filed four times: under Bass/Deep, ALL/Deep,
        // FAVORITES/General and FAVORITES/Deep. In FAVORITES, General therefore gathers every
        // favourite, whereas in ALL it holds only presets whose own folder is General.
        presetsByFolder[category][folder].add (j);
        namesByFolder[category][folder].add (name);
        presetsByFolder[presetBrowserAll][folder].add (j);
        namesByFolder[presetBrowserAll][folder].add (name);

        if (metadata.favourite)
        {
            presetsByFolder[presetBrowserFavourites][presetBrowserGeneral].add (j);
            namesByFolder[presetBrowserFavourites][presetBrowserGeneral].add (name);

            // Without this check a favourite that lies in General would appear twice in the same
            // list.
            if (folder != presetBrowserGeneral)
            {
                presetsByFolder[presetBrowserFavourites][folder].add (j);
                namesByFolder[presetBrowserFavourites][folder].add (name);
            }
        }

        tagsByPreset[j] = metadata.tags;

        for (const auto& tag : metadata.tags)
            allTags.addIfNotAlreadyThere (tag);
    }

    allTags.sort (true);

    categoryModel->rows = categories;
    categoryList->updateContent();
    rebuildTagList();

    // The former category is found again by name, as its row may have moved; if it is gone, row 0,
    // ALL, takes over. The row is selected quietly, so the category model does nothing and
    // selectCategory has to be called directly.
    const int row = juce::jmax (0, categories.indexOf (selectedCategory));
    selectRowQuietly (*categoryList, row);
    selectCategory (row, selectedFolder);
}

// Makes a category current and refills the folder list from it. The preferred folder, or else the
// folder selected so far, stays selected if the new category has one of that name; otherwise the
// first folder is taken. Going from Bass/Deep to a category without Deep thus lands on its first
// folder.
void ExportPresetBrowser::selectCategory (int row, const juce::String& preferredFolder)
{
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    selectedCategory = categories[row];
    categoryFolders = foldersByCategory[selectedCategory];

    if (categoryFolders.isEmpty())
        categoryFolders.add (presetBrowserGeneral);

    folderModel->rows = categoryFolders;
    {
        // Refilling can change the list's selection. Without the flag the folder model would
        // answer by overwriting selectedFolder, which is still needed below. The setter restores
        // the former value at the end of the scope, so such blocks may be nested.
        const juce::ScopedValueSetter<bool> quiet (refilling, true);
        folderList->updateContent();
    }

    const auto wanted = preferredFolder.isNotEmpty() ? preferredFolder : selectedFolder;
    const int r = juce::jmax (0, categoryFolders.indexOf (wanted));
    selectRowQuietly (*folderList, r);
    selectedFolder = categoryFolders[r];
    rebuildPresetList();
}

void ExportPresetBrowser::rebuildTagList()
{
    // Only the filter text is lower-cased, so a match relies on the tags being in lower case. A
    // chosen tag that the filter hides loses its highlight but still narrows the preset list.
    const auto filter = tagFilterField.getText().trim().toLowerCase();
    visibleTags.clear();

    for (const auto& tag : allTags)
        if (filter.isEmpty() || tag.contains (filter))
            visibleTags.add (tag);

    tagModel->rows = visibleTags;
    {
        const juce::ScopedValueSetter<bool> quiet (refilling, true);
        tagList->updateContent();
    }

    // The highlight follows the tag, not the row it happened to be on.
    selectRowQuietly (*tagList, visibleTags.indexOf (selectedTag));
}

void ExportPresetBrowser::clearTag()
{
    selectedTag.clear();
    // Deselecting quietly keeps the tag model from starting a rebuild of its own, so the preset
    // list is refilled just once.
    selectRowQuietly (*tagList, -1);
    rebuildPresetList();
}

// Turns the current category and folder into visible rows. The indexes and names of a folder are
// parallel lists, so entry e of both is the same preset. A preset stays only if it passes both
// filters: the search must occur in its name or its joined tags, and the chosen tag must be one of
// its tags.
void ExportPresetBrowser::rebuildPresetList()
{
    visiblePresets.clear();
    const auto search = searchField.getText().trim().toLowerCase();

    const auto& indexes = presetsByFolder[selectedCategory][selectedFolder];
    const auto& names = namesByFolder[selectedCategory][selectedFolder];
    juce::StringArray rows;

    for (int e = 0; e < indexes.size(); ++e)
    {
        const int f = indexes[e];
        const auto& name = names[e];
        const auto& tags = tagsByPreset[f];
        const auto tagText = tags.joinIntoString (", ");

        const bool searchPasses =
            search.isEmpty() || name.toLowerCase().contains (search) || tagText.contains (search);
        const bool tagPasses = selectedTag.isEmpty() || tags.contains (selectedTag);

        if (searchPasses && tagPasses)
        {
            visiblePresets.add (f);
            rows.add (name);
        }
    }

    // Row texts and preset indexes are handed over together, before the list refreshes, because
    // the model reads both by the same row number when it paints.
    presetModel->rows = rows;
    presetModel->visiblePresets = visiblePresets;
    {
        const juce::ScopedValueSetter<bool> quiet (refilling, true);
        presetList->updateContent();
    }

    // A selected preset that the filters hide gives row -1. Only the highlight is removed then;
    // selectedPresetIndex and the edit fields keep the preset, and the highlight returns when the
    // filter is loosened.
    const int row = visiblePresets.indexOf (selectedPresetIndex);
    selectRowQuietly (*presetList, row);

    if (row >= 0)
        presetList->scrollToEnsureRowIsOnscreen (row);

    // The number of rows may be the same while names, favourites or ratings have changed, so the
    // list is redrawn in any case.
    presetList->repaint();
}

// Used wherever code, not the user, moves a highlight; a negative row clears it. With refilling
// set, the models' selection callbacks return early, so the caller must do any follow-up work
// itself.
void ExportPresetBrowser::selectRowQuietly (juce::ListBox& list, int row)
{
    const juce::ScopedValueSetter<bool> quiet (refilling, true);

    if (row >= 0)
        list.selectRow (row);
    else
        list.deselectAllRows();
}

// Fills the edit fields from the arrays, or empties them when the index is -1 or out of range. The
// toggle and the rating box are set without notification, as their handlers would otherwise write
// the preset file each time a preset is merely selected.
void ExportPresetBrowser::updateSelectionDetails()
{
    const int i = selectedPresetIndex;

    if (juce::isPositiveAndBelow (i, presetFiles.size()))
    {
        statusLabel.setText ("Selected: " + presetFiles.getReference (i).getFileNameWithoutExtension(),
                             juce::dontSendNotification);
        nameField.setText (presetNames[i], false);
        categoryField.setText (presetCategories[i], false);
        folderField.setText (presetFolders[i], false);
        tagsField.setText (tagsByPreset[i].joinIntoString (", "), false);
        favouriteToggle.setToggleState (presetFavourites[i], juce::dontSendNotification);
        // The rating is clamped before it becomes an id: 3 gives id 4, and a stored 7 is shown as
        // five stars with id 6.
        ratingBox.setSelectedId (juce::jlimit (0, 5, presetRatings[i]) + 1, juce::dontSendNotification);
    }
    else
    {
        statusLabel.setText ("No preset selected", juce::dontSendNotification);
        for (auto* field : { &nameField, &categoryField, &folderField, &tagsField })
            field->setText ({}, false);
        favouriteToggle.setToggleState (false, juce::dontSendNotification);
        ratingBox.setSelectedId (1, juce::dontSendNotification);
    }
}

void ExportPresetBrowser::loadPresetAtRow (int row)
{
    if (! juce::isPositiveAndBelow (row, visiblePresets.size()))
        return;

    // A row counts only the presets that passed the filters; visiblePresets turns it into the
    // index shared by the other arrays.
    selectedPresetIndex = visiblePresets[row];
    const auto file = presetFiles[selectedPresetIndex];

    // The file may have been removed since the last scan; then neither the processor nor the
    // callback is called.
    if (! file.existsAsFile())
        return;

    processor.loadUserPresetFile (file);
    updateSelectionDetails();

    if (onPresetLoaded != nullptr)
        onPresetLoaded (file.getFileNameWithoutExtension());

    setAlwaysOnTop (true);
    toFront (true);
}

//==============================================================================
juce::String ExportPresetBrowser::sanitisePresetPathName (const juce::String& text,
                                                          const juce::String& fallback)
{
    // Only dots would name this folder or the one above it.
    const auto usable = [] (const juce::String& s) { return s.isNotEmpty() && ! s.containsOnly ("."); };

    // The result is a single path component: "a/b" becomes "a_b" and "../x" becomes ".._x", so
    // neither can step into another folder. Empty text, or text of only dots, gives the fallback,
    // which is returned as it is, even when empty.
    auto result = text.trim();

    if (! usable (result))
        return fallback;

    for (auto c : juce::String ("\\/:*?\"<>|"))
        result = result.replaceCharacter (c, '_');

    result = result.trim();
    return usable (result) ? result : fallback;
}

juce::String ExportPresetBrowser::makeUniqueName (const juce::String& base, const juce::StringArray& names)
{
    if (! names.contains (base))
        return base;

    // Counting starts at 2 because the bare name is the first. If "New Preset" and "New Preset 2"
    // are taken, the result is "New Preset 3". The comparison is case-sensitive, and the loop ends
    // because the list is finite.
    for (int n = 2;; ++n)
        if (const auto candidate = base + " " + juce::String (n); ! names.contains (candidate))
            return candidate;
}

juce::String ExportPresetBrowser::getDefaultCategory() const
{
    // ALL and FAVORITES only collect presets from other categories, so anything created while one
    // of them is open goes to USER.
    if (selectedCategory.isEmpty() || selectedCategory == presetBrowserAll ||
        selectedCategory == presetBrowserFavourites)
        return presetBrowserUser;

    return selectedCategory;
}

juce::String ExportPresetBrowser::getDefaultFolder() const
{
    return selectedFolder.isEmpty() ? juce::String (presetBrowserGeneral) : selectedFolder;
}

void ExportPresetBrowser::showProcessorMessage()
{
    // An empty message leaves the label alone. Callers run this after updateSelectionDetails,
    // which would otherwise overwrite the message with the selection text.
    if (const auto& message = processor.getUserPresetMessage(); message.isNotEmpty())
        statusLabel.setText (message, juce::dontSendNotification);
}

// The name comes from the name field, then the search text, then a free "New Preset" name.
// Category and folder come from the list selection, not from the edit fields; an empty tags field
// takes the chosen tag.
void ExportPresetBrowser::newPreset()
{
    auto name = nameField.getText().trim();
    if (name.isEmpty())
        name = searchField.getText().trim();
    if (name.isEmpty())
        name = makeUniqueName ("New Preset", presetNames);

    auto tags = tagsField.getText().trim();
    if (tags.isEmpty())
        tags = selectedTag;

    createPreset (name, getDefaultCategory(), getDefaultFolder(), tags);
}

void ExportPresetBrowser::createPreset (const juce::String& name, const juce::String& category,
                                        const juce::String& folder, const juce::String& tags)
{
    auto presetName = name.trim();
    if (presetName.isEmpty())
        presetName = makeUniqueName ("New Preset", presetNames);

    // The cleaned names are used both for saving and for the selection below, so the rescan looks
    // for the same names that were handed to the processor.
    const auto folderName = sanitisePresetPathName (folder, presetBrowserGeneral);
    const auto categoryName = sanitisePresetPathName (category, presetBrowserUser);

    if (! processor.saveUserPreset (presetName, categoryName, folderName, tags))
    {
        showProcessorMessage();
        return;
    }

    // Set before the rescan, which reopens the category and folder by these names. The preset
    // index can be looked up only afterwards, when the arrays are filled again.
    selectedCategory = categoryName;
    selectedFolder = folderName;
    rescanPresets();
    selectedPresetIndex = presetNames.indexOf (presetName);
    rebuildPresetList();
    updateSelectionDetails();
    showProcessorMessage();

    if (onPresetListChanged != nullptr)
        onPresetListChanged();
}

void ExportPresetBrowser::saveCurrentPreset()
{
    // Returns the first text that is not empty. The texts are all computed before the call, so the
    // order in the braces sets only their priority.
    const auto firstOf = [] (std::initializer_list<juce::String> texts)
    {
        for (const auto& text : texts)
            if (text.isNotEmpty())
                return text;
        return juce::String();
    };

    const int i = selectedPresetIndex;
    const auto activeName =
        processor.getActivePresetState().getProperty (IDs::presetName, "New Preset").toString().trim();

    // With nothing selected i is -1, and a StringArray gives an empty string for an index out of
    // range, so the choice moves on to the active preset's name and then to a generated one.
    const auto name = firstOf ({ nameField.getText().trim(), presetNames[i], activeName,
                                 makeUniqueName ("New Preset", presetNames) });
    // A name of only dots names no folder: it counts as empty.
    const auto folderText = [] (const juce::TextEditor& field)
    {
        const auto text = field.getText().trim();
        return text.containsOnly (".") ? juce::String() : text;
    };

    const auto category = firstOf ({ folderText (categoryField), presetCategories[i], getDefaultCategory() });
    const auto folder = firstOf ({ folderText (folderField), presetFolders[i], getDefaultFolder() });
    const auto tags = firstOf ({ tagsField.getText().trim(), selectedTag });
    const auto rating = presetBrowserRatingFromBox (ratingBox);
    const auto favourite = favouriteToggle.getToggleState();

    const auto folderName = sanitisePresetPathName (folder, presetBrowserGeneral);
    const auto categoryName = sanitisePresetPathName (category, presetBrowserUser);

    if (! processor.overwriteUserPreset (name, categoryName, folderName, tags, favourite, rating))
    {
        showProcessorMessage();
        return;
    }

    selectedCategory = categoryName;
    selectedFolder = folderName;
    rescanPresets();
    // Looks for the active preset's source file before the name, so another preset of the same
    // name is not picked when that file is known.
    selectedPresetIndex = findActivePresetIndex (name);
    rebuildPresetList();
    updateSelectionDetails();
    showProcessorMessage();

    if (onPresetListChanged != nullptr)
        onPresetListChanged();
}

void ExportPresetBrowser::saveSelectedMetadata()
{
    if (! juce::isPositiveAndBelow (selectedPresetIndex, presetFiles.size()))
        return;

    const auto rating = presetBrowserRatingFromBox (ratingBox);
    const auto favourite = favouriteToggle.getToggleState();
    const auto tags = tagsField.getText().trim();
    // Sanitised like Save, so a folder such as "../x" cannot take the file out of the root.
    const auto folder = sanitisePresetPathName (folderField.getText(), {});
    const auto category = sanitisePresetPathName (categoryField.getText(), {});
    const auto name = nameField.getText().trim();

    // Copies are needed here, because the rescan clears and refills presetFiles, and the old list
    // is compared with the new one afterwards.
    const auto oldFile = presetFiles[selectedPresetIndex];
    const auto oldFiles = presetFiles;
    const bool ok = processor.updatePresetFile (oldFile, name, category, folder, tags, favourite, rating);

    // Runs after a failure too, but the edit fields are then left as typed, so the user can
    // correct them and try again.
    rescanPresets();

    if (ok)
    {
        // The file may have moved: the selection follows it, so that the next toggle or rating
        // does not rewrite whichever file now holds the old position.
        selectedPresetIndex = presetFiles.indexOf (oldFile);

        // If the old path is gone, the first file that was not there before is taken. With a and b
        // before and a and c after the change of b, the selection moves to c. The loop stops as
        // soon as an index is set.
        for (int i = 0; i < presetFiles.size() && selectedPresetIndex < 0; ++i)
            if (! oldFiles.contains (presetFiles.getReference (i)))
                selectedPresetIndex = i;

        rebuildPresetList();
        updateSelectionDetails();
    }

    showProcessorMessage();

    if (ok && onPresetListChanged != nullptr)
        onPresetListChanged();
}

void ExportPresetBrowser::deleteSelectedPreset()
{
    if (! juce::isPositiveAndBelow (selectedPresetIndex, presetFiles.size()))
        return;

    const auto file = presetFiles[selectedPresetIndex];

    if (! file.existsAsFile())
        return;

    const auto name = file.getFileNameWithoutExtension();

    // Permanent deletion is tried only when moving to the trash fails. If both fail, the selection
    // and the lists stay unchanged.
    if (! file.moveToTrash() && ! file.deleteFile())
        return;

    // Cleared before the rescan, whose rebuild highlights by this index; the old number could by
    // then belong to the next preset.
    selectedPresetIndex = -1;
    rescanPresets();
    updateSelectionDetails();

    if (onPresetListChanged != nullptr)
        onPresetListChanged();

    if (onPresetLoaded != nullptr)
        onPresetLoaded (name);
}

void ExportPresetBrowser::newCategory()
{
    // An empty field gives "New Category", or "New Category 2" if that exists, and so on.
    const auto name =
        sanitisePresetPathName (categoryField.getText().trim(), makeUniqueName ("New Category", categories));
    const auto root = getPresetRoot();

    if (root == juce::File() || refuseFolderName (name, "category"))
        return;

    // Creating the inner General folder also creates the category above it. If this fails, the
    // rescan does not find the category and falls back to ALL.
    root.getChildFile (name).getChildFile (presetBrowserGeneral).createDirectory();

    selectedCategory = name;
    selectedFolder = presetBrowserGeneral;
    rescanPresets();
}

void ExportPresetBrowser::newFolder()
{
    const auto name =
        sanitisePresetPathName (folderField.getText().trim(), makeUniqueName ("New Folder", categoryFolders));
    // With ALL or FAVORITES open, the new folder is made under USER. The open category stays
    // selected; in ALL the folder shows up there too, since the scan adds each listed subfolder to
    // that view.
    const auto category = getDefaultCategory();
    const auto root = getPresetRoot();

    if (root == juce::File() || refuseFolderName (category, "category") || refuseFolderName (name, "folder"))
        return;

    root.getChildFile (category).getChildFile (name).createDirectory();

    selectedFolder = name;
    rescanPresets();
}

// Returns true when the name is refused, after putting the reason in the status label; callers
// must then stop before creating anything.
bool ExportPresetBrowser::refuseFolderName (const juce::String& name, const juce::String& what)
{
    // A name such as "~x" would be read as a path of its own, outside the preset root.
    if (isPlainPathName (name))
        return false;

    statusLabel.setText ("The " + what + " \"" + name +
                             "\" cannot be used as a folder name. Please choose another.",
                         juce::dontSendNotification);
    return true;
}

//==============================================================================
juce::Rectangle<int> ExportPresetBrowser::getPanelBounds() const
{
    // The panel is centred with at least 20 px around it, up to 1000 by 700. A 1200 by 800
    // component gives a panel at 100, 50 with the full size; one of 40 px or less in either
    // direction gives an empty panel. Painting, layout and the outside click all use this one
    // rectangle, so they agree.
    const int w = juce::jmin (getWidth() - 40, 1000);
    const int h = juce::jmin (getHeight() - 40, 700);

    if (w <= 0 || h <= 0)
        return {};

    return { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
}

void ExportPresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the buttons, fields and lists go to those children, so this sees only the bare
    // panel and the dimmed area around it; the latter closes the browser.
    if (! getPanelBounds().contains (e.getPosition()))
        setVisible (false);
}

void ExportPresetBrowser::visibilityChanged()
{
    // Placed here so that the browser comes to the front however it is made visible, not only
    // through showBrowser.
    if (isVisible())
    {
        setAlwaysOnTop (true);
        toFront (true);
    }
}

void ExportPresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (overlayOpacity));

    const auto panel = getPanelBounds();

    if (panel.isEmpty())
        return;

    const auto panelF = panel.toFloat();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (panelF, 8.0f);
    g.setColour (borderColour);
    g.drawRoundedRectangle (panelF, 8.0f, 1.0f);

    // The 60 px must match the header strip that resized takes off for the close button.
    const auto header = panel.withHeight (juce::jmin (panel.getHeight(), 60));
    g.setColour (presetBrowserHeaderColour (backgroundColour));
    g.fillRoundedRectangle (header.toFloat(), 8.0f);

    // A plain rectangle over the lower part squares off the header's bottom corners, so it joins
    // the panel below without gaps.
    if (header.getHeight() > 30)
        g.fillRect (header.withTop (panel.getY() + 30));

    g.setColour (textColour);
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("Preset Browser", header, juce::Justification::centred, true);
}

void ExportPresetBrowser::resized()
{
    // Rows are cut from the top in order, and each cut takes at most what is left, so on a low
    // panel the bottom rows shrink to nothing instead of overlapping.
    auto area = getPanelBounds();

    auto header = area.removeFromTop (60);
    closeButton.setBounds (presetBrowserInset (header.removeFromRight (44), 8));

    searchField.setBounds (area.removeFromTop (32));
    area.removeFromTop (8);

    auto buttons = area.removeFromTop (32);
    for (auto* button :
         { &newPresetButton, &saveButton, &newCategoryButton, &newFolderButton, &clearTagButton })
        button->setBounds (presetBrowserInset (buttons.removeFromLeft (120), 2));
    area.removeFromTop (8);

    // The lists take half of the remaining height, but at least 180 px if there is that much. In a
    // 700 px panel 560 px remain at this point: the lists get 280 and the rows below, which need
    // 228 with their gaps, fit.
    auto lists = area.removeFromTop (juce::jmin (area.getHeight(), juce::jmax (180, area.getHeight() / 2)));
    categoryList->setBounds (presetBrowserInset (lists.removeFromLeft (180), 4));
    folderList->setBounds (presetBrowserInset (lists.removeFromLeft (180), 4));
    auto tagColumn = lists.removeFromLeft (180);
    tagFilterField.setBounds (presetBrowserInset (tagColumn.removeFromTop (28), 4, 0, 4, 0));
    tagList->setBounds (presetBrowserInset (tagColumn, 4));
    // The preset list takes the width left by the three 180 px columns: 460 px of a 1000 px panel,
    // less the inset.
    presetList->setBounds (presetBrowserInset (lists, 4));
    area.removeFromTop (8);

    statusLabel.setBounds (area.removeFromTop (24));
    nameField.setBounds (area.removeFromTop (28));
    area.removeFromTop (4);
    categoryField.setBounds (area.removeFromTop (28));
    area.removeFromTop (4);
    folderField.setBounds (area.removeFromTop (28));
    area.removeFromTop (4);
    tagsField.setBounds (area.removeFromTop (28));
    area.removeFromTop (6);

    auto flagsRow = area.removeFromTop (30);
    favouriteToggle.setBounds (presetBrowserInset (flagsRow.removeFromLeft (130), 2));
    flagsRow.removeFromLeft (8);
    ratingBox.setBounds (presetBrowserInset (flagsRow.removeFromLeft (160), 2));
    area.removeFromTop (6);

    auto actions = area.removeFromTop (30);
    saveMetadataButton.setBounds (actions.removeFromLeft (140));
    actions.removeFromLeft (8);
    deletePresetButton.setBounds (actions.removeFromLeft (130));
}

//==============================================================================
void ExportPresetBrowser::ListModelBase::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                           bool selected)
{
    // A ListBox may ask for rows past the last one when its content is shorter than the box.
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    if (selected)
    {
        g.setColour (browser->selectedItemColour.withAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (selected ? juce::Colours::white : browser->textColour);
    g.setFont (14.0f);
    g.drawText (rows[row], 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

void ExportPresetBrowser::PresetListModel::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                             int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    if (selected)
    {
        g.setColour (browser->selectedItemColour.withAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    // The row is turned into the preset index first, since favourites and ratings are stored for
    // all presets, not only the visible ones.
    const int index = visiblePresets[row];
    const bool favourite = browser->presetFavourites[index];
    const int rating = browser->presetRatings[index];
    // Width reserved for the rating at the right. In a row 300 px wide it is 52, so the name gets
    // 224 px and the rating runs from 236 to 288, 12 px short of the edge.
    const int r = juce::jmin (width - 24, 52);

    g.setColour (selected ? juce::Colours::white : browser->textColour);
    g.setFont (15.0f);
    g.drawText ((favourite ? "* " : "") + rows[row], 12, 0, width - 24 - r, height,
                juce::Justification::centredLeft, true);

    if (rating > 0)
    {
        g.setFont (12.0f);
        g.setColour (browser->textColour.withAlpha (selected ? 0.95f : 0.7f));
        g.drawText (juce::String (rating) + "/5", width - 24 - r + 12, 0, r, height,
                    juce::Justification::centredRight, true);
    }
}

// Clicking loads the preset, whereas moving the selection by keyboard only shows its details
// through selectedRowsChanged.
void ExportPresetBrowser::PresetListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    browser->loadPresetAtRow (row);
}

void ExportPresetBrowser::PresetListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    browser->loadPresetAtRow (row);
}

void ExportPresetBrowser::PresetListModel::selectedRowsChanged (int row)
{
    if (browser->refilling)
        return;

    // No selected row gives -1, which empties the edit fields and makes the metadata save and the
    // delete button do nothing.
    browser->selectedPresetIndex =
        juce::isPositiveAndBelow (row, browser->visiblePresets.size()) ? browser->visiblePresets[row] : -1;
    browser->updateSelectionDetails();
}

void ExportPresetBrowser::CategoryListModel::selectedRowsChanged (int row)
{
    // The empty folder name lets selectCategory keep the current folder if the new category has
    // one of that name. A cleared selection arrives as -1 and is ignored there.
    if (! browser->refilling)
        browser->selectCategory (row, {});
}

void ExportPresetBrowser::FolderListModel::selectedRowsChanged (int row)
{
    // A cleared selection is ignored, so the last folder stays in force and the preset list keeps
    // its content.
    if (browser->refilling || ! juce::isPositiveAndBelow (row, browser->categoryFolders.size()))
        return;

    browser->selectedFolder = browser->categoryFolders[row];
    browser->rebuildPresetList();
}

void ExportPresetBrowser::TagListModel::selectedRowsChanged (int row)
{
    if (browser->refilling)
        return;

    // Unlike categories and folders, a tag may be unselected: the empty string switches the tag
    // filter off.
    browser->selectedTag = juce::isPositiveAndBelow (row, browser->visibleTags.size())
                               ? browser->visibleTags[row]
                               : juce::String();
    browser->rebuildPresetList();
}
