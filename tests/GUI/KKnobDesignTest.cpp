/*
 * Checks the design wrapper that builds a filmstrip knob from a ValueTree node. Tests write strips
 * with a known frame count and colours, change node properties, and read back the frame count, the
 * value or the frame visible at the centre. Two value paths are kept apart: a property change
 * moves the knob without writing back, while a mouse gesture on a linked knob writes to the node
 * without an undo step. Moving, disconnecting, removing and replacing the image are edits that can
 * be undone. With a canvas as parent, removal and asset replacement go through the canvas instead
 * of straight to the node.
 */
#include "GUI/KKnobDesign.h"
#include "GUI/ControlDialogs.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

namespace
{
/** Writes a filmstrip PNG of square frames, each filled with its frame colour. */
juce::File writeStrip (const juce::File& file, int numFrames, int size)
{
    return writePng (file, makeStrip (numFrames, size, size));
}

// Keeps only the latest delta but every index, so a test can check both how often a move was
// reported and how far it went.
struct KnobDuplicateRecorder : KKnobDesign::Listener
{
    void duplicateKnob (int compIndex) override { duplicated.add (compIndex); }
    void knobMoved (int compIndex, juce::Point<int> delta, bool) override
    {
        moved.add (compIndex);
        lastDelta = delta;
    }

    juce::Array<int> duplicated, moved;
    juce::Point<int> lastDelta;
};

class KKnobDesignTest : public ControlDesignFixture
{
protected:
    KKnobDesignTest()
        : ControlDesignFixture ("knob-assets")
    {
    }

    // A frameHeight of 0 leaves the height to the knob: an 8 by 80 strip then yields 10 square
    // frames. The name and the path both come from the same file, so either one leads to it.
    juce::ValueTree addKnobNode (const juce::File& strip)
    {
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::compIndex, 7, nullptr)
            .setProperty (IDs::x, 10, nullptr)
            .setProperty (IDs::y, 20, nullptr)
            .setProperty (IDs::w, 40, nullptr)
            .setProperty (IDs::h, 40, nullptr)
            .setProperty (IDs::stripImageName, strip.getFileNameWithoutExtension(), nullptr)
            .setProperty (IDs::stripImagePath, strip.getFullPathName(), nullptr)
            .setProperty (IDs::frameHeight, 0, nullptr);
        gui.appendChild (knob, nullptr);
        return knob;
    }

    std::unique_ptr<KKnobDesign> makeDesign (const juce::ValueTree& knob)
    {
        auto design = std::make_unique<KKnobDesign> (knob);
        // The constructor does not build the knob, so getKnob() would be null without this call.
        design->updateKnob();
        design->setBounds (10, 20, 40, 40);
        return design;
    }
};
} // namespace

TEST_F (KKnobDesignTest, BuildsDrawsAndRebuildsFromTheNode)
{
    const auto strip = writeStrip (assets.getChildFile ("ten.png"), 10, 8);
    auto node = addKnobNode (strip);

    KKnobDesign design (node);
    // Construction alone leaves the wrapper without a knob, which lets a caller set embedded
    // images before the first build.
    EXPECT_EQ (design.getKnob(), nullptr);
    design.setBounds (0, 0, 40, 40);

    // The placeholder before the first build.
    const auto placeholder = design.createComponentSnapshot (design.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (placeholder.getPixelAt (5, 30).getARGB(), 0xffffa500u);

    design.updateKnob();
    ASSERT_NE (design.getKnob(), nullptr);
    EXPECT_EQ (design.getKnob()->getNumFrames(), 10);
    EXPECT_EQ (design.getKnob()->getBounds(), design.getLocalBounds());
    // The knob covers the whole wrapper, so it must let clicks through for the wrapper to be
    // selected and dragged.
    EXPECT_FALSE (takesClicks (*design.getKnob()));

    // The top of the range shows the last frame, index 9 of 10.
    node.setProperty (IDs::componentValue, 1.0, nullptr);
    EXPECT_EQ (frameAtCentre (design, 10), 9);

    // A new strip in the node rebuilds the knob from it.
    const auto other = writeStrip (assets.getChildFile ("four.png"), 4, 8);
    // Only the path changes and the name stays "ten". The value survives the rebuild: 1.0 shows
    // frame 3 of 4.
    node.setProperty (IDs::stripImagePath, other.getFullPathName(), nullptr);
    EXPECT_EQ (design.getKnob()->getNumFrames(), 4);
    EXPECT_EQ (frameAtCentre (design, 4), 3);

    // The limits arrive in reverse and are put in order, 0.2 to 0.8. The stored value of 1.0 is
    // held at 0.8, the top, so the last frame stays; 0.2 is then the bottom and shows frame 0.
    node.setProperty (IDs::knobHardStart, 0.8, nullptr);
    node.setProperty (IDs::knobHardStop, 0.2, nullptr);
    EXPECT_DOUBLE_EQ (design.getKnob()->getMinimum(), 0.2);
    EXPECT_DOUBLE_EQ (design.getKnob()->getMaximum(), 0.8);
    EXPECT_EQ (frameAtCentre (design, 4), 3);
    node.setProperty (IDs::componentValue, 0.2, nullptr);
    EXPECT_EQ (frameAtCentre (design, 4), 0);

    // Equal limits would leave a range of zero length and make the proportion a division by zero,
    // so the range must be widened.
    node.setProperty (IDs::knobHardStart, 1.0, nullptr);
    node.setProperty (IDs::knobHardStop, 1.0, nullptr);
    EXPECT_GT (design.getKnob()->getMaximum(), design.getKnob()->getMinimum());
    EXPECT_TRUE (std::isfinite (design.getKnob()->getValueProportion()));
}

TEST_F (KKnobDesignTest, ComponentValueMovesTheKnobWithoutWritingBack)
{
    const auto strip = writeStrip (assets.getChildFile ("ten.png"), 10, 8);
    auto node = addKnobNode (strip);
    node.setProperty (IDs::linkID, "masterGain", nullptr);
    auto design = makeDesign (node);

    // The knob clamps 2.5 to 1.0, and the node must keep 2.5. The knob is linked, so a
    // notification from this move would overwrite the node with 1.0.
    node.setProperty (IDs::componentValue, 2.5, nullptr);
    EXPECT_DOUBLE_EQ (design->getKnob()->getValue(), 1.0);
    EXPECT_DOUBLE_EQ ((double) node[IDs::componentValue], 2.5);

    design->setSliderValue (0.5f);
    EXPECT_DOUBLE_EQ (design->getKnob()->getValue(), 0.5);
    EXPECT_DOUBLE_EQ ((double) node[IDs::componentValue], 2.5);
}

TEST_F (KKnobDesignTest, LinkedKnobGestureWritesComponentValueWithoutUndo)
{
    const auto strip = writeStrip (assets.getChildFile ("ten.png"), 10, 8);

    for (const auto* link : { "masterGain", "", "No Link" })
    {
        // Each link gets a new node and a new wrapper, so no value carries over from one case to
        // the next.
        auto node = addKnobNode (strip);
        node.setProperty (IDs::linkID, juce::String (link), nullptr);
        node.setProperty (IDs::componentValue, 0.25, nullptr);
        auto design = makeDesign (node);
        design->setLiveMode (true);

        auto* undo = KUndoManager::getInstance();
        // The state is recorded and compared, not assumed to be empty, and the description would
        // also reveal a new step on top of an existing one.
        const auto couldUndo = undo->canUndo();
        const auto undoName = undo->getUndoDescription();

        auto* knob = design->getKnob();
        ASSERT_TRUE (takesClicks (*knob));
        knob->setPopupDisplayEnabled (false, false, nullptr); // no value bubble window in the test
        // Dragging 25 pixels upwards raises the value above its starting 0.25.
        const juce::Point<float> press (20.0f, 30.0f), dragged (20.0f, 5.0f);
        knob->mouseDown (mouseEvent (*knob, press, press));
        knob->mouseDrag (mouseEvent (*knob, dragged, press));
        knob->mouseUp (mouseEvent (*knob, dragged, press));

        EXPECT_GT (knob->getValue(), 0.25) << link;

        // The expected value is read from the knob, so the test does not depend on how many pixels
        // make up the full range.
        if (juce::String (link) == "masterGain")
            EXPECT_DOUBLE_EQ ((double) node[IDs::componentValue], knob->getValue());
        else
            EXPECT_DOUBLE_EQ ((double) node[IDs::componentValue], 0.25) << link;

        EXPECT_EQ (undo->canUndo(), couldUndo) << link;
        EXPECT_EQ (undo->getUndoDescription(), undoName) << link;
    }
}

TEST_F (KKnobDesignTest, StripFoundElsewhereRewritesThePath)
{
    const auto strip = writeStrip (assets.getChildFile ("Images").getChildFile ("moved.png"), 5, 8);
    auto node = addKnobNode (strip);
    // The folder does not exist, so the strip can only be found by looking for moved.png below the
    // assets folder. The path that was found is then stored in the node.
    node.setProperty (IDs::stripImagePath, "/nowhere/at/all/moved.png", nullptr);

    auto design = makeDesign (node);
    EXPECT_EQ (node[IDs::stripImagePath].toString(), strip.getFullPathName());
    EXPECT_EQ (design->getKnob()->getNumFrames(), 5);

    // A name that would leave the folders is not looked up; the default strip is missing too.
    writeStrip (assets.getParentDirectory().getChildFile ("escape.png"), 3, 8);
    node.setProperty (IDs::stripImageName, "../escape", nullptr);
    node.setProperty (IDs::stripImagePath, juce::String(), nullptr);
    // A knob is still built when no strip can be found; it just has no image.
    ASSERT_NE (design->getKnob(), nullptr);
    EXPECT_FALSE (design->getKnob()->getStripImage().isValid());
}

TEST_F (KKnobDesignTest, EmbeddedImageWinsAndScalesTheFrameHeight)
{
    const auto file = writeStrip (assets.getChildFile ("file.png"), 10, 8);
    auto node = addKnobNode (file);
    node.setProperty (IDs::frameHeight, 4, nullptr);

    // At scale 2 the frame height of 4 becomes 8 pixels, and 64 / 8 gives 8 frames. The file would
    // give a different count, so the source can be told apart.
    juce::Image embedded (juce::Image::ARGB, 16, 64, true);
    KKnobDesign design (node);
    design.setEmbeddedImages ({ { "file", embedded, 2.0f } });
    design.updateKnob();
    EXPECT_EQ (design.getKnob()->getFrameHeight(), 8);
    EXPECT_EQ (design.getKnob()->getNumFrames(), 8);

    // A change of the image properties drops the embedded image.
    node.setProperty (IDs::stripImagePath, file.getFullPathName() + "", nullptr);
    // No file2.png exists, but the path still leads to file.png, so the width falls from the
    // embedded 16 to 8.
    node.setProperty (IDs::stripImageName, "file2", nullptr);
    EXPECT_TRUE (design.getEmbeddedImages().empty());
    EXPECT_EQ (design.getKnob()->getImageWidth(), 8);
}

TEST_F (KKnobDesignTest, OpacityAndLegacySize)
{
    const auto strip = writeStrip (assets.getChildFile ("ten.png"), 10, 8);
    auto node = addKnobNode (strip);
    // Without w and h, the size is taken over from width and height. The setBounds() in makeDesign
    // comes later and does not write its 40 by 40 into the node.
    node.removeProperty (IDs::w, nullptr);
    node.removeProperty (IDs::h, nullptr);
    node.setProperty (IDs::width, 30, nullptr).setProperty (IDs::height, 20, nullptr);

    auto design = makeDesign (node);
    EXPECT_EQ ((int) node[IDs::w], 30);
    EXPECT_EQ ((int) node[IDs::h], 20);

    // No opacity reads as fully opaque.
    EXPECT_EQ (design->getKnob()->getStripImage().getPixelAt (2, 2).getAlpha(), 255);

    node.setProperty (IDs::opacity, 0.5, nullptr);
    EXPECT_NEAR (design->getKnob()->getStripImage().getPixelAt (2, 2).getAlpha(), 128, 2);
    // A quarter of 255 is about 64. Fading the already faded strip would give about 32, so each
    // change must start again from the unfaded pixels.
    node.setProperty (IDs::opacity, 0.25, nullptr);
    EXPECT_NEAR (design->getKnob()->getStripImage().getPixelAt (2, 2).getAlpha(), 64, 2);
}

TEST_F (KKnobDesignTest, MenuAndItsActions)
{
    const auto strip = writeStrip (assets.getChildFile ("ten.png"), 10, 8);
    auto node = addKnobNode (strip);
    node.setProperty (IDs::linkID, "masterGain", nullptr);

    FakeDesignCanvas canvas;
    auto design = makeDesign (node);
    canvas.addAndMakeVisible (*design);
    KnobDuplicateRecorder listener;
    design->addListener (&listener);

    const auto menu = design->buildMenuForOpening();
    const auto ids = menuItemIds (menu);

    EXPECT_EQ (menuItemTexts (menu), "Knob Actions:|Duplicate Knob|Disconnect|Remove Knob|Replace "
                                     "Image/Asset||Automate Movement...|Move to Layer");
    // The ids are result codes and not positions: Remove is 2 and Replace is 4, as in the fader's
    // menu, although the two stand in the opposite order here.
    EXPECT_EQ (ids[1], 1);
    EXPECT_EQ (ids[2], 3);
    EXPECT_EQ (ids[3], 2);
    EXPECT_EQ (ids[4], 4);
    EXPECT_EQ (ids[6], 5);

    design->handleMenuResult (1);
    EXPECT_EQ (listener.duplicated, juce::Array<int> ({ 7 }));

    // Result 3 disconnects the knob by emptying linkID, and a single undo restores the old link.
    design->handleMenuResult (3);
    EXPECT_EQ (node[IDs::linkID].toString(), "");
    undoLastTransaction();
    EXPECT_EQ (node[IDs::linkID].toString(), "masterGain");

    // Removal is deferred to the canvas, as one step of its own.
    design->removeKnob();
    // Nothing may have reached the canvas yet when removeKnob() returns. The request arrives only
    // after messages have been pumped, with the compIndex and the name for the undo step.
    EXPECT_TRUE (canvas.deleted.empty());
    TestSupport::pumpUntil (
        [&] {
            return canvas.deleted == std::vector<std::pair<int, juce::String>> ({ { 7, "Remove Knob" } });
        });
    EXPECT_EQ (canvas.deleted, (std::vector<std::pair<int, juce::String>>{ { 7, "Remove Knob" } }));

    // The listener was declared after the design and is destroyed first, so it must be removed
    // before the scope ends.
    design->removeListener (&listener);
}

TEST_F (KKnobDesignTest, RemovalWithoutCanvasIsUndoable)
{
    auto node = addKnobNode (writeStrip (assets.getChildFile ("ten.png"), 10, 8));
    auto design = makeDesign (node);

    // With no canvas to hand the removal to, the node leaves its parent within the call, under a
    // transaction of its own.
    design->removeKnob();
    EXPECT_FALSE (node.getParent().isValid());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Knob");
    undoLastTransaction();
    EXPECT_EQ (node.getParent(), gui);
}

TEST_F (KKnobDesignTest, ReplaceImageAsset)
{
    FakeDialogs dialogs;
    const auto replacement = writeStrip (assets.getChildFile ("picked.png"), 2, 8);
    const auto strip = writeStrip (assets.getChildFile ("custom.png"), 10, 8);

    // A named asset without canvas: nothing happens.
    auto node = addKnobNode (strip);
    auto design = makeDesign (node);
    // The file that the fake dialog will return as the user's choice.
    dialogs.answer = replacement;
    // The file dialog does open, as the recorded title shows, but without a canvas the choice
    // changes neither the node nor brings up a message.
    design->handleMenuResult (4);
    EXPECT_EQ (dialogs.titles, juce::StringArray{ "Select replacement asset..." });
    EXPECT_EQ (dialogs.filePatterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif");
    EXPECT_EQ (node[IDs::stripImageName].toString(), "custom");
    EXPECT_TRUE (dialogs.messages.empty());

    // On a canvas: replaced everywhere.
    FakeDesignCanvas canvas;
    canvas.addAndMakeVisible (*design);
    design->replaceImageAsset();
    // The wrapper passes the old asset name and the chosen file to the canvas, which has the task
    // of updating the components that use it.
    ASSERT_EQ (canvas.replacedAssets.size(), 1u);
    EXPECT_EQ (canvas.replacedAssets[0].first, "custom");
    EXPECT_EQ (canvas.replacedAssets[0].second, replacement);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages.back().first, "Asset Replaced");
    EXPECT_EQ (dialogs.messages.back().second,
               "All instances of 'custom' have been replaced with the new asset.");

    // The default strip: this knob gets the file, as one undo step.
    node.setProperty (IDs::stripImageName, "default_knob", nullptr);
    // The default strip is not replaced through the canvas. Name and path are written to this node
    // alone, and the knob is rebuilt with the 2 frames of picked.png.
    design->replaceImageAsset();
    EXPECT_EQ (node[IDs::stripImageName].toString(), "picked");
    EXPECT_EQ (node[IDs::stripImagePath].toString(), replacement.getFullPathName());
    ASSERT_EQ (dialogs.messages.size(), 2u);
    EXPECT_EQ (dialogs.messages.back().first, "Asset Applied");
    EXPECT_EQ (dialogs.messages.back().second, "The new asset has been applied to this component.");
    EXPECT_EQ (design->getKnob()->getNumFrames(), 2);
    // A single undo must bring the old name back, so the edit may not be split into several steps.
    undoLastTransaction();
    EXPECT_EQ (node[IDs::stripImageName].toString(), "default_knob");

    // Cancelled: nothing.
    dialogs.answer = juce::File();
    design->replaceImageAsset();
    EXPECT_EQ (node[IDs::stripImageName].toString(), "default_knob");
}

TEST_F (KKnobDesignTest, PressesAndDrags)
{
    auto node = addKnobNode (writeStrip (assets.getChildFile ("ten.png"), 10, 8));
    FakeDesignCanvas canvas;
    auto design = makeDesign (node);
    canvas.addAndMakeVisible (*design);
    KnobDuplicateRecorder listener;
    design->addListener (&listener);

    // The drag covers (10, 5), so the stored position goes from (10, 20) to (20, 25), and the
    // listener is told the same delta.
    const juce::Point<float> press (20.0f, 20.0f), moved (30.0f, 25.0f);
    design->mouseDown (mouseEvent (*design, press, press));
    EXPECT_EQ (canvas.selections, (std::vector<std::pair<int, bool>>{ { 7, false } }));
    design->mouseDrag (mouseEvent (*design, moved, press));
    EXPECT_EQ ((int) node[IDs::x], 20);
    EXPECT_EQ ((int) node[IDs::y], 25);
    EXPECT_EQ (listener.moved, juce::Array<int> ({ 7 }));
    EXPECT_EQ (listener.lastDelta, juce::Point<int> (10, 5));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Moving knob");

    // Ignored while the designer forces live operation, and while live.
    canvas.editing = false;
    design->mouseDown (mouseEvent (*design, press, press));
    design->mouseDrag (mouseEvent (*design, moved, press));
    // Neither a second selection nor a further move: the one entry and x = 20 are left from the
    // first drag.
    EXPECT_EQ (canvas.selections.size(), 1u);
    EXPECT_EQ ((int) node[IDs::x], 20);
    // Editing is switched back on, so that live mode alone must be what blocks the mouse in the
    // next part.
    canvas.editing = true;
    design->setLiveMode (true);
    design->mouseDown (mouseEvent (*design, press, press));
    design->mouseDrag (mouseEvent (*design, moved, press));
    EXPECT_EQ (canvas.selections.size(), 1u);
    EXPECT_EQ ((int) node[IDs::x], 20);

    design->removeListener (&listener);
}

TEST_F (KKnobDesignTest, LinkedOutlineFollowsTheCanvasSetting)
{
    // A see-through strip, so that the outline under the knob shows.
    const auto clear = assets.getChildFile ("clear.png");
    {
        // The inner scope closes the stream, so the PNG is completely written before the knob
        // loads it.
        juce::FileOutputStream out (clear);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 8, 8, true), out);
    }

    auto node = addKnobNode (clear);
    FakeDesignCanvas canvas;
    canvas.outlines = true;
    auto design = makeDesign (node);
    canvas.addAndMakeVisible (*design);

    // Samples the top edge at its centre, where the outline runs. A new snapshot is taken on each
    // call, so a change of link or canvas setting shows at once.
    const auto outlinePixel = [&]
    { return design->createComponentSnapshot (design->getLocalBounds(), true, 1.0f).getPixelAt (20, 2); };

    EXPECT_LT (outlinePixel().getAlpha(), 50);
    node.setProperty (IDs::linkID, "masterGain", nullptr);
    EXPECT_GT (outlinePixel().getRed(), 200);
    EXPECT_GT (outlinePixel().getAlpha(), 200);
    // The link is still set, so this shows that the canvas setting alone is enough to hide the
    // outline.
    canvas.outlines = false;
    EXPECT_LT (outlinePixel().getAlpha(), 50);
}
