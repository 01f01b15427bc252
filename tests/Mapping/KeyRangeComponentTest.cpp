/*
 * Tests the key and velocity map by sending pointer and wheel events through a desktop window,
 * then reading back ranges, selection, scroll position and undo steps. A test in
 * KeyRangeComponentTest adds samples, calls show() and acts on the map alone, with a listener that
 * only records. KeyRangeOnThePage puts the whole mapping page in the window instead, because
 * moving several samples together is left to the map's listener. The undo manager and the current
 * modifier keys are global, so the fixture clears both before and after each test.
 */
#include "Mapping/KeyRangeComponent.h"
#include "App/FakeAppDialogs.h"
#include "Mapping/KeyRangeGeometry.h"
#include "Mapping/MappingEditor.h"
#include "SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
// Records what the map reports, in order. Entry i of lassos and entry i of lassoAdds belong to the
// same lasso.
struct KeyRangeTestListener : KeyRangeComponent::Listener
{
    void sampleClicked (int sampleIndex) override { clicks.push_back (sampleIndex); }
    void sampleToggled (int sampleIndex) override { toggles.push_back (sampleIndex); }
    void lassoSelectionChanged (const std::vector<int>& indices, bool add) override
    {
        lassos.push_back (indices);
        lassoAdds.push_back (add);
    }
    // False says that nobody moved the selection; a body drag then still moves the sample that was
    // pressed, as the tests below show.
    bool moveSelectedSamples (int, int, int) override { return false; }

    std::vector<int> clicks, toggles;
    std::vector<std::vector<int>> lassos;
    std::vector<bool> lassoAdds;
};

/** Sends real pointer and wheel events to a window on the desktop. */
class KeyRangeTestWindow
{
public:
    explicit KeyRangeTestWindow (juce::Component& content, juce::Rectangle<int> bounds)
    {
        window.setBounds (bounds);
        content.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (content);
        // Only a window on the desktop has a peer, and mouse() and wheel() send nothing without
        // one.
        window.addToDesktop (0);
        window.setVisible (true);
        TestSupport::pumpMessages (50);
    }

    ~KeyRangeTestWindow()
    {
        // The content belongs to the caller, so it is detached here and not deleted.
        window.removeAllChildren();
        window.removeFromDesktop();
    }

    /** A pointer event at a point of the component. */
    void mouse (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
    {
        // Sent both as the global state and with the event, since code may ask either. The event's
        // kind follows from the buttons in mods: newly down is a press, still down a drag, gone a
        // release, and none before or after a plain move. The global state stays set until the
        // next event or until the caller clears it.
        juce::ModifierKeys::currentModifiers = mods;
        if (auto* peer = window.getPeer())
        {
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&target, at).toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    /** Press, move in steps, release: a whole drag with one button. */
    void drag (juce::Component& from, juce::Point<int> start, juce::Component& to, juce::Point<int> end,
               juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier,
               juce::ModifierKeys keys = {})
    {
        // Both ends are turned into window coordinates before the press. The dragged component
        // moves or scrolls under the pointer, so converting a point later would aim at a different
        // place.
        const auto startInWindow = window.getLocalPoint (&from, start);
        const auto endInWindow = window.getLocalPoint (&to, end);
        const auto held = juce::ModifierKeys (button.getRawFlags() | keys.getRawFlags());

        mouse (window, startInWindow, held);
        // Quarter steps: a drag of 60 pixels passes 15, 30 and 45 and reaches 60. Multiplying
        // before dividing makes the last step land exactly on the end.
        for (int step = 1; step <= 4; ++step)
            mouse (window, startInWindow + (endInWindow - startInWindow) * step / 4, held);
        // The button is up but Shift or Ctrl is still down, so the release sees the same keys as
        // the press.
        mouse (window, endInWindow, keys);
        juce::ModifierKeys::currentModifiers = {};
    }

    void wheel (juce::Component& target, juce::Point<int> at, float deltaX, float deltaY,
                juce::ModifierKeys keys)
    {
        // handleMouseWheel takes no modifiers, so the keys reach the map only through the global
        // state.
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        eventTime += 100;

        if (auto* peer = window.getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&target, at).toFloat(), eventTime, details);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Component window;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

/** One preset whose layer holds samples written as WAVs; the map over it is 762 × 324, so the
    plane is 762 × 254: an x of 6k + 3 is key k, a y of 2 × (127 − v) is velocity v. */
class KeyRangeComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        juce::ModifierKeys::currentModifiers = {};
        folder = TestSupport::freshFolder ("key-range");

        instrumentTree = juce::ValueTree (IDs::INSTRUMENT);
        auto preset = SampleImportFixtures::keysOnlyPreset ("One");
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);
    }

    void TearDown() override
    {
        // Torn down from the outside in: the window holds the map as a child, and the map was
        // built on the instrument. The map is null if a test never called show() or destroyed it
        // itself.
        window = nullptr;
        if (map != nullptr)
            map->removeListener (&listener);
        map = nullptr;
        instrument = nullptr;
        juce::ModifierKeys::currentModifiers = {};
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Ranges here include both ends, unlike juce::Range's usual reading: { 61, 61 } is one key,
    // and { 40, 45 } is six keys with a length of 5.
    void addSample (const juce::String& name, int root, juce::Range<int> keys, juce::Range<int> velocities)
    {
        const auto file = SampleImportFixtures::writeSilentWav (folder.getChildFile (name + ".wav"));
        layer().addSample (file, root, keys.getStart(), keys.getEnd(), velocities.getStart(),
                           velocities.getEnd());
    }

    KeyRangeComponent& show()
    {
        map = std::make_unique<KeyRangeComponent> (*instrument, keyboardState);
        map->addListener (&listener);
        map->setLayerIndex (0);
        map->refreshOverlays();
        window = std::make_unique<KeyRangeTestWindow> (*map, juce::Rectangle<int> (0, 0, 762, 324));
        // Adding the samples may have left undo steps; without them an undo in a test meets only
        // the test's own edits.
        KUndoManager::getInstance()->clearUndoHistory();
        return *map;
    }

    LayerParameters& layer() { return *instrument->getSelectedPreset()->getLayer (0); }
    SampleParameters& sample (int index) { return *layer().getSample (index); }
    // The reference lasts only while the map keeps this rectangle; a refresh can remake it for
    // another sample.
    KeyRangeOverlay& overlay (int index) { return *map->getOverlay (index); }
    juce::Component& plane() { return map->getContent(); }

    static juce::Point<int> atKey (int key, int velocity = 64)
    {
        return { 6 * key + 3, 2 * (127 - velocity) };
    }

    /** A point of the rectangle's body, clear of its handles. */
    juce::Point<int> body (int index)
    {
        return { overlay (index).getWidth() / 2, overlay (index).getHeight() / 2 };
    }

    juce::File folder;
    juce::ValueTree instrumentTree;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboardState;
    KeyRangeTestListener listener;
    std::unique_ptr<KeyRangeComponent> map;
    std::unique_ptr<KeyRangeTestWindow> window;
};

using KeyRangeRanges = std::pair<juce::Range<int>, juce::Range<int>>;

KeyRangeRanges keyRangeRangesOf (SampleParameters& s) { return { s.getKeyRange(), s.getVelocityRange() }; }
} // namespace

TEST_F (KeyRangeComponentTest, RectanglesSitOnTheKeyColumnsAboveTheKeyboardStrip)
{
    addSample ("low", 40, { 40, 45 }, { 20, 40 });
    addSample ("one", 61, { 61, 61 }, { 64, 64 });
    auto& view = show();

    ASSERT_EQ (view.getNumOverlays(), 2);
    // 324 less 70 for the keyboard leaves 254 pixels, two for each step of velocity from 0 to 127.
    EXPECT_EQ (view.getKeyboard().getBounds(), juce::Rectangle<int> (0, 254, 762, 70));
    EXPECT_EQ (view.getViewport().getBounds(), juce::Rectangle<int> (0, 0, 762, 254));
    // The 128 notes hold 75 white keys, so a white key is 10.16 pixels wide and a black one, at
    // 0.625 of that, 6.35.
    EXPECT_FLOAT_EQ (view.getKeyboard().getKeyWidth(), 762.0f / 75.0f);
    EXPECT_FLOAT_EQ (view.getKeyboard().getKeyStartPosition (0), 0.0f);

    // A white key's column is the part no black key covers; a black key's is the black key.
    const auto& keys = view.getKeyboard();
    const float black = keys.getKeyWidth() * 0.625f;
    struct Column
    {
        int note;
        float start, end;
    };
    // 60 has a black key only on its right, 64 only on its left and 62 on both sides; -1 is no key
    // and gives an empty range.
    for (const auto& c : { Column{ 60, keys.getKeyStartPosition (60), keys.getKeyStartPosition (61) },
                           Column{ 61, keys.getKeyStartPosition (61), keys.getKeyStartPosition (61) + black },
                           Column{ 62, keys.getKeyStartPosition (61) + black, keys.getKeyStartPosition (63) },
                           Column{ 64, keys.getKeyStartPosition (63) + black, keys.getKeyStartPosition (65) },
                           Column{ -1, 0.0f, 0.0f } })
    {
        EXPECT_FLOAT_EQ (view.getKeyXRange (c.note).getStart(), c.start) << c.note;
        EXPECT_FLOAT_EQ (view.getKeyXRange (c.note).getEnd(), c.end) << c.note;
    }

    const auto low = overlay (0).getBounds();
    EXPECT_EQ (low.getX(), juce::roundToInt (view.getKeyXRange (40).getStart()));
    EXPECT_EQ (low.getRight(), juce::roundToInt (view.getKeyXRange (45).getEnd()));
    // Velocity grows upwards while y grows downwards, so 40 is the top at 174 and 20 the bottom at
    // 214.
    EXPECT_EQ (low.getY(), 2 * (127 - 40));
    EXPECT_EQ (low.getBottom(), 2 * (127 - 20));
    EXPECT_EQ (overlay (1).getHeight(), 0); // a single velocity
    EXPECT_EQ (overlay (0).getTooltip(), "low.wav\nKeys: 40-45\nVel: 20-40");
}

TEST_F (KeyRangeComponentTest, EdgeHandlesSetOneEndAndNeverInvertTheRange)
{
    addSample ("low", 40, { 40, 45 }, { 20, 40 });
    show();

    struct Case
    {
        const char* name;
        int handle; // 0 left, 1 right, 2 bottom, 3 top
        juce::Point<int> to;
        KeyRangeRanges expected;
    };
    // The right handle stops at the start: taken to key 30 it leaves 40-40. The left and bottom
    // handles carry the far end along: key 50 gives 50-50 and velocity 60 gives 60-60. The side
    // handles ignore the pointer's velocity, which atKey puts at 64.
    const Case cases[] = {
        { "right out", 1, atKey (50), { { 40, 50 }, { 20, 40 } } },
        { "right past the start", 1, atKey (30), { { 40, 40 }, { 20, 40 } } },
        { "left out", 0, atKey (35), { { 35, 45 }, { 20, 40 } } },
        { "left past the end", 0, atKey (50), { { 50, 50 }, { 20, 40 } } },
        { "top up", 3, atKey (42, 100), { { 40, 45 }, { 20, 100 } } },
        { "bottom past the top", 2, atKey (42, 60), { { 40, 45 }, { 60, 60 } } },
    };

    int root = 50;
    for (const auto& c : cases)
    {
        sample (0).setKeyRange ({ 40, 45 });
        sample (0).setVelocityRange ({ 20, 40 });
        KUndoManager::getInstance()->clearUndoHistory();
        // Pre-incremented, so each round sets a new root, 51 to 56, and leaves a real step in the
        // history right before the drag. If the drag joined that step, the undo below would take
        // the root back too.
        sample (0).setRootNote (++root); // an edit of its own just before

        auto& o = overlay (0);
        juce::Component* handles[] = { &o.getLeftHandle(), &o.getRightHandle(), &o.getBottomHandle(),
                                       &o.getTopHandle() };
        auto& handle = *handles[c.handle];
        window->drag (handle, handle.getLocalBounds().getCentre(), plane(), c.to);

        EXPECT_EQ (keyRangeRangesOf (sample (0)), c.expected) << c.name;

        // The drag is one step of its own.
        undoLastTransaction();
        EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 })) << c.name;
        EXPECT_EQ (sample (0).getRootNote(), root) << c.name;
    }

    EXPECT_FALSE (listener.clicks.empty()); // each press selects the sample
}

TEST_F (KeyRangeComponentTest, BodyDragsKeepLengthsAndStopAtThePlanesEdges)
{
    // The full rectangle lies below the other one.
    addSample ("full", 60, { 0, 127 }, { 0, 127 });
    addSample ("low", 40, { 40, 45 }, { 20, 40 });
    show();

    struct Case
    {
        const char* name;
        int index;
        juce::Point<int> by;
        KeyRangeRanges expected;
    };
    // Two pixels are one velocity, so 40 pixels up turn 20-40 into 40-60. At an edge the whole
    // range stops with its length kept: the keys end at 122-127 and the velocities at 107-127. A
    // range of 0-127 has no room to move at all.
    const Case cases[] = {
        { "straight up", 1, { 0, -40 }, { { 40, 45 }, { 40, 60 } } },
        { "past 127", 1, { 700, 0 }, { { 122, 127 }, { 20, 40 } } },
        { "past 0 and the top", 1, { -700, -400 }, { { 0, 5 }, { 107, 127 } } },
        { "as long as the limits", 0, { 60, 30 }, { { 0, 127 }, { 0, 127 } } },
    };

    for (const auto& c : cases)
    {
        sample (1).setKeyRange ({ 40, 45 });
        sample (1).setVelocityRange ({ 20, 40 });
        auto& o = overlay (c.index);
        // The middle of the full rectangle is not covered by the small one, which lies on top of
        // it and would take the press.
        const auto from = body (c.index);
        window->drag (o, from, o, from + c.by);

        EXPECT_EQ (keyRangeRangesOf (sample (c.index)), c.expected) << c.name;
    }
}

TEST_F (KeyRangeComponentTest, ABodyDragIsOneUndoStepAndAClickAloneMovesNothing)
{
    addSample ("low", 40, { 40, 45 }, { 20, 40 });
    show();

    auto& o = overlay (0);
    window->mouse (o, body (0), juce::ModifierKeys::leftButtonModifier);
    window->mouse (o, body (0), {});
    EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 }));
    EXPECT_EQ (listener.clicks, std::vector<int> ({ 0 }));

    window->drag (o, body (0), o, body (0) + juce::Point<int> (60, -20));
    const auto moved = keyRangeRangesOf (sample (0));
    EXPECT_GT (moved.first.getStart(), 45);
    EXPECT_EQ (moved.first.getLength(), 5);
    EXPECT_EQ (moved.second, juce::Range<int> (30, 50));
    EXPECT_TRUE (o.getTooltip().endsWith ("\nVel: 30-50")) << o.getTooltip();

    undoLastTransaction();
    EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 }));

    // With Shift or Ctrl a press toggles instead of selecting.
    for (auto key : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier })
    {
        window->mouse (o, body (0), juce::ModifierKeys (key | juce::ModifierKeys::leftButtonModifier));
        window->mouse (o, body (0), juce::ModifierKeys (key));
    }
    EXPECT_EQ (listener.toggles, std::vector<int> ({ 0, 0 }));
}

TEST_F (KeyRangeComponentTest, ALayerNarrowedTo36To60BoundsEveryKeyEdit)
{
    addSample ("full", 60, { 0, 127 }, { 20, 40 });
    addSample ("low", 40, { 40, 45 }, { 20, 40 });
    show();

    auto layerTree = layer().getState();
    layerTree.setProperty (IDs::keyStart, 36, nullptr);
    layerTree.setProperty (IDs::keyEnd, 60, nullptr);

    // The sample's range is read cut to the layer's: 0-127 shows as 36-60, while 40-45 lies inside
    // and stays.
    EXPECT_EQ (sample (0).getKeyRange(), juce::Range<int> (36, 60));
    EXPECT_EQ (sample (1).getKeyRange(), juce::Range<int> (40, 45));

    sample (0).setKeyRange ({ 50, 52 });
    overlay (0).handleMenuResult (KeyRangeOverlay::useFullKeyboardRange);
    // Full means the layer's 36-60 and not 0-127; velocity has no such limit.
    EXPECT_EQ (sample (0).getKeyRange(), juce::Range<int> (36, 60));

    overlay (1).handleMenuResult (KeyRangeOverlay::useFullVelocityRange);
    EXPECT_EQ (sample (1).getVelocityRange(), juce::Range<int> (0, 127));

    auto& o = overlay (1);
    window->drag (o, body (1), o, body (1) + juce::Point<int> (500, 0));
    // Far past the limit, the range stops with its end at 60 and keeps its length of 5.
    EXPECT_EQ (sample (1).getKeyRange(), juce::Range<int> (55, 60));

    // A range longer than the layer becomes the layer's range.
    window->drag (o.getRightHandle(), o.getRightHandle().getLocalBounds().getCentre(), plane(), atKey (100));
    EXPECT_EQ (sample (1).getKeyRange(), juce::Range<int> (36, 60));
}

TEST_F (KeyRangeComponentTest, MenuCommandsMapAroundTheRootAsOneUndoStepEach)
{
    addSample ("s", 60, { 40, 45 }, { 20, 40 });
    show();

    struct Case
    {
        int root, item;
        KeyRangeRanges expected;
    };
    // One octave is six keys to each side of the root and two octaves are twelve; what passes 0 or
    // 127 is cut off, not shifted. Root 3 gives -3 to 9, cut to 0-9, root 124 gives 118-130, cut
    // to 118-127, and root 5 with two octaves gives 0-17. Item 0 is what a menu returns when it is
    // dismissed, and changes nothing.
    const Case cases[] = {
        { 3, KeyRangeOverlay::expandOneOctave, { { 0, 9 }, { 20, 40 } } },
        { 124, KeyRangeOverlay::expandOneOctave, { { 118, 127 }, { 20, 40 } } },
        { 60, KeyRangeOverlay::expandTwoOctaves, { { 48, 72 }, { 20, 40 } } },
        { 5, KeyRangeOverlay::expandTwoOctaves, { { 0, 17 }, { 20, 40 } } },
        { 70, KeyRangeOverlay::mapToRootNoteOnly, { { 70, 70 }, { 20, 40 } } },
        { 70, KeyRangeOverlay::useFullKeyboardRange, { { 0, 127 }, { 20, 40 } } },
        { 70, KeyRangeOverlay::useFullVelocityRange, { { 40, 45 }, { 0, 127 } } },
        { 70, 0, { { 40, 45 }, { 20, 40 } } },
    };

    for (const auto& c : cases)
    {
        sample (0).getState().setProperty (IDs::rootNote, c.root, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();

        overlay (0).handleMenuResult (c.item);
        EXPECT_EQ (keyRangeRangesOf (sample (0)), c.expected) << c.root << " " << c.item;

        // Item 0 made no step and the history was cleared, so there this undo has nothing to take
        // back.
        undoLastTransaction();
        EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 }))
            << c.root << " " << c.item;
    }
}

TEST_F (KeyRangeComponentTest, ALassoSendsTheRectanglesItTouches)
{
    addSample ("a", 40, { 40, 45 }, { 20, 40 });
    addSample ("b", 50, { 50, 55 }, { 20, 40 });
    addSample ("c", 90, { 90, 95 }, { 100, 120 });
    show();

    struct Case
    {
        const char* name;
        juce::Point<int> from, to;
        juce::ModifierKeys keys;
        std::vector<int> expected;
        bool additive;
    };
    // Touching is enough: the lasso over two ends at y = 194 (velocity 30), while both rectangles
    // reach down to 214. A press without movement still reports a lasso, an empty one, and Shift
    // or Ctrl marks the report as an addition.
    const Case cases[] = {
        { "empty space", atKey (10, 120), atKey (20, 100), {}, {}, false },
        { "no movement", atKey (10, 120), atKey (10, 120), {}, {}, false },
        { "over two", atKey (30, 50), atKey (60, 30), {}, { 0, 1 }, false },
        { "backwards with shift",
          atKey (100, 110),
          atKey (30, 30),
          juce::ModifierKeys::shiftModifier,
          { 0, 1, 2 },
          true },
        { "ctrl over one", atKey (85, 127), atKey (100, 110), juce::ModifierKeys::ctrlModifier, { 2 }, true },
    };

    for (const auto& c : cases)
    {
        listener.lassos.clear();
        listener.lassoAdds.clear();
        window->drag (plane(), c.from, plane(), c.to, juce::ModifierKeys::leftButtonModifier, c.keys);

        ASSERT_EQ (listener.lassos.size(), 1u) << c.name;
        EXPECT_EQ (listener.lassos[0], c.expected) << c.name;
        EXPECT_EQ (listener.lassoAdds[0], c.additive) << c.name;
        EXPECT_FALSE (map->getGestures().isLassoActive());
    }
    EXPECT_TRUE (listener.clicks.empty());
}

TEST_F (KeyRangeComponentTest, PanAndWheelScrollOnlyWithinTheZoomedPlane)
{
    show();
    auto& view = *map;
    auto& viewport = view.getViewport();

    view.setZoom (4.0f);
    EXPECT_EQ (plane().getWidth(), 762 * 4);
    // The plane is 3048 pixels wide and the view 762, so the view's left edge can go to 2286 at
    // most.
    const int maxX = 762 * 3;

    viewport.setViewPosition (1000, 0);
    window->drag (plane(), { 1300, 100 }, plane(), { 1200, 100 }, juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ (viewport.getViewPositionX(), 1100);
    EXPECT_FALSE (view.getGestures().isPanning());

    // With the view at 1100 this runs from 200 to 1200 in the window, which is only 762 wide, so
    // the pan goes on outside it.
    window->drag (plane(), { 1300, 100 }, plane(), { 2300, 100 }, juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ (viewport.getViewPositionX(), 100);

    // A wheel step of -0.5 moves 130 pixels to the right; it stops at the ends.
    struct Step
    {
        float dx, dy;
        int expected;
    };
    viewport.setViewPosition (1000, 0);
    // Each step starts where the one before ended. Both deltas add up: 0.25 and 0.25 move 130
    // pixels back, from 1130 to 1000. A delta of 0.001 is worth 0.26 pixels and moves nothing, and
    // 40 in either direction runs into an end.
    for (const auto& s : { Step{ 0.0f, -0.5f, 1130 }, Step{ 0.25f, 0.25f, 1000 }, Step{ 0.0f, 0.001f, 1000 },
                           Step{ 0.0f, -40.0f, maxX }, Step{ 0.0f, 40.0f, 0 } })
    {
        // Measured from the view's left edge, so the point stays inside the visible part wherever
        // the view has scrolled.
        window->wheel (plane(), { viewport.getViewPositionX() + 100, 100 }, s.dx, s.dy, {});
        EXPECT_EQ (viewport.getViewPositionX(), s.expected) << s.dx << " " << s.dy;
    }
    EXPECT_FLOAT_EQ (view.getZoom(), 4.0f);
}

TEST_F (KeyRangeComponentTest, CtrlWheelZoomCentresOnTheRootThenKeepsTheCentreWithinItsLimits)
{
    addSample ("s", 67, { 66, 68 }, { 0, 127 });
    show();
    auto& view = *map;
    auto& viewport = view.getViewport();
    view.setSelectedSample (0);

    const auto centreOf = [&] { return viewport.getViewPositionX() + viewport.getViewWidth() / 2; };
    const auto rootCentre = [&]
    {
        const auto column = view.getKeyXRange (67);
        // getKeyXRange gives the column at zoom 1, so it is scaled to the plane's present width.
        return juce::roundToInt ((column.getStart() + column.getEnd()) * 0.5f * view.getZoom());
    };

    window->wheel (plane(), { 300, 100 }, 0.0f, 1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ (view.getZoom(), 1.15f);
    EXPECT_NEAR (centreOf(), rootCentre(), 1);

    for (int i = 0; i < 3; ++i)
    {
        // Compared as a share of the plane's width, since the same spot moves in pixels as the
        // plane grows. The pointer sits 10 pixels from the left edge, so zooming around the
        // pointer would shift the centre and fail here.
        const double fraction = (double) centreOf() / plane().getWidth();
        window->wheel (plane(), { viewport.getViewPositionX() + 10, 100 }, 0.0f, 1.0f,
                       juce::ModifierKeys::ctrlModifier);
        EXPECT_NEAR ((double) centreOf() / plane().getWidth(), fraction, 0.002);
    }

    // Four steps so far give about 1.75; forty more would go far past 8, so the limit has to hold.
    for (int i = 0; i < 40; ++i)
        window->wheel (plane(), { viewport.getViewPositionX() + 10, 100 }, 0.0f, 1.0f,
                       juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ (view.getZoom(), 8.0f);

    for (int i = 0; i < 60; ++i)
        window->wheel (plane(), { viewport.getViewPositionX() + 10, 100 }, 0.0f, -1.0f,
                       juce::ModifierKeys::ctrlModifier);
    EXPECT_FLOAT_EQ (view.getZoom(), 0.35f);
    // At 0.35 the plane is about 267 pixels wide, less than the view, so there is nothing to
    // scroll.
    EXPECT_EQ (viewport.getViewPositionX(), 0);

    // Without a selection the first step away from 1 centres on key 60.
    view.clearSelection();
    // Back to 1 first, so that the next call is a step away from 1.
    view.setZoom (1.0f);
    view.setZoom (2.0f);
    const auto column = view.getKeyXRange (60);
    EXPECT_NEAR (centreOf(), juce::roundToInt ((column.getStart() + column.getEnd()) * 0.5f * 2.0f), 1);
}

TEST_F (KeyRangeComponentTest, TheKeyboardHighlightsTheSelectedRootAndARightClickedKeySetsIt)
{
    addSample ("s", 62, { 60, 64 }, { 0, 127 });
    addSample ("t", 70, { 70, 72 }, { 0, 127 });
    show();
    auto& view = *map;
    auto& keys = view.getKeyboard();

    const auto pixelOf = [&] (int note)
    {
        const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
        const auto key = keys.getRectangleForKey (note);
        // The pixel is near the lower edge, at the middle of the key. The notes asked for, 62, 64,
        // 65 and 67, are all white keys, so one plain colour serves to compare them.
        return image.getPixelAt (juce::roundToInt (key.getCentreX()), keys.getHeight() - 12);
    };
    // The pointer resting on a key could change its colour, so it is moved off the keyboard before
    // pixels are read.
    const auto park = [&] { window->mouse (plane(), { 5, 5 }, {}); };
    park();
    // 67 is never a root in this test, so its pixel is the plain colour to compare with.
    const auto plainWhite = pixelOf (67);

    EXPECT_EQ (keys.getHighlightedNote(), -1);
    EXPECT_EQ (pixelOf (62), plainWhite);

    view.setSelectedSample (0);
    EXPECT_EQ (keys.getHighlightedNote(), 62);
    EXPECT_TRUE (overlay (0).isSelected());
    EXPECT_FALSE (overlay (1).isSelected());
    EXPECT_NE (pixelOf (62), plainWhite);
    EXPECT_EQ (pixelOf (64), plainWhite);

    // A right-click on a key sets the selected sample's root as one step and moves the highlight.
    const auto onKey = [&] (int note)
    {
        return juce::Point<int> (juce::roundToInt (keys.getRectangleForKey (note).getCentreX()),
                                 keys.getHeight() - 12);
    };
    window->mouse (keys, onKey (65), juce::ModifierKeys::rightButtonModifier);
    window->mouse (keys, onKey (65), {});
    park();
    EXPECT_EQ (sample (0).getRootNote(), 65);
    EXPECT_EQ (sample (1).getRootNote(), 70);
    EXPECT_EQ (keys.getHighlightedNote(), 65);
    EXPECT_NE (pixelOf (65), plainWhite);
    EXPECT_EQ (pixelOf (62), plainWhite);
    undoLastTransaction();
    EXPECT_EQ (sample (0).getRootNote(), 62);
    EXPECT_EQ (keys.getHighlightedNote(), 62);

    view.setSelectedSamples ({ 1, 0 });
    // The first sample in the list counts, not the lowest index: sample 1 has root 70.
    EXPECT_EQ (keys.getHighlightedNote(), 70);
    EXPECT_TRUE (overlay (0).isSelected() && overlay (1).isSelected());

    // Without a selection a right-click changes nothing.
    view.clearSelection();
    EXPECT_EQ (keys.getHighlightedNote(), -1);
    window->mouse (keys, onKey (50), juce::ModifierKeys::rightButtonModifier);
    window->mouse (keys, onKey (50), {});
    EXPECT_EQ (sample (0).getRootNote(), 62);
    EXPECT_EQ (sample (1).getRootNote(), 70);
}

TEST_F (KeyRangeComponentTest, RefreshFollowsTheLayerAndTheViewLeavesThePresetWhenDestroyed)
{
    addSample ("a", 40, { 40, 45 }, { 0, 127 });
    auto& view = show();
    view.setSelectedSamples ({ 0 });

    addSample ("b", 50, { 50, 55 }, { 0, 127 });
    view.refreshOverlays();
    ASSERT_EQ (view.getNumOverlays(), 2);
    EXPECT_TRUE (overlay (0).isSelected());
    EXPECT_FALSE (overlay (1).isSelected());

    view.setLayerIndex (5);
    view.refreshOverlays();
    EXPECT_EQ (view.getNumOverlays(), 0);

    // The same order as in TearDown, which then finds window and map null and has nothing left to
    // do for them.
    window = nullptr;
    map->removeListener (&listener);
    map = nullptr;
    sample (0).setKeyRange ({ 10, 20 }); // would reach a destroyed view if it stayed registered
    sample (0).setRootNote (12);
    EXPECT_EQ (sample (0).getKeyRange(), juce::Range<int> (10, 20));
}

TEST_F (KeyRangeComponentTest, ARefreshKeepsTheRectanglesOfUnchangedSamplesAndRemakesTheRest)
{
    addSample ("a", 40, { 40, 45 }, { 0, 127 });
    addSample ("b", 50, { 50, 55 }, { 0, 127 });
    addSample ("c", 60, { 60, 65 }, { 0, 127 });
    auto& view = show();
    const std::vector<KeyRangeOverlay*> shown{ &overlay (0), &overlay (1), &overlay (2) };
    const auto boundsOfC = overlay (2).getBounds();

    view.refreshOverlays();
    ASSERT_EQ (view.getNumOverlays(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (&overlay (i), shown[(size_t) i]) << i;
    EXPECT_EQ (overlay (2).getBounds(), boundsOfC);

    // b leaves: a keeps its rectangle, c's position now shows another sample, so it is remade
    // in b's place among the plane's children; the plane holds only the shown rectangles.
    layer().removeSample (1);
    view.refreshOverlays();
    ASSERT_EQ (view.getNumOverlays(), 2);
    // Only addresses are compared; from here shown[1] and shown[2] may point to rectangles that no
    // longer exist and must not be dereferenced.
    EXPECT_EQ (&overlay (0), shown[0]);
    EXPECT_EQ (overlay (1).getSample(), &sample (1));
    EXPECT_EQ (overlay (1).getBounds(), boundsOfC);
    EXPECT_TRUE (overlay (1).isVisible());
    EXPECT_EQ (plane().getNumChildComponents(), 2);
    EXPECT_EQ (plane().getIndexOfChildComponent (&overlay (1)), 1);

    // An edit made behind the view's back shows after a refresh on the kept rectangle.
    sample (0).getState().setProperty (IDs::keyEnd, 47, nullptr);
    sample (0).getState().setProperty (IDs::velStart, 64, nullptr);
    view.refreshOverlays();
    EXPECT_EQ (&overlay (0), shown[0]);
    // The rectangle caches its ranges, so a kept one has to read them again on refresh.
    EXPECT_EQ (overlay (0).getCachedKeyRange(), juce::Range<int> (40, 47));
    EXPECT_EQ (overlay (0).getCachedVelocityRange(), juce::Range<int> (64, 127));
    EXPECT_EQ (overlay (0).getBounds(),
               KeyRangeGeometry::getRangeBounds (view.getKeyboard(), { 40, 47 }, { 64, 127 },
                                                 view.getViewport().getHeight(), view.getZoom()));

    // A new sample adds one rectangle and keeps the others.
    const auto* second = &overlay (1);
    addSample ("d", 70, { 70, 72 }, { 0, 127 });
    view.refreshOverlays();
    ASSERT_EQ (view.getNumOverlays(), 3);
    EXPECT_EQ (&overlay (0), shown[0]);
    EXPECT_EQ (&overlay (1), second);
    EXPECT_EQ (overlay (2).getSample(), &sample (2));
    EXPECT_TRUE (overlay (2).isShowing());
}

//==============================================================================
namespace
{
/** The mapping page over a layer of three samples, with the map inside it. */
class KeyRangeOnThePage : public KeyRangeComponentTest
{
protected:
    // show() is not used here, so map stays null: tests on the page reach the map through
    // getKeyRange(), not through overlay() or plane().
    MappingEditor& makePage()
    {
        page = std::make_unique<MappingEditor> (*instrument, keyboardState);
        page->setDialogs (&dialogs);
        page->playSamplePreview = [] (const juce::File&) {};
        page->stopSamplePreview = [] {};
        window = std::make_unique<KeyRangeTestWindow> (*page, juce::Rectangle<int> (0, 0, 1200, 800));
        page->selectLayer (0);
        TestSupport::pumpMessages (50);
        KUndoManager::getInstance()->clearUndoHistory();
        return *page;
    }

    void TearDown() override
    {
        // The page was built on the instrument, which the base destroys, so the page and the
        // window around it go first.
        window = nullptr;
        page = nullptr;
        KeyRangeComponentTest::TearDown();
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MappingEditor> page;
};
} // namespace

TEST_F (KeyRangeOnThePage, AMultiSelectionMovesTogetherAsOneUndoStep)
{
    addSample ("a", 40, { 40, 45 }, { 20, 40 });
    addSample ("b", 50, { 50, 52 }, { 60, 80 });
    addSample ("c", 90, { 90, 95 }, { 0, 127 });
    auto& editor = makePage();
    auto& keyMap = editor.getKeyRange();
    ASSERT_EQ (keyMap.getNumOverlays(), 3);

    auto& second = *keyMap.getOverlay (1);
    const auto centre = [] (juce::Component& c) { return c.getLocalBounds().getCentre(); };
    // Widened by 4 pixels, the lasso starts on empty plane; a press on a rectangle would start
    // moving it instead.
    const auto both = keyMap.getOverlay (0)->getBounds().getUnion (second.getBounds()).expanded (4);
    window->drag (keyMap.getContent(), both.getTopLeft(), keyMap.getContent(), both.getBottomRight());
    ASSERT_EQ (keyMap.getSelectedSamples(), std::vector<int> ({ 0, 1 }));
    KUndoManager::getInstance()->clearUndoHistory();

    // A plain press on a member keeps the selection, so both move by the same deltas.
    const int up = juce::roundToInt (20.0f * (float) keyMap.getViewport().getHeight() / 127.0f);
    // The page gives the map a height of its own, so the pixels for 20 velocities are worked out
    // from the viewport and not taken as 40.
    window->drag (second, centre (second), second, centre (second) + juce::Point<int> (80, -up));

    const auto a = keyRangeRangesOf (sample (0));
    const auto b = keyRangeRangesOf (sample (1));
    EXPECT_EQ (keyMap.getSelectedSamples(), std::vector<int> ({ 0, 1 }));
    EXPECT_GT (a.first.getStart(), 40);
    EXPECT_EQ (a.first.getStart() - 40, b.first.getStart() - 50);
    EXPECT_EQ (a.first.getLength(), 5);
    EXPECT_EQ (b.first.getLength(), 2);
    EXPECT_EQ (a.second.getStart() - 20, b.second.getStart() - 60);
    EXPECT_GT (a.second.getStart(), 20);
    EXPECT_EQ (a.second.getLength(), 20);
    EXPECT_EQ (keyRangeRangesOf (sample (2)), KeyRangeRanges ({ 90, 95 }, { 0, 127 }));

    undoLastTransaction();
    EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 }));
    EXPECT_EQ (keyRangeRangesOf (sample (1)), KeyRangeRanges ({ 50, 52 }, { 60, 80 }));

    // A click on a member that moves nothing narrows the selection to it.
    ASSERT_EQ (keyMap.getSelectedSamples(), std::vector<int> ({ 0, 1 }));
    auto& member = *keyMap.getOverlay (1);
    // Press, four moves to the same point and release: the narrowing waits for the release, as a
    // press alone keeps the selection.
    window->drag (member, centre (member), member, centre (member));
    EXPECT_EQ (keyMap.getSelectedSamples(), std::vector<int> ({ 1 }));
    EXPECT_EQ (keyRangeRangesOf (sample (1)), KeyRangeRanges ({ 50, 52 }, { 60, 80 }));
}

TEST_F (KeyRangeComponentTest, SpaceTurnsTheLeftButtonIntoPanning)
{
    addSample ("a", 40, { 40, 45 }, { 20, 40 });
    show();
    auto& viewport = map->getViewport();
    map->setZoom (3.0f);
    viewport.setViewPosition (500, 0);

    EXPECT_FALSE (plane().keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (plane().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    window->drag (plane(), { 600, 20 }, plane(), { 560, 20 });
    EXPECT_EQ (viewport.getViewPositionX(), 540);
    EXPECT_TRUE (listener.lassos.empty());

    // Released (no key is down under the test display), the left button lassoes again.
    EXPECT_TRUE (plane().keyStateChanged (false));
    EXPECT_FALSE (map->getGestures().isSpaceHeld());
    // The second call has no change to report, so the event is left for others.
    EXPECT_FALSE (plane().keyStateChanged (false));
    window->drag (plane(), { 600, 20 }, plane(), { 560, 30 });
    EXPECT_EQ (viewport.getViewPositionX(), 540);
    EXPECT_EQ (listener.lassos.size(), 1u);
}

TEST_F (KeyRangeComponentTest, ARightClickOnARectangleSelectsItAndOpensTheMappingMenu)
{
    addSample ("a", 40, { 40, 45 }, { 20, 40 });
    show();

    window->mouse (overlay (0), body (0), juce::ModifierKeys::rightButtonModifier);
    window->mouse (overlay (0), body (0), {});
    TestSupport::pumpUntil ([&] { return listener.clicks == std::vector<int> ({ 0 }); });

    EXPECT_EQ (listener.clicks, std::vector<int> ({ 0 }));
    // True only if a menu was open, so this is also the check that one had opened.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Gives the dismissed menu's result time to arrive before the checks that nothing changed.
    TestSupport::pumpMessages (50);
    EXPECT_EQ (keyRangeRangesOf (sample (0)), KeyRangeRanges ({ 40, 45 }, { 20, 40 }));
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

TEST_F (KeyRangeComponentTest, ANameWiderThanItsRectangleStacksIntoAColumn)
{
    addSample ("a-long-sample-name", 61, { 61, 61 }, { 0, 127 });
    addSample ("wide", 70, { 70, 90 }, { 0, 127 });
    show();

    // White text shows in the narrow rectangle well below its first line.
    const auto whiteRowsBelow = [] (juce::Component& c, int fromY)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        int rows = 0;
        // Rows start below the first line of text; one pixel at each side and two at the bottom
        // are left out, so a bright outline there would not count.
        for (int y = fromY; y < image.getHeight() - 2; ++y)
            for (int x = 1; x < image.getWidth() - 1; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                {
                    ++rows;
                    break;
                }
        return rows;
    };

    // A column of letters in the one-key rectangle fills more than 20 rows below y = 30; the name
    // over 21 keys stays on its first line above that.
    EXPECT_GT (whiteRowsBelow (overlay (0), 30), 20);
    EXPECT_EQ (whiteRowsBelow (overlay (1), 30), 0);
}
