/*
 * Tests KButton, which draws an on and an off image, and KButtonDesign, which builds such a button
 * from a BUTTON node and keeps the two in step. The KButton tests use small painted images and
 * check cropping, opacity and toggling. The design tests change properties on the node and look at
 * the button's images or state straight afterwards, or set a value or click and look at the node.
 * Expected plates come from KButtonDesign's own create functions and are cropped with
 * getOpaqueArea before they are compared.
 */
#include "GUI/KButton.h"
#include "GUI/ControlImages.h"
#include "GUI/KButtonDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

namespace
{
/** A 20 x 20 image, transparent except the rectangle in the colour. */
juce::Image marked (juce::Rectangle<int> area, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    image.clear (area, colour);
    return image;
}

// Adds a ready-made button node to the GUI tree that the base fixture makes anew for each test.
class KButtonDesignTest : public ControlDesignFixture
{
protected:
    KButtonDesignTest()
        : ControlDesignFixture ("button-assets")
    {
    }

    // The returned handle shares its data with the node in gui, so later property changes reach a
    // design built on it. Nothing here goes through the undo manager, so the undo checks are not
    // disturbed.
    juce::ValueTree addButtonNode()
    {
        juce::ValueTree button (IDs::BUTTON);
        button.setProperty (IDs::compIndex, 3, nullptr)
            .setProperty (IDs::x, 0, nullptr)
            .setProperty (IDs::y, 0, nullptr)
            .setProperty (IDs::w, 40, nullptr)
            .setProperty (IDs::h, 40, nullptr);
        gui.appendChild (button, nullptr);
        return button;
    }
};
} // namespace

TEST (KButtonTest, ImagesAreCroppedToTheirCommonOpaqueArea)
{
    const juce::Colour red (0xffff0000), blue (0xff0000ff);
    // Red covers 5 to 10 and blue 8 to 12 on both axes, so together they span 5 to 12. Both images
    // are cut to that same 7 x 7 area, which keeps them aligned when the button changes state.
    KButton button (marked ({ 5, 5, 5, 5 }, red), marked ({ 8, 8, 4, 4 }, blue), true, 1.0f);
    EXPECT_EQ (button.getOnImage().getBounds(), juce::Rectangle<int> (0, 0, 7, 7));
    EXPECT_EQ (button.getOffImage().getBounds(), juce::Rectangle<int> (0, 0, 7, 7));

    // Stretched over the button: the on image's red fills its top-left 5/7.
    button.setBounds (0, 0, 70, 70);
    button.setToggleState (true, juce::dontSendNotification);
    auto image = snapshot (button);
    // Each image pixel is now 10 wide. Red covers 0 to 50 and blue 30 to 70, so the point at 60 is
    // empty when on and blue when off.
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), red.getARGB());
    EXPECT_EQ (image.getPixelAt (60, 60).getAlpha(), 0);
    button.setToggleState (false, juce::dontSendNotification);
    image = snapshot (button);
    EXPECT_EQ (image.getPixelAt (60, 60).getARGB(), blue.getARGB());

    // A crop that would empty one image leaves both as they are; full-size areas crop nothing.
    KButton halfEmpty (marked ({ 2, 2, 4, 4 }, red), juce::Image(), false, 1.0f);
    EXPECT_EQ (halfEmpty.getOnImage().getWidth(), 20);
    KButton full (marked ({ 0, 0, 20, 20 }, red), marked ({ 0, 0, 20, 20 }, blue), false, 1.0f);
    EXPECT_EQ (full.getOnImage().getWidth(), 20);
}

TEST (KButtonTest, OpacityAndToggleKinds)
{
    juce::Image opaque (juce::Image::RGB, 10, 10, true);
    KButton button (marked ({ 0, 0, 20, 20 }, juce::Colours::red), opaque, false, 0.5f);
    // Half opacity turns 255 into about 128. The off image is RGB and has no alpha channel to
    // lower, so it still reads 255.
    EXPECT_NEAR (button.getOnImage().getPixelAt (1, 1).getAlpha(), 128, 2);
    EXPECT_EQ (button.getOffImage().getPixelAt (1, 1).getAlpha(), 255);
    EXPECT_FALSE (button.getClickingTogglesState());

    KButton toggle (opaque, opaque, true, 1.0f);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE (toggle.isToggleable());
}

TEST_F (KButtonDesignTest, GeneratedImagesStandInForMissingOnes)
{
    const juce::Colour green (0xff00c000);
    // The on image is a real file, so the design has to load it through the path set on the node.
    const auto on =
        writePng (assets.getChildFile ("Images").getChildFile ("lit.png"), marked ({ 0, 0, 20, 20 }, green));

    auto node = addButtonNode();
    node.setProperty (IDs::onImageName, "lit", nullptr)
        .setProperty (IDs::onImagePath, on.getFullPathName(), nullptr);
    KButtonDesign design (node);
    ASSERT_NE (design.getButton(), nullptr);
    EXPECT_EQ (design.getButton()->getOnImage().getPixelAt (5, 5).getARGB(), green.getARGB());
    // The plate is cropped to the area both images cover.
    EXPECT_EQ (design.getButton()->getOnImage().getWidth(), 20);
    // The loaded image keeps its 20 pixels while the generated off plate is more than 220 wide, so
    // the two need not share a size.
    EXPECT_LT (design.getButton()->getOffImage().getWidth(), 256);
    EXPECT_GT (design.getButton()->getOffImage().getWidth(), 220);

    const struct
    {
        const char* name;
        const char* role;
        // Either an image name that contains CheckBox or the checkbox role is enough to get a
        // check box in place of the ON plate.
        bool checkBox;
    } cases[] = { { "none", "", false }, { "MyCheckBox_on", "", true }, { "none", "checkbox", true } };

    for (const auto& c : cases)
    {
        // The design follows each property change at once, so the image is fetched only after the
        // last of the three, and again in every round.
        node.setProperty (IDs::controlRole, juce::String (c.role), nullptr);
        node.setProperty (IDs::onImagePath, juce::String(), nullptr);
        node.setProperty (IDs::onImageName, juce::String (c.name), nullptr);
        const auto& image = design.getButton()->getOnImage();
        const auto expected = c.checkBox ? KButtonDesign::createCheckBox (juce::Colour (0xff35f4cf), true)
                                         : KButtonDesign::createTextPlate (juce::Colour (0xff2f80ed), "ON");
        // The button holds the cropped plate, so its centre pixel corresponds to the centre of the
        // opaque area in the uncropped one.
        const auto area = getOpaqueArea (expected);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (area.getWidth(), area.getHeight())) << c.name;
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getARGB(),
                   expected.getPixelAt (area.getCentreX(), area.getCentreY()).getARGB())
            << c.name;
    }
}

// A text button (a caption, no images) reads its caption on both plates, drawn in its own
// proportions; stretched over a wide, low button a square ON or OFF plate came out unreadable.
TEST_F (KButtonDesignTest, ACaptionedButtonWithoutImagesShowsItsCaption)
{
    auto node = addButtonNode();
    node.setProperty (IDs::w, 116, nullptr)
        .setProperty (IDs::h, 30, nullptr)
        .setProperty (IDs::text, "PLAY", nullptr)
        .setProperty (IDs::onImageName, "", nullptr)
        .setProperty (IDs::offImageName, "", nullptr);
    KButtonDesign design (node);
    ASSERT_NE (design.getButton(), nullptr);

    // Fetches the button's images on each call, because a new caption replaces them. The two
    // expected plates differ in colour but carry the same caption.
    const auto expectPlates = [&design] (const juce::String& caption)
    {
        SCOPED_TRACE (caption.toStdString());
        const auto on = KButtonDesign::createCaptionPlate (juce::Colour (0xff2f80ed), caption, 116, 30);
        const auto off = KButtonDesign::createCaptionPlate (juce::Colour (0xff3d4655), caption, 116, 30);
        const auto& shownOn = design.getButton()->getOnImage();
        const auto& shownOff = design.getButton()->getOffImage();

        // 116 / 30 is about 3.87; the tolerance allows for the margin that cropping takes away.
        EXPECT_NEAR ((float) shownOn.getWidth() / (float) shownOn.getHeight(), 116.0f / 30.0f, 0.3f);
        // A failed ASSERT leaves only this lambda, not the whole test, and keeps the pixel loop
        // from running on images of different sizes.
        ASSERT_EQ (shownOn.getBounds(), getOpaqueArea (on).withZeroOrigin());
        ASSERT_EQ (shownOff.getBounds(), getOpaqueArea (off).withZeroOrigin());

        // The offset of the on plate serves for both comparisons, so both plates must have their
        // opaque area in the same place.
        const auto area = getOpaqueArea (on);
        int sameOn = 0, sameOff = 0, total = 0;
        // Every second pixel in each direction is compared, and total grows with each sample.
        // Counting matches gives one failure per plate instead of one for each wrong pixel.
        for (int y = 0; y < shownOn.getHeight(); y += 2)
        {
            for (int x = 0; x < shownOn.getWidth(); x += 2, ++total)
            {
                sameOn +=
                    shownOn.getPixelAt (x, y) == on.getPixelAt (x + area.getX(), y + area.getY()) ? 1 : 0;
                sameOff +=
                    shownOff.getPixelAt (x, y) == off.getPixelAt (x + area.getX(), y + area.getY()) ? 1 : 0;
            }
        }
        EXPECT_EQ (sameOn, total);
        EXPECT_EQ (sameOff, total);
    };

    expectPlates ("PLAY");

    // The caption, not the state word: the two plates differ where the letters are.
    {
        // The comparison above takes its expected plates from createCaptionPlate too, so it would
        // also pass if that function ignored the caption. This rules that out.
        const auto play = KButtonDesign::createCaptionPlate (juce::Colour (0xff2f80ed), "PLAY", 116, 30);
        const auto on = KButtonDesign::createCaptionPlate (juce::Colour (0xff2f80ed), "ON", 116, 30);
        int differing = 0;
        for (int y = 0; y < play.getHeight(); ++y)
            for (int x = 0; x < play.getWidth(); ++x)
                differing += play.getPixelAt (x, y) != on.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 200);
    }

    // A new caption shows at once; the name wins over the text.
    node.setProperty (IDs::text, "STOP", nullptr);
    expectPlates ("STOP");
    node.setProperty (IDs::name, "INTRO", nullptr);
    expectPlates ("INTRO");
    EXPECT_EQ (KButtonDesign::getCaption (node), "INTRO");
}

TEST_F (KButtonDesignTest, StateLivesInTheNode)
{
    auto node = addButtonNode();
    node.setProperty (IDs::toggle, true, nullptr);
    KButtonDesign design (node);
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory(); // the rebuild's bounds check is not under test here

    // On means strictly above one half, so 0.5 is still off. The stored value is limited to 0 to
    // 1: 3.0 is kept as 1 and -1.0 as 0, while the state follows from the same value.
    const struct
    {
        float value;
        bool on;
    } cases[] = { { 0.51f, true }, { 0.5f, false }, { 3.0f, true }, { -1.0f, false } };

    for (const auto& c : cases)
    {
        design.setComponentValue (c.value);
        EXPECT_EQ ((bool) node[IDs::toggleState], c.on) << c.value;
        EXPECT_EQ (design.getButton()->getToggleState(), c.on) << c.value;
        EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], juce::jlimit (0.0f, 1.0f, c.value));
    }

    // Values set through setComponentValue must leave no undo step; only a user's click may.
    EXPECT_FALSE (undo->canUndo()) << undo->getUndoDescription();

    // A click outside live mode changes nothing; a live click is one undoable step.
    design.getButton()->triggerClick();
    // JUCE delivers triggerClick through the message queue, so the loop has to run before the
    // click takes effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    design.setLiveMode (true);
    // Button and node are both put to off without a notification or an undo step, so the live
    // click starts from a known state and is the only thing in the history.
    design.getButton()->setToggleState (false, juce::dontSendNotification);
    node.setProperty (IDs::toggleState, false, nullptr);
    design.getButton()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE ((bool) node[IDs::toggleState]);
    EXPECT_FLOAT_EQ ((float) node[IDs::componentValue], 1.0f);
    undo->undo();
    EXPECT_FALSE ((bool) node[IDs::toggleState]);
    // The history is empty after one undo, so the click added a single step, not one for each
    // property it changed.
    EXPECT_FALSE (undo->canUndo());
}
