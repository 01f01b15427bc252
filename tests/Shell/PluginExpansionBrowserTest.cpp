/*
 * Drives the expansion browser as a real component on a real processor, with expansion folders
 * written to disk and a stub standing in for its file chooser, warnings, folder opening and links.
 * Most tests write expansions first and then call make(), so that the cards exist as soon as the
 * browser does. Selections reach the processor, and the tests read back three things that can
 * differ: the highlighted card, the listed presets and the preset that is loaded. Button clicks,
 * refresh requests and list changes finish on a later turn of the message loop, so those tests
 * pump messages before they look. The last test puts the browser inside the renderer instead.
 */
#include "PluginExpansionBrowser.h"
#include "ExpansionPackageMaker.h"
#include "ExportedPluginProcessor.h"
#include "GUIRenderer.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"

#include "GUI/ControlTestHelpers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ExpansionPackageMaker::Entry;
using ExpansionPackageMaker::metadataText;
using ExpansionPackageMaker::presetText;

/** Answers the browser's desktop calls without a window and remembers them. */
struct PluginExpansionBrowserTestDesktop : public PluginExpansionBrowser::Desktop
{
    // Keeps the callback instead of running it, so a test decides when the chooser closes and with
    // which file, or closes the browser first.
    void launchChooser (juce::FileChooser&, std::function<void (const juce::File&)> onClosed) override
    {
        ++launches;
        pendingChooser = std::move (onClosed);
    }
    void showWarning (const juce::String& title, const juce::String& message) override
    {
        warnings.add (title + ": " + message);
    }
    void revealFolder (const juce::File& folder) override { revealed.add (folder); }
    void openURL (const juce::String& url) override { opened.add (url); }

    /** Closes the open chooser with a file (an empty File cancels). */
    void answerChooser (const juce::File& file)
    {
        // The callback is taken out and the member cleared before the call. A moved-from
        // std::function has no specified content, and tests wait on pendingChooser being non-null;
        // clearing it after the call would also drop a chooser opened by the callback itself.
        auto callback = std::move (pendingChooser);
        pendingChooser = nullptr;
        ASSERT_TRUE (callback != nullptr);
        callback (file);
    }

    int launches = 0;
    // Non-null exactly while a chooser waits for its answer.
    std::function<void (const juce::File&)> pendingChooser;
    // A warning is stored as "title: message", so one string can be checked for both parts.
    juce::StringArray warnings, opened;
    juce::Array<juce::File> revealed;
};

// Counts the manager's change notices. It is a local of the test while the manager lives in the
// fixture's processor, so it has to be removed as a listener before the test returns.
struct PluginExpansionBrowserScanCounter : public ExpansionManager::Listener
{
    void expansionsChanged() override { ++scans; }
    int scans = 0;
};

// Looks at direct children and compares the whole caption; gives nullptr when no button matches.
juce::TextButton* pluginExpansionBrowserButton (juce::Component& browser, const juce::String& text)
{
    for (auto* child : browser.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The names of the installed expansion folders and what is in them. */
juce::StringArray pluginExpansionBrowserFolderContents (const juce::File& folder)
{
    // Paths are relative and include subfolders. Links are listed but not walked into, so a link
    // planted by a package would show up as an entry of its own.
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder));
    // Directory iteration has no promised order; sorting lets two listings be compared with ==.
    paths.sort (false);
    return paths;
}

// Gives each test an empty expansions folder and the stub desktop. The processor and browser are
// left for the test to create, because the folders should be on disk by then.
class PluginExpansionBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any browser exists, so no test can open a real dialog.
        PluginExpansionBrowser::setDesktop (&desktop);
        expansionsFolder = ShellFixtures::installedExpansionsFolder();
        // Tests address expansions by index, so a folder left by an earlier run would shift the
        // numbers.
        expansionsFolder.deleteRecursively();
        expansionsFolder.createDirectory();
    }

    void TearDown() override
    {
        // The browser goes first because it was built on a reference to the processor. The desktop
        // pointer is cleared because the stub it points to dies with the fixture.
        browser.reset();
        processor.reset();
        PluginExpansionBrowser::setDesktop (nullptr);
        expansionsFolder.deleteRecursively();
    }

    /** An installed expansion with preset files whose texts are given (in file-name order). */
    juce::File addExpansion (const juce::String& folderName, const juce::String& uuid,
                             const juce::StringArray& presetTexts = {}) const
    {
        const auto folder = expansionsFolder.getChildFile (folderName);
        folder.getChildFile ("Presets").createDirectory();
        // The folder name doubles as the expansion's name. An empty uuid is allowed and is used to
        // test a selection that cannot be found again.
        folder.getChildFile ("expansion.xml").replaceWithText (metadataText (folderName, uuid));
        // Files are numbered from 1: three texts become 1.xml, 2.xml and 3.xml, so file order
        // follows the order of the array.
        for (int i = 0; i < presetTexts.size(); ++i)
            folder.getChildFile ("Presets/" + juce::String (i + 1) + ".xml").replaceWithText (presetTexts[i]);
        return folder;
    }

    // Call after addExpansion() for the expansions that should be there from the start; later ones
    // appear after a rescan.
    PluginExpansionBrowser& make()
    {
        processor = std::make_unique<ExportedPluginProcessor>();
        browser = std::make_unique<PluginExpansionBrowser> (*processor);
        browser->setSize (800, 500);
        browser->onExpansionSelected = [this] { ++selectionCallbacks; };
        return *browser;
    }

    // Reads what the processor has loaded, which may belong to a different expansion from the one
    // highlighted in the browser.
    juce::String activePresetName() const
    {
        return processor->getActivePresetState().getProperty ("presetName").toString();
    }

    // Writes the archive to a folder of its own under the test home; truncated asks the maker for
    // a damaged one.
    juce::File packageFile (const juce::String& name, const std::vector<Entry>& entries,
                            bool truncated = false) const
    {
        return ExpansionPackageMaker::write (
            TestSupport::testHome().getChildFile ("packages").getChildFile (name), entries, truncated);
    }

    // Members are destroyed in reverse order, so the resources and the stub outlive the processor
    // and browser declared after them.
    ShellFixtures::ScopedResources resources{ "expansion-browser-bundle" };
    PluginExpansionBrowserTestDesktop desktop;
    juce::File expansionsFolder;
    std::unique_ptr<ExportedPluginProcessor> processor;
    std::unique_ptr<PluginExpansionBrowser> browser;
    int selectionCallbacks = 0;
};
} // namespace

// Separates the two ways to select: a card press loads the expansion's first preset and fires the
// callback, while a selection made in the manager changes just the display.
TEST_F (PluginExpansionBrowserTest, CardPressLoadsTheExpansionAndRowsLoadTheFileTheyName)
{
    addExpansion ("Alpha", "a", { presetText ("Alpha One") });
    // The broken middle file makes row and file numbers differ: row 1 must load the third file,
    // not the second.
    addExpansion ("Beta", "b", { presetText ("One"), "<PRESET broken", presetText ("Three") });
    auto& b = make();

    ASSERT_EQ (b.getNumCards(), 2);
    EXPECT_EQ (b.getSelectedIndex(), -1);
    EXPECT_EQ (b.getPresetList().getExpansion(), nullptr);

    auto* card = b.getCard (1);
    card->mouseDown (pressAt (*card, { 20.0f, 20.0f }));

    EXPECT_EQ (b.getSelectedIndex(), 1);
    EXPECT_FALSE (b.getCard (0)->isSelected());
    EXPECT_TRUE (b.getCard (1)->isSelected());
    EXPECT_EQ (processor->getCurrentExpansionIndex(), 1);
    EXPECT_EQ (selectionCallbacks, 1);
    EXPECT_EQ (activePresetName(), "One");

    // The unreadable second file gives no row; the rows still load the files they name.
    auto& list = b.getPresetList();
    ASSERT_EQ (list.getExpansion(), processor->getExpansionManager().getExpansion (1));
    EXPECT_EQ (getExpansionPresetNames (*list.getExpansion()), juce::StringArray ({ "One", "Three" }));

    // One press at height y in the list, with the row and the loaded preset expected afterwards.
    struct Press
    {
        float y;
        int row;
        const char* loaded;
    };
    // The presses build on each other. Names start at 28 and are 24 high, so 57 gives (57 - 28) /
    // 24 = row 1 and 30 gives row 0. The last, 81, would be row 2 of a two-row list, so row 0 from
    // the press before must stay.
    const Press presses[] = {
        { 10.0f, 0, "One" }, // the "Presets:" header chooses nothing
        { 28.0f + 24.0f + 5.0f, 1, "Three" },
        { 30.0f, 0, "One" },                // the first row
        { 28.0f + 48.0f + 5.0f, 0, "One" }, // below the last name: nothing
    };

    // A fixed size keeps the press positions inside the list whatever layout the browser gave it.
    list.setBounds (0, 0, 200, 300);
    for (const auto& p : presses)
    {
        SCOPED_TRACE (p.y);
        list.mouseDown (pressAt (list, { 20.0f, p.y }));
        EXPECT_EQ (list.getSelectedRow(), p.row);
        EXPECT_EQ (activePresetName(), p.loaded);
    }

    // The manager's own selection highlights and lists, and loads nothing.
    processor->getExpansionManager().selectExpansion (0);
    // No messages are pumped here, so the browser has to follow the manager's selection within the
    // call.
    EXPECT_EQ (b.getSelectedIndex(), 0);
    EXPECT_TRUE (b.getCard (0)->isSelected());
    EXPECT_EQ (list.getExpansion(), processor->getExpansionManager().getExpansion (0));
    // "One" is Beta's preset. Had selecting Alpha loaded anything, this would read "Alpha One".
    EXPECT_EQ (activePresetName(), "One");
    EXPECT_EQ (selectionCallbacks, 1);
}

// The second preset is loaded beforehand as a marker: loading the expansion again would fall back
// to "First".
TEST_F (PluginExpansionBrowserTest, OpeningShowsTheCurrentExpansionWithoutLoadingItAgain)
{
    addExpansion ("Alpha", "a", { presetText ("First"), presetText ("Second") });
    processor = std::make_unique<ExportedPluginProcessor>();
    processor->loadExpansion (0);
    ASSERT_TRUE (processor->loadExpansionPreset (1));
    ASSERT_EQ (activePresetName(), "Second");

    browser = std::make_unique<PluginExpansionBrowser> (*processor);
    EXPECT_EQ (browser->getSelectedIndex(), 0);
    EXPECT_TRUE (browser->getCard (0)->isSelected());
    EXPECT_EQ (browser->getPresetList().getExpansion(), processor->getExpansionManager().getExpansion (0));
    EXPECT_EQ (activePresetName(), "Second");
}

TEST_F (PluginExpansionBrowserTest, RefreshAndListChangesAreDebounced)
{
    addExpansion ("Alpha", "a");
    auto& b = make();
    PluginExpansionBrowserScanCounter counter;
    // Added after make(), so a scan during construction is not counted.
    processor->getExpansionManager().addListener (&counter);

    auto* refresh = pluginExpansionBrowserButton (b, "Refresh");
    ASSERT_NE (refresh, nullptr);

    // Two presses within 250 ms rescan once; the button waits meanwhile.
    addExpansion ("Beta", "b");
    b.requestRefresh();
    b.requestRefresh();
    EXPECT_FALSE (refresh->isEnabled());
    // Still no scan and one card right after both requests, which shows that a request just starts
    // the delay.
    EXPECT_EQ (counter.scans, 0);
    EXPECT_EQ (b.getNumCards(), 1);
    // Waits for the three results together; the checks below repeat them so that a timeout tells
    // which one is missing.
    TestSupport::pumpUntil ([&]
                            { return counter.scans == 1 && b.getNumCards() == 2 && refresh->isEnabled(); });
    EXPECT_EQ (counter.scans, 1);
    EXPECT_EQ (b.getNumCards(), 2);
    EXPECT_TRUE (refresh->isEnabled());

    // The browser's own rescan does not rebuild the cards a second time.
    juce::Component::SafePointer<PluginExpansionCard> afterRefresh (b.getCard (0));
    // A SafePointer turns null when its component is deleted, so it reveals a rebuild even if the
    // number of cards stays the same. The wait is longer than the 80 ms rebuild delay.
    TestSupport::pumpMessages (200);
    EXPECT_NE (afterRefresh.getComponent(), nullptr);

    // Three list changes within 80 ms rebuild the cards once.
    b.expansionsChanged();
    b.expansionsChanged();
    b.expansionsChanged();
    // The card survives the calls themselves, so the rebuild is deferred and not done inside
    // expansionsChanged().
    EXPECT_NE (afterRefresh.getComponent(), nullptr);
    TestSupport::pumpUntil ([&] { return afterRefresh.getComponent() == nullptr; });
    EXPECT_EQ (afterRefresh.getComponent(), nullptr);
    // The rebuild replaced the card, so a new pointer is needed to catch a second, unwanted
    // rebuild.
    juce::Component::SafePointer<PluginExpansionCard> afterRebuild (b.getCard (0));
    TestSupport::pumpMessages (200);
    EXPECT_NE (afterRebuild.getComponent(), nullptr);

    processor->getExpansionManager().removeListener (&counter);
}

// Rescanning replaces the manager's records at once, while the cards are rebuilt later. In
// between, each card must point to a current record or to none.
TEST_F (PluginExpansionBrowserTest, AScanElsewhereLeavesNoCardOnADeletedRecord)
{
    addExpansion ("Alpha", "a", { presetText ("One") });
    addExpansion ("Beta", "b");
    auto& b = make();
    b.selectExpansion (0);

    // Another party rescans: the old records are gone before the debounced rebuild runs.
    auto& manager = processor->getExpansionManager();
    expansionsFolder.getChildFile ("Beta").deleteRecursively();
    manager.scanExpansions();

    // Both cards are still there because the rebuild has not run. Alpha's card already has the new
    // record, and Beta's has null since its folder is gone.
    ASSERT_EQ (b.getNumCards(), 2);
    EXPECT_EQ (b.getCard (0)->getExpansion(), manager.getExpansion (0));
    EXPECT_EQ (b.getCard (1)->getExpansion(), nullptr);
    // The snapshot taken next paints the browser in this in-between state, including the card
    // without a record.
    EXPECT_EQ (b.getPresetList().getExpansion(), manager.getExpansion (0));
    (void) b.createComponentSnapshot (b.getLocalBounds());

    TestSupport::pumpUntil ([&] { return b.getNumCards() == 1; });
    EXPECT_EQ (b.getNumCards(), 1);
}

// Indices change when a folder is added, so the selection is carried across a refresh by uuid.
TEST_F (PluginExpansionBrowserTest, RefreshKeepsTheSelectionByUuidAndLoadsNothing)
{
    addExpansion ("B", "uuid-b", { presetText ("B One") });
    addExpansion ("C", "", { presetText ("C One") });
    auto& b = make();

    b.selectExpansion (0);
    ASSERT_EQ (activePresetName(), "B One");

    // B moves to the second place; its uuid keeps it selected.
    addExpansion ("A", "uuid-a", { presetText ("A One") });
    b.refreshExpansions();
    // Refreshing directly takes effect within the call, unlike requestRefresh(). A sorts ahead of
    // B, so B moves from index 0 to 1.
    EXPECT_EQ (b.getSelectedIndex(), 1);
    ASSERT_EQ (b.getNumCards(), 3);
    EXPECT_TRUE (b.getCard (1)->isSelected());
    EXPECT_FALSE (b.getCard (0)->isSelected());
    EXPECT_EQ (b.getPresetList().getExpansion()->name, "B");
    EXPECT_EQ (activePresetName(), "B One");
    // Still the one call from selecting B: restoring a selection after a refresh does not count as
    // a new choice.
    EXPECT_EQ (selectionCallbacks, 1);

    // Without a uuid the selection cannot be found again.
    b.selectExpansion (2);
    // Confirms that index 2 is the expansion without a uuid, as the order is now A, B, C.
    ASSERT_EQ (b.getPresetList().getExpansion()->name, "C");
    b.refreshExpansions();
    EXPECT_EQ (b.getSelectedIndex(), -1);
    EXPECT_EQ (b.getPresetList().getExpansion(), nullptr);
    for (int i = 0; i < b.getNumCards(); ++i)
        EXPECT_FALSE (b.getCard (i)->isSelected());
}

// An expansion is installed, selected and loaded first, so a refused package that disturbs the
// folder, the cards, the selection or the sound would be noticed.
TEST_F (PluginExpansionBrowserTest, GoodPackageInstallsAndLoadsBadOnesWarnAndChangeNothing)
{
    addExpansion ("Kept", "kept", { presetText ("Kept One") });
    auto& b = make();
    b.selectExpansion (0);
    // The absolute-path entry below names this very file, so it would appear if that entry were
    // unpacked as written.
    const auto escaped = TestSupport::testHome().getChildFile ("escaped.txt");
    const auto before = pluginExpansionBrowserFolderContents (expansionsFolder);

    const Entry meta{ "Bad/expansion.xml", metadataText ("Bad") };
    // One package to refuse, with a part of the warning text that tells the reason for refusal.
    struct Bad
    {
        const char* name;
        std::vector<Entry> entries;
        bool truncated;
        const char* message;
    };
    // The packages start with valid metadata, so the first three are refused for their second
    // entry and not for a missing expansion.xml.
    const std::vector<Bad> bads{
        { "link.kvexp", { meta, { "Bad/Presets/p.xml", "/etc/passwd", true } }, false, "symbolic link" },
        { "dotdot.kvexp", { meta, { "Bad/../../escaped.txt", "x" } }, false, "outside its folder" },
        { "absolute.zip", { meta, { escaped.getFullPathName(), "x" } }, false, "absolute path" },
        { "truncated.kvexp",
          { meta, { "Bad/Presets/p.xml", juce::String::repeatedString (presetText ("P"), 50) } },
          true,
          "does not contain a Kavrino expansion" },
    };

    auto* install = pluginExpansionBrowserButton (b, "Install Pack");
    ASSERT_NE (install, nullptr);

    for (const auto& bad : bads)
    {
        SCOPED_TRACE (bad.name);
        const auto package = packageFile (bad.name, bad.entries, bad.truncated);
        ASSERT_TRUE (package.existsAsFile());

        // Cleared for each package, so the count of 1 belongs to this one. The last package's
        // warning stays and is the one counted at the end of the test.
        desktop.warnings.clear();
        install->triggerClick();
        // triggerClick() posts the click as a message, so the chooser is not open until the loop
        // has run.
        TestSupport::pumpUntil ([&] { return desktop.pendingChooser != nullptr; });
        desktop.answerChooser (package);

        ASSERT_EQ (desktop.warnings.size(), 1);
        EXPECT_TRUE (desktop.warnings[0].startsWith ("Expansion Install Failed: ")) << desktop.warnings[0];
        EXPECT_TRUE (desktop.warnings[0].contains (bad.message)) << desktop.warnings[0];
        EXPECT_EQ (pluginExpansionBrowserFolderContents (expansionsFolder), before);
        EXPECT_FALSE (escaped.exists());
        EXPECT_EQ (b.getNumCards(), 1);
        EXPECT_EQ (b.getSelectedIndex(), 0);
        EXPECT_EQ (activePresetName(), "Kept One");
    }

    // A cancelled chooser does nothing.
    b.installExpansionPackage();
    desktop.answerChooser ({});
    EXPECT_EQ (b.getNumCards(), 1);

    // The preset lies one folder deeper than those addExpansion() writes, so presets in subfolders
    // have to be found too.
    const auto good =
        packageFile ("Good.kvexp", { { "Warm/expansion.xml", metadataText ("Warm", "uuid-warm") },
                                     { "Warm/Presets/Pad/preset.xml", presetText ("Warm Pad") } });
    b.installExpansionPackage();
    desktop.answerChooser (good);

    // Nothing is pumped after the answer: installing, rescanning, rebuilding the cards and loading
    // all happen inside the chooser's callback.
    ASSERT_EQ (b.getNumCards(), 2);
    // Asked of the manager rather than assumed. With two cards the other one is 1 - installed, for
    // example 0 when the new one is at 1.
    const auto installed = processor->getExpansionManager().getSelectedIndex();
    ASSERT_EQ (processor->getExpansionManager().getExpansion (installed)->name, "Warm");
    EXPECT_EQ (b.getSelectedIndex(), installed);
    EXPECT_TRUE (b.getCard (installed)->isSelected());
    EXPECT_FALSE (b.getCard (1 - installed)->isSelected());
    EXPECT_EQ (activePresetName(), "Warm Pad");
    // One call for selecting "Kept" and one for the install; the refused packages and the
    // cancelled chooser added none.
    EXPECT_EQ (selectionCallbacks, 2);
    EXPECT_EQ (desktop.warnings.size(), 1); // only the last bad one's
    EXPECT_EQ (b.getPresetList().getExpansion()->name, "Warm");

    // A browser closed while its chooser was open is not reached.
    b.installExpansionPackage();
    // The stub still holds the callback, so the answer below runs it after its browser is gone.
    browser.reset();
    desktop.answerChooser (good);
    EXPECT_EQ (processor->getExpansionManager().getNumExpansions(), 2);
}

TEST_F (PluginExpansionBrowserTest, ShopOpensOnlyMarketplacePagesAndOpenFolderOnlyAnExistingFolder)
{
    const juce::String service = PluginExpansionBrowser::marketplaceServiceAddress;
    // The two shop values in an expansion's metadata and the address that the button must open for
    // them.
    struct Case
    {
        const char* productId;
        juce::String storeUrl;
        juce::String opened;
    };
    // An accepted store address wins, then the product page for the id, then the general page. In
    // the id, the space, "&" and "/" become %20, %26 and %2F. Scheme and host are compared without
    // regard to case, and the address is opened as written. Text before an "@" is user information
    // and not the host, so that row falls back to the general page.
    const Case cases[] = {
        { "", "", service + "/marketplace?type=expansions" },
        { "pads & keys/1", "", service + "/Product?id=pads%20%26%20keys%2F1" },
        { "x", service + "/shop/warm-keys", service + "/shop/warm-keys" },
        { "x", "HTTP://KellsMarket.com/other", "HTTP://KellsMarket.com/other" },
        { "x", "https://elsewhere.example/warm", service + "/Product?id=x" },
        { "", "https://kellsmarket.com@elsewhere.example/", service + "/marketplace?type=expansions" },
        { "", "file:///etc/passwd", service + "/marketplace?type=expansions" },
        { "", "javascript:alert(1)", service + "/marketplace?type=expansions" },
    };

    // Names E0 to E7 have a single digit, so they sort in table order and card i belongs to case
    // i.
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto folder = addExpansion ("E" + juce::String (i), "u" + juce::String (i));
        juce::ValueTree meta ("EXPANSION");
        meta.setProperty ("expansionName", "E" + juce::String (i), nullptr);
        meta.setProperty ("kellsmarketProductId", cases[i].productId, nullptr);
        meta.setProperty ("kellsmarketMarketplaceUrl", cases[i].storeUrl, nullptr);
        // Replaces the metadata addExpansion() wrote, which does not carry these shop values.
        folder.getChildFile ("expansion.xml").replaceWithText (meta.toXmlString());
    }

    auto& b = make();
    auto* shop = pluginExpansionBrowserButton (b, "Shop");
    ASSERT_NE (shop, nullptr);

    // With no selection, then with each expansion selected.
    shop->triggerClick();
    TestSupport::pumpUntil ([&] { return desktop.opened.size() == 1; });
    ASSERT_EQ (desktop.opened.size(), 1);
    EXPECT_EQ (desktop.opened[0], service + "/marketplace?type=expansions");

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].storeUrl);
        b.selectExpansion (i);
        // Emptied before the click, so that reaching size 1 can come from this click alone.
        desktop.opened.clear();
        shop->triggerClick();
        TestSupport::pumpUntil ([&] { return desktop.opened.size() == 1; });
        ASSERT_EQ (desktop.opened.size(), 1);
        EXPECT_EQ (desktop.opened[0], cases[i].opened);
    }

    auto* folderButton = pluginExpansionBrowserButton (b, "Open Folder");
    ASSERT_NE (folderButton, nullptr);
    folderButton->triggerClick();
    TestSupport::pumpUntil ([&]
                            { return desktop.revealed == juce::Array<juce::File> ({ expansionsFolder }); });
    EXPECT_EQ (desktop.revealed, juce::Array<juce::File> ({ expansionsFolder }));

    expansionsFolder.deleteRecursively();
    folderButton->triggerClick();
    // Success here means that nothing happens, so there is no condition to wait for; a short pump
    // lets the posted click arrive. The count of 1 is from the first click.
    TestSupport::pumpMessages (20);
    EXPECT_EQ (desktop.revealed.size(), 1);
}

// Buttons are placed from the right with a margin of 12 and gaps of 8. At width 800, close is at
// 800 - 12 - 32 = 756 and Refresh at 756 - 8 - 70 = 678.
TEST_F (PluginExpansionBrowserTest, LayoutInWholePixels)
{
    addExpansion ("A", "a");
    addExpansion ("B", "b");
    auto& b = make();

    // A browser size and the bounds expected for its parts.
    struct Case
    {
        int w, h;
        juce::Rectangle<int> close, refresh, shop, install, folder, list, viewport;
        int holderHeight;
    };
    // The list gets 35 percent of the width inside the margins, rounded down: 776 gives 271 and
    // 276 gives 96. The viewport takes the rest less a gap of 8, so 776 - 271 - 8 = 497. At width
    // 300, Install Pack is cut to 92 and Open Folder to 0.
    const Case cases[] = {
        { 800,
          500,
          { 756, 12, 32, 32 },
          { 678, 12, 70, 32 },
          { 612, 12, 58, 32 },
          { 506, 12, 98, 32 },
          { 408, 12, 90, 32 },
          { 517, 52, 271, 436 },
          { 12, 52, 497, 436 },
          436 },
        // Too narrow for every button: the left ones get what is left.
        { 300,
          100,
          { 256, 12, 32, 32 },
          { 178, 12, 70, 32 },
          { 112, 12, 58, 32 },
          { 12, 12, 92, 32 },
          { 12, 12, 0, 32 },
          { 192, 52, 96, 36 },
          { 12, 52, 172, 36 },
          188 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        b.setSize (c.w, c.h);
        EXPECT_EQ (pluginExpansionBrowserButton (b, "X")->getBounds(), c.close);
        EXPECT_EQ (pluginExpansionBrowserButton (b, "Refresh")->getBounds(), c.refresh);
        EXPECT_EQ (pluginExpansionBrowserButton (b, "Shop")->getBounds(), c.shop);
        EXPECT_EQ (pluginExpansionBrowserButton (b, "Install Pack")->getBounds(), c.install);
        EXPECT_EQ (pluginExpansionBrowserButton (b, "Open Folder")->getBounds(), c.folder);
        EXPECT_EQ (b.getPresetList().getBounds(), c.list);
        EXPECT_EQ (b.getViewport().getBounds(), c.viewport);
        // Cards are 90 high with a gap of 4, so the second starts at 94. They are 14 narrower than
        // the viewport whether or not they overflow it.
        EXPECT_EQ (b.getCard (1)->getBounds(), juce::Rectangle<int> (0, 94, c.viewport.getWidth() - 14, 90));
        // Two cards need 2 * 94 = 188. The holder is never smaller than the viewport in these
        // cases: 436 in the tall one, 188 in the short one.
        EXPECT_EQ (b.getCardHolder().getHeight(), c.holderHeight);
    }
}

TEST_F (PluginExpansionBrowserTest, CardsPaintTheirFrameAndTheMissingBanner)
{
    addExpansion ("A", "a");
    auto& b = make();
    auto* card = b.getCard (0);
    card->setSize (300, 90);

    // Paints a new snapshot for each call, so a colour read after setSelected() shows the new
    // state.
    const auto colourAt = [card] (int x, int y)
    { return card->createComponentSnapshot (card->getLocalBounds()).getPixelAt (x, y); };

    // The image column (8..78) without a banner is a dark box; the gap beside it shows the frame.
    EXPECT_EQ (colourAt (14, 14), juce::Colour (0xFF333333));
    // x = 82 lies just right of the image column, which ends at 78, so this pixel is plain card
    // background.
    EXPECT_EQ (colourAt (82, 84), juce::Colour (0xFF2A2A2A));
    card->setSelected (true);
    EXPECT_EQ (colourAt (82, 84), juce::Colour (0xFF3A5A8A));
}

// Runs without the fixture, so it sets the stub and writes the expansion folder itself, before the
// processor is built.
TEST (PluginExpansionBrowserRenderer, TheRendererHoldsTheBrowserHiddenAndShowsItAfterASelection)
{
    ShellFixtures::ScopedResources resources ("expansion-renderer-bundle");
    PluginExpansionBrowserTestDesktop desktop;
    PluginExpansionBrowser::setDesktop (&desktop);

    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (getCompanyName())
                            .getChildFile (getPluginName())
                            .getChildFile ("Expansions/Alpha");
    folder.getChildFile ("Presets").createDirectory();
    folder.getChildFile ("expansion.xml").replaceWithText (metadataText ("Alpha", "a"));

    {
        // The inner block destroys the renderer and processor before the stub is unset and the
        // folder deleted.
        ExportedPluginProcessor processor;
        GUIRenderer renderer (processor, processor.getGuiState());
        renderer.setSize (800, 600);

        PluginExpansionBrowser* browser = nullptr;
        for (auto* child : renderer.getChildren())
            if (auto* found = dynamic_cast<PluginExpansionBrowser*> (child))
                browser = found;

        ASSERT_NE (browser, nullptr);
        EXPECT_FALSE (browser->isVisible());
        EXPECT_TRUE (browser->isAlwaysOnTop());

        browser->selectExpansion (0);
        EXPECT_FALSE (browser->isVisible()); // the rebuild runs on a later turn of the message loop
        // The same pointer is used after the rebuild, so the renderer has to keep its browser and
        // show it again rather than make a new one.
        TestSupport::pumpUntil (
            [&] { return browser->isVisible() && processor.getCurrentExpansionIndex() == 0; });
        EXPECT_TRUE (browser->isVisible());
        EXPECT_EQ (processor.getCurrentExpansionIndex(), 0);
    }

    PluginExpansionBrowser::setDesktop (nullptr);
    folder.getParentDirectory().deleteRecursively();
}
