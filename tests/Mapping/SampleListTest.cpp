#include "Mapping/SampleList.h"
#include "App/FakeAppDialogs.h"
#include "GUI/ControlTestHelpers.h"
#include "Mapping/MappingEditor.h"
#include "SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
const juce::ModifierKeys sampleListCtrl (juce::ModifierKeys::leftButtonModifier |
                                         juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys sampleListShift (juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::shiftModifier);

/** Writes every call of the list as one line. */
class SampleListRecorder : public SampleList::Listener
{
public:
    void sampleRowClicked (int i) override { add ("clicked", i); }
    void removeSampleRequested (int i) override
    {
        add ("remove", i);
        if (onRemove != nullptr)
            onRemove();
    }
    void moveSampleUpRequested (int i) override { add ("up", i); }
    void moveSampleDownRequested (int i) override { add ("down", i); }
    void copySampleSettingsRequested (int i) override { add ("copy", i); }
    void pasteSampleSettingsRequested (int i) override { add ("paste", i); }
    void resetSampleRequested (int i) override { add ("reset", i); }
    void sampleRowToggled (int i) override { add ("toggled", i); }
    void sampleRangeRequested (int i) override { add ("range", i); }
    void samplesLassoed (const std::vector<int>& indices, bool add) override
    {
        juce::StringArray parts;
        for (int i : indices)
            parts.add (juce::String (i));
        calls.add ("lasso " + parts.joinIntoString (",") + (add ? " add" : " set"));
    }

    void add (const char* what, int i) { calls.add (juce::String (what) + " " + juce::String (i)); }

    juce::StringArray calls;
    std::function<void()> onRemove;
};

class SampleListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::ModifierKeys::currentModifiers = {};
        list.addListener (&recorder);
        list.addListener (&recorder); // no duplicates
        list.setDialogs (&dialogs);
        list.setBounds (0, 0, 500, 300);
    }

    void fill (int count)
    {
        juce::StringArray names;
        for (int i = 0; i < count; ++i)
            names.add ("n" + juce::String (i) + ".wav");
        list.setSamples (names);
    }

    SampleInfo& row (int i) { return *list.getRow (i); }

    void click (SampleInfo& target, juce::ModifierKeys mods)
    {
        const auto e = pressAt (target, juce::Point<float> (60.0f, 15.0f), mods);
        target.mouseDown (e);
        target.mouseUp (e);
    }

    /** A lasso on a component from a to b, released at b. */
    static void drag (juce::Component& target, juce::Point<int> a, juce::Point<int> b,
                      juce::ModifierKeys mods = leftButton)
    {
        target.mouseDown (mouseEvent (target, a, a, mods, false));
        target.mouseDrag (mouseEvent (target, b, a, mods, a != b));
        target.mouseUp (mouseEvent (target, b, a, mods, a != b));
    }

    SampleList list;
    SampleListRecorder recorder;
    FakeAppDialogs dialogs;
};

TEST_F (SampleListTest, RowsFillTheContainerAndTheViewportScrollsThem)
{
    // No rows: a header only, the container as tall as the list.
    fill (0);
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_EQ (list.getContainer().getNumChildComponents(), 0);
    EXPECT_EQ (list.getContainer().getHeight(), 300);
    EXPECT_EQ (list.getViewport().getBounds(), juce::Rectangle<int> (0, 30, 500, 270));

    fill (20);
    EXPECT_EQ (list.getContainer().getBounds(), juce::Rectangle<int> (0, 0, 500, 600));
    EXPECT_EQ (list.getViewport().getHeight(), 270);
    EXPECT_EQ (row (19).getBounds(), juce::Rectangle<int> (0, 570, 500, 30));
    EXPECT_TRUE (list.getViewport().canScrollVertically());
    EXPECT_FALSE (list.getViewport().canScrollHorizontally());
    list.getViewport().setViewPosition (0, 1000);
    EXPECT_EQ (list.getViewport().getViewPositionY(), 330);
    EXPECT_EQ (list.getViewport().getScrollBarThickness(), 7);

    // A rebuild replaces every row by a fresh, unselected one.
    row (3).selected = true;
    const juce::Component::SafePointer<SampleInfo> old (&row (3));
    list.setSamples ({ "a", "b" });
    EXPECT_EQ (old.getComponent(), nullptr);
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getContainer().getNumChildComponents(), 2);
    EXPECT_EQ (row (1).name, "b");
    EXPECT_EQ (row (1).index, 1);
    EXPECT_FALSE (row (1).selected);
    EXPECT_TRUE (row (1).isVisible());
    EXPECT_EQ (list.getContainer().getHeight(), 300);
    EXPECT_EQ (list.getRow (2), nullptr);
}

TEST_F (SampleListTest, ClicksOnARowFollowTheModifiers)
{
    fill (4);

    const struct
    {
        juce::ModifierKeys mods;
        const char* expected;
    } cases[] = {
        { leftButton, "clicked 2" },
        { sampleListCtrl, "toggled 2" },
        { sampleListShift, "range 2" },
        { sampleListCtrl.withFlags (juce::ModifierKeys::shiftModifier), "toggled 2" }, // Ctrl wins
    };

    for (const auto& c : cases)
    {
        recorder.calls.clear();
        click (row (2), c.mods);
        EXPECT_EQ (recorder.calls.joinIntoString ("|"), c.expected);
    }

    // The right button opens the row's menu and sends nothing by itself.
    recorder.calls.clear();
    click (row (1), rightButton);
    EXPECT_TRUE (recorder.calls.isEmpty());
    ASSERT_EQ (dialogs.menus.size(), 1u);
    EXPECT_EQ (menuItemTexts (dialogs.menus.back()),
               "Move note range up|Move note range down||Move velocity range up|Move velocity range down|"
               "|Preview Sample||Remove Sample||Copy Sample settings|Paste Sample settings||Reset Sample");
    EXPECT_TRUE (dialogs.chooseMenuItem (0)); // dismissed
    EXPECT_TRUE (recorder.calls.isEmpty());
}

TEST_F (SampleListTest, MenuItemsReachTheListener)
{
    fill (3);

    const struct
    {
        int item;
        const char* expected;
    } cases[] = {
        { SampleInfo::moveNoteRangeUpItem, "up 1" },  { SampleInfo::moveNoteRangeDownItem, "down 1" },
        { SampleInfo::moveVelocityRangeUpItem, "" },  { SampleInfo::moveVelocityRangeDownItem, "" },
        { SampleInfo::previewItem, "clicked 1" }, // the same as a plain click
        { SampleInfo::removeItem, "remove 1" },       { SampleInfo::copySettingsItem, "copy 1" },
        { SampleInfo::pasteSettingsItem, "paste 1" }, { SampleInfo::resetItem, "reset 1" },
    };

    for (const auto& c : cases)
    {
        recorder.calls.clear();
        click (row (1), rightButton);
        ASSERT_TRUE (dialogs.chooseMenuItem (c.item));
        EXPECT_EQ (recorder.calls.joinIntoString ("|"), c.expected) << c.item;
    }

    // Every item is enabled and none is ticked.
    for (juce::PopupMenu::MenuItemIterator it (row (0).getMenu()); it.next();)
        if (! it.getItem().isSeparator)
        {
            EXPECT_TRUE (it.getItem().isEnabled && ! it.getItem().isTicked) << it.getItem().text;
        }
}

TEST_F (SampleListTest, RowsRebuiltByTheListenerOrWhileTheirMenuIsOpenStaySafe)
{
    fill (3);

    // The page rebuilds the rows from inside "Remove Sample"; the list then lays itself out.
    recorder.onRemove = [this] { list.setSamples ({ "a", "b" }); };
    click (row (2), rightButton);
    ASSERT_TRUE (dialogs.chooseMenuItem (SampleInfo::removeItem));
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "remove 2");
    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (row (1).getBounds(), juce::Rectangle<int> (0, 30, 500, 30));

    // A menu answered after its row is gone sends nothing.
    recorder.calls.clear();
    click (row (0), rightButton);
    list.setSamples ({ "c" });
    ASSERT_TRUE (dialogs.chooseMenuItem (SampleInfo::resetItem));
    EXPECT_TRUE (recorder.calls.isEmpty());
}

TEST_F (SampleListTest, LassoOnTheRowsSelectsWhatItMeets)
{
    fill (6);
    auto& container = list.getContainer();

    drag (container, { 10, 35 }, { 50, 100 });
    drag (container, { 50, 100 }, { 10, 35 }, sampleListShift);
    drag (container, { 10, 35 }, { 50, 1000 }, sampleListCtrl); // clipped to the container
    drag (container, { 10, 250 }, { 60, 290 });                 // below the last row
    EXPECT_EQ (recorder.calls.joinIntoString ("|"),
               "lasso 1,2,3 set|lasso 1,2,3 add|lasso 1,2,3,4,5 add|lasso  set");

    // Five pixels or less: nothing with Ctrl, an emptied selection without a modifier.
    recorder.calls.clear();
    drag (container, { 10, 35 }, { 13, 39 }, sampleListCtrl);
    EXPECT_TRUE (recorder.calls.isEmpty());
    drag (container, { 10, 35 }, { 13, 39 });
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "lasso  set");
}

TEST_F (SampleListTest, LassoStartedOnARowIsTheContainersAndEnds)
{
    fill (6);

    // Press on row 1 (a click), drag to row 3 and release there: the row hands the gesture on.
    const juce::Point<int> down (20, 10), up (80, 75); // row coordinates: row 1 starts at y 30
    row (1).mouseDown (mouseEvent (row (1), down, down, leftButton, false));
    row (1).mouseDrag (mouseEvent (row (1), up, down, leftButton, true));

    // While it lasts the rectangle is drawn over the rows.
    const auto image = list.getContainer().createComponentSnapshot ({ 0, 0, 500, 180 }, false);
    const auto inside = image.getPixelAt (50, 70);
    EXPECT_GT (inside.getRed(), inside.getBlue() + 40) << inside.toString();

    row (1).mouseUp (mouseEvent (row (1), up, down, leftButton, true));
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "clicked 1|lasso 1,2,3 set");

    // Over: nothing drawn, and a later plain click sends the click alone.
    recorder.calls.clear();
    click (row (4), leftButton);
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "clicked 4");
}

TEST_F (SampleListTest, LassoOnTheHeaderReachesTheRowsUnderIt)
{
    fill (20);

    // From the header down into the first two rows; the modifiers of the release count.
    drag (list, { 10, 5 }, { 20, 70 });
    drag (list, { 10, 5 }, { 20, 70 }, sampleListCtrl);
    drag (list, { 10, 5 }, { 14, 8 }); // too short
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "lasso 0,1 set|lasso 0,1 add");

    // Scrolled by 300 pixels: the rows shown under the pointer are the ones taken.
    recorder.calls.clear();
    list.getViewport().setViewPosition (0, 300);
    drag (list, { 10, 5 }, { 20, 45 });
    EXPECT_EQ (recorder.calls.joinIntoString ("|"), "lasso 9,10 set");
}

TEST_F (SampleListTest, SelectedRowsAreHighlighted)
{
    fill (2);
    row (1).selected = true;

    const auto image = list.getContainer().createComponentSnapshot ({ 0, 0, 500, 60 }, false);
    EXPECT_EQ (image.getPixelAt (450, 45), juce::Colour (0xff00807d));
    EXPECT_EQ (image.getPixelAt (450, 15),
               list.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

//==============================================================================
/** The page over a preset of one layer with four samples, its list laid out so that the rows can
    be reached with the mouse. */
class SampleListPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        juce::ModifierKeys::currentModifiers = {};
        folder = TestSupport::freshFolder ("sample-list-page");

        instrumentTree = juce::ValueTree (IDs::INSTRUMENT);
        auto preset = SampleImportFixtures::keysOnlyPreset ("One");
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        for (int i = 0; i < 4; ++i)
            layer().addSample (folder.getChildFile ("s" + juce::String (i) + ".wav"), 40 + i, 40 + i, 40 + i,
                               0, 127);

        page = std::make_unique<MappingEditor> (*instrument, keyboard);
        page->setDialogs (&dialogs);
        page->reloadEngineSamples = [this] { ++reloads; };
        page->stopSamplePreview = [this] { ++stops; };
        page->setBounds (0, 0, 1200, 800);
        list().setDialogs (&dialogs);
        list().setBounds (0, 0, 500, 300);
    }

    void TearDown() override
    {
        page = nullptr;
        instrument = nullptr;
        juce::ModifierKeys::currentModifiers = {};
        KUndoManager::getInstance()->clearUndoHistory();
    }

    LayerParameters& layer() { return *instrument->getSelectedPreset()->getLayer (0); }
    SampleList& list() { return page->getSampleList(); }
    SampleInfo& row (int i) { return *list().getRow (i); }

    juce::StringArray treeNames()
    {
        juce::StringArray names;
        for (const auto& child : layer().getState())
            if (child.hasType (IDs::SAMPLE))
                names.add (child[IDs::sampleName].toString());
        return names;
    }

    void click (int i, juce::ModifierKeys mods)
    {
        const auto e = pressAt (row (i), juce::Point<float> (60.0f, 15.0f), mods);
        row (i).mouseDown (e);
        row (i).mouseUp (e);
    }

    void choose (int i, int item)
    {
        click (i, rightButton);
        ASSERT_TRUE (dialogs.chooseMenuItem (item));
    }

    std::vector<bool> rowFlags()
    {
        std::vector<bool> flags;
        for (int i = 0; i < list().getNumRows(); ++i)
            flags.push_back (row (i).selected);
        return flags;
    }

    juce::File folder;
    juce::ValueTree instrumentTree;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboard;
    FakeAppDialogs dialogs;
    std::unique_ptr<MappingEditor> page;
    int reloads = 0;
    int stops = 0;
};

TEST_F (SampleListPage, MouseOnTheRowsDrivesThePageSelection)
{
    ASSERT_EQ (list().getNumRows(), 4);

    click (1, leftButton);
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 1 }));
    EXPECT_EQ (rowFlags(), std::vector<bool> ({ false, true, false, false }));

    click (3, sampleListCtrl); // a plain click left the multi-selection empty
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 3 }));
    EXPECT_EQ (rowFlags(), std::vector<bool> ({ false, false, false, true }));

    click (2, sampleListShift); // from the stored selection
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 1, 2 }));

    // A lasso over rows 2 and 3, then a short one that empties the multi-selection.
    auto& container = list().getContainer();
    container.mouseDown (pressAt (container, juce::Point<float> (10.0f, 65.0f)));
    container.mouseDrag (mouseEvent (container, juce::Point<int> (40, 100), juce::Point<int> (10, 65)));
    container.mouseUp (mouseEvent (container, juce::Point<int> (40, 100), juce::Point<int> (10, 65)));
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 2, 3 }));
    container.mouseDown (pressAt (container, juce::Point<float> (10.0f, 65.0f)));
    container.mouseUp (pressAt (container, juce::Point<float> (10.0f, 65.0f)));
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 2 })); // the lasso's first stays

    // "Preview Sample" on the selected row arrives as a plain click: it deselects and stops.
    choose (2, SampleInfo::previewItem);
    EXPECT_TRUE (page->getEffectiveSelection().empty());
    EXPECT_EQ (stops, 1);
}

TEST_F (SampleListPage, MenuCommandsReachThePage)
{
    choose (0, SampleInfo::moveNoteRangeDownItem);
    EXPECT_EQ (treeNames(), juce::StringArray ({ "s1.wav", "s0.wav", "s2.wav", "s3.wav" }));
    TestSupport::pumpMessages (50);

    // The velocity moves reach no action.
    const auto before = layer().getState().createCopy();
    choose (2, SampleInfo::moveVelocityRangeUpItem);
    choose (2, SampleInfo::moveVelocityRangeDownItem);
    EXPECT_TRUE (layer().getState().isEquivalentTo (before));

    // Copy on one row and paste on another asks first.
    choose (list().getNumRows() - 1, SampleInfo::copySettingsItem);
    choose (0, SampleInfo::pasteSettingsItem);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_TRUE (dialogs.alerts.back().title.startsWith ("Paste  \""));
    EXPECT_TRUE (dialogs.answerAlert (0));

    // Reset reloads the engine's sounds and keeps the sample selected.
    choose (2, SampleInfo::resetItem);
    EXPECT_EQ (reloads, 1);
    EXPECT_EQ (page->getEffectiveSelection(), std::vector<int> ({ 2 }));

    // Remove takes the row's sample away; the rows follow the layer.
    const auto removed = layer().getSample (3)->getSampleName();
    choose (3, SampleInfo::removeItem);
    TestSupport::pumpUntil (
        [&] {
            return layer().getNumSamples() == 3 && ! treeNames().contains (removed) &&
                   list().getNumRows() == 3;
        });
    EXPECT_EQ (layer().getNumSamples(), 3);
    EXPECT_FALSE (treeNames().contains (removed));
    EXPECT_EQ (list().getNumRows(), 3);
}
} // namespace
