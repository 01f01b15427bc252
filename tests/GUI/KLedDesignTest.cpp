/*
 * Tests the lamp component of the design surface: how it paints from its node, and how presses,
 * drags and menu results reach the canvas, the node, the undo history and the listeners. Mouse
 * handlers are called directly with made-up events, while the fake canvas and the listener record
 * what they are told. Nodes live under gui, and lamps on the canvas are placed by hand from their
 * nodes. Removal on a canvas is posted, so those checks run the message loop before they read the
 * result.
 */
#include "GUI/KLedDesign.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace
{
using MenuRecordingLed = MenuRecording<KLedDesign>;

// Stores each move separately, so tests can see that a delta covers the step since the previous
// event and not the whole drag.
struct RecordingLedListener : KLedDesign::Listener
{
    void duplicateRequested (int compIndex) override { duplicates.push_back (compIndex); }
    void componentDragged (int compIndex, juce::Point<int> delta, bool commandDown) override
    {
        drags.emplace_back (compIndex, delta, commandDown);
    }

    std::vector<int> duplicates;
    std::vector<std::tuple<int, juce::Point<int>, bool>> drags;
};

// Allows a difference of 3 per channel, alpha included, for rounding when colours are blended.
bool ledColoursMatch (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 3; };
    return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
           near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
}

// With the lamp at (100, 100) on press, pressed at (20, 20) and since moved to (105, 103), an
// offset of (15, 8) gives (30, 25) in the lamp's present coordinates.
juce::Point<int> ledPositionAfter (KLedDesign& led, juce::Rectangle<int> boundsAtPress,
                                   juce::Point<int> pressedAt, juce::Point<int> offset)
{
    // Events are relative to where the lamp is now, as a real drag's would be.
    return pressedAt + offset + boundsAtPress.getPosition() - led.getPosition();
}

// The press point is shifted by the same amount as the pointer position, so their difference stays
// the full offset from the press. In the example above the press point becomes (15, 17), and (30,
// 25) is still (15, 8) away from it.
void dragLed (KLedDesign& led, juce::Rectangle<int> boundsAtPress, juce::Point<int> pressedAt,
              juce::Point<int> offset, juce::ModifierKeys mods = leftButton)
{
    const auto shift = boundsAtPress.getPosition() - led.getPosition();
    led.mouseDrag (
        mouseEvent (led, ledPositionAfter (led, boundsAtPress, pressedAt, offset), pressedAt + shift, mods));
}

class KLedDesignTest : public ControlDesignFixture
{
protected:
    KLedDesignTest()
        : ControlDesignFixture ("led-design")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        canvas = std::make_unique<FakeDesignCanvas>();
        // JUCE finds no component at a point inside an invisible parent, so the hit tests need the
        // canvas visible.
        canvas->setVisible (true);
    }

    void TearDown() override
    {
        // The lamps go first, while the canvas they sit on and the listener they point to still
        // exist. The undo manager is a singleton that outlives the test, so its steps are dropped
        // too and cannot reach the next one.
        leds.clear();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        ControlDesignFixture::TearDown();
    }

    // Leaves isOn and ledColour unset, so a new lamp is off and paints dark red. The default
    // rectangle puts its centre at (120, 120) on the canvas.
    juce::ValueTree addLedNode (int compIndex, juce::Rectangle<int> r = { 100, 100, 40, 40 })
    {
        juce::ValueTree n (IDs::LED);
        n.setProperty (IDs::compIndex, compIndex, nullptr);
        n.setProperty (IDs::x, r.getX(), nullptr);
        n.setProperty (IDs::y, r.getY(), nullptr);
        n.setProperty (IDs::w, r.getWidth(), nullptr);
        n.setProperty (IDs::h, r.getHeight(), nullptr);
        gui.appendChild (n, nullptr);
        return n;
    }

    /** A design on the canvas, placed as its node says (the canvas's layout pass). */
    MenuRecordingLed& addLed (const juce::ValueTree& n)
    {
        // The vector owns the lamps and the canvas merely shows them. Holding them by unique_ptr
        // keeps returned references valid when the vector grows.
        auto& led = *leds.emplace_back (std::make_unique<MenuRecordingLed> (n));
        canvas->addAndMakeVisible (led);
        led.setBounds (getNodeBoundsOf (n));
        led.addListener (&listener);
        return led;
    }

    static juce::Rectangle<int> getNodeBoundsOf (const juce::ValueTree& n)
    {
        return { (int) n[IDs::x], (int) n[IDs::y], (int) n[IDs::w], (int) n[IDs::h] };
    }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    std::unique_ptr<FakeDesignCanvas> canvas;
    std::vector<std::unique_ptr<MenuRecordingLed>> leds;
    RecordingLedListener listener;
};
} // namespace

//==============================================================================
TEST_F (KLedDesignTest, LampColourRimAndHighlightInSnapshots)
{
    struct Case
    {
        const char* name;
        juce::var isOn;
        juce::var colour;
        juce::uint32 expectedBase;
    };

    const juce::var absent;
    // Lit lamps with a missing or unknown colour name use chartreuse, and an unlit lamp is dark
    // red whatever name is stored. The expected green is 0xff008000, not the full 0xff00ff00.
    const Case cases[] = {
        { "nothing set", absent, absent, 0xff8b0000 },
        { "lit, no colour", true, absent, 0xff7fff00 },
        { "lit chartreuse", true, "chartreuse", 0xff7fff00 },
        { "lit red", true, "red", 0xffff0000 },
        { "lit green", true, "green", 0xff008000 },
        { "lit blue", true, "blue", 0xff0000ff },
        { "lit yellow", true, "yellow", 0xffffff00 },
        { "lit orange", true, "orange", 0xffffa500 },
        { "names are case-sensitive", true, "Red", 0xff7fff00 },
        { "unknown name", true, "purple", 0xff7fff00 },
        { "off hides the colour", false, "blue", 0xff8b0000 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree n (IDs::LED);
        if (! c.isOn.isVoid())
            n.setProperty (IDs::isOn, c.isOn, nullptr);
        if (! c.colour.isVoid())
            n.setProperty (IDs::ledColour, c.colour, nullptr);

        KLedDesign led (n);
        led.setSize (40, 40);
        const auto shot = snapshot (led);
        const juce::Colour base (c.expectedBase);
        // An absent isOn is a void var, which converts to false.
        const bool lit = static_cast<bool> (c.isOn);

        // Body (2, 2, 36, 36), core inset by 5.4, highlight the core's middle half.
        const auto expectedCentre = lit ? base.overlaidWith (base.brighter (0.6f).withAlpha (0.8f)) : base;
        // The samples follow from that geometry along the row y = 20: the rim spans x from 2 to
        // 7.4, the core from 7.4 to 32.6 and the highlight from 13.7 to 26.3. So x = 20 hits the
        // highlight, x = 10 the bare core and x = 4 the rim. Only a lit lamp has the highlight.
        EXPECT_TRUE (ledColoursMatch (shot.getPixelAt (20, 20), expectedCentre))
            << c.name << ": centre " << shot.getPixelAt (20, 20).toString();
        EXPECT_TRUE (ledColoursMatch (shot.getPixelAt (10, 20), base))
            << c.name << ": core " << shot.getPixelAt (10, 20).toString();
        EXPECT_TRUE (ledColoursMatch (shot.getPixelAt (4, 20), base.darker (0.6f)))
            << c.name << ": rim " << shot.getPixelAt (4, 20).toString();
        EXPECT_EQ (shot.getPixelAt (0, 0).getAlpha(), 0) << c.name;
    }
}

// Nothing but the node is changed between the snapshots, so the lamp has to react to property
// changes by itself. The pixel at (10, 20) lies beside the highlight and shows the plain base
// colour whether lit or not.
TEST_F (KLedDesignTest, TheLampFollowsItsNodeAtOnce)
{
    auto n = addLedNode (1);
    auto& led = addLed (n);
    EXPECT_TRUE (ledColoursMatch (snapshot (led).getPixelAt (10, 20), juce::Colour (0xff8b0000)));

    n.setProperty (IDs::isOn, true, nullptr);
    EXPECT_TRUE (ledColoursMatch (snapshot (led).getPixelAt (10, 20), juce::Colour (0xff7fff00)));

    n.setProperty (IDs::ledColour, "blue", nullptr);
    EXPECT_TRUE (ledColoursMatch (snapshot (led).getPixelAt (10, 20), juce::Colour (0xff0000ff)));

    led.setLedIndex (3);
    EXPECT_EQ ((int) n[IDs::ledIndex], 3);
    EXPECT_FALSE (undo().canUndo());

    // An invalid node leaves the lamp as it was.
    KLedDesign detached{ juce::ValueTree() };
    detached.setLedIndex (2);
    detached.updateLed();
    // The lamp colour is the one used when lit, so it is chartreuse even though this lamp is off
    // and would paint dark red.
    EXPECT_FALSE (detached.getIsOn());
    EXPECT_EQ (detached.getLampColour(), juce::Colour (0xff7fff00));
}

// The selection menu needs the pressed lamp in the selection together with at least one other
// component. With 2 and 3 selected, lamp 1 is not a member and shows its own menu.
TEST_F (KLedDesignTest, RightClickShowsTheSelectionMenuOnlyForAMemberOfASelection)
{
    struct Case
    {
        std::vector<int> selected;
        bool selectionMenu;
    };

    const Case cases[] = {
        { { 1, 2 }, true },
        { { 1 }, false },
        { { 2, 3 }, false },
        { {}, false },
    };

    auto& led = addLed (addLedNode (1));

    for (const auto& c : cases)
    {
        canvas->selected = c.selected;
        // The counters run on through the cases, so each case compares against its own starting
        // point.
        const auto menusBefore = canvas->selectionMenus;
        const auto ledMenusBefore = led.menusLaunched;

        led.mouseDown (pressAt (led, { 20.0f, 20.0f }, rightButton));

        EXPECT_EQ (canvas->selectionMenus - menusBefore, c.selectionMenu ? 1 : 0);
        EXPECT_EQ (led.menusLaunched - ledMenusBefore, c.selectionMenu ? 0 : 1);
    }

    EXPECT_TRUE (canvas->selections.empty()); // a right press only opens a menu
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (menuItemTexts (led.lastMenu), "LED Actions:|Duplicate LED|Remove LED|Move to Layer");
    // The header and the layer sub-menu have id 0. Duplicate and Remove carry 1 and 2, the results
    // that handleMenuResult acts on.
    EXPECT_EQ (menuItemIds (led.lastMenu), (std::vector<int>{ 0, 1, 2, 0 }));

    // Off a canvas there is no layer sub-menu.
    MenuRecordingLed alone (addLedNode (4));
    alone.mouseDown (pressAt (alone, { 20.0f, 20.0f }, rightButton));
    EXPECT_EQ (menuItemTexts (alone.lastMenu), "LED Actions:|Duplicate LED|Remove LED");
}

TEST_F (KLedDesignTest, MenuResultsMoveDuplicateAndRemove)
{
    auto n = addLedNode (5);
    auto& led = addLed (n);

    // Result 0 stands for a dismissed menu and must do nothing. Result 1001 asks for layer 1, and
    // 1 for a duplicate.
    led.handleMenuResult (0);
    led.handleMenuResult (1001);
    led.handleMenuResult (1);
    EXPECT_EQ (canvas->layerMoves, (std::vector<std::pair<int, int>>{ { 5, 1 } }));
    EXPECT_EQ (listener.duplicates, (std::vector<int>{ 5 }));

    // On a canvas the removal is posted: the canvas deletes the component as "Remove LED".
    led.handleMenuResult (2);
    EXPECT_TRUE (canvas->deleted.empty());
    // The deletion arrives through the message queue, which runs only while it is pumped.
    TestSupport::pumpUntil (
        [&] {
            return canvas->deleted == std::vector<std::pair<int, juce::String>> ({ { 5, "Remove LED" } });
        });
    EXPECT_EQ (canvas->deleted, (std::vector<std::pair<int, juce::String>>{ { 5, "Remove LED" } }));
    EXPECT_TRUE (n.getParent().isValid()); // the canvas removes the node, not the lamp

    // A removal posted after the canvas went does nothing.
    led.removeLed();
    // The removal is already queued when the canvas goes. The lamp itself survives, as leds still
    // owns it, so the queued call has to notice that there is no canvas any more.
    canvas.reset();
    TestSupport::pumpMessages (50);
    EXPECT_TRUE (n.getParent().isValid());

    // Off a canvas the node leaves its parent directly, without undo.
    auto loose = addLedNode (6);
    KLedDesign alone (loose);
    // The undoable write puts a step into the history first. The last check therefore shows that a
    // direct removal adds no step of its own and also drops the steps that were there.
    beginUndoTransaction ("Before");
    gui.setProperty (IDs::selectedComp, 6, &undo());
    alone.removeLed();
    EXPECT_FALSE (loose.getParent().isValid());
    EXPECT_FALSE (undo().canUndo());
}

// Offsets are measured from the press, while listeners get the change since the last event: totals
// of (5, 3) and (15, 8) are reported as (5, 3) and (10, 5). The third event changes nothing but
// the modifier and still reports (0, 0), now with the flag false.
TEST_F (KLedDesignTest, OneDragIsOneMovingLedStepAndTellsTheListenersEachMove)
{
    auto n = addLedNode (2);
    auto& led = addLed (n);
    const auto start = led.getBounds();
    const auto ctrl = leftButton.withFlags (juce::ModifierKeys::ctrlModifier);

    led.mouseDown (pressAt (led, { 20.0f, 20.0f }, ctrl));
    EXPECT_EQ (canvas->selections, (std::vector<std::pair<int, bool>>{ { 2, true } }));

    dragLed (led, start, { 20, 20 }, { 5, 3 }, ctrl);
    dragLed (led, start, { 20, 20 }, { 15, 8 }, ctrl);
    dragLed (led, start, { 20, 20 }, { 15, 8 }); // Ctrl released, pointer at rest

    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (115, 108, 40, 40));
    EXPECT_EQ (getNodeBoundsOf (n), led.getBounds());
    ASSERT_EQ (listener.drags.size(), 3u);
    EXPECT_EQ (listener.drags[0], std::make_tuple (2, juce::Point<int> (5, 3), true));
    EXPECT_EQ (listener.drags[1], std::make_tuple (2, juce::Point<int> (10, 5), true));
    EXPECT_EQ (listener.drags[2], std::make_tuple (2, juce::Point<int> (0, 0), false));

    EXPECT_EQ (undo().getUndoDescription(), "Moving LED");
    // One undo takes back the whole drag and leaves the history empty, so neither the separate
    // moves nor the selection on press added steps.
    undo().undo();
    EXPECT_EQ (getNodeBoundsOf (n), start);
    EXPECT_FALSE (undo().canUndo());

    // A resize tells no listener.
    listener.drags.clear();
    // The undo restored the node; the lamp is set to the same bounds so that the next press starts
    // from a matching state.
    led.setBounds (start);
    // At x = 38 of 40 the press lands on the right edge, so the drag widens the lamp from 40 to 50
    // and does not move it.
    led.mouseDown (pressAt (led, { 38.0f, 20.0f }));
    dragLed (led, start, { 38, 20 }, { 10, 0 });
    EXPECT_EQ (getNodeBoundsOf (n), juce::Rectangle<int> (100, 100, 50, 40));
    EXPECT_TRUE (listener.drags.empty());
}

// The limits imply a canvas of 400 x 300: a 40 x 40 lamp stops at (360, 260), and a bottom edge
// pulled down from 140 stops at 300, giving a height of 200. A left edge dragged too far leaves
// the right edge at 140 and a width of 1. With Shift the lamp stays square, stops at 8 x 8 and
// keeps its vertical centre at 120, hence y = 116.
TEST_F (KLedDesignTest, DragsStayInsideTheCanvas)
{
    struct Case
    {
        const char* name;
        juce::Point<int> pressAt;
        juce::Point<int> offset;
        bool shift;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { "left edge past the right edge", { 2, 20 }, { 60, 0 }, false, { 139, 100, 1, 40 } },
        { "with Shift never below 8 x 8", { 2, 20 }, { 60, 0 }, true, { 132, 116, 8, 8 } },
        { "past the left and top", { 20, 20 }, { -500, -500 }, false, { 0, 0, 40, 40 } },
        { "past the right and bottom", { 20, 20 }, { 1000, 1000 }, false, { 360, 260, 40, 40 } },
        { "bottom edge past the canvas", { 20, 38 }, { 0, 500 }, false, { 100, 100, 40, 200 } },
    };

    for (const auto& c : cases)
    {
        auto n = addLedNode (1);
        auto& led = addLed (n);
        const auto start = led.getBounds();
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;

        // A hover without buttons comes before the press, as it does with a real pointer.
        led.mouseMove (pressAt (led, c.pressAt.toFloat(), juce::ModifierKeys()));
        led.mouseDown (pressAt (led, c.pressAt.toFloat(), mods));
        dragLed (led, start, c.pressAt, c.offset, mods);

        EXPECT_EQ (getNodeBoundsOf (n), c.expected) << c.name;
        EXPECT_EQ (led.getBounds(), c.expected) << c.name;

        // The lamp is destroyed before its node leaves gui, and the next case reuses index 1 on an
        // empty canvas.
        leds.clear();
        gui.removeChild (n, nullptr);
    }
}

TEST_F (KLedDesignTest, WhileLiveClicksPassThroughTheLamp)
{
    auto& led = addLed (addLedNode (1));
    const juce::Point<int> centre (120, 120);
    EXPECT_EQ (canvas->getComponentAt (centre), &led);

    led.setLiveMode (true);
    EXPECT_TRUE (led.isLiveMode());
    EXPECT_FALSE (takesClicks (led));
    // The hit test now skips the lamp and finds the canvas beneath it.
    EXPECT_EQ (canvas->getComponentAt (centre), canvas.get());

    // These direct calls go round the hit test, so they show that the handler itself ignores both
    // buttons while live.
    led.mouseDown (pressAt (led, { 20.0f, 20.0f }));
    led.mouseDown (pressAt (led, { 20.0f, 20.0f }, rightButton));
    EXPECT_TRUE (canvas->selections.empty());
    EXPECT_EQ (led.menusLaunched, 0);

    led.setLiveMode (false);
    EXPECT_TRUE (takesClicks (led));
    EXPECT_EQ (canvas->getComponentAt (centre), &led);
}
