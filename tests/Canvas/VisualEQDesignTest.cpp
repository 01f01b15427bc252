/*
 * Checks a visual EQ on the canvas from three ends: its node in the GUI tree, the design component
 * with its display, and the parametric bands of a live effects processor. A test changes one end,
 * by a property, a mouse event, a menu result or preset state, and reads the result at the others.
 * Canvas and processor stand on separate trees, so a test that needs the display and the engine to
 * work together first calls attachProcessorSource. Undo steps go through the KUndoManager
 * singleton, whose history outlives a test, so the fixture clears it at both ends. The last test
 * adds a second thread that renders while bands are edited.
 */
#include "Canvas/GUIView.h"

#include "GUI/ControlTestHelpers.h"
#include "TestSupport.h"

#include <DSP/VisualEQSettings.h>
#include <Engine/EffectsProcessor.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/VisualEQState.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{
// Only frequency and gain vary. Enabled, type 0 and a Q of 1 are fixed, the same values the
// double-click test expects of a newly added band.
juce::ValueTree visualEQTestBand (double frequency, double gain)
{
    return juce::ValueTree (IDs::Band, { { IDs::enabled, true },
                                         { IDs::type, 0 },
                                         { IDs::frequency, frequency },
                                         { IDs::gain, gain },
                                         { IDs::q, 1.0 } });
}

/** A 1000 x 600 canvas over a blank project with one visual EQ added, and a live effects
    processor whose selected preset runs its visual EQ section. */
struct VisualEQDesignTest : ::testing::Test
{
    VisualEQDesignTest()
    {
        // Earlier tests may have left steps in the singleton, so it starts empty here.
        KUndoManager::getInstance()->clearUndoHistory();
        canvas = std::make_unique<GUIView> (root, nullptr);
        canvas->setSize (1000, 600);
        canvas->setVisible (true); // hit tests start at a visible canvas
        canvas->addVisualEQ (50, 40);
        // Cleared again because adding the EQ is itself an edit. Tests below rely on canUndo()
        // being false until they make their own first step.
        KUndoManager::getInstance()->clearUndoHistory();

        preset().setProperty (IDs::visualEQEnabled, true, nullptr);
        // Called for its effect on the preset, as the result is dropped. Both preset lines come
        // before updateFromState, which is where the engine takes up the state.
        getVisualEQState (preset());
        effects.prepare (48000.0, 512, 2, 2);
        effects.updateFromState();
    }

    ~VisualEQDesignTest() override
    {
        // An open menu may belong to a design, so it is dismissed while the canvas still exists.
        // The history goes last because its actions can still hold nodes of this fixture's trees.
        juce::PopupMenu::dismissAllActiveMenus();
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }
    // Looked up afresh on each call, so it gives an invalid tree once the node is removed and the
    // restored node after an undo. Tests that add further visual EQs append them, which keeps this
    // one the first match.
    juce::ValueTree node() { return gui().getChildWithName (IDs::VisualEQ); }
    juce::ValueTree preset() { return instrument.getChild (0); }
    // Dereferences the first design unchecked, so call it only while the canvas holds one. An
    // undone removal may give a different object, so a reference should not be kept across that.
    VisualEQDesign& design() { return *canvas->getDesigns().visualEQs.getFirst(); }
    Kavrino::GUI::VisualEQComponentGL& display() { return *design().getDisplay(); }
    // Returns a snapshot. A later change in the engine shows only in a new call.
    Kavrino::DSP::ParametricEQ::BandList engineBands()
    {
        return effects.getVisualEQ().getParametricBandsSnapshot();
    }

    /** Gives the node the engine's five bands as its own band list. */
    void giveNodeFiveBands()
    {
        juce::ValueTree parametric (IDs::ParametricEQ);

        // The frequencies run 100, 200 and so on to 500 Hz, so the node's band 2 starts at 300 Hz
        // while the engine's sits at 1 kHz. When a test finds the two equal after an edit, both
        // must have been written.
        for (int i = 0; i < 5; ++i)
            parametric.appendChild (visualEQTestBand (100.0 * (i + 1), 0.0), nullptr);

        node().appendChild (parametric, nullptr);
    }

    // Both points are in the design's own coordinates. With a press at 200, 100 and an offset of
    // 30, 20 the drag event sits at 230, 120 and still names 200, 100 as its press point. No mouse
    // up follows, so callers see what the drag alone has done.
    void dragDesign (juce::Point<int> pressAt, juce::Point<int> offset, juce::ModifierKeys mods = leftButton)
    {
        auto& d = design();
        d.mouseDown (mouseEvent (d, pressAt, pressAt, mods));
        d.mouseDrag (mouseEvent (d, pressAt + offset, pressAt, mods));
    }

    juce::ValueTree root = createBlankProjectRoot();
    // Must stay declared above effects, which is constructed from it; members are initialised in
    // the order of declaration.
    juce::ValueTree instrument = createDefaultInstrumentState();
    EffectsProcessor effects{ instrument };
    std::unique_ptr<GUIView> canvas;
};

// A missing property reads as 0 here, so comparing with a non-zero size also proves that the size
// was stored on the node.
juce::Rectangle<int> visualEQTestNodeBounds (const juce::ValueTree& node)
{
    return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
}
} // namespace

TEST_F (VisualEQDesignTest, LoaderBuildsOneUnnamedDesignPlacedFromItsNode)
{
    ASSERT_EQ (canvas->getDesigns().visualEQs.size(), 1);
    EXPECT_EQ (design().getNode(), node());
    EXPECT_EQ (design().getParentComponent(), canvas.get());
    EXPECT_TRUE (design().getName().isEmpty());
    EXPECT_EQ (design().getBounds(), juce::Rectangle<int> (50, 40, 400, 200));
    ASSERT_NE (design().getDisplay(), nullptr);
    EXPECT_EQ (display().getBounds(), design().getLocalBounds());
    EXPECT_EQ (canvas->getDesigns().findComponentForNode (node()), &design());

    // The add loaded the node and the tree listener saw it arrive; a further load reuses it.
    auto n = node();
    canvas->loadVisualEQ (n);
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 1);

    struct Case
    {
        juce::NamedValueSet properties;
        juce::Rectangle<int> expected;
    };

    // The second case has no properties at all and the third is below the minimum in both
    // directions, so its 40 x 30 grows to 100 x 80 while the position stays.
    const Case cases[] = {
        { { { IDs::x, 300 }, { IDs::y, 250 }, { IDs::w, 320 }, { IDs::h, 160 } }, { 300, 250, 320, 160 } },
        { {}, { 0, 0, 400, 200 } }, // the defaults
        { { { IDs::x, 10 }, { IDs::y, 20 }, { IDs::w, 40 }, { IDs::h, 30 } },
          { 10, 20, 100, 80 } }, // at least 100 x 80
    };

    for (const auto& c : cases)
    {
        juce::ValueTree extra (IDs::VisualEQ);

        for (const auto& p : c.properties)
            extra.setProperty (p.name, p.value, nullptr);

        // Nothing calls loadVisualEQ for these nodes. The append alone has to produce the design,
        // through the canvas listening to the tree.
        gui().appendChild (extra, nullptr);
        auto* loaded = dynamic_cast<VisualEQDesign*> (canvas->getDesigns().findComponentForNode (extra));
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->getBounds(), c.expected);
        // The bounds that were settled on are written back: the empty node ends up holding w 400
        // and h 200, and the small one w 100 and h 80.
        EXPECT_EQ (visualEQTestNodeBounds (extra), c.expected);
    }

    // The fixture's own design plus the three cases.
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 4);
}

TEST_F (VisualEQDesignTest, LiveModesLockTheDesignAndLetItsDisplayTakeTheClicks)
{
    // Component bounds are relative to the parent, so this centre, 250, 140, is already in the
    // canvas coordinates getComponentAt expects.
    const auto centre = design().getBounds().getCentre();

    struct Case
    {
        bool preview, test;
    };

    // The list ends as it starts, with both modes off, so the last round shows that the lock is
    // released again. The round with both modes on follows one with only test mode on, which
    // checks that they combine.
    for (const auto c : { Case{ false, false }, Case{ true, false }, Case{ false, true }, Case{ true, true },
                          Case{ false, false } })
    {
        canvas->setPreviewMode (c.preview);
        canvas->setTestMode (c.test);
        const auto live = c.preview || c.test;
        SCOPED_TRACE (juce::String ((int) c.preview) + juce::String ((int) c.test));

        EXPECT_EQ (design().isLocked(), live);
        // The display fills the design, so the same point can hit either. The casts give both arms
        // of the conditional one type.
        EXPECT_EQ (canvas->getComponentAt (centre), live ? static_cast<juce::Component*> (&display())
                                                         : static_cast<juce::Component*> (&design()));
    }

    // A design made while the canvas is live starts locked.
    canvas->setPreviewMode (true);
    // Without w and h the node takes 400 x 200 and covers 500 to 900 by 300 to 500. The point 600,
    // 400 tested below lies inside it and clear of the first design, which ends at 450, 240.
    gui().appendChild (juce::ValueTree (IDs::VisualEQ, { { IDs::x, 500 }, { IDs::y, 300 } }), nullptr);
    auto* later = canvas->getDesigns().visualEQs.getLast();
    EXPECT_TRUE (later->isLocked());
    EXPECT_EQ (canvas->getComponentAt (juce::Point<int> (600, 400)), later->getDisplay());
}

TEST_F (VisualEQDesignTest, ABandDragInPreviewMovesTheEnginesBandAndTheNodesBand)
{
    giveNodeFiveBands();
    design().attachProcessorSource (&effects);
    canvas->setPreviewMode (true);
    // The band handles the test presses come from the engine, so the display must have taken them
    // over before any mouse event.
    ASSERT_EQ (display().bands->getNumBands(), 5);

    // Band 2 sits at 1 kHz, flat; drag its handle up and to the right.
    auto& shown = display();
    // The points are found with the display's own mapping, so the test does not depend on the size
    // of the plot or its scale.
    const auto from = juce::Point<float> (shown.frequencyToX (1000.0f), shown.gainToY (0.0f));
    const auto to = juce::Point<float> (shown.frequencyToX (2000.0f), shown.gainToY (6.0f));
    shown.mouseDown (mouseEvent (shown, from, from));
    shown.mouseDrag (mouseEvent (shown, to, from));
    // The release carries no button, hence the empty modifiers.
    shown.mouseUp (mouseEvent (shown, to, from, {}));

    const auto band = engineBands()[2];
    EXPECT_NEAR (band.frequency, 2000.0f, 60.0f);
    EXPECT_NEAR (band.gain, 6.0f, 0.5f);

    const auto written = node().getChildWithName (IDs::ParametricEQ).getChild (2);
    // Compared with the engine's value and not with 2000, since the drag lands only near the
    // target. The node stores a double, which is narrowed to the engine's float before the
    // comparison.
    EXPECT_FLOAT_EQ ((float) (double) written[IDs::frequency], band.frequency);
    EXPECT_FLOAT_EQ ((float) (double) written[IDs::gain], band.gain);

    // A band the node does not hold changes the engine alone.
    node().getChildWithName (IDs::ParametricEQ).removeChild (4, nullptr);
    // A ValueTree is a handle to shared data, so a plain assignment would change along with the
    // node. The copy keeps the earlier state for the deep comparison below.
    const auto nodeBefore = node().createCopy();
    Kavrino::DSP::EQBandParameters moved;
    moved.type = 2;
    moved.frequency = 9000.0f;
    moved.gain = -4.0f;
    // The engine still has bands 0 to 4 while the node now ends at 3. Index 4 is therefore valid
    // for one side and must be skipped on the other, not appended.
    shown.onBandChanged (4, moved);
    EXPECT_FLOAT_EQ (engineBands()[4].gain, -4.0f);
    EXPECT_TRUE (node().isEquivalentTo (nodeBefore));

    // In design mode the same press selects and moves the design; the band stays.
    canvas->setPreviewMode (false);
    // The press point was measured in the display, which shares its origin with the design. Adding
    // the design's position turns it into a canvas point.
    const auto atCanvas = design().getPosition() + from.roundToInt();
    EXPECT_EQ (canvas->getComponentAt (atCanvas), &design());
    dragDesign (from.roundToInt(), { 10, 5 });
    EXPECT_EQ ((int) gui()[IDs::selectedComp], (int) node()[IDs::compIndex]);
    // The start at 50, 40 plus the offset of 10, 5.
    EXPECT_EQ (design().getPosition(), juce::Point<int> (60, 45));
    EXPECT_FLOAT_EQ (engineBands()[2].gain, band.gain);
}

TEST_F (VisualEQDesignTest, ADoubleClickAddsAClampedBandToTheEngineAndTheNode)
{
    design().attachProcessorSource (&effects);
    canvas->setPreviewMode (true);

    // Without a processor nothing is added.
    design().attachProcessorSource (nullptr);
    // The callback takes a point whose x is a frequency in Hz and whose y is a gain in dB, not a
    // pixel position.
    display().onAddBandRequested ({ 500.0f, 3.0f });
    // Not even an empty band list may appear on the node when the request is refused.
    EXPECT_FALSE (node().getChildWithName (IDs::ParametricEQ).isValid());
    design().attachProcessorSource (&effects);

    struct Case
    {
        juce::Point<float> at;
        float frequency, gain;
    };

    // Frequency is limited to 20 to 20000 Hz and gain to 24 dB either way: 5 Hz at 30 dB becomes
    // 20 Hz at 24 dB. The last case lies inside both ranges and must pass through unchanged.
    const Case cases[] = { { { 5.0f, 30.0f }, 20.0f, 24.0f },
                           { { 30000.0f, -40.0f }, 20000.0f, -24.0f },
                           { { 700.0f, 3.5f }, 700.0f, 3.5f } };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        display().onAddBandRequested (cases[i].at);

        // The engine's five bands come first; the node had none and appends.
        const auto bands = engineBands();
        // Five bands plus one for each round so far: 6 in the first round, 8 in the last. The
        // check is fatal because the next line indexes the new band.
        ASSERT_EQ (bands.size(), 6 + i);
        const auto added = bands[5 + i];
        EXPECT_TRUE (added.enabled);
        EXPECT_EQ (added.type, 0);
        EXPECT_FLOAT_EQ (added.frequency, cases[i].frequency);
        EXPECT_FLOAT_EQ (added.gain, cases[i].gain);
        EXPECT_FLOAT_EQ (added.q, 1.0f);

        const auto parametric = node().getChildWithName (IDs::ParametricEQ);
        // The node's count lags the engine's by five. In the first round the engine's band 5 is
        // the node's child 0, so an insert at the engine's index has to fall back to the end of
        // the shorter list.
        ASSERT_EQ (parametric.getNumChildren(), i + 1);
        const auto child = parametric.getChild (i);
        EXPECT_TRUE ((bool) child[IDs::enabled]);
        EXPECT_EQ ((int) child[IDs::type], 0);
        EXPECT_FLOAT_EQ ((float) (double) child[IDs::frequency], cases[i].frequency);
        EXPECT_FLOAT_EQ ((float) (double) child[IDs::gain], cases[i].gain);
        EXPECT_DOUBLE_EQ ((double) child[IDs::q], 1.0);
        // No block is processed and no message is pumped in between, so the display must show the
        // added band as soon as the request returns.
        EXPECT_EQ (display().bands->getNumBands(), 6 + i);
    }

    // A real double click on the plot adds one more, where the pointer is.
    auto& shown = display();
    const auto at = juce::Point<float> (shown.frequencyToX (3000.0f), shown.gainToY (-6.0f));
    shown.mouseDoubleClick (mouseEvent (shown, at, at));
    // Five engine bands, three from the cases and this one, which makes the new band index 8.
    ASSERT_EQ (engineBands().size(), 9);
    EXPECT_NEAR (engineBands()[8].frequency, 3000.0f, 60.0f);
    EXPECT_NEAR (engineBands()[8].gain, -6.0f, 0.5f);

    // A node that holds the engine's bands takes the new one at the engine's index.
    node().getChildWithName (IDs::ParametricEQ).removeAllChildren (nullptr);

    // Gives the node as many bands as the engine now runs, so that indices on both sides agree.
    for (int i = 0; i < 9; ++i)
        node().getChildWithName (IDs::ParametricEQ).appendChild (visualEQTestBand (100.0, 0.0), nullptr);

    // This tenth band has no partner in the engine and serves as a marker. The engine's next band
    // gets index 9, so the node's must be inserted there and push the 50 Hz band to 10; a plain
    // append would leave the marker at 9.
    node().getChildWithName (IDs::ParametricEQ).appendChild (visualEQTestBand (50.0, 1.0), nullptr);
    display().onAddBandRequested ({ 1500.0f, 2.0f });
    const auto inserted = node().getChildWithName (IDs::ParametricEQ).getChild (9);
    EXPECT_DOUBLE_EQ ((double) inserted[IDs::frequency], 1500.0);
    EXPECT_DOUBLE_EQ ((double) node().getChildWithName (IDs::ParametricEQ).getChild (10)[IDs::frequency],
                      50.0);
}

TEST_F (VisualEQDesignTest, TheDisplayFollowsTheBandsTheEngineRuns)
{
    design().attachProcessorSource (&effects);
    juce::AudioBuffer<float> buffer (2, 512);

    // What the audio thread does at its next block, then the display's next look.
    const auto engineRunsAndDisplayFollows = [&] (const char* what)
    {
        buffer.clear();
        // State edits reach the engine's bands when it runs a block, so this has to come before
        // the display is compared with it.
        effects.processBlock (buffer);
        const auto same = [&]
        {
            const auto shown = display().bands->getBandParameters(), engine = engineBands();
            // The loop below indexes both lists by the length of one, so unequal lengths must be
            // ruled out first. They do differ for a while after the preset change.
            if (shown.size() != engine.size())
                return false;
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i].frequency != engine[i].frequency || shown[i].gain != engine[i].gain ||
                    shown[i].type != engine[i].type || shown[i].q != engine[i].q ||
                    shown[i].enabled != engine[i].enabled)
                    return false;
            return true;
        };
        // The display catches up while messages are pumped, so the comparison is repeated until it
        // holds or the wait runs out.
        EXPECT_TRUE (TestSupport::pumpUntil (same, 5000)) << what;
    };

    // A band edit in the FX dock writes the preset's state through the undo manager.
    auto parametric = getOrCreateChildWithType (getVisualEQState (preset()), IDs::ParametricEQ);
    auto band = ensureBandChildren (parametric, 2);
    // Gain and frequency go into one transaction, so the single undo below takes both back.
    KUndoManager::getInstance()->beginNewTransaction();
    band.setProperty (IDs::gain, 9.0, KUndoManager::getInstance());
    band.setProperty (IDs::frequency, 2500.0, KUndoManager::getInstance());
    engineRunsAndDisplayFollows ("a dock edit");
    EXPECT_FLOAT_EQ (display().bands->getBandParameters()[2].gain, 9.0f);

    KUndoManager::getInstance()->undo();
    engineRunsAndDisplayFollows ("an undo");
    // Without this, the undo step could pass with the display and the engine both stuck on the
    // edited value.
    EXPECT_NE (display().bands->getBandParameters()[2].gain, 9.0f);

    // Another preset with a band list of its own.
    auto other = createDefaultPresetState ("Other");
    other.setProperty (IDs::visualEQEnabled, true, nullptr);
    auto otherBands = getOrCreateChildWithType (getVisualEQState (other), IDs::ParametricEQ);
    // Cleared so that the preset holds exactly the two bands added next, which is the count
    // checked at the end.
    otherBands.removeAllChildren (nullptr);
    otherBands.appendChild (visualEQTestBand (300.0, -5.0), nullptr);
    otherBands.appendChild (visualEQTestBand (4000.0, 7.0), nullptr);
    instrument.appendChild (other, nullptr);
    // The fixture's preset is child 0, so the appended one is selected with 1.
    effects.getParameters().setSelectedPresetIndex (1);
    engineRunsAndDisplayFollows ("a preset change");
    // The list has to shrink as well as change its values.
    EXPECT_EQ (display().bands->getNumBands(), 2);
}

TEST_F (VisualEQDesignTest, MenuTogglesWriteTheNodeAndReachTheDisplay)
{
    // Read before the menu calls, which take the index of the component they act on next to the
    // result.
    const auto compIndex = (int) node()[IDs::compIndex];

    struct Case
    {
        int result;
        juce::Identifier property;
        juce::var expected;
    };

    // Each toggles from the property's default on a node that lacks it.
    const Case cases[] = {
        { VisualEQDesign::toggleSpectrumResult, IDs::showSpectrum, false },
        { VisualEQDesign::toggleSpectrogramResult, IDs::showSpectrogram, true },
        { VisualEQDesign::toggleGlowResult, IDs::enableGlow, false },
        { VisualEQDesign::toggleGradientResult, IDs::enableGradient, false },
        { VisualEQDesign::graphicModeResult, IDs::displayMode, 1 },
        { VisualEQDesign::bothModesResult, IDs::displayMode, 2 },
        { VisualEQDesign::parametricModeResult, IDs::displayMode, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString());
        // Removing the property makes the toggle start from its default. An absent showSpectrum
        // counts as on, so the toggle stores false; an absent showSpectrogram counts as off and
        // becomes true.
        node().removeProperty (c.property, nullptr);
        design().handleMenuResult (c.result, compIndex);
        EXPECT_EQ (node()[c.property], c.expected);
    }

    // These are the combined effects of the loop. The mode rows ran 1, 2, 0, so parametric mode,
    // 0, is what remains.
    const auto& s = display().getSettings();
    EXPECT_FALSE (s.showSpectrum);
    EXPECT_TRUE (s.showSpectrogram);
    EXPECT_FALSE (s.enableGlow);
    EXPECT_FALSE (s.enableGradient);
    EXPECT_EQ (s.displayMode, 0);

    // OpenGL twice returns to software drawing and leaves the other settings alone (the
    // opacity edit itself shows at once).
    node().setProperty (IDs::spectrumOpacity, 0.9, nullptr);
    // A node without useOpenGL means software drawing, so the first toggle stores true and the
    // second false.
    for (const auto expected : { true, false })
    {
        design().handleMenuResult (VisualEQDesign::toggleOpenGLResult, compIndex);
        EXPECT_EQ ((bool) node()[IDs::useOpenGL], expected);
    }

    EXPECT_FALSE (display().isUsingOpenGL());
    EXPECT_FLOAT_EQ (display().getSettings().spectrumOpacity, 0.9f);

    // A colour on the node reaches the display at once; an empty one keeps the display's.
    node().setProperty (IDs::curveColor, "ff123456", nullptr);
    node().setProperty (IDs::glowColor, "", nullptr);
    EXPECT_EQ (display().getSettings().curveColour, juce::Colour (0xff123456));
    // Compared with freshly constructed settings, which hold the display's own glow colour.
    EXPECT_EQ (display().getSettings().glowColour, Kavrino::GUI::VisualEQDisplaySettings().glowColour);

    // Duplicate goes to the canvas.
    design().handleMenuResult (VisualEQDesign::duplicateResult, compIndex);
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 2);
}

TEST_F (VisualEQDesignTest, DragsMoveAndResizeDownTo100By80)
{
    // The design sits at 50, 40, 400 x 200.
    struct Case
    {
        const char* name;
        juce::Point<int> press;
        juce::Point<int> offset;
        bool shift;
        juce::Rectangle<int> expected;
    };

    // The design spans 50 to 450 across. "Move past the canvas" stops at 1000 - 400 = 600 and 600
    // - 200 = 400. The left edge stops at the old right edge, 450, and the minimum width then
    // extends from there to 550. With shift, the width drops from 400 to 200 and the 2:1 aspect
    // makes the height 100.
    const Case cases[] = {
        { "move", { 200, 100 }, { 30, 20 }, false, { 80, 60, 400, 200 } },
        { "move past the canvas", { 200, 100 }, { 900, 900 }, false, { 600, 400, 400, 200 } },
        { "corner shrinks", { 398, 198 }, { -1000, -1000 }, false, { 50, 40, 100, 80 } },
        { "corner to 50 x 50", { 398, 198 }, { -350, -150 }, false, { 50, 40, 100, 80 } },
        { "left edge past the right", { 1, 100 }, { 600, 0 }, false, { 450, 40, 100, 200 } },
        { "shift keeps the aspect", { 398, 198 }, { -200, 0 }, true, { 50, 40, 200, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case leaves the design moved or resized, so the start is restored before the next
        // press.
        design().setBoundsFromDrag ({ 50, 40, 400, 200 });
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;
        dragDesign (c.press, c.offset, mods);
        EXPECT_EQ (design().getBounds(), c.expected);
        // No mouse up was sent, so the node is kept up to date during the drag and not just at its
        // end.
        EXPECT_EQ (visualEQTestNodeBounds (node()), c.expected);
    }

    // Locked, a drag does nothing.
    canvas->setTestMode (true);
    dragDesign ({ 200, 100 }, { 30, 20 });
    // Still the bounds the last case left, 50, 40, 200 x 100.
    EXPECT_EQ (design().getBounds(), cases[std::size (cases) - 1].expected);
}

TEST_F (VisualEQDesignTest, BoundsStayInsideTheCanvasAndAtLeast100By80)
{
    struct Case
    {
        const char* name;
        juce::Point<int> canvasSize;
        juce::Rectangle<int> asked, expected;
    };

    // The size is limited first and the position then follows from it: 1200 wide becomes 1000,
    // which leaves x no room but 0. On the 80 x 60 canvas the minimum wins over the canvas, so the
    // design sits at 0, 0 and overhangs.
    const Case cases[] = {
        { "50 x 50", { 1000, 600 }, { 10, 10, 50, 50 }, { 10, 10, 100, 80 } },
        { "past the top left", { 1000, 600 }, { -30, -20, 400, 200 }, { 0, 0, 400, 200 } },
        { "past the bottom right", { 1000, 600 }, { 900, 500, 400, 200 }, { 600, 400, 400, 200 } },
        { "wider than the canvas", { 1000, 600 }, { 30, 10, 1200, 200 }, { 0, 10, 1000, 200 } },
        { "a canvas narrower than 100", { 80, 60 }, { 30, 10, 400, 200 }, { 0, 0, 100, 80 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas->setSize (c.canvasSize.x, c.canvasSize.y);
        design().setBoundsFromDrag (c.asked);
        EXPECT_EQ (design().getBounds(), c.expected);
        EXPECT_EQ (visualEQTestNodeBounds (node()), c.expected);
        // Dragging calls this for many intermediate bounds, so it must write the node without
        // leaving undo steps.
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    }
}

TEST_F (VisualEQDesignTest, EveryDisplayPropertyOfTheNodeShowsAtOnce)
{
    using Settings = Kavrino::GUI::VisualEQDisplaySettings;

    struct Case
    {
        juce::Identifier property;
        juce::var value;
        // Reads the one field the property maps to, so a row states both the edit and where it has
        // to arrive.
        std::function<bool (const Settings&)> shows;
    };

    // Each value differs from the display's default, which the loop asserts before the edit. The
    // opacities can be compared exactly because narrowing the stored double 0.1 gives the same
    // float as 0.1f.
    const Case cases[] = {
        { IDs::displayMode, 2, [] (const Settings& s) { return s.displayMode == 2; } },
        { IDs::showSpectrum, false, [] (const Settings& s) { return ! s.showSpectrum; } },
        { IDs::showPreEQ, true, [] (const Settings& s) { return s.showPreEQ; } },
        { IDs::showPostEQ, false, [] (const Settings& s) { return ! s.showPostEQ; } },
        { IDs::spectrumOpacity, 0.1, [] (const Settings& s) { return s.spectrumOpacity == 0.1f; } },
        { IDs::showSpectrogram, true, [] (const Settings& s) { return s.showSpectrogram; } },
        { IDs::spectrogramOpacity, 0.8, [] (const Settings& s) { return s.spectrogramOpacity == 0.8f; } },
        { IDs::enableGlow, false, [] (const Settings& s) { return ! s.enableGlow; } },
        { IDs::glowIntensity, 0.25, [] (const Settings& s) { return s.glowIntensity == 0.25f; } },
        { IDs::enableGradient, false, [] (const Settings& s) { return ! s.enableGradient; } },
        { IDs::gradientOpacity, 0.7, [] (const Settings& s) { return s.gradientOpacity == 0.7f; } },
        { IDs::enableAnimations, false, [] (const Settings& s) { return ! s.enableAnimations; } },
        { IDs::animationSpeed, 3.0, [] (const Settings& s) { return s.animationSpeed == 3.0f; } },
        { IDs::backgroundColor, "ff010203",
          [] (const Settings& s) { return s.backgroundColour == juce::Colour (0xff010203); } },
        { IDs::curveColor, "ff040506",
          [] (const Settings& s) { return s.curveColour == juce::Colour (0xff040506); } },
        { IDs::glowColor, "80070809",
          [] (const Settings& s) { return s.glowColour == juce::Colour (0x80070809); } },
        { IDs::spectrumColor, "ff0a0b0c",
          [] (const Settings& s) { return s.spectrumColour == juce::Colour (0xff0a0b0c); } },
    };

    auto* undo = KUndoManager::getInstance();

    // Each edit as the inspector makes it, through the undo manager; undone, the default is back.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString());
        const auto before = display().getSettings();
        // If the value already showed, the check after the edit would prove nothing.
        ASSERT_FALSE (c.shows (before));

        // A transaction for each row keeps the undo below to this one property.
        undo->beginNewTransaction();
        node().setProperty (c.property, c.value, undo);
        EXPECT_TRUE (c.shows (display().getSettings()));

        ASSERT_TRUE (undo->undo());
        EXPECT_FALSE (c.shows (display().getSettings()));
    }

    // An emptied colour gives the display's own back, as the undone picks above did.
    node().setProperty (IDs::curveColor, "ff123456", nullptr);
    node().setProperty (IDs::curveColor, "", nullptr);
    EXPECT_EQ (display().getSettings().curveColour, Settings().curveColour);

    // Settings the node does not hold keep the display's own values through every edit.
    auto own = display().getSettings();
    own.gridColour = juce::Colour (0xff332211);
    own.maxGain = 12.0f;
    display().setSettings (own);
    // An unrelated edit makes the display take its settings from the node again. Starting from
    // fresh defaults at that point, and not from the current settings, would lose the grid colour
    // and the gain limit set above.
    node().setProperty (IDs::enableGlow, false, nullptr);
    EXPECT_EQ (display().getSettings().gridColour, juce::Colour (0xff332211));
    EXPECT_EQ (display().getSettings().maxGain, 12.0f);
}

TEST_F (VisualEQDesignTest, AUseOpenGLEditSwitchesTheDisplayAtOnce)
{
    // An OpenGL context needs a native window to attach to, which the canvas gets only on the
    // desktop.
    canvas->addToDesktop (0);
    auto* undo = KUndoManager::getInstance();
    const auto withOpenGL = Kavrino::GUI::VisualEQComponentGL::isOpenGLAvailable();
    ASSERT_FALSE (display().isUsingOpenGL());

    undo->beginNewTransaction();
    node().setProperty (IDs::useOpenGL, true, undo);
    // On a machine without OpenGL the property is still true, but the display has to stay with
    // software drawing.
    EXPECT_EQ (display().isUsingOpenGL(), withOpenGL);

    if (withOpenGL)
    {
        // Frames come from the renderer in its own time, so messages are pumped until the first
        // one is counted.
        TestSupport::pumpUntil ([this] { return display().getRenderer().getNumFramesRendered() > 0; });
        EXPECT_GT (display().getRenderer().getNumFramesRendered(), 0);
    }

    // Undone, the display draws in software again; redone, through OpenGL.
    ASSERT_TRUE (undo->undo());
    EXPECT_FALSE (display().isUsingOpenGL());
    ASSERT_TRUE (undo->redo());
    EXPECT_EQ (display().isUsingOpenGL(), withOpenGL);

    // A removed property means the default, software.
    node().removeProperty (IDs::useOpenGL, nullptr);
    EXPECT_FALSE (display().isUsingOpenGL());
    // Taken off the desktop here, since the fixture's destructor deletes the canvas without doing
    // so.
    canvas->removeFromDesktop();
}

TEST_F (VisualEQDesignTest, RemoveIsOneUndoStep)
{
    // Read now, as the node is gone after the removal.
    const auto compIndex = (int) node()[IDs::compIndex];
    auto* undo = KUndoManager::getInstance();
    ASSERT_FALSE (undo->canUndo());

    design().handleMenuResult (VisualEQDesign::removeResult, compIndex);
    EXPECT_FALSE (node().isValid());
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 0);
    EXPECT_EQ (undo->getUndoDescription(), "Remove Visual EQ");

    ASSERT_TRUE (undo->undo());
    EXPECT_TRUE (node().isValid());
    // Restoring the node has to bring back its design too, through the same tree listener that
    // built the first one.
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 1);
    // One undo emptied the history, so the removal was recorded as a single step.
    EXPECT_FALSE (undo->canUndo());

    // Dropping the designs for a clear keeps the visual EQs.
    canvas->addKnob (600, 400);
    // The knob shows that designs are really dropped here, while the visual EQ beside it stays.
    canvas->getDesigns().clearAllButVisualEQsAndPanelSwitchers();
    EXPECT_EQ (canvas->getDesigns().visualEQs.size(), 1);
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 0);
}

// The engine renders on its own thread while the designer drags and adds bands with the spectrum
// and (where the display has GLX) OpenGL on: every hand-over must hold up.
TEST_F (VisualEQDesignTest, BandEditsWhileTheEngineRendersHoldUp)
{
    giveNodeFiveBands();
    design().attachProcessorSource (&effects);
    canvas->setPreviewMode (true);
    canvas->addToDesktop (0);
    node().setProperty (IDs::showSpectrum, true, nullptr);
    node().setProperty (IDs::showSpectrogram, true, nullptr);

    const bool withOpenGL = Kavrino::GUI::VisualEQComponentGL::isOpenGLAvailable();
    if (withOpenGL)
        display().setUseOpenGL (true);

    // Both atomics are used by the audio thread and so must outlive it. Between its start and the
    // join there are only non-fatal checks: an early return would destroy a joinable std::thread,
    // which terminates the program.
    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [this, &running, &blocks]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::Random random (7);

            while (running.load())
            {
                // Noise between -0.25 and 0.25, so the analyser has a signal to draw. The fixed
                // seed makes the samples the same in each run.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

                effects.processBlock (buffer);
                ++blocks;
            }
        });

    // A generator apart from the audio thread's, as juce::Random must not be shared between
    // threads without a lock.
    juce::Random random (11);

    for (int i = 0; i < 300; ++i)
    {
        // Types run from 0 to 3, frequencies from 20 to 20000 Hz and gains from -24 to 24 dB. The
        // band index below stays within 0 to 4, which both the engine and the node hold from the
        // start.
        Kavrino::DSP::EQBandParameters parameters;
        parameters.type = random.nextInt (4);
        parameters.frequency = 20.0f + random.nextFloat() * 19980.0f;
        parameters.gain = random.nextFloat() * 48.0f - 24.0f;
        display().onBandChanged (random.nextInt (5), parameters);

        // True for i = 0, 25 and so on to 275, which is 12 additions and the 12 in the counts
        // below. Their frequencies rise from 100 to 13850 Hz, so none is clamped.
        if (i % 25 == 0)
            display().onAddBandRequested ({ 100.0f + 50.0f * (float) i, 2.0f });

        // Lets timers, repaints and asynchronous updates run in the middle of the edits and not
        // just after them.
        if (i % 10 == 0)
            TestSupport::pumpMessages (5);
    }

    // The engine and the display's renderer run on threads of their own: a busy machine may need a while.
    TestSupport::pumpUntil (
        [&]
        {
            return blocks.load() > 0 && engineBands().size() == 5 + 12 &&
                   node().getChildWithName (IDs::ParametricEQ).getNumChildren() == 5 + 12 &&
                   (! withOpenGL || display().getRenderer().getNumFramesRendered() > 0);
        });
    // The flag ends the loop after the current block, and the join makes sure no block is running
    // when the counts are read and the fixture is torn down.
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (engineBands().size(), 5 + 12);
    EXPECT_EQ (node().getChildWithName (IDs::ParametricEQ).getNumChildren(), 5 + 12);

    if (withOpenGL)
    {
        EXPECT_GT (display().getRenderer().getNumFramesRendered(), 0);
    }

    // OpenGL is switched off while the window it draws into still exists.
    display().setUseOpenGL (false);
    canvas->removeFromDesktop();
}
