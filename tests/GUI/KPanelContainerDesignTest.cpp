/*
 * Drives KPanelContainerDesign through simulated presses, drags, menu results and node changes,
 * then checks the node, the component and the recorded calls. Each test adds a panel node under
 * gui and wraps it in a design, usually placed on a fake canvas; the node is a shared handle, so
 * writes by the test and by the design meet in the same data. Selections, layer moves and
 * deletions land in the canvas, while duplicates, moves and added assets land in the listener.
 * Rename prompts and the manager window go to fake dialogs, so no test waits for a user. Most
 * tests end by asking whether anything became undoable, so the set-up writes its nodes without the
 * undo manager.
 */
#include "GUI/KPanelContainerDesign.h"
#include "GUI/ContainerManagerWindow.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
/** A canvas that snaps to the GUI node's grid as the real canvas does. */
struct PanelSnappingCanvas : FakeDesignCanvas
{
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> b, const juce::ValueTree& guiNode,
                                           bool isMove) override
    {
        // The leading :: is needed: without it the name finds this member, which hides the free
        // function and takes three arguments, and the call would not compile.
        return ::snapBoundsToGrid (b, guiNode, isMove, false);
    }
};

using MenuRecordingPanel = MenuRecording<KPanelContainerDesign>;

// Stores every callback in the order it arrives, so a test can check both the arguments and, by
// the size of a list, that no extra call was made.
struct RecordingPanelListener : KPanelContainerDesign::Listener
{
    void duplicatePanelContainer (int compIndex) override { duplicates.push_back (compIndex); }
    void panelContainerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override
    {
        moves.emplace_back (compIndex, delta, ctrlDown);
    }
    void addComponentToPanel (const juce::String& panelId, int kindCode, int x, int y) override
    {
        additions.emplace_back (panelId, kindCode, x, y);
    }

    std::vector<int> duplicates;
    // A tuple holds the compIndex, the offset the listener was told, and whether Ctrl was down.
    std::vector<std::tuple<int, juce::Point<int>, bool>> moves;
    std::vector<std::tuple<juce::String, int, int, int>> additions;
};

/** Answers the rename prompt and records it; runs nothing modal. */
struct PanelPromptDialogs : FakeDialogs
{
    // The prompt is stored before the hook runs and the answer is read after it, so a test can
    // change or destroy things at the moment a real prompt would be open.
    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        prompts.push_back (prompt);

        if (whileAsking)
            whileAsking();

        // An empty optional stands for a cancelled prompt, whereas an empty string is a confirmed
        // empty name; the rename test relies on the difference.
        return textAnswer;
    }

    int runModalWindow (juce::DialogWindow& window) override
    {
        // Keeps the bare pointer and returns at once, so the stored windows may be used only while
        // the design that owns them is alive.
        windows.push_back (&window);
        return 0;
    }

    std::vector<TextPrompt> prompts;
    std::optional<juce::String> textAnswer;
    // Optional hook; left empty, the prompt is simply answered.
    std::function<void()> whileAsking;
    std::vector<juce::DialogWindow*> windows;
};

/** id: text of every item (separators and headers left out), sub-menu items after their parent. */
juce::StringArray panelMenuEntries (const juce::PopupMenu& menu)
{
    juce::StringArray entries;

    // Walks one menu level and calls itself for a sub-menu right after adding its parent, so the
    // result is one flat list in display order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.isSectionHeader)
            continue;

        // An item that merely opens a sub-menu has the id 0, which gives entries such as "0:Add
        // Asset...".
        entries.add (juce::String (item.itemID) + ":" + item.text);

        if (item.subMenu != nullptr)
            entries.addArray (panelMenuEntries (*item.subMenu));
    }

    return entries;
}

// Passes the same point as the current and the pressed position, so the event carries no drag
// distance.
juce::MouseEvent panelPress (juce::Component& target, juce::Point<int> at,
                             juce::ModifierKeys mods = leftButton)
{
    return mouseEvent (target, at, at, mods);
}

/** Presses at the point and drags the pointer by the offset, as the real mouse would report it
    after the panel followed; then releases. */
void dragPanel (KPanelContainerDesign& panel, juce::Point<int> pressedAt, juce::Point<int> offset,
                juce::ModifierKeys mods = leftButton)
{
    // Mouse positions are relative to the panel, so once the panel moves, the same place on screen
    // has other coordinates. Take a panel that goes from (40, 60) to (60, 60) during a drag of
    // (13, 7) pressed at (50, 50): the correction is (-20, 0), so the release is reported at (43,
    // 57) with its press at (30, 50), still (13, 7) apart.
    const auto start = panel.getPosition();
    panel.mouseDown (panelPress (panel, pressedAt, mods));
    const auto shift = start - panel.getPosition();
    panel.mouseDrag (mouseEvent (panel, pressedAt + offset + shift, pressedAt + shift, mods));
    // Measured again because the drag may have moved the panel since the first shift was taken.
    const auto after = start - panel.getPosition();
    panel.mouseUp (mouseEvent (panel, pressedAt + offset + after, pressedAt + after, mods));
}

// Supplies a fresh canvas for each test, plus helpers that build a node and its design separately,
// so a test can prepare or inspect the node before the design sees it.
class KPanelContainerDesignTest : public ControlDesignFixture
{
protected:
    KPanelContainerDesignTest()
        : ControlDesignFixture ("panel-container-design")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        canvas = std::make_unique<PanelSnappingCanvas>();
        canvas->setVisible (true);
    }

    void TearDown() override
    {
        // The designs go first: they sit on the canvas and were given the address of the listener,
        // so they must not outlast either.
        designs.clear();
        canvas.reset();
        ControlDesignFixture::TearDown();
    }

    // Adds a panel node to gui and returns a handle to that same node, so a later setProperty on
    // the result reaches the design. The null undo manager keeps this set-up out of the undo
    // history, which the hasUndo checks depend on.
    juce::ValueTree addPanel (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        juce::ValueTree panel (IDs::PanelContainer);

        // Properties that are not listed stay truly absent, which is how the tests reach the
        // design's defaults.
        for (const auto& [name, value] : properties)
            panel.setProperty (name, value, nullptr);

        gui.appendChild (panel, nullptr);
        return panel;
    }

    // Wraps a node in a design that the fixture owns. With onCanvas false the design gets no
    // parent at all, which selects the behaviour used away from a canvas.
    MenuRecordingPanel& makeDesign (const juce::ValueTree& panel, bool onCanvas = true)
    {
        // The vector holds pointers, so the references returned earlier stay valid when it grows.
        designs.push_back (std::make_unique<MenuRecordingPanel> (panel));
        auto& design = *designs.back();
        design.addListener (&listener);

        if (onCanvas)
            canvas->addAndMakeVisible (design);

        return design;
    }

    // Asks the shared undo manager, so it reports a change made by any design in the test.
    static bool hasUndo() { return KUndoManager::getInstance()->canUndo(); }

    std::unique_ptr<PanelSnappingCanvas> canvas;
    RecordingPanelListener listener;
    std::vector<std::unique_ptr<MenuRecordingPanel>> designs;
};

//==============================================================================
TEST_F (KPanelContainerDesignTest, TakesItsBoundsFromTheNodeAndGivesOlderNodesTheNewerSize)
{
    struct Case
    {
        std::initializer_list<std::pair<juce::Identifier, juce::var>> properties;
        juce::Rectangle<int> bounds;
        int w, h;
    };

    // The size is taken from w and h, then from width and height, then from 200 x 150, separately
    // for the two directions. In the third case w is 0 and counts as missing, so width gives 250,
    // while the stored h of 90 is kept; in the fourth, w of 120 wins over a width of 999.
    const Case cases[] = {
        { { { IDs::width, 300 }, { IDs::height, 120 } }, { 0, 0, 300, 120 }, 300, 120 },
        { {}, { 0, 0, 200, 150 }, 200, 150 },
        { { { IDs::w, 0 }, { IDs::width, 250 }, { IDs::h, 90 } }, { 0, 0, 250, 90 }, 250, 90 },
        { { { IDs::x, 10 }, { IDs::y, 20 }, { IDs::w, 120 }, { IDs::h, 80 }, { IDs::width, 999 } },
          { 10, 20, 120, 80 },
          120,
          80 },
    };

    for (const auto& c : cases)
    {
        auto panel = addPanel (c.properties);
        const auto& design = makeDesign (panel);

        EXPECT_EQ (design.getBounds(), c.bounds);
        // The constructor writes the size it settled on back to w and h, so a node that held just
        // width and height has both forms afterwards.
        EXPECT_EQ ((int) panel[IDs::w], c.w);
        EXPECT_EQ ((int) panel[IDs::h], c.h);
    }

    // A later change of the node moves the design.
    auto panel = gui.getChild (gui.getNumChildren() - 1);
    // The last child of gui is the node of the fourth case, at x 10, and the last design belongs
    // to it.
    panel.setProperty (IDs::x, 33, nullptr);
    EXPECT_EQ (designs.back()->getX(), 33);
    // Covers the constructor's own writes of w and h as well as the change of x.
    EXPECT_FALSE (hasUndo());
}

TEST_F (KPanelContainerDesignTest, KeepsItsPanelIdOrGivesTheNodeANewOne)
{
    auto fresh = addPanel ({});
    auto kept = addPanel ({ { IDs::panelId, "abc" }, { IDs::expanded, false } });

    const auto& freshDesign = makeDesign (fresh);
    const auto& keptDesign = makeDesign (kept);

    const auto id = fresh[IDs::panelId].toString();
    // The new id is stored in the node itself, as 32 lower-case hexadecimal digits, and the design
    // reports the same text.
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (freshDesign.getPanelId(), id);
    // A node without the expanded property counts as expanded.
    EXPECT_TRUE (freshDesign.isExpanded());

    EXPECT_EQ (kept[IDs::panelId].toString(), "abc");
    EXPECT_EQ (keptDesign.getPanelId(), "abc");
    EXPECT_FALSE (keptDesign.isExpanded());

    // Two panels never share a new id.
    auto other = addPanel ({});
    makeDesign (other);
    EXPECT_NE (other[IDs::panelId].toString(), id);
    EXPECT_FALSE (hasUndo());
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, AHeaderPressCollapsesInDesignModeOnly)
{
    struct Case
    {
        int y;
        bool live;
        bool expandedAfter;
        size_t selections;
    };

    // The header covers rows 0 to 27, so 27 is its last row and 28 the first row of the body. In
    // design mode the first collapses the panel without selecting it and the second selects it
    // without collapsing; in live mode neither press does anything.
    const Case cases[] = {
        { 27, false, false, 0 },
        { 28, false, true, 1 },
        { 27, true, true, 0 },
        { 28, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.y) + (c.live ? " live" : " design"));
        // The canvas is shared by all four cases and the earlier designs stay on it, so the record
        // has to be emptied for the count to belong to one case.
        canvas->selections.clear();
        auto panel = addPanel ({ { IDs::compIndex, 4 }, { IDs::x, 20 }, { IDs::y, 30 } });
        auto& design = makeDesign (panel);
        design.setLiveMode (c.live);

        design.mouseDown (panelPress (design, { 50, c.y }));
        design.mouseUp (panelPress (design, { 50, c.y }));

        EXPECT_EQ (design.isExpanded(), c.expandedAfter);
        // Read with a default of true because a panel that was not collapsed may have no expanded
        // property.
        EXPECT_EQ ((bool) panel.getProperty (IDs::expanded, true), c.expandedAfter);
        EXPECT_EQ (canvas->selections.size(), c.selections);
        EXPECT_EQ (design.menusLaunched, 0);
    }

    // A second header click expands again; neither click is an undo step.
    auto& first = *designs.front();
    // The first design comes from the first case and is the one left collapsed, so one press opens
    // it. No release follows: the toggle happens on the press.
    first.mouseDown (panelPress (first, { 50, 3 }));
    EXPECT_TRUE (first.isExpanded());
    EXPECT_FALSE (hasUndo());
}

TEST_F (KPanelContainerDesignTest, RightPressesOpenTheMenuAndSelectNothing)
{
    auto panel = addPanel ({ { IDs::compIndex, 4 } });
    auto& design = makeDesign (panel);

    // The header rule is the left button's only.
    design.mouseDown (panelPress (design, { 50, 10 }, rightButton));
    // Row 10 lies in the header, yet the panel stays expanded and its own menu opens.
    EXPECT_EQ (design.menusLaunched, 1);
    EXPECT_TRUE (design.isExpanded());
    EXPECT_TRUE (canvas->selections.empty());

    // Part of a multi-selection: the selection's menu instead.
    canvas->selected = { 4, 9 };
    // The panel's compIndex 4 is one of the two selected, so the canvas is asked for its menu and
    // the count of the panel's own menus stays at 1.
    design.mouseDown (panelPress (design, { 50, 60 }, rightButton));
    EXPECT_EQ (canvas->selectionMenus, 1);
    EXPECT_EQ (design.menusLaunched, 1);

    design.setLiveMode (true);
    // Both counts stay at 1, although the panel is still part of the multi-selection: live mode
    // rules out either menu.
    design.mouseDown (panelPress (design, { 50, 60 }, rightButton));
    EXPECT_EQ (design.menusLaunched, 1);
    EXPECT_EQ (canvas->selectionMenus, 1);
}

TEST_F (KPanelContainerDesignTest, APressOffTheCanvasWritesSelectedCompWithoutUndo)
{
    auto panel = addPanel ({ { IDs::compIndex, 6 } });
    // Destroyed at the end of the test body, before TearDown clears the designs. A JUCE component
    // detaches its children when it goes, so the design may outlive this parent.
    juce::Component plainParent;
    plainParent.setSize (400, 300);
    auto& design = makeDesign (panel, false);
    plainParent.addAndMakeVisible (design);

    design.mouseDown (
        panelPress (design, { 50, 60 }, leftButton.withFlags (juce::ModifierKeys::ctrlModifier)));
    // With no canvas among its parents the design writes its compIndex to the GUI node directly,
    // even with Ctrl held.
    EXPECT_EQ ((int) gui[IDs::selectedComp], 6);
    EXPECT_FALSE (hasUndo());

    // On a canvas the press selects there, with the Ctrl state.
    auto other = addPanel ({ { IDs::compIndex, 8 } });
    auto& onCanvas = makeDesign (other);
    onCanvas.mouseDown (
        panelPress (onCanvas, { 50, 60 }, leftButton.withFlags (juce::ModifierKeys::ctrlModifier)));
    // Exactly one selection also shows that the earlier press on the plain parent did not reach
    // this canvas. The pair holds the compIndex and the Ctrl state.
    ASSERT_EQ (canvas->selections.size(), 1u);
    EXPECT_EQ (canvas->selections[0], std::make_pair (8, true));
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, TheMenuListsTheContainerActions)
{
    auto panel = addPanel ({ { IDs::compIndex, 4 } });
    auto& design = makeDesign (panel);

    const auto entries = panelMenuEntries (design.buildPanelMenu());
    // The order on screen is not the order of the ids: Collapse has id 3 but follows 7. Asset
    // kinds start at 100 and layers at 2000, and the handler turns a result back into a kind or
    // layer index by that offset, so the ids and the handler must change together.
    const juce::StringArray expected{ "1:Duplicate Container",
                                      "2:Remove Container",
                                      "4:Rename...",
                                      "5:Container Manager...",
                                      "6:Bring Container to Front",
                                      "7:Send Container to Back",
                                      "3:Collapse",
                                      "0:Add Asset...",
                                      "100:Knob",
                                      "101:Fader",
                                      "102:Button",
                                      "103:Dropdown",
                                      "104:Label",
                                      "105:Image",
                                      "106:Meter",
                                      "107:VU Meter",
                                      "108:Analyzer",
                                      "109:Keyboard",
                                      "110:Drum Pad",
                                      "111:MIDI Meter",
                                      "112:Step Sequencer",
                                      "113:Arpeggiator Step Builder",
                                      "114:Dropdown+ (Panel Switcher)",
                                      "115:LED",
                                      "116:Visual EQ",
                                      "117:Checkbox",
                                      "0:Move to Layer",
                                      "2000:Layer 1",
                                      "2001:Layer 2" };
    EXPECT_EQ (entries, expected);

    // Built at each opening: a collapsed panel offers "Expand".
    design.setExpanded (false);
    EXPECT_TRUE (panelMenuEntries (design.buildPanelMenu()).contains ("3:Expand"));

    // Off a canvas there is no layer sub-menu.
    auto loose = addPanel ({});
    auto& offCanvas = makeDesign (loose, false);
    EXPECT_FALSE (panelMenuEntries (offCanvas.buildPanelMenu()).contains ("0:Move to Layer"));
}

TEST_F (KPanelContainerDesignTest, AddAssetAsksForTheKindBelowThePanelsHeader)
{
    auto panel = addPanel ({ { IDs::x, 100 }, { IDs::y, 60 }, { IDs::panelId, "p1" } });
    auto& design = makeDesign (panel);

    // The kind is the result less 100, so 117 gives 17 and 100 gives 0. The position is the
    // panel's own plus a fixed offset: 100 + 20 = 120 across and 60 + 48 = 108 down, which is 20
    // below the 28 px header.
    design.handleMenuResult (117);
    design.handleMenuResult (100);

    ASSERT_EQ (listener.additions.size(), 2u);
    EXPECT_EQ (listener.additions[0], std::make_tuple (juce::String ("p1"), 17, 120, 108));
    EXPECT_EQ (listener.additions[1], std::make_tuple (juce::String ("p1"), 0, 120, 108));
}

TEST_F (KPanelContainerDesignTest, MenuResultsReachTheListenersAndTheCanvas)
{
    auto panel = addPanel ({ { IDs::compIndex, 7 } });
    auto& design = makeDesign (panel);

    design.handleMenuResult (KPanelContainerDesign::duplicateItem);
    design.handleMenuResult (KPanelContainerDesign::bringToFrontItem);
    design.handleMenuResult (KPanelContainerDesign::sendToBackItem);
    // One past the first layer id means layer index 1, which the canvas receives together with
    // compIndex 7.
    design.handleMenuResult (KPanelContainerDesign::firstMoveToLayerItem + 1);
    design.handleMenuResult (KPanelContainerDesign::collapseItem);
    // JUCE reports 0 when a menu is dismissed, so this must add nothing to the lists checked
    // below.
    design.handleMenuResult (0);

    EXPECT_EQ (listener.duplicates, std::vector<int> ({ 7 }));
    EXPECT_EQ (canvas->broughtToFront, std::vector<int> ({ 7 }));
    EXPECT_EQ (canvas->sentToBack, std::vector<int> ({ 7 }));
    ASSERT_EQ (canvas->layerMoves.size(), 1u);
    EXPECT_EQ (canvas->layerMoves[0], std::make_pair (7, 1));
    EXPECT_FALSE (design.isExpanded());
    EXPECT_FALSE ((bool) panel[IDs::expanded]);

    // Removal is posted to the canvas as its own step.
    design.handleMenuResult (KPanelContainerDesign::removeItem);
    // Nothing may be deleted before the handler has returned; the deletion arrives once the
    // message loop is pumped.
    EXPECT_TRUE (canvas->deleted.empty());
    TestSupport::pumpUntil ([&] { return canvas->deleted.size() == 1u; });
    ASSERT_EQ (canvas->deleted.size(), 1u);
    EXPECT_EQ (canvas->deleted[0], std::make_pair (7, juce::String ("Remove Container")));

    // A node without compIndex asks to duplicate -1.
    auto bare = addPanel ({});
    // The missing index is passed on as -1 rather than suppressing the call.
    makeDesign (bare).handleMenuResult (KPanelContainerDesign::duplicateItem);
    EXPECT_EQ (listener.duplicates.back(), -1);
}

TEST_F (KPanelContainerDesignTest, RemovalOffTheCanvasIsOneUndoStep)
{
    auto panel = addPanel ({ { IDs::compIndex, 3 } });
    auto& design = makeDesign (panel, false);

    design.removeContainer();
    // Away from a canvas the node leaves its parent during the call, so no message pumping is
    // needed here.
    EXPECT_FALSE (panel.getParent().isValid());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Container");

    // Without a parent nothing more happens.
    design.removeContainer();

    // A single undo is enough to restore the node, so the second removal added no step of its own.
    undoLastTransaction();
    EXPECT_EQ (panel.getParent(), gui);
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, RenameAsksForTheTitleAndWritesWhatWasTyped)
{
    // The design is not handed this object; it has to exist while the menu results are handled so
    // that the prompts arrive here.
    PanelPromptDialogs dialogs;
    auto panel = addPanel ({ { IDs::name, "keep" } });
    auto& design = makeDesign (panel);

    // Three outcomes in turn: a typed name is written, a cancelled prompt leaves "Lead" in place,
    // and a confirmed empty text overwrites it with an empty title.
    const std::optional<juce::String> answers[] = { juce::String ("Lead"), std::nullopt, juce::String() };
    const char* const titlesAfter[] = { "Lead", "Lead", "" };

    for (size_t i = 0; i < std::size (answers); ++i)
    {
        dialogs.textAnswer = answers[i];
        design.handleMenuResult (KPanelContainerDesign::renameItem);
        EXPECT_EQ (panel[IDs::title].toString(), titlesAfter[i]);
    }

    ASSERT_EQ (dialogs.prompts.size(), 3u);
    const auto& prompt = dialogs.prompts[0];
    EXPECT_EQ (prompt.title, "Rename Panel");
    EXPECT_EQ (prompt.message, "New name:");
    EXPECT_EQ (prompt.editorName, "name");
    // With no title stored the prompt starts from "Panel", not from the name property "keep",
    // which a rename leaves alone.
    EXPECT_EQ (prompt.initialText, "Panel");
    EXPECT_EQ (prompt.confirmButton, "OK");
    EXPECT_EQ (prompt.cancelButton, "Cancel");
    EXPECT_EQ (dialogs.prompts[1].initialText, "Lead");
    EXPECT_EQ (panel[IDs::name].toString(), "keep");

    // The title went through the undo manager.
    undoLastTransaction();
    // One undo takes back both writes, "Lead" and the empty text, so the property is gone instead
    // of returning to "Lead".
    EXPECT_FALSE (panel.hasProperty (IDs::title));
}

TEST_F (KPanelContainerDesignTest, ARenameConfirmedAfterThePanelWasDeletedChangesNothing)
{
    PanelPromptDialogs dialogs;
    auto panel = addPanel ({ { IDs::title, "Old" } });
    makeDesign (panel);
    dialogs.textAnswer = juce::String ("New");
    // Destroys the design while its own menu handler is still on the call stack, so after the
    // prompt returns the handler must not touch its members before finding out that the panel is
    // gone.
    dialogs.whileAsking = [this] { designs.clear(); };

    // Taken as a plain pointer because the vector is emptied during the next call; it dangles
    // afterwards and must not be used again.
    auto* design = designs.back().get();
    design->handleMenuResult (KPanelContainerDesign::renameItem);

    // An empty vector proves that the prompt was reached and the hook ran.
    EXPECT_TRUE (designs.empty());
    EXPECT_EQ (panel[IDs::title].toString(), "Old");
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, ShowingOnePanelOfAToggleGroupHidesTheOthers)
{
    auto a = addPanel ({ { IDs::panelToggleGroup, "Osc" }, { IDs::visible, false } });
    auto b = addPanel ({ { IDs::panelToggleGroup, "Osc" }, { IDs::visible, true } });
    auto c = addPanel ({ { IDs::panelToggleGroup, "Env" }, { IDs::visible, true } });
    auto d = addPanel ({ { IDs::visible, true } });
    auto e = addPanel ({ { IDs::panelToggleGroup, "Osc" } }); // visible when missing

    // Each node needs a live design, since it is the design of the panel being shown that hides
    // the rest of its group.
    for (auto panel : { a, b, c, d, e })
        makeDesign (panel);

    const auto visibility = [&]
    {
        // One letter per panel in the order a to e, V for visible and - for hidden; a missing
        // property counts as visible.
        juce::String flags;
        for (auto panel : { a, b, c, d, e })
            flags << ((bool) panel.getProperty (IDs::visible, true) ? "V" : "-");
        return flags;
    };

    a.setProperty (IDs::visible, true, nullptr);
    // Showing a hides b and also e, which shares the group "Osc" and was visible by default. c
    // belongs to "Env" and d has no group, so both stay.
    EXPECT_EQ (visibility(), "V-VV-");

    // Hiding a panel changes no other panel.
    a.setProperty (IDs::visible, false, nullptr);
    // The group may end up with no visible panel; b and e do not come back.
    EXPECT_EQ (visibility(), "--VV-");

    // A panel without a group is no one's alternative.
    d.setProperty (IDs::visible, false, nullptr);
    d.setProperty (IDs::visible, true, nullptr);
    EXPECT_EQ (visibility(), "--VV-");

    e.setProperty (IDs::visible, true, nullptr);
    EXPECT_EQ (visibility(), "--VVV");
    b.setProperty (IDs::visible, true, nullptr);
    // b takes the place of e, which the previous step had shown.
    EXPECT_EQ (visibility(), "-VVV-");
    EXPECT_FALSE (hasUndo());
}

TEST_F (KPanelContainerDesignTest, TheToggleGroupRuleNeedsAGuiParent)
{
    // A parent of another type than the GUI node, with two panels of the same group below it.
    juce::ValueTree holder ("HOLDER");
    juce::ValueTree first (IDs::PanelContainer), second (IDs::PanelContainer);
    first.setProperty (IDs::panelToggleGroup, "G", nullptr);
    second.setProperty (IDs::panelToggleGroup, "G", nullptr);
    holder.appendChild (first, nullptr);
    holder.appendChild (second, nullptr);
    KPanelContainerDesign design (first);

    first.setProperty (IDs::visible, true, nullptr);
    // Checks that the property is absent, because the rule would have written false to the second
    // panel.
    EXPECT_FALSE (second.hasProperty (IDs::visible));
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, DragsMoveAndResizeAsTheGridSays)
{
    // Snapping is switched on in the GUI node, where the canvas reads it from.
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    auto panel =
        addPanel ({ { IDs::compIndex, 5 }, { IDs::x, 40 }, { IDs::y, 60 }, { IDs::w, 130 }, { IDs::h, 90 } });
    auto& design = makeDesign (panel);

    // A move snaps the position and keeps the size.
    dragPanel (design, { 50, 50 }, { 13, 7 });
    // The unsnapped position would be (53, 67), which becomes (60, 60). The width of 130 and the
    // height of 90 stay, though a resize would snap them.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (60, 60, 130, 90));
    ASSERT_EQ (listener.moves.size(), 1u);
    // The listener is told the pointer's offset of (13, 7), not the snapped movement of (20, 0).
    EXPECT_EQ (listener.moves[0], std::make_tuple (5, juce::Point<int> (13, 7), false));

    // A resize snaps position and size.
    dragPanel (design, { 128, 88 }, { 17, 13 });
    // The press at (128, 88) is in the bottom right corner of a 130 x 90 panel, so it resizes: 147
    // x 103 becomes 140 x 100.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (60, 60, 140, 100));
    EXPECT_EQ (listener.moves.size(), 1u);

    // The size is written under both pairs of names, so code that reads the older width and height
    // sees the same values.
    for (const auto& [property, value] :
         { std::make_pair (IDs::x, 60), std::make_pair (IDs::y, 60), std::make_pair (IDs::w, 140),
           std::make_pair (IDs::h, 100), std::make_pair (IDs::width, 140),
           std::make_pair (IDs::height, 100) })
        EXPECT_EQ ((int) panel[property], value) << property.toString();

    EXPECT_FALSE (hasUndo());
}

TEST_F (KPanelContainerDesignTest, HeaderPressesAndLivePanelsDoNotDrag)
{
    auto panel = addPanel ({ { IDs::x, 40 }, { IDs::y, 60 }, { IDs::w, 130 }, { IDs::h, 90 } });
    auto& design = makeDesign (panel);

    // Row 20 belongs to the header, so the press toggles the panel and no drag starts; the bounds
    // stay the same even though the panel collapses.
    dragPanel (design, { 50, 20 }, { 30, 30 });
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (40, 60, 130, 90));

    design.setLiveMode (true);
    // Tries the body and then the resize corner, the two places where a drag would work in design
    // mode.
    dragPanel (design, { 50, 50 }, { 30, 30 });
    dragPanel (design, { 128, 88 }, { 30, 30 });
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (40, 60, 130, 90));
    EXPECT_TRUE (listener.moves.empty());
}

TEST_F (KPanelContainerDesignTest, DragsStayInsideTheCanvas)
{
    auto panel = addPanel ({ { IDs::x, 300 }, { IDs::y, 200 }, { IDs::w, 80 }, { IDs::h, 60 } });
    auto& design = makeDesign (panel);

    // The canvas is 400 x 300.
    dragPanel (design, { 40, 40 }, { 100, 100 });
    // The wanted position (400, 300) is held back to 400 - 80 = 320 and 300 - 60 = 240, so the
    // whole panel stays visible.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (320, 240, 80, 60));

    dragPanel (design, { 78, 58 }, { -60, 90 });
    // The width shrinks from 80 to 20, while the height of 150 is cut to 300 - 240 = 60, the room
    // left below the panel's top.
    EXPECT_EQ (design.getBounds(), juce::Rectangle<int> (320, 240, 20, 60));

    // Shift keeps the aspect ratio and the size at least 8 x 8.
    dragPanel (design, { 18, 58 }, { -50, -50 }, leftButton.withFlags (juce::ModifierKeys::shiftModifier));
    // From 20 x 60 the drag asks for a width of -30, so the lower limit has to step in.
    EXPECT_GE (design.getWidth(), 8);
    EXPECT_GE (design.getHeight(), 8);
}

TEST_F (KPanelContainerDesignTest, TheCursorShowsWhatADragWouldDo)
{
    auto panel = addPanel ({ { IDs::w, 200 }, { IDs::h, 150 } });
    auto& design = makeDesign (panel);

    struct Case
    {
        juce::Point<int> at;
        juce::MouseCursor::StandardCursorType cursor;
    };

    // Resizing works from the right and bottom edges only. The left and top edges show the normal
    // cursor, and where such an edge meets a resizing one, as at (2, 148) or (198, 2), the
    // resizing edge decides, even inside the header.
    const Case cases[] = {
        { { 100, 75 }, juce::MouseCursor::DraggingHandCursor },
        { { 2, 75 }, juce::MouseCursor::NormalCursor },
        { { 100, 2 }, juce::MouseCursor::NormalCursor },
        { { 2, 2 }, juce::MouseCursor::NormalCursor },
        { { 2, 148 }, juce::MouseCursor::BottomEdgeResizeCursor },
        { { 100, 148 }, juce::MouseCursor::BottomEdgeResizeCursor },
        { { 198, 75 }, juce::MouseCursor::RightEdgeResizeCursor },
        { { 198, 2 }, juce::MouseCursor::RightEdgeResizeCursor },
        { { 198, 148 }, juce::MouseCursor::BottomRightCornerResizeCursor },
    };

    for (const auto& c : cases)
    {
        design.mouseMove (panelPress (design, c.at));
        EXPECT_TRUE (design.getMouseCursor() == c.cursor) << c.at.toString();
    }
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, PaintsItsColoursTitleAndHoverFrame)
{
    auto panel = addPanel ({ { IDs::w, 120 }, { IDs::h, 80 } });
    auto& design = makeDesign (panel);

    // Row 14 samples the header and row 50 the body, with no colours stored in the node yet.
    auto image = snapshot (design);
    EXPECT_EQ (image.getPixelAt (104, 14).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (image.getPixelAt (60, 50).getARGB(), 0xff2a2a2au);

    // Stored numbers, as saved files hold them in decimal text; only the low 32 bits count.
    panel.setProperty (IDs::headerColor, "4278190208", nullptr); // ff000080
    // Has a bit set above the low 32; dropping it leaves ff00ff00, the opaque green expected
    // below.
    panel.setProperty (IDs::bgColor, (juce::int64) 0x1ff00ff00, nullptr);
    panel.setProperty (IDs::borderColor, (juce::int64) 0xffff0000, nullptr);
    image = snapshot (design);
    EXPECT_EQ (image.getPixelAt (104, 14).getARGB(), 0xff000080u);
    EXPECT_EQ (image.getPixelAt (60, 50).getARGB(), 0xff00ff00u);
    // The body is pure green with no red at all, so red in the bottom row comes from the border.
    EXPECT_GT (image.getPixelAt (60, 79).getRed(), 0x60); // the 1 px border

    // Counts nearly white pixels in the 28 header rows. The dark blue header has a brightness of
    // about 0.5, well under the limit of 0.9, so it adds nothing.
    const auto countWhite = [] (const juce::Image& img, int width)
    {
        int white = 0;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < 28; ++y)
                white += img.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
        return white;
    };

    EXPECT_GT (countWhite (image, 120), 0); // "Container"

    panel.setProperty (IDs::w, 40, nullptr);
    // At a width of 40 no title is drawn.
    EXPECT_EQ (countWhite (snapshot (design), 40), 0);

    // Hovered: a cyan frame and, while not live, the grip.
    panel.setProperty (IDs::w, 120, nullptr);
    design.mouseEnter (panelPress (design, { 60, 50 }));
    image = snapshot (design);
    EXPECT_EQ (image.getPixelAt (1, 50).getARGB(), 0xff00ffffu);
    // The grip covers the green body near the bottom right corner; switching to live mode below
    // brings the green back at this pixel.
    EXPECT_NE (image.getPixelAt (116, 76).getARGB(), 0xff00ff00u);

    design.setLiveMode (true);
    EXPECT_EQ (snapshot (design).getPixelAt (116, 76).getARGB(), 0xff00ff00u);
}

//==============================================================================
TEST_F (KPanelContainerDesignTest, OwnsOneContainerManagerWindowThatReopens)
{
    PanelPromptDialogs dialogs;
    auto panel = addPanel ({});
    auto& design = makeDesign (panel);

    design.handleMenuResult (KPanelContainerDesign::containerManagerItem);
    auto* window = design.getContainerManagerWindow();
    ASSERT_NE (window, nullptr);
    design.handleMenuResult (KPanelContainerDesign::containerManagerItem);

    ASSERT_EQ (dialogs.windows.size(), 2u);
    // The same pointer twice shows that the window is kept between openings, not built anew.
    EXPECT_EQ (dialogs.windows[0], window);
    EXPECT_EQ (dialogs.windows[1], window);
    EXPECT_EQ (window->getName(), "Container Manager");
    EXPECT_EQ (window->getWidth(), 400);
    EXPECT_EQ (window->getHeight(), 350);
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour().getARGB(), 0xff1a1a1au);
    // A result of true tells JUCE that the window has used the key.
    EXPECT_TRUE (window->escapeKeyPressed());

    // The window goes with its panel.
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    // The SafePointer becomes null when its component is deleted, so it can be checked after the
    // plain pointer has gone stale.
    designs.clear();
    EXPECT_EQ (safeWindow.getComponent(), nullptr);
}
} // namespace
