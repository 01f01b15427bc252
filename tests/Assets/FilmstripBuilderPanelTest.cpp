/*
 * Drives the filmstrip panel from import through preview to saved files, mostly without a window.
 * The tests set the panel's real controls with synchronous notifications, then read its state, its
 * status text, the files in the user image folder and the description offered for dragging. A
 * source image has to be loaded before a save can succeed, and a save has to succeed before there
 * is anything to drag. The helpers at the top write small source pictures into the test home. Only
 * the mouse test puts the panel on the desktop, because it needs a native peer.
 */
#include "Assets/FilmstripBuilderPanel.h"

#include "../App/FakeAppDialogs.h"
#include "Assets/GuiAssetFolders.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// This initializer runs before main, and its value is not read again, hence the attribute. The
// text is the suite name of the window test near the end, so the two have to be renamed together.
[[maybe_unused]] const bool builderTileDragOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("FilmstripBuilderPanelWindow");

/** A flat dial: an orange disc with a notch on a white matte. */
juce::File builderWriteImage (const juce::String& name, int width, int height, bool opaqueFill = false)
{
    auto file = TestSupport::testHome().getChildFile ("builder-sources").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A JUCE file output stream opens an existing file at its end. Without the delete, a second
    // write under the same name would add a PNG after the old one, and readers would still find
    // the old picture.
    file.deleteFile();

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner block ends the Graphics object before the image is encoded, so all drawing is
        // finished by then.
        juce::Graphics g (image);
        g.fillAll (opaqueFill ? juce::Colour (0xff3366aa) : juce::Colours::white);
        if (! opaqueFill)
        {
            g.setColour (juce::Colour (0xffff9500));
            // The disc keeps 6 pixels clear on each side: a 96 x 96 picture gets a disc 84 across.
            // That white border is what matte removal has to find and trim. The opaque variant is
            // one flat blue without any border.
            g.fillEllipse (juce::Rectangle<float> ((float) width, (float) height).reduced (6.0f));
            g.setColour (juce::Colours::black);
            g.fillRect ((float) width * 0.5f - 2.0f, 8.0f, 4.0f, (float) height * 0.3f);
        }
    }

    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return file;
}

// For content that no JUCE writer makes. replaceWithData swaps the whole content, so an older file
// of that name need not be deleted first.
juce::File builderWriteBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    auto file = TestSupport::testHome().getChildFile ("builder-sources").getChildFile (name);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

/** A valid 2 x 2, 24-bit BMP: a format the program cannot decode. */
juce::MemoryBlock builderBmpBytes()
{
    // writeInt and writeShort put out little-endian values, which is the byte order BMP asks for.
    juce::MemoryOutputStream out;
    out.write ("BM", 2);
    // The file size: 54 bytes of headers plus 16 of pixels, the 16 being two rows of 8.
    out.writeInt (54 + 16);
    out.writeInt (0);
    out.writeInt (54);
    out.writeInt (40);
    out.writeInt (2);
    out.writeInt (2);
    out.writeShort (1);
    out.writeShort (24);
    out.writeInt (0);
    out.writeInt (16);
    out.writeInt (2835);
    out.writeInt (2835);
    out.writeInt (0);
    out.writeInt (0);
    for (int row = 0; row < 2; ++row)
    {
        // Two pixels of three bytes make 6, and BMP rows are padded to a multiple of four, so a
        // short of zeros brings each row to 8.
        out.writeRepeatedByte (0x40, 6);
        out.writeShort (0);
    }
    return out.getMemoryBlock();
}

/** The header of a lossless WebP file with a 1 x 1 picture. */
juce::MemoryBlock builderWebpBytes()
{
    const unsigned char bytes[] = { 'R', 'I', 'F',  'F',  0x1a, 0,    0,    0,    'W',  'E',  'B',
                                    'P', 'V', 'P',  '8',  'L',  0x0d, 0,    0,    0,    0x2f, 0,
                                    0,   0,   0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xfe, 0x07 };
    // sizeof gives the full length because bytes is still an array here, not a pointer. The block
    // takes its own copy, so the local array may go.
    return juce::MemoryBlock (bytes, sizeof (bytes));
}

juce::String builderFileText (const juce::File& file) { return juce::String (TestSupport::fileBytes (file)); }

// Gives each test an empty image folder and a new panel. The folder is cleared before the panel is
// built, since the panel is expected to have its library folders in place once it exists. The
// width of 420 matters: the layout test's numbers are worked out from it.
struct FilmstripBuilderPanelTest : ::testing::Test
{
    void SetUp() override
    {
        getUserGuiImagesFolder().deleteRecursively();
        panel = std::make_unique<FilmstripBuilderPanel>();
        panel->setSize (420, 1200);
    }

    FilmstripBuilderControls& controls() { return panel->getControls(); }

    // The synchronous notification runs the panel's handler before this returns, so a test can
    // check the result on the next line without pumping messages.
    void chooseKind (int kind) { controls().kindBox.setSelectedId (kind, juce::sendNotificationSync); }

    // Held by pointer so that SetUp can replace it, which one test uses to get a new panel for
    // each case.
    std::unique_ptr<FilmstripBuilderPanel> panel;
};
} // namespace

TEST_F (FilmstripBuilderPanelTest, StartsWithTheDefaultsAndTheLibraryFolders)
{
    const auto images = getUserGuiImagesFolder();
    // SetUp has just deleted the whole image folder, so finding these three shows that building
    // the panel created them.
    for (const auto* folder : { "Knobs", "Faders", "Meters" })
        EXPECT_TRUE (images.getChildFile (folder).isDirectory()) << folder;

    auto& c = controls();
    EXPECT_EQ (c.status.getText(), "Drop an image here or click Import Image.");
    EXPECT_FALSE (c.saveButton.isEnabled());
    EXPECT_EQ (c.kindBox.getSelectedId(), FilmstripKindId::knob);
    EXPECT_EQ (c.modeBox.getSelectedId(), FilmstripModeId::rotate);

    const auto settings = panel->getSettings();
    EXPECT_EQ (settings.getFrameSize(), 128);
    EXPECT_EQ (settings.getFrameCount(), 64);
    EXPECT_DOUBLE_EQ (settings.startDegrees, -135.0);
    EXPECT_DOUBLE_EQ (settings.sweepDegrees, 270.0);
    // The preview value runs from 0 to 1, while the preview slider works in percent: 0.62 here is
    // 62 there.
    EXPECT_FLOAT_EQ (settings.previewValue, 0.62f);
    EXPECT_DOUBLE_EQ (settings.maskXPercent, 68.0);
    EXPECT_DOUBLE_EQ (settings.maskHeightPercent, 26.0);
    EXPECT_TRUE (settings.removeMatte);
    EXPECT_TRUE (settings.hideOriginalInsideMask);
    EXPECT_FALSE (c.animatePreview.getToggleState());

    // The lookup returns a pointer that may be null, so it is asserted before the next line
    // follows it.
    ASSERT_NE (panel->valueLabelFor (c.matteTolerance), nullptr);
    EXPECT_EQ (panel->valueLabelFor (c.matteTolerance)->getText(), "Matte Tol");
    EXPECT_EQ (panel->valueLabelFor (c.maskHeight)->getText(), "H");
    EXPECT_EQ (c.frameSize.getTextFromValue (128), "128 px");
}

TEST_F (FilmstripBuilderPanelTest, ADroppedTextFileIsSkippedAndThePngAfterItLoads)
{
    const auto text = TestSupport::testHome().getChildFile ("builder-sources/notes.txt");
    text.getParentDirectory().createDirectory();
    ASSERT_TRUE (text.replaceWithText ("not a picture"));
    // The upper-case extension is deliberate: the drop check must accept .PNG as well as .png, and
    // the status must keep the name as it was written.
    const auto png = builderWriteImage ("dial.PNG", 96, 96);

    // Interest needs at least one usable file in the list. A text file alone is refused, and so is
    // a .png that does not exist. The text file together with the real PNG is accepted, although
    // the PNG comes second.
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ text.getSiblingFile ("missing.png").getFullPathName() }));
    EXPECT_TRUE (panel->isInterestedInFileDrag ({ text.getFullPathName(), png.getFullPathName() }));

    panel->filesDropped ({ text.getFullPathName(), png.getFullPathName() }, 10, 10);

    EXPECT_TRUE (panel->hasSource());
    EXPECT_TRUE (controls().saveButton.isEnabled());
    EXPECT_EQ (controls().status.getText(), "Loaded dial.PNG. Adjust settings, then Render + Save.");
    EXPECT_TRUE (panel->getPreviewFrame().isValid());
    EXPECT_TRUE (panel->getPreparedSource().isValid());
}

TEST_F (FilmstripBuilderPanelTest, BmpAndWebpAreAcceptedForDroppingButCannotBeRead)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = { { "face.bmp", builderBmpBytes() }, { "face.webp", builderWebpBytes() } };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        const auto file = builderWriteBytes (entry.name, entry.bytes);
        // Interest in a drag is decided without decoding, so both files pass here. Only the load
        // that follows tries to read them, and it fails.
        EXPECT_TRUE (panel->isInterestedInFileDrag ({ file.getFullPathName() }));
        EXPECT_FALSE (panel->loadSourceImage (file));
        EXPECT_FALSE (panel->hasSource());
        EXPECT_FALSE (controls().saveButton.isEnabled());
        // A failed load leaves the panel without a source and the save button off, and it is
        // reported in the status line, in the error colour that other failures use as well.
        EXPECT_EQ (controls().status.getText(), juce::String ("Could not read image: ") + entry.name);
        EXPECT_EQ (controls().status.findColour (juce::Label::textColourId), juce::Colour (0xFFFF8A80));
    }
}

TEST_F (FilmstripBuilderPanelTest, AMeterFacePicksItsModeFromItsShape)
{
    const struct
    {
        int width, height, mode;
        double maskX, maskY, maskW, maskH, maskOpacity, pivotX, pivotY;
        // The eight mask and pivot values belong to the mode chosen, not to the size: the two
        // needle cases differ in height and share every number.
        bool maskRows;
    } cases[] = {
        { 100, 200, FilmstripModeId::meterLedBar, 60, 50, 24, 82, 62, 50, 50, true },
        { 100, 120, FilmstripModeId::meterNeedle, 68, 38, 34, 26, 36, 50, 74, false },
        // Exactly 13/10 is not taller than that.
        { 100, 130, FilmstripModeId::meterNeedle, 68, 38, 34, 26, 36, 50, 74, false },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (juce::String (entry.width) + "x" + juce::String (entry.height));
        // Run again by hand for a new panel. Otherwise the mask values and the mode from the
        // previous case would carry over and could make this one pass by accident.
        SetUp();
        // The kind has to be chosen before the load, because it is the load that looks at the
        // shape, and only for a meter.
        chooseKind (FilmstripKindId::meter);
        // Moves the pivot off the needle's 74 first, so that finding 74 afterwards proves the load
        // set it.
        controls().pivotY.setValue (50, juce::dontSendNotification);
        ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("face.png", entry.width, entry.height)));

        auto& c = controls();
        EXPECT_EQ (c.modeBox.getSelectedId(), entry.mode);
        EXPECT_DOUBLE_EQ (c.maskX.getValue(), entry.maskX);
        EXPECT_DOUBLE_EQ (c.maskY.getValue(), entry.maskY);
        EXPECT_DOUBLE_EQ (c.maskWidth.getValue(), entry.maskW);
        EXPECT_DOUBLE_EQ (c.maskHeight.getValue(), entry.maskH);
        EXPECT_DOUBLE_EQ (c.maskOpacity.getValue(), entry.maskOpacity);
        EXPECT_DOUBLE_EQ (c.pivotX.getValue(), entry.pivotX);
        EXPECT_DOUBLE_EQ (c.pivotY.getValue(), entry.pivotY);
        // Loading a meter face also turns the animation on. The knob test below shows that this
        // does not happen for a knob.
        EXPECT_TRUE (c.animatePreview.getToggleState());
        EXPECT_EQ (panel->areMaskRowsShown(), entry.maskRows);
        EXPECT_TRUE (panel->isPivotRowShown());
        EXPECT_EQ (c.shapeBox.isVisible(), entry.maskRows);
    }
}

TEST_F (FilmstripBuilderPanelTest, AKnobSourceKeepsTheModeWhateverItsShape)
{
    // The same 100 x 200 size that gives a meter its LED bar. For a knob it changes neither the
    // mode, the animation nor the mask.
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("tall.png", 100, 200)));
    EXPECT_EQ (controls().modeBox.getSelectedId(), FilmstripModeId::rotate);
    EXPECT_FALSE (controls().animatePreview.getToggleState());
    EXPECT_DOUBLE_EQ (controls().maskX.getValue(), 68.0);
}

TEST_F (FilmstripBuilderPanelTest, EachKindFillsItsModesAndEnablesItsSettings)
{
    const struct
    {
        int kind;
        // Ids in the order they appear in the box. The first has a second role: it is the mode
        // selected when the kind changes.
        std::vector<int> modes;
        bool frames, angles, inner;
    } cases[] = {
        { FilmstripKindId::knob,
          { FilmstripModeId::rotate, FilmstripModeId::splitInner, FilmstripModeId::pointer,
            FilmstripModeId::maskedRegion },
          true,
          true,
          true },
        { FilmstripKindId::meter,
          { FilmstripModeId::meterNeedle, FilmstripModeId::meterLedBar, FilmstripModeId::meterVertical,
            FilmstripModeId::meterHorizontal },
          true,
          true,
          false },
        { FilmstripKindId::faderThumb, { FilmstripModeId::faderThumb }, false, false, false },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.kind);
        chooseKind (entry.kind);
        auto& box = controls().modeBox;
        // Asserted so that the loop cannot read past the end of the expected modes.
        ASSERT_EQ (box.getNumItems(), (int) entry.modes.size());
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), entry.modes[(size_t) i]);
            // The item text comes from the mode table, so captions can be reworded there without
            // touching this test.
            EXPECT_EQ (box.getItemText (i), getFilmstripMode (entry.modes[(size_t) i]).caption);
        }
        EXPECT_EQ (box.getSelectedId(), entry.modes.front());
        // These switches are read with the kind's first mode selected. The angles also depend on
        // the mode: a meter has them here for the needle, but loses them for the LED bar in the
        // next test.
        EXPECT_EQ (controls().frameCount.isEnabled(), entry.frames);
        EXPECT_EQ (controls().startAngle.isEnabled(), entry.angles);
        EXPECT_EQ (controls().sweepAngle.isEnabled(), entry.angles);
        EXPECT_EQ (controls().innerSize.isEnabled(), entry.inner);
        // The frame count stays visible for a fader thumb, but it is disabled and its label says
        // so, as a thumb has a single frame.
        EXPECT_EQ (panel->valueLabelFor (controls().frameCount)->getText(),
                   entry.kind == FilmstripKindId::faderThumb ? "Frames (unused)" : "Frames");
    }
}

TEST_F (FilmstripBuilderPanelTest, EachModeShowsItsMaskAndPivotRows)
{
    const struct
    {
        int kind, mode;
        bool maskRows, pivotRow, angles;
    } cases[] = {
        { FilmstripKindId::knob, FilmstripModeId::rotate, false, false, true },
        { FilmstripKindId::knob, FilmstripModeId::splitInner, false, false, true },
        { FilmstripKindId::knob, FilmstripModeId::pointer, false, false, true },
        { FilmstripKindId::knob, FilmstripModeId::maskedRegion, true, true, true },
        { FilmstripKindId::meter, FilmstripModeId::meterNeedle, false, true, true },
        { FilmstripKindId::meter, FilmstripModeId::meterLedBar, true, true, false },
        { FilmstripKindId::meter, FilmstripModeId::meterVertical, false, false, false },
        { FilmstripKindId::meter, FilmstripModeId::meterHorizontal, false, false, false },
        { FilmstripKindId::faderThumb, FilmstripModeId::faderThumb, false, false, false },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (getFilmstripMode (entry.mode).keyword);
        // The kind goes first because it refills the mode box. A mode of another kind would not be
        // among the items, and selecting it would not work.
        chooseKind (entry.kind);
        controls().modeBox.setSelectedId (entry.mode, juce::sendNotificationSync);

        auto& c = controls();
        EXPECT_EQ (panel->areMaskRowsShown(), entry.maskRows);
        EXPECT_EQ (panel->isPivotRowShown(), entry.pivotRow);
        EXPECT_EQ (c.startAngle.isEnabled(), entry.angles);
        // One panel goes through all the cases, so these rows must disappear again as well as
        // appear: they come with the masked knob and go with the needle.
        for (auto* component : std::initializer_list<juce::Component*>{
                 &c.shapeBox, &c.shapeCaption, &c.maskButton, &c.maskOpacity, &c.maskX, &c.maskY,
                 &c.maskWidth, &c.maskHeight, &c.hideOriginal, panel->valueLabelFor (c.maskX) })
        {
            EXPECT_EQ (component->isVisible(), entry.maskRows);
            EXPECT_EQ (component->isEnabled(), entry.maskRows);
            // A hidden row must also have empty bounds. Hiding alone would leave its space in the
            // stack, and the rows below would not move up.
            EXPECT_EQ (component->getBounds().isEmpty(), ! entry.maskRows);
        }
        // The pivot row is checked on its own because it does not follow the mask rows: the needle
        // mode shows the pivot without any mask.
        for (auto* component :
             std::initializer_list<juce::Component*>{ &c.pivotX, &c.pivotY, panel->valueLabelFor (c.pivotY) })
        {
            EXPECT_EQ (component->isVisible(), entry.pivotRow);
            EXPECT_EQ (component->getBounds().isEmpty(), ! entry.pivotRow);
        }
    }
}

TEST_F (FilmstripBuilderPanelTest, ChoosingThePenWithFewerThanThreePointsStartsFromTheMaskCorners)
{
    // A reference to the panel's own points, so writing through it sets the state and later reads
    // see what the panel has changed.
    auto& points = panel->getPenPoints();
    points = { { 0.1f, 0.1f }, { 0.2f, 0.2f } };

    controls().shapeBox.setSelectedId (FilmstripMaskShapeId::pen, juce::sendNotificationSync);

    // Mask X 68, Y 38, W 34, H 26: 0.51..0.85 across, 0.25..0.51 down, clockwise from the top left.
    ASSERT_EQ (points.size(), 4u);
    // X and Y are the centre of the mask, in percent. Across, that gives 68 - 34 / 2 = 51 and 68 +
    // 17 = 85; down, 38 - 26 / 2 = 25 and 38 + 13 = 51. The points are stored as fractions, hence
    // the division by 100.
    const juce::Point<float> expected[] = {
        { 0.51f, 0.25f }, { 0.85f, 0.25f }, { 0.85f, 0.51f }, { 0.51f, 0.51f }
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-5f) << i;
        EXPECT_NEAR (points[i].y, expected[i].y, 1.0e-5f) << i;
    }

    // Three or more points are the user's and stay.
    points = { { 0.1f, 0.1f }, { 0.9f, 0.1f }, { 0.5f, 0.9f } };
    // The detour by way of the square is needed: selecting the id that is already selected sends
    // no notification, so the pen handler would not run again.
    controls().shapeBox.setSelectedId (FilmstripMaskShapeId::square, juce::sendNotificationSync);
    controls().shapeBox.setSelectedId (FilmstripMaskShapeId::pen, juce::sendNotificationSync);
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[2], juce::Point<float> (0.5f, 0.9f));
}

TEST_F (FilmstripBuilderPanelTest, SavingTwiceWritesANumberedSecondFileEachWithItsSideFile)
{
    juce::Array<juce::File> reported;
    // The callback holds the local array by reference, so the saves have to happen inside this
    // test body, while the array exists.
    panel->onAssetSaved = [&reported] (const juce::File& file) { reported.add (file); };
    // The name has capitals, blanks and brackets so that the save shows how it is cleaned: "My
    // Dial (Blue)" becomes my_dial_blue in the file name.
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("My Dial (Blue).png", 200, 200)));

    panel->renderAndSave();

    const auto knobs = getUserGuiImagesFolder().getChildFile ("Knobs");
    const auto first = knobs.getChildFile ("my_dial_blue__knob__frames-64__frame-128x128.png");
    // The status text is printed on failure because it carries the panel's own reason for not
    // saving.
    ASSERT_TRUE (first.existsAsFile()) << controls().status.getText();
    EXPECT_EQ (controls().status.getText(), "Saved to " + first.getFullPathName() +
                                                ". Drag the preview tile straight onto the GUI canvas.");
    ASSERT_EQ (reported.size(), 1);
    EXPECT_EQ (reported[0], first);

    const auto strip = SafeImageReader::loadImageFile (first);
    EXPECT_EQ (strip.getWidth(), 128);
    // Frames are stacked from top to bottom, so the strip is one frame wide and 64 x 128 = 8192
    // pixels high.
    EXPECT_EQ (strip.getHeight(), 64 * 128);

    const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("Assets/my_dial_blue_knob.json");
    const auto sidecar = first.withFileExtension (".json");
    // Compared byte for byte, so the order of the members, the number format and the white space
    // count too. A deliberate change to the side file needs a new fixture.
    EXPECT_EQ (TestSupport::fileBytes (sidecar), TestSupport::fileBytes (golden));

    // Nothing has changed since the first save, so the same name comes up again. The panel must
    // then number the new file, not overwrite the old one, and the side file takes the same
    // number.
    panel->renderAndSave();

    const auto second = knobs.getChildFile ("my_dial_blue__knob__frames-64__frame-128x128_2.png");
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_TRUE (second.withFileExtension (".json").existsAsFile());
    EXPECT_TRUE (first.existsAsFile());
    ASSERT_EQ (reported.size(), 2);
    EXPECT_EQ (reported[1], second);
    // The record follows the latest save, so a drag now offers the second file.
    EXPECT_EQ (panel->getSavedAsset().file, second);
}

TEST_F (FilmstripBuilderPanelTest, AFaderThumbSavesOneFrameWithoutKnobMembers)
{
    chooseKind (FilmstripKindId::faderThumb);
    controls().frameSize.setValue (64, juce::sendNotificationSync);
    // Matte removal is switched off so that the full 300 x 40 takes part in the size worked out
    // below.
    controls().removeMatte.setToggleState (false, juce::sendNotificationSync);
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("Cap 1.png", 300, 40, true)));

    panel->renderAndSave();

    // 300 x 40 fitted into 64 x 64 is 64 x 9; the thumb is at least 12 high.
    const auto file = getUserGuiImagesFolder().getChildFile ("Faders/cap_1__fader-thumb__64x12.png");
    ASSERT_TRUE (file.existsAsFile()) << controls().status.getText();

    // Parsed here, not compared with a fixture, because the test is about which members exist and
    // what they hold.
    const auto sidecar = juce::JSON::parse (builderFileText (file.withFileExtension (".json")));
    ASSERT_TRUE (sidecar.isObject());
    EXPECT_EQ (sidecar["assetKind"].toString(), "FaderImage");
    EXPECT_EQ (sidecar["componentHint"].toString(), "fader");
    EXPECT_EQ ((int) sidecar["imageWidth"], 64);
    EXPECT_EQ ((int) sidecar["imageHeight"], 12);
    EXPECT_EQ ((int) sidecar["frameHeight"], 12);
    EXPECT_EQ ((int) sidecar["numFrames"], 1);
    // Counting the members catches what the checks by name cannot: a knob setting such as an angle
    // that slipped into a thumb's side file.
    EXPECT_EQ (sidecar.getDynamicObject()->getProperties().size(), 7);

    const auto drag = panel->getDragDescription();
    EXPECT_EQ (drag["category"].toString(), "Faders");
    EXPECT_EQ (drag["file"].toString(), file.getFullPathName());
    // The drag description follows the same rule as the side file: a thumb does not rotate, so no
    // start angle is offered.
    EXPECT_FALSE (drag.hasProperty ("rotaryStartAngle"));
}

TEST_F (FilmstripBuilderPanelTest, AMeterSavesItsFrameSizeInTheName)
{
    chooseKind (FilmstripKindId::meter);
    controls().frameCount.setValue (16, juce::sendNotificationSync);
    // Twice as wide as high, so the load picks the needle mode, which the motion mode confirms
    // below.
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("vu.png", 200, 100)));

    panel->renderAndSave();

    const auto& saved = panel->getSavedAsset();
    ASSERT_TRUE (saved.file.existsAsFile()) << controls().status.getText();
    EXPECT_EQ (saved.file.getParentDirectory().getFileName(), "Meters");
    // The frame width is taken from the record and not fixed in the test, since it depends on the
    // picture. The height is the default frame size of 128.
    EXPECT_EQ (saved.file.getFileName(),
               "vu__meter__frames-16__frame-" + juce::String (saved.imageWidth) + "x128.png");
    // The image height covers the whole strip, 16 x 128 = 2048, while the frame height stays at
    // 128. Whoever reads the record needs both to cut the strip.
    EXPECT_EQ (saved.imageHeight, 16 * 128);
    EXPECT_EQ (saved.frameHeight, 128);
    EXPECT_FLOAT_EQ (saved.componentValue, 0.0f);
    EXPECT_EQ (saved.motionMode, "meter-needle");
    EXPECT_EQ (panel->getDragDescription()["assetKind"].toString(), "MeterFilmstripImage");
}

TEST_F (FilmstripBuilderPanelTest, TheDragDescribesTheLastSaveNotTheLiveControls)
{
    // Void is the sign for "nothing to drag". It holds with no source, and still with a source
    // that has not been saved.
    EXPECT_TRUE (panel->getDragDescription().isVoid());
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("dial.png", 120, 120)));
    EXPECT_TRUE (panel->getDragDescription().isVoid()) << "nothing saved yet";

    // The masked mode with the pen shape is chosen because it fills the longest description, pen
    // points included.
    controls().modeBox.setSelectedId (FilmstripModeId::maskedRegion, juce::sendNotificationSync);
    controls().shapeBox.setSelectedId (FilmstripMaskShapeId::pen, juce::sendNotificationSync);
    panel->renderAndSave();
    const auto saved = panel->getSavedAsset().file;
    ASSERT_TRUE (saved.existsAsFile());

    // From here on the controls disagree with the saved file: another angle, another kind, another
    // source. The description must keep to what was saved, so the start angle below is still -135
    // and the category still Knobs.
    controls().startAngle.setValue (10, juce::sendNotificationSync);
    controls().kindBox.setSelectedId (FilmstripKindId::meter, juce::sendNotificationSync);
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("other.png", 80, 80)));

    const auto drag = panel->getDragDescription();
    ASSERT_TRUE (drag.isObject());
    const juce::StringArray expectedOrder{ "source",
                                           "assetKind",
                                           "componentHint",
                                           "file",
                                           "category",
                                           "imageWidth",
                                           "imageHeight",
                                           "frameHeight",
                                           "numFrames",
                                           "rotaryStartAngle",
                                           "rotarySweepAngle",
                                           "knobMotionMode",
                                           "componentValue",
                                           "pivotXPercent",
                                           "pivotYPercent",
                                           "maskXPercent",
                                           "maskYPercent",
                                           "maskWidthPercent",
                                           "maskHeightPercent",
                                           "maskShape",
                                           "maskOpacityPercent",
                                           "penMaskPoints" };
    juce::StringArray order;
    // A DynamicObject keeps its properties in the order they were set, so the order can be
    // compared as a list.
    for (const auto& property : drag.getDynamicObject()->getProperties())
        order.add (property.name.toString());
    EXPECT_EQ (order, expectedOrder);

    EXPECT_EQ (drag["source"].toString(), "AssetBrowser");
    EXPECT_EQ (drag["assetKind"].toString(), "FilmstripImage");
    EXPECT_EQ (drag["category"].toString(), "Knobs");
    EXPECT_EQ (drag["file"].toString(), saved.getFullPathName());
    EXPECT_DOUBLE_EQ ((double) drag["rotaryStartAngle"], -135.0);
    EXPECT_EQ (drag["knobMotionMode"].toString(), "masked-region");
    EXPECT_EQ (drag["maskShape"].toString(), "pen");
    // The pen was chosen with no points drawn, so the four mask corners were used.
    ASSERT_EQ (drag["penMaskPoints"].size(), 4);
    // Point 1 is the top right corner, (68 + 34 / 2) / 100 = 0.85. Pen points are fractions,
    // unlike the percent members beside them.
    EXPECT_NEAR ((double) drag["penMaskPoints"][1]["x"], 0.85, 1.0e-6);

    // The record itself remains after the file is gone, so the description has to look at the disk
    // each time it is asked for.
    saved.deleteFile();
    EXPECT_TRUE (panel->getDragDescription().isVoid()) << "a deleted file is not offered";
}

TEST_F (FilmstripBuilderPanelTest, FailuresAreReportedAndChangeNothing)
{
    panel->renderAndSave();
    EXPECT_EQ (controls().status.getText(), "Import or drop an image first.");
    EXPECT_EQ (controls().status.findColour (juce::Label::textColourId), juce::Colour (0xFFFF8A80));

    panel->openPrecisionMaskEditor();
    EXPECT_EQ (controls().status.getText(), "Import or drop an image before opening Precision Mask.");
    // The editor must not open without a source. Counting modal components checks that directly,
    // where the status text alone would not.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    EXPECT_EQ (getUserGuiImagesFolder().getChildFile ("Knobs").getNumberOfChildFiles (juce::File::findFiles),
               0);

    // A library folder that cannot be written: the PNG is not saved and the record stays.
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("dial.png", 64, 64)));
    const auto knobs = getUserGuiImagesFolder().getChildFile ("Knobs");
    knobs.deleteRecursively();
    // A plain file with the folder's name makes the write fail on every platform, without relying
    // on permissions.
    ASSERT_TRUE (knobs.replaceWithText ("a file where the folder should be"));
    panel->renderAndSave();
    EXPECT_TRUE (controls().status.getText().startsWith ("Could not save PNG: " + knobs.getFullPathName()));
    // A default File stands for "no save yet". A failed save must not fill the record, or the tile
    // would offer a file that does not exist.
    EXPECT_EQ (panel->getSavedAsset().file, juce::File());
    // Takes the blocking file away again, so that the Knobs folder can be created by whatever runs
    // next.
    knobs.deleteFile();
}

TEST_F (FilmstripBuilderPanelTest, ThePreviewCaptionNamesTheModeAndAngle)
{
    const struct
    {
        int kind, mode;
        bool animated;
        double preview;
        const char* caption;
    } cases[] = {
        { FilmstripKindId::knob, FilmstripModeId::rotate, false, 62, "Manual rotation preview: 32.4 deg" },
        { FilmstripKindId::knob, FilmstripModeId::pointer, true, 0, "Animated rotation preview: -135 deg" },
        { FilmstripKindId::knob, FilmstripModeId::maskedRegion, false, 100,
          "Manual masked preview: 135 deg" },
        { FilmstripKindId::meter, FilmstripModeId::meterNeedle, false, 50, "Manual needle preview: 0 deg" },
        { FilmstripKindId::meter, FilmstripModeId::meterVertical, true, 50, "Animated reveal preview" },
        { FilmstripKindId::meter, FilmstripModeId::meterLedBar, false, 50, "Manual reveal preview" },
        { FilmstripKindId::faderThumb, FilmstripModeId::faderThumb, false, 50, "Manual fader thumb preview" },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.caption);
        chooseKind (entry.kind);
        controls().modeBox.setSelectedId (entry.mode, juce::sendNotificationSync);
        // The animated cases keep the value set on the next line: the animation runs on a timer,
        // and nothing pumps messages before the caption is read.
        controls().animatePreview.setToggleState (entry.animated, juce::dontSendNotification);
        controls().preview.setValue (entry.preview, juce::sendNotificationSync);
        EXPECT_EQ (panel->getPreviewCaption(), entry.caption);
    }
}

TEST_F (FilmstripBuilderPanelTest, ImportImageAsksTheDialogsAndLoadsTheChosenFile)
{
    FakeAppDialogs dialogs;
    panel->setDialogs (&dialogs);

    // Calls the handler directly, so it has run by the next line. A simulated click would be
    // delivered later through the message loop.
    controls().importButton.onClick();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose a flat knob, meter, or slider image...");
    EXPECT_EQ (dialogs.requests[0].patterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp");
    EXPECT_FALSE (dialogs.requests[0].forSaving);
    EXPECT_FALSE (dialogs.requests[0].chooseFolder);

    // Dismissed: nothing changes.
    dialogs.pendingChooser (juce::File());
    EXPECT_FALSE (panel->hasSource());

    const auto jpeg = TestSupport::testHome().getChildFile ("builder-sources/face.jpg");
    jpeg.getParentDirectory().createDirectory();
    {
        // RGB because JPEG has no alpha channel.
        juce::Image image (juce::Image::RGB, 40, 40, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        juce::FileOutputStream out (jpeg);
        // The stream opens an existing file at its end, so going back to the start and truncating
        // replaces whatever an earlier run left there.
        out.setPosition (0);
        out.truncate();
        ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
    }
    // A queued file answers the next request at once, so the source is loaded by the time onClick
    // returns.
    dialogs.queuedFiles.push_back (jpeg);
    controls().importButton.onClick();
    EXPECT_TRUE (panel->hasSource());
    EXPECT_EQ (controls().status.getText(), "Loaded face.jpg. Adjust settings, then Render + Save.");
}

TEST_F (FilmstripBuilderPanelTest, TheAnimatedPreviewStepsByOneFramePerTick)
{
    controls().animatePreview.setToggleState (true, juce::dontSendNotification);
    // Frames 16 still steps by 1/32: the step is never coarser than that.
    controls().frameCount.setValue (16, juce::sendNotificationSync);
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("dial.png", 64, 64)));

    const auto start = panel->getPreviewValue();
    // Only pumping messages lets the timer tick. The wait ends at the first change that is seen,
    // or fails after five seconds.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return panel->getPreviewValue() != start; }, 5000));

    // Expressed in steps of 1/32, the change must be a whole number. Several ticks may pass
    // between two looks, so it is at least 1 and not exactly 1. Steps of 1/16 would also give
    // whole numbers here, so this proves the grid, not the exact step.
    const auto steps = (panel->getPreviewValue() - start) * 32.0f;
    EXPECT_NEAR (steps, std::round (steps), 1.0e-3f);
    EXPECT_GE (std::round (steps), 1.0f);
    // The slider follows in whole percent: one step from 0.62 gives 0.65125, shown as 65.
    EXPECT_NEAR (controls().preview.getValue(), std::round (panel->getPreviewValue() * 100.0f), 1.0e-9);

    // Manual again: the value stops.
    controls().animatePreview.setToggleState (false, juce::dontSendNotification);
    const auto stopped = panel->getPreviewValue();
    // Time for several ticks to arrive, so that a value still moving would be noticed.
    TestSupport::pumpMessages (120);
    EXPECT_EQ (panel->getPreviewValue(), stopped);
}

TEST_F (FilmstripBuilderPanelTest, TheLayoutStacksTheRowsAndShrinksInASmallPanel)
{
    auto& c = controls();
    // With a margin of 12 on each side, 420 leaves a content width of 396.
    EXPECT_EQ (c.title.getBounds(), juce::Rectangle<int> (12, 12, 396, 24));
    EXPECT_EQ (c.subtitle.getBounds(), juce::Rectangle<int> (12, 36, 396, 34));
    EXPECT_EQ (c.importButton.getBounds(), juce::Rectangle<int> (14, 72, 116, 26));
    EXPECT_EQ (c.saveButton.getBounds(), juce::Rectangle<int> (134, 72, 156, 26));
    EXPECT_EQ (c.kindBox.getBounds(), juce::Rectangle<int> (14, 110, 156, 30));
    EXPECT_EQ (c.modeBox.getBounds(), juce::Rectangle<int> (174, 110, 232, 30));
    EXPECT_EQ (panel->getPreviewTile().getBounds(), juce::Rectangle<int> (12, 150, 396, 226));
    EXPECT_EQ (panel->valueLabelFor (c.frameSize)->getBounds(), juce::Rectangle<int> (12, 384, 72, 38));
    // The label takes 72 of the 396 and the slider the remaining 324, starting at 12 + 72 = 84.
    // The slider is inset by 4 above and below in its row of 38.
    EXPECT_EQ (c.frameSize.getBounds(), juce::Rectangle<int> (84, 388, 324, 30));
    // Five rows of 38 lie between the first slider row and this switch: 384 + 5 x 38 = 574.
    // Another row there moves this number and everything below it.
    EXPECT_EQ (c.animatePreview.getBounds(), juce::Rectangle<int> (12, 574, 396, 26));

    // Masked knob: the pair rows halve the width with a 4-pixel gap.
    c.modeBox.setSelectedId (FilmstripModeId::maskedRegion, juce::sendNotificationSync);
    EXPECT_EQ (c.shapeBox.getBounds().getWidth(), 128);
    EXPECT_EQ (panel->valueLabelFor (c.pivotX)->getBounds().getWidth(), 52);
    // Each half is (396 - 4) / 2 = 196 wide, so the second half starts after the margin, the first
    // half and the gap.
    EXPECT_EQ (panel->valueLabelFor (c.pivotY)->getBounds().getX(), 12 + 196 + 4);
    EXPECT_EQ (panel->valueLabelFor (c.pivotY)->getBounds().getWidth(), 18);

    // At 28 the two margins leave only 4 pixels. The layout must then shrink to nothing and not
    // run into negative sizes.
    for (const int side : { 40, 28 })
    {
        SCOPED_TRACE (side);
        panel->setSize (side, side);
        for (auto* child : panel->getChildren())
        {
            const auto bounds = child->getBounds();
            EXPECT_GE (bounds.getWidth(), 0);
            EXPECT_GE (bounds.getHeight(), 0);
            // An empty child draws nothing, so where it lies does not matter. Only children with
            // an area must stay inside the panel.
            if (! bounds.isEmpty())
            {
                EXPECT_TRUE (panel->getLocalBounds().contains (bounds)) << bounds.toString();
            }
        }
    }
}

TEST_F (FilmstripBuilderPanelTest, TheBaseNameKeepsLettersDigitsDashesAndUnderscores)
{
    const struct
    {
        const char* source;
        const char* base;
    } cases[] = {
        { "My Dial (Blue)", "my_dial_blue" },
        { "  knob-A_1  ", "knob-a_1" },
        { "__a  b__", "a_b" },
        { "", "kavrino_asset" },
        { "Drehknopf Größe »2«", "drehknopf_größe_2" },
        { "   ", "kavrino_asset" },
        { "(!)", "" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ (makeAssetBaseName (juce::String::fromUTF8 (entry.source)),
                   juce::String::fromUTF8 (entry.base))
            << entry.source;
}

TEST (FilmstripBuilderPanelWindow, TheTileDragsOnlyAfterASaveAndPastFourPixels)
{
    // This test does not use the fixture, so it clears the folder itself before building the
    // panel.
    getUserGuiImagesFolder().deleteRecursively();
    FilmstripBuilderPanel panel;
    panel.setSize (420, 900);
    // Gives the panel a native peer, which the mouse events below are sent through.
    panel.addToDesktop (0);
    panel.setVisible (true);
    ASSERT_TRUE (panel.loadSourceImage (builderWriteImage ("dial.png", 100, 100)));
    TestSupport::pumpMessages (50);

    auto* peer = panel.getPeer();
    ASSERT_NE (peer, nullptr);
    // The panel is itself the desktop window, so its own coordinates are also the peer's, and no
    // conversion is needed.
    const auto start = panel.getPreviewTile().getBounds().getCentre().toFloat();
    auto time = juce::Time::currentTimeMillis();
    // Sends one mouse state to the peer: a position and the buttons held. Empty modifiers mean
    // that the button is up. Each event is stamped 50 ms after the last, so time never stands
    // still or runs backwards.
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time += 50);
    };
    const auto press = juce::ModifierKeys::leftButtonModifier;

    // Nothing saved: no drag however far the mouse goes.
    send (start, press);
    for (int i = 1; i <= 4; ++i)
        send (start + juce::Point<float> (0.0f, 10.0f * (float) i), press);
    EXPECT_FALSE (panel.isDragAndDropActive());
    // Lets go before the save. The next press is then a new one, with its distance measured from
    // its own start.
    send (start + juce::Point<float> (0.0f, 40.0f), {});

    panel.renderAndSave();
    ASSERT_TRUE (panel.getSavedAsset().file.existsAsFile());

    // Four pixels are not enough; five start the drag.
    send (start, press);
    send (start + juce::Point<float> (4.0f, 0.0f), press);
    EXPECT_FALSE (panel.isDragAndDropActive());
    send (start + juce::Point<float> (5.0f, 0.0f), press);
    EXPECT_TRUE (panel.isDragAndDropActive());
    const auto description = panel.getCurrentDragDescription();
    // The drag in progress must carry the description of the saved file, so the path and the frame
    // count are read from the running drag and not from the panel's getter.
    EXPECT_EQ (description["file"].toString(), panel.getSavedAsset().file.getFullPathName());
    EXPECT_EQ ((int) description["numFrames"], 64);

    send (start + juce::Point<float> (5.0f, 0.0f), {});
    // The end of the drag may need the message loop, so it is awaited before it is checked.
    TestSupport::pumpUntil ([&] { return ! panel.isDragAndDropActive(); });
    EXPECT_FALSE (panel.isDragAndDropActive());
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The drag image may still be animating after the release. The panel leaves the desktop only
    // when that is over, so no animation runs on into the next test.
    TestSupport::pumpUntil ([&] { return ! animator.isAnimating(); });
    panel.removeFromDesktop();
}

TEST_F (FilmstripBuilderPanelTest, TheTileInvitesADropUntilASourceIsLoaded)
{
    // Just outside the tile, inside its 2-pixel invitation ring.
    const auto tile = panel->getPreviewTile().getBounds();
    // One pixel left of the tile, halfway down: x is 12 - 1 = 11.
    const juce::Point<int> ring (tile.getX() - 1, tile.getCentreY());

    const auto before = panel->createComponentSnapshot (panel->getLocalBounds()).getPixelAt (ring.x, ring.y);
    // The card is 0x22 in all three channels. Orange laid over it raises red and lowers blue, so
    // these two bounds prove the tint without fixing its exact strength.
    EXPECT_GT (before.getRed(), 0x30) << "tinted orange";
    EXPECT_LT (before.getBlue(), 0x22);

    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("dial.png", 64, 64)));
    const auto after = panel->createComponentSnapshot (panel->getLocalBounds()).getPixelAt (ring.x, ring.y);
    EXPECT_EQ (after, juce::Colour (0xff222222)) << "only the card";
}

TEST_F (FilmstripBuilderPanelTest, SettingChangesRenderThePreviewAgain)
{
    ASSERT_TRUE (panel->loadSourceImage (builderWriteImage ("dial.png", 96, 96)));
    // Of the 96 pixels, 6 on each side are white matte. Once they are removed and trimmed, about
    // 84 remain, so the test asks only for less than 96.
    EXPECT_LT (panel->getPreparedSource().getWidth(), 96) << "the white matte is removed and trimmed";
    EXPECT_EQ (panel->getPreviewFrame().getWidth(), 128);

    controls().removeMatte.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (panel->getPreparedSource().getWidth(), 96) << "the matte stays: nothing to trim";

    controls().frameSize.setValue (64, juce::sendNotificationSync);
    EXPECT_EQ (panel->getPreviewFrame().getWidth(), 64);

    const auto before = panel->getPreviewFrame();
    controls().hideOriginal.setToggleState (false, juce::sendNotificationSync);
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike. A new render therefore counts as different even where this switch has no
    // visible effect in the current mode. Holding the old frame keeps its data alive for the
    // comparison.
    EXPECT_FALSE (panel->getPreviewFrame() == before);

    // The animation switch only repaints: the frame stays the one rendered.
    const auto rendered = panel->getPreviewFrame();
    controls().animatePreview.setToggleState (true, juce::sendNotificationSync);
    // The same comparison the other way round: sharing the pixel data proves that no new frame was
    // rendered.
    EXPECT_TRUE (panel->getPreviewFrame() == rendered);
}
