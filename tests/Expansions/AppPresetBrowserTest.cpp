/*
 * Drives AppPresetBrowser against a live InstrumentParameters and a project tree held in memory,
 * then checks lists, widgets and stored preset properties. The fixture empties the INSTRUMENT
 * node, tests add presets and choose the selected one, and the browser is built after that,
 * because it takes its starting category, folder and tag filter from the selected preset. Clicks
 * are simulated by calling onClick or the list model directly, while search text travels through
 * the message queue and has to be pumped. Text prompts go to a fake that records the request and
 * runs the continuation when the test answers. Tests with a case table call SetUp again for each
 * case.
 */
#include "Expansions/AppPresetBrowser.h"
#include "App/FakeAppDialogs.h"
#include "GUI/ControlTestHelpers.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/PresetBrowserStyleIDs.h>
#include <gtest/gtest.h>

// Reaches into the browser by member name. Lists, indices and strings come back as copies, so a
// value read before an action does not follow later changes; the widgets come back as references,
// so tests can act on them.
struct AppPresetBrowserAccess
{
    static juce::StringArray categories (AppPresetBrowser& b) { return b.categories; }
    static juce::StringArray folders (AppPresetBrowser& b) { return b.folders; }
    static juce::StringArray tags (AppPresetBrowser& b) { return b.visibleTags; }
    static juce::String category (AppPresetBrowser& b) { return b.selectedCategory; }
    static juce::String folder (AppPresetBrowser& b) { return b.selectedFolder; }
    // These are positions in InstrumentParameters::getPresets(), not rows or names; shownNames
    // turns them into names.
    static juce::Array<int> visible (AppPresetBrowser& b) { return b.visiblePresets; }
    static juce::ListBox& categoryList (AppPresetBrowser& b) { return *b.categoryList; }
    static juce::ListBox& folderList (AppPresetBrowser& b) { return *b.folderList; }
    static juce::ListBox& tagList (AppPresetBrowser& b) { return *b.tagList; }
    static juce::ListBox& presetList (AppPresetBrowser& b) { return *b.presetList; }
    static juce::TextEditor& search (AppPresetBrowser& b) { return b.searchBox; }
    static juce::TextEditor& nameBox (AppPresetBrowser& b) { return b.nameBox; }
    static juce::TextEditor& categoryBox (AppPresetBrowser& b) { return b.categoryBox; }
    static juce::Label& status (AppPresetBrowser& b) { return b.statusLabel; }
    static juce::Rectangle<int> panel (AppPresetBrowser& b) { return b.getDialogBounds(); }

    // Finds a button among the browser's direct children by its exact caption. Hidden buttons are
    // found too, which the visibility tests depend on.
    static juce::TextButton& button (AppPresetBrowser& b, const juce::String& text)
    {
        for (auto* c : b.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c);
                button != nullptr && button->getButtonText() == text)
                return *button;
        // A reference has to be returned, so an unknown caption records a failure and falls back
        // to the close button instead of ending the process.
        ADD_FAILURE() << text;
        return b.closeButton;
    }
};

using Access = AppPresetBrowserAccess;

namespace
{
// One preset to build. A void var means that the property is not set on the tree, which differs
// from setting it to an empty string.
struct PresetSpec
{
    const char* name;
    juce::var category, folder, tags;
};

class AppPresetBrowserTest : public ::testing::Test
{
protected:
    // Leaves the instrument without presets, so the first preset a test adds has index 0. Tests
    // with a case table call this again between cases; it does not touch the browser, which stays
    // until makeBrowser replaces it.
    void SetUp() override
    {
        instrument().removeAllChildren (nullptr);
        parameters.rebuildPresets();
    }

    juce::ValueTree instrument() { return project.getChildWithName (IDs::INSTRUMENT); }

    // Appends the presets in the given order and rebuilds the parameters' list once at the end, so
    // indices follow the order of the specs.
    void addPresets (std::initializer_list<PresetSpec> specs)
    {
        for (const auto& s : specs)
        {
            auto preset = createDefaultPresetState (s.name);
            const std::pair<juce::Identifier, juce::var> props[] = { { IDs::presetCategory, s.category },
                                                                     { IDs::presetFolder, s.folder },
                                                                     { IDs::presetTags, s.tags } };
            // Void values are skipped, so the preset keeps whatever createDefaultPresetState gave
            // it for that property.
            for (const auto& [key, value] : props)
                if (! value.isVoid())
                    preset.setProperty (key, value, nullptr);
            instrument().appendChild (preset, nullptr);
        }
        parameters.rebuildPresets();
    }

    // Passing no style hands over an invalid tree, and the browser then works from the
    // DIALOGSTYLES node beside the instrument. The size gives a fixed layout: at 1000 wide the
    // panel is 900 wide and starts at x = 50.
    AppPresetBrowser& makeBrowser (juce::ValueTree style = {})
    {
        browser = std::make_unique<AppPresetBrowser> (parameters, style);
        browser->setSize (1000, 700);
        return *browser;
    }

    // Returns the names in the order of the browser's filtered list, so comparisons check both the
    // filter and the order.
    juce::StringArray shownNames()
    {
        juce::StringArray names;
        const auto presets = parameters.getPresets();
        for (int i : Access::visible (*browser))
            names.add (presets[(size_t) i]->getPresetName());
        return names;
    }

    // Selects through the list box so that the browser reacts as it would to a user's choice. A
    // failed ASSERT leaves this helper but not the calling test.
    void chooseCategory (const juce::String& name)
    {
        const int row = Access::categories (*browser).indexOf (name);
        ASSERT_GE (row, 0) << name;
        Access::categoryList (*browser).selectRow (row);
    }

    // The folder list depends on the chosen category, so call this after chooseCategory.
    void chooseFolder (const juce::String& name)
    {
        const int row = Access::folders (*browser).indexOf (name);
        ASSERT_GE (row, 0) << name;
        Access::folderList (*browser).selectRow (row);
    }

    void typeSearch (const juce::String& text)
    {
        Access::search (*browser).setText (text, true);
        // The box reports its change through a posted message.
        bool done = false;
        // This lambda is queued behind the message of the text box. Once it has run, the browser
        // has already handled the new text, and done is still alive because the function waits
        // here.
        juce::MessageManager::callAsync ([&done] { done = true; });
        TestSupport::pumpUntil ([&done] { return done; });
    }

    // The order of these members matters: the parameters are built on a child of the project, and
    // the browser refers to the parameters. Destruction runs backwards, so the browser goes first.
    juce::ValueTree project{ createBlankProjectRoot() };
    InstrumentParameters parameters{ project.getChildWithName (IDs::INSTRUMENT) };
    std::unique_ptr<AppPresetBrowser> browser;
};
} // namespace

// Checks the three lists together for one set of presets. "ALL" stands first among the categories,
// a preset without category or folder is listed under FACTORY and General, and stored names
// without presets are listed too.
TEST_F (AppPresetBrowserTest, TheIndexListsCategoriesFoldersAndPresetsAsStored)
{
    struct Case
    {
        // The stored strings are lists joined by '|'. The singular category and folder are the
        // choices made by the test; the plural members are the expected lists.
        const char* title;
        juce::String storedCategories, storedFolders;
        juce::String category, folder, search;
        juce::StringArray categories, folders, presets;
    };

    // A stored "ALL" adds no second row: "Empty|ALL" gives ALL, Empty, FACTORY, Pads. Stored
    // folders appear under ALL after those found in presets, in stored order. A search narrows the
    // presets but not the folders: "WARM" leaves Soft and Hard listed while Warm Pad alone
    // remains.
    const Case cases[] = {
        { "no category is FACTORY in General",
          "",
          "",
          "FACTORY",
          "General",
          "",
          { "ALL", "FACTORY", "Pads" },
          { "General" },
          { "Plain" } },
        { "ALL holds every folder, then the stored ones",
          "",
          "Loops|Drafts",
          "ALL",
          "Soft",
          "",
          { "ALL", "FACTORY", "Pads" },
          { "General", "Soft", "Hard", "Loops", "Drafts" },
          { "Warm Pad", "Dark Pad" } },
        { "a stored category without presets",
          "Empty|ALL",
          "",
          "Empty",
          "General",
          "",
          { "ALL", "Empty", "FACTORY", "Pads" },
          { "General" },
          {} },
        { "search by name in any case",
          "",
          "",
          "Pads",
          "Soft",
          "WARM",
          { "ALL", "FACTORY", "Pads" },
          { "Soft", "Hard" },
          { "Warm Pad" } },
        { "search by tag",
          "",
          "",
          "Pads",
          "Soft",
          "dark",
          { "ALL", "FACTORY", "Pads" },
          { "Soft", "Hard" },
          { "Dark Pad" } },
        { "search by the folder's name keeps the folder",
          "",
          "",
          "Pads",
          "Soft",
          "sof",
          { "ALL", "FACTORY", "Pads" },
          { "Soft", "Hard" },
          { "Warm Pad", "Dark Pad" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        SetUp();
        // The stored lists are written before the browser is built, so they are part of the index
        // it starts with.
        instrument().setProperty ("userPresetCategories", c.storedCategories, nullptr);
        instrument().setProperty ("userPresetFolders", c.storedFolders, nullptr);
        addPresets ({ { "Plain", {}, {}, {} },
                      { "Warm Pad", "Pads", "Soft", "warm, airy" },
                      { "Dark Pad", "Pads", "Soft", "Bass;Dark|bass" },
                      { "Hard Pad", "Pads", "Hard", {} } });
        // Plain has no tags, so the browser does not open with a tag filter taken from the
        // selected preset.
        parameters.setSelectedPresetIndex (0);
        makeBrowser();
        chooseCategory (c.category);
        chooseFolder (c.folder);
        // Makes sure that no tag filter narrows the expected presets.
        Access::button (*browser, "Clear Tag").onClick();
        if (c.search.isNotEmpty())
            typeSearch (c.search);

        EXPECT_EQ (Access::categories (*browser), c.categories);
        EXPECT_EQ (Access::folders (*browser), c.folders);
        EXPECT_EQ (shownNames(), c.presets);
        // Tags are split at commas, semicolons and bars, trimmed, put in lower case, made unique
        // and sorted: "warm, airy" and "Bass;Dark|bass" give airy, bass, dark, warm. The
        // expectation is the same for each case, so neither category nor search shortens the tag
        // list.
        EXPECT_EQ (Access::tags (*browser), juce::StringArray ({ "airy", "bass", "dark", "warm" }));
    }
}

// The browser opens at the place of the selected preset and filters by that preset's first tag.
TEST_F (AppPresetBrowserTest, SelectedPresetShowsItsPlaceAndItsFirstTagFilters)
{
    addPresets ({ { "Plain", {}, {}, {} },
                  { "Dark Pad", "Pads", "Soft", "Bass;Dark|bass" },
                  { "Warm Pad", "Pads", "Soft", "warm" } });
    parameters.setSelectedPresetIndex (0);
    makeBrowser();
    EXPECT_EQ (Access::category (*browser), "FACTORY");
    // The two views differ for a preset without a category: the list files it under FACTORY, while
    // the metadata box holds USER.
    EXPECT_EQ (Access::categoryBox (*browser).getText(), "USER");
    EXPECT_EQ (Access::status (*browser).getText(), "Selected: Plain");

    parameters.setSelectedPresetIndex (1);
    // Destroys the old browser first. makeBrowser alone would construct the new one while the old
    // one still exists.
    browser = nullptr;
    makeBrowser();
    EXPECT_EQ (Access::category (*browser), "Pads");
    EXPECT_EQ (Access::folder (*browser), "Soft");
    // Warm Pad shares the category and folder but lacks the tag, so it is filtered out.
    EXPECT_EQ (shownNames(), juce::StringArray ("Dark Pad")); // "bass" became the filter

    Access::presetList (*browser).selectRow (0);
    // Dark Pad still matches "pad", yet the status loses it: a new search drops the row selection,
    // not just rows that no longer match.
    typeSearch ("pad");
    EXPECT_EQ (Access::status (*browser).getText(), "No preset selected");
}

// A new preset copies category, folder and tag from the browser's current place, is marked USER
// and becomes the selected preset.
TEST_F (AppPresetBrowserTest, NewPresetTwiceTakesTheSelectedPlaceAndUniqueNames)
{
    addPresets ({ { "Lead", "Synths", "Leads", "bright" } });
    parameters.setSelectedPresetIndex (0);
    makeBrowser();
    ASSERT_EQ (Access::category (*browser), "Synths");

    Access::button (*browser, "New Preset").onClick();
    // The second click finds "New Preset" taken and moves on to "New Preset 2".
    Access::button (*browser, "New Preset").onClick();

    const auto presets = parameters.getPresets();
    ASSERT_EQ (presets.size(), 3u);
    const char* names[] = { "New Preset", "New Preset 2" };
    // Index 0 is Lead, so the new presets sit at 1 and 2 and their names at i - 1.
    for (int i = 1; i <= 2; ++i)
    {
        const auto& tree = presets[(size_t) i]->getState();
        EXPECT_EQ (presets[(size_t) i]->getPresetName(), names[i - 1]);
        EXPECT_EQ (tree[IDs::presetCategory].toString(), "Synths");
        EXPECT_EQ (tree[IDs::presetFolder].toString(), "Leads");
        EXPECT_EQ (tree[IDs::presetSource].toString(), "USER");
        EXPECT_EQ (tree[IDs::presetTags].toString(), "bright");
    }
    EXPECT_EQ (parameters.getSelectedPresetIndex(), 2);
    // Two presets were added to Synths, but the category is stored once.
    EXPECT_EQ (instrument()["userPresetCategories"].toString(), "Synths");

    // "ALL" is a filter row and not a place to store a preset in, so the new preset falls back to
    // USER and neither stored list gains an "ALL".
    chooseCategory ("ALL");
    Access::button (*browser, "New Preset").onClick();
    EXPECT_EQ (parameters.getPresets().back()->getState()[IDs::presetCategory].toString(), "USER");
    EXPECT_FALSE (instrument()["userPresetCategories"].toString().contains ("ALL"));
    EXPECT_FALSE (instrument()["userPresetFolders"].toString().contains ("ALL"));
}

// Blank names and the reserved "ALL" are replaced when metadata is saved. The first preset already
// holds "New Preset", so the organ becomes "New Preset 2".
TEST_F (AppPresetBrowserTest, SavedMetadataWithAnEmptyNameGetsAUniqueName)
{
    juce::ValueTree style (IDs::DIALOGSTYLES);
    style.setProperty (IDs::presetBrowserShowMetadataEditor, true, nullptr);
    addPresets ({ { "New Preset", "Keys", "General", {} }, { "Organ", "Keys", "General", {} } });
    parameters.setSelectedPresetIndex (1);
    makeBrowser (style);

    // The boxes are filled without a change notification, so the save has to read their current
    // text. Two spaces count as an empty name.
    Access::nameBox (*browser).setText ("  ", false);
    Access::categoryBox (*browser).setText ("ALL", false);
    Access::button (*browser, "Save Metadata").onClick();

    const auto& organ = parameters.getPresets()[1]->getState();
    EXPECT_EQ (parameters.getPresets()[1]->getPresetName(), "New Preset 2");
    EXPECT_EQ (organ[IDs::presetCategory].toString(), "USER");
    EXPECT_EQ (organ[IDs::presetSource].toString(), "USER");
    EXPECT_EQ (Access::status (*browser).getText(), "Selected: New Preset 2");
}

// Style edits take effect as soon as a property changes; after the width loop the test doesn't
// resize the browser again.
TEST_F (AppPresetBrowserTest, PanelWidthAndTheButtonRowFollowTheStyle)
{
    juce::ValueTree style (IDs::DIALOGSTYLES);
    makeBrowser (style);

    // The panel takes the full width up to 900 and is centred: 1000 gives 900 at x = 50, while 500
    // and 300 fill the browser from x = 0.
    for (auto [width, expected] : { std::pair{ 500, 500 }, { 1000, 900 }, { 300, 300 } })
    {
        browser->setSize (width, 700);
        EXPECT_EQ (Access::panel (*browser).getWidth(), expected) << width;
        EXPECT_EQ (Access::panel (*browser).getX(), (width - expected) / 2);
    }

    const char* rowButtons[] = { "New Preset", "New Category", "New Folder", "Clear Tag" };
    const juce::Identifier keys[] = { IDs::presetBrowserShowNewPresetButton,
                                      IDs::presetBrowserShowNewCategoryButton,
                                      IDs::presetBrowserShowNewFolderButton,
                                      IDs::presetBrowserShowClearTagButton };
    // Measured while the four buttons are still visible, for comparison after they are hidden.
    const int listTop = Access::presetList (*browser).getY();

    for (size_t i = 1; i < 4; ++i)
        style.setProperty (keys[i], false, nullptr);
    auto& only = Access::button (*browser, rowButtons[0]);
    EXPECT_TRUE (only.isVisible());
    // With its three neighbours hidden, the last button stretches across the whole row.
    EXPECT_EQ (only.getWidth(), Access::search (*browser).getWidth());

    style.setProperty (keys[0], false, nullptr);
    for (auto* name : rowButtons)
        EXPECT_FALSE (Access::button (*browser, name).isVisible()) << name;
    EXPECT_EQ (Access::presetList (*browser).getY(), listTop); // the row keeps its height

    // With the other columns hidden the flex value has nothing to share with, so the presets fill
    // the full width even at 0.
    style.setProperty (IDs::presetBrowserPresetColumnFlex, 0, nullptr);
    style.setProperty (IDs::presetBrowserShowCategoryColumn, false, nullptr);
    style.setProperty (IDs::presetBrowserShowFolderColumn, false, nullptr);
    style.setProperty (IDs::presetBrowserShowTagColumn, false, nullptr);
    EXPECT_EQ (Access::presetList (*browser).getWidth(), Access::search (*browser).getWidth());
    style.setProperty (IDs::presetBrowserShowTagColumn, true, nullptr);
    // A flex of 0 still gives the presets a share of 0.2 beside the tag column's 1.
    EXPECT_NEAR (Access::presetList (*browser).getWidth(),
                 (Access::search (*browser).getWidth() - 10) * 0.2 / 1.2, 2.0);
}

// An empty style node leaves the metadata area hidden, and setting the property shows it without
// building a new browser.
TEST_F (AppPresetBrowserTest, MetadataAreaShowsOnlyWhenTheStyleAsks)
{
    juce::ValueTree style (IDs::DIALOGSTYLES);
    makeBrowser (style);
    EXPECT_FALSE (Access::status (*browser).isVisible());
    EXPECT_FALSE (Access::nameBox (*browser).isVisible());

    style.setProperty (IDs::presetBrowserShowMetadataEditor, true, nullptr);
    EXPECT_TRUE (Access::status (*browser).isVisible());
    EXPECT_TRUE (Access::nameBox (*browser).isVisible());
    EXPECT_TRUE (Access::button (*browser, "Save Metadata").isVisible());
    // A visible box could still have no size, so this proves that the layout ran again as well.
    EXPECT_GT (Access::nameBox (*browser).getHeight(), 0);
}

// A press on the dimmed area around the panel hides the browser and calls onClose once.
TEST_F (AppPresetBrowserTest, AnOutsideClickHidesAndAPanelClickDoesNot)
{
    makeBrowser();
    int closed = 0;
    browser->onClose = [&closed] { ++closed; };
    browser->setVisible (true);

    const auto panel = Access::panel (*browser);
    // Calls the handler directly with a point 60 below the panel's centre, so no child control
    // takes the press.
    browser->mouseDown (pressAt (*browser, panel.getCentre().toFloat() + juce::Point<float> (0, 60)));
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (closed, 0);

    // The panel starts at x = 50 in a browser 1000 wide, so x = 5 lies outside it.
    browser->mouseDown (pressAt (*browser, { 5.0f, 5.0f }));
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (closed, 1);
}

// Checks by pixels that the browser listens to the style node it took from the project.
TEST_F (AppPresetBrowserTest, AStyleEditRepaintsFromTheProjectNode)
{
    makeBrowser();
    auto styles = project.getChildWithName (IDs::DIALOGSTYLES);
    ASSERT_TRUE (styles.isValid()); // made beside the instrument for a browser given none

    // This point lies left of the panel, so the pixel shows the overlay by itself.
    const juce::Point<int> overlay (5, 5);
    // The snapshot starts transparent, so the default overlay keeps its alpha of 0.7 over black.
    EXPECT_EQ (browser->createComponentSnapshot (browser->getLocalBounds()).getPixelAt (overlay.x, overlay.y),
               juce::Colour (0xff000000).withAlpha (0.7f));

    // The colour is stored as hexadecimal text with alpha first, so "ff0000ff" is opaque blue.
    styles.setProperty (IDs::presetBrowserOverlayColor, "ff0000ff", nullptr);
    styles.setProperty (IDs::presetBrowserOverlayOpacity, 1.0, nullptr);
    EXPECT_EQ (browser->createComponentSnapshot (browser->getLocalBounds()).getPixelAt (overlay.x, overlay.y),
               juce::Colour (0xff0000ff));
}

// Typed names are trimmed before storing. An empty name or "ALL" becomes a unique default name, a
// cancelled prompt stores nothing, and a name with '|' is refused because that character separates
// the stored entries.
TEST_F (AppPresetBrowserTest, NewCategoriesAndFoldersAreAskedForAndStored)
{
    struct Case
    {
        const char* button;
        juce::String storedBefore, typed;
        bool ok;
        juce::String categoriesAfter, foldersAfter;
    };

    // With "New Category" already stored, typing "ALL" has to find the next free default name, so
    // the list becomes "New Category|New Category 2".
    const Case cases[] = {
        { "New Category", "", "Pads", true, "Pads", "" },
        { "New Category", "New Category", "ALL", true, "New Category|New Category 2", "" },
        { "New Category", "", "  ", true, "New Category", "" },
        { "New Category", "", "Drums|Loops", true, "", "" },
        { "New Category", "", "Pads", false, "", "" },
        { "New Folder", "", " Soft ", true, "", "Soft" },
        { "New Folder", "", "", true, "", "New Folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " '" + c.typed + "'");
        SetUp();
        instrument().setProperty ("userPresetCategories", c.storedBefore, nullptr);
        instrument().setProperty ("userPresetFolders", "", nullptr);
        FakeAppDialogs dialogs;
        makeBrowser().setDialogs (&dialogs);

        // The click just records the request; storing happens in the continuation that answerText
        // runs.
        Access::button (*browser, c.button).onClick();
        ASSERT_EQ (dialogs.textRequests.size(), 1u);
        EXPECT_EQ (dialogs.textRequests[0].okButtonText, "Create");
        EXPECT_EQ (dialogs.textRequests[0].icon, juce::MessageBoxIconType::NoIcon);
        ASSERT_TRUE (dialogs.answerText (c.ok, c.typed));

        EXPECT_EQ (instrument()["userPresetCategories"].toString(), c.categoriesAfter);
        EXPECT_EQ (instrument()["userPresetFolders"].toString(), c.foldersAfter);
        // The refusal message names the '|' character, so the status contains one exactly when the
        // typed text did.
        EXPECT_EQ (Access::status (*browser).getText().containsChar ('|'), c.typed.containsChar ('|'));
    }
}

// A category with no presets must survive the refresh after its creation, or the next new preset
// would land back in Synths.
TEST_F (AppPresetBrowserTest, ANewCategoryStaysChosenSoTheNextPresetLandsInIt)
{
    juce::ValueTree style (IDs::DIALOGSTYLES);
    style.setProperty (IDs::presetBrowserShowMetadataEditor, true, nullptr);
    addPresets ({ { "Lead", "Synths", "Leads", {} } });
    parameters.setSelectedPresetIndex (0);
    FakeAppDialogs dialogs;
    makeBrowser (style).setDialogs (&dialogs);

    Access::button (*browser, "New Category").onClick();
    ASSERT_TRUE (dialogs.answerText (true, "Pads"));
    EXPECT_EQ (Access::category (*browser), "Pads");
    // The list's highlighted row has to agree with the stored choice, since the index was rebuilt
    // with one more row.
    EXPECT_EQ (Access::categoryList (*browser).getSelectedRow(),
               Access::categories (*browser).indexOf ("Pads"));

    Access::button (*browser, "New Preset").onClick();
    const auto& created = parameters.getPresets().back()->getState();
    EXPECT_EQ (created[IDs::presetCategory].toString(), "Pads");
    // Pads has no folders of its own yet, so the preset goes to General and not to Leads, the
    // folder shown before.
    EXPECT_EQ (created[IDs::presetFolder].toString(), "General");
    EXPECT_EQ (Access::categoryBox (*browser).getText(), "Pads");

    // A new folder is listed under "ALL" only; chosen there, it stays chosen.
    chooseCategory ("ALL");
    Access::button (*browser, "New Folder").onClick();
    ASSERT_TRUE (dialogs.answerText (true, "Soft"));
    EXPECT_EQ (Access::folder (*browser), "Soft");
    EXPECT_EQ (Access::folderList (*browser).getSelectedRow(), Access::folders (*browser).indexOf ("Soft"));
}

// A double click opens four fields filled from the preset; the tree changes when the answer is
// Save and the preset still exists.
TEST_F (AppPresetBrowserTest, TheEditWindowOfADoubleClickedRowWritesOnlyOnSave)
{
    addPresets ({ { "Lead", "Synths", "Leads", "Bright;warm" }, { "Bass", {}, {}, {} } });
    parameters.setSelectedPresetIndex (0);

    // removeFirst deletes the edited preset while the window is open. A null nameAfter marks that
    // case, where no edited preset is left to check.
    struct Case
    {
        const char* what;
        int row;
        bool ok;
        juce::StringArray typed;
        bool removeFirst;
        const char* nameAfter;
        const char* categoryAfter;
    };
    // " Lead 2 " is trimmed to "Lead 2" and an empty folder becomes General. An empty name gives
    // plain "New Preset", since no other preset holds it here.
    const Case cases[] = {
        { "save", 0, true, { " Lead 2 ", "Keys", "", " soft " }, false, "Lead 2", "Keys" },
        { "cancel", 0, false, {}, false, "Lead", "Synths" },
        { "empty name", 0, true, { "", "ALL", "Pads", "" }, false, "New Preset", "USER" },
        { "preset gone meanwhile", 0, true, { "X", "Y", "Z", "" }, true, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        addPresets ({ { "Lead", "Synths", "Leads", "Bright;warm" }, { "Bass", {}, {}, {} } });
        parameters.setSelectedPresetIndex (0);
        FakeAppDialogs dialogs;
        makeBrowser().setDialogs (&dialogs);
        // The selected preset's category, folder and first tag filter the list, so row 0 is Lead
        // and Bass is not shown.
        ASSERT_EQ (shownNames(), juce::StringArray ("Lead"));

        auto& list = Access::presetList (*browser);
        list.getModel()->listBoxItemDoubleClicked (5, pressAt (*browser, {})); // outside the rows
        EXPECT_TRUE (dialogs.textFieldsRequests.empty());

        list.getModel()->listBoxItemDoubleClicked (c.row, pressAt (*browser, {}));
        ASSERT_EQ (dialogs.textFieldsRequests.size(), 1u);
        const auto& request = dialogs.textFieldsRequests[0];
        EXPECT_EQ (request.title, "Edit Preset");
        EXPECT_EQ (request.message, "Edit preset metadata");
        EXPECT_EQ (request.okButtonText, "Save");
        ASSERT_EQ (request.fields.size(), 4u);
        // The fields show the stored text as it is: "Bright;warm" keeps its capital and its
        // separator, unlike the tag list.
        const std::pair<const char*, const char*> fields[] = { { "Preset Name:", "Lead" },
                                                               { "Category:", "Synths" },
                                                               { "Folder:", "Leads" },
                                                               { "Tags:", "Bright;warm" } };
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (request.fields[i].label, fields[i].first);
            EXPECT_EQ (request.fields[i].text, fields[i].second);
        }

        // After the first removal Bass moves to index 0. An answer applied by index would then
        // rename Bass to "X", so the window has to remember the preset and not its position.
        if (c.removeFirst)
        {
            parameters.setSelectedPresetIndex (0);
            parameters.removeSelectedPreset();
            parameters.removeSelectedPreset(); // the last preset stays
        }

        ASSERT_TRUE (dialogs.answerTexts (c.ok, c.typed));

        if (c.nameAfter == nullptr)
        {
            EXPECT_EQ (parameters.getNumPresets(), 1);
            EXPECT_EQ (parameters.getPresets()[0]->getPresetName(), "Bass"); // untouched
            continue;
        }

        // For the cancelled case this confirms that the old name and category are still there.
        const auto& lead = parameters.getPresets()[0]->getState();
        EXPECT_EQ (parameters.getPresets()[0]->getPresetName(), c.nameAfter);
        EXPECT_EQ (lead[IDs::presetCategory].toString(), c.categoryAfter);
        if (c.ok)
        {
            EXPECT_EQ (lead[IDs::presetFolder].toString(),
                       c.typed[2].isEmpty() ? "General" : c.typed[2].trim());
        }
    }
}
