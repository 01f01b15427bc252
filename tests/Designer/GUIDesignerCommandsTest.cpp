/*
 * Checks how the designer answers commands, zoom keys and the mouse wheel. The fixture sets up a
 * whole designer on a blank project and calls it through JUCE's command interface, then reads the
 * effect from the value tree, the shared undo manager and the zoom. Nudges act on the component
 * whose index is stored in the GUI node as selected, so a test first places and selects a knob.
 * The wheel tests need a real window, because the events enter at its peer and find their own way
 * to the canvas.
 */
#include "Designer/GUIDesigner.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
using DesignerCommandsInvocation = juce::ApplicationCommandTarget::InvocationInfo;

struct GUIDesignerCommandsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    // The designer below is constructed from the root, this object and the keyboard state, so
    // these are declared before it and outlive it.
    InstrumentParameters instrument{ root.getChildWithName (IDs::INSTRUMENT) };
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    GUIDesigner designer{ root, instrument, false, keyboard };
    // The one manager that the designer's undo and redo commands work on as well, so tests can
    // look at its history directly.
    KUndoManager& undo = *KUndoManager::getInstance();

    // Starts with an empty history and leaves none behind, since the manager outlives the fixture.
    GUIDesignerCommandsTest() { undo.clearUndoHistory(); }
    ~GUIDesignerCommandsTest() override { undo.clearUndoHistory(); }

    // A knob placed without undo and selected; returns its node.
    juce::ValueTree selectKnobAt (int x, int y)
    {
        // The new knob is taken to be the last child of the GUI node. Its position is then written
        // directly, so that the node holds exactly the numbers asked for, and the history is
        // emptied so that later checks see only the command under test.
        designer.addKnob (x, y, {}, {});
        auto knob = guiNode.getChild (guiNode.getNumChildren() - 1);
        knob.setProperty (IDs::x, x, nullptr);
        knob.setProperty (IDs::y, y, nullptr);
        guiNode.setProperty (IDs::selectedComp, knob[IDs::compIndex], nullptr);
        undo.clearUndoHistory();
        return knob;
    }

    // Through the target's own invocation, which asks whether the command is active first.
    bool invoke (juce::CommandID id) { return designer.invoke (DesignerCommandsInvocation (id), false); }

    // Starts from a blank info, so for an id the designer does not know the name stays empty.
    juce::ApplicationCommandInfo info (juce::CommandID id)
    {
        juce::ApplicationCommandInfo result (id);
        designer.getCommandInfo (id, result);
        return result;
    }
};
} // namespace

TEST_F (GUIDesignerCommandsTest, ListsItsSixCommandsAllActiveWithTheirKeys)
{
    juce::Array<juce::CommandID> ids;
    designer.getAllCommands (ids);
    // Array equality covers the order as well as the ids.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 21, 22, 29, 30, 31, 32 }));
    // The chain ends here: a command the designer does not handle is not passed on to another
    // target.
    EXPECT_EQ (designer.getNextCommandTarget(), nullptr);

    // JUCE's commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    struct Row
    {
        juce::CommandID id;
        const char *name, *description, *category;
        juce::KeyPress key;
    };
    const Row rows[] = {
        { 21, "Undo", "Undo last change", "Menu", juce::KeyPress ('z', ctrl, 0) },
        { 22, "Redo", "Redo last change", "Menu",
          juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0) },
        { 29, "NudgeUp", "Nudge the selected component up by 1 pixel", "Nudges",
          juce::KeyPress (juce::KeyPress::upKey) },
        { 30, "NudgeDown", "Nudge the selected component down by 1 pixel", "Nudges",
          juce::KeyPress (juce::KeyPress::downKey) },
        { 31, "NudgeLeft", "Nudge the selected component left by 1 pixel", "Nudges",
          juce::KeyPress (juce::KeyPress::leftKey) },
        { 32, "NudgeRight", "Nudge the selected component right by 1 pixel", "Nudges",
          juce::KeyPress (juce::KeyPress::rightKey) },
    };

    for (const auto& row : rows)
    {
        const auto i = info (row.id);
        EXPECT_EQ (i.shortName, row.name) << row.id;
        EXPECT_EQ (i.description, row.description) << row.id;
        EXPECT_EQ (i.categoryName, row.category) << row.id;
        // Compares the whole list, so a second default key would fail too.
        EXPECT_EQ (i.defaultKeypresses, juce::Array<juce::KeyPress> ({ row.key })) << row.id;
        // A key bound to an inactive command is refused; undo and redo must reach their keys.
        EXPECT_EQ (i.flags, 0) << row.id;
        EXPECT_TRUE (designer.isCommandActive (row.id)) << row.id;
    }

    // 33 is just past the last id: it gets no description, and invoking it reports failure.
    EXPECT_TRUE (info (33).shortName.isEmpty());
    EXPECT_FALSE (invoke (33));
}

TEST_F (GUIDesignerCommandsTest, NudgesMoveOnePixelInOneStepAndStopAtTheCanvasEdges)
{
    auto* canvas = designer.getGUIView();
    // The edge cases in the table, 599 and 999, are the height and width minus 1, so they hold
    // only for this canvas size.
    ASSERT_EQ (canvas->getWidth(), 1000);
    ASSERT_EQ (canvas->getHeight(), 600);

    // A command, the knob's position before it and the position expected after it.
    struct Case
    {
        juce::CommandID id;
        int x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        { 29, 40, 10, 40, 9 },    { 29, 40, 0, 40, 0 },     // up, and up at the top edge
        { 30, 40, 10, 40, 11 },   { 30, 40, 599, 40, 599 }, // down, and down at height - 1
        { 31, 40, 10, 39, 10 },   { 31, 0, 10, 0, 10 },     // left, and left at the left edge
        { 32, 40, 10, 41, 10 },   { 32, 999, 10, 999, 10 }, // right, and right at width - 1
        { 32, 998, 10, 999, 10 },                           // the component's own width is not considered
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.x) + ", " + juce::String (c.y));
        // Each case adds another knob and selects it; those of earlier cases stay in the tree
        // unselected.
        auto knob = selectKnobAt (c.x, c.y);

        EXPECT_TRUE (invoke (c.id)) << "reported success also when nothing moved";
        // The transaction is begun even at an edge. It then stays empty, which is why the name is
        // set here while canUndo() below is false.
        EXPECT_EQ (undo.getCurrentTransactionName(), "Nudging component");
        EXPECT_EQ ((int) knob[IDs::x], c.expectedX);
        EXPECT_EQ ((int) knob[IDs::y], c.expectedY);

        const bool moved = c.x != c.expectedX || c.y != c.expectedY;
        EXPECT_EQ (undo.canUndo(), moved);

        if (moved)
        {
            EXPECT_EQ (undo.getUndoDescription(), "Nudging component");
            // A single undo has to restore the position and leave the history empty; a nudge split
            // over two steps would still have one left.
            undoLastTransaction();
            EXPECT_EQ ((int) knob[IDs::x], c.x);
            EXPECT_EQ ((int) knob[IDs::y], c.y);
            EXPECT_FALSE (undo.canUndo()) << "one step";
        }
    }
}

TEST_F (GUIDesignerCommandsTest, ANudgeWithoutASelectedComponentFailsAndBeginsNoTransaction)
{
    auto knob = selectKnobAt (40, 10);

    // Values that select no component, among them an index far beyond the one knob there is.
    for (int selected : { 0, -1, 999 })
    {
        SCOPED_TRACE (selected);
        guiNode.setProperty (IDs::selectedComp, selected, nullptr);
        undo.clearUndoHistory();
        // Serves as a marker: if a failing nudge began a transaction, its name would replace
        // "Before", even with no change recorded in it.
        beginUndoTransaction ("Before");

        for (juce::CommandID id : { 29, 30, 31, 32 })
            EXPECT_FALSE (invoke (id)) << id;

        EXPECT_EQ (undo.getCurrentTransactionName(), "Before");
        EXPECT_EQ ((int) knob[IDs::x], 40);
        EXPECT_EQ ((int) knob[IDs::y], 10);
    }
}

TEST_F (GUIDesignerCommandsTest, UndoAndRedoUseTheSharedManagerAndAlwaysReportSuccess)
{
    // The commands report that they were handled, not that something changed, so an empty history
    // still gives true.
    EXPECT_TRUE (invoke (21)) << "nothing to undo";
    EXPECT_TRUE (invoke (22)) << "nothing to redo";

    beginUndoTransaction ("Edit");
    // Changes the width from 1000 to 700 as one step, which the two commands then take back and
    // repeat.
    guiNode.setProperty (IDs::guiW, 700, &undo);

    EXPECT_TRUE (invoke (21));
    EXPECT_EQ ((int) guiNode[IDs::guiW], 1000);
    EXPECT_TRUE (invoke (22));
    EXPECT_EQ ((int) guiNode[IDs::guiW], 700);
}

TEST_F (GUIDesignerCommandsTest, ZoomKeysMatchOnlyWithExactlyCtrl)
{
    // Half the canvas size of 1000 by 600 in both directions, so fitting gives a zoom of 0.5.
    designer.setSize (500, 300);
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        const char* what;
        float start;
        juce::KeyPress key;
        bool consumed;
        float expected;
    };
    // One step multiplies or divides by 1.1, so zooming out from 1 gives 1 / 1.1 = 0.9090909. At
    // the limits of 6 and 0.1 the key is still consumed though the zoom stays, while a key with
    // other modifiers is left for someone else.
    const Case cases[] = {
        { "fit", 1.0f, juce::KeyPress ('0', ctrl, 0), true, 0.5f },
        { "in", 1.0f, juce::KeyPress ('=', ctrl, 0), true, 1.1f },
        { "in at the top", 6.0f, juce::KeyPress ('=', ctrl, 0), true, 6.0f },
        { "out", 1.0f, juce::KeyPress ('-', ctrl, 0), true, 0.9090909f },
        { "out at the bottom", 0.1f, juce::KeyPress ('-', ctrl, 0), true, 0.1f },
        { "Ctrl+Shift+0", 1.0f, juce::KeyPress ('0', ctrl | shift, 0), false, 1.0f },
        { "Ctrl+Alt+=", 1.0f, juce::KeyPress ('=', ctrl | alt, 0), false, 1.0f },
        { "plain 0", 1.0f, juce::KeyPress ('0'), false, 1.0f },
        { "Ctrl+Z", 1.0f, juce::KeyPress ('z', ctrl, 0), false, 1.0f },
    };

    for (const auto& c : cases)
    {
        designer.setZoom (c.start);
        // Where the canvas's top left corner lies in the designer, taken after the starting zoom
        // is set and before the key arrives.
        const auto origin = designer.getLocalPoint (designer.getGUIView(), juce::Point<int>());

        EXPECT_EQ (designer.keyPressed (c.key), c.consumed) << c.what;
        EXPECT_NEAR (designer.getZoom(), c.expected, 1.0e-6f) << c.what;

        // Holds for the refused keys and for the two cases at a limit: where the zoom does not
        // change, the canvas must not move either.
        if (std::abs (c.expected - c.start) < 1.0e-6f)
        {
            EXPECT_EQ (designer.getLocalPoint (designer.getGUIView(), juce::Point<int>()), origin)
                << c.what << ": no relayout";
        }
    }
}

//==============================================================================
namespace
{
// Wheel events sent through the window's peer, as the system delivers them.
struct GUIDesignerWheelWindow
{
    // Takes the designer as a child without owning it, so the fixture still deletes it. The window
    // goes first, as it is local to the test.
    juce::Component window;
    // Moves on by 100 ms with each event, so that no event has the time of the one before it.
    juce::int64 eventTime = juce::Time::currentTimeMillis();

    explicit GUIDesignerWheelWindow (GUIDesigner& designer)
    {
        window.setBounds (0, 0, 500, 300);
        designer.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (designer);
        // This creates the peer through which the events are sent. The messages pumped at the end
        // let the window settle before the first of them.
        window.addToDesktop (0);
        window.setVisible (true);
        TestSupport::pumpMessages (100);
    }

    // The modifiers are a global of JUCE and would otherwise carry over into later tests.
    ~GUIDesignerWheelWindow() { juce::ModifierKeys::currentModifiers = {}; }

    void wheel (juce::Point<int> at, float deltaX, float deltaY, juce::ModifierKeys keys)
    {
        // The peer's wheel call takes no modifiers, so they are set globally for the length of the
        // event and reset after it.
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        eventTime += 100;

        if (auto* peer = window.getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), eventTime,
                                    details);
        else
            ADD_FAILURE() << "the window has no peer";

        juce::ModifierKeys::currentModifiers = {};
    }
};
} // namespace

TEST_F (GUIDesignerCommandsTest, CtrlWheelOverTheCanvasZoomsAndAPlainWheelPassesOn)
{
    GUIDesignerWheelWindow shown (designer);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier);
    const juce::Point<int> overCanvas (250, 150);
    // Makes sure that nothing covers the canvas at this point, or the events would go to another
    // component.
    ASSERT_EQ (shown.window.getComponentAt (overCanvas), designer.getGUIView());

    struct Case
    {
        const char* what;
        float start, deltaX, deltaY;
        juce::ModifierKeys keys;
        float expected;
    };
    // The same step of 1.1 as with the keys. Only a vertical turn counts: a sideways one leaves
    // the zoom alone even with Ctrl held, and so does a turn as small as 0.00005.
    const Case cases[] = {
        { "up", 1.0f, 0.0f, 0.25f, ctrl, 1.1f },
        { "down", 1.0f, 0.0f, -0.25f, ctrl, 0.9090909f },
        { "up at the top", 6.0f, 0.0f, 0.25f, ctrl, 6.0f },
        { "a tiny turn", 1.0f, 0.0f, 0.00005f, ctrl, 1.0f },
        { "sideways", 1.0f, 0.5f, 0.0f, ctrl, 1.0f },
        { "without Ctrl", 1.0f, 0.0f, 0.25f, {}, 1.0f },
    };

    for (const auto& c : cases)
    {
        designer.setZoom (c.start);
        shown.wheel (overCanvas, c.deltaX, c.deltaY, c.keys);
        EXPECT_NEAR (designer.getZoom(), c.expected, 1.0e-6f) << c.what;
    }

    // Zoomed in, the canvas overhangs its area and the view scrolls: a plain wheel still reaches
    // the components under the mouse, which scroll it.
    designer.setZoom (3.0f);
    // The view that scrolls is one of the canvas's parents, so it is searched for from the canvas
    // upwards.
    auto* viewport = designer.getGUIView()->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    const auto before = viewport->getViewPosition();
    // At a zoom of 3 the canvas is 3000 by 1800 in a window of 500 by 300, which leaves room to
    // scroll. The zoom must stay while the view position changes.
    shown.wheel (overCanvas, 0.0f, -0.5f, {});
    EXPECT_FLOAT_EQ (designer.getZoom(), 3.0f);
    EXPECT_NE (viewport->getViewPosition(), before);
}
