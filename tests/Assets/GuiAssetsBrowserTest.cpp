/*
 * Checks the assets browser: its images, library, component and font pages, its tabs, and the
 * drags that start from its lists. Most tests open a page, often on small PNG files they have just
 * written, and call its list model or button handlers directly; FakeAppDialogs records choosers,
 * alerts, text prompts and menus until the test answers them. The drag tests instead put the page
 * in a real window and feed mouse events to its peer. Some state outlives a single test: the
 * user's Images folder, the font library's references, the theme and the undo history.
 */
#include "Assets/GuiAssetsBrowser.h"
#include "Assets/AssetDragDescriptions.h"
#include "Assets/ComponentAssetsPage.h"
#include "Assets/ComponentTreeBrowser.h"
#include "Assets/FilmstripBuilderPanel.h"
#include "Assets/FontPage.h"
#include "Assets/GuiAssetFolders.h"
#include "Assets/ImagesBrowserPage.h"
#include "Assets/LibraryBrowserPage.h"
#include "Canvas/GUIView.h"

#include "../App/FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/FontLibrary.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
using ImagesPage = GuiAssetsBrowser::ImagesBrowserPage;

// Replaces any file of that name with a flat 0xff336699 picture, the colour the row painting test
// looks for. The old file is deleted first because juce::FileOutputStream appends to an existing
// one. The stream closes on return, so the file is complete when a page reads it.
void assetsBrowserTestWritePng (const juce::File& file, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colour (0xff336699));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::StringArray assetsBrowserTestNames (const ImagesPage& page)
{
    juce::StringArray names;
    for (const auto& item : page.getItems())
        names.add (item.name);
    return names;
}

// Asks the model for a drag description as a list box would for one selected row. The range is
// half-open, so row 2 becomes { 2, 3 }, and rows such as -1 or one past the end can be passed on
// purpose.
juce::var assetsBrowserTestDescribe (juce::ListBoxModel& model, int row)
{
    juce::SparseSet<int> rows;
    rows.addRange ({ row, row + 1 });
    return model.getDragSourceDescription (rows);
}

// Gives the first row with exactly this name, or -1. Looking rows up by name keeps the tests
// independent of where the sorting puts them.
int assetsBrowserTestRowOf (const ImagesPage& page, const juce::String& name)
{
    const auto& items = page.getItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return (int) i;
    return -1;
}

// Builds a single click at position 0, 0 without movement. Just the component and the modifier
// keys vary, as the handlers under test are called directly and tell left from right by the
// modifiers.
juce::MouseEvent assetsBrowserTestClick (juce::Component& on, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             {},
             mods,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &on,
             &on,
             now,
             {},
             now,
             1,
             false };
}

// The folder is itself called Images because the page shows the root's name in its path label.
// dialogs is a fixture member, so it outlives the pages, which are locals of the tests and are
// given a pointer to it.
struct ImagesBrowserPageTest : ::testing::Test
{
    juce::File root = TestSupport::freshFolder ("images-page/Images");
    FakeAppDialogs dialogs;

    // Call it after the files are in place: the tests expect the page to list what is on disk at
    // this point, and nothing here refreshes it.
    std::unique_ptr<ImagesPage> open()
    {
        auto page = std::make_unique<ImagesPage> (root);
        page->setDialogs (&dialogs);
        page->setBounds (0, 0, 300, 600);
        return page;
    }
};
} // namespace

TEST_F (ImagesBrowserPageTest, ListsFoldersFirstThenPicturesEachSortedIgnoringCase)
{
    root.getChildFile ("zebra").createDirectory();
    root.getChildFile ("Alpha").createDirectory();
    assetsBrowserTestWritePng (root.getChildFile ("b.png"), 10, 20);
    // At 64 by 4096 this one holds 4096 / 64 = 64 square frames, which the drag description below
    // must report.
    assetsBrowserTestWritePng (root.getChildFile ("A.PNG"), 64, 4096);
    root.getChildFile ("notes.txt").replaceWithText ("not a picture");
    root.getChildFile ("broken.jpg").replaceWithText ("not a jpeg either");

    auto page = open();

    EXPECT_EQ (assetsBrowserTestNames (*page),
               juce::StringArray ({ "Alpha", "zebra", "A.PNG", "b.png", "broken.jpg" }));
    const auto& items = page->getItems();
    EXPECT_TRUE (items[0].isFolder);
    EXPECT_FALSE (items[0].thumbnail.isValid());
    EXPECT_EQ (items[2].width, 64);
    EXPECT_EQ (items[2].height, 4096);
    EXPECT_EQ (items[2].thumbnail.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    // A picture that does not decode is listed without a thumbnail or size.
    EXPECT_FALSE (items[4].thumbnail.isValid());
    EXPECT_EQ (items[4].width, 0);

    EXPECT_EQ (page->pathLabel.getText(), "Images");
    EXPECT_FALSE (page->backButton.isEnabled());

    // Folders and rows past the end describe nothing; pictures describe themselves.
    EXPECT_TRUE (assetsBrowserTestDescribe (*page, 0).isVoid());
    EXPECT_TRUE (assetsBrowserTestDescribe (*page, 5).isVoid());
    EXPECT_TRUE (assetsBrowserTestDescribe (*page, -1).isVoid());
    const auto strip = assetsBrowserTestDescribe (*page, 2);
    EXPECT_EQ (strip["assetKind"].toString(), "FilmstripImage");
    EXPECT_EQ ((int) strip["numFrames"], 64);
    // Without a known size there is nothing to divide into frames, so the picture is described as
    // a static image with one frame.
    const auto broken = assetsBrowserTestDescribe (*page, 4);
    EXPECT_EQ (broken["assetKind"].toString(), "StaticImage");
    EXPECT_EQ ((int) broken["numFrames"], 1);
}

TEST_F (ImagesBrowserPageTest, FoldersOpenAndBackStopsAtTheRoot)
{
    assetsBrowserTestWritePng (root.getChildFile ("Knobs/Old/dial.png"), 100, 150);
    auto page = open();

    page->openFolderAt (assetsBrowserTestRowOf (*page, "Knobs"));
    EXPECT_EQ (page->getCurrentFolder(), root.getChildFile ("Knobs"));
    EXPECT_EQ (page->pathLabel.getText(), "Knobs");
    EXPECT_TRUE (page->backButton.isEnabled());

    page->listBoxItemDoubleClicked (
        assetsBrowserTestRowOf (*page, "Old"),
        assetsBrowserTestClick (*page, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    // The label shows the path below the root: one level reads Knobs, two levels are joined with
    // the platform's separator.
    EXPECT_EQ (page->pathLabel.getText(), juce::File::addTrailingSeparator ("Knobs") + "Old");
    const auto dial = assetsBrowserTestDescribe (*page, assetsBrowserTestRowOf (*page, "dial.png"));
    // The picture is 100 wide and 150 high: a square frame of 100 fits once, and the remaining 50
    // pixels make no second frame. The hint is knob although the file lies in Old below Knobs,
    // while the category is the name of the direct parent folder.
    EXPECT_EQ (dial["assetKind"].toString(), "FilmstripImage");
    EXPECT_EQ (dial["componentHint"].toString(), "knob");
    EXPECT_EQ ((int) dial["frameHeight"], 100);
    EXPECT_EQ ((int) dial["numFrames"], 1);
    EXPECT_EQ (dial["category"].toString(), "Old");

    // A picture row opens nothing.
    page->openFolderAt (assetsBrowserTestRowOf (*page, "dial.png"));
    EXPECT_EQ (page->getCurrentFolder(), root.getChildFile ("Knobs/Old"));

    // Two steps climb from Old to Knobs to the root. A further goBack must stay there, since
    // anything above the root is outside the page.
    page->backButton.onClick();
    page->backButton.onClick();
    EXPECT_EQ (page->getCurrentFolder(), root);
    page->goBack();
    EXPECT_EQ (page->getCurrentFolder(), root);
    EXPECT_FALSE (page->backButton.isEnabled());
}

TEST_F (ImagesBrowserPageTest, ImportCopiesUnderFreeNamesIntoTheCurrentFolder)
{
    const auto outside = TestSupport::freshFolder ("images-page-import");
    assetsBrowserTestWritePng (outside.getChildFile ("knob.png"), 8, 8);
    assetsBrowserTestWritePng (outside.getChildFile ("knob1.png"), 8, 8);
    assetsBrowserTestWritePng (root.getChildFile ("knob.png"), 4, 4);
    assetsBrowserTestWritePng (root.getChildFile ("knob1.png"), 4, 4);
    auto page = open();

    // Both names are taken in the target. knob.png becomes knob2.png; knob1 ends in a digit, so an
    // underscore keeps the numbers apart and the file becomes knob1_2.png.
    for (const auto* name : { "knob.png", "knob1.png" })
    {
        page->importButton.onClick();
        ASSERT_TRUE (dialogs.answerChooser (outside.getChildFile (name))) << name;
    }

    EXPECT_EQ (dialogs.requests.back().title, "Import Images");
    EXPECT_EQ (dialogs.requests.back().patterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp");
    EXPECT_EQ (dialogs.requests.back().startFile, root);
    EXPECT_TRUE (root.getChildFile ("knob2.png").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("knob1_2.png").existsAsFile());
    // The page shows them at once, with their own sizes.
    const auto row = assetsBrowserTestRowOf (*page, "knob2.png");
    ASSERT_GE (row, 0);
    // The pictures already there are 4 pixels wide and the imported ones 8, so the width shows
    // which file this row describes.
    EXPECT_EQ (page->getItems()[(size_t) row].width, 8);

    // Cancelling, or a chosen file that is gone, copies nothing.
    const auto before = root.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    page->importButton.onClick();
    ASSERT_TRUE (dialogs.answerChooser ({}));
    page->importButton.onClick();
    ASSERT_TRUE (dialogs.answerChooser (outside.getChildFile ("gone.png")));
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), before);
}

TEST_F (ImagesBrowserPageTest, NewFoldersTakeATrimmedPlainNameInsideTheCurrentFolder)
{
    auto page = open();
    page->folderButton.onClick();
    ASSERT_EQ (dialogs.textRequests.size(), 1u);
    const auto& request = dialogs.textRequests[0];
    EXPECT_EQ (request.title, "New Folder");
    EXPECT_EQ (request.message, "Enter folder name:");
    EXPECT_EQ (request.text, "New Folder");
    EXPECT_EQ (request.editorName, "n");
    EXPECT_EQ (request.editorLabel, "Name:");
    EXPECT_EQ (request.okButtonText, "Create");

    ASSERT_TRUE (dialogs.answerText (true, "  Drums  "));
    EXPECT_TRUE (root.getChildFile ("Drums").isDirectory());
    EXPECT_GE (assetsBrowserTestRowOf (*page, "Drums"), 0);

    // Blanks, Cancel and an existing name change nothing and say nothing.
    for (const auto& [ok, text] :
         { std::pair<bool, const char*>{ true, "   " }, { false, "Cancelled" }, { true, "Drums" } })
    {
        // Three quiet cases: text that trims to nothing, a cancelled prompt with a usable name,
        // and the folder created above.
        page->folderButton.onClick();
        ASSERT_TRUE (dialogs.answerText (ok, text)) << text;
    }
    EXPECT_FALSE (root.getChildFile ("Cancelled").exists());
    EXPECT_TRUE (dialogs.messages.empty());

    // Names that would leave the folder are refused with a message.
    const auto parent = root.getParentDirectory();
    // The parent's entries are counted beforehand, so a folder created through ../Escaped would be
    // noticed.
    const auto parentEntries = parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    // juce::File::getChildFile resolves .. and absolute paths, and on POSIX systems a leading ~,
    // instead of treating them as plain names, so such text could lead out of the current folder.
    // Each entry must add exactly one message and create nothing.
    for (const auto* bad : { "../Escaped", "a/b", "a\\b", ".", "..", "~x", "/tmp/abs" })
    {
        const auto messages = dialogs.messages.size();
        page->folderButton.onClick();
        ASSERT_TRUE (dialogs.answerText (true, bad)) << bad;
        EXPECT_EQ (dialogs.messages.size(), messages + 1) << bad;
    }
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories), parentEntries);
    EXPECT_FALSE (juce::File ("/tmp/abs").exists());
}

TEST_F (ImagesBrowserPageTest, OnlyASubFolderRowCanBeDeleted)
{
    root.getChildFile ("Old/inner").createDirectory();
    assetsBrowserTestWritePng (root.getChildFile ("Old/inner/pic.png"), 4, 4);
    assetsBrowserTestWritePng (root.getChildFile ("keep.png"), 4, 4);
    auto page = open();
    const auto folderRow = assetsBrowserTestRowOf (*page, "Old");

    EXPECT_FALSE (page->deleteButton.isEnabled());
    page->list.selectRow (assetsBrowserTestRowOf (*page, "keep.png"));
    EXPECT_FALSE (page->deleteButton.isEnabled());
    // Calling the handler directly bypasses the disabled button, so the handler itself has to
    // refuse a picture row.
    page->deleteButton.onClick();
    EXPECT_TRUE (dialogs.alerts.empty());

    page->list.selectRow (folderRow);
    EXPECT_TRUE (page->deleteButton.isEnabled());

    page->deleteButton.onClick();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].title, "Delete Folder");
    EXPECT_EQ (dialogs.alerts[0].message, "Delete \"Old\" and all of its contents?");
    EXPECT_EQ (dialogs.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    // Answer 0 cancels and 1 confirms. After a cancel the row is still selected, so the next click
    // asks again without a new selection.
    ASSERT_TRUE (dialogs.answerAlert (0));
    EXPECT_TRUE (root.getChildFile ("Old").isDirectory());

    page->deleteButton.onClick();
    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_FALSE (root.getChildFile ("Old").exists());
    EXPECT_TRUE (root.getChildFile ("keep.png").existsAsFile());
    EXPECT_EQ (assetsBrowserTestNames (*page), juce::StringArray ({ "keep.png" }));
    EXPECT_TRUE (root.isDirectory());
}

TEST_F (ImagesBrowserPageTest, AnAnswerAfterThePageWentDeletesNothing)
{
    root.getChildFile ("Old").createDirectory();
    auto page = open();
    page->list.selectRow (assetsBrowserTestRowOf (*page, "Old"));
    page->deleteButton.onClick();
    // Destroys the page while its alert is still open. The answer is delivered through dialogs,
    // which lives on, so the callback runs without a page and must neither touch it nor delete the
    // folder.
    page.reset();

    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_TRUE (root.getChildFile ("Old").isDirectory());
}

TEST_F (ImagesBrowserPageTest, AFolderRowsMenuOpensOrDeletesIt)
{
    root.getChildFile ("Old").createDirectory();
    assetsBrowserTestWritePng (root.getChildFile ("pic.png"), 4, 4);
    auto page = open();
    const auto rightClick =
        assetsBrowserTestClick (*page, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    const auto leftClick =
        assetsBrowserTestClick (*page, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

    // Pictures and left clicks show no menu.
    page->listBoxItemClicked (assetsBrowserTestRowOf (*page, "pic.png"), rightClick);
    page->listBoxItemClicked (assetsBrowserTestRowOf (*page, "Old"), leftClick);
    EXPECT_TRUE (dialogs.menus.empty());

    page->listBoxItemClicked (assetsBrowserTestRowOf (*page, "Old"), rightClick);
    ASSERT_EQ (dialogs.menus.size(), 1u);
    EXPECT_EQ (page->list.getSelectedRow(), assetsBrowserTestRowOf (*page, "Old"));
    juce::PopupMenu::MenuItemIterator items (dialogs.menus[0]);
    juce::StringArray texts;
    while (items.next())
        texts.add (juce::String (items.getItem().itemID) + " " + items.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "1 Open Folder", "2 Delete Folder" }));

    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    EXPECT_EQ (page->getCurrentFolder(), root.getChildFile ("Old"));

    page->goBack();
    page->listBoxItemClicked (assetsBrowserTestRowOf (*page, "Old"), rightClick);
    // Deleting from the menu takes the same route as the button: an alert has to be answered with
    // 1 first.
    ASSERT_TRUE (dialogs.chooseMenuItem (2));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_FALSE (root.getChildFile ("Old").exists());
}

//==============================================================================
TEST (GuiAssetsBrowserLibrary, CategoriesListTheLibrarysPngStripsWithTheirFirstFrame)
{
    // This folder is shared with the browser tests below and outlives the test, so it is emptied
    // here to make the entry counts exact. The files must exist before the page is built, as it
    // reads them then.
    const auto knobs = getUserGuiImagesFolder().getChildFile ("Knobs");
    knobs.deleteRecursively();
    assetsBrowserTestWritePng (knobs.getChildFile ("dial.png"), 100, 150);
    assetsBrowserTestWritePng (knobs.getChildFile ("strip.png"), 64, 640);
    knobs.getChildFile ("photo.jpg").replaceWithText ("not listed");

    GuiAssetsBrowser::LibraryBrowserPage library;
    ASSERT_EQ (library.getNumCategories(), 3);
    EXPECT_EQ (library.tabs.getTabNames(), juce::StringArray ({ "Knobs", "Faders", "Meters" }));

    auto& category = library.getCategory (0);
    ASSERT_EQ (category.getEntries().size(), 2u);
    EXPECT_EQ (category.getEntries()[0].name, "dial");
    EXPECT_EQ (category.getEntries()[1].thumbnail.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));

    const auto dial = assetsBrowserTestDescribe (category, 0);
    EXPECT_EQ (dial["assetKind"].toString(), "FilmstripImage");
    EXPECT_EQ (dial["componentHint"].toString(), "knob");
    EXPECT_EQ ((int) dial["frameHeight"], 100);
    EXPECT_EQ ((int) dial["numFrames"], 1);
    EXPECT_EQ ((int) assetsBrowserTestDescribe (category, 1)["numFrames"], 10);
    EXPECT_TRUE (assetsBrowserTestDescribe (category, 2).isVoid());

    // Files added later show after the next refresh.
    assetsBrowserTestWritePng (knobs.getChildFile ("later.png"), 32, 32);
    // The page keeps the list it read when built, so the new file stays out of it until
    // refreshAll.
    EXPECT_EQ (category.getEntries().size(), 2u);
    library.refreshAll();
    EXPECT_EQ (category.getEntries().size(), 3u);
}

TEST (GuiAssetsBrowserFonts, TheSearchFindsNamesInAnyCaseAndClearingShowsAll)
{
    // The reference is taken before the page is built and released after the inner scope has
    // destroyed it, so the page lives wholly within it.
    FontLibrary::addRef();
    {
        GuiAssetsBrowser::FontPage page;
        const auto all = FontLibrary::getFontNames();
        ASSERT_GT (all.size(), 1);
        EXPECT_EQ (page.getShownNames(), all);
        EXPECT_EQ (page.searchField.getTextToShowWhenEmpty(), "Search fonts");

        // Searches for up to five leading characters of the last font, in upper case and with
        // blanks around them, so trimming and letter case are tested together.
        const auto target = all[all.size() - 1];
        const auto search = "  " + target.substring (0, juce::jmin (5, target.length())).toUpperCase() + " ";
        page.searchField.setText (search, true);
        // The list may change some time after the text, so the test waits for it. The wait
        // succeeds once the filter drops at least one name.
        ASSERT_TRUE (TestSupport::pumpUntil ([&page, &all] { return page.getShownNames() != all; }));
        EXPECT_TRUE (page.getShownNames().contains (target));
        for (const auto& name : page.getShownNames())
            EXPECT_TRUE (name.containsIgnoreCase (search.trim())) << name;

        // Row 0 counts in the filtered list, so the description must name the font shown there,
        // not the first of all fonts.
        const auto font = assetsBrowserTestDescribe (page, 0);
        EXPECT_EQ (font["assetKind"].toString(), "Font");
        EXPECT_EQ (font["fontName"].toString(), page.getShownNames()[0]);

        page.searchField.setText ("", true);
        EXPECT_TRUE (TestSupport::pumpUntil ([&page, &all] { return page.getShownNames() == all; }));
    }
    FontLibrary::release();
}

TEST (GuiAssetsBrowserComponents, TheFourCategoriesHoldTheComponentTypes)
{
    GuiAssetsBrowser::ComponentAssetsPage page;
    EXPECT_EQ (page.tabs.getTabNames(), juce::StringArray ({ "UI", "Sounds", "Effects", "Assets" }));

    // Collects the codes of all four tabs and sorts them, so the comparison finds a missing code
    // and a doubled one alike. Expected are 1 to 27 without 19, which makes 26.
    std::vector<int> actions;
    for (int i = 0; i < page.getNumCategories(); ++i)
        for (const auto& entry : page.getCategory (i).getEntries())
            actions.push_back (entry.action);
    std::sort (actions.begin(), actions.end());

    // Every code but 19 (the granular visual, offered nowhere here) once.
    std::vector<int> expected;
    for (int code = 1; code <= 27; ++code)
        if (code != 19)
            expected.push_back (code);
    EXPECT_EQ (actions, expected);

    auto& ui = page.getCategory (0);
    EXPECT_EQ (ui.getEntries()[6].name, "LED");
    // LED sits in row 6 but carries code 22: the description must hold the entry's code, not its
    // position.
    const auto led = assetsBrowserTestDescribe (ui, 6);
    EXPECT_EQ (led["assetKind"].toString(), "GuiComponent");
    EXPECT_EQ ((int) led["componentAction"], 22);
    EXPECT_TRUE (assetsBrowserTestDescribe (ui, 13).isVoid());
}

TEST (GuiAssetsBrowserTabs, TheBrowserHasItsFiveTabsAndKeepsTheTreeUnshown)
{
    GuiAssetsBrowser browser;
    auto& tabs = browser.getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Assets", "Library", "Builder", "Images", "Fonts" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getTabContentComponent (2), &browser.getFilmstripBuilder());
    EXPECT_EQ (browser.getComponentTreeBrowser().getParentComponent(), nullptr);
    EXPECT_TRUE (browser.isOpaque());

    // The Images page starts in the library's Images folder, which the browser lays out.
    EXPECT_EQ (browser.getImagesPage().getRootFolder(), getUserGuiImagesFolder());
    EXPECT_TRUE (getUserGuiImagesFolder().getChildFile ("Knobs").isDirectory());
}

TEST (GuiAssetsBrowserTabs, ASavedAssetRefreshesTheImagesAndLibraryLists)
{
    GuiAssetsBrowser browser;
    const auto knobs = getUserGuiImagesFolder().getChildFile ("Knobs");
    const auto before = browser.getLibraryPage().getCategory (0).getEntries().size();
    assetsBrowserTestWritePng (knobs.getChildFile ("saved__knob.png"), 32, 320);
    assetsBrowserTestWritePng (getUserGuiImagesFolder().getChildFile ("top.png"), 32, 32);

    // The browser itself has to set this callback; calling an empty std::function would throw.
    ASSERT_NE (browser.getFilmstripBuilder().onAssetSaved, nullptr);
    browser.getFilmstripBuilder().onAssetSaved (knobs.getChildFile ("saved__knob.png"));

    EXPECT_EQ (browser.getLibraryPage().getCategory (0).getEntries().size(), before + 1);
    // The callback did not name top.png, so finding it shows that the Images page reads its folder
    // again instead of adding the one saved file.
    EXPECT_GE (assetsBrowserTestRowOf (browser.getImagesPage(), "top.png"), 0);
}

//==============================================================================
namespace
{
/** A component list that records the drags it starts. */
struct AssetsBrowserTestCategory : GuiAssetsBrowser::ComponentAssetsPage::CategoryPage
{
    AssetsBrowserTestCategory()
        : CategoryPage ({ { "Knob", "Knob.svg", 1, {} }, { "Fader", "Slider.svg", 2, {} } })
    {
    }

    // Called when a drag begins, as the page is itself the drag container. One entry per drag lets
    // a test count them.
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        descriptions.push_back (details.description);
    }

    std::vector<juce::var> descriptions;
};

// Feeds the event in where the operating system's would arrive, so JUCE's own mouse handling runs.
// The order gives the meaning: the first call with down is a press, further ones with down at
// other places are drags, and one without down is the release. Positions are relative to the
// window.
void assetsBrowserTestSend (juce::ComponentPeer& peer, juce::Point<float> at, bool down)
{
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                           down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                : juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

// The dragged image may still be animated after the drag has ended, so both have to be over before
// a test destroys its window.
bool assetsBrowserTestDragsSettled (juce::DragAndDropContainer& container)
{
    return ! container.isDragAndDropActive() && ! juce::Desktop::getInstance().getAnimator().isAnimating();
}
} // namespace

// A drag follows the pointer across the whole display, so these run where no other window is.
[[maybe_unused]] const bool assetsBrowserDragsOnTheirOwnDisplay =
    TestSupport::needsOwnDisplay ("GuiAssetsBrowserDrag");

TEST (GuiAssetsBrowserDrag, AComponentRowDragsOnlyAfterMoreThanSixPixels)
{
    AssetsBrowserTestCategory page;
    page.setBounds (0, 0, 300, 400);
    page.addToDesktop (0);
    page.setVisible (true);
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);

    const juce::Point<float> press (100.0f, 66.0f); // the second row
    assetsBrowserTestSend (*peer, press, true);
    // 3 across and 4 down is a distance of 5, still within the limit of six.
    assetsBrowserTestSend (*peer, press + juce::Point<float> (3.0f, 4.0f), true); // 5 pixels
    EXPECT_FALSE (page.isDragAndDropActive());
    EXPECT_TRUE (page.descriptions.empty());
    EXPECT_EQ (page.list.getSelectedRow(), 1);

    // 7 pixels from the press start the drag. The pointer is now over the row above, yet the drag
    // must carry the row that was pressed, which is why Fader with code 2 is expected below.
    assetsBrowserTestSend (*peer, press + juce::Point<float> (0.0f, -7.0f), true); // 7 pixels, over row 0
    EXPECT_TRUE (page.isDragAndDropActive());
    assetsBrowserTestSend (*peer, press + juce::Point<float> (40.0f, -30.0f), true);
    assetsBrowserTestSend (*peer, press + juce::Point<float> (40.0f, -30.0f), false);
    ASSERT_TRUE (TestSupport::pumpUntil ([&page] { return assetsBrowserTestDragsSettled (page); }));

    // One drag, of the row pressed.
    ASSERT_EQ (page.descriptions.size(), 1u);
    EXPECT_EQ ((int) page.descriptions[0]["componentAction"], 2);
    EXPECT_EQ (page.descriptions[0]["componentName"].toString(), "Fader");
    page.removeFromDesktop();
}

TEST (GuiAssetsBrowserDrag, AStripDraggedFromTheImagesPageBecomesAKnobOnTheCanvas)
{
    const auto root = TestSupport::freshFolder ("images-drag/Images");
    assetsBrowserTestWritePng (root.getChildFile ("Knobs/dial.png"), 64, 640);

    // The undo history is shared beyond this test, so it is cleared before and again at the end,
    // leaving no steps on this project behind.
    KUndoManager::getInstance()->clearUndoHistory();
    auto project = createBlankProjectRoot();
    // A ValueTree is a handle on shared data, so gui sees what the canvas adds to the project.
    auto gui = project.getChildWithName (IDs::GUI);
    juce::MidiKeyboardState keyboard;
    GUIView canvas (project, &keyboard);
    ImagesPage page (root);
    page.openFolderAt (0);
    ASSERT_EQ (page.getItems().size(), 1u);

    // Declared after the canvas and the page, so it is destroyed first; addAndMakeVisible does not
    // take ownership. The canvas covers x from 0 to 1000 and the page from 1000 to 1300.
    juce::Component window;
    window.setBounds (0, 0, 1300, 600);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1000, 600);
    window.addAndMakeVisible (page);
    page.setBounds (1000, 0, 300, 600);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto before = gui.getNumChildren();
    const auto row = page.list.getRowPosition (0, true);
    // The peer expects window coordinates, so the centre of the row is converted from the list's
    // own.
    const auto start = window.getLocalPoint (&page.list, row.getCentre()).toFloat();
    assetsBrowserTestSend (*peer, start, true);
    // Ten pixels to the left start the drag while the pointer is still over the page. The next
    // moves cross into the canvas, and the button is released at 300, 200, where the strip is
    // dropped.
    assetsBrowserTestSend (*peer, start + juce::Point<float> (-10.0f, 0.0f), true);
    EXPECT_TRUE (page.isDragAndDropActive());
    assetsBrowserTestSend (*peer, { 600.0f, 200.0f }, true);
    assetsBrowserTestSend (*peer, { 300.0f, 200.0f }, true);
    assetsBrowserTestSend (*peer, { 300.0f, 200.0f }, false);
    ASSERT_TRUE (TestSupport::pumpUntil ([&page] { return assetsBrowserTestDragsSettled (page); }));

    // Exactly one child is added, at the end of the list. The strip is 64 by 640, which gives ten
    // frames of height 64.
    ASSERT_EQ (gui.getNumChildren(), before + 1);
    const auto knob = gui.getChild (gui.getNumChildren() - 1);
    EXPECT_TRUE (knob.hasType (IDs::KNOB));
    EXPECT_EQ ((int) knob[IDs::numFrames], 10);
    EXPECT_EQ ((int) knob[IDs::frameHeight], 64);

    window.removeFromDesktop();
    window.removeChildComponent (&canvas);
    window.removeChildComponent (&page);
    KUndoManager::getInstance()->clearUndoHistory();
}

//==============================================================================
TEST_F (ImagesBrowserPageTest, RowsPaintTheirBackgroundPictureAndLine)
{
    root.getChildFile ("Folder").createDirectory();
    root.getChildFile ("broken.png").replaceWithText ("no picture");
    assetsBrowserTestWritePng (root.getChildFile ("blue.png"), 30, 30);
    auto page = open();
    ASSERT_EQ (assetsBrowserTestNames (*page), juce::StringArray ({ "Folder", "blue.png", "broken.png" }));

    struct Case
    {
        int row;
        bool selected;
        juce::Point<int> at;
        juce::uint32 colour;
    };

    // A selected row tints the list's own background.
    const auto selectedFill =
        juce::Colour (0xff1a1a1a).overlaidWith (juce::Colour (0xffe08030).withAlpha (0.22f));
    // Each case samples one pixel of a 300 by 40 row. y 39 is the line at the bottom; 20, 20 lies
    // in the thumbnail, where blue.png shows its own colour and broken.png a grey fill. The
    // selected fill is 22 percent orange over the list background, about 70, 48, 31.
    const Case cases[] = {
        { 0, false, { 200, 20 }, 0xff1e1e1e },
        { 0, true, { 200, 20 }, selectedFill.getARGB() },
        { 0, false, { 150, 39 }, 0xff2a2a2a },
        // The folder's body, outside its tab.
        { 0,
          false,
          { 25, 30 },
          juce::Colour (0xff1e1e1e).overlaidWith (juce::Colour (0xffe08030).withAlpha (0.75f)).getARGB() },
        { 1, false, { 20, 20 }, 0xff336699 },
        { 2, false, { 20, 20 }, 0xff2a2a2a },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::RGB, 300, 40, true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so the drawing
            // is complete.
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff1a1a1a));
            page->paintListBoxItem (c.row, g, 300, 40, c.selected);
        }
        const auto pixel = image.getPixelAt (c.at.x, c.at.y);
        const auto expected = juce::Colour (c.colour);
        // The differences of the three channels are added, and 6 allows for rounding. That still
        // tells the row fill 1e1e1e from the list background 1a1a1a, which differ by 4 in each
        // channel, 12 together.
        EXPECT_LE (std::abs (pixel.getRed() - expected.getRed()) +
                       std::abs (pixel.getGreen() - expected.getGreen()) +
                       std::abs (pixel.getBlue() - expected.getBlue()),
                   6)
            << "row " << c.row << " at " << c.at.toString() << ": " << pixel.toDisplayString (false);
    }
}

TEST (GuiAssetsBrowserTabs, AThemeChangeRecoloursTheTabs)
{
    auto& theme = ThemeManager::getInstance();
    // The theme manager is shared with other tests, so the theme in force is remembered and set
    // back at the end.
    const auto previous = (int) theme.currentTheme;
    GuiAssetsBrowser browser;

    // The browser is built before the loop, so it has to follow a change. Whatever theme was
    // active, at least one of the two steps is a real change.
    for (const int next : { 0, 1 })
    {
        theme.setTheme (next);
        const auto& colours = theme.currentColours;
        for (int i = 0; i < browser.getTabs().getNumTabs(); ++i)
            EXPECT_EQ (browser.getTabs().getTabBackgroundColour (i), colours.panelBackground.darker (0.1f))
                << next;
        EXPECT_EQ (browser.getTabs().findColour (juce::TabbedComponent::outlineColourId),
                   colours.accent.withAlpha (0.5f))
            << next;
    }

    theme.setTheme (previous);
}

namespace
{
/** A font list that records the drags it starts. */
struct AssetsBrowserTestFonts : GuiAssetsBrowser::FontPage
{
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        descriptions.push_back (details.description);
        sources.push_back (details.sourceComponent.get());
    }

    std::vector<juce::var> descriptions;
    std::vector<juce::Component*> sources;
};
} // namespace

TEST (GuiAssetsBrowserDrag, AFontRowDragsOnTheFirstMovementFromTheRowUnderThePointer)
{
    FontLibrary::addRef();
    {
        AssetsBrowserTestFonts page;
        page.setBounds (0, 0, 300, 400);
        page.addToDesktop (0);
        page.setVisible (true);
        // The drag starts from row 1, so that row has to exist for the press and the comparison.
        ASSERT_GT (page.getShownNames().size(), 2);
        auto* peer = page.getPeer();
        ASSERT_NE (peer, nullptr);

        // Rows are 24 pixels high below the 28-pixel search field, all inset by 4.
        const auto row = page.list.getRowPosition (1, true);
        const auto press = page.getLocalPoint (&page.list, row.getCentre()).toFloat();
        assetsBrowserTestSend (*peer, press, true);
        // One pixel each way, about 1.4 in all, starts the drag here; the component list waits for
        // more than six.
        assetsBrowserTestSend (*peer, press + juce::Point<float> (1.0f, 1.0f), true);
        EXPECT_TRUE (page.isDragAndDropActive());
        assetsBrowserTestSend (*peer, press + juce::Point<float> (60.0f, 80.0f), true);
        assetsBrowserTestSend (*peer, press + juce::Point<float> (60.0f, 80.0f), false);
        ASSERT_TRUE (TestSupport::pumpUntil ([&page] { return assetsBrowserTestDragsSettled (page); }));

        ASSERT_EQ (page.descriptions.size(), 1u);
        EXPECT_EQ (page.descriptions[0]["fontName"].toString(), page.getShownNames()[1]);
        EXPECT_EQ (page.sources[0], &page.list);
        // A 300 by 400 page inset by 4 gives x 4 and a width of 292. The search field takes 28
        // pixels below the top inset, so the list starts at 32 and ends at 396, which is 364 high.
        EXPECT_EQ (page.list.getBounds(), juce::Rectangle<int> (4, 32, 292, 364));
        page.removeFromDesktop();
    }
    FontLibrary::release();
}
