/*
 * Drives the precision mask editor with hand-made mouse and key events and checks what reaches the
 * builder panel behind it. A press or drag is given in editor pixels, the editor turns it into a
 * fraction of its square image area, and the result is read back from the builder's sliders or pen
 * points. The table tests rebuild both objects for each case, so no mask, pivot or selection leaks
 * into the next. Further tests cover layout, painting, an editor that outlives its builder, and
 * the modal window, which needs a running message loop.
 */
#include "Assets/FilmstripBuilderPanel.h"

#include "Assets/GuiAssetFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Initialised along with the file's other statics, outside any test body, so the call is made for
// its effect and the value is never read. The string is the suite name of the dialog test at the
// end and has to change with it.
[[maybe_unused]] const bool maskDialogOnItsOwnDisplay = TestSupport::needsOwnDisplay ("PrecisionMaskDialog");

using MaskPoints = std::vector<juce::Point<float>>;

juce::File maskWriteSource()
{
    auto file = TestSupport::testHome().getChildFile ("mask-sources/dial.png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so a PNG left by an earlier call would
    // otherwise stay in front of the new one.
    file.deleteFile();
    juce::Image image (juce::Image::ARGB, 80, 80, true);
    {
        // The inner scope ends the Graphics object before the image is encoded, so all drawing has
        // finished by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::darkblue);
        g.fillEllipse (6.0f, 6.0f, 68.0f, 68.0f);
    }
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return file;
}

// Builds a single-click event whose current and mouse-down positions are the same point. A drag
// made this way reports no distance from its start, so the tests cover handlers that work from the
// absolute position.
juce::MouseEvent maskEvent (juce::Component& on, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &on, &on, now, at, now, 1, false);
}

// The editor at 760 x 640 maps its pointer onto the square (139, 74, 482, 482).
constexpr float areaX = 139.0f, areaY = 74.0f, areaSide = 482.0f;

// Turns a fraction of the image area into editor pixels: (0.5, 0.5) gives (380, 315). A fraction
// of 1 lands on the right or bottom edge, which already counts as outside.
juce::Point<float> maskAt (float u, float v) { return { areaX + u * areaSide, areaY + v * areaSide }; }

enum class MaskStep
{
    press,
    altPress,
    rightPress,
    drag,
    deleteKey
};

struct MaskAction
{
    MaskStep step;
    // In editor pixels; a deleteKey step ignores it, so the tables pass {} there.
    juce::Point<float> at;
};

// Holds a builder with a loaded picture in masked-region mode, and an editor attached to it. The
// table tests call SetUp again for each case, which replaces the builder while the previous editor
// still exists, so the editor must tolerate losing its builder.
struct PrecisionMaskEditorTest : ::testing::Test
{
    void SetUp() override
    {
        builder = std::make_unique<FilmstripBuilderPanel>();
        builder->setSize (420, 1200);
        ASSERT_TRUE (builder->loadSourceImage (maskWriteSource()));
        // The synchronous notification lets the mode change take effect before the editor is
        // created.
        builder->getControls().modeBox.setSelectedId (FilmstripModeId::maskedRegion,
                                                      juce::sendNotificationSync);
        editor = std::make_unique<FilmstripBuilderPanel::PrecisionMaskEditor> (*builder);
        editor->setSize (760, 640);
    }

    void usePen (const MaskPoints& points)
    {
        // No notification is sent, so no change handler of the box runs and the pen starts with
        // exactly the given points, even when there are none.
        builder->getControls().shapeBox.setSelectedId (FilmstripMaskShapeId::pen, juce::dontSendNotification);
        builder->getPenPoints() = points;
    }

    /** The key press's result for a Delete step, true otherwise. */
    bool run (const MaskAction& action)
    {
        using Mods = juce::ModifierKeys;
        // The handlers are called directly, without a window or real input. No step sends a
        // mouse-up, so a drag continues from whatever the last press left selected.
        switch (action.step)
        {
            case MaskStep::press:
                editor->mouseDown (maskEvent (*editor, action.at, Mods::leftButtonModifier));
                break;
            case MaskStep::altPress:
                editor->mouseDown (
                    maskEvent (*editor, action.at, Mods (Mods::leftButtonModifier | Mods::altModifier)));
                break;
            case MaskStep::rightPress:
                editor->mouseDown (maskEvent (*editor, action.at, Mods::rightButtonModifier));
                break;
            case MaskStep::drag:
                editor->mouseDrag (maskEvent (*editor, action.at, Mods::leftButtonModifier));
                break;
            case MaskStep::deleteKey:
                return editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
        }
        // Mouse steps count as handled, so a case that ends with one expects true.
        return true;
    }

    // Declared before the editor so that it is destroyed after it.
    std::unique_ptr<FilmstripBuilderPanel> builder;
    std::unique_ptr<FilmstripBuilderPanel::PrecisionMaskEditor> editor;
};

void expectPoints (const MaskPoints& actual, const MaskPoints& expected)
{
    // Stops before the loop could index past the shorter list. It leaves only this helper, so the
    // calling test still runs its remaining checks.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // The tolerance is about 0.05 pixel on the 482-pixel square, enough for float rounding in
        // the conversion to pixels and back.
        EXPECT_NEAR (actual[i].x, expected[i].x, 1.0e-4f) << "point " << i;
        EXPECT_NEAR (actual[i].y, expected[i].y, 1.0e-4f) << "point " << i;
    }
}
} // namespace

TEST_F (PrecisionMaskEditorTest, TheImageAreaIsTheSquareBetweenTheBands)
{
    // The side follows the height here: 640 - 158 = 482, and in the 1000 x 300 case below 300 -
    // 158 = 142. The tiny sizes give 104, which is 16 less than the floor.
    EXPECT_EQ (editor->getImageArea(), juce::Rectangle<float> (areaX, areaY, areaSide, areaSide));

    // Too small for the bands: the square keeps its 120-pixel floor and hangs off the edges.
    const struct
    {
        int width, height;
        juce::Rectangle<float> area;
    } cases[] = {
        { 40, 40, { -32.0f, -30.0f, 104.0f, 104.0f } },
        { 28, 28, { -34.0f, -34.0f, 104.0f, 104.0f } },
        { 1000, 300, { 429.0f, 74.0f, 142.0f, 142.0f } },
    };
    for (const auto& entry : cases)
    {
        editor->setSize (entry.width, entry.height);
        EXPECT_EQ (editor->getImageArea(), entry.area) << entry.width << "x" << entry.height;
    }
}

TEST_F (PrecisionMaskEditorTest, TheLayoutPutsTheLabelOnTopAndTheButtonsAlongTheBottom)
{
    // The outer buttons keep 20 pixels from the edges: 652 + 88 = 740 of 760 across, and 586 + 34
    // = 620 of 640 down.
    EXPECT_EQ (editor->instructions.getBounds(), juce::Rectangle<int> (16, 16, 728, 42));
    EXPECT_EQ (editor->usePenButton.getBounds(), juce::Rectangle<int> (20, 586, 128, 34));
    EXPECT_EQ (editor->resetPenButton.getBounds(), juce::Rectangle<int> (152, 586, 112, 34));
    EXPECT_EQ (editor->closeButton.getBounds(), juce::Rectangle<int> (652, 586, 88, 34));

    // At these sizes the bands and buttons cannot fit, yet no child may get a negative size or
    // reach below the editor. Going through all children includes controls added later.
    for (const int side : { 40, 28 })
    {
        SCOPED_TRACE (side);
        editor->setSize (side, side);
        for (auto* child : editor->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
            EXPECT_LE (child->getBottom(), side);
        }
    }
}

TEST_F (PrecisionMaskEditorTest, ClicksAndDragsPlaceTheMaskAndThePivot)
{
    // A mask of 68, 38 and a pivot of 50, 50 are the untouched starting values, so a case that
    // expects them expects no effect. The area is half open: x = 621 is outside, while 620 gives
    // 481 / 482 = 99.8 percent, which the slider holds as 100. A drag that leaves the area is
    // ignored rather than clamped, so the mask stays at its last inside position.
    const struct
    {
        const char* name;
        std::vector<MaskAction> actions;
        double maskX, maskY, pivotX, pivotY;
    } cases[] = {
        { "centre", { { MaskStep::press, maskAt (0.5f, 0.5f) } }, 50, 50, 50, 50 },
        { "top-left corner", { { MaskStep::press, { areaX, areaY } } }, 0, 0, 50, 50 },
        { "last pixel before the edges",
          { { MaskStep::press, { areaX + areaSide - 1.0f, areaY + areaSide - 1.0f } } },
          100,
          100,
          50,
          50 },
        { "right edge is outside",
          { { MaskStep::press, { areaX + areaSide, areaY + 10.0f } } },
          68,
          38,
          50,
          50 },
        { "above the area", { { MaskStep::press, { areaX + 10.0f, areaY - 1.0f } } }, 68, 38, 50, 50 },
        { "drag follows",
          { { MaskStep::press, maskAt (0.5f, 0.5f) }, { MaskStep::drag, maskAt (0.25f, 0.75f) } },
          25,
          75,
          50,
          50 },
        { "drag outside stops",
          { { MaskStep::press, maskAt (0.5f, 0.5f) }, { MaskStep::drag, { areaX - 5.0f, areaY } } },
          50,
          50,
          50,
          50 },
        { "alt places the pivot", { { MaskStep::altPress, maskAt (0.2f, 0.8f) } }, 68, 38, 20, 80 },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        // Starts each case from the default sliders; the framework's own SetUp call covers only
        // the test as a whole.
        SetUp();
        for (const auto& action : entry.actions)
            run (action);

        auto& c = builder->getControls();
        EXPECT_DOUBLE_EQ (c.maskX.getValue(), entry.maskX);
        EXPECT_DOUBLE_EQ (c.maskY.getValue(), entry.maskY);
        EXPECT_DOUBLE_EQ (c.pivotX.getValue(), entry.pivotX);
        EXPECT_DOUBLE_EQ (c.pivotY.getValue(), entry.pivotY);
        EXPECT_DOUBLE_EQ (c.maskWidth.getValue(), 34.0) << "the size stays";
        // Without the pen shape, presses move the mask rectangle and must not create points.
        EXPECT_TRUE (builder->getPenPoints().empty());
    }
}

TEST_F (PrecisionMaskEditorTest, PenPointsAreAddedPickedMovedAndRemoved)
{
    // Corners in index order: 0 top left, 1 top right, 2 bottom right, 3 bottom left. The selected
    // values below refer to these indices, and an appended point becomes 4.
    const MaskPoints square{ { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } };

    // A press picks a point within 16 pixels, measured in a straight line: an offset of (10, -10)
    // is 14.1 away and picks, while 17 does not and appends. The picked point jumps to the
    // pointer, so 15 pixels down adds 15 / 482 = 0.031 to its y. Pen points keep the exact
    // fraction 481 / 482, unlike the sliders.
    const struct
    {
        const char* name;
        MaskPoints start;
        std::vector<MaskAction> actions;
        MaskPoints points;
        // The index of the picked point after the last action, or -1 for none. Removing a point
        // clears it, so a second Delete cannot take a neighbour.
        int selected;
        // False tells the caller that the key was not consumed, leaving it free for another
        // handler.
        bool lastKeyHandled;
        double pivotX, pivotY;
    } cases[] = {
        { "a click on empty space appends a point",
          square,
          { { MaskStep::press, maskAt (0.5f, 0.1f) } },
          { { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f }, { 0.5f, 0.1f } },
          4,
          true,
          50,
          50 },
        { "a press within 16 pixels picks the point and a drag moves it",
          square,
          { { MaskStep::press, maskAt (0.8f, 0.2f) + juce::Point<float> (10.0f, -10.0f) },
            { MaskStep::drag, maskAt (0.9f, 0.1f) } },
          { { 0.2f, 0.2f }, { 0.9f, 0.1f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } },
          1,
          true,
          50,
          50 },
        { "the press itself moves the picked point onto the pointer",
          square,
          { { MaskStep::press, maskAt (0.2f, 0.2f) + juce::Point<float> (0.0f, 15.0f) } },
          { { 0.2f, 0.2f + 15.0f / areaSide }, { 0.8f, 0.2f }, { 0.8f, 0.8f }, { 0.2f, 0.8f } },
          0,
          true,
          50,
          50 },
        { "17 pixels away is too far: a new point",
          square,
          { { MaskStep::press, maskAt (0.2f, 0.2f) + juce::Point<float> (17.0f, 0.0f) } },
          { { 0.2f, 0.2f },
            { 0.8f, 0.2f },
            { 0.8f, 0.8f },
            { 0.2f, 0.8f },
            { 0.2f + 17.0f / areaSide, 0.2f } },
          4,
          true,
          50,
          50 },
        { "of two points on one spot the later is picked",
          { { 0.5f, 0.5f }, { 0.1f, 0.9f }, { 0.5f, 0.5f } },
          { { MaskStep::press, maskAt (0.5f, 0.5f) }, { MaskStep::drag, maskAt (0.6f, 0.6f) } },
          { { 0.5f, 0.5f }, { 0.1f, 0.9f }, { 0.6f, 0.6f } },
          2,
          true,
          50,
          50 },
        { "a right-click on a point removes it",
          square,
          { { MaskStep::rightPress, maskAt (0.8f, 0.8f) } },
          { { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.2f, 0.8f } },
          -1,
          true,
          50,
          50 },
        { "a right-click far away removes and adds nothing, and a drag moves nothing",
          square,
          { { MaskStep::rightPress, maskAt (0.5f, 0.5f) }, { MaskStep::drag, maskAt (0.6f, 0.6f) } },
          square,
          -1,
          true,
          50,
          50 },
        { "Delete removes the picked point",
          square,
          { { MaskStep::press, maskAt (0.2f, 0.8f) }, { MaskStep::deleteKey, {} } },
          { { 0.2f, 0.2f }, { 0.8f, 0.2f }, { 0.8f, 0.8f } },
          -1,
          true,
          50,
          50 },
        { "Delete without a picked point is passed on",
          square,
          { { MaskStep::rightPress, maskAt (0.5f, 0.5f) }, { MaskStep::deleteKey, {} } },
          square,
          -1,
          false,
          50,
          50 },
        { "alt-click moves the pivot, not a point",
          square,
          { { MaskStep::altPress, maskAt (0.2f, 0.2f) } },
          square,
          -1,
          true,
          20,
          20 },
        { "the last pixel before the edges is just below 1",
          {},
          { { MaskStep::press, { areaX + areaSide - 1.0f, areaY + areaSide - 1.0f } } },
          { { 481.0f / 482.0f, 481.0f / 482.0f } },
          0,
          true,
          50,
          50 },
        { "a press outside the area does nothing",
          square,
          { { MaskStep::press, { areaX + areaSide, areaY + areaSide } } },
          square,
          -1,
          true,
          50,
          50 },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        SetUp();
        usePen (entry.start);

        auto lastKeyHandled = true;
        // Only the result of the last action is kept, so a Delete has to come last in its case to
        // be checked.
        for (const auto& action : entry.actions)
            lastKeyHandled = run (action);

        expectPoints (builder->getPenPoints(), entry.points);
        EXPECT_EQ (editor->getSelectedPenPoint(), entry.selected);
        EXPECT_EQ (lastKeyHandled, entry.lastKeyHandled);
        EXPECT_DOUBLE_EQ (builder->getControls().pivotX.getValue(), entry.pivotX);
        EXPECT_DOUBLE_EQ (builder->getControls().pivotY.getValue(), entry.pivotY);
        EXPECT_DOUBLE_EQ (builder->getControls().maskX.getValue(), 68.0) << "the rectangle stays";
    }
}

TEST_F (PrecisionMaskEditorTest, AnEditRefreshesTheBuildersPreview)
{
    const auto before = builder->getPreviewFrame();
    run ({ MaskStep::press, maskAt (0.3f, 0.6f) });
    EXPECT_FALSE (builder->getPreviewFrame() == before) << "a new frame was rendered";
    // In a 100 x 100 target the path coordinates equal the slider percentages, so a press at (0.3,
    // 0.6) must centre the mask on (30, 60).
    const auto centre = builder->buildMaskPath ({ 0.0f, 0.0f, 100.0f, 100.0f }).getBounds().getCentre();
    EXPECT_NEAR (centre.x, 30.0f, 1.0e-3f);
    EXPECT_NEAR (centre.y, 60.0f, 1.0e-3f);
}

TEST_F (PrecisionMaskEditorTest, UsePenToolAndResetPenStartFromTheMaskRectangle)
{
    // Calling onClick directly runs the button's handler before the next line, with no message
    // loop.
    editor->usePenButton.onClick();
    EXPECT_EQ (builder->getControls().shapeBox.getSelectedId(), FilmstripMaskShapeId::pen);
    // The corners of the default rectangle, centred on (0.68, 0.38): 0.68 - 0.17 = 0.51 and 0.68 +
    // 0.17 = 0.85 across, 0.38 - 0.13 = 0.25 and 0.38 + 0.13 = 0.51 down.
    const MaskPoints corners{ { 0.51f, 0.25f }, { 0.85f, 0.25f }, { 0.85f, 0.51f }, { 0.51f, 0.51f } };
    expectPoints (builder->getPenPoints(), corners);

    run ({ MaskStep::press, maskAt (0.51f, 0.25f) });
    run ({ MaskStep::drag, maskAt (0.1f, 0.1f) });
    EXPECT_EQ (editor->getSelectedPenPoint(), 0);

    // Three or more points stay when the tool is chosen again.
    editor->usePenButton.onClick();
    EXPECT_NEAR (builder->getPenPoints()[0].x, 0.1f, 1.0e-4f);

    // Pen edits leave the rectangle's sliders alone, so a reset yields the same four corners. The
    // selection is dropped with the old points, since its index would refer to a replaced list.
    editor->resetPenButton.onClick();
    expectPoints (builder->getPenPoints(), corners);
    EXPECT_EQ (editor->getSelectedPenPoint(), -1);
}

TEST_F (PrecisionMaskEditorTest, WithTheBuilderGoneTheEditorOnlyPaints)
{
    // Destroys the builder under a living editor. Each handler called below has to notice this
    // before it reaches for controls or points.
    builder.reset();

    run ({ MaskStep::press, maskAt (0.5f, 0.5f) });
    editor->usePenButton.onClick();
    editor->resetPenButton.onClick();
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));

    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    // The pixel lies inside the image area, where the picture would be drawn if there were still a
    // builder to supply it.
    EXPECT_EQ (snapshot.getPixelAt (400, 300), juce::Colour (0xff222222)) << "the card, no picture";
}

TEST_F (PrecisionMaskEditorTest, ThePictureAndOverlayAreDrawnInsideTheArea)
{
    // A triangle that touches the area's borders, so an overlay drawn with a wrong offset or scale
    // could spill outside it.
    usePen ({ { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f } });
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    // Outside the area only the card shows; inside, the picture and the checkerboard.
    EXPECT_EQ (snapshot.getPixelAt (60, 300), juce::Colour (0xff222222));
    // The centre of the area, (380, 315), which is also on the triangle's long side.
    EXPECT_NE (snapshot.getPixelAt ((int) areaX + 241, (int) areaY + 241), juce::Colour (0xff222222));
}

// Uses its own builder instead of the fixture, because here the panel creates the editor and its
// window itself.
TEST (PrecisionMaskDialog, OpensAsAModalWindowAndCloseDismissesIt)
{
    FilmstripBuilderPanel builder;
    builder.setSize (420, 1200);
    ASSERT_TRUE (builder.loadSourceImage (maskWriteSource()));

    builder.openPrecisionMaskEditor();
    // The window need not be modal as soon as the open call returns, so messages are pumped until
    // it is.
    ASSERT_TRUE (
        TestSupport::pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() > 0; }));

    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Precision Mask");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1a1a1a));
    auto* editor = dynamic_cast<FilmstripBuilderPanel::PrecisionMaskEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    // The same size as in the fixture, so the pixel positions used by the other tests also hold in
    // the real dialog.
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 640);

    // Becomes null when the window is deleted, so the wait below proves that it was destroyed and
    // not just hidden. The raw window and editor pointers must not be used after the close click.
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    editor->closeButton.onClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return safeWindow == nullptr; }));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
