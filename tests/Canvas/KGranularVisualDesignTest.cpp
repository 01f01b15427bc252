/*
 * Tests the granular design in two settings. Alone in a plain parent, it is fed nodes and mouse
 * events directly, which shows how it reads its values, reacts to its menu, moves and resizes, and
 * locks. On a GUIView over a blank project, the tests add nodes to the tree and look at the
 * designs the canvas builds for them, including their callbacks, their lock state and removal with
 * undo. In both settings the node is the shared state: property writes reach the design, and drags
 * are checked by reading the node back.
 */
#include "Canvas/KGranularVisualDesign.h"
#include "Canvas/GUIView.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include "../GUI/ControlTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
// Sets just the index and the bounds; everything the display shows then comes from the design's
// defaults.
juce::ValueTree granularTestNode (int compIndex, int x, int y, int w, int h)
{
    juce::ValueTree node (IDs::GranularVisual);
    node.setProperty (IDs::compIndex, compIndex, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
    return node;
}

struct GranularDuplicateRecorder : KGranularVisualDesign::Listener
{
    void duplicateGranularVisual (int compIndex) override { duplicates.push_back (compIndex); }
    std::vector<int> duplicates;
};

using GranularMenuRecording = MenuRecording<KGranularVisualDesign>;

/** A granular design alone in an 800 x 600 parent, its node under a GUI node. */
class GranularDesignAlone : public ::testing::Test
{
protected:
    // The size of the parent matters to the drag tests, which expect moves and resizes to stop at
    // 800 x 600.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        parent.setSize (800, 600);
    }

    // The node goes under gui before the design exists, because a press stores the selection on
    // the node's parent. A further call replaces the design, so a reference from an earlier call
    // is no longer valid after it.
    GranularMenuRecording& make (juce::ValueTree node)
    {
        gui.appendChild (node, nullptr);
        design = std::make_unique<GranularMenuRecording> (node);
        parent.addAndMakeVisible (*design);
        return *design;
    }

    juce::Rectangle<int> nodeBounds (const juce::ValueTree& node) const
    {
        return { (int) node[IDs::x], (int) node[IDs::y], (int) node[IDs::w], (int) node[IDs::h] };
    }

    // Declared before the design, so the parent and the tree are still there when the design is
    // destroyed.
    juce::Component parent;
    juce::ValueTree gui{ IDs::GUI };
    std::unique_ptr<GranularMenuRecording> design;
};

/** A canvas over a blank project. */
class GranularOnCanvas : public ::testing::Test
{
protected:
    // Also called by hand to get a fresh canvas in the middle of a test, so everything a test
    // relies on is created anew here.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        project = createBlankProjectRoot();
        gui = project.getChildWithName (IDs::GUI);
        canvas = std::make_unique<GUIView> (project, &keyboardState);
        canvas->setSize (800, 600);
    }

    void TearDown() override
    {
        // The canvas goes before the history is cleared, so steps recorded while it is taken down
        // are dropped too. Running this twice does no harm, as resetting an empty pointer does
        // nothing.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // The canvas is already listening to the tree, so appending the node is enough to have its
    // design built by the time this returns.
    juce::ValueTree addNode (juce::ValueTree node)
    {
        gui.appendChild (node, nullptr);
        return node;
    }

    int countGranularNodes() const
    {
        int count = 0;

        for (const auto& child : gui)
            count += child.hasType (IDs::GranularVisual) ? 1 : 0;

        return count;
    }

    // The canvas is given the address of this object, which is therefore declared first and
    // destroyed last.
    juce::MidiKeyboardState keyboardState;
    juce::ValueTree project, gui;
    std::unique_ptr<GUIView> canvas;
};
} // namespace

//==============================================================================
TEST_F (GranularDesignAlone, ReadsTheNodeThroughTheValueReader)
{
    juce::ValueTree bare (IDs::GranularVisual);
    auto& d = make (bare);
    // A reference to the display's own state, so the checks below see each later change without
    // asking again.
    const auto& s = d.getDisplay().getState();

    // The design's own defaults, which differ from the display's in density.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 360, 180));
    EXPECT_EQ (d.getDisplay().getBounds(), d.getLocalBounds());
    EXPECT_EQ (s.density, 42.0f);
    EXPECT_EQ (s.mix, 54.0f);
    EXPECT_EQ (s.spread, 50.0f);
    EXPECT_EQ (s.primaryColour.getARGB(), 0xff24d9ffu);
    EXPECT_EQ (s.secondaryColour.getARGB(), 0xffff4dffu);

    // Each write reaches the display at once through the node. The direction 2.5 becomes 2, the
    // size of 2000 is limited to 640, and a new width resizes both the design and the display
    // inside it.
    bare.setProperty (IDs::granularDirection, 2.5, nullptr);
    bare.setProperty (IDs::granularSizeMs, 2000, nullptr);
    bare.setProperty (IDs::primaryColour, "ff102030", nullptr);
    bare.setProperty (IDs::w, 200, nullptr);
    EXPECT_EQ (s.direction, 2);
    EXPECT_EQ (s.grainSizeMs, 640.0f);
    EXPECT_EQ (s.primaryColour.getARGB(), 0xff102030u);
    EXPECT_EQ (d.getWidth(), 200);
    EXPECT_EQ (d.getDisplay().getWidth(), 200);

    std::vector<juce::String> asked;
    // Setting a reader makes the design read all its values again immediately: twelve questions in
    // one pass. The reader gets the node's value along with the name and may return it unchanged,
    // as it does here for all but the mix.
    d.setValueReader (
        [&asked] (const juce::String& name, float value)
        {
            asked.push_back (name);
            return name == "granularMix" ? 7.0f : value;
        });
    EXPECT_EQ (s.mix, 7.0f);
    EXPECT_EQ (s.grainSizeMs, 640.0f);
    EXPECT_EQ (asked.size(), 12u);
    EXPECT_TRUE (d.isTimerRunning());
    // The display covers the whole design, so it has to let the mouse through for the design to be
    // moved and selected.
    EXPECT_FALSE (takesClicks (d.getDisplay()));
}

TEST_F (GranularDesignAlone, DirectionIsRoundedToAWholeNumberAndClamped)
{
    juce::ValueTree node (IDs::GranularVisual);
    auto& d = make (node);
    const auto& s = d.getDisplay().getState();

    // The defaults the design shows for a bare node.
    EXPECT_EQ (s.grainSizeMs, 120.0f);
    EXPECT_EQ (s.texture, 62.0f);
    EXPECT_EQ (s.motionRate, 0.35f);
    EXPECT_EQ (s.direction, 0);

    struct Case
    {
        juce::var stored;
        int shown;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 1.5 gives 2 and 0.5 gives 0. The result is
    // then kept within 0 to 3, so 3.5 rounds to 4 and ends at 3. Values far outside the range of
    // an int, such as 1.0e30, must end at the limits too, and a value that is not a number gives
    // 0.
    const Case cases[] = {
        { 2.5, 2 },     { 3.5, 3 },  { -1.0, 0 },
        { 1.0, 1 },     { 0.9, 1 },  { 7.0, 3 },
        { 1.5, 2 },     { 0.5, 0 },  { 2.4, 2 },
        { 2.6, 3 },     { -0.4, 0 }, { 1.0e30, 3 },
        { -1.0e30, 0 }, { "2", 2 },  { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        node.setProperty (IDs::granularDirection, c.stored, nullptr);
        EXPECT_EQ (s.direction, c.shown) << c.stored.toString();
    }

    // A value source's answer goes through the same rule and leaves the node alone.
    node.setProperty (IDs::granularDirection, 0.0, nullptr);
    d.setValueReader ([] (const juce::String& name, float value)
                      { return name == "granularDirection" ? 3.5f : value; });
    // The reader's 3.5 rounds to 4 and is limited to 3, while the node keeps its 0.
    EXPECT_EQ (s.direction, 3);
    EXPECT_EQ ((double) node[IDs::granularDirection], 0.0);
}

TEST_F (GranularDesignAlone, MenuDuplicatesWithTheCompIndexOfThePress)
{
    auto node = granularTestNode (4, 10, 10, 360, 180);
    auto& d = make (node);
    GranularDuplicateRecorder recorder;
    d.addListener (&recorder);

    // The recording design counts the menu and keeps its items instead of opening it, so the test
    // supplies the user's choice through handleMenuResult().
    d.mouseDown (pressAt (d, { 50.0f, 50.0f }, rightButton));
    ASSERT_EQ (d.menusLaunched, 1);
    EXPECT_EQ (menuItemTexts (d.lastMenu),
               "Granular Visual Actions:|Duplicate Granular Visual|Remove Granular Visual");

    // The index changes while the menu is open. The listener still gets 4, the index at the time
    // of the press, and not the 9 now in the node.
    node.setProperty (IDs::compIndex, 9, nullptr);
    d.handleMenuResult (1);
    EXPECT_EQ (recorder.duplicates, std::vector<int> ({ 4 }));

    // A right press neither selects nor starts a drag.
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
    d.mouseDrag (mouseEvent (d, juce::Point<int> (80, 80), { 50, 50 }, rightButton));
    EXPECT_EQ (nodeBounds (node), juce::Rectangle<int> (10, 10, 360, 180));
    // The recorder is local to this test while the design lives on in the fixture, so it has to be
    // removed before it goes out of scope.
    d.removeListener (&recorder);
}

TEST_F (GranularDesignAlone, DragsMoveAndResizeInsideTheParentWithoutUndo)
{
    struct Case
    {
        const char* what;
        juce::Point<int> press, to; // in the design, at the press
        juce::ModifierKeys mods;
        juce::Rectangle<int> expected;
    };

    const auto shift = leftButton.withFlags (juce::ModifierKeys::shiftModifier);
    // A move adds the distance from press to drag: (130 - 100, 70 - 90) takes the node from 100,
    // 100 to 130, 80. At the far edges the position stops at 800 - 360 = 440 and 600 - 180 = 420.
    // A press 2 pixels inside the corner resizes instead, and (40, 20) gives 400 x 200. Pulling
    // the corner in by 338 and 168 would leave 22 x 12, so the minimum size applies.
    const Case cases[] = {
        { "move", { 100, 90 }, { 130, 70 }, leftButton, { 130, 80, 360, 180 } },
        { "move past the right and bottom edges",
          { 100, 90 },
          { 900, 900 },
          leftButton,
          { 440, 420, 360, 180 } },
        { "move past the left edge", { 100, 90 }, { -500, 90 }, leftButton, { 0, 100, 360, 180 } },
        { "resize from the bottom-right corner",
          { 358, 178 },
          { 398, 198 },
          leftButton,
          { 100, 100, 400, 200 } },
        // Too wide for the parent: the size is limited to it and the position pulled in.
        { "resize past the parent", { 358, 178 }, { 1358, 178 }, leftButton, { 0, 100, 800, 180 } },
        { "shrink with Shift stops at 160 x 90", { 358, 178 }, { 20, 10 }, shift, { 100, 100, 160, 90 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removes the node of the previous case, so gui holds one component at a time.
        gui.removeAllChildren (nullptr);
        auto node = granularTestNode (1, 100, 100, 360, 180);
        auto& d = make (node);

        // Sent in the order a real mouse would give: hover, press, drag.
        d.mouseMove (pressAt (d, c.press.toFloat()));
        d.mouseDown (pressAt (d, c.press.toFloat(), c.mods));
        d.mouseDrag (mouseEvent (d, c.to, c.press, c.mods));

        EXPECT_EQ (nodeBounds (node), c.expected);
        EXPECT_EQ (d.getBounds(), c.expected);
        // The press has selected the component, which is stored on the GUI node by its compIndex.
        EXPECT_EQ ((int) gui[IDs::selectedComp], 1);
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    }
}

TEST_F (GranularDesignAlone, LockedIgnoresTheMouseAndPaintsTheHoverOutline)
{
    auto node = granularTestNode (2, 100, 100, 360, 180);
    auto& d = make (node);

    d.setLiveMode (true);
    EXPECT_TRUE (d.isLocked());
    EXPECT_FALSE (takesClicks (d));

    // These calls go straight to the handlers, past the mouse flag checked above, so the handlers
    // themselves have to refuse while locked.
    d.mouseDown (pressAt (d, { 50.0f, 50.0f }));
    d.mouseDrag (mouseEvent (d, juce::Point<int> (90, 90), { 50, 50 }));
    d.mouseDown (pressAt (d, { 50.0f, 50.0f }, rightButton));
    EXPECT_EQ (nodeBounds (node), juce::Rectangle<int> (100, 100, 360, 180));
    EXPECT_FALSE (gui.hasProperty (IDs::selectedComp));
    EXPECT_EQ (d.menusLaunched, 0);

    d.setLiveMode (false);
    EXPECT_FALSE (d.isLocked());
    EXPECT_TRUE (takesClicks (d));

    // The outline is the design's own, under the display: the design alone shows it.
    d.getDisplay().setVisible (false);
    // The pixel is in the middle of the top edge of the 360 wide design, where the outline runs.
    // Alpha 0 means nothing was painted there.
    EXPECT_EQ (snapshot (d).getPixelAt (180, 1).getAlpha(), 0);
    d.mouseEnter (pressAt (d, { 50.0f, 50.0f }));
    // Setting the alpha bits on the pixel leaves just the colour to compare, whatever the opacity
    // of the outline.
    EXPECT_EQ (snapshot (d).getPixelAt (180, 1).getARGB() | 0xff000000u, 0xff25d9ffu);
    d.mouseExit (pressAt (d, { 50.0f, 50.0f }));
    EXPECT_EQ (snapshot (d).getPixelAt (180, 1).getAlpha(), 0);
}

//==============================================================================
TEST_F (GranularOnCanvas, LoaderSetsValueReaderAndLevelSourceFromTheCanvas)
{
    auto node = addNode (granularTestNode (1, 20, 20, 360, 180));
    ASSERT_EQ (canvas->getDesigns().granularVisuals.size(), 1);
    auto* design = canvas->getDesigns().granularVisuals[0];
    EXPECT_TRUE (design->getNode() == node);
    EXPECT_EQ (design->getParentComponent(), canvas.get());

    // Without the program's callbacks: the node's values and silence.
    ASSERT_TRUE (design->getValueReader());
    EXPECT_EQ (design->getValueReader() ("granularMix", 33.0f), 33.0f);
    ASSERT_TRUE (design->getDisplay().getLevelSource());
    EXPECT_EQ (design->getDisplay().getLevelSource()(), -60.0f);

    // Set after the design was loaded and still used by it, so the design's reader and level
    // source have to look up the canvas's callbacks at each call.
    canvas->linkValueReader = [] (const juce::String& name, float fallback)
    { return name == "granularTexture" ? 90.0f : fallback; };
    canvas->meterLevelProvider = [] (const juce::String& name) { return name == "L Out" ? -6.0f : -20.0f; };

    // Called by hand in place of waiting for the timer; this is the call that fetches the values
    // again. The mix stays at its default of 54 because the reader hands the fallback back.
    design->timerCallback();
    EXPECT_EQ (design->getDisplay().getState().texture, 90.0f);
    EXPECT_EQ (design->getDisplay().getState().mix, 54.0f);
    EXPECT_EQ (design->getDisplay().getLevelSource()(), -6.0f);

    // Now the right output is the louder one. Together with the check before it, this shows that
    // the level is the higher of the two channels: -6 against -20, then -3 against -20. It is read
    // at the call, without a timer tick.
    canvas->meterLevelProvider = [] (const juce::String& name) { return name == "R Out" ? -3.0f : -20.0f; };
    EXPECT_EQ (design->getDisplay().getLevelSource()(), -3.0f);

    // The listener is the canvas: duplicating adds a second granular node. (A left press takes the
    // compIndex as a right one does, without opening a real menu.)
    design->mouseDown (pressAt (*design, { 40.0f, 40.0f }));
    design->handleMenuResult (1);
    EXPECT_EQ (countGranularNodes(), 2);
    EXPECT_EQ (canvas->getDesigns().granularVisuals.size(), 2);
}

TEST_F (GranularOnCanvas, LoaderReusesOnlyTheDesignOfTheSameNode)
{
    auto node = addNode (granularTestNode (1, 20, 20, 360, 180));
    // Adding the node has already loaded it, so this second load must find the existing design and
    // not build another.
    canvas->loadGranularVisual (node);
    EXPECT_EQ (canvas->getDesigns().granularVisuals.size(), 1);

    // An equal copy with the same compIndex is another component.
    juce::ValueTree copy = node.createCopy();
    // ValueTree compares by the node referred to and not by contents, so the copy is a different
    // node although every property is equal.
    addNode (copy);
    canvas->loadGranularVisual (copy);
    ASSERT_EQ (canvas->getDesigns().granularVisuals.size(), 2);
    EXPECT_TRUE (canvas->getDesigns().granularVisuals[1]->getNode() == copy);
    EXPECT_EQ (canvas->getDesigns().findDesignForNode (copy), canvas->getDesigns().granularVisuals[1]);

    // Adding one from the menu counts the designs.
    canvas->addGranularVisual (100, 100);
    EXPECT_EQ (canvas->getDesigns().granularVisuals.size(), 3);
    // Three designs exist now; the index is the number there were before, 2, so the first would
    // get 0.
    EXPECT_EQ ((int) canvas->getDesigns().granularVisuals[2]->getNode()[IDs::granularVisualIndex], 2);
}

TEST_F (GranularOnCanvas, LockedInPreviewAndTestModeWhetherLoadedBeforeOrAfter)
{
    struct Case
    {
        bool preview, test, locked;
    };

    const Case cases[] = {
        { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("preview ") + (c.preview ? "on" : "off") + ", test " +
                      (c.test ? "on" : "off"));
        // A new canvas for each case, so no mode carries over from the case before.
        TearDown();
        SetUp();
        addNode (granularTestNode (1, 20, 20, 360, 180));
        canvas->setPreviewMode (c.preview);
        canvas->setTestMode (c.test);
        // Added with the modes already set, so this design has to be locked by the loader, while
        // the first one was locked by the mode switch.
        addNode (granularTestNode (2, 400, 20, 360, 180));

        ASSERT_EQ (canvas->getDesigns().granularVisuals.size(), 2);
        EXPECT_EQ (canvas->getDesigns().granularVisuals[0]->isLocked(), c.locked);
        EXPECT_EQ (canvas->getDesigns().granularVisuals[1]->isLocked(), c.locked);
    }

    // Leaving test mode goes back to the preview mode's value.
    canvas->setPreviewMode (false);
    // The last case left preview mode on, so it was switched off first. The lock must then follow
    // test mode on its own and be released with it.
    canvas->setTestMode (true);
    canvas->setTestMode (false);
    EXPECT_FALSE (canvas->getDesigns().granularVisuals[0]->isLocked());
}

TEST_F (GranularOnCanvas, RemoveIsOneUndoStepOnTheCanvas)
{
    auto keep = addNode (granularTestNode (1, 20, 20, 360, 180));
    auto node = addNode (granularTestNode (2, 400, 20, 360, 180));
    const auto xml = node.toXmlString();
    // Empties the history so that the last check, nothing left to undo after one step, counts just
    // the removal.
    KUndoManager::getInstance()->clearUndoHistory();

    auto* design = canvas->getDesigns().granularVisuals[1];
    design->handleMenuResult (2);
    // The removal need not be finished when the menu handler returns, so messages are pumped until
    // the node is out of the tree and its design is gone. The design pointer above must not be
    // used after this.
    TestSupport::pumpUntil (
        [&] { return ! node.getParent().isValid() && canvas->getDesigns().granularVisuals.size() == 1; });

    EXPECT_FALSE (node.getParent().isValid());
    ASSERT_EQ (canvas->getDesigns().granularVisuals.size(), 1);
    EXPECT_TRUE (canvas->getDesigns().granularVisuals[0]->getNode() == keep);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Granular Visual");

    undoLastTransaction();
    // Undoing puts the node back into the tree, and the canvas builds a new design for it as it
    // does for an added node.
    EXPECT_EQ (countGranularNodes(), 2);
    EXPECT_EQ (canvas->getDesigns().granularVisuals.size(), 2);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}
