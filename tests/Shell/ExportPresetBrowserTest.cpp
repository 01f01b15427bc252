/*
 * Runs the preset browser against real files in the tests' own home folder. The fixture builds a
 * processor, an empty preset root and a browser; a test then writes preset files, opens or rescans
 * the browser so that it finds them, and works its lists, fields and buttons through the access
 * struct. Results are read from the rows, from the files on disk and from two callbacks, one for
 * loaded presets and one for list changes. Selections go from category to folder to preset, as
 * each list depends on the one before. Snapshots of the folders show that files which should stay
 * alone do. The last two tests use the browser that a GUIRenderer owns instead of the fixture's.
 */
#include "ExportPresetBrowser.h"
#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "Parameters/SafeReaders.h"
#include "PluginExpansionBrowser.h"
#include "PresetMetadata.h"
#include "ShellFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

/** The browser's lists and fields as the tests see them. */
struct ExportPresetBrowserTestAccess
{
    using B = ExportPresetBrowser;
    static juce::ListBox& categories (B& b) { return *b.categoryList; }
    static juce::ListBox& folders (B& b) { return *b.folderList; }
    static juce::ListBox& tags (B& b) { return *b.tagList; }
    static juce::ListBox& presets (B& b) { return *b.presetList; }
    // Rows come back as copies, so after a selection, a filter or a rescan a test has to ask again
    // to see the new ones.
    static juce::StringArray categoryRows (B& b) { return b.categoryModel->rows; }
    static juce::StringArray folderRows (B& b) { return b.folderModel->rows; }
    static juce::StringArray tagRows (B& b) { return b.tagModel->rows; }
    static juce::StringArray presetRows (B& b) { return b.presetModel->rows; }
    static juce::TextEditor& search (B& b) { return b.searchField; }
    static juce::TextEditor& tagFilter (B& b) { return b.tagFilterField; }
    static juce::TextEditor& name (B& b) { return b.nameField; }
    static juce::TextEditor& category (B& b) { return b.categoryField; }
    static juce::TextEditor& folder (B& b) { return b.folderField; }
    static juce::TextEditor& tagsField (B& b) { return b.tagsField; }
    static juce::String status (B& b) { return b.statusLabel.getText(); }
    static juce::ToggleButton& favourite (B& b) { return b.favouriteToggle; }
    static juce::ComboBox& rating (B& b) { return b.ratingBox; }
    // Finds a button by its caption. An unknown caption falls back to the close button, which is
    // why the fixture's click compares the caption before it presses.
    static juce::TextButton& button (B& b, const juce::String& text)
    {
        for (auto* button :
             { &b.newPresetButton, &b.saveButton, &b.newCategoryButton, &b.newFolderButton, &b.clearTagButton,
               &b.saveMetadataButton, &b.deletePresetButton, &b.closeButton })
            if (button->getButtonText() == text)
                return *button;
        return b.closeButton;
    }
    static int selectedPresetIndex (B& b) { return b.selectedPresetIndex; }
    // Uses the index as it stands, so ask only while a preset is selected; with nothing selected
    // the index is -1.
    static juce::File selectedFile (B& b) { return b.presetFiles[b.selectedPresetIndex]; }
    static juce::String selectedCategory (B& b) { return b.selectedCategory; }
    static juce::String selectedFolder (B& b) { return b.selectedFolder; }
    static juce::String selectedTag (B& b) { return b.selectedTag; }
    static int numPresetFiles (B& b) { return b.presetFiles.size(); }
    static float overlayOpacity (B& b) { return b.overlayOpacity; }
};

namespace
{
using BrowserAccess = ExportPresetBrowserTestAccess;

// Joins the rows into one string, so a single comparison covers count, order and text, and a
// failure prints both lists in readable form.
std::string browserRows (const juce::StringArray& rows) { return rows.joinIntoString ("|").toStdString(); }

// A file that is missing or does not parse gives an invalid tree. Its properties read as void, so
// the calling test fails on the value it expected instead of crashing.
juce::ValueTree browserReadTree (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::File exportPresetBrowserTrash()
{
    return TestSupport::testHome().getChildFile (".local/share/Trash/files");
}

/** Every file and folder below a folder, with the bytes of each file. */
std::map<juce::String, std::string> browserSnapshotBelow (const juce::File& folder)
{
    // The map is ordered by path, so two snapshots compare equal whatever order the file system
    // lists entries in. Folders are entered with a marker, so an empty folder that appears or
    // vanishes makes a difference too.
    std::map<juce::String, std::string> entries;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries[entry.getFile().getFullPathName()] =
            entry.isDirectory() ? std::string ("<dir>") : TestSupport::fileBytes (entry.getFile());
    return entries;
}

/** Every entry in the test home but the root's and the trash's. */
std::map<juce::String, std::string> browserSnapshotOutside (const juce::File& root)
{
    // Taken before and after an action, this shows whether a name such as "../x" or "~" led to a
    // write outside the preset root. The trash is left out because moving a preset there is
    // expected.
    auto entries = browserSnapshotBelow (TestSupport::testHome());
    const auto trash = exportPresetBrowserTrash().getParentDirectory();
    for (auto it = entries.begin(); it != entries.end();)
    {
        const juce::File file (it->first);
        // The logs may grow while a test runs.
        const bool skipped = file == root || file.isAChildOf (root) || file == trash ||
                             file.isAChildOf (trash) || file.getParentDirectory().getFileName() == "Logs";
        // erase returns the entry after the removed one, which keeps the loop valid while the map
        // shrinks.
        it = skipped ? entries.erase (it) : std::next (it);
    }
    return entries;
}

/** A processor playing the built-in "Lead" preset, an empty preset root and a browser over both. */
class ExportPresetBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree presets ("PRESETS");
        juce::ValueTree lead ("PRESET");
        lead.setProperty ("presetName", "Lead", nullptr);
        lead.setProperty ("attack", 0.25f, nullptr);
        presets.appendChild (lead, nullptr);
        instrument.appendChild (presets, nullptr);
        // Written before the processor is made, so the instrument is in place when the processor
        // starts.
        resources.writeInstrument (instrument);

        processor = std::make_unique<ExportedPluginProcessor>();
        root = processor->getUserPresetsFolder();
        // A failed assertion leaves SetUp here, before the deletion below is reached with a path
        // that is not a folder.
        ASSERT_TRUE (root.isDirectory());
        // The root lies in the tests' own home; it starts empty.
        ASSERT_TRUE (SafeReaders::deleteRecursively (root));
        // The trash is emptied and made again, so a file found there later was put there by the
        // running test.
        exportPresetBrowserTrash().getParentDirectory().deleteRecursively();
        exportPresetBrowserTrash().createDirectory();

        browser = std::make_unique<ExportPresetBrowser> (*processor);
        browser->setSize (1000, 800);
        // The handlers record into the fixture, so a test can check what was reported and how
        // often. They belong to this browser; one made by a renderer does not report here.
        browser->onPresetLoaded = [this] (const juce::String& name) { loaded.add (name); };
        browser->onPresetListChanged = [this] { ++listChanges; };
    }

    void TearDown() override
    {
        // The browser was built on a reference to the processor, so it goes first.
        browser.reset();
        processor.reset();
        SafeReaders::deleteRecursively (root);
        exportPresetBrowserTrash().getParentDirectory().deleteRecursively();
    }

    /** A preset file with the given metadata (each property only when given). */
    juce::File writePreset (const juce::String& relativePath, const juce::String& name,
                            const juce::String& tags = {}, bool favourite = false, int rating = 0)
    {
        // Properties left at their defaults are not written, so tests can also cover files without
        // a name, tags, favourite flag or rating.
        juce::ValueTree preset ("PRESET");
        if (name.isNotEmpty())
            preset.setProperty ("presetName", name, nullptr);
        if (tags.isNotEmpty())
            preset.setProperty ("presetTags", tags, nullptr);
        if (favourite)
            preset.setProperty ("presetFavorite", true, nullptr);
        if (rating != 0)
            preset.setProperty ("presetRating", rating, nullptr);
        // Differs from the 0.25 of the built-in "Lead", so a test can tell whether a file holds
        // its own sound or the processor's.
        preset.setProperty ("attack", 0.5f, nullptr);

        // The relative path decides the category and folder the preset is listed under. Missing
        // folders are made first so that the file can be written.
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (preset.createXml()->writeTo (file));
        return file;
    }

    void open (const juce::String& name = {}) { browser->showBrowser (name); }

    void selectCategory (const juce::String& category)
    {
        // indexOf gives -1 for a missing row. The assertion then leaves this helper but not the
        // calling test, which carries on with the old selection and reports further failures.
        const auto row = BrowserAccess::categoryRows (*browser).indexOf (category);
        ASSERT_GE (row, 0) << category;
        BrowserAccess::categories (*browser).selectRow (row);
    }

    void selectFolder (const juce::String& folder)
    {
        const auto row = BrowserAccess::folderRows (*browser).indexOf (folder);
        ASSERT_GE (row, 0) << folder;
        BrowserAccess::folders (*browser).selectRow (row);
    }

    juce::StringArray presetsIn (const juce::String& category, const juce::String& folder)
    {
        // The category has to come first: choosing it rebuilds the folder rows in which the next
        // call looks up its row.
        selectCategory (category);
        selectFolder (folder);
        return BrowserAccess::presetRows (*browser);
    }

    void selectPresetRow (const juce::String& name)
    {
        const auto row = BrowserAccess::presetRows (*browser).indexOf (name);
        ASSERT_GE (row, 0) << name;
        BrowserAccess::presets (*browser).selectRow (row);
    }

    void click (const juce::String& buttonText)
    {
        // Calls the handler directly instead of sending a mouse click, so its work is done when
        // this returns and no messages need pumping.
        auto& button = BrowserAccess::button (*browser, buttonText);
        ASSERT_EQ (button.getButtonText(), buttonText);
        button.onClick();
    }

    // The first of these members, so it is destroyed after them, and being a member it exists
    // before SetUp writes the instrument into it.
    ShellFixtures::ScopedResources resources{ "preset-browser-bundle" };
    std::unique_ptr<ExportedPluginProcessor> processor;
    std::unique_ptr<ExportPresetBrowser> browser;
    juce::File root;
    juce::StringArray loaded;
    int listChanges = 0;
};
} // namespace

//==============================================================================
TEST_F (ExportPresetBrowserTest, AnEmptyRootShowsTheThreeFixedCategories)
{
    // Goes further than the fixture's empty root: the folder itself is missing when the browser
    // opens.
    root.deleteRecursively();
    open();

    EXPECT_TRUE (root.isDirectory()); // the rescan makes it again
    EXPECT_EQ (browserRows (BrowserAccess::categoryRows (*browser)),
               browserRows ({ "ALL", "FAVORITES", "USER" }));
    EXPECT_EQ (BrowserAccess::categories (*browser).getSelectedRow(), 0);
    EXPECT_EQ (browserRows (BrowserAccess::folderRows (*browser)), browserRows ({ "General" }));
    EXPECT_TRUE (BrowserAccess::presetRows (*browser).isEmpty());
    EXPECT_TRUE (BrowserAccess::tagRows (*browser).isEmpty());
    EXPECT_EQ (BrowserAccess::status (*browser), "No preset selected");
    EXPECT_TRUE (browser->isVisible());
}

TEST_F (ExportPresetBrowserTest, PresetsAreListedByWhereTheyLieBelowTheRoot)
{
    writePreset ("Bass/Deep/deep.preset", "Deep One");
    writePreset ("rootfile.preset", "At Root");
    writePreset ("Bass/bassfile.preset", "Plain Bass");
    root.getChildFile ("Pads").createDirectory();
    writePreset ("A/B/C/far.preset", "Far Away");
    writePreset ("Old.v1/old.preset", "Old One");
    writePreset ("Keys/Soft/unnamed.xml", {});
    writePreset ("Keys/Expansion.XML", "Not A Preset");
    writePreset ("Keys/Soft/expansion.xml", "Not One Either");
    root.getChildFile ("Keys/Soft/broken.preset").replaceWithText ("<PRESET presetName=");
    open();

    // Nine files are written and seven count: both expansion.xml files are left out whatever the
    // case of their names, while the broken preset and the one without a name stay in.
    EXPECT_EQ (BrowserAccess::numPresetFiles (*browser), 7);

    const auto categories = BrowserAccess::categoryRows (*browser);
    for (auto* category : { "ALL", "FAVORITES", "USER", "A", "Bass", "Keys", "Pads", "Old.v1" })
        EXPECT_TRUE (categories.contains (category)) << category;
    EXPECT_EQ (categories.indexOf ("ALL"), 0);
    EXPECT_EQ (categories.indexOf ("FAVORITES"), 1);
    EXPECT_EQ (categories.indexOf ("USER"), 2);

    struct Case
    {
        const char* category;
        const char* folder;
        juce::StringArray names;
    };

    // One folder below the root is the category and the next is the folder. A file directly in the
    // root goes to USER and one directly in a category to General. A/B/C/far.preset lies too deep
    // for this and is listed under USER with its nearest folder, C.
    const Case cases[] = {
        { "Bass", "Deep", { "Deep One" } },
        { "ALL", "Deep", { "Deep One" } },
        { "USER", "General", { "At Root" } },
        { "Bass", "General", { "Plain Bass" } },
        { "Pads", "General", {} },
        // Four levels deep: USER, under the folder it lies in.
        { "USER", "C", { "Far Away" } },
        { "Old.v1", "General", { "Old One" } },
        // No presetName, or no parse: the file name.
        { "Keys", "Soft", { "broken", "unnamed" } },
    };

    for (const auto& c : cases)
    {
        auto rows = presetsIn (c.category, c.folder);
        // Sorted because this test is about which presets are listed, not their order. The
        // expected names are written in sorted order.
        rows.sort (false);
        EXPECT_EQ (browserRows (rows), browserRows (c.names)) << c.category << " / " << c.folder;
    }

    selectCategory ("Pads");
    EXPECT_EQ (browserRows (BrowserAccess::folderRows (*browser)), browserRows ({ "General" }));
    // B is the sole folder here: nothing lies directly in A, so there is no General, and C is one
    // level too deep. Pads has no folders at all and so falls back to General.
    selectCategory ("A");
    EXPECT_EQ (browserRows (BrowserAccess::folderRows (*browser)), browserRows ({ "B" }));

    // A folder with a dot is no category or folder of its own, but the presets in it are listed.
    selectCategory ("ALL");
    const auto allFolders = BrowserAccess::folderRows (*browser);
    for (auto* folder : { "General", "Deep", "B", "C", "Soft" })
        EXPECT_TRUE (allFolders.contains (folder)) << folder;
}

TEST_F (ExportPresetBrowserTest, AFavouriteIsListedInGeneralAndUnderItsOwnFolder)
{
    writePreset ("USER/General/fav.preset", "Fav General", {}, true);
    writePreset ("Bass/Deep/favdeep.preset", "Fav Deep", {}, true, 9);
    writePreset ("Bass/Deep/plain.preset", "Plain");
    open();

    selectCategory ("FAVORITES");
    EXPECT_EQ (browserRows (BrowserAccess::folderRows (*browser)), browserRows ({ "General", "Deep" }));

    // Under FAVORITES the General folder gathers the favourites of other folders as well, so "Fav
    // Deep" appears both here and under Deep. The unflagged "Plain" appears in neither.
    auto general = presetsIn ("FAVORITES", "General");
    general.sort (false);
    EXPECT_EQ (browserRows (general), browserRows ({ "Fav Deep", "Fav General" }));
    EXPECT_EQ (browserRows (presetsIn ("FAVORITES", "Deep")), browserRows ({ "Fav Deep" }));

    // A rating above 5 reads as 5; the details show the flags without saving anything.
    const auto before = browserSnapshotBelow (root);
    selectPresetRow ("Fav Deep");
    EXPECT_TRUE (BrowserAccess::favourite (*browser).getToggleState());
    // A rating's item id is the rating plus 1, so the stored 9, held at 5, selects id 6.
    EXPECT_EQ (BrowserAccess::rating (*browser).getSelectedId(), 6);
    // The status shows the file name without its extension, while the list row shows the stored
    // presetName.
    EXPECT_EQ (BrowserAccess::status (*browser), "Selected: favdeep");
    // Filling the toggle and the rating box from the file must not count as an edit, or looking at
    // a preset would rewrite it.
    EXPECT_EQ (browserSnapshotBelow (root), before);
    EXPECT_EQ (listChanges, 0);
}

TEST_F (ExportPresetBrowserTest, SearchAndTagsFilterThePresetList)
{
    writePreset ("Bass/General/a.preset", "Deep BASS");
    writePreset ("Bass/General/b.preset", "Round", "Bass, sub");
    writePreset ("Bass/General/c.preset", "Pad One", "Pad; Warm|pad");
    writePreset ("Bass/General/d.preset", "Quoted", "\"a,b\", c");
    open();
    selectCategory ("Bass");

    // Tags are lowercased, sorted and listed once each. Quotes protect a separator, so "a,b" stays
    // one tag and keeps its quotes. "Deep BASS" adds nothing here because it has the word in its
    // name and no tags.
    EXPECT_EQ (browserRows (BrowserAccess::tagRows (*browser)),
               browserRows ({ "\"a,b\"", "bass", "c", "pad", "sub", "warm" }));

    struct Case
    {
        const char* search;
        juce::StringArray names;
    };

    // The search ignores case and outer spaces and looks at names and tags: "bass" finds "Deep
    // BASS" by its name and "Round" by its tag, and "WARM" finds "Pad One" by a tag alone.
    const Case cases[] = {
        { "bass", { "Deep BASS", "Round" } },
        { "  bass  ", { "Deep BASS", "Round" } },
        { "WARM", { "Pad One" } },
        { "", { "Deep BASS", "Round", "Pad One", "Quoted" } },
        { "nothing", {} },
    };

    for (const auto& c : cases)
    {
        BrowserAccess::search (*browser).setText (c.search, true);
        // The field reports its change asynchronously.
        TestSupport::pumpUntil (
            [&] { return browserRows (BrowserAccess::presetRows (*browser)) == browserRows (c.names); });
        // Checked again after the wait, so a wait that ends without the expected rows fails the
        // test and prints what was listed.
        EXPECT_EQ (browserRows (BrowserAccess::presetRows (*browser)), browserRows (c.names)) << c.search;
    }

    BrowserAccess::search (*browser).setText ({}, true);
    // Trimmed and compared without case, so this keeps the tags that contain an "a"; "c" and "sub"
    // drop out.
    BrowserAccess::tagFilter (*browser).setText (" A ", true);
    TestSupport::pumpUntil (
        [&]
        {
            return browserRows (BrowserAccess::tagRows (*browser)) ==
                   browserRows ({ "\"a,b\"", "bass", "pad", "warm" });
        });
    EXPECT_EQ (browserRows (BrowserAccess::tagRows (*browser)),
               browserRows ({ "\"a,b\"", "bass", "pad", "warm" }));

    BrowserAccess::tags (*browser).selectRow (BrowserAccess::tagRows (*browser).indexOf ("pad"));
    EXPECT_EQ (browserRows (BrowserAccess::presetRows (*browser)), browserRows ({ "Pad One" }));

    // The only preset with the tag loses it: the list stays empty until the tag is cleared.
    writePreset ("Bass/General/c.preset", "Pad One", "warm");
    browser->rescanPresets();
    EXPECT_EQ (BrowserAccess::selectedTag (*browser), "pad");
    EXPECT_TRUE (BrowserAccess::presetRows (*browser).isEmpty());
    // The tag is still in force although it has no row to highlight, which is why the preset list
    // is empty while nothing looks selected.
    EXPECT_EQ (BrowserAccess::tags (*browser).getSelectedRow(), -1);

    click ("Clear Tag");
    EXPECT_EQ (BrowserAccess::presetRows (*browser).size(), 4);
}

TEST_F (ExportPresetBrowserTest, OpeningSelectsTheActivePresetsOwnFileBeforeItsName)
{
    // Both files carry the same preset name and file name, so the folder is the one thing that
    // tells them apart.
    const auto first = writePreset ("A/General/Same.preset", "Same");
    const auto second = writePreset ("B/General/Same.preset", "Same");

    open ("Nobody");
    EXPECT_EQ (BrowserAccess::selectedPresetIndex (*browser), -1);
    EXPECT_EQ (BrowserAccess::status (*browser), "No preset selected");

    open ("Same");
    // No user file has been loaded yet, so the name decides and the first match, in category A, is
    // taken.
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), first);

    // From here on the working preset knows its source file, and opening selects that file
    // although "Same" matches the one in A too.
    processor->loadUserPresetFile (second);
    open ("Same");
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), second);
    EXPECT_EQ (BrowserAccess::category (*browser).getText(), "B");

    // Save writes the loaded preset's own file and leaves its namesake alone.
    const auto firstBytes = TestSupport::fileBytes (first);
    click ("Save");
    EXPECT_EQ (TestSupport::fileBytes (first), firstBytes);
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (browserReadTree (second)["presetCategory"].toString(), "B");
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), second);
    EXPECT_EQ (listChanges, 1);
}

TEST_F (ExportPresetBrowserTest, ClickingAPresetLoadsItAndKeepsTheBrowserOpen)
{
    const auto file = writePreset ("Bass/Deep/deep.preset", "Deep One");
    const auto gone = writePreset ("Bass/Deep/gone.preset", "Gone");
    open();
    selectCategory ("Bass");
    selectFolder ("Deep");

    auto& list = BrowserAccess::presets (*browser);
    const auto row = BrowserAccess::presetRows (*browser).indexOf ("Deep One");
    auto* rowComponent =
        list.getViewport()->getViewedComponent()->getComponentAt (5, row * list.getRowHeight() + 5);
    ASSERT_NE (rowComponent, nullptr);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  rowComponent, rowComponent, now, { 5.0f, 5.0f }, now, 1, false);
    rowComponent->mouseDown (press);

    EXPECT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), file.getFullPathName());
    EXPECT_EQ (processor->getWorkingPreset()["presetSource"].toString(), "USER");
    // The callback receives the file name without extension, "deep", and not the preset name "Deep
    // One".
    EXPECT_EQ (browserRows (loaded), browserRows ({ "deep" }));
    EXPECT_EQ (BrowserAccess::status (*browser), "Selected: deep");
    EXPECT_TRUE (browser->isVisible());

    // A file gone since the rescan: nothing is loaded and nobody is told.
    ASSERT_TRUE (gone.deleteFile());
    // The row is still listed because nothing has rescanned since the file was deleted. 99 is past
    // the end of the list and must be ignored in the same way.
    browser->loadPresetAtRow (BrowserAccess::presetRows (*browser).indexOf ("Gone"));
    browser->loadPresetAtRow (99);
    EXPECT_EQ (processor->getWorkingPreset()["presetSourceFile"].toString(), file.getFullPathName());
    EXPECT_EQ (loaded.size(), 1);
}

TEST_F (ExportPresetBrowserTest, ThePanelIsCentredAndAPressOutsideItCloses)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> panel;
    };

    // The panel is at most 1000 x 700, keeps 20 px free on each side and is centred in whole
    // pixels: at 1400 wide it starts at (1400 - 1000) / 2 = 200, at 1041 the half of 41 gives 20.
    // A width of 39 leaves -1 and a height of 40 leaves 0, so both give an empty panel.
    const Case cases[] = {
        { 800, 600, { 20, 20, 760, 560 } },
        { 1400, 1000, { 200, 150, 1000, 700 } },
        { 1041, 741, { 20, 20, 1000, 700 } },
        { 39, 300, {} },
        { 300, 40, {} },
    };

    for (const auto& c : cases)
    {
        browser->setSize (c.width, c.height);
        EXPECT_EQ (browser->getPanelBounds(), c.panel) << c.width << " x " << c.height;

        // The first point lies outside each of these panels and the second in the middle. For an
        // empty panel the centre is 0, 0 and contains nothing, so both presses close the browser.
        for (const auto& point : { juce::Point<int> (2, 2), c.panel.getCentre() })
        {
            // Opened again for each press, because the press before it may have closed the
            // browser.
            open();
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), point.toFloat(),
                                          juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                          0.0f, browser.get(), browser.get(), now, point.toFloat(), now, 1,
                                          false);
            browser->mouseDown (press);
            EXPECT_EQ (browser->isVisible(), ! c.panel.isEmpty() && c.panel.contains (point))
                << c.width << " x " << c.height << " at " << point.toString();
        }
    }
}

TEST_F (ExportPresetBrowserTest, TheStyleColoursTheOverlayPanelAndHeader)
{
    browser->setSize (400, 300);

    juce::ValueTree style ("DIALOGSTYLES");
    style.setProperty ("presetBrowserBackgroundColorStart", "ff1a344e", nullptr);
    style.setProperty ("presetBrowserTextColor", (juce::int64) 0xff00ff00, nullptr);
    style.setProperty ("presetBrowserOverlayOpacity", 0.5, nullptr);
    style.setProperty ("presetBrowserButtonColorNormal", "ff445566", nullptr);
    browser->applyStyle (style, {});

    const auto snapshot = browser->createComponentSnapshot (browser->getLocalBounds());
    // This point is outside the panel and shows the overlay alone: 0.5 * 255 is 127.5, rounded to
    // 128.
    EXPECT_EQ (snapshot.getPixelAt (2, 2).getAlpha(), 128);
    // The header (20 px into the panel at 20, 20) is the background darkened by 0.3.
    EXPECT_EQ (snapshot.getPixelAt (60, 50), juce::Colour (0x14, 0x28, 0x3c));
    EXPECT_EQ (BrowserAccess::search (*browser).findColour (juce::TextEditor::textColourId),
               juce::Colour (0xff00ff00));
    EXPECT_EQ (BrowserAccess::button (*browser, "X").findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xff445566));
    EXPECT_EQ (BrowserAccess::presets (*browser).findColour (juce::ListBox::backgroundColourId),
               juce::Colour (0xff1a344e));

    // A node's opacity sets the dimming and the whole browser's alpha; no style keeps the colours.
    juce::ValueTree node ("ASSETBROWSER");
    node.setProperty ("opacity", 1.7, nullptr);
    browser->applyStyle ({}, node);
    // 1.7 is held at 1.
    EXPECT_FLOAT_EQ (BrowserAccess::overlayOpacity (*browser), 1.0f);
    EXPECT_FLOAT_EQ (browser->getAlpha(), 1.0f);
    node.setProperty ("opacity", 0.25, nullptr);
    browser->applyStyle ({}, node);
    EXPECT_FLOAT_EQ (BrowserAccess::overlayOpacity (*browser), 0.25f);
    // JUCE keeps a component's alpha in eight bits, so 0.25 comes back slightly off and needs a
    // tolerance. The overlay value above is a plain float.
    EXPECT_NEAR (browser->getAlpha(), 0.25f, 0.01f);
    // Still the colour from the first call, although this one was given an invalid style tree.
    EXPECT_EQ (BrowserAccess::search (*browser).findColour (juce::TextEditor::textColourId),
               juce::Colour (0xff00ff00));
}

//==============================================================================
TEST_F (ExportPresetBrowserTest, NewPresetNamesAndPlacesTheFileAndSelectsIt)
{
    const auto bystander = writePreset ("Keep/General/keep.preset", "Keep");
    const auto bystanderBytes = TestSupport::fileBytes (bystander);
    open();

    click ("New Preset");
    const auto first = root.getChildFile ("USER/General/New Preset.preset");
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), first);
    EXPECT_EQ (BrowserAccess::status (*browser), "Selected: New Preset");
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "USER");
    EXPECT_EQ (listChanges, 1);
    // 0.25 is the attack of the built-in "Lead", so the new file holds the sound the processor is
    // playing.
    EXPECT_FLOAT_EQ ((float) browserReadTree (first)["attack"], 0.25f);

    // Creating a preset selects it and fills the name field, so the field is cleared to ask for
    // the default name again. That name is taken by now, and the new file gets a 2.
    BrowserAccess::name (*browser).clear();
    click ("New Preset");
    EXPECT_TRUE (root.getChildFile ("USER/General/New Preset 2.preset").existsAsFile());

    // No name: the search text; no tags: the selected tag. The category and folder fields are not read.
    BrowserAccess::name (*browser).clear();
    BrowserAccess::tagsField (*browser).clear();
    BrowserAccess::category (*browser).setText ("Elsewhere", false);
    BrowserAccess::search (*browser).setText ("  warm ", true);

    // The field reports its change through a posted message; one posted after it marks its delivery.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    click ("New Preset");
    const auto warm = root.getChildFile ("USER/General/warm.preset");
    ASSERT_TRUE (warm.existsAsFile());
    EXPECT_EQ (browserReadTree (warm)["presetName"].toString(), "warm");
    EXPECT_FALSE (root.getChildFile ("Elsewhere").exists());

    EXPECT_EQ (TestSupport::fileBytes (bystander), bystanderBytes);
}

TEST_F (ExportPresetBrowserTest, NamesOfFoldersAreSanitisedAndStayBelowTheRoot)
{
    const auto bystander = writePreset ("Keep/General/keep.preset", "Keep");
    const auto bystanderBytes = TestSupport::fileBytes (bystander);
    // Taken before the first name is tried and compared at the end, so it covers the whole
    // sequence of saves and moves.
    const auto outside = browserSnapshotOutside (root);
    open();

    struct Case
    {
        const char* category;
        const char* folder;
        const char* expectedFolder; // below the root
    };

    // Save writes the loaded sound; each case renames it by its fields.
    const Case cases[] = {
        { "Drums/Perc", " Loops ", "Drums_Perc/Loops" },
        { "../x", "a\\..", "_x/a_" },
    };

    for (const auto& c : cases)
    {
        // Set in each round because a save refreshes the fields from the file it wrote.
        BrowserAccess::name (*browser).setText ("Case", false);
        BrowserAccess::category (*browser).setText (c.category, false);
        BrowserAccess::folder (*browser).setText (c.folder, false);
        click ("Save");
        EXPECT_TRUE (root.getChildFile (c.expectedFolder).getChildFile ("Case.preset").existsAsFile())
            << c.category << " / " << c.folder;
    }

    // Save Metadata on the selected file, with spaces only: USER / General.
    const auto copy = root.getChildFile ("Keep/General/copy.preset");
    // Save Metadata moves the file it works on, so the test uses a copy and leaves the bystander
    // where it is. The browser did not make the copy and needs the rescan to list it.
    ASSERT_TRUE (bystander.copyFileTo (copy));
    browser->rescanPresets();
    selectCategory ("Keep");
    selectPresetRow ("Keep");
    // The copy and its original both show as "Keep", and the row lookup takes the first of them.
    // This stops the test if that is the bystander.
    ASSERT_EQ (BrowserAccess::selectedFile (*browser).getFileName(), "copy.preset");

    BrowserAccess::category (*browser).setText ("   ", false);
    BrowserAccess::folder (*browser).setText ("  ", false);
    BrowserAccess::name (*browser).setText ("Moved", false);
    click ("Save Metadata");
    const auto moved = root.getChildFile ("USER/General/Moved.preset");
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_EQ (browserReadTree (moved)["presetCategory"].toString(), "USER");
    EXPECT_FALSE (copy.exists());

    // "../x" keeps the file below the root.
    selectCategory ("USER");
    selectPresetRow ("Moved");
    BrowserAccess::category (*browser).setText ("../x", false);
    // Only the category field was changed, so the file keeps its folder, General, and its name.
    click ("Save Metadata");
    EXPECT_TRUE (root.getChildFile ("_x/General/Moved.preset").existsAsFile());

    EXPECT_EQ (browserSnapshotOutside (root), outside);
    EXPECT_EQ (TestSupport::fileBytes (bystander), bystanderBytes);
}

TEST_F (ExportPresetBrowserTest, SaveWritesTheLoadedSoundAndMovesItsOwnFile)
{
    const auto bystander = writePreset ("Keep/General/keep.preset", "Keep");
    const auto bystanderBytes = TestSupport::fileBytes (bystander);

    // A built-in preset has no file: Save writes a new one.
    open ("Lead");
    click ("Save");
    const auto lead = root.getChildFile ("USER/General/Lead.preset");
    ASSERT_TRUE (lead.existsAsFile());
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), lead);

    // A loaded user preset saved with another category moves; the old file goes to the trash.
    processor->loadUserPresetFile (lead);
    open ("Lead");
    BrowserAccess::category (*browser).setText ("Leads", false);
    // Changed without notification, because the toggle and the rating box save to the selected
    // file by themselves when they notify. Here Save has to pick up both values; id 4 stands for
    // rating 3.
    BrowserAccess::favourite (*browser).setToggleState (true, juce::dontSendNotification);
    BrowserAccess::rating (*browser).setSelectedId (4, juce::dontSendNotification);
    click ("Save");
    const auto moved = root.getChildFile ("Leads/General/Lead.preset");
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_FALSE (lead.exists());
    EXPECT_TRUE (exportPresetBrowserTrash().getChildFile ("Lead.preset").existsAsFile());
    EXPECT_TRUE ((bool) browserReadTree (moved)["presetFavorite"]);
    EXPECT_EQ ((int) browserReadTree (moved)["presetRating"], 3);
    EXPECT_EQ (BrowserAccess::selectedFile (*browser), moved);
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "Leads");
    EXPECT_EQ (listChanges, 2);

    // A refusal changes nothing and shows why.
    const auto before = browserSnapshotBelow (root);
    // A control character is refused outright, unlike a slash, which would be replaced.
    BrowserAccess::name (*browser).setText (juce::String ("Bad") + juce::String::charToString (1) + "Name",
                                            false);
    click ("Save");
    EXPECT_EQ (browserSnapshotBelow (root), before);
    EXPECT_TRUE (BrowserAccess::status (*browser).contains ("cannot be used"))
        << BrowserAccess::status (*browser);
    // Still the two saves above; the refused one does not report a change.
    EXPECT_EQ (listChanges, 2);

    EXPECT_EQ (TestSupport::fileBytes (bystander), bystanderBytes);
}

TEST_F (ExportPresetBrowserTest, TheFavouriteToggleAndRatingRewriteTheSelectedFile)
{
    const auto bystander = writePreset ("Keep/General/keep.preset", "Keep");
    const auto bystanderBytes = TestSupport::fileBytes (bystander);
    const auto file = writePreset ("Bass/General/old.preset", "Old Name", "sub");
    open();
    selectCategory ("Bass");
    selectPresetRow ("Old Name");

    // Clicking the toggle after editing the name renames the file too; the sound stays.
    BrowserAccess::name (*browser).setText ("New Name", false);
    // triggerClick posts the click instead of running it, so the test has to pump messages. It
    // waits for both halves of the rename, the new file and the removal of the old one.
    BrowserAccess::favourite (*browser).triggerClick();
    TestSupport::pumpUntil (
        [&] { return root.getChildFile ("Bass/General/New Name.preset").existsAsFile() && ! file.exists(); });
    const auto renamed = root.getChildFile ("Bass/General/New Name.preset");
    ASSERT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE ((bool) browserReadTree (renamed)["presetFavorite"]);
    // 0.5 is the file's own attack. The processor plays 0.25, so a rewrite from the working sound
    // would show up here.
    EXPECT_FLOAT_EQ ((float) browserReadTree (renamed)["attack"], 0.5f);
    EXPECT_EQ (browserReadTree (renamed)["presetTags"].toString(), "sub");
    EXPECT_EQ (listChanges, 1);

    // The selection follows the moved file, so the rating goes to it.
    ASSERT_EQ (BrowserAccess::selectedFile (*browser), renamed);
    BrowserAccess::rating (*browser).setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ ((int) browserReadTree (renamed)["presetRating"], 5);
    EXPECT_EQ (listChanges, 2);

    // Refreshing the details saves nothing.
    const auto before = browserSnapshotBelow (root);
    // Moves the selection away and back, so the toggle and rating box are refilled with different
    // values. With their handlers set off by this, the snapshot would differ.
    selectCategory ("Keep");
    selectPresetRow ("Keep");
    selectCategory ("Bass");
    selectPresetRow ("New Name");
    EXPECT_EQ (browserSnapshotBelow (root), before);
    EXPECT_EQ (TestSupport::fileBytes (bystander), bystanderBytes);
}

TEST_F (ExportPresetBrowserTest, DeleteRemovesOnlyTheSelectedFile)
{
    const auto bystander = writePreset ("Keep/General/keep.preset", "Keep");
    const auto file = writePreset ("Bass/General/gone.preset", "Gone");
    open();

    const auto before = browserSnapshotBelow (root);
    // Nothing is selected yet, so the button must leave the files alone and report no change.
    click ("Delete Preset");
    EXPECT_EQ (browserSnapshotBelow (root), before);
    EXPECT_EQ (listChanges, 0);

    selectCategory ("Bass");
    selectPresetRow ("Gone");
    click ("Delete Preset");
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (exportPresetBrowserTrash().getChildFile ("gone.preset").existsAsFile());
    EXPECT_TRUE (bystander.existsAsFile());
    EXPECT_EQ (BrowserAccess::status (*browser), "No preset selected");
    EXPECT_EQ (BrowserAccess::selectedPresetIndex (*browser), -1);
    EXPECT_EQ (listChanges, 1);
    // Selecting the row and deleting its file report one name between them, that of the file
    // without its extension.
    EXPECT_EQ (browserRows (loaded), browserRows ({ "gone" }));
}

TEST_F (ExportPresetBrowserTest, NewCategoryAndNewFolderMakeFoldersAndSelectThem)
{
    open();
    click ("New Category");
    // The second click finds the default name taken and makes "New Category 2" instead of reusing
    // the first folder.
    click ("New Category");
    EXPECT_TRUE (root.getChildFile ("New Category/General").isDirectory());
    EXPECT_TRUE (root.getChildFile ("New Category 2/General").isDirectory());
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "New Category 2");
    // The list's highlighted row and the stored category are separate state and must agree after
    // the rows were rebuilt.
    EXPECT_EQ (BrowserAccess::categories (*browser).getSelectedRow(),
               BrowserAccess::categoryRows (*browser).indexOf ("New Category 2"));
    EXPECT_EQ (BrowserAccess::selectedFolder (*browser), "General");

    BrowserAccess::category (*browser).setText ("Drums/Perc", false);
    click ("New Category");
    EXPECT_TRUE (root.getChildFile ("Drums_Perc/General").isDirectory());

    // A name with a dot is made but not listed until a preset lies in it.
    BrowserAccess::category (*browser).setText ("Pads.old", false);
    click ("New Category");
    EXPECT_TRUE (root.getChildFile ("Pads.old/General").isDirectory());
    EXPECT_FALSE (BrowserAccess::categoryRows (*browser).contains ("Pads.old"));
    // The new category has no row to select, so the selection falls back to ALL.
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "ALL");

    // A name read as a path of its own ("~" is the home folder) is refused; nothing is made.
    const auto home = browserSnapshotOutside (root);
    // "~" has no character the name clean-up replaces, yet JUCE's File reads it as the home
    // folder. It is tried as a category and as a folder, with the category cleared in between so
    // that the second refusal comes from the folder name.
    BrowserAccess::category (*browser).setText ("~", false);
    click ("New Category");
    BrowserAccess::category (*browser).clear();
    BrowserAccess::folder (*browser).setText ("~", false);
    click ("New Folder");
    BrowserAccess::folder (*browser).clear();
    EXPECT_TRUE (BrowserAccess::status (*browser).contains ("cannot be used as a folder name"));
    EXPECT_EQ (browserSnapshotOutside (root), home);
    // This is where the category's General folder would appear if "~" were followed.
    EXPECT_FALSE (TestSupport::testHome().getChildFile ("General").exists());

    // New Folder under ALL goes to USER; ALL lists it and keeps it selected.
    BrowserAccess::category (*browser).clear();
    click ("New Folder");
    EXPECT_TRUE (root.getChildFile ("USER/New Folder").isDirectory());
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "ALL");
    EXPECT_EQ (BrowserAccess::selectedFolder (*browser), "New Folder");

    // Under FAVORITES too, which keeps its General folder.
    selectCategory ("FAVORITES");
    BrowserAccess::folder (*browser).setText ("Mine", false);
    click ("New Folder");
    EXPECT_TRUE (root.getChildFile ("USER/Mine").isDirectory());
    EXPECT_EQ (BrowserAccess::selectedCategory (*browser), "FAVORITES");
    // "Mine" holds no favourite and is not listed under FAVORITES, so the selection stays on
    // General even though the folder was made.
    EXPECT_EQ (BrowserAccess::selectedFolder (*browser), "General");
    // Making folders does not change the list of presets, so nothing is reported.
    EXPECT_EQ (listChanges, 0);
}

//==============================================================================
TEST (ExportPresetBrowserTags, TagTextsSplitAsStored)
{
    struct Case
    {
        const char* text;
        juce::StringArray tags;
    };

    // Commas, semicolons and bars separate tags outside quotes. Tags are lowercased and a repeat
    // is dropped, so "Pad" and "pad" give one, and empty pieces between separators leave nothing.
    const Case cases[] = {
        { "Pad; Warm|pad", { "pad", "warm" } },
        { " , ;|", {} },
        { "\"a,b\";C", { "\"a,b\"", "c" } },
        { "one", { "one" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (browserRows (parsePresetTags (c.text)), browserRows (c.tags)) << c.text;
}

TEST (ExportPresetBrowserNames, SanitisingAndUniqueNames)
{
    struct Case
    {
        const char* text;
        const char* result;
    };

    // Each forbidden character becomes an underscore before outer spaces and dots are removed. The
    // fallback applies when nothing is left, so ".." falls back while "|" has become "_" and
    // stays.
    const Case cases[] = {
        { "  Drums/Perc ", "Drums_Perc" },
        { "a:b*c?d\"e<f>g|h\\i", "a_b_c_d_e_f_g_h_i" },
        { "   ", "Fallback" },
        { "..", "Fallback" },
        { " . ", "Fallback" },
        { "|", "_" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ExportPresetBrowser::sanitisePresetPathName (c.text, "Fallback"), c.result) << c.text;

    // A free name is returned unchanged. Otherwise numbering starts at 2 and takes the first gap,
    // here 3, although 4 is in use.
    EXPECT_EQ (ExportPresetBrowser::makeUniqueName ("New", { "Old" }), "New");
    EXPECT_EQ (ExportPresetBrowser::makeUniqueName ("New", { "New", "New 2", "New 4" }), "New 3");
}

//==============================================================================
/** The renderer on the desktop, so that keys reach the focused field while its timer runs. */
TEST_F (ExportPresetBrowserTest, TypingSurvivesTheRenderersRefresh)
{
    writePreset ("Bass/General/a.preset", "Deep Bass");
    writePreset ("Bass/General/b.preset", "Bright Lead");

    juce::ValueTree gui ("GUI");
    gui.setProperty ("guiW", 1000, nullptr);
    gui.setProperty ("guiH", 800, nullptr);
    // Written before the processor is made again, so the new one finds this layout. The fixture's
    // browser goes in between, because it refers to the processor that is about to be replaced.
    gui.createXml()->writeTo (resources.folder.getChildFile ("GUIState.xml"));
    browser.reset();
    processor = std::make_unique<ExportedPluginProcessor>();

    GUIRenderer renderer (*processor, processor->getGuiState());
    renderer.setBounds (0, 0, 1000, 800);
    juce::Component window;
    window.setBounds (0, 0, 1000, 800);
    window.addAndMakeVisible (renderer);
    window.addToDesktop (0);
    window.setVisible (true);
    TestSupport::pumpMessages (100);

    renderer.togglePresetBrowser (nullptr);
    ExportPresetBrowser* shown = nullptr;
    for (auto* child : renderer.getChildren())
        if (auto* b = dynamic_cast<ExportPresetBrowser*> (child))
            shown = b;
    ASSERT_NE (shown, nullptr);
    ASSERT_TRUE (shown->isShowing());

    // The tests share one display: another test's window can take the window's focus away at any
    // moment. The keys go through the window while it has the focus and to the field itself
    // otherwise; the field's focus is checked only when the window kept the focus all along.
    const auto windowHasFocus = [&window] { return window.getPeer()->isFocused(); };
    // Types one character at a time with a pause after each, so the renderer's timer runs between
    // keys and could disturb the text. Returns whether focus stayed on the field throughout, which
    // tells the caller if a focus check means anything.
    const auto type = [&window, &windowHasFocus] (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();
        auto focusKept = windowHasFocus() && field.hasKeyboardFocus (false);

        for (auto c : text)
        {
            const juce::KeyPress key ((int) c, {}, c);

            // Going through the window's peer tests the real delivery of keys to the focused
            // field. The direct call keeps the text checks valid when another window holds the
            // focus.
            if (windowHasFocus() && field.hasKeyboardFocus (false))
                window.getPeer()->handleKeyPress (key);
            else
                field.keyPressed (key);

            TestSupport::pumpMessages (40); // more than one 33 ms tick between keys
            // Focus that went to another test's window and came back may not return to the field.
            focusKept = focusKept && windowHasFocus() && field.hasKeyboardFocus (false);
        }

        return focusKept;
    };

    auto& search = BrowserAccess::search (*shown);
    const auto searchKeptFocus = type (search, "deep");
    EXPECT_EQ (search.getText(), "deep");

    if (searchKeptFocus)
    {
        EXPECT_TRUE (search.hasKeyboardFocus (false));
    }

    for (auto* category : { "Bass" })
        BrowserAccess::categories (*shown).selectRow (
            BrowserAccess::categoryRows (*shown).indexOf (category));
    // Shows that the typed search still filters after the refreshes: "Bright Lead" is in the same
    // category but does not match "deep".
    EXPECT_EQ (browserRows (BrowserAccess::presetRows (*shown)), browserRows ({ "Deep Bass" }));

    auto& name = BrowserAccess::name (*shown);
    const auto nameKeptFocus = type (name, "My Pad");
    EXPECT_EQ (name.getText(), "My Pad");

    if (nameKeptFocus)
    {
        EXPECT_TRUE (name.hasKeyboardFocus (false));
    }
    // Typing in the name field must not have reset the search field either.
    EXPECT_EQ (search.getText(), "deep");

    window.removeFromDesktop();
}

TEST_F (ExportPresetBrowserTest, TheRendererOpensItOnThePresetInEffectAndRebuildsAfterAWrite)
{
    const auto file = writePreset ("Bass/Deep/deep.preset", "Deep One");

    juce::ValueTree gui ("GUI");
    gui.setProperty ("guiW", 1000, nullptr);
    gui.setProperty ("guiH", 800, nullptr);
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("w", 40, nullptr);
    knob.setProperty ("h", 40, nullptr);
    gui.appendChild (knob, nullptr);
    gui.createXml()->writeTo (resources.folder.getChildFile ("GUIState.xml"));
    browser.reset();
    processor = std::make_unique<ExportedPluginProcessor>();
    // Loaded before the renderer exists, so opening the browser has a source file to select.
    processor->loadUserPresetFile (file);

    auto renderer = std::make_unique<GUIRenderer> (*processor, processor->getGuiState());
    renderer->setSize (1000, 800);

    ExportPresetBrowser* shown = nullptr;
    // A SafePointer turns null when its component is deleted, which lets the test see that the
    // controls were rebuilt without touching a dead one.
    juce::Component::SafePointer<juce::Component> control;
    for (auto* child : renderer->getChildren())
    {
        // Sorts the renderer's children: with both browsers set aside, what remains is the control
        // built for the knob.
        if (auto* b = dynamic_cast<ExportPresetBrowser*> (child))
            shown = b;
        else if (dynamic_cast<PluginExpansionBrowser*> (child) == nullptr)
            control = child;
    }
    ASSERT_NE (shown, nullptr);
    ASSERT_NE (control.getComponent(), nullptr);
    EXPECT_FALSE (shown->isVisible());
    EXPECT_TRUE (shown->isAlwaysOnTop());

    renderer->togglePresetBrowser (nullptr);
    ASSERT_TRUE (shown->isVisible());
    EXPECT_EQ (BrowserAccess::selectedFile (*shown), file);
    EXPECT_EQ (BrowserAccess::selectedCategory (*shown), "ALL");

    // A new preset file makes the renderer build its controls again; the browser stays open.
    BrowserAccess::button (*shown, "New Preset").onClick();
    // The old knob is gone, so the write reached the renderer and made it rebuild.
    EXPECT_EQ (control.getComponent(), nullptr);
    EXPECT_TRUE (shown->isVisible());

    // A load's follow-up runs later and finds no renderer: nothing happens.
    BrowserAccess::categories (*shown).selectRow (BrowserAccess::categoryRows (*shown).indexOf ("Bass"));
    BrowserAccess::folders (*shown).selectRow (BrowserAccess::folderRows (*shown).indexOf ("Deep"));
    shown->loadPresetAtRow (0);
    // Destroys the renderer, and the browser it owns, while the follow-up is still waiting. The
    // pumping below then delivers it, so "shown" must not be used from here on.
    renderer.reset();
    TestSupport::pumpMessages (50);

    // A second toggle closes it.
    renderer = std::make_unique<GUIRenderer> (*processor, processor->getGuiState());
    // The first call opens the new renderer's browser and the second closes it.
    renderer->togglePresetBrowser (nullptr);
    renderer->togglePresetBrowser (nullptr);
    for (auto* child : renderer->getChildren())
    {
        if (auto* b = dynamic_cast<ExportPresetBrowser*> (child))
        {
            EXPECT_FALSE (b->isVisible());
        }
    }
}
