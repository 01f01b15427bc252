/*
 * Checks the VU meter page: row edits, cutting a film strip into frames, dragging the range thumbs
 * and showing the output link. The fixture holds one meter node, and the tests build sections over
 * it, act on a row or set a property, then read the node or the row back. Loading a strip writes
 * several properties as one undo step, and a thumb drag is one step as well.
 */
#include "Designer/VUMeterInspectorPage.h"
#include "Common/PropertyRows/TwoValueSliderPropertyComponent.h"
#include "Designer/UIEditor.h"
#include "InspectorPageEditCases.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>

namespace
{
using namespace InspectorPageTest;
using namespace InspectorPageEditCases;

struct VUMeterInspectorPageTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree root = createBlankProjectRoot();
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
    juce::ValueTree vuMeter{ IDs::VUMETER };

    VUMeterInspectorPageTest()
    {
        addContainerSiblings (guiNode);
        // Both ends start inside the slider's span of -96 to 24, so the drag test can move either
        // thumb outwards.
        vuMeter.setProperty (IDs::minReading, -60, nullptr).setProperty (IDs::maxReading, 0, nullptr);
        guiNode.appendChild (vuMeter, nullptr);
    }
};
} // namespace

TEST_F (VUMeterInspectorPageTest, EveryRowEditsTheMeterItselfAsOneUndoStep)
{
    UIEditor editor (root);
    auto sections = editor.createSectionsForComponent (vuMeter);

    checkInspectorPageRows (sections.general, vuMeter, placedGeneralRows());
    EXPECT_EQ (rowNames (sections.style),
               juce::StringArray ({ "Opacity", "Load film-strip meter", "Frame Height" }));
    EXPECT_EQ (rowNames (sections.control), juce::StringArray ({ "Meter Range (dB)", "Meter Link" }));

    checkEdits (sections, {
                              { "Opacity", vuMeter, "opacity", slide (0.25), 0.25 },
                              { "Frame Height", vuMeter, "frameHeight", typeText ("48"), "48" },
                              { "Meter Link", vuMeter, "linkID", choose (1), "R Out" },
                              { "Meter Link", vuMeter, "linkID", choose (0), "L Out" },
                          });
    EXPECT_EQ (inspectorPageChoices (findRow (sections, "Meter Link")), juce::StringArray ("L Out", "R Out"));
}

TEST_F (VUMeterInspectorPageTest, AFilmStripIsCutIntoSquareFramesInOneStep)
{
    struct Case
    {
        int w, h, frame, frames;
    };

    // The frame side is the shorter side of the strip and the count is the whole number of frames
    // along the longer one: 6400 / 64 gives 100 either way up, 100 / 64 leaves a remainder and
    // gives 1, and a 90 square is a single frame.
    for (const auto& c : { Case{ 64, 6400, 64, 100 }, Case{ 64, 100, 64, 1 }, Case{ 6400, 64, 64, 100 },
                           Case{ 90, 90, 90, 1 } })
    {
        const auto size = juce::String (c.w) + "x" + juce::String (c.h);
        SCOPED_TRACE (size);
        // Written without undo before each case, so that the undo at the end has known sizes to
        // return to.
        vuMeter.setProperty (IDs::w, 10, nullptr).setProperty (IDs::h, 20, nullptr);
        auto sections = createVUMeterSections (vuMeter);
        auto* row = dynamic_cast<LoadImageButton*> (findRow (sections, "Load film-strip meter"));
        ASSERT_NE (row, nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
        // Every size gets a folder of its own while the file name stays the same, so the expected
        // image name holds for all cases.
        row->applyChosenFile (writePng ("vu/" + size + "/meter strip.png", c.w, c.h));

        for (auto* id : { &IDs::frameHeight, &IDs::imageWidth, &IDs::w, &IDs::h })
            EXPECT_EQ ((int) vuMeter[*id], c.frame) << id->toString();

        EXPECT_EQ ((int) vuMeter[IDs::numFrames], c.frames);
        EXPECT_EQ (vuMeter[IDs::stripImageName].toString(), "meter_strip");
        EXPECT_TRUE (vuMeter[IDs::stripImagePath].toString().endsWith ("meter strip.png"));
        EXPECT_EQ (undoStepNames(), juce::StringArray ("Load film-strip meter"));

        undoLastTransaction();
        EXPECT_EQ ((int) vuMeter[IDs::w], 10);
        // The frame count did not exist before the load, so undo has to remove it rather than set
        // it to some value.
        EXPECT_FALSE (vuMeter.hasProperty (IDs::numFrames));
    }
}

TEST_F (VUMeterInspectorPageTest, AChooserLeftEmptyOrAFileThatIsNoImageChangesNothing)
{
    auto sections = createVUMeterSections (vuMeter);
    auto* row = dynamic_cast<LoadImageButton*> (findRow (sections, "Load film-strip meter"));
    ASSERT_NE (row, nullptr);
    auto notAnImage = TestSupport::testHome().getChildFile ("vu-not-an-image.png");
    // The .png ending is not enough: the content cannot be decoded, and the load must stop before
    // it writes to the meter.
    ASSERT_TRUE (notAnImage.replaceWithText ("no pixels here"));
    const auto before = vuMeter.createCopy();

    row->applyChosenFile ({});
    row->applyChosenFile (notAnImage);
    EXPECT_TRUE (vuMeter.isEquivalentTo (before));
}

TEST_F (VUMeterInspectorPageTest, TheRangeThumbsAreDraggedOnlyAsFarAsTheMeterSpans)
{
    auto sections = createVUMeterSections (vuMeter);
    auto* range =
        dynamic_cast<juce::TwoValueSliderPropertyComponent*> (findRow (sections, "Meter Range (dB)"));
    ASSERT_NE (range, nullptr);
    PropertyRowWindow window (*range, 700);
    auto& slider = range->slider;
    const auto y = slider.getHeight() / 2;
    auto at = [&slider] (double v) { return juce::roundToInt (slider.getPositionOfValue (v)); };

    KUndoManager::getInstance()->clearUndoHistory();
    // The pointer ends 400 pixels left of the slider, so the value stops at the lowest reading,
    // -96, and the other end stays at 0.
    window.drag (slider, { at (-60.0), y }, { -400, y });
    TestSupport::pumpUntil ([&] { return (double) vuMeter[IDs::minReading] == -96.0; });
    EXPECT_EQ ((double) vuMeter[IDs::minReading], -96.0);
    EXPECT_EQ ((double) vuMeter[IDs::maxReading], 0.0);

    window.drag (slider, { at (0.0), y }, { slider.getWidth() + 400, y });
    TestSupport::pumpUntil ([&] { return (double) vuMeter[IDs::maxReading] == 24.0; });
    EXPECT_EQ ((double) vuMeter[IDs::minReading], -96.0);
    EXPECT_EQ ((double) vuMeter[IDs::maxReading], 24.0);
    // Two drags of the same row stay two steps, so the undo below takes back the upper end alone.
    EXPECT_EQ (undoStepNames(), juce::StringArray ({ "Meter Range (dB)", "Meter Range (dB)" }));

    undoLastTransaction();
    EXPECT_EQ ((double) vuMeter[IDs::maxReading], 0.0);
    EXPECT_EQ ((double) vuMeter[IDs::minReading], -96.0);
    KUndoManager::getInstance()->clearUndoHistory();
}

TEST_F (VUMeterInspectorPageTest, ALinkThatIsNeitherOutputSelectsNoItem)
{
    struct Case
    {
        juce::var link;
        int shown;
    };

    // The stored text must match an item exactly: l out differs in case and shows nothing, as do
    // an unrelated id and a missing property.
    for (const auto& c : { Case{ "L Out", 0 }, Case{ "R Out", 1 }, Case{ "filterCutoff", -1 },
                           Case{ "l out", -1 }, Case{ juce::var(), -1 } })
    {
        SCOPED_TRACE (c.link.toString());
        if (c.link.isVoid())
            vuMeter.removeProperty (IDs::linkID, nullptr);
        else
            vuMeter.setProperty (IDs::linkID, c.link, nullptr);

        auto sections = createVUMeterSections (vuMeter);
        EXPECT_EQ (shownInspectorPageItem (findRow (sections, "Meter Link")), c.shown);
        EXPECT_EQ (vuMeter[IDs::linkID].toString(), c.link.toString()) << "showing writes nothing";
    }
}
