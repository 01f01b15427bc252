/*
 * Drives a step sequencer design with mouse events, menu results and node changes, and checks its
 * pixels, stored steps and undo history. make() builds a node inside the GUI tree, then a
 * recording design, then optionally a canvas, and empties the shared undo history so that a test
 * sees just its own steps. press(), dragTo() and release() belong together, as the later two use
 * the position remembered by the first. Edits go from the pointer into the design's step values
 * and on to the node's step properties, so many tests compare both. The last tests cover painting,
 * border shapes, the playhead and hovering.
 */
#include "GUI/KStepSequencerDesign.h"
#include "GUI/BorderShapePath.h"
#include "GUI/DesignGeometry.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <Parameters/LinkIDs.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Step properties count from zero: step 0 is stored as "step0".
juce::Identifier stepSeqStep (int i) { return juce::Identifier ("step" + juce::String (i)); }

/** A canvas that snaps as the designer does, from the GUI node's grid settings. */
struct StepSeqCanvas : FakeDesignCanvas
{
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> b, const juce::ValueTree& guiNode,
                                           bool isMove) override
    {
        // The leading :: is needed because this member hides the free function of the same name.
        return ::snapBoundsToGrid (b, guiNode, isMove, false);
    }
};

/** Keeps the menus it would show, and what the listeners heard. */
class RecordingStepSequencer : public KStepSequencerDesign, public KStepSequencerDesign::Listener
{
public:
    explicit RecordingStepSequencer (const juce::ValueTree& n)
        : KStepSequencerDesign (n)
    {
        addListener (this);
    }

    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    void componentDragged (int compIndex, juce::Point<int> delta, bool commandDown) override
    {
        drags.push_back ({ compIndex, delta, commandDown });
    }

    struct Drag
    {
        int compIndex;
        juce::Point<int> delta;
        bool commandDown;
    };

    std::vector<int> duplicates;
    std::vector<Drag> drags;
    std::vector<juce::PopupMenu> menus;

protected:
    // Called in place of showing a popup, so a test can inspect the menu and then pass a choice to
    // handleMenuResult() itself.
    void launchMenu (juce::PopupMenu menu, juce::Point<int>) override { menus.push_back (menu); }
};

// Both keep the left button down: the modifier alone must decide between drawing, moving and
// linking.
const juce::ModifierKeys stepSeqShift = leftButton.withFlags (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys stepSeqAlt = leftButton.withFlags (juce::ModifierKeys::altModifier);

/** Channels within a step of rounding. */
void expectStepSeqColour (juce::Colour actual, juce::Colour expected, const std::string& where)
{
    // Translucent bars are blended over the lane in 8-bit channels, so exact equality would depend
    // on how each blend rounds.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << where;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << where;
}

const juce::Colour stepSeqLane{ 0xff222222 };

/** Runs the message loop until the condition holds. */
template <typename Condition> void stepSeqAwait (Condition condition) { TestSupport::pumpUntil (condition); }
const juce::Colour stepSeqOrange{ 0xffff9933 };

// Holds the node, design and canvas of one sequencer. Each test starts from its own node, and
// table tests call make() again for each case.
class KStepSequencerDesignTest : public ControlDesignFixture
{
protected:
    KStepSequencerDesignTest()
        : ControlDesignFixture ("step-sequencer-tests")
    {
    }

    // The design goes before the canvas it sits on. The undo manager outlives the test and its
    // actions refer to the node, so the history is emptied too.
    void TearDown() override
    {
        design.reset();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDesignFixture::TearDown();
    }

    /** A sequencer node at (0, 0), 400 x 100 unless the properties say otherwise, on a canvas. */
    RecordingStepSequencer&
    make (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {}, bool onCanvas = true)
    {
        node = juce::ValueTree (IDs::StepSequencer);
        node.setProperty (IDs::compIndex, 7, nullptr);

        for (const auto& [name, value] : properties)
            node.setProperty (name, value, nullptr);

        // The node joins the tree first, so the design is built on a node that already has its GUI
        // parent.
        gui.appendChild (node, nullptr);
        design = std::make_unique<RecordingStepSequencer> (node);

        if (onCanvas)
        {
            canvas = std::make_unique<StepSeqCanvas>();
            canvas->addAndMakeVisible (*design);
        }

        // Whatever construction recorded is dropped here, so a later canUndo() or undo description
        // comes from the test's own action.
        KUndoManager::getInstance()->clearUndoHistory();
        return *design;
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        // Kept for the drag and release events, which carry both the current position and the one
        // where the button went down.
        pressedAt = at;
        design->mouseDown (pressAt (*design, at, mods));
    }

    void dragTo (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        design->mouseDrag (mouseEvent (*design, at, pressedAt, mods));
    }

    void release (juce::Point<float> at) { design->mouseUp (mouseEvent (*design, at, pressedAt)); }

    // Reads the node, not the design. A step that was never written reads as 0 here, while the
    // design shows 0.5 for it, so a 0.5 from this function proves that the value was stored.
    float stepValue (int i) const { return static_cast<float> (node[stepSeqStep (i)]); }

    juce::ValueTree node;
    std::unique_ptr<StepSeqCanvas> canvas;
    std::unique_ptr<RecordingStepSequencer> design;
    juce::Point<float> pressedAt;
};

//==============================================================================
TEST_F (KStepSequencerDesignTest, ANewNodeShowsSixteenHalfBarsInOrange)
{
    auto& d = make();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 400, 100));
    EXPECT_EQ (d.getNumSteps(), 16);
    EXPECT_EQ (d.getSequencerType(), "Bar");
    EXPECT_EQ (d.getProperties()["tutorialKey"].toString(), "gui.stepsequencer");

    const auto shot = snapshot (d);
    // The default bar is nearly opaque, so the expected colour is orange at 0.95 blended over the
    // lane.
    const auto bar = stepSeqLane.overlaidWith (stepSeqOrange.withAlpha (0.95f));

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ (d.getStepValue (i), 0.5f);
        const auto x = i * 25 + 12;
        expectStepSeqColour (shot.getPixelAt (x, 25), stepSeqLane,
                             "empty half of step " + std::to_string (i));
        expectStepSeqColour (shot.getPixelAt (x, 75), bar, "bar of step " + std::to_string (i));
    }

    // Between the lanes the sequencer's own background shows.
    expectStepSeqColour (shot.getPixelAt (25, 50), juce::Colour (0xff1a1a1a), "gap between lanes");
}

TEST_F (KStepSequencerDesignTest, APressSetsTheStepUnderThePointerPerStyle)
{
    struct Case
    {
        const char* style;
        bool live;
        juce::Point<float> at;
        int step;
        float expected;
    };

    // The step is x divided by 25, rounded down: 130 gives step 5 and 399 gives step 15. The value
    // is the distance from the bottom, so y 10 of 100 gives 0.9. Grid also rounds to 24ths.
    const Case cases[] = {
        { "Bar", true, { 3.0f, 0.0f }, 0, 1.0f },               // the very top
        { "Bar", true, { 399.0f, 100.0f }, 15, 0.0f },          // the very bottom
        { "Bar", true, { 399.0f, 140.0f }, 15, 0.0f },          // below the design still clamps
        { "Grid", false, { 130.0f, 40.0f }, 5, 14.0f / 24.0f }, // 40 % from the top: round (0.6 x 24) / 24
        { "Grid", false, { 130.0f, 21.0f }, 5, 19.0f / 24.0f }, // 0.79 x 24 = 18.96 rounds up
        { "Block", false, { 210.0f, 75.0f }, 8, 0.25f },
        { "Diamond", true, { 260.0f, 10.0f }, 10, 0.9f },
        { "Bipolar Bar", false, { 60.0f, 50.0f }, 2, 0.5f },
        { "Unknown", false, { 60.0f, 80.0f }, 2, 0.2f }, // draws and edits as a Bar
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.style) + (c.live ? " live" : " design"));
        // Takes the previous case's node out of the tree, so that each round has one sequencer.
        gui.removeAllChildren (nullptr);
        auto& d = make ({ { IDs::sequencerType, c.style } });
        d.setLiveMode (c.live);

        press (c.at);
        release (c.at);

        // The press must reach the node as well as the design's own copy, or the edit would be
        // lost when the node is saved.
        EXPECT_NEAR (stepValue (c.step), c.expected, 1.0e-6f);
        EXPECT_NEAR (d.getStepValue (c.step), c.expected, 1.0e-6f);
        // The modulo lets the last step use step 0 as its neighbour.
        EXPECT_FLOAT_EQ (stepValue ((c.step + 1) % 16), 0.5f); // commitSteps writes the others unchanged
    }
}

// The three positions fall in steps 0, 1 and 2, and their heights give 0.75, 0.5 and 0.1. One undo
// has to remove them all, leaving the node without step properties as it was before the press.
TEST_F (KStepSequencerDesignTest, ADesignDrawIsOneUndoStepAndSelectsTheSequencer)
{
    auto& d = make();
    press ({ 12.0f, 25.0f });
    dragTo ({ 37.0f, 50.0f });
    dragTo ({ 62.0f, 90.0f });
    release ({ 62.0f, 90.0f });

    ASSERT_EQ (canvas->selections.size(), 1u);
    EXPECT_EQ (canvas->selections[0], std::make_pair (7, false));
    EXPECT_FLOAT_EQ (stepValue (0), 0.75f);
    EXPECT_FLOAT_EQ (stepValue (1), 0.5f);
    EXPECT_NEAR (stepValue (2), 0.1f, 1.0e-6f);

    auto& undo = *KUndoManager::getInstance();
    EXPECT_EQ (undo.getUndoDescription(), "Draw Step Sequencer");
    undo.undo();
    // Nothing is left to undo, so the whole gesture was a single step.
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (node.hasProperty (stepSeqStep (0)));

    // A live draw is a step of its own too: undoing it keeps the edit before.
    beginUndoTransaction ("Before");
    // Gives the history an unrelated edit just before the live draw. If the draw joined that
    // transaction, the undo below would take the link away as well.
    node.setProperty (IDs::linkID, "arpVel", &undo);
    d.setLiveMode (true);
    press ({ 12.0f, 20.0f });
    release ({ 12.0f, 20.0f });
    EXPECT_FLOAT_EQ (stepValue (0), 0.8f);
    EXPECT_EQ (undo.getUndoDescription(), "Draw Step Sequencer");
    EXPECT_EQ (canvas->selections.size(), 1u); // live presses select nothing

    undo.undo();
    EXPECT_FALSE (node.hasProperty (stepSeqStep (0)));
    EXPECT_EQ (node[IDs::linkID].toString(), "arpVel");
}

// The press decides the state and the drag only spreads it. A drag that toggled each step it met
// would leave a mixture, so the steps start out as off, on, off, on.
TEST_F (KStepSequencerDesignTest, GatePaintsTheStateChosenAtThePress)
{
    make ({ { IDs::sequencerType, "Gate" },
            { stepSeqStep (0), 0.0f },
            { stepSeqStep (1), 1.0f },
            { stepSeqStep (2), 0.0f },
            { stepSeqStep (3), 1.0f } });

    // A click toggles the step: on becomes off.
    press ({ 37.0f, 50.0f });
    release ({ 37.0f, 50.0f });
    EXPECT_FLOAT_EQ (stepValue (1), 0.0f);

    // A press on an off step turns every step the drag crosses on, whatever it held.
    press ({ 12.0f, 80.0f });
    // Step 2 is crossed twice, at x 62, and must stay on: going back over a step doesn't flip it
    // again. The changed height has no effect either, as a gate has just two states.
    for (auto x : { 37.0f, 62.0f, 87.0f, 62.0f })
        dragTo ({ x, 20.0f });
    release ({ 87.0f, 20.0f });

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (stepValue (i), 1.0f) << "step " << i;

    // And a press on an on step turns them off, in Tie too and in live mode.
    node.setProperty (IDs::sequencerType, "Tie", nullptr);
    design->setLiveMode (true);
    press ({ 62.0f, 50.0f });
    dragTo ({ 37.0f, 50.0f });
    dragTo ({ 12.0f, 50.0f });
    release ({ 12.0f, 50.0f });

    EXPECT_FLOAT_EQ (stepValue (0), 0.0f);
    EXPECT_FLOAT_EQ (stepValue (1), 0.0f);
    EXPECT_FLOAT_EQ (stepValue (2), 0.0f);
    // The second drag runs from step 2 to step 0 and never reaches step 3, which keeps its value.
    EXPECT_FLOAT_EQ (stepValue (3), 1.0f);
}

// The same gesture is tried with and without Shift. Moving must leave the steps alone, and drawing
// must leave the bounds alone.
TEST_F (KStepSequencerDesignTest, ShiftDragMovesAndSnapsAPlainDragDraws)
{
    // The grid is set on the GUI node, because that is where the canvas's snapping reads it.
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    gui.setProperty (IDs::editorGridW, 20, nullptr);
    gui.setProperty (IDs::editorGridH, 20, nullptr);
    auto& d = make ({ { IDs::x, 40 }, { IDs::y, 40 }, { IDs::w, 200 }, { IDs::h, 100 } });
    ASSERT_EQ (d.getBounds(), juce::Rectangle<int> (40, 40, 200, 100));

    press ({ 100.0f, 50.0f }, stepSeqShift);
    // Taken after the press, as a deep copy, so a step changed later in the drag would show up as
    // a difference.
    const auto valuesAtPress = node.createCopy();
    dragTo ({ 113.0f, 57.0f }, stepSeqShift);
    release ({ 113.0f, 57.0f });

    EXPECT_EQ ((int) node[IDs::x], 60); // 53 snaps to 60
    EXPECT_EQ ((int) node[IDs::y], 40); // 47 snaps to 40
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (60, 40, 200, 100));
    ASSERT_EQ (d.drags.size(), 1u);
    EXPECT_EQ (d.drags[0].compIndex, 7);
    // The listener gets the pointer's own movement of (13, 7), not the snapped move of (20, 0).
    EXPECT_EQ (d.drags[0].delta, juce::Point<int> (13, 7));
    EXPECT_FALSE (d.drags[0].commandDown);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (node[stepSeqStep (i)], valuesAtPress[stepSeqStep (i)]) << "the move drew step " << i;

    // Without Shift the same drag draws and leaves the design where it is.
    press ({ 100.0f, 50.0f });
    dragTo ({ 113.0f, 80.0f });
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (60, 40, 200, 100));
    // At a width of 200 each lane is 12.5 pixels wide, so x 113 falls in step 9, and y 80 gives
    // 0.2.
    EXPECT_NEAR (stepValue (9), 0.2f, 1.0e-6f);
    EXPECT_EQ (d.drags.size(), 1u);
}

// x 298 of 300 lies in the right edge's zone. Read as a drawing press it would set step 15, so the
// steps are checked as well as the bounds.
TEST_F (KStepSequencerDesignTest, AnEdgePressResizesWithoutDrawing)
{
    auto& d = make ({ { IDs::x, 20 }, { IDs::y, 20 }, { IDs::w, 300 }, { IDs::h, 100 } });
    auto& undo = *KUndoManager::getInstance();
    beginUndoTransaction ("Before");
    node.setProperty (IDs::linkID, "arpVel", &undo);

    press ({ 298.0f, 10.0f }); // right edge
    dragTo ({ 348.0f, 80.0f });
    dragTo ({ 498.0f, 80.0f }); // past the canvas's right edge
    release ({ 498.0f, 80.0f });

    // The width stops at 380 because 20 + 380 reaches 400, the canvas's right edge. The pointer's
    // vertical travel from 10 to 80 leaves the height alone.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (20, 20, 380, 100));

    // The release still writes the steps, unchanged.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (stepValue (i), 0.5f) << "the resize drew step " << i;

    // The resize is a step of its own, not part of the edit before.
    undo.undo();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (20, 20, 300, 100));
    EXPECT_EQ (node[IDs::linkID].toString(), "arpVel");
}

// x 130 is in step 5, so the canvas is asked to link step 5 of component 7. A drawing press at y
// 10 would have set 0.9, but the step must stay at 0.5, and nothing gets selected.
TEST_F (KStepSequencerDesignTest, AltPressAsksForTheStepLinkInsteadOfDrawing)
{
    make();
    press ({ 130.0f, 10.0f }, stepSeqAlt);
    release ({ 130.0f, 10.0f });

    ASSERT_EQ (canvas->stepLinks.size(), 1u);
    EXPECT_EQ (canvas->stepLinks[0], std::make_pair (7, 5));
    EXPECT_TRUE (canvas->selections.empty());
    EXPECT_FLOAT_EQ (design->getStepValue (5), 0.5f);

    // Changing the link on the node is enough for the canvas to hear about it.
    node.setProperty (IDs::linkID, "arpPitch", nullptr);
    EXPECT_EQ (canvas->announcedLinks, juce::StringArray ("arpPitch"));
}

// The right button opens the menu in live mode too, without selecting the design. Choices are then
// passed in by number, so the item numbers checked here are the ones handleMenuResult() acts on.
TEST_F (KStepSequencerDesignTest, TheMenuSetsStyleAndColourAndOpensInTestModeToo)
{
    auto& d = make ({ { IDs::sequencerType, "Grid" } });
    d.setLiveMode (true);
    press ({ 50.0f, 50.0f }, rightButton);

    ASSERT_EQ (d.menus.size(), 1u);
    const auto& menu = d.menus[0];
    EXPECT_EQ (countSubMenus (menu), 2); // no "Move to Layer"
    EXPECT_EQ (menuItemTexts (menu), "Step Sequencer Actions:|Duplicate|Remove||Lane Style|Lane Color");
    EXPECT_TRUE (canvas->selections.empty());

    std::vector<juce::String> styles, ticked;
    // Passing true makes the iterator enter the submenus, where the styles and colours are. Items
    // 3 to 16 cover both groups in one run: index 6 holds item 9, and the last one is 16.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID >= 3 && item.itemID <= 16)
        {
            styles.push_back (juce::String (item.itemID) + " " + item.text);
            if (item.isTicked)
                ticked.push_back (item.text);
        }
    }
    EXPECT_EQ (styles.front(), "3 Bar (Length/Velocity)");
    EXPECT_EQ (styles[6], "9 Diamond (Probability)");
    EXPECT_EQ (styles.back(), "16 Blue");
    // The node has no stepColor yet, so the tick on Orange shows the default colour.
    EXPECT_EQ (ticked, (std::vector<juce::String>{ "Grid (Pitch Roll)", "Orange" }));

    auto& undo = *KUndoManager::getInstance();
    // Two choices in a row are undone one at a time: the first undo removes the colour and keeps
    // Block, the second brings Grid back.
    d.handleMenuResult (6);
    EXPECT_EQ (node[IDs::sequencerType].toString(), "Block");
    EXPECT_EQ (d.getSequencerType(), "Block");
    d.handleMenuResult (14);
    EXPECT_EQ (node[IDs::stepColor].toString(), "Green");
    EXPECT_EQ (undo.getUndoDescription(), "Lane Color");
    undo.undo(); // each choice is a step of its own
    EXPECT_FALSE (node.hasProperty (IDs::stepColor));
    EXPECT_EQ (node[IDs::sequencerType].toString(), "Block");
    EXPECT_EQ (undo.getUndoDescription(), "Lane Style");
    undo.undo();
    EXPECT_EQ (node[IDs::sequencerType].toString(), "Grid");

    d.handleMenuResult (1);
    EXPECT_EQ (d.duplicates, std::vector<int>{ 7 });
    // A result of 0 is what a popup gives when it is dismissed. It must do nothing, so the one
    // deletion recorded below comes from result 2.
    d.handleMenuResult (0);
    d.handleMenuResult (2);
    ASSERT_EQ (canvas->deleted.size(), 1u);
    EXPECT_EQ (canvas->deleted[0], std::make_pair (7, juce::String ("Remove Step Sequencer")));
}

// Selecting and removing both go through the canvas, so without one they have no effect. Drawing
// still works: the 0.5 read below is stored by the press, as a missing step would read as 0.
TEST_F (KStepSequencerDesignTest, WithoutACanvasAPressSelectsNothingAndRemoveDoesNothing)
{
    auto& d = make ({}, false);
    press ({ 12.0f, 0.5f * 100.0f });
    release ({ 12.0f, 50.0f });
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
    EXPECT_FLOAT_EQ (stepValue (0), 0.5f);

    d.handleMenuResult (2);
    EXPECT_TRUE (node.getParent().isValid());
}

// Each step gets its own value, i / 16, so a shifted or overwritten step can be told from the
// right one.
TEST_F (KStepSequencerDesignTest, StepCountChangesKeepAndRestoreValues)
{
    auto& d = make();

    for (int i = 0; i < 16; ++i)
        node.setProperty (stepSeqStep (i), (float) i / 16.0f, nullptr);

    node.setProperty (IDs::numSteps, 8, nullptr);
    ASSERT_EQ (d.getNumSteps(), 8);
    EXPECT_FLOAT_EQ (d.getStepValue (7), 7.0f / 16.0f);

    // The property is removed while step 12 is hidden. When the count goes back to 16, step 11
    // returns from the node with 11 / 16, and step 12, with nothing stored, gets the default of
    // 0.5.
    node.removeProperty (stepSeqStep (12), nullptr);
    node.setProperty (IDs::numSteps, 16, nullptr);
    ASSERT_EQ (d.getNumSteps(), 16);
    EXPECT_FLOAT_EQ (d.getStepValue (11), 11.0f / 16.0f);
    EXPECT_FLOAT_EQ (d.getStepValue (12), 0.5f);

    // No steps: the background only, and the mouse edits nothing.
    node.setProperty (IDs::numSteps, 0, nullptr);
    d.mouseMove (pressAt (d, { 50.0f, 50.0f }));
    // With no steps there is no lane to divide the width by, so -1 stands for no step.
    EXPECT_EQ (d.getHoverStep(), -1);
    KUndoManager::getInstance()->clearUndoHistory();
    press ({ 50.0f, 50.0f });
    release ({ 50.0f, 50.0f });
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    expectStepSeqColour (snapshot (d).getPixelAt (12, 75), juce::Colour (0xff1a1a1a), "no steps");

    // A count from the file sizes the step array: a huge one stops at the most a lane has.
    node.setProperty (IDs::numSteps, 1000000000, nullptr);
    // Reading the last permitted step shows that the array really has the limited size and that
    // new steps get the default.
    EXPECT_EQ (d.getNumSteps(), maxSequencerSteps);
    EXPECT_FLOAT_EQ (d.getStepValue (maxSequencerSteps - 1), 0.5f);
}

// The new node starts with the default 400 x 100. Setting x makes the design read all its bounds
// from the node, where w and h are still missing.
TEST_F (KStepSequencerDesignTest, GeometryFollowsTheNode)
{
    // A node without a size takes 100 x 100 once a geometry property changes.
    auto& d = make();
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 400, 100));
    node.setProperty (IDs::x, 30, nullptr);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (30, 0, 100, 100));
}

//==============================================================================
TEST_F (KStepSequencerDesignTest, OpacityAndTheInactiveColour)
{
    struct Case
    {
        const char* name;
        const char* style;
        float value;
        juce::var opacity;
        int y;
        juce::Colour expected;
    };

    // Blends the way the design paints, over the lane colour, so expected values can be given as
    // an alpha.
    const auto activeAt = [] (float alpha)
    { return stepSeqLane.overlaidWith (stepSeqOrange.withAlpha (alpha)); };
    // A block at zero isn't hidden but faint: the alpha falls to 0.95 x 0.15, about 0.14, and the
    // brightness to half.
    const auto inactive =
        stepSeqOrange.withAlpha (0.95f).withMultipliedAlpha (0.15f).withMultipliedBrightness (0.5f);

    // y 50 lies inside a full bar. y 93 is near the foot of the 96 pixel design, where Grid marks
    // a value of zero as an ordinary cell.
    const Case cases[] = {
        { "opacity above 100 is opaque", "Bar", 1.0f, 150, 50, stepSeqOrange },
        { "negative opacity is transparent", "Bar", 1.0f, -20, 50, stepSeqLane },
        { "zero draws inactive", "Block", 0.0f, juce::var(), 50, stepSeqLane.overlaidWith (inactive) },
        { "a value draws active", "Block", 0.3f, juce::var(), 50, activeAt (0.95f) },
        { "grid's zero cell is active", "Grid", 0.0f, juce::var(), 93, activeAt (0.95f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        gui.removeAllChildren (nullptr);
        auto& d = make ({ { IDs::sequencerType, c.style }, { IDs::h, 96 }, { stepSeqStep (0), c.value } });

        if (! c.opacity.isVoid())
            node.setProperty (IDs::stepOpacity, c.opacity, nullptr);

        expectStepSeqColour (snapshot (d).getPixelAt (12, c.y), c.expected, c.name);
    }
}

// Radius and chamfer are set in every case, so the shape name alone decides whether the corner is
// cut. Case and surrounding blanks don't matter, and an unknown name such as "oval" keeps the full
// rectangle.
TEST_F (KStepSequencerDesignTest, TheBorderShapeClipsThePainting)
{
    struct Case
    {
        juce::var shape;
        bool cornerClipped;
    };

    const Case cases[] = { { " Rounded ", true },
                           { "CHAMFERED", true },
                           { "Rectangle", false },
                           { juce::var(), false },
                           { "oval", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape.toString().toStdString());
        gui.removeAllChildren (nullptr);
        auto& d = make ({ { IDs::borderCornerRadius, 30 }, { IDs::borderChamfer, 20 } });

        if (! c.shape.isVoid())
            node.setProperty (IDs::borderShape, c.shape, nullptr);

        // The pixel at (4, 4) lies outside both a corner of radius 30 and a chamfer of 20, and a
        // clipped pixel stays fully transparent.
        const auto corner = snapshot (d).getPixelAt (4, 4);
        EXPECT_EQ (corner.getAlpha() == 0, c.cornerClipped) << corner.toString();
    }
}

// Tests the free functions directly, with no component, so it needs no fixture.
TEST (KStepSequencerBorderShape, PathsPerKind)
{
    EXPECT_EQ (borderShapeKindFromName (" Rounded "), BorderShapeKind::rounded);
    EXPECT_EQ (borderShapeKindFromName ("chamfered\t"), BorderShapeKind::chamfered);
    EXPECT_EQ (borderShapeKindFromName ("Rectangle"), BorderShapeKind::rectangle);
    EXPECT_EQ (borderShapeKindFromName (""), BorderShapeKind::rectangle);
    EXPECT_EQ (borderShapeKindFromName ("octagon"), BorderShapeKind::rectangle);

    struct Case
    {
        const char* name;
        juce::Rectangle<float> bounds;
        // Held as an int so that a number outside the known kinds, 7, can be passed too; it must
        // give a rectangle.
        int kind;
        float radius, chamfer;
        std::vector<juce::Point<float>> inside, outside;
    };

    const juce::Rectangle<float> square (0.0f, 0.0f, 100.0f, 100.0f);
    // For the rounded square, (1, 1) is about 27 from the arc's centre at (20, 20) and so outside
    // the radius of 20, while (10, 10) is about 14 away and inside. For a chamfer, a point is cut
    // off when its distances to the two nearest sides add up to less than the cut: with 45, (40,
    // 2) gives 42 and is outside, (23, 23) gives 46 and is inside.
    const Case cases[] = {
        { "rectangle", square, 0, 30.0f, 30.0f, { { 0.5f, 0.5f }, { 99.5f, 99.5f } }, { { 100.5f, 50.0f } } },
        { "unknown kind", square, 7, 30.0f, 30.0f, { { 0.5f, 0.5f } }, {} },
        { "rounded",
          square,
          1,
          20.0f,
          0.0f,
          { { 50.0f, 0.5f }, { 10.0f, 10.0f } },
          { { 1.0f, 1.0f }, { 99.0f, 99.0f } } },
        { "rounded, negative radius", square, 1, -5.0f, 0.0f, { { 0.5f, 0.5f } }, {} },
        // A chamfer of 100 on a 100-pixel width cuts 45 pixels: (44, 1) lies on the cut's outer side.
        { "chamfer limited to 45 %",
          square,
          2,
          0.0f,
          100.0f,
          { { 50.0f, 2.0f }, { 23.0f, 23.0f } },
          { { 40.0f, 2.0f }, { 2.0f, 40.0f }, { 98.0f, 58.0f } } },
        { "negative chamfer", square, 2, 0.0f, -5.0f, { { 0.5f, 0.5f } }, {} },
        // The width alone limits the chamfer: 45 % of 40 is 18.
        { "narrow",
          { 0.0f, 0.0f, 40.0f, 100.0f },
          2,
          0.0f,
          30.0f,
          { { 20.0f, 2.0f }, { 2.0f, 20.0f } },
          { { 10.0f, 2.0f }, { 38.0f, 90.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path =
            makeBorderShapePath (c.bounds, static_cast<BorderShapeKind> (c.kind), c.radius, c.chamfer);
        // However much the corners lose, the path must still touch all four sides.
        EXPECT_EQ (path.getBounds(), c.bounds);

        for (const auto& p : c.inside)
            EXPECT_TRUE (path.contains (p)) << p.toString();
        for (const auto& p : c.outside)
            EXPECT_FALSE (path.contains (p)) << p.toString();
    }
}

//==============================================================================
TEST_F (KStepSequencerDesignTest, ThePlayheadFollowsTheCanvasClockWhileLive)
{
    auto& d = make();
    int step = 3;
    // Captures the local by reference, so changing step moves the clock. The canvas outlives this
    // function, and the provider is cleared below before step goes away.
    canvas->currentStepProvider = [&step] { return step; };

    d.setLiveMode (true);
    stepSeqAwait ([&d] { return d.getPlayStep() == 3; });
    ASSERT_EQ (d.getPlayStep(), 3);

    const auto shot = snapshot (d);
    // x 83, y 25 is in the empty upper half of step 3, away from its middle, so it shows the
    // highlight on the bare lane without the bar or the playhead line.
    const auto highlighted = shot.getPixelAt (3 * 25 + 8, 25);
    EXPECT_GT (highlighted.getGreen(), highlighted.getRed()) << highlighted.toString();
    expectStepSeqColour (shot.getPixelAt (4 * 25 + 8, 25), stepSeqLane, "a step not playing");
    expectStepSeqColour (
        shot.getPixelAt (3 * 25 + 12, 5),
        stepSeqLane.overlaidWith (juce::Colour (0x883ecf6e)).overlaidWith (juce::Colour (0xccffffff)),
        "the playhead line");

    step = 5;
    stepSeqAwait ([&d] { return d.getPlayStep() == 5; });
    EXPECT_EQ (d.getPlayStep(), 5);

    // A clock that goes away leaves the playhead where it was.
    canvas->currentStepProvider = nullptr;
    // Gives the design time to ask again, so an unchanged play step means that the missing clock
    // was ignored.
    TestSupport::pumpMessages (100);
    EXPECT_EQ (d.getPlayStep(), 5);

    d.setLiveMode (false);
    // Leaving live mode does clear the playhead, unlike losing the clock.
    EXPECT_EQ (d.getPlayStep(), -1);
}

// x 60 falls in step 2. Near the top edge a press would resize, so no step is marked there.
TEST_F (KStepSequencerDesignTest, HoverShowsTheStepUnderThePointerInDesignModeOnly)
{
    auto& d = make();
    d.mouseEnter (pressAt (d, { 60.0f, 50.0f }));
    d.mouseMove (pressAt (d, { 60.0f, 50.0f }));
    EXPECT_EQ (d.getHoverStep(), 2);

    d.mouseMove (pressAt (d, { 60.0f, 2.0f })); // the top edge's zone
    EXPECT_EQ (d.getHoverStep(), -1);

    d.mouseMove (pressAt (d, { 60.0f, 50.0f }));
    d.setLiveMode (true);
    // Checked before any further mouse event: switching to live mode has to clear the mark itself,
    // and the move after it must not bring it back.
    EXPECT_EQ (d.getHoverStep(), -1);
    d.mouseMove (pressAt (d, { 60.0f, 50.0f }));
    EXPECT_EQ (d.getHoverStep(), -1);

    d.setLiveMode (false);
    // Marks the step again first, as otherwise the -1 after the exit would only be left over from
    // live mode.
    d.mouseMove (pressAt (d, { 60.0f, 50.0f }));
    d.mouseExit (pressAt (d, { 60.0f, 50.0f }));
    EXPECT_EQ (d.getHoverStep(), -1);
}
} // namespace
