/*
 * Checks the tree from which components are dragged onto the canvas: its fixed groups and leaves,
 * the description each leaf hands to a drag, its badges, its painting and its response to theme
 * changes. Rows are looked up by name through the helpers below, which walk the two levels under
 * the hidden root. The tree places its rows on the message loop, so the drag and paint fixtures
 * wait for that before they use any row position. The drag tests feed mouse events to a real
 * window, while the paint tests read pixels from a snapshot. The theme is shared by the whole
 * process, so the paint fixture puts the former one back.
 */
#include "Assets/ComponentTreeBrowser.h"
#include "Common/Services/EditorPanelPaint.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Item = ComponentTreeBrowser::Item;

// Throws for an index out of range or a row of another type, so the test fails with a message
// instead of following a null pointer. The tree still owns the returned row.
Item& componentTreeTestChild (juce::TreeViewItem& parent, int index)
{
    auto* item = dynamic_cast<Item*> (parent.getSubItem (index));
    if (item == nullptr)
        throw std::runtime_error ("no row " + std::to_string (index));
    return *item;
}

// Searches in display order, comparing each heading before its leaves, and returns the first exact
// match: "Meter" finds the leaf and "Meters" the heading. It looks no deeper than two levels.
Item& componentTreeTestFind (ComponentTreeBrowser& browser, const juce::String& name)
{
    for (int g = 0; g < browser.rootItem.getNumSubItems(); ++g)
    {
        auto& group = componentTreeTestChild (browser.rootItem, g);
        if (group.name == name)
            return group;
        for (int i = 0; i < group.getNumSubItems(); ++i)
            if (auto& leaf = componentTreeTestChild (group, i); leaf.name == name)
                return leaf;
    }
    throw std::runtime_error ("no row " + name.toStdString());
}

/** The tree places its rows on the message loop after a change; waits until it has. */
bool componentTreeTestRowsPlaced (ComponentTreeBrowser& browser)
{
    // Media is the last group, so its row lies below the others once they are placed; until then
    // its y is 0. Callers must check the result, as positions read too early are of no use.
    return TestSupport::pumpUntil (
        [&] { return componentTreeTestFind (browser, "Media").getItemPosition (false).getY() > 0; });
}

TEST (ComponentTreeBrowser, ANewBrowserShowsTheFiveGroupsOpenUnderAHiddenRoot)
{
    ComponentTreeBrowser browser;

    EXPECT_EQ (browser.tree.getRootItem(), &browser.rootItem);
    EXPECT_FALSE (browser.tree.isRootItemVisible());
    EXPECT_TRUE (browser.tree.isVisible());
    EXPECT_EQ (browser.tree.getParentComponent(), &browser);
    EXPECT_EQ (&browser.tree.owner, &browser);
    EXPECT_EQ (browser.rootItem.name, "root");
    EXPECT_EQ (browser.rootItem.componentId, 0);
    EXPECT_TRUE (browser.rootItem.isOpen());

    // Collects the tree as one line per group, each leaf followed by its id. One comparison then
    // covers names, ids and order, and a failure prints the whole tree.
    juce::StringArray shape;
    for (int g = 0; g < browser.rootItem.getNumSubItems(); ++g)
    {
        auto& group = componentTreeTestChild (browser.rootItem, g);
        // Headings share the id 0 with the root; the leaves' ids start at 1.
        EXPECT_EQ (group.componentId, 0);
        EXPECT_TRUE (group.isOpen()) << group.name;
        EXPECT_TRUE (group.mightContainSubItems());

        juce::StringArray leaves;
        for (int i = 0; i < group.getNumSubItems(); ++i)
        {
            auto& leaf = componentTreeTestChild (group, i);
            EXPECT_FALSE (leaf.mightContainSubItems()) << leaf.name;
            EXPECT_EQ (leaf.getItemHeight(), 20);
            leaves.add (leaf.name + " " + juce::String (leaf.componentId));
        }
        shape.add (group.name + ": " + leaves.joinIntoString (", "));
    }

    EXPECT_EQ (shape.joinIntoString ("\n"),
               "Controls: Knob 1, Fader 2, Button 3, Checkbox 4, Drop-down 5, Label 6, LED 22\n"
               "Meters: Meter 7, VU Meter 8, Spectrum Analyzer 9, Visual EQ 15, MIDI Meter 12\n"
               "Containers: Tabbed Container 17, Panel Container 18, Expansion Browser 19, "
               "Preset Browser 20, Settings / Resize Toolbar 21\n"
               "Input: Keyboard 10, Drum Pad 11, Vendor Button 13\n"
               "Media: Static Image 14");

    // Every group and leaf has a row: 5 headings and 21 leaves.
    EXPECT_EQ (browser.tree.getNumRowsInTree(), 26);

    browser.setBounds (0, 0, 300, 600);
    // The tree is inset by 4 on every side: 300 - 8 = 292 and 600 - 8 = 592.
    EXPECT_EQ (browser.tree.getBounds(), juce::Rectangle<int> (4, 4, 292, 592));
}

TEST (ComponentTreeBrowser, BuildItemsAppendsAGroupWithItsLeavesInOrder)
{
    ComponentTreeBrowser browser;
    // The built tree already has a "Knob" with id 1. A second one is added all the same, as names
    // and ids need not be unique.
    browser.buildItems ("Extra", { { "Group Box", 16 }, { "Knob", 1 } });
    browser.buildItems ("Empty", {});

    // The five built groups keep their places 0 to 4, so the new ones stand at 5 and 6.
    ASSERT_EQ (browser.rootItem.getNumSubItems(), 7);
    auto& extra = componentTreeTestChild (browser.rootItem, 5);
    EXPECT_EQ (extra.name, "Extra");
    ASSERT_EQ (extra.getNumSubItems(), 2);
    EXPECT_EQ (componentTreeTestChild (extra, 0).componentId, 16);
    EXPECT_EQ (componentTreeTestChild (extra, 1).name, "Knob");
    // A group without leaves still may hold some.
    EXPECT_TRUE (componentTreeTestChild (browser.rootItem, 6).mightContainSubItems());
}

TEST (ComponentTreeBrowser, LeavesDescribeThemselvesForTheCanvasAndHeadingsDoNot)
{
    ComponentTreeBrowser browser;

    const std::pair<const char*, int> leaves[] = {
        { "Visual EQ", 15 }, { "LED", 22 }, { "Knob", 1 }, { "Static Image", 14 }
    };
    for (const auto& [name, id] : leaves)
    {
        const auto description = componentTreeTestFind (browser, name).getDragSourceDescription();
        auto* object = description.getDynamicObject();
        ASSERT_NE (object, nullptr) << name;
        // Checks the exact shape that a drop target receives: two properties in this order, the id
        // as an integer and not as text.
        const auto& properties = object->getProperties();
        ASSERT_EQ (properties.size(), 2) << name;
        EXPECT_EQ (properties.getName (0).toString(), "source");
        EXPECT_EQ (properties.getName (1).toString(), "componentId");
        EXPECT_TRUE (properties.getValueAt (0).isString());
        EXPECT_EQ (properties.getValueAt (0).toString(), "ComponentBrowser");
        EXPECT_TRUE (properties.getValueAt (1).isInt()) << name;
        EXPECT_EQ ((int) properties.getValueAt (1), id) << name;
    }

    // JUCE's tree starts no drag for a row whose description is void, which is what keeps the
    // headings and the root in place.
    EXPECT_TRUE (browser.rootItem.getDragSourceDescription().isVoid());
    for (const auto* group : { "Controls", "Meters", "Containers", "Input", "Media" })
        EXPECT_TRUE (componentTreeTestFind (browser, group).getDragSourceDescription().isVoid()) << group;
}

TEST (ComponentTreeBrowser, BadgeTextsFollowTheComponentId)
{
    // Ids start at 1 and the array at 0, so id 15 is texts[14], "EQ", and id 22 is the last entry,
    // "LED".
    const char* const texts[] = { "K",  "F",   "B",   "X",  "DD", "T",   "M",   "VU",  "SA",  "KEY", "PAD",
                                  "MI", "URL", "IMG", "EQ", "GR", "TAB", "PAN", "EXP", "PRE", "BAR", "LED" };
    for (int id = 1; id <= 22; ++id)
        EXPECT_EQ (Item::badgeText (id), texts[id - 1]) << id;

    // 16 has a badge though no leaf of the built tree uses it.
    EXPECT_EQ (Item::badgeText (16), "GR");
    // 0 and 23 lie just outside the valid range of 1 to 22, the others well beyond it.
    for (const int id : { 0, -1, 23, 1000 })
        EXPECT_EQ (Item::badgeText (id), "?") << id;
}

//==============================================================================
/** A browser that records the drags it starts. */
struct ComponentTreeTestBrowser : public ComponentTreeBrowser
{
    // JUCE calls this on the drag container when a drag begins, so the length of the lists is the
    // number of drags started.
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        descriptions.push_back (details.description);
        sources.push_back (details.sourceComponent.get());
    }

    std::vector<juce::var> descriptions;
    // Kept for comparing addresses only; the pointers own nothing and are not followed.
    std::vector<juce::Component*> sources;
};

// A drag follows the pointer across the whole display, so these run where no other window is.
[[maybe_unused]] const bool treeDragsOnTheirOwnDisplay =
    TestSupport::needsOwnDisplay ("ComponentTreeBrowserDrag");

struct ComponentTreeBrowserDrag : public ::testing::Test
{
    // The browser needs a window of its own, because dragRow sends its events through the window's
    // peer. The rows are awaited last, when the tree has its size and is showing. The check is an
    // EXPECT because a fatal assertion cannot be used in a constructor.
    ComponentTreeBrowserDrag()
    {
        browser.setBounds (0, 0, 300, 600);
        browser.addToDesktop (0);
        browser.setVisible (true);
        EXPECT_TRUE (componentTreeTestRowsPlaced (browser));
    }

    ~ComponentTreeBrowserDrag() override
    {
        // A drag still in flight belongs to this browser, so it has to finish before the window
        // goes away.
        TestSupport::pumpUntil ([this] { return ! browser.isDragAndDropActive(); });
        browser.removeFromDesktop();
    }

    /** Presses on the named row, drags 2 pixels, then 40 right and 30 down, and lets go. */
    void dragRow (const juce::String& name)
    {
        auto& item = componentTreeTestFind (browser, name);
        // The row's position is relative to the tree, and adding the tree's own position turns it
        // into browser coordinates. Those are also the peer's, as the browser is the window's top
        // component.
        const auto row = item.getItemPosition (true) + browser.tree.getPosition();
        // 10 down is the middle of a row 20 high.
        const juce::Point<float> start ((float) row.getX() + 60.0f, (float) row.getY() + 10.0f);

        auto* peer = browser.getPeer();
        ASSERT_NE (peer, nullptr);
        // JUCE takes the button state from the modifiers: the left button held means a press or a
        // drag, no button a move or the release.
        const auto send = [peer] (juce::Point<float> at, bool down)
        {
            peer->handleMouseEvent (
                juce::MouseInputSource::InputSourceType::mouse, at,
                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                juce::Time::currentTimeMillis());
        };

        send (start, true);
        // The tree's drag starts on the first move, however small.
        send (start + juce::Point<float> (2.0f, 1.0f), true);
        // Read before any further movement, so it tells whether the first small move alone was
        // enough.
        activeAfterFirstMove = browser.isDragAndDropActive();
        // Four steps of (10, 7.5) end at (40, 30), the point where the button is then released.
        for (int step = 1; step <= 4; ++step)
            send (start + juce::Point<float> (10.0f, 7.5f) * (float) step, true);
        // Has to be read before the release, which ends the drag.
        activeWhileHeld = browser.isDragAndDropActive();
        send (start + juce::Point<float> (40.0f, 30.0f), false);
        // A drag let go over no target flies back to the tree; the next press waits for it.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [this] {
                return ! browser.isDragAndDropActive() &&
                       ! juce::Desktop::getInstance().getAnimator().isAnimating();
            }));
    }

    ComponentTreeTestBrowser browser;
    // Both flags are set anew by dragRow, so they describe the latest drag only.
    bool activeAfterFirstMove = false;
    bool activeWhileHeld = false;
};

TEST_F (ComponentTreeBrowserDrag, DraggingALeafStartsOneDragOfItsDescriptionFromTheTree)
{
    const std::pair<const char*, int> cases[] = { { "Visual EQ", 15 }, { "LED", 22 } };

    for (const auto& [name, id] : cases)
    {
        // Both rows are dragged in the same browser, so the first drag's records must go before
        // the second is counted.
        browser.descriptions.clear();
        browser.sources.clear();
        dragRow (name);

        EXPECT_TRUE (activeAfterFirstMove) << name;
        EXPECT_TRUE (activeWhileHeld) << name;
        // Later moves of the same drag start no second one.
        ASSERT_EQ (browser.descriptions.size(), 1u) << name;
        const auto& description = browser.descriptions[0];
        EXPECT_EQ (description["source"].toString(), "ComponentBrowser") << name;
        EXPECT_EQ ((int) description["componentId"], id) << name;
        // The source is the whole tree, since a tree row is not a component of its own.
        EXPECT_EQ (browser.sources[0], &browser.tree) << name;
        EXPECT_TRUE (componentTreeTestFind (browser, name).isSelected()) << name;
    }
}

TEST_F (ComponentTreeBrowserDrag, DraggingAGroupHeadingStartsNothing)
{
    dragRow ("Meters");

    // The selection proves that the press reached the heading. Without this check, a press that
    // missed the row would also pass as "no drag".
    EXPECT_TRUE (componentTreeTestFind (browser, "Meters").isSelected());
    EXPECT_FALSE (activeAfterFirstMove);
    EXPECT_FALSE (activeWhileHeld);
    EXPECT_TRUE (browser.descriptions.empty());
    // The press selected the heading and left it open.
    EXPECT_TRUE (componentTreeTestFind (browser, "Meters").isOpen());
}

//==============================================================================
bool componentTreeTestNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // Compares channel by channel and ignores alpha. The default tolerance of 2 allows for
    // rounding when translucent colours are blended.
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 for black against
// white. It serves to tell which of two pixels is closer to a colour.
int componentTreeTestDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

/** Whether some pixel of the area is within the tolerance of the colour. */
bool componentTreeTestHasColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                                 int tolerance)
{
    // The right and bottom limits are exclusive: an area at x 22 with width 14 covers columns 22
    // to 35.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (componentTreeTestNear (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}

struct ComponentTreeBrowserPaint : public ::testing::Test
{
    ComponentTreeBrowserPaint()
    {
        browser.setBounds (0, 0, 300, 600);
        browser.setVisible (true);
        EXPECT_TRUE (componentTreeTestRowsPlaced (browser));
    }

    // The theme manager is a single shared object, so a theme left behind would leak into later
    // tests.
    ~ComponentTreeBrowserPaint() override { ThemeManager::getInstance().setTheme (previousTheme); }

    // At scale 1 a pixel of the image has the same coordinates as a point in the browser.
    juce::Image snapshot() { return browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f); }

    /** The row's rectangle in the browser. */
    juce::Rectangle<int> rowOf (const juce::String& name)
    {
        auto& item = componentTreeTestFind (browser, name);
        // For an open heading, JUCE's item position spans its leaves too. Cutting it to the item's
        // own height keeps points such as the vertical centre on the heading's row.
        return (item.getItemPosition (true) + browser.tree.getPosition()).withHeight (item.getItemHeight());
    }

    // Read when the fixture is built, before a test can change the theme.
    const int previousTheme = ThemeManager::getInstance().currentTheme;
    ComponentTreeBrowser browser;
};

TEST_F (ComponentTreeBrowserPaint, RowsPaintTheirFillBadgeAndName)
{
    // Runs every check under both themes, so an expected colour that fits just one of them fails.
    for (const int theme : { 1, 0 })
    {
        ThemeManager::getInstance().setTheme (theme);
        const auto& colours = ThemeManager::getInstance().currentColours;
        // The first pass leaves a background colour on the tree. It has to go before the second
        // pass can check that the tree is transparent by default.
        browser.tree.removeColour (juce::TreeView::backgroundColourId);
        auto image = snapshot();

        // The margin around the tree shows the panel background. The rows are translucent: behind
        // them the tree gets a background far from the theme's panel colour, so that their alpha
        // shows.
        const auto panel = editorPanelBackground();
        EXPECT_EQ (image.getPixelAt (1, 1), panel) << theme;
        EXPECT_EQ (image.getPixelAt (298, 598), panel) << theme;
        // The tree is transparent by default.
        EXPECT_TRUE (componentTreeTestNear (image.getPixelAt (150, 580), panel)) << theme;

        // Takes black behind a bright panel colour and white behind a dark one. Over a similar
        // colour, a row painted with the wrong alpha would look almost the same.
        const auto behind = colours.panelBackground.getPerceivedBrightness() > 0.5f ? juce::Colours::black
                                                                                    : juce::Colours::white;
        browser.tree.setColour (juce::TreeView::backgroundColourId, behind);
        image = snapshot();
        // This point lies in the tree but below its last row, so it shows the background alone.
        const auto underRows = image.getPixelAt (150, 580);
        EXPECT_EQ (underRows, behind) << theme;

        // The expected row colour is worked out as the painting would blend it: 0.4 of the panel
        // colour over 0.6 of the background. A channel of 40 over white would give 0.4 * 40 + 0.6
        // * 255 = 169.
        const auto rowFill = underRows.overlaidWith (colours.panelBackground.withAlpha (0.4f));
        const auto knob = rowOf ("Knob");
        const auto controls = rowOf ("Controls");
        EXPECT_TRUE (
            componentTreeTestNear (image.getPixelAt (knob.getRight() - 3, knob.getCentreY()), rowFill))
            << theme;
        EXPECT_TRUE (componentTreeTestNear (image.getPixelAt (controls.getRight() - 3, controls.getCentreY()),
                                            rowFill))
            << theme;

        // A leaf's badge: the accent at 0.18 inside, the accent on its edge, its text in between.
        const auto badgeInside = rowFill.overlaidWith (colours.accent.withAlpha (0.18f));
        // The point lies within the badge but above its text, which is searched for from 5 down.
        const auto inside = image.getPixelAt (knob.getX() + 20, knob.getY() + 4);
        EXPECT_TRUE (componentTreeTestNear (inside, badgeInside)) << theme;
        const auto edge = image.getPixelAt (knob.getX() + 29, knob.getY() + 2);
        // An edge pixel may be a blend of the accent and its surroundings, so it need not equal
        // the accent, only come closer to it than the inside does.
        EXPECT_LT (componentTreeTestDistance (edge, colours.accent),
                   componentTreeTestDistance (inside, colours.accent))
            << theme;
        // Smoothed letters seldom reach the full text colour, hence the wide tolerance of 60 and
        // the search over an area instead of a single pixel.
        EXPECT_TRUE (componentTreeTestHasColour (image, { knob.getX() + 22, knob.getY() + 5, 14, 10 },
                                                 colours.text, 60))
            << theme;

        // A heading has no badge; its name starts 8 in, a leaf's 48 in.
        EXPECT_TRUE (
            componentTreeTestNear (image.getPixelAt (controls.getX() + 20, controls.getY() + 4), rowFill))
            << theme;
        EXPECT_TRUE (componentTreeTestHasColour (image, { controls.getX() + 8, controls.getY() + 3, 10, 14 },
                                                 colours.text, 60))
            << theme;
        // These columns, 41 to 46, are the gap between the badge and the name at 48. Text found
        // here would mean that one of them had moved or spilled over.
        EXPECT_FALSE (componentTreeTestHasColour (image, { knob.getX() + 41, knob.getY() + 1, 6, 18 },
                                                  colours.text, 60))
            << theme;
        EXPECT_TRUE (componentTreeTestHasColour (image, { knob.getX() + 48, knob.getY() + 3, 10, 14 },
                                                 colours.text, 60))
            << theme;

        // A selected row is filled more strongly.
        componentTreeTestFind (browser, "Knob").setSelected (true, true);
        image = snapshot();
        // Repeats the painting order: the tree's background, then its selection colour, then the
        // row's own fill at 0.85. In another order the blend would come out different.
        const auto selectedFill =
            underRows.overlaidWith (browser.tree.findColour (juce::TreeView::selectedItemBackgroundColourId))
                .overlaidWith (colours.panelBackground.withAlpha (0.85f));
        EXPECT_TRUE (
            componentTreeTestNear (image.getPixelAt (knob.getRight() - 3, knob.getCentreY()), selectedFill))
            << theme;
        // Clears the selection, as the next pass expects the plain fill on this same row.
        componentTreeTestFind (browser, "Knob").setSelected (false, true);
    }
}

/** Counts the repaints a component asks for. */
struct ComponentTreeTestRepaintCounter : public juce::CachedComponentImage
{
    // Draws nothing: only the requests for a repaint are of interest.
    void paint (juce::Graphics&) override {}
    // The count is raised before the comparison, so the result is true from the first call on.
    // JUCE takes true as leave to carry on with the repaint.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int count = 0;
};

TEST_F (ComponentTreeBrowserPaint, AThemeChangeRepaintsTheBrowser)
{
    auto& theme = ThemeManager::getInstance();
    // The browser takes ownership of the counter. The plain pointer stays valid until another
    // cached image, or none, is set.
    auto* counter = new ComponentTreeTestRepaintCounter();
    browser.setCachedComponentImage (counter);

    // Switches to whichever of the themes 0 and 1 is not current, so the call is a real change
    // whatever theme the test starts with.
    theme.setTheme (theme.currentTheme == 1 ? 0 : 1);
    EXPECT_GT (counter->count, 0);

    // A browser that is gone no longer hears the theme.
    {
        ComponentTreeBrowser other;
    }
    // The first change left the count above 0, so without the reset the check below would pass
    // even if no repaint followed.
    counter->count = 0;
    theme.setTheme (theme.currentTheme == 1 ? 0 : 1);
    EXPECT_GT (counter->count, 0);

    // Deletes the counter, so it must not be read after this.
    browser.setCachedComponentImage (nullptr);
}
} // namespace
