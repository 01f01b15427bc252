/*
 * Drives the template browser, its drawer and the canvas drop through real files in the
 * application data folder. A helper writes template files, optionally with a PNG beside them, and
 * the tests then build a browser, which reads the folder as it is constructed and again on
 * refresh. Painting is checked by finding red pixels in a snapshot, and deletion through fake
 * dialogs whose answers are queued beforehand. The fixture clears the Templates folder, the
 * drawer's state file and the static change callback around each test, because these outlive the
 * objects under test.
 */
#include "Assets/TemplateLibrary.h"
#include "Assets/TemplateFiles.h"
#include "Canvas/GUIView.h"

#include "../App/FakeAppDialogs.h"
#include "../GUI/ControlTestHelpers.h"
#include "../TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
// The size is fixed at 60 by 60, so only the position tells knobs apart.
juce::ValueTree templateLibraryKnob (int x, int y)
{
    return juce::ValueTree (IDs::KNOB, { { IDs::x, x }, { IDs::y, y }, { IDs::w, 60 }, { IDs::h, 60 } });
}

/** A template file of three knobs in a row (or the given text), with a preview of the size
    given (none for 0), painted red. */
juce::File templateLibraryWrite (const juce::String& name, int previewSide = 0, const juce::String& text = {})
{
    // The whole extension is swapped for ".png" below, so "Pads" gives Pads.kvrnoTemplate and
    // Pads.png side by side.
    const auto file = getTemplatesFolder().getChildFile (name + ".kvrnoTemplate");

    if (text.isNotEmpty())
    {
        // EXPECT is used in this helper because ASSERT needs a function that returns void.
        EXPECT_TRUE (file.replaceWithText (text));
    }
    else
    {
        // The knobs land at x = 20, 100 and 180, all at y = 40, so the 60 wide boxes stay 20
        // apart.
        juce::ValueTree tree (IDs::Template, { { IDs::version, "1" } });
        for (int i = 0; i < 3; ++i)
            tree.appendChild (templateLibraryKnob (20 + i * 80, 40), nullptr);
        EXPECT_TRUE (file.replaceWithText (tree.toXmlString()));
    }

    if (previewSide > 0)
    {
        // The image starts transparent and is then filled completely, so the red box found in a
        // painted row is exactly the box the preview was drawn into.
        juce::Image image (juce::Image::ARGB, previewSide, previewSide, true);
        image.clear (image.getBounds(), juce::Colours::red);
        const auto png = file.withFileExtension (".png");
        // FileOutputStream appends to a file that exists, so an old preview has to go first or the
        // new PNG would follow its bytes.
        png.deleteFile();
        juce::FileOutputStream out (png);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    }

    return file;
}

/** The box around the strongly red pixels of the image, empty when there are none. */
juce::Rectangle<int> templateLibraryRedArea (const juce::Image& image, juce::Rectangle<int> within)
{
    // Coordinates are those of the whole image, not of the area searched. Red pixels at (20, 20)
    // and (59, 59) alone would give (20, 20, 40, 40).
    juce::Rectangle<int> found;
    bool any = false;

    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The limits leave room for slight blending when a preview is scaled, while grey and
            // light text fail them because their three channels are close together.
            if (pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getBlue() < 60)
            {
                const juce::Rectangle<int> one (x, y, 1, 1);
                found = any ? found.getUnion (one) : one;
                any = true;
            }
        }

    return found;
}

// Members are built in the order declared and destroyed in reverse, so JUCE is running before the
// dialogs exist and until after they are gone. Browsers are locals of the test bodies and are
// destroyed before any member.
struct TemplateLibraryTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    FakeAppDialogs dialogs;
    juce::File templates = resolveApplicationDataFolder().getChildFile ("Templates");

    void SetUp() override
    {
        // Clearing here as well as in TearDown keeps files left by an interrupted run out of the
        // first listing.
        templates.deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
        TemplateBrowser::onTemplatesChanged = nullptr;
    }

    void TearDown() override
    {
        // The callback is static, so one left set could still be called by a later test, after
        // whatever it captured is gone.
        TemplateBrowser::onTemplatesChanged = nullptr;
        templates.deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
    }

    // Gives the names in row order, so a comparison checks the sorting as well as the content.
    static juce::StringArray listedNames (TemplateBrowser& browser)
    {
        juce::StringArray names;
        for (const auto& file : browser.getTemplateFiles())
            names.add (file.getFileNameWithoutExtension());
        return names;
    }
};

// Each rejected file fails for a different reason: no XML at all, another root, a root in the
// wrong letter case, or a PNG with no template beside it.
TEST_F (TemplateLibraryTest, ListsTemplatesCaseIgnoredAndSkipsFilesThatAreNotTemplates)
{
    // A missing folder is created by the first refresh, and the list is empty.
    {
        TemplateBrowser browser;
        EXPECT_TRUE (templates.isDirectory());
        EXPECT_EQ (browser.getNumRows(), 0);
    }

    // The files are written out of order, so the expected A, b, c cannot come from the order of
    // creation.
    templateLibraryWrite ("b");
    templateLibraryWrite ("A", 40);
    templateLibraryWrite ("c");
    templateLibraryWrite ("Broken", 40, "this is not XML at all");
    templateLibraryWrite ("Wrong", 0, "<Other><KNOB x=\"1\"/></Other>");
    // The root's letter case counts: the drop would not paste this one either.
    templateLibraryWrite ("Cased", 0, "<TeMplate><KNOB x=\"1\" y=\"1\" w=\"9\" h=\"9\"/></TeMplate>");
    // The preview of the broken template really exists, so its absence from the list is due to the
    // template's content.
    EXPECT_TRUE (templates.getChildFile ("Broken.png").existsAsFile());
    EXPECT_TRUE (templates.getChildFile ("loose.png").replaceWithText ("not listed either"));

    TemplateBrowser browser;
    EXPECT_EQ (listedNames (browser), juce::StringArray ({ "A", "b", "c" }));
    // Previews run parallel to the rows, with a null image where there is none. The count is
    // asserted first because the next lines index into the array.
    ASSERT_EQ (browser.getPreviewImages().size(), 3);
    EXPECT_EQ (browser.getPreviewImages()[0].getWidth(), 40);
    EXPECT_TRUE (browser.getPreviewImages()[1].isNull());
    EXPECT_TRUE (browser.getPreviewImages()[2].isNull());

    // The list changes only when refreshed: by "Refresh" here.
    templateLibraryWrite ("0 first");
    EXPECT_EQ (browser.getNumRows(), 3);
    browser.getRefreshButton().triggerClick();
    // triggerClick posts the click as a message, so the refresh happens only once the message loop
    // is pumped.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return browser.getNumRows() == 4; }));
    EXPECT_EQ (listedNames (browser)[0], "0 first");

    // A preview that does not decode shows as none.
    EXPECT_TRUE (templates.getChildFile ("b.png").replaceWithText ("garbage"));
    browser.refreshTemplateList();
    // Row 2 is "b" now, since the list reads 0 first, A, b, c.
    EXPECT_TRUE (browser.getPreviewImages()[2].isNull());
}

// Locates each preview by its red pixels and compares it with the box expected inside the 80 pixel
// high row.
TEST_F (TemplateLibraryTest, RowsPaintTheirPreviewsNeverScaledUpAndNoPreviewWithout)
{
    templateLibraryWrite ("A none");
    templateLibraryWrite ("B small", 40);
    templateLibraryWrite ("C large", 256);

    TemplateBrowser browser;
    browser.setSize (400, 600);
    auto& list = browser.getListBox();
    ASSERT_EQ (browser.getNumRows(), 3);
    // The snapshot covers the list box alone, so its pixels share the coordinates that
    // getRowPosition returns below.
    const auto snapshot = list.createComponentSnapshot (list.getLocalBounds());

    // The picture area is 68 pixels square, 6 in from the row's corner. A 40 pixel preview is
    // centred at 6 + (68 - 40) / 2 = 20, and one of 256 shrinks to fill all 68.
    const struct
    {
        const char* name;
        juce::Rectangle<int> red; // in row coordinates; empty: none
    } cases[] = {
        { "A none", {} },
        { "B small", { 20, 20, 40, 40 } }, // its own size, centred in (6, 6, 68, 68)
        { "C large", { 6, 6, 68, 68 } },   // scaled down to the picture area
    };

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (cases[row].name);
        const auto rowBounds = list.getRowPosition (row, true);
        const auto red = templateLibraryRedArea (snapshot, rowBounds);
        // An empty result is replaced by a plain empty rectangle, since subtracting the row's
        // position would give it a negative origin and it would no longer equal {}.
        EXPECT_EQ (red.isEmpty() ? juce::Rectangle<int>() : red - rowBounds.getPosition(), cases[row].red);
    }

    // "No Preview": the grey picture area, with light text in its middle.
    const auto row0 = list.getRowPosition (0, true);
    // (8, 8) is just inside the picture area and clear of the centred text. The alpha of 153 is
    // 60% of 255, and the tolerance absorbs the rounding of premultiplied pixels.
    const auto corner = snapshot.getPixelAt (row0.getX() + 8, row0.getY() + 8);
    EXPECT_NEAR (corner.getAlpha(), 153, 3);
    EXPECT_NEAR (corner.getRed(), 0x3a, 3);
    // The grey background has a brightness of about 58 / 255 = 0.23, well below the 0.45 limit, so
    // only text pixels count. The band from y = 30 to 49 surrounds the row's middle at 40.
    int light = 0;
    for (int x = 6; x < 74; ++x)
        for (int y = 30; y < 50; ++y)
            if (snapshot.getPixelAt (row0.getX() + x, row0.getY() + y).getBrightness() > 0.45f)
                ++light;
    EXPECT_GT (light, 10);

    // Nothing is painted for rows outside the list.
    juce::Image out (juce::Image::ARGB, 300, 80, true);
    // With three rows the valid numbers are 0 to 2, so 3 and -1 are the nearest ones outside. The
    // image starts transparent, and any painting at its middle would show as alpha.
    juce::Graphics g (out);
    browser.paintListBoxItem (3, g, 300, 80, true);
    browser.paintListBoxItem (-1, g, 300, 80, true);
    EXPECT_EQ (out.getPixelAt (150, 40).getAlpha(), 0);
}

// Follows one deletion through the menu and the alert, first refused and then accepted.
TEST_F (TemplateLibraryTest, RightClickDeletesTheTemplateAndItsPreviewAfterAskingOnlyOnDelete)
{
    const auto pads = templateLibraryWrite ("Pads", 40);
    templateLibraryWrite ("Zed");
    TemplateBrowser browser;
    // The menus and alerts go to the fake from here on, where the test can read them and answer.
    browser.setDialogs (&dialogs);
    browser.setSize (400, 600);
    ASSERT_EQ (browser.getNumRows(), 2);
    auto& list = browser.getListBox();

    // A left click only selects; a right click below the last row offers nothing.
    browser.listBoxItemClicked (0, pressAt (list, juce::Point<float> (10.0f, 10.0f)));
    // Row 2 equals the number of rows, which is how a click in the empty space below the list is
    // given here.
    browser.listBoxItemClicked (2, pressAt (list, juce::Point<float> (10.0f, 200.0f), rightButton));
    EXPECT_TRUE (dialogs.menus.empty());

    // "Cancel" keeps both files.
    browser.listBoxItemClicked (0, pressAt (list, juce::Point<float> (10.0f, 10.0f), rightButton));
    ASSERT_EQ (dialogs.menus.size(), 1u);
    EXPECT_EQ (dialogs.menus.back().getNumItems(), 1);
    juce::PopupMenu::MenuItemIterator item (dialogs.menus.back());
    ASSERT_TRUE (item.next());
    EXPECT_EQ (item.getItem().text, "Delete Template");
    EXPECT_EQ (item.getItem().itemID, 1);
    // The answer is queued before the item is chosen, because choosing it is what brings up the
    // alert.
    dialogs.queuedAlertAnswers = { 0 };
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    // This refers to an entry inside dialogs.alerts, so its checks are done before the second
    // alert is raised below.
    const auto& alert = dialogs.alerts.back();
    EXPECT_EQ (alert.title, "Delete Template");
    EXPECT_EQ (alert.message, "Are you sure you want to delete 'Pads'?");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (alert.buttons.size(), 2u);
    EXPECT_EQ (alert.buttons[0].text, "Delete");
    EXPECT_EQ (alert.buttons[0].result, 1);
    EXPECT_EQ (alert.buttons[1].text, "Cancel");
    EXPECT_TRUE (pads.existsAsFile());
    EXPECT_EQ (browser.getNumRows(), 2);

    // "Delete" removes the template and its preview and the list follows.
    dialogs.queuedAlertAnswers = { 1 };
    // Skips the menu and asks directly about row 0, which is still "Pads" after the refusal. The
    // queued 1 is the result of the "Delete" button checked above.
    browser.confirmDeleteTemplate (0);
    EXPECT_FALSE (pads.existsAsFile());
    EXPECT_FALSE (pads.withFileExtension (".png").existsAsFile());
    // No refresh is called here, so the deletion itself has to update the list.
    EXPECT_EQ (listedNames (browser), juce::StringArray ({ "Zed" }));
}

// Takes the description made by the browser and hands it to the canvas unchanged, so both sides
// must agree on its properties.
TEST_F (TemplateLibraryTest, ADraggedRowPastesItsComponentsOntoTheCanvas)
{
    const auto pads = templateLibraryWrite ("Pads");
    TemplateBrowser browser;

    juce::SparseSet<int> rows;
    EXPECT_TRUE (browser.getDragSourceDescription (rows).isVoid());
    // The end of a JUCE range is exclusive, so { 1, 2 } selects row 1 alone, which is past the
    // single template at row 0.
    rows.addRange ({ 1, 2 });
    EXPECT_TRUE (browser.getDragSourceDescription (rows).isVoid());
    // Without this the set would hold rows 0 and 1 instead of row 0 alone.
    rows.clear();
    rows.addRange ({ 0, 1 });
    const auto description = browser.getDragSourceDescription (rows);
    EXPECT_EQ (description[IDs::source].toString(), "TemplateBrowser");
    EXPECT_EQ (description[IDs::templateFile].toString(), pads.getFullPathName());

    // The undo manager is one shared instance, so its history is emptied before and after the
    // test, which keeps steps on this project apart from those of other tests.
    KUndoManager::getInstance()->clearUndoHistory();
    auto root = createBlankProjectRoot();
    auto gui = root.getChildWithName (IDs::GUI);
    juce::MidiKeyboardState keyboard;
    GUIView canvas (root, &keyboard);
    canvas.setSize (1000, 600);
    // The blank project may already hold components, so the new ones are counted from here.
    const auto before = getComponentNodes (gui).size();

    const juce::DragAndDropTarget::SourceDetails details (description, &browser.getListBox(), { 300, 200 });
    ASSERT_TRUE (canvas.isInterestedInDragSource (details));
    canvas.itemDropped (details);

    const auto nodes = getComponentNodes (gui);
    // Asserted because the loop below reads three nodes from index `before` on, where the pasted
    // knobs must follow the existing ones.
    ASSERT_EQ (nodes.size(), before + 3);
    EXPECT_EQ (canvas.getDesigns().knobs.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (nodes[before + i].hasType (IDs::KNOB));
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (TemplateLibraryTest, DrawerOpensOnlyForAOneAndWritesEachToggle)
{
    const auto stateFile = TemplateDrawer::getStateFile();
    EXPECT_EQ (stateFile, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Kavrino/GuiDesigner/template_drawer_state.txt"));

    // Whitespace around the digit is ignored, but the rest must be exactly "1": "11" and "true"
    // leave the drawer closed, as do a missing file and bytes that are not valid UTF-8.
    const struct
    {
        const char* text; // nullptr: no file
        bool expanded;
    } cases[] = { { nullptr, false }, { " 1\n", true }, { "1", true },        { "true", false },
                  { "0", false },     { "11", false },  { "\xff\xfe", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text == nullptr ? "none" : c.text);
        stateFile.deleteFile();
        if (c.text != nullptr)
        {
            // The fixture deletes just the state file, so its folder may not exist yet.
            stateFile.getParentDirectory().createDirectory();
            // The bytes are written raw and without the terminating null, so the invalid text
            // reaches the drawer unaltered.
            ASSERT_TRUE (stateFile.replaceWithData (c.text, std::strlen (c.text)));
        }

        // A new drawer is built for each case, after the file is in place, because the stored
        // state has to show without a toggle.
        TemplateDrawer drawer;
        drawer.setSize (600, 180);
        EXPECT_EQ (drawer.isExpanded(), c.expanded);
        EXPECT_EQ (drawer.getBrowser().isVisible(), c.expanded);
        EXPECT_EQ (drawer.getHeaderButton().getButtonText(), c.expanded ? "Templates v" : "Templates ^");
    }

    // Each toggle writes the new state at once (the folder created) and tells the owner.
    stateFile.getParentDirectory().deleteRecursively();
    TemplateDrawer drawer;
    drawer.setSize (600, 180);
    std::vector<bool> told;
    drawer.onExpandedChanged = [&] (bool expanded) { told.push_back (expanded); };

    drawer.getHeaderButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return told.size() == 1; }));
    // The file is read as soon as the callback has arrived, so the write cannot be left for later
    // or for the destructor.
    EXPECT_EQ (TestSupport::fileBytes (stateFile), "1");
    EXPECT_EQ (drawer.getHeaderButton().getButtonText(), "Templates v");
    EXPECT_TRUE (drawer.getBrowser().isVisible());
    // The header is inset by 4 on both sides, 600 - 8 = 592. The browser starts at 2 + 24 + 2 = 28
    // and takes the remaining 180 - 28 = 152.
    EXPECT_EQ (drawer.getHeaderButton().getBounds(), juce::Rectangle<int> (4, 2, 592, 24));
    EXPECT_EQ (drawer.getBrowser().getBounds(), juce::Rectangle<int> (0, 28, 600, 152));

    drawer.setExpanded (true); // the same state: nothing happens
    EXPECT_EQ (told.size(), 1u);

    drawer.getHeaderButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return told.size() == 2; }));
    EXPECT_EQ (TestSupport::fileBytes (stateFile), "0");
    EXPECT_EQ (drawer.getHeaderButton().getButtonText(), "Templates ^");
    EXPECT_FALSE (drawer.getBrowser().isVisible());
    EXPECT_EQ (told, (std::vector<bool>{ true, false }));
}
} // namespace
