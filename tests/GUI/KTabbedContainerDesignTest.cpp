/*
 * Drives a tabbed container design with value tree writes, synthetic mouse events and menu
 * results, then checks its tab view, the tree, the undo history and the listener calls. A test
 * builds a container node, and the recording canvas hangs it under the shared GUI tree, wraps a
 * design round it and keeps the design's bounds in step with the node. Two tests leave the canvas
 * out, and there the design writes the selection or the removal into the tree itself. Undo steps
 * go to one process-wide manager, so set-up writes pass a null undo manager to keep the history
 * clear. Button clicks, canvas removal and the modal window work through messages, so those checks
 * have to pump the message loop first.
 */
#include "GUI/KTabbedContainerDesign.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/TabManager.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Values for one TAB node. An empty content means the node gets no content colour property.
struct TabSpec
{
    juce::String name, colour, content, id;
};

// Builds a detached container node with its pages. The null undo manager on each write matters,
// because several tests compare the whole undo history or expect it to be empty.
juce::ValueTree makeTabbedContainerNode (const std::vector<TabSpec>& tabs, juce::Rectangle<int> bounds)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    // The component index (7) and the container index (2) differ on purpose, so a listener call
    // that reports the wrong one of the two fails its check.
    container.setProperty (IDs::compIndex, 7, nullptr);
    container.setProperty (IDs::tabbedContainerIndex, 2, nullptr);
    container.setProperty (IDs::x, bounds.getX(), nullptr);
    container.setProperty (IDs::y, bounds.getY(), nullptr);
    container.setProperty (IDs::w, bounds.getWidth(), nullptr);
    container.setProperty (IDs::h, bounds.getHeight(), nullptr);

    juce::ValueTree tabsNode (IDs::TABS);

    for (const auto& wanted : tabs)
    {
        juce::ValueTree tab (IDs::TAB);
        tab.setProperty (IDs::tabName, wanted.name, nullptr);
        tab.setProperty (IDs::tabColor, wanted.colour, nullptr);

        // The property is left out, not written as an empty string, so that the design's fallback
        // to the tab colour is exercised.
        if (wanted.content.isNotEmpty())
            tab.setProperty (IDs::tabContentColor, wanted.content, nullptr);

        tab.setProperty (IDs::tabId, wanted.id, nullptr);
        tabsNode.appendChild (tab, nullptr);
    }

    container.appendChild (tabsNode, nullptr);
    return container;
}

// "FX" has no content colour, so its page is expected in its tab colour, ff00ff00.
const std::vector<TabSpec> threeTabs{ { "Main", "ff102030", "ff405060", "id0" },
                                      { "FX", "ff00ff00", {}, "id1" },
                                      { "Mod", "ffff0000", "ff0000ff", "id2" } };

/** Places each design at its node's bounds, as the design canvas does, and records the
    container's listener calls. */
struct TabbedTestCanvas : FakeDesignCanvas, juce::ValueTree::Listener, KTabbedContainerDesign::Listener
{
    // A listener is registered on this ValueTree object, not on the data it shares, so the member
    // copy has to live as long as the canvas wants callbacks.
    explicit TabbedTestCanvas (juce::ValueTree guiTree)
        : gui (guiTree)
    {
        gui.addListener (this);
    }

    // Both listeners are removed in the destructor body, while the design and the tree handle
    // still exist; the members are destroyed only afterwards.
    ~TabbedTestCanvas() override
    {
        gui.removeListener (this);

        if (design != nullptr)
            design->removeListener (this);
    }

    // Attaches the node, builds the design on it and returns a reference that stays valid until
    // the canvas is destroyed or add() is called again. The node goes into the tree first, so the
    // design starts out with a parent node. Placing comes before the update so that the view is
    // built at its real size, and is repeated at the end to pick up bounds written in between.
    KTabbedContainerDesign& add (const juce::ValueTree& container, bool live = false)
    {
        gui.appendChild (container, nullptr);
        design = std::make_unique<KTabbedContainerDesign> (container);
        design->addListener (this);
        addAndMakeVisible (*design);
        place();
        design->updateTabbedContainer();
        design->setLiveMode (live);
        place();
        return *design;
    }

    void place()
    {
        // A bounds write can reach the listener before add() has stored the design, for instance
        // from within its constructor.
        if (design == nullptr)
            return;

        // Takes the first container under the GUI node, so a test may keep only one there at a
        // time. A missing property reads as 0.
        const auto n = gui.getChildWithName (IDs::TABBEDCONTAINER);
        design->setBounds ((int) n[IDs::x], (int) n[IDs::y], (int) n[IDs::w], (int) n[IDs::h]);
    }

    // Listeners on a tree also hear about changes in its descendants, which is how a bounds write
    // on the container arrives here. The design moves as soon as the property is written, so later
    // mouse events in the same drag see the new position.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (tree.hasType (IDs::TABBEDCONTAINER) &&
            (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h))
            place();
    }

    void duplicateTabbedContainer (int compIndex) override { duplicates.push_back (compIndex); }
    void tabbedContainerTabChanged (int containerIndex, int tabIndex, const juce::String& id) override
    {
        tabChanges.push_back ({ containerIndex, tabIndex, id });
    }
    void tabbedContainerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override
    {
        moves.push_back ({ compIndex, delta, ctrlDown });
    }
    void addComponentToTab (int compIndex, int tabIndex, int kindCode) override
    {
        additions.push_back ({ compIndex, tabIndex, kindCode });
    }

    struct TabChange
    {
        int containerIndex, tabIndex;
        juce::String id;
    };
    struct Move
    {
        int compIndex;
        juce::Point<int> delta;
        bool ctrlDown;
    };

    juce::ValueTree gui;
    // Owned here, since adding a child component does not pass on ownership.
    std::unique_ptr<KTabbedContainerDesign> design;
    std::vector<int> duplicates;
    std::vector<TabChange> tabChanges;
    std::vector<Move> moves;
    // Each entry holds component index, tab index and kind code, in that order.
    std::vector<std::array<int, 3>> additions;
};

/** The centre of tab button i, in the design's coordinates. */
juce::Point<int> tabButtonCentre (KTabbedContainerDesign& design, int i)
{
    // The button is dereferenced unchecked, so i must be the index of an existing tab, and the
    // view must already be built and laid out.
    auto& bar = design.getTabView()->getTabbedButtonBar();
    return design.getLocalPoint (bar.getTabButton (i), bar.getTabButton (i)->getLocalBounds().getCentre());
}

// Sends the press alone, without hover, drag or release. That is enough for a tab click, because
// the design switches pages on mouse down.
void pressTabbedContainer (KTabbedContainerDesign& d, juce::Point<int> at,
                           juce::ModifierKeys mods = leftButton)
{
    d.mouseDown (mouseEvent (d, at, at, mods));
}

/** One press and one drag step by the offset, then the release. */
void dragTabbedContainer (KTabbedContainerDesign& d, juce::Point<int> from, juce::Point<int> by,
                          juce::ModifierKeys mods = leftButton)
{
    // The pointer hovers over the spot with no button held before it presses there, as a real
    // mouse would.
    d.mouseMove (mouseEvent (d, from, from, {}));
    d.mouseDown (mouseEvent (d, from, from, mods));
    // The second point stays at the press position, so the event describes a drag of exactly "by".
    d.mouseDrag (mouseEvent (d, from + by, from, mods));
    d.mouseUp (mouseEvent (d, from + by, from, mods));
}

class KTabbedContainerDesignTest : public ControlDesignFixture
{
protected:
    KTabbedContainerDesignTest()
        : ControlDesignFixture ("TabbedContainerDesignTest")
    {
    }

    // The tests read the history from the same singleton the design records into.
    KUndoManager& undo() { return *KUndoManager::getInstance(); }
};
} // namespace

TEST_F (KTabbedContainerDesignTest, ShowsEachTabWithItsColoursAndOpacity)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 200, 150 });
    auto& design = canvas.add (container);
    auto* view = design.getTabView();
    ASSERT_NE (view, nullptr);

    ASSERT_EQ (view->getNumTabs(), 3);
    EXPECT_EQ (view->getTabNames(), juce::StringArray ({ "Main", "FX", "Mod" }));
    EXPECT_EQ (view->getTabBackgroundColour (1), juce::Colour (0xff00ff00));
    EXPECT_EQ (view->getTabbedButtonBar().getHeight(), KTabbedContainerDesign::tabBarDepth);
    EXPECT_FLOAT_EQ (view->getAlpha(), 1.0f); // no opacity: fully opaque

    // Each page paints its content colour; a tab without one uses its tab colour.
    const juce::uint32 pageColours[] = { 0xff405060, 0xff00ff00, 0xff0000ff };

    for (int i = 0; i < 3; ++i)
    {
        // A page has to be the current one to be painted into the snapshot. Pixel (100, 100) of
        // the 200 by 150 design lies on the page, below the tab bar.
        view->setCurrentTabIndex (i);
        auto* page = dynamic_cast<TabContentComponent*> (view->getTabContentComponent (i));
        ASSERT_NE (page, nullptr);
        EXPECT_TRUE (page->isOpaque());
        EXPECT_EQ (snapshot (design).getPixelAt (100, 100).getARGB(), pageColours[i]) << i;
    }

    // An opacity write replaces the whole tab view. The old pointer must not be used after this,
    // so the following lines fetch the view again.
    container.setProperty (IDs::opacity, 0.5f, nullptr);
    EXPECT_NE (design.getTabView(), view); // rebuilt
    // Components store alpha in 8 bits, so 0.5 comes back up to one 255th off.
    EXPECT_NEAR (design.getTabView()->getAlpha(), 0.5f, 1.0f / 255.0f);
    // The loop above ended on page 2, and the rebuild has to keep that page.
    EXPECT_EQ (design.getTabView()->getCurrentTabIndex(), 2);
    EXPECT_EQ (design.getTabId (1), "id1");
    // With three tabs, 3 and -1 are just outside the range on either side; both give an empty
    // string.
    EXPECT_EQ (design.getTabId (3), "");
    EXPECT_EQ (design.getTabId (-1), "");
}

TEST_F (KTabbedContainerDesignTest, ANodeWithoutPagesShowsTheDefaultTabAndOldSizesMoveWithoutUndo)
{
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    container.setProperty (IDs::x, 10, nullptr);
    container.setProperty (IDs::y, 10, nullptr);
    // This node carries its size under the width and height properties, without w and h. The
    // design has to carry the values over, or the canvas would place it with a size of 0 by 0.
    container.setProperty (IDs::width, 300, nullptr);
    container.setProperty (IDs::height, 200, nullptr);

    TabbedTestCanvas canvas (gui);
    auto& design = canvas.add (container);

    EXPECT_EQ ((int) container[IDs::w], 300);
    EXPECT_EQ ((int) container[IDs::h], 200);
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (10, 10, 300, 200));
    // Carrying the size over must leave no undo step, otherwise merely showing such a node would
    // give the user something to undo.
    EXPECT_FALSE (undo().canUndo()) << undo().getUndoDescription();

    auto* view = design.getTabView();
    ASSERT_EQ (view->getNumTabs(), 1);
    EXPECT_EQ (view->getTabNames()[0], "Default Tab");
    EXPECT_EQ (view->getTabBackgroundColour (0), juce::Colour (0xff222222));
    // The default tab exists only in the view. With no TAB node behind it, it has no id either.
    EXPECT_FALSE (container.getChildWithName (IDs::TABS).isValid()); // nothing written
    EXPECT_EQ (design.getTabId (0), "");
}

TEST_F (KTabbedContainerDesignTest, SnapsMovesAndDraggedEdgesToTheGrid)
{
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 20, nullptr);
    gui.setProperty (IDs::editorGridH, 20, nullptr);

    // Coordinates snap to the nearest multiple of 20, and a tie goes to the even multiple: 50 / 20
    // = 2.5 gives 2, so 40. Dragging the right edge takes 100 + 31 = 131 to 140 and the width to
    // 140 - 40 = 100. Dragging the left edge takes 40 + 13 = 53 to 60 while the right edge stays
    // at 100, so the width becomes 40.
    const struct
    {
        // Start and expected are in the canvas's coordinates, whereas pressAt is relative to the
        // design. A press at x = 58 in a design 60 wide therefore grabs the right edge, and one at
        // x = 1 the left edge.
        juce::Rectangle<int> start;
        juce::Point<int> pressAt, by;
        // With snapToRight a move aligns the right edge instead of the left: 20 + 25 + 90 = 135
        // snaps to 140, so x becomes 140 - 90 = 50. Alt turns snapping off, giving 20 + 31 = 51
        // and 20 + 3 = 23.
        bool alt, snapToRight;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 20, 20, 100, 80 }, { 50, 50 }, { 29, 0 }, false, false, { 40, 20, 100, 80 } }, // 49
        { { 20, 20, 100, 80 }, { 50, 50 }, { 30, 0 }, false, false, { 40, 20, 100, 80 } }, // 50: even line
        { { 20, 20, 100, 80 }, { 50, 50 }, { 31, 0 }, false, false, { 60, 20, 100, 80 } }, // 51
        { { 20, 20, 100, 80 }, { 50, 50 }, { 31, 3 }, true, false, { 51, 23, 100, 80 } },  // Alt: raw
        { { 40, 20, 60, 80 }, { 58, 40 }, { 31, 0 }, false, false, { 40, 20, 100, 80 } }, // right edge to 131
        { { 40, 40, 60, 80 }, { 1, 40 }, { 13, 0 }, false, false, { 60, 40, 40, 80 } },   // left edge alone
        { { 20, 20, 90, 80 }, { 50, 50 }, { 25, 0 }, false, true, { 50, 20, 90, 80 } },   // right edge snaps
    };

    for (const auto& c : cases)
    {
        gui.setProperty (IDs::editorSnapToRight, c.snapToRight, nullptr);
        // The previous case's container has to go, because the canvas places its design by the
        // first container it finds.
        gui.removeAllChildren (nullptr);
        TabbedTestCanvas canvas (gui);
        auto container = makeTabbedContainerNode (threeTabs, c.start);
        auto& design = canvas.add (container);
        const auto mods = c.alt ? leftButton.withFlags (juce::ModifierKeys::altModifier) : leftButton;

        dragTabbedContainer (design, c.pressAt, c.by, mods);

        // Reads the node, not the component, since the tree is what a drag has to update.
        const juce::Rectangle<int> written ((int) container[IDs::x], (int) container[IDs::y],
                                            (int) container[IDs::w], (int) container[IDs::h]);
        EXPECT_EQ (written, c.expected) << c.start.toString() << " by " << c.by.toString();
    }
}

TEST_F (KTabbedContainerDesignTest, AMoveIsOneStepAndReportsItsDeltaOnce)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 100, 80 });
    auto& design = canvas.add (container);
    const auto ctrl = leftButton.withFlags (juce::ModifierKeys::ctrlModifier);

    // Event positions are relative to the design, which moves along with the drag. After the first
    // step the pointer is back at "from" in those coordinates if the mouse stays still, so the
    // second drag event means no movement.
    const juce::Point<int> from{ 50, 50 };
    design.mouseMove (mouseEvent (design, from, from, {}));
    design.mouseDown (mouseEvent (design, from, from, ctrl));
    design.mouseDrag (mouseEvent (design, from + juce::Point<int> (10, 5), from, ctrl));
    design.mouseDrag (mouseEvent (design, from, from, ctrl)); // the mouse stayed: no change
    design.mouseDrag (mouseEvent (design, from + juce::Point<int> (3, 0), from, ctrl));

    // Three drag events give two reports, and each delta counts from the last position, not from
    // the press.
    ASSERT_EQ (canvas.moves.size(), 2u);
    EXPECT_EQ (canvas.moves[0].delta, juce::Point<int> (10, 5));
    EXPECT_EQ (canvas.moves[1].delta, juce::Point<int> (3, 0));
    EXPECT_EQ (canvas.moves[0].compIndex, 7);
    EXPECT_TRUE (canvas.moves[0].ctrlDown);
    // 20 + 10 + 3 = 33; the steps add up.
    EXPECT_EQ ((int) container[IDs::x], 33);

    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Moving tabbed container"));
    // A single undo takes back both steps, x from 33 and y from 25.
    undo().undo();
    EXPECT_EQ ((int) container[IDs::x], 20);
    EXPECT_EQ ((int) container[IDs::y], 20);

    // Live, no drag moves the container.
    design.setLiveMode (true);
    design.mouseDrag (mouseEvent (design, from + juce::Point<int> (10, 5), from));
    EXPECT_EQ ((int) container[IDs::x], 20);
}

TEST_F (KTabbedContainerDesignTest, ARebuildKeepsThePageAndIgnoresAnIndexOutOfRange)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 200, 150 });
    // Set before the design exists, so the first build already has to open page 2.
    container.setProperty (IDs::activeTabIndex, 2, nullptr);
    auto& design = canvas.add (container);
    EXPECT_EQ (design.getActiveTabIndex(), 2);

    // A change inside a TAB node rebuilds the view at once, without a call to
    // updateTabbedContainer().
    container.getChildWithName (IDs::TABS).getChild (0).setProperty (IDs::tabName, "Renamed", nullptr);
    EXPECT_EQ (design.getTabView()->getTabNames()[0], "Renamed");
    EXPECT_EQ (design.getActiveTabIndex(), 2);
    EXPECT_EQ ((int) container[IDs::activeTabIndex], 2);
    ASSERT_FALSE (canvas.tabChanges.empty());
    // Only the last report is checked, so a rebuild may pass through other pages as long as it
    // ends on the right one.
    EXPECT_EQ (canvas.tabChanges.back().tabIndex, 2);
    EXPECT_EQ (canvas.tabChanges.back().id, "id2");
    EXPECT_EQ (canvas.tabChanges.back().containerIndex, 2);

    // A bounds or page write does not rebuild.
    const auto* view = design.getTabView();
    // The unchanged view pointer shows that these writes were handled without a rebuild.
    container.setProperty (IDs::activeTabIndex, 1, nullptr);
    container.setProperty (IDs::x, 30, nullptr);
    EXPECT_EQ (design.getTabView(), view);

    // Three tabs allow indices 0 to 2. With 9 stored, the update falls back to the first page.
    container.setProperty (IDs::activeTabIndex, 9, nullptr);
    design.updateTabbedContainer();
    EXPECT_EQ (design.getActiveTabIndex(), 0);
}

TEST_F (KTabbedContainerDesignTest, PagesAddedRemovedOrMovedShowAtOnceUndoIncluded)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 200, 150 });
    auto& design = canvas.add (container);
    auto tabsNode = container.getChildWithName (IDs::TABS);

    // Opens a named transaction, so that the undo below takes back just this tab.
    beginUndoTransaction ("Add New Tab");
    juce::ValueTree tab (IDs::TAB);
    tab.setProperty (IDs::tabName, "Extra", nullptr);
    // Only this write goes through the undo manager. The design has to react to the tree change
    // itself, whether it comes from the append, the undo or the redo.
    tabsNode.appendChild (tab, &undo());
    EXPECT_EQ (design.getTabView()->getNumTabs(), 4);

    undo().undo();
    EXPECT_EQ (design.getTabView()->getNumTabs(), 3);
    undo().redo();
    EXPECT_EQ (design.getTabView()->getTabNames()[3], "Extra");

    tabsNode.moveChild (3, 0, nullptr);
    EXPECT_EQ (design.getTabView()->getTabNames()[0], "Extra");

    // Without its TABS node the container falls back to the default tab, as if it had never had
    // pages.
    container.removeChild (tabsNode, nullptr);
    EXPECT_EQ (design.getTabView()->getTabNames(), juce::StringArray ("Default Tab"));
}

TEST_F (KTabbedContainerDesignTest, AClickOnATabSwitchesThePageInDesignModeAndLive)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 300, 150 });
    auto& design = canvas.add (container);
    // Building the view may already have reported a page, so the record is emptied to make the
    // count of 1 below meaningful.
    canvas.tabChanges.clear();

    canvas.setVisible (true); // hit-testing asks for visible components

    // Design mode: the design takes the click and hit-tests the tab bar itself.
    const auto onSecond = tabButtonCentre (design, 1);
    // The canvas hit-tests in its own coordinates, hence the design's position is added to the
    // button centre.
    EXPECT_EQ (canvas.getComponentAt (design.getBounds().getPosition() + onSecond), &design);
    pressTabbedContainer (design, onSecond);

    EXPECT_EQ (design.getActiveTabIndex(), 1);
    EXPECT_EQ ((int) container[IDs::activeTabIndex], 1);
    ASSERT_EQ (canvas.tabChanges.size(), 1u);
    EXPECT_EQ (canvas.tabChanges[0].id, "id1");
    EXPECT_EQ (canvas.selections.back(), std::make_pair (7, false));

    // Between the tabs and the right end of the bar nothing switches; the press still selects.
    const auto selections = canvas.selections.size();
    // x = 295 is just inside the 300 wide bar, to the right of the last tab.
    pressTabbedContainer (design, { 295, 15 });
    EXPECT_EQ (design.getActiveTabIndex(), 1);
    EXPECT_EQ (canvas.selections.size(), selections + 1);

    // Live: the tab bar takes the click, the design none.
    design.setLiveMode (true);
    auto* third = design.getTabView()->getTabbedButtonBar().getTabButton (2);
    EXPECT_EQ (canvas.getComponentAt (design.getBounds().getPosition() + tabButtonCentre (design, 2)), third);
    // triggerClick() only posts the click, so nothing has changed yet when it returns.
    third->triggerClick();
    // Waits for the view, the node and the listener together, because they need not change in the
    // same message. The checks are repeated below so that a wait that runs out shows which of them
    // is missing.
    TestSupport::pumpUntil (
        [&]
        {
            return design.getActiveTabIndex() == 2 && (int) container[IDs::activeTabIndex] == 2 &&
                   ! canvas.tabChanges.empty() && canvas.tabChanges.back().id == "id2";
        });
    EXPECT_EQ (design.getActiveTabIndex(), 2);
    EXPECT_EQ ((int) container[IDs::activeTabIndex], 2);
    EXPECT_EQ (canvas.tabChanges.back().id, "id2");

    // Neither click is an undo step: the page write has no undo.
    EXPECT_FALSE (undo().canUndo()) << undo().getUndoDescription();
}

TEST_F (KTabbedContainerDesignTest, WithoutACanvasATabClickIsOneMovingStep)
{
    // With no canvas to take the selection, the design writes selectedComp on the GUI node. The
    // container therefore has to be attached to it, and the bounds are set by hand before the view
    // is built.
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 300, 150 });
    gui.appendChild (container, nullptr);
    KTabbedContainerDesign design (container);
    design.setBounds (20, 20, 300, 150);
    design.updateTabbedContainer();
    design.setLiveMode (false);

    pressTabbedContainer (design, tabButtonCentre (design, 2));
    EXPECT_EQ (design.getActiveTabIndex(), 2);
    EXPECT_EQ ((int) gui[IDs::selectedComp], 7);
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Moving tabbed container"));

    undo().undo();
    // Undo takes back the selection, which is part of the step, but not the page, whose write has
    // no undo.
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
    EXPECT_EQ (design.getActiveTabIndex(), 2);
}

TEST_F (KTabbedContainerDesignTest, TheMenuAddsIntoTheCurrentPageDuplicatesAndRemoves)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 300, 150 });
    auto& design = canvas.add (container);

    const auto menu = design.buildMenuForOpening();
    EXPECT_EQ (menuItemTexts (menu), "Tabbed Container Actions:|Add Asset to Current Tab|Manage Tabs|"
                                     "Duplicate Tabbed Container|Remove Tabbed Container|Move to Layer");

    // The iterator starts before the first item. The first next() reaches the section header and
    // the second "Add Asset to Current Tab", which holds the submenu.
    juce::PopupMenu::MenuItemIterator it (menu);
    it.next();
    it.next();
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_EQ (menuItemTexts (*it.getItem().subMenu),
               "Knob|Fader|Button|Drop-down|Label|Meter|VU Meter|Spectrum Analyzer|Keyboard|Drum Pad|"
               "Midi Meter|Vendor Button|Static Image");
    // The ids have gaps, so an id is not the item's position: "Drop-down" is fourth in the list
    // but has id 5.
    EXPECT_EQ (menuItemIds (*it.getItem().subMenu),
               (std::vector<int>{ 1, 2, 3, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17 }));

    pressTabbedContainer (design, tabButtonCentre (design, 1));
    // The item's id is passed on as the kind code, together with component 7 and the current page,
    // 1.
    design.handleMenuResult (5); // "Drop-down" on page 2
    ASSERT_EQ (canvas.additions.size(), 1u);
    EXPECT_EQ (canvas.additions[0], (std::array<int, 3>{ 7, 1, 5 }));

    design.handleMenuResult (KTabbedContainerDesign::duplicateTabbedContainerResult);
    EXPECT_EQ (canvas.duplicates, std::vector<int> ({ 7 }));

    // Result 1001 stands for layer 1 and reaches the canvas as the pair { 7, 1 }.
    design.handleMenuResult (1001);
    EXPECT_EQ (canvas.layerMoves, (std::vector<std::pair<int, int>>{ { 7, 1 } }));

    design.handleMenuResult (KTabbedContainerDesign::removeTabbedContainerResult);
    // The request reaches the canvas through the message loop, so it must not be there yet when
    // the handler returns.
    EXPECT_TRUE (canvas.deleted.empty()); // posted
    TestSupport::pumpUntil (
        [&]
        {
            return canvas.deleted ==
                   std::vector<std::pair<int, juce::String>> ({ { 7, "Remove Tabbed Container" } });
        });
    EXPECT_EQ (canvas.deleted,
               (std::vector<std::pair<int, juce::String>>{ { 7, "Remove Tabbed Container" } }));

    // A right press selects nothing.
    const auto selections = canvas.selections.size();
    // The right press opens the context menu, which is dismissed and given time to close so that
    // it does not linger into later tests.
    pressTabbedContainer (design, { 100, 100 }, rightButton);
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages (30);
    EXPECT_EQ (canvas.selections.size(), selections);
}

TEST_F (KTabbedContainerDesignTest, WithoutACanvasRemovalIsOneUndoStep)
{
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 300, 150 });
    gui.appendChild (container, nullptr);
    auto design = std::make_unique<KTabbedContainerDesign> (container);
    design->updateTabbedContainer();
    design->removeTabbedContainer();

    // The local handle keeps the node alive after it leaves the tree, so undo can put the very
    // same node back under the GUI node.
    EXPECT_FALSE (container.getParent().isValid());
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Remove Tabbed Container"));
    undo().undo();
    EXPECT_EQ (container.getParent(), gui);
}

namespace
{
/** Runs the tab manager's window in the real modal loop and drives it from inside. */
struct TabManagerDialogs : FakeDialogs
{
    // Blocks until the window closes and returns its modal result. Title and size are recorded
    // first, since the answer may close the window. The answer is posted before the loop starts,
    // because no code after runModalLoop() runs while the window is open.
    int runModalWindow (juce::DialogWindow& window) override
    {
        titles.add (window.getName());
        width = window.getWidth();
        height = window.getHeight();
        resizable = window.isResizable();
        // Becomes null when the window is deleted, so a callback that fires late does nothing.
        juce::Component::SafePointer<juce::DialogWindow> safeWindow (&window);
        // A copy, so the posted call depends neither on this object nor on a later change of
        // answer.
        auto drive = answer;

        juce::MessageManager::callAsync (
            [safeWindow, drive]
            {
                if (safeWindow != nullptr && drive)
                    drive (*safeWindow);
            });
        // A backstop: if the answer fails to close the window within 5 seconds, it ends with -1
        // and the test fails instead of hanging.
        juce::Timer::callAfterDelay (5000,
                                     [safeWindow]
                                     {
                                         if (safeWindow != nullptr)
                                             safeWindow->exitModalState (-1);
                                     });

        result = window.runModalLoop();
        return result;
    }

    std::function<void (juce::DialogWindow&)> answer;
    // The starting values differ from what the test expects, so they cannot pass for a recorded
    // window: -2 means none has run, whereas -1 comes from the backstop.
    int width = 0, height = 0, result = -2;
    bool resizable = true;
};
} // namespace

TEST_F (KTabbedContainerDesignTest, ManageTabsOpensTheModalTabManagerAndTheContainerFollowsIt)
{
    TabbedTestCanvas canvas (gui);
    auto container = makeTabbedContainerNode (threeTabs, { 20, 20, 300, 150 });
    auto& design = canvas.add (container);

    int tabsSeenInside = 0;
    // Must exist before the menu result is handled, because the manager's window opens and closes
    // within that call.
    TabManagerDialogs dialogs;
    dialogs.answer = [&] (juce::DialogWindow& window)
    {
        auto* manager = dynamic_cast<TabManagerWindow&> (window).getTabManager();
        // A failed assertion leaves only this lambda. The window then stays open until the
        // backstop closes it.
        ASSERT_NE (manager, nullptr);
        manager->getAddTabButton().triggerClick();
        // The click is posted, so messages are pumped here, inside the modal loop, until the
        // container shows the fourth tab.
        TestSupport::pumpUntil ([&] { return canvas.design->getTabView()->getNumTabs() == 4; });
        // Taken while the window is still open, which proves that the container follows each
        // change and does not wait for the manager to close.
        tabsSeenInside = canvas.design->getTabView()->getNumTabs();
        manager->getCloseButton().triggerClick();
    };

    // Returns only after the modal loop has ended, so the recorded values can be checked straight
    // away.
    design.handleMenuResult (KTabbedContainerDesign::manageTabsResult);

    EXPECT_EQ (dialogs.titles, juce::StringArray ("Tab Manager"));
    EXPECT_EQ (dialogs.width, 400);
    EXPECT_EQ (dialogs.height, 300);
    EXPECT_FALSE (dialogs.resizable);
    EXPECT_EQ (dialogs.result, 0);
    EXPECT_EQ (tabsSeenInside, 4);
    EXPECT_EQ (design.getTabView()->getTabNames()[3], "New Tab");

    // Escape closes the window too.
    dialogs.answer = [] (juce::DialogWindow& window)
    { static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    design.handleMenuResult (KTabbedContainerDesign::manageTabsResult);
    // Titles add up over both runs, so a count of 2 shows that a second window really opened and
    // that the 0 below is its own result.
    EXPECT_EQ (dialogs.titles.size(), 2);
    EXPECT_EQ (dialogs.result, 0);
}
