/*
 * Drives the inspector's image, background and colour rows as a user's choice would, then checks
 * the ValueTree properties behind them. The rows get juce::Values taken from a tree, so what
 * applyChosenFile() or a colour selector writes lands in that tree and, when an undo manager is
 * bound, in its history. File choices are checked straight away, while colour choices travel as
 * messages and need the message loop to run first. The helpers for XML names and for the layer
 * link list are tested directly, without a row.
 */
#include "Common/PropertyRows/InspectorRows.h"
#include "Designer/InspectorPageTestSupport.h"

#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
struct InspectorRowsTest : ::testing::Test
{
    // Declared first so that JUCE is running before the other members are built and is shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ValueTree knob{ IDs::KNOB };

    // With filmstrip the image is cut into frames. Without it the image is taken whole, and
    // frameHeight, imageWidth and numFrames stay unwritten.
    std::unique_ptr<LoadImageButton> makeImageRow (bool filmstrip)
    {
        auto value = [this] (const juce::Identifier& id) { return knob.getPropertyAsValue (id, nullptr); };
        return std::make_unique<LoadImageButton> (
            value (IDs::stripImageName), value (IDs::stripImagePath), value (IDs::frameHeight),
            value (IDs::imageWidth), value (IDs::w), value (IDs::h), "Load film-strip knob", filmstrip,
            "Select a film strip knob image", value (IDs::numFrames));
    }
};
} // namespace

TEST_F (InspectorRowsTest, AnImageRowCutsAFilmStripIntoSquareFrames)
{
    struct Case
    {
        int w, h;
        bool filmstrip;
        // Here -1 means that the property must not have been written.
        int frame, frames, width, height;
    };

    // The shorter side gives the frame, and the longer side divided by it, rounded down, gives the
    // count: 64 x 640 and 640 x 64 both give 10 frames, and 64 x 100 gives 1. The plain images
    // keep their full size.
    for (const auto& c : { Case{ 64, 640, true, 64, 10, 64, 64 }, Case{ 64, 100, true, 64, 1, 64, 64 },
                           Case{ 640, 64, true, 64, 10, 64, 64 }, Case{ 64, 640, false, -1, -1, 64, 640 },
                           Case{ 64, 100, false, -1, -1, 64, 100 } })
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + (c.filmstrip ? " strip" : ""));
        // Values left from the case before would hide a property the row failed to write, and
        // would defeat the -1 fallback for the plain images.
        knob.removeAllProperties (nullptr);
        // A folder per case: the image cache keys by file.
        const auto file = InspectorPageTest::writePng (
            juce::String (c.w) + "x" + juce::String (c.h) + "/knob strip.png", c.w, c.h);
        auto row = makeImageRow (c.filmstrip);
        row->applyChosenFile (file);

        EXPECT_EQ ((int) knob.getProperty (IDs::frameHeight, -1), c.frame);
        // This holds the width of one frame, so the 640 x 64 strip gives 64 and not 640.
        EXPECT_EQ ((int) knob.getProperty (IDs::imageWidth, -1), c.frame);
        EXPECT_EQ ((int) knob.getProperty (IDs::numFrames, -1), c.frames);
        EXPECT_EQ ((int) knob[IDs::w], c.width);
        EXPECT_EQ ((int) knob[IDs::h], c.height);
        EXPECT_EQ (knob[IDs::stripImagePath].toString(), file.getFullPathName());
        // The name drops the extension and turns the space into an underscore, while the path
        // keeps the real file name.
        EXPECT_EQ (knob[IDs::stripImageName].toString(), "knob_strip");
        EXPECT_EQ (row->getButtonText(), "knob_strip");
    }
}

TEST_F (InspectorRowsTest, AnImageRowIgnoresACancelledChooserAndAFileThatIsNoImage)
{
    auto row = makeImageRow (true);
    // An empty File is what a cancelled chooser hands over.
    row->applyChosenFile ({});
    auto notImage = TestSupport::testHome().getChildFile ("not-an-image.png");
    // The extension says image but the content does not, so the name alone cannot decide.
    notImage.replaceWithText ("hello");
    row->applyChosenFile (notImage);
    // Zero also shows that binding a Value to a missing property does not create it.
    EXPECT_EQ (knob.getNumProperties(), 0);
}

TEST_F (InspectorRowsTest, TheBackgroundRowSizesTheGUIAndWritesNameAndPathEvenForNoImage)
{
    juce::ValueTree guiNode (IDs::GUI);
    guiNode.setProperty (IDs::guiW, 1000, nullptr);
    guiNode.setProperty (IDs::guiH, 600, nullptr);
    auto value = [&guiNode] (const juce::Identifier& id) { return guiNode.getPropertyAsValue (id, nullptr); };
    LoadBGButton row (value (IDs::bgImageName), value (IDs::bgImagePath), value (IDs::guiW),
                      value (IDs::guiH), "Load Background");
    EXPECT_EQ (row.getButtonText(), "Choose file...");

    row.applyChosenFile (InspectorPageTest::writePng ("1920 bg.png", 1920, 1080));
    EXPECT_EQ ((int) guiNode[IDs::guiW], 1920);
    EXPECT_EQ ((int) guiNode[IDs::guiH], 1080);
    // The leading digit and the space each become an underscore.
    EXPECT_EQ (guiNode[IDs::bgImageName].toString(), "_920_bg");

    auto notImage = TestSupport::testHome().getChildFile ("broken.png");
    notImage.replaceWithText ("hello");
    row.applyChosenFile (notImage);
    EXPECT_EQ (guiNode[IDs::bgImageName].toString(), "broken");
    EXPECT_EQ (guiNode[IDs::bgImagePath].toString(), notImage.getFullPathName());
    // Unlike the image row, this one stores the name and path of a file it cannot decode, but the
    // size stays that of the last real image.
    EXPECT_EQ ((int) guiNode[IDs::guiW], 1920);
}

TEST_F (InspectorRowsTest, XmlNamesKeepTheirLength)
{
    struct Case
    {
        const char* in;
        const char* out;
    };

    // Each character that is not allowed becomes one underscore, which keeps the length. Digits
    // and hyphens are refused only at the start, while a dot inside the name stays.
    for (const auto& c : { Case{ "", "" }, Case{ "knob", "knob" }, Case{ "9lives", "_lives" },
                           Case{ "my knob", "my_knob" }, Case{ "-a.b", "_a.b" }, Case{ "a/b\\c", "a_b_c" } })
        EXPECT_EQ (makeValidXmlName (c.in), c.out) << c.in;

    // Each \xc3\xa9 pair is one accented letter. Both letters stay and only the space changes, so
    // the check works on characters and not on bytes.
    EXPECT_EQ (makeValidXmlName (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 1")),
               juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9_1")));
    EXPECT_FALSE (isValidXmlNameText (""));
    EXPECT_FALSE (isValidXmlNameText ("1a"));
    EXPECT_TRUE (isValidXmlNameText ("a1-b.c"));
}

TEST_F (InspectorRowsTest, LayerLinkChoicesListOnlyTheLayers)
{
    juce::StringArray texts;
    juce::Array<juce::var> values;
    // An invalid tree gives an empty list, without even the "No Link" entry.
    buildLayerControlLinkChoices (texts, values, {});
    EXPECT_TRUE (texts.isEmpty());

    juce::ValueTree preset (IDs::PRESET);
    for (const auto* name : { "Pad", "Bass", "Lead" })
    {
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerName, name, nullptr);
        preset.appendChild (layer, nullptr);
    }
    preset.appendChild (juce::ValueTree ("visualEQState"), nullptr);

    buildLayerControlLinkChoices (texts, values, preset);
    // One "No Link" entry and seven for each of the three layers make 1 + 3 * 7 = 22; the fourth
    // child is no layer and adds nothing. Entry 14 = 1 + 7 + 6 is therefore the second layer's
    // last.
    ASSERT_EQ (texts.size(), 22);
    ASSERT_EQ (values.size(), 22);
    EXPECT_EQ (texts[0], "No Link");
    EXPECT_EQ (values[0].toString(), "");
    EXPECT_EQ (texts[1], "Pad: Gain");
    // The text shows the layer's name, but the value holds its position counted from 0, so
    // renaming a layer does not change the value.
    EXPECT_EQ (values[1].toString(), "Layer 0 Gain");
    EXPECT_EQ (texts[14], "Bass: Pitch Shift");
    EXPECT_EQ (values[14].toString(), "Layer 1 Pitch Shift");
    EXPECT_EQ (values[21].toString(), "Layer 2 Pitch Shift");
}

TEST_F (InspectorRowsTest, TheColourRowWritesLowerCaseArgbAndItsCallOutClosesWithTheRow)
{
    juce::ValueTree label (IDs::LABEL);
    label.setProperty ("textColour", "ff1a1a1a", nullptr);
    auto value = label.getPropertyAsValue ("textColour", nullptr);
    // The hash and the hyphen are skipped, and the other eight digits are read as alpha, red,
    // green and blue.
    EXPECT_EQ (ColorSelectButton::parseColour ("#ff-1a1a1a"), juce::Colour (0xff1a1a1a));

    juce::Component window;
    window.setSize (400, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    auto row = std::make_unique<ColorSelectButton> (value, "Text Color");
    row->setBounds (0, 0, 400, 25);
    window.addAndMakeVisible (*row);
    EXPECT_EQ (row->getButtonText(), "Select a color...");

    row->buttonClicked();
    auto* selector = row->getOpenSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff1a1a1a));

    selector->setCurrentColour (juce::Colour (0xff2040c0), juce::sendNotification);
    // The selector's change message is delivered by the message loop, so the value is checked only
    // after this.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (value.toString(), "ff2040c0") << selector->getCurrentColour().toString();

    // Becomes null when the selector is deleted, so it can still be asked once the row is gone,
    // when the raw pointer may dangle.
    juce::Component::SafePointer<juce::ColourSelector> open (selector);
    row = nullptr; // a rebuild destroys the row with its call-out open
    selector = open.getComponent();
    // The selector may outlive the row for a moment. A change made then must not reach the value,
    // which is expected to keep the earlier colour.
    if (selector != nullptr)
        selector->setCurrentColour (juce::Colours::blue, juce::sendNotification);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (value.toString(), "ff2040c0");
    EXPECT_EQ (open.getComponent(), nullptr);
}

TEST_F (InspectorRowsTest, EachRowEditIsOneUndoStepNamedAfterTheRow)
{
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();
    // Set without the undo manager, so 54 is a starting value and not a step of its own.
    knob.setProperty (IDs::w, 54, nullptr);
    auto bound = [this, undo] (const juce::Identifier& id) { return knob.getPropertyAsValue (id, undo); };
    LoadImageButton row (bound (IDs::stripImageName), bound (IDs::stripImagePath), bound (IDs::frameHeight),
                         bound (IDs::imageWidth), bound (IDs::w), bound (IDs::h), "Load film-strip knob",
                         true, "Select a film strip knob image", bound (IDs::numFrames));

    // Leaves a transaction open with a change in it. If the row did not begin its own, the undo()
    // below would take x back as well.
    undo->beginNewTransaction ("Earlier edit");
    knob.setProperty (IDs::x, 10, undo);
    row.applyChosenFile (InspectorPageTest::writePng ("undo/strip.png", 32, 320));
    EXPECT_EQ ((int) knob[IDs::numFrames], 10);
    EXPECT_EQ (undo->getUndoDescription(), "Load film-strip knob");

    undo->undo();
    EXPECT_EQ ((int) knob[IDs::w], 54);
    // Properties that did not exist before the edit are removed again, not set to 0.
    EXPECT_FALSE (knob.hasProperty (IDs::numFrames));
    EXPECT_FALSE (knob.hasProperty (IDs::stripImagePath));
    EXPECT_EQ ((int) knob[IDs::x], 10) << "the edit before stays";

    juce::ValueTree label (IDs::LABEL);
    label.setProperty ("textColour", "ff1a1a1a", nullptr);
    juce::Component window;
    window.setSize (400, 100);
    window.addToDesktop (0);
    ColorSelectButton colourRow (label.getPropertyAsValue ("textColour", undo), "Text Color");
    colourRow.setBounds (0, 0, 400, 25);
    window.addAndMakeVisible (colourRow);
    colourRow.buttonClicked();
    ASSERT_NE (colourRow.getOpenSelector(), nullptr);

    for (auto colour : { 0xff102030u, 0xff405060u, 0xff708090u })
    {
        colourRow.getOpenSelector()->setCurrentColour (juce::Colour (colour), juce::sendNotification);
        // Running the loop after each colour delivers three separate changes. Without it, pending
        // change messages would merge into one and the grouping would go untested.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    EXPECT_EQ (label["textColour"].toString(), "ff708090");
    // A single undo skips the two colours in between, so the changes made in one open call-out
    // must share a transaction.
    undo->undo();
    EXPECT_EQ (label["textColour"].toString(), "ff1a1a1a");
    // Leaves no steps for these trees behind in the shared manager.
    undo->clearUndoHistory();
}
