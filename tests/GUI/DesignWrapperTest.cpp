/*
 * Drives a design-time control wrapper with synthetic mouse events, menu results and rebuilds, and
 * checks the selections, node changes, undo steps and canvas calls that come out. A test adds a
 * node under the GUI tree and lets the canvas wrap it. A drag then changes the node, and the
 * canvas listens to the tree and puts the node's bounds back on the component, so checks on
 * getBounds cover the whole round trip, undo included. Tests of the case without a canvas build
 * the wrapper directly. The undo manager and the assets folder provider are shared between tests,
 * so both have to be reset.
 */
#include "GUI/DesignWrapper.h"
#include "GUI/ControlDialogs.h"
#include "GUI/ControlImages.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
const juce::Identifier imageName{ "imageName" };
const juce::Identifier imagePath{ "imagePath" };

// The baseline kind. Tests of a kind's rules change a field before the wrapper is built from the
// settings. In assignedProperties the first identifier receives the chosen file's name without
// extension and the second its full path.
DesignWrapper::Settings makeSettings()
{
    DesignWrapper::Settings s;
    s.movingTransactionName = "Moving test";
    // A change to a property in this list drops the wrapper's embedded images;
    // ImageLookupOrderAndOpacity checks it with imagePath.
    s.imageProperties = { imageName, imagePath };
    s.placeholderText = "No control";
    s.asset.nameProperty = imageName;
    s.asset.defaultName = "default_test";
    s.asset.assignedProperties = { { imageName, imagePath } };
    s.asset.appliedMessage = "The new asset has been applied to this component.";
    return s;
}

/** A kind with a plain component as its runtime control. */
class TestWrapper : public DesignWrapper
{
public:
    TestWrapper (const juce::ValueTree& n, Settings s = makeSettings())
        : DesignWrapper (n, std::move (s))
    {
    }

    // Plays the part of a kind's rebuild. The runtime control is replaced or removed first and
    // finishRebuild comes last, so it works with the control that is now in place. Passing false
    // leaves no control, the state in which paint draws the placeholder.
    void update (bool withControl = true)
    {
        if (withControl)
            installRuntimeControl (std::make_unique<juce::Component>());
        else
            clearRuntimeControl();

        finishRebuild();
    }

    // Passes the same default name as makeSettings, so asking for "default_test" takes the default
    // image branch of the lookup.
    juce::Image image (const juce::String& name, const juce::String& path) const
    {
        return loadImage (name, path, "default_test");
    }

    // Sets the flag directly, so the hover outline can be painted without a mouse enter event.
    void setHovering (bool h) { hovering = h; }

    int duplicates = 0;
    int menusBuilt = 0;
    int menusLaunched = 0;
    juce::PopupMenu lastMenu;

protected:
    juce::PopupMenu createContextMenu() override
    {
        // The count tells a cached menu from one built per press: two openings give 1 with the
        // baseline settings and 2 with menuBuiltPerPress.
        ++menusBuilt;
        juce::PopupMenu m;
        m.addSectionHeader ("Test Actions:");
        m.addItem (duplicateResult, "Duplicate Test");
        m.addItem (disconnectResult, "Disconnect");
        m.addItem (removeResult, "Remove Test");
        return m;
    }

    void requestDuplicate() override { ++duplicates; }

    void componentMovedByDrag (juce::Point<int> delta, bool ctrlDown) override
    {
        // A drag that is ignored adds no entry, which is how the live mode test tells it from one
        // that moved the wrapper.
        moves.push_back ({ delta, ctrlDown });
    }

public:
    std::vector<std::pair<juce::Point<int>, bool>> moves;

protected:
    // Keeps the menu instead of showing it, so a right press returns at once and the test can walk
    // through the items afterwards.
    void launchMenu (juce::PopupMenu menu, juce::Point<int>) override
    {
        ++menusLaunched;
        lastMenu = menu;
    }
};

/** The shared canvas holding test wrappers: it places them as their nodes say and drops a wrapper
    when its node goes. */
class WrapperCanvas : public FakeDesignCanvas, private juce::ValueTree::Listener
{
public:
    explicit WrapperCanvas (juce::ValueTree guiTree)
        : gui (guiTree)
    {
        // JUCE ties a listener to this ValueTree object and not to the node behind it, so the tree
        // must stay a member; a listener added to a temporary copy would go with the copy.
        gui.addListener (this);
    }

    // Stops listening before the members are destroyed, so no tree change can reach find while the
    // wrapper list is going away.
    ~WrapperCanvas() override { gui.removeListener (this); }

    // Wraps a node that is already in the tree. The reference stays good when more wrappers are
    // added, because the vector holds pointers, but it dangles once the node is removed or the
    // list is cleared.
    TestWrapper& add (const juce::ValueTree& child, DesignWrapper::Settings s = makeSettings())
    {
        auto& w = *wrappers.emplace_back (std::make_unique<TestWrapper> (child, std::move (s)));
        // The wrapper gets its parent before the first update, so that rebuild already runs on a
        // canvas.
        addAndMakeVisible (w);
        w.update();
        // The node is read after construction and update, so sizes moved from the old width and
        // height properties to w and h are the ones applied.
        w.setBounds ((int) child[IDs::x], (int) child[IDs::y], (int) child[IDs::w], (int) child[IDs::h]);
        return w;
    }

    bool applyPendingShortcutLink (int compIndex) override
    {
        FakeDesignCanvas::applyPendingShortcutLink (compIndex);
        // The base call is made for its record of the request; its result is ignored so that the
        // test decides whether a link was pending.
        return pendingLink;
    }

    juce::ValueTree gui;
    std::vector<std::unique_ptr<TestWrapper>> wrappers;
    bool pendingLink = false;

private:
    // Matches by compIndex and returns the first hit, so indexes have to be unique on the canvas.
    // A node without the property reads as 0, an index no test gives to a wrapper.
    TestWrapper* find (const juce::ValueTree& child)
    {
        for (auto& w : wrappers)
            if (w->getCompIndex() == (int) child[IDs::compIndex])
                return w.get();
        return nullptr;
    }

    void valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier&) override
    {
        // Only direct children of the GUI node are placed. A change to the GUI node itself, such
        // as selectedComp, has no such parent and is skipped.
        if (child.getParent() == gui)
            if (auto* w = find (child))
                w->setBounds ((int) child[IDs::x], (int) child[IDs::y], (int) child[IDs::w],
                              (int) child[IDs::h]);
    }

    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override
    {
        // Erasing deletes the wrapper. With direct removal this happens inside the wrapper's own
        // handleMenuResult, so that method must not touch its members after taking the node out.
        if (auto* w = find (child))
            wrappers.erase (
                std::find_if (wrappers.begin(), wrappers.end(), [w] (auto& p) { return p.get() == w; }));
    }
};

void press (DesignWrapper& w, juce::Point<int> at, juce::ModifierKeys mods = leftButton)
{
    // The current and the mouse-down position are the same, as at a press before any movement.
    w.mouseDown (mouseEvent (w, at, at, mods));
}

/** Drags from the press point by the offset (positions relative to the wrapper's bounds at the press). */
void drag (DesignWrapper& w, juce::Rectangle<int> boundsAtPress, juce::Point<int> pressedAt,
           juce::Point<int> offset, juce::ModifierKeys mods = leftButton)
{
    // Event positions are relative to the wrapper, which moves during the drag, so both are
    // shifted back by the distance moved since the press. Example: pressed at (20, 20) with the
    // wrapper at (10, 10), now at (15, 13), offset (15, 8). The shift is (-5, -3) and the position
    // (30, 25), which is (45, 38) on the canvas, just as it would be from the old place.
    const auto shift = boundsAtPress.getPosition() - w.getPosition();
    w.mouseDrag (mouseEvent (w, pressedAt + offset + shift, pressedAt + shift, mods));
}

class DesignWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The undo manager is one instance for the whole process, so steps left by an earlier test
        // would otherwise change what undo and canUndo report here.
        undo().clearUndoHistory();
        gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);
        canvas = std::make_unique<WrapperCanvas> (gui);
    }

    void TearDown() override
    {
        canvas.reset();
        undo().clearUndoHistory();
    }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    // The properties are set before the node joins the tree and without the undo manager, so the
    // canvas gets no property callbacks for them and the history stays empty.
    juce::ValueTree addNode (int compIndex, juce::Rectangle<int> r = { 10, 10, 50, 40 })
    {
        juce::ValueTree n ("TESTCONTROL");
        n.setProperty (IDs::compIndex, compIndex, nullptr);
        n.setProperty (IDs::x, r.getX(), nullptr);
        n.setProperty (IDs::y, r.getY(), nullptr);
        n.setProperty (IDs::w, r.getWidth(), nullptr);
        n.setProperty (IDs::h, r.getHeight(), nullptr);
        gui.appendChild (n, nullptr);
        return n;
    }

    juce::ValueTree gui{ IDs::GUI };
    std::unique_ptr<WrapperCanvas> canvas;
};

TEST_F (DesignWrapperTest, PressWithoutMovementLeavesAnEmptyStepAndUndoTakesBackTheChangeBefore)
{
    auto n = addNode (1);
    auto& w = canvas->add (n);
    undo().clearUndoHistory();

    beginUndoTransaction ("Rename");
    n.setProperty (IDs::linkID, "cutoff", &undo());

    press (w, { 20, 20 });
    EXPECT_EQ (undo().getUndoDescription(), "Rename"); // the press itself recorded nothing
    ASSERT_EQ (canvas->selections.size(), 1u);
    EXPECT_EQ (canvas->selections[0], std::make_pair (1, false));

    // Since the press recorded nothing, a single undo reaches the rename and leaves the bounds
    // alone.
    undo().undo();
    EXPECT_EQ (n[IDs::linkID].toString(), "");
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 10, 50, 40));
}

TEST_F (DesignWrapperTest, MoveKeepsTheGrabbedPointAndOneDragIsOneStep)
{
    auto n = addNode (1);
    auto& w = canvas->add (n);
    undo().clearUndoHistory();

    const auto start = w.getBounds();
    press (w, { 20, 20 }, leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (canvas->selections.back(), std::make_pair (1, true));

    drag (w, start, { 20, 20 }, { 5, 3 });
    // The offset counts from the press, not from the previous drag event: (10, 10) plus (15, 8)
    // gives (25, 18). Adding up the events would give (30, 21).
    drag (w, start, { 20, 20 }, { 15, 8 });
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (25, 18, 50, 40));

    undo().undo();
    // The node's old position comes back through the canvas listener. That nothing is left to undo
    // shows that both drag events shared one step.
    EXPECT_EQ (w.getBounds(), start);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (DesignWrapperTest, EdgeDragsResizeAndStayInsideTheCanvas)
{
    struct Case
    {
        juce::Point<int> pressAt;
        juce::Point<int> offset;
        bool shift;
        juce::Rectangle<int> expected;
    };

    // The wrapper starts at (10, 10) with 50 x 40, ratio 1.25. In the first case the left edge
    // stops at the right edge, x 60 with width 0, and the clamp then keeps 1 pixel at x 59. With
    // Shift, the corner goes to 70 x 45; the width changed more (20/50 against 5/40), so the
    // height becomes 70 / 1.25 = 56. On the right edge, width 60 gives height 48 around the centre
    // line y 30, hence y 6.
    const std::vector<Case> cases{
        { { 2, 20 }, { 80, 0 }, false, { 59, 10, 1, 40 } },     // left edge past the right edge
        { { 48, 38 }, { 20, 5 }, true, { 10, 10, 70, 56 } },    // corner with Shift keeps 50:40
        { { 48, 20 }, { 10, 0 }, true, { 10, 6, 60, 48 } },     // right edge with Shift: height centred
        { { 48, 20 }, { -60, 0 }, true, { 10, 26, 8, 8 } },     // never below 8 x 8
        { { 48, 20 }, { 500, 0 }, false, { 10, 10, 390, 40 } }, // the canvas's right edge
    };

    for (const auto& c : cases)
    {
        // The wrappers go before their nodes, so the removal callbacks find nothing to delete and
        // compIndex 1 is free for the next case.
        canvas->wrappers.clear();
        gui.removeAllChildren (nullptr);
        auto& w = canvas->add (addNode (1));
        const auto start = w.getBounds();
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;

        press (w, c.pressAt, mods);
        drag (w, start, c.pressAt, c.offset, mods);
        EXPECT_EQ (w.getBounds(), c.expected)
            << "press " << c.pressAt.toString() << " offset " << c.offset.toString();
    }
}

TEST_F (DesignWrapperTest, RightClickOpensSelectionMenuOnlyForAMultiSelectionMember)
{
    auto& selectedOne = canvas->add (addNode (1));
    auto& other = canvas->add (addNode (3, { 100, 100, 40, 40 }));
    // Component 1 belongs to this selection of two and gets the selection menu; component 3 does
    // not and gets its own menu.
    canvas->selected = { 1, 2 };

    press (selectedOne, { 20, 20 }, rightButton);
    EXPECT_EQ (canvas->selectionMenus, 1);
    EXPECT_EQ (selectedOne.menusLaunched, 0);

    press (other, { 20, 20 }, rightButton);
    EXPECT_EQ (canvas->selectionMenus, 1);
    EXPECT_EQ (other.menusLaunched, 1);
    // With the baseline settings a right press on an unselected component opens its menu without
    // selecting it.
    EXPECT_TRUE (canvas->selections.empty());

    // A kind whose right press also selects.
    auto s = makeSettings();
    s.rightPressSelects = true;
    auto& selecting = canvas->add (addNode (4, { 200, 100, 40, 40 }), s);
    press (selecting, { 20, 20 }, rightButton);
    EXPECT_EQ (selecting.menusLaunched, 1);
    ASSERT_EQ (canvas->selections.size(), 1u);
    EXPECT_EQ (canvas->selections[0].first, 4);
}

TEST_F (DesignWrapperTest, MoveToLayerListsTheLayersOfEachOpeningOnce)
{
    auto& w = canvas->add (addNode (1));
    canvas->layers = { "Background", "Controls" };

    const auto layerItems = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray found;
        int subMenus = 0;
        // The iterator visits the top level only, so a sub-menu added twice would show up in the
        // count.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == "Move to Layer")
            {
                ++subMenus;
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    found.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
            }
        return std::make_pair (subMenus, found);
    };

    press (w, { 20, 20 }, rightButton);
    auto [count, items] = layerItems (w.lastMenu);
    EXPECT_EQ (count, 1);
    // A layer's item id is 1000 plus its index in the canvas's list, so the result 1002 below
    // means layer 2.
    EXPECT_EQ (items.joinIntoString ("|"), "1000 Background|1001 Controls");

    canvas->layers.add ("Overlay");
    press (w, { 20, 20 }, rightButton);
    std::tie (count, items) = layerItems (w.lastMenu);
    // The base menu is kept between openings, so the layer sub-menu must not pile up in it; a
    // second opening still has one, now with the added layer.
    EXPECT_EQ (count, 1);
    EXPECT_EQ (items.size(), 3);
    EXPECT_EQ (w.menusBuilt, 1); // built once, like a menu made in the constructor

    w.handleMenuResult (1002);
    ASSERT_EQ (canvas->layerMoves.size(), 1u);
    EXPECT_EQ (canvas->layerMoves[0], std::make_pair (1, 2));

    // Without a canvas there is no sub-menu, and a layer result does nothing.
    juce::ValueTree loose ("TESTCONTROL");
    gui.appendChild (loose, nullptr);
    TestWrapper alone (loose);
    EXPECT_EQ (layerItems (alone.buildMenuForOpening()).first, 0);
    alone.handleMenuResult (1000);
    EXPECT_EQ (canvas->layerMoves.size(), 1u);
}

TEST_F (DesignWrapperTest, DirectRemovalIsNotUndoableButDisconnectIs)
{
    auto n = addNode (1);
    n.setProperty (IDs::linkID, "cutoff", nullptr);
    auto& w = canvas->add (n);
    undo().clearUndoHistory();

    w.handleMenuResult (DesignWrapper::disconnectResult);
    EXPECT_EQ (n[IDs::linkID].toString(), "");
    // Disconnecting is a step of its own and undo brings the link back. This also leaves nothing
    // to undo before the removal below.
    undo().undo();
    EXPECT_EQ (n[IDs::linkID].toString(), "cutoff");

    w.handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (w.duplicates, 1);

    // From here on w dangles. The node handle n remains usable, because a ValueTree keeps its node
    // alive outside the tree.
    w.handleMenuResult (DesignWrapper::removeResult); // the canvas deletes the wrapper
    EXPECT_TRUE (canvas->wrappers.empty());
    EXPECT_FALSE (n.getParent().isValid());
    undo().undo();
    EXPECT_FALSE (n.getParent().isValid());
}

TEST_F (DesignWrapperTest, DeferredRemovalAsksTheCanvasLaterAndOnlyWhileItExists)
{
    auto s = makeSettings();
    s.removal = DesignWrapper::Removal::deferred;
    s.removalUndoName = "Remove Test";

    canvas->add (addNode (7), s).handleMenuResult (DesignWrapper::removeResult);
    // The request only reaches the canvas once messages are dispatched, so nothing is recorded
    // straight after the call.
    EXPECT_TRUE (canvas->deleted.empty());
    TestSupport::pumpUntil ([&] { return canvas->deleted.size() == 1u; });
    ASSERT_EQ (canvas->deleted.size(), 1u);
    EXPECT_EQ (canvas->deleted[0], std::make_pair (7, juce::String ("Remove Test")));

    // The fake canvas records the request without removing the node, so the same wrapper can ask
    // again. This time the canvas is destroyed while the request is still waiting, and pumping
    // must not call into it.
    canvas->wrappers.front()->handleMenuResult (DesignWrapper::removeResult);
    canvas.reset();
    TestSupport::pumpMessages (50); // nothing left to call, nothing happens

    // Without a canvas the node goes through the undo manager.
    auto n = addNode (8);
    TestWrapper alone (n, s);
    alone.handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (n.getParent().isValid());
    undo().undo();
    EXPECT_TRUE (n.getParent().isValid());
}

TEST_F (DesignWrapperTest, RemovalDeferredOnACanvasIsDirectOffOne)
{
    auto s = makeSettings();
    s.removal = DesignWrapper::Removal::deferredOnCanvas;
    s.removalUndoName = "Remove Test";

    auto onCanvas = addNode (7);
    canvas->add (onCanvas, s).handleMenuResult (DesignWrapper::removeResult);
    // On a canvas this mode defers like Removal::deferred, so the node is still in the tree when
    // the call returns.
    EXPECT_TRUE (onCanvas.getParent().isValid());
    TestSupport::pumpUntil (
        [&] {
            return canvas->deleted == std::vector<std::pair<int, juce::String>> ({ { 7, "Remove Test" } });
        });
    EXPECT_EQ (canvas->deleted, (std::vector<std::pair<int, juce::String>>{ { 7, "Remove Test" } }));

    // Off a canvas the node goes at once, and the history before it with it.
    auto n = addNode (8);
    TestWrapper alone (n, s);
    beginUndoTransaction ("Rename");
    n.setProperty (IDs::linkID, "cutoff", &undo());
    alone.handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (n.getParent().isValid());
    // This is the difference from Removal::deferred, which stays undoable without a canvas: here
    // even the earlier rename can no longer be undone.
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (DesignWrapperTest, OldWidthAndHeightMoveToWAndHWithoutUndo)
{
    // Built by hand because addNode would write w and h, and then there would be no old sizes to
    // move.
    juce::ValueTree n ("TESTCONTROL");
    n.setProperty (IDs::compIndex, 1, nullptr);
    n.setProperty (IDs::x, 10, nullptr);
    n.setProperty (IDs::y, 20, nullptr);
    n.setProperty (IDs::width, 60, nullptr);
    n.setProperty (IDs::height, 30, nullptr);
    gui.appendChild (n, nullptr);

    auto& w = canvas->add (n);
    EXPECT_EQ ((int) n[IDs::w], 60);
    EXPECT_EQ ((int) n[IDs::h], 30);
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (w.getRuntimeControl()->getBounds(), juce::Rectangle<int> (0, 0, 60, 30));
}

TEST_F (DesignWrapperTest, RebuildPullsAComponentBackInsideTheCanvas)
{
    auto n = addNode (1, { -20, 280, 50, 40 });
    auto& w = canvas->add (n);
    // The canvas is 400 x 300, so x goes from -20 to 0 and y from 280 to 300 - 40 = 260, with the
    // size kept.
    w.update();
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 260, 50, 40));
    undo().undo();
    // The history was empty before the wrapper was added, so a correction written to the node
    // without the undo manager would still read 0 here.
    EXPECT_EQ ((int) n[IDs::x], -20);
}

TEST_F (DesignWrapperTest, PressRulesFollowTheKindSettings)
{
    auto& w = canvas->add (addNode (1));

    // Alt completes a pending link: no selection, no move.
    canvas->pendingLink = true;
    // The press asks the canvas first, and only because the canvas reports a completed link does
    // the selection stay empty.
    press (w, { 20, 20 }, leftButton.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_EQ (canvas->linkRequests.size(), 1u);
    EXPECT_TRUE (canvas->selections.empty());

    // While live the left press is left to the runtime control.
    const auto intercepts = [&w]
    {
        bool self = false, children = false;
        w.getRuntimeControl()->getInterceptsMouseClicks (self, children);
        return std::make_pair (self, children);
    };
    w.setLiveMode (true);
    // In live mode the control and its children take the clicks. In design mode both are off, so
    // clicks fall through to the wrapper behind them.
    EXPECT_EQ (intercepts(), std::make_pair (true, true));
    press (w, { 20, 20 });
    EXPECT_TRUE (canvas->selections.empty());
    w.setLiveMode (false);
    EXPECT_EQ (intercepts(), std::make_pair (false, false));

    // A kind without the Alt link just selects.
    auto s = makeSettings();
    s.altCompletesPendingLink = false;
    auto& noLink = canvas->add (addNode (2, { 100, 100, 40, 40 }), s);
    press (noLink, { 20, 20 }, leftButton.withFlags (juce::ModifierKeys::altModifier));
    // The link is still pending on the canvas, yet no second request arrives: with the setting
    // off, Alt is treated like a plain press.
    EXPECT_EQ (canvas->linkRequests.size(), 1u);
    EXPECT_EQ (canvas->selections.size(), 1u);
}

TEST_F (DesignWrapperTest, DragAndMenuRulesFollowTheKindSettings)
{
    auto s = makeSettings();
    s.dragsWhileLive = false;
    s.menuBuiltPerPress = true;
    auto& w = canvas->add (addNode (1), s);

    auto start = w.getBounds();
    press (w, { 20, 20 });
    drag (w, start, { 20, 20 }, { 4, 6 });
    ASSERT_EQ (w.moves.size(), 1u);
    EXPECT_EQ (w.moves[0].first, juce::Point<int> (4, 6));
    EXPECT_FALSE (w.moves[0].second);

    w.setLiveMode (true);
    start = w.getBounds();
    // Same kind of drag as before, now in live mode: neither the bounds nor the list of moves may
    // change.
    drag (w, start, { 20, 20 }, { 30, 30 });
    EXPECT_EQ (w.getBounds(), start);
    EXPECT_EQ (w.moves.size(), 1u);

    press (w, { 20, 20 }, rightButton); // the menu opens in live mode too
    press (w, { 20, 20 }, rightButton);
    EXPECT_EQ (w.menusLaunched, 2);
    EXPECT_EQ (w.menusBuilt, 2);
}

TEST_F (DesignWrapperTest, WithoutCanvasTheSelectionGoesIntoTheGuiNode)
{
    for (const bool withUndo : { false, true })
    {
        undo().clearUndoHistory();
        // Both passes use index 5, so without this reset the second would write an unchanged value
        // and there would be nothing to undo.
        gui.removeProperty (IDs::selectedComp, nullptr);
        auto s = makeSettings();
        s.selectedCompWithUndo = withUndo;
        auto n = addNode (5);
        TestWrapper alone (n, s);

        press (alone, { 20, 20 });
        EXPECT_EQ ((int) gui[IDs::selectedComp], 5);
        EXPECT_EQ (undo().canUndo(), withUndo);
    }
}

TEST_F (DesignWrapperTest, ReplaceAssetDependsOnWhetherTheNameIsTheDefault)
{
    FakeDialogs dialogs;
    dialogs.answer =
        writePng (TestSupport::freshFolder ("replace").getChildFile ("shiny.png"), juce::Colours::red);

    auto n = addNode (1);
    auto& w = canvas->add (n);
    n.setProperty (imageName, "default_test", nullptr);

    w.handleMenuResult (DesignWrapper::replaceAssetResult);
    EXPECT_EQ (dialogs.titles.joinIntoString ("|"), "Select replacement asset...");
    EXPECT_EQ (dialogs.filePatterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif");
    // The node has the default name, so the asset is assigned to this component alone and as an
    // undoable step.
    EXPECT_EQ (n[imageName].toString(), "shiny");
    EXPECT_EQ (n[imagePath].toString(), dialogs.answer.getFullPathName());
    EXPECT_TRUE (canvas->replacedAssets.empty());
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].first, "Asset Applied");
    undo().undo();
    EXPECT_EQ (n[imageName].toString(), "default_test");

    n.setProperty (imageName, "brushed", nullptr);
    w.handleMenuResult (DesignWrapper::replaceAssetResult);
    ASSERT_EQ (canvas->replacedAssets.size(), 1u);
    EXPECT_EQ (canvas->replacedAssets[0].first, "brushed");
    EXPECT_EQ (canvas->replacedAssets[0].second, dialogs.answer);
    // With any other name the canvas is asked to replace the asset wherever it is used, and the
    // wrapper leaves its own node alone. The fake canvas only records the request, so the old name
    // remains.
    EXPECT_EQ (n[imageName].toString(), "brushed");
    ASSERT_EQ (dialogs.messages.size(), 2u);
    EXPECT_EQ (dialogs.messages[1].first, "Asset Replaced");
    EXPECT_EQ (dialogs.messages[1].second,
               "All instances of 'brushed' have been replaced with the new asset.");

    // Cancelled, or a kind that needs the canvas and has none: nothing.
    dialogs.answer = juce::File();
    w.handleMenuResult (DesignWrapper::replaceAssetResult);
    EXPECT_EQ (canvas->replacedAssets.size(), 1u);
    EXPECT_EQ (dialogs.messages.size(), 2u);

    auto s = makeSettings();
    s.asset.assignWithoutCanvas = false;
    auto loose = addNode (2);
    TestWrapper alone (loose, s);
    alone.handleMenuResult (DesignWrapper::replaceAssetResult);
    // Three dialogs were opened in total: applied, replaced and cancelled. The kind that needs a
    // canvas stops before asking for a file, so it adds none.
    EXPECT_EQ (dialogs.titles.size(), 3);
}

TEST_F (DesignWrapperTest, ImageLookupOrderAndOpacity)
{
    const auto assets = TestSupport::freshFolder ("assets-lookup");
    setGuiAssetsFolderProvider ([assets] { return assets; });
    const auto images = assets.getChildFile ("Images");

    writePng (images.getChildFile ("default_test.png"), juce::Colours::red);
    writePng (images.getChildFile ("moved.png"), juce::Colours::green);
    writePng (assets.getChildFile ("loose.png"), juce::Colours::yellow);
    const auto direct =
        writePng (TestSupport::freshFolder ("elsewhere").getChildFile ("direct.png"), juce::Colours::blue);

    auto n = addNode (1);
    TestWrapper w (n);
    // Embedded images are found by name before any file is tried, so the first case succeeds
    // although its path leads nowhere.
    w.setEmbeddedImages ({ { "embedded",
                             []
                             {
                                 juce::Image i (juce::Image::ARGB, 2, 2, true);
                                 i.clear (i.getBounds(), juce::Colours::white);
                                 return i;
                             }(),
                             1.0f } });

    struct Case
    {
        juce::String name, path;
        juce::Colour expected; // transparent: no image
    };

    // After the embedded images, the exact default name loads from the images folder and ignores
    // its path, hence red and not blue. Other names try the path itself, then its last part in the
    // images folder, then in the assets folder. Backslashes must count as separators on each
    // platform, and a last part of ".." must not yield an image.
    const std::vector<Case> cases{
        { "embedded", "/nowhere/x.png", juce::Colours::white },
        { "default_test", direct.getFullPathName(), juce::Colours::red },
        { "Default_test", direct.getFullPathName(),
          juce::Colours::blue },                                      // the default name is case-sensitive
        { "custom", "/gone/folder/moved.png", juce::Colours::green }, // same name in the images folder
        { "custom", "C:\\Users\\someone\\moved.png",
          juce::Colours::green },                               // a path written on another system
        { "custom", "/gone/loose.png", juce::Colours::yellow }, // then the assets folder
        { "custom", "/gone/missing.png", juce::Colours::transparentBlack },
        { "custom", "", juce::Colours::transparentBlack },
        { "custom", "/gone/..", juce::Colours::transparentBlack },
    };

    for (const auto& c : cases)
    {
        const auto image = w.image (c.name, c.path);
        if (c.expected.isTransparent())
            EXPECT_FALSE (image.isValid()) << c.name << " " << c.path;
        else
            EXPECT_EQ (image.isValid() ? image.getPixelAt (0, 0).getARGB() : 0u, c.expected.getARGB())
                << c.name << " " << c.path;
    }

    // A missing opacity leaves the image as it is; a lower one works on a copy.
    EXPECT_EQ (w.image ("default_test", {}).getPixelAt (1, 1).getAlpha(), 255);
    n.setProperty (IDs::opacity, 0.5, nullptr);
    EXPECT_NEAR (w.image ("default_test", {}).getPixelAt (1, 1).getAlpha(), 128, 2);
    // Images from the cache share their pixels, so fading in place would also fade the cached one
    // for its other users. Alpha 255 here shows that the fading was done on a copy.
    EXPECT_EQ (
        juce::ImageCache::getFromFile (images.getChildFile ("default_test.png")).getPixelAt (1, 1).getAlpha(),
        255);

    // Changing an image property drops the embedded images.
    n.setProperty (imagePath, "/other.png", nullptr);
    EXPECT_TRUE (w.getEmbeddedImages().empty());

    // The provider is global and would keep pointing later tests at this folder.
    setGuiAssetsFolderProvider ({});
}

TEST_F (DesignWrapperTest, ImagesFolderRule)
{
    const auto assets = TestSupport::freshFolder ("assets-rule");
    setGuiAssetsFolderProvider ([assets] { return assets; });
    EXPECT_EQ (getGuiImagesFolder(), assets); // no Images sub-folder
    assets.getChildFile ("Images").createDirectory();
    EXPECT_EQ (getGuiImagesFolder(), assets.getChildFile ("Images"));
    const auto missing = assets.getChildFile ("absent");
    setGuiAssetsFolderProvider ([missing] { return missing; });
    // A folder that does not exist yet still gets the sub-folder; only an existing one without
    // Images is used as it is.
    EXPECT_EQ (getGuiImagesFolder(), missing.getChildFile ("Images"));
    setGuiAssetsFolderProvider ([missing] { return missing.getChildFile ("Images"); });
    // A folder already called Images is taken as it stands and does not become Images/Images.
    EXPECT_EQ (getGuiImagesFolder(), missing.getChildFile ("Images"));
    setGuiAssetsFolderProvider ({});
}

TEST_F (DesignWrapperTest, OpaqueArea)
{
    juce::Image image (juce::Image::ARGB, 10, 8, true);
    EXPECT_EQ (getOpaqueArea (image), image.getBounds()); // nothing qualifies
    image.setPixelAt (2, 3, juce::Colour (0x08ffffff));   // alpha 8 does not count
    image.setPixelAt (4, 1, juce::Colours::white);
    image.setPixelAt (6, 5, juce::Colours::white);
    // The two white pixels span x 4 to 6 and y 1 to 5, so 3 x 5. Had the faint pixel at (2, 3)
    // counted, the area would start at x 2.
    EXPECT_EQ (getOpaqueArea (image), juce::Rectangle<int> (4, 1, 3, 5));
    // Without an alpha channel each pixel is opaque, so the whole image is the area, even when it
    // is black.
    EXPECT_EQ (getOpaqueArea (juce::Image (juce::Image::RGB, 5, 5, true)), juce::Rectangle<int> (0, 0, 5, 5));
    EXPECT_TRUE (getOpaqueArea ({}).isEmpty());
}

TEST_F (DesignWrapperTest, PlaceholderAndHoverOutline)
{
    auto& w = canvas->add (addNode (1, { 0, 0, 60, 40 }));
    w.update (false);

    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        // The block ends the drawing context before the pixels are read.
        juce::Graphics g (image);
        w.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (0, 20).getARGB(), 0xffffffffu); // white outline
    const auto fill = image.getPixelAt (3, 3);
    // The image started out transparent, so the alpha read back is the fill's own: 0.3 x 255 is
    // about 77.
    EXPECT_NEAR (fill.getAlpha(), 77, 2); // grey at 0.3
    EXPECT_NEAR (fill.getRed(), 0x80, 2);

    w.update (true);
    w.setHovering (true);
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        w.paint (g);
    }
    EXPECT_TRUE (image.getPixelAt (3, 3).isTransparent()); // no placeholder with a control
    const auto edge = image.getPixelAt (30, 0);
    // The outline is checked loosely, as mostly blue with little red, so a small change of shade
    // or opacity does not break the test.
    EXPECT_GT (edge.getBlue(), 0x80);
    EXPECT_LT (edge.getRed(), 0x40);
    EXPECT_GT (edge.getAlpha(), 0);
}
} // namespace
