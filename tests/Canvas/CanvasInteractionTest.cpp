/*
 * Drives a GUIView through its mouse and key handlers and its painting, and checks the selection,
 * the node positions, the undo history and the drawn pixels. press(), dragTo() and release() build
 * events and call the canvas handlers directly; press() has to come first, as it records the point
 * the other two report as the start of the gesture. Component nodes are written without undo, so
 * an entry in the history comes from the canvas. KUndoManager is a single shared instance, which
 * is why the fixture empties it before and after a test.
 */
#include "Canvas/GUIView.h"

#include "GUI/ControlTestHelpers.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
/** A 1000 x 600 canvas inside a larger window, so that panning has room to move it. */
struct CanvasInteractionTest : ::testing::Test
{
    CanvasInteractionTest()
    {
        KUndoManager::getInstance()->clearUndoHistory();

        window.setBounds (0, 0, 1400, 900);
        canvas = std::make_unique<GUIView> (root, &keyboard);
        canvas->setBounds (100, 50, 1000, 600);
        window.addAndMakeVisible (*canvas);
        // On the desktop the window has a native peer, so canvas points can be converted to screen
        // positions and compared with the real pointer.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Open menus are dismissed while the canvas still exists. The history is cleared last, since
    // it outlives the fixture and its actions would otherwise keep nodes of this project.
    ~CanvasInteractionTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }

    /** Appends a knob node with the next compIndex (without undo). */
    juce::ValueTree addKnobNode (juce::Rectangle<int> bounds)
    {
        auto g = gui();
        // Counts component nodes only, so other children of GUI do not shift the numbering: with
        // two knobs present the new one gets compIndex 3.
        int count = 0;

        for (const auto& child : g)
            count += GUIView::isComponentNode (child) ? 1 : 0;

        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::compIndex, count + 1, nullptr)
            .setProperty (IDs::x, bounds.getX(), nullptr)
            .setProperty (IDs::y, bounds.getY(), nullptr)
            .setProperty (IDs::w, bounds.getWidth(), nullptr)
            .setProperty (IDs::h, bounds.getHeight(), nullptr);
        // Appended once its properties are set, so whoever listens to the tree sees a complete
        // node when it is added.
        g.appendChild (knob, nullptr);
        return knob;
    }

    // Position and mouse-down position are the same here. The point is kept in downAt for the
    // events that follow.
    void press (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        downAt = at;
        canvas->mouseDown (mouseEvent (*canvas, at, at, mods));
    }

    void dragTo (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        canvas->mouseDrag (mouseEvent (*canvas, at, downAt, mods));
    }

    // Strips the mouse buttons from the modifiers but keeps keys such as Shift.
    void release (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        canvas->mouseUp (mouseEvent (*canvas, at, downAt, mods.withoutMouseButtons()));
    }

    // Draws a band only if the press does not start a move, so the point must lie outside the
    // bounds of the current selection, or the selection must be empty.
    void drawBand (juce::Point<int> from, juce::Point<int> to)
    {
        press (from);
        dragTo (to);
        release (to);
    }

    // A set drops order and duplicates, so a comparison with it tests membership alone.
    std::set<int> selectionSet() const
    {
        const auto& s = canvas->getSelection();
        return { s.begin(), s.end() };
    }

    static juce::Point<int> positionOf (const juce::ValueTree& node)
    {
        return { node[IDs::x], node[IDs::y] };
    }

    // Members are destroyed in reverse order. JUCE therefore has to be declared before the
    // components, and keyboard and root before the canvas that was given them.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    juce::Component window;
    std::unique_ptr<GUIView> canvas;
    juce::Point<int> downAt;
};

// Allows a difference of 2 in each of red, green and blue, so that rounding in alpha blending does
// not matter: 100 matches 102 but not 103. Alpha is not compared.
bool canvasInteractionColoursMatch (juce::Colour a, juce::Colour b)
{
    const auto near = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) <= 2; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) &&
           near (a.getBlue(), b.getBlue());
}

/** The menu's structure: headers as "#text", separators as "-", items as "id text", sub-menus
    as "text[...]". */
juce::String canvasInteractionMenuOutline (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    // This iterator stays on one level by default, so sub-menus are visited by the recursive call
    // below, whose brackets keep the levels apart.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
            parts.add ("#" + item.text);
        else if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "[" + canvasInteractionMenuOutline (*item.subMenu) + "]");
        else
            parts.add (juce::String (item.itemID) + " " + item.text);
    }

    return parts.joinIntoString ("|");
}
} // namespace

//==============================================================================
TEST_F (CanvasInteractionTest, RubberBandSelectsWhatItCoversOrOverlapsWhicheverWayItIsDrawn)
{
    addKnobNode ({ 100, 100, 50, 50 }); // 1
    addKnobNode ({ 300, 100, 60, 40 }); // 2
    addKnobNode ({ 100, 300, 40, 40 }); // 3

    struct Case
    {
        juce::Point<int> from, to;
        std::set<int> expected;
        int expectedSelectedComp;
    };

    // The band from (140, 120) to (310, 130) covers neither knob completely but overlaps knob 1,
    // which spans x 100 to 150, and knob 2, which starts at 300. In the cases with several hits
    // selectedComp becomes the highest index, and with no hit it becomes 0.
    const Case cases[] = {
        { { 90, 90 }, { 200, 200 }, { 1 }, 1 },
        { { 200, 200 }, { 90, 90 }, { 1 }, 1 },
        { { 200, 90 }, { 90, 200 }, { 1 }, 1 },
        { { 140, 120 }, { 310, 130 }, { 1, 2 }, 2 },
        { { 310, 130 }, { 140, 120 }, { 1, 2 }, 2 },
        { { 50, 50 }, { 900, 500 }, { 1, 2, 3 }, 3 },
        // Touching an edge only: the right edge of 1, the bottom edge of 1, the top edge of 3.
        { { 150, 90 }, { 250, 160 }, {}, 0 },
        { { 90, 150 }, { 160, 200 }, {}, 0 },
        { { 90, 250 }, { 200, 300 }, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from.toString() + " -> " + c.to.toString());
        // Without this the fifth case would start a move: its press at (310, 130) lies inside the
        // bounds of knobs 1 and 2, which the case before it selected.
        canvas->getSelection().clear();
        // Starts from 2, so the cases that expect another number show that the band wrote the
        // property.
        gui().setProperty (IDs::selectedComp, 2, nullptr);

        drawBand (c.from, c.to);

        EXPECT_EQ (selectionSet(), c.expected);
        EXPECT_EQ ((int) gui()[IDs::selectedComp], c.expectedSelectedComp);
        EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());
        EXPECT_TRUE (canvas->getInteraction().getRubberBand().isEmpty());
    }

    // Selecting, including the change of selectedComp, leaves nothing to undo.
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (CanvasInteractionTest, ZeroWidthBandEmptiesTheSelectionAndLeavesSelectedComp)
{
    addKnobNode ({ 100, 100, 50, 50 });
    addKnobNode ({ 300, 100, 60, 40 });
    canvas->getSelection() = { 1, 2 };

    // The point is outside the selected knobs, so the press itself empties the selection and
    // starts a band before there is any drag.
    press ({ 500, 400 });
    EXPECT_TRUE (canvas->getSelection().isEmpty());
    EXPECT_EQ ((int) gui()[IDs::selectedComp], 0);
    EXPECT_TRUE (canvas->getInteraction().isRubberBandActive());

    // The inspector may name a component meanwhile; the empty band keeps it.
    gui().setProperty (IDs::selectedComp, 2, nullptr);
    // Filled again by hand, so that the check at the end shows the band emptying the selection and
    // not just the earlier press.
    canvas->getSelection() = { 1 };
    // The x stays at 500, so the band is 0 wide and 80 high, which counts as an empty rectangle.
    dragTo ({ 500, 480 });
    release ({ 500, 480 });

    EXPECT_TRUE (canvas->getSelection().isEmpty());
    EXPECT_EQ ((int) gui()[IDs::selectedComp], 2);
}

TEST_F (CanvasInteractionTest, DraggingInsideTheSelectionMovesItAsOneUndoStep)
{
    auto a = addKnobNode ({ 100, 100, 50, 50 });
    auto b = addKnobNode ({ 300, 120, 60, 40 });
    auto c = addKnobNode ({ 600, 400, 40, 40 });
    canvas->getSelection() = { 1, 2 };

    // Empty canvas between the two, inside their union (100..360, 100..160).
    press ({ 200, 130 });
    ASSERT_TRUE (canvas->getInteraction().isMoving());
    EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1, 2 }));

    // The move is measured from the press and not summed over the drags. The last point is (15,
    // -4) away from (200, 130), which takes the first knob from (100, 100) to (115, 96); adding up
    // the three offsets would carry it further.
    dragTo ({ 205, 128 });
    dragTo ({ 212, 122 });
    dragTo ({ 215, 126 });
    release ({ 215, 126 });

    EXPECT_FALSE (canvas->getInteraction().isMoving());
    EXPECT_EQ (positionOf (a), juce::Point<int> (115, 96));
    EXPECT_EQ (positionOf (b), juce::Point<int> (315, 116));
    EXPECT_EQ (positionOf (c), juce::Point<int> (600, 400));

    auto* undo = KUndoManager::getInstance();
    EXPECT_EQ (undo->getUndoDescription(), "Move selection");
    // A single undo has to reverse all three drags for both knobs, and nothing may remain in the
    // history after it.
    undoLastTransaction();
    EXPECT_EQ (positionOf (a), juce::Point<int> (100, 100));
    EXPECT_EQ (positionOf (b), juce::Point<int> (300, 120));
    EXPECT_FALSE (undo->canUndo());
}

TEST_F (CanvasInteractionTest, PressesThatStartNoMove)
{
    addKnobNode ({ 100, 100, 50, 50 });
    addKnobNode ({ 300, 120, 60, 40 });

    struct Case
    {
        const char* name;
        juce::Point<int> at;
        bool widenedEdge;
    };

    // Just outside the union widened by one pixel, and on the widened edge itself.
    const Case cases[] = { { "outside", { 98, 130 }, false }, { "widened edge", { 99, 130 }, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set for each case, since the press outside empties the selection and the next case needs
        // it again.
        canvas->getSelection() = { 1, 2 };
        press (c.at);
        EXPECT_EQ (canvas->getInteraction().isMoving(), c.widenedEdge);
        EXPECT_EQ (canvas->getInteraction().isRubberBandActive(), ! c.widenedEdge);
        // Ends the gesture, so the next press does not begin in the middle of a move or a band.
        release (c.at);
    }

    // A press that is not on the canvas itself, or in test mode, or with editing forbidden.
    juce::Component child;
    canvas->addAndMakeVisible (child);
    child.setBounds (700, 400, 50, 50);
    canvas->getSelection() = { 1 };
    // The event originates from the child, and its coordinates are relative to it. A press on the
    // bare canvas there would have emptied the selection, which must stay as it is.
    canvas->mouseDown (pressAt (child, { 10.0f, 10.0f }));
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
    EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());

    canvas->setEditingAllowed (false);
    // This point is empty canvas, where a press would normally clear the selection and start a
    // band. The unchanged selection shows that the press was ignored entirely.
    press ({ 800, 500 });
    EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
    // Editing is allowed again so that test mode alone has to block the next press.
    canvas->setEditingAllowed (true);

    canvas->setTestMode (true);
    press ({ 800, 500 });
    EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());
    EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
}

TEST_F (CanvasInteractionTest, ArrowKeysNudgeEverySelectedComponentOnce)
{
    auto a = addKnobNode ({ 100, 100, 50, 50 });
    auto b = addKnobNode ({ 300, 120, 60, 40 });
    auto c = addKnobNode ({ 600, 400, 40, 40 });
    const juce::Point<int> start[] = { positionOf (a), positionOf (b), positionOf (c) };
    juce::ValueTree nodes[] = { a, b, c };

    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        const char* name;
        juce::Array<int> selection;
        int selectedComp;
        juce::KeyPress key;
        bool used;
        // Expected shift of each of the three knobs; an empty entry means the knob stays where it
        // is.
        juce::Point<int> moves[3];
        const char* transaction;
    };

    // An arrow key moves by 1 pixel, or by 10 with Shift. In the second case selectedComp is 2
    // while the list holds 1 and 3, and knob 2 must not move: selectedComp counts only when the
    // list is empty. The transaction name tells the two ways apart.
    const Case cases[] = {
        { "three selected, Shift+Right",
          { 1, 2, 3 },
          0,
          juce::KeyPress (juce::KeyPress::rightKey, shift, 0),
          true,
          { { 10, 0 }, { 10, 0 }, { 10, 0 } },
          "Nudge selection" },
        { "repeated entries move once",
          { 1, 3, 1, 3 },
          2,
          juce::KeyPress (juce::KeyPress::downKey),
          true,
          { { 0, 1 }, {}, { 0, 1 } },
          "Nudge selection" },
        { "other modifiers do not matter",
          { 2 },
          0,
          juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, 0),
          true,
          { {}, { -1, 0 }, {} },
          "Nudge selection" },
        { "only selectedComp",
          {},
          2,
          juce::KeyPress (juce::KeyPress::upKey, shift, 0),
          true,
          { {}, { 0, -10 }, {} },
          "Nudge component" },
        { "nothing selected", {}, 0, juce::KeyPress (juce::KeyPress::leftKey), false, {}, "" },
        { "a selectedComp that names no node",
          {},
          9,
          juce::KeyPress (juce::KeyPress::leftKey),
          false,
          {},
          "" },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        auto* undo = KUndoManager::getInstance();
        // Emptied for each case, so a key that is not used must leave an empty description behind.
        undo->clearUndoHistory();
        canvas->getSelection() = t.selection;
        gui().setProperty (IDs::selectedComp, t.selectedComp, nullptr);

        EXPECT_EQ (canvas->keyPressed (t.key), t.used);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (positionOf (nodes[i]), start[i] + t.moves[i]) << "component " << i + 1;

        EXPECT_EQ (undo->getUndoDescription(), juce::String (t.transaction));

        // Brings the knobs back to their start, which the next case relies on. For unused keys
        // there is nothing to undo, and the positions must still match.
        undoLastTransaction();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (positionOf (nodes[i]), start[i]) << "after undo, component " << i + 1;
    }
}

TEST_F (CanvasInteractionTest, EachNudgeIsItsOwnUndoStep)
{
    auto a = addKnobNode ({ 100, 100, 50, 50 });
    canvas->getSelection() = { 1 };

    canvas->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    canvas->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (positionOf (a), juce::Point<int> (102, 100));

    // Two key presses moved the knob from 100 to 102, and one undo goes back to 101. A mouse drag,
    // by contrast, is undone as a whole.
    undoLastTransaction();
    EXPECT_EQ (positionOf (a), juce::Point<int> (101, 100));
}

TEST_F (CanvasInteractionTest, SpaceOrTheMiddleButtonPansTheCanvasInItsParent)
{
    addKnobNode ({ 100, 100, 50, 50 });

    struct Case
    {
        const char* name;
        bool holdSpace;
        juce::ModifierKeys mods;
    };

    const Case cases[] = {
        { "space and the left button", true, leftButton },
        { "middle button", false, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous round leaves the canvas panned, and the expected positions below are
        // counted from (100, 50).
        canvas->setTopLeftPosition (100, 50);
        canvas->getSelection() = { 1 };

        if (c.holdSpace)
        {
            EXPECT_TRUE (canvas->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
            EXPECT_TRUE (canvas->getInteraction().isSpaceHeld());
        }

        const juce::Point<int> at (120, 120); // on the selected knob
        // With knob 1 selected, a plain left press here would start a move, so panning has to take
        // precedence over it.
        press (at, c.mods);
        EXPECT_TRUE (canvas->getInteraction().isPanning());
        EXPECT_FALSE (canvas->getInteraction().isMoving());

        // The pointer moves by (40, 25), and so does the canvas: from (100, 50) to (140, 75).
        dragTo (at + juce::Point<int> (40, 25), c.mods);
        EXPECT_EQ (canvas->getPosition(), juce::Point<int> (140, 75));

        // The canvas has moved under the pointer: the next event's position is relative to it.
        const auto screen = canvas->localPointToGlobal (at) + juce::Point<int> (-70, 5);
        // With the canvas now at (140, 75) the screen point is (50, 125) in canvas coordinates,
        // which is (-70, 5) from the press at (120, 120). Adding that to the current position
        // gives (70, 80).
        dragTo (canvas->getLocalPoint (nullptr, screen), c.mods);
        EXPECT_EQ (canvas->getPosition(), juce::Point<int> (70, 80));

        // The conversion is repeated because the last drag moved the canvas; the same screen point
        // is now (120, 120) in canvas coordinates.
        release (canvas->getLocalPoint (nullptr, screen), c.mods);
        EXPECT_FALSE (canvas->getInteraction().isPanning());
        EXPECT_EQ (canvas->getSelection(), juce::Array<int> ({ 1 }));
        EXPECT_FALSE (canvas->getInteraction().isRubberBandActive());

        // Under Xvfb no key is down: the space key counts as released.
        EXPECT_EQ (canvas->keyStateChanged (false), c.holdSpace);
        // The change of key state has to clear the flag, or later presses with the left button
        // would go on panning.
        EXPECT_FALSE (canvas->getInteraction().isSpaceHeld());
    }

    // Panning moves the canvas component within its parent and leaves the stored position of the
    // knob alone.
    EXPECT_EQ ((int) canvas->findComponentNode (1)[IDs::x], 100);
}

TEST_F (CanvasInteractionTest, RightClickOnAnEmptyCanvasOpensTheAddMenu)
{
    press ({ 400, 250 }, rightButton);
    // Runs the message loop until the menu counts as modal. The expectation after it reports a
    // menu that did not open.
    TestSupport::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (canvas->getLastMousePosition(), juce::Point<int> (400, 250));

    // Dismissing the menu adds nothing.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // JUCE delivers the result of a dismissed menu asynchronously, so messages have to run before
    // the tree is checked for an unwanted knob.
    TestSupport::pumpMessages (100);
    TestSupport::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (gui().getChildWithName (IDs::KNOB).isValid());

    // A PopupMenu reports 0 when it is closed without a choice, and that must add nothing.
    canvas->getInteraction().handleAddMenuResult (0);
    EXPECT_FALSE (gui().getChildWithName (IDs::KNOB).isValid());

    // Item 1 is the knob. It is placed at the point of the last right press, (400, 250), which the
    // canvas still remembers although the menu has been closed since.
    canvas->getInteraction().handleAddMenuResult (1);
    const auto knob = gui().getChildWithName (IDs::KNOB);
    ASSERT_TRUE (knob.isValid());
    EXPECT_EQ (positionOf (knob), juce::Point<int> (400, 250));
}

// The numbers in the outline are the item ids that handleAddMenuResult() receives, and they do not
// follow the order of the menu. Changing an id, a text or the order of the items makes this
// comparison fail.
TEST_F (CanvasInteractionTest, AddMenuOffersTheComponentsAndTheEdits)
{
    EXPECT_EQ (canvasInteractionMenuOutline (canvas->getInteraction().getAddMenu()),
               "#Add Components:"
               "|UI[1 Knob|2 Fader|3 Button|4 Checkbox|5 Combo Box|6 Label|22 LED|7 Meter|11 VU Meter"
               "|15 MIDI Meter|20 Tabbed Container|21 Panel Container|27 Dropdown+ (Panel Switcher)]"
               "|Sounds[13 Keyboard|14 Drum Pad|24 Step Sequencer|25 Pattern Grid (Pro)"
               "|26 Arpeggiator Step Builder]"
               "|Effects[18 Visual EQ|12 Spectrum Analyzer]"
               "|Assets[8 Expansion Browser|9 Preset Browser|10 Preset Dropdown + Arrows"
               "|23 Plugin Settings Toolbar|16 Vendor Button|17 Static Image]"
               "|-|#Edit:|29 Copy (Ctrl+C)|30 Paste (Ctrl+V)|31 Duplicate (Ctrl+D)"
               "|-|#Actions:|28 Save Selection as Template...");
}

TEST_F (CanvasInteractionTest, KeysTheCanvasDoesNotUseGoOn)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The pointer is shared with every test on the display: the canvas goes where no pointer can
    // reach it instead.
    const auto placed = canvas->getPosition();
    canvas->setTopLeftPosition (-20000, -20000);
    // Makes sure the precondition holds: with the pointer over the canvas, the letter k would add
    // a knob and count as used.
    ASSERT_FALSE (canvas->getLocalBounds().contains (canvas->getMouseXYRelative()));

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool used;
    };

    // Ctrl+C counts as used even with nothing selected, while Delete and Backspace are passed on
    // in that state. With Ctrl held, k is not taken as the shortcut for a knob.
    const Case cases[] = {
        { "Ctrl+C", juce::KeyPress ('c', ctrl, 0), true },
        { "Delete with nothing selected", juce::KeyPress (juce::KeyPress::deleteKey), false },
        { "Backspace with nothing selected", juce::KeyPress (juce::KeyPress::backspaceKey), false },
        { "a letter with the mouse outside", juce::KeyPress ('k'), false },
        { "a letter with Ctrl", juce::KeyPress ('k', ctrl, 0), false },
        { "a letter without a shortcut", juce::KeyPress ('q'), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (canvas->keyPressed (c.key), c.used);
    }

    EXPECT_FALSE (gui().getChildWithName (IDs::KNOB).isValid());
    canvas->setTopLeftPosition (placed);
}

TEST_F (CanvasInteractionTest, LetterAddsAtTheMouseWhenItIsInsideTheCanvas)
{
    juce::Desktop::setMousePosition (canvas->localPointToGlobal (juce::Point<int> (321, 234)));
    TestSupport::pumpUntil ([this] { return canvas->getMouseXYRelative() == juce::Point<int> (321, 234); });

    // Skipped rather than failed, because the test depends on a real pointer that some displays do
    // not let a program move.
    if (canvas->getMouseXYRelative() != juce::Point<int> (321, 234))
        GTEST_SKIP() << "the display does not move the pointer";

    // An upper-case K with Shift has to work like the plain letter.
    EXPECT_TRUE (canvas->keyPressed (juce::KeyPress ('K', juce::ModifierKeys::shiftModifier, 'K')));

    // Another test on the display may have moved the shared pointer meanwhile.
    if (canvas->getMouseXYRelative() != juce::Point<int> (321, 234))
        GTEST_SKIP() << "the pointer was moved by another window";

    const auto knob = gui().getChildWithName (IDs::KNOB);
    ASSERT_TRUE (knob.isValid());
    EXPECT_EQ (positionOf (knob), juce::Point<int> (321, 234));
}

//==============================================================================
TEST_F (CanvasInteractionTest, GridStepsOffsetsAndColours)
{
    struct Case
    {
        const char* name;
        // A var, so that a void value can stand for a project in which the property is absent.
        juce::var gridW;
        int offsetX;
        bool dark;
        bool preview;
        std::vector<int> lines, gaps; // columns x < 45 along a row without a horizontal line
    };

    // Expected columns follow from width and offset. An offset of -3 with width 20 puts the lines
    // at 17 and 37; an offset of 25 wraps to 5 and gives 5 and 25. Width 3 is raised to 4, whereas
    // -5 falls back to the default of 20.
    const Case cases[] = {
        { "width 3 becomes 4", 3, 0, false, false, { 0, 4, 8, 40, 44 }, { 1, 3, 5, 7, 9 } },
        { "width -5 becomes 20", -5, 0, false, false, { 0, 20, 40 }, { 4, 5, 10, 19, 21 } },
        { "missing width is 20", juce::var(), 0, true, false, { 0, 20, 40 }, { 4, 10 } },
        { "offset -3", 20, -3, false, false, { 17, 37 }, { 0, 16, 18, 20 } },
        { "offset 25 wraps", 20, 25, false, false, { 5, 25 }, { 0, 20 } },
        { "no grid in preview mode", 3, 0, false, true, {}, { 0, 4, 8 } },
    };

    auto g = gui();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto background = c.dark ? juce::Colours::white : juce::Colours::black;
        // The expected colour is the translucent line blended over the background: black at 0.22
        // on white gives a grey of about 199, white at 0.18 on black one of about 46.
        const auto line = background.overlaidWith (c.dark ? juce::Colours::black.withAlpha (0.22f)
                                                          : juce::Colours::white.withAlpha (0.18f));

        g.setProperty (IDs::bgColor, background.toString(), nullptr);
        g.setProperty (IDs::editorShowGrid, true, nullptr);
        g.setProperty (IDs::editorDarkGrid, c.dark, nullptr);
        // Puts horizontal lines at rows 0 and 50, so the sampled row 25 crosses vertical lines
        // only.
        g.setProperty (IDs::editorGridH, 50, nullptr);
        g.setProperty (IDs::editorGridOffsetY, 0, nullptr);
        g.setProperty (IDs::editorGridOffsetX, c.offsetX, nullptr);

        // Removing the property also clears the width left by the case before, which would
        // otherwise hide the default.
        if (c.gridW.isVoid())
            g.removeProperty (IDs::editorGridW, nullptr);
        else
            g.setProperty (IDs::editorGridW, c.gridW, nullptr);

        canvas->setPreviewMode (c.preview);
        const auto image = snapshot (*canvas);

        for (auto x : c.lines)
            EXPECT_TRUE (canvasInteractionColoursMatch (image.getPixelAt (x, 25), line))
                << "line at " << x << ": " << image.getPixelAt (x, 25).toString();

        for (auto x : c.gaps)
            EXPECT_TRUE (canvasInteractionColoursMatch (image.getPixelAt (x, 25), background))
                << "gap at " << x << ": " << image.getPixelAt (x, 25).toString();

        // The horizontal lines, every 50 px, span the whole width.
        EXPECT_EQ (canvasInteractionColoursMatch (image.getPixelAt (999, 50), line), ! c.preview);
        // The row below is background again, so the line is one pixel high. Column 999 suits both
        // checks because no vertical line falls on it in these cases: it leaves remainder 3 for
        // width 4 and 19 for width 20, where the lines lie at 0, 17 or 5.
        EXPECT_TRUE (canvasInteractionColoursMatch (image.getPixelAt (999, 51), background));
    }
}

TEST_F (CanvasInteractionTest, WithHueAndSaturationTheGridShowsOnlyThroughTheAdjustedImage)
{
    auto g = gui();
    g.setProperty (IDs::bgColor, "ff000000", nullptr);
    g.setProperty (IDs::editorShowGrid, true, nullptr);
    g.setProperty (IDs::editorGridW, 20, nullptr);
    g.setProperty (IDs::editorGridH, 20, nullptr);

    // Taken before the adjustment is switched on, from a pixel on the vertical line at x = 20 and
    // between two horizontal lines.
    const auto plainLine = snapshot (*canvas).getPixelAt (20, 10);

    g.setProperty (IDs::hue, 0, nullptr);
    g.setProperty (IDs::saturation, 100, nullptr);
    g.setProperty (IDs::lightness, 0, nullptr);
    g.setProperty (IDs::hueSaturationOn, true, nullptr);
    // Called before the snapshot, so that the adjusted image examined below belongs to the
    // settings just written.
    canvas->markAdjustedBackgroundDirty();

    const auto image = snapshot (*canvas);
    const auto& adjusted = canvas->getAdjustedBackground();
    ASSERT_TRUE (adjusted.isValid());
    ASSERT_EQ (adjusted.getBounds(), canvas->getLocalBounds());

    // The points are on a vertical line, in a gap and on a crossing of two lines. Exact equality
    // shows that nothing is painted over the adjusted image, not even a second grid.
    for (auto p : { juce::Point<int> (20, 10), juce::Point<int> (10, 10), juce::Point<int> (500, 300) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), adjusted.getPixelAt (p.x, p.y).getARGB())
            << p.toString();

    // Guards against a run in which the adjustment has no effect and the line simply keeps its
    // plain colour.
    EXPECT_NE (image.getPixelAt (20, 10).getARGB(), plainLine.getARGB());
}

TEST_F (CanvasInteractionTest, OutlinesTheSelectionOrElseTheSelectedComponent)
{
    addKnobNode ({ 100, 100, 50, 50 });
    addKnobNode ({ 300, 100, 60, 40 });
    gui().setProperty (IDs::bgColor, "ff000000", nullptr);
    const juce::Colour outline (0xff90ee90);

    struct Case
    {
        const char* name;
        juce::Array<int> selection;
        int selectedComp;
        bool first, second;
    };

    // The second case names different components in the list and in selectedComp; only the one in
    // the list may be outlined.
    const Case cases[] = {
        { "both selected", { 1, 2 }, 1, true, true },
        { "the list wins over selectedComp", { 2 }, 1, false, true },
        { "selectedComp alone", {}, 1, true, false },
        { "nothing", {}, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas->getSelection() = c.selection;
        gui().setProperty (IDs::selectedComp, c.selectedComp, nullptr);
        const auto image = snapshot (*canvas);

        // Two pixels thick around (x - 1, y - 1, w + 2, h + 2).
        EXPECT_EQ (image.getPixelAt (99, 99) == outline, c.first);
        // The frame starts at x = 99 and is two pixels thick, so its left side fills columns 99
        // and 100. Columns 98 and 101 have to stay free of it.
        EXPECT_EQ (image.getPixelAt (100, 120) == outline, c.first);
        EXPECT_NE (image.getPixelAt (101, 120), outline);
        EXPECT_NE (image.getPixelAt (98, 120), outline);
        // For the second knob the frame is (299, 99, 62, 42), which ends before x = 361 and y =
        // 141. Pixel (360, 140) is therefore its bottom right corner, and 362 lies outside.
        EXPECT_EQ (image.getPixelAt (360, 140) == outline, c.second);
        EXPECT_NE (image.getPixelAt (362, 140), outline);
    }
}

TEST_F (CanvasInteractionTest, SnapGuidesTurnCyanWhenThreeShareAnOrientation)
{
    // A reference into the canvas's own state: the guides are written directly, without dragging a
    // component.
    auto& guides = canvas->getMirror().snapGuides;
    // Paints the canvas anew at each call, so it shows the guides set just before. The pixel lies
    // on the first guide, which runs from y = 100 to 300.
    const auto colourOnGuide = [this] { return snapshot (*canvas).getPixelAt (200, 150); };

    // A guide at 200.5 covers pixel column 200 without spilling into its neighbours.

    guides = { { false, 200.5f, 100.0f, 300.0f }, { true, 400.0f, 10.0f, 50.0f } };
    // One guide per orientation is below the limit of three, so the colour stays magenta.
    EXPECT_EQ (colourOnGuide(), juce::Colour (0xffff00ff));

    guides = { { false, 200.5f, 100.0f, 300.0f },
               { false, 500.0f, 100.0f, 300.0f },
               { false, 700.0f, 100.0f, 300.0f } };
    // All three guides have the same orientation flag, and the first one changes colour although
    // it is itself unchanged.
    EXPECT_EQ (colourOnGuide(), juce::Colour (0xff00ffff));
    guides.clear();
}
