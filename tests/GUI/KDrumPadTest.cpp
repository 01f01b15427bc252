/*
 * Tests a drum pad that draws one of two image frames or a plain colour and plays a MIDI note when
 * pressed, and then the design wrapper that builds such a pad from a value tree node. The first
 * tests create pads directly, each with a keyboard state of its own. The design tests share a
 * fixture with keyboard, canvas and node, and look at which property changes reach the existing
 * pad. The pressed state changes at once, whereas the lit state follows the keyboard state through
 * a timer, so a test of the latter has to pump messages.
 */
#include "GUI/KDrumPad.h"
#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"
#include "GUI/KDrumPadDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Pure colours without a shared channel, so that exact comparisons tell the frames apart.
const juce::Colour padRed{ 0xffff0000 };
const juce::Colour padBlue{ 0xff0000ff };

/** 200 x 100: the left frame red, the right one blue. */
juce::Image twoFrames()
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    image.clear ({ 0, 0, 100, 100 }, padRed);
    image.clear ({ 100, 0, 100, 100 }, padBlue);
    return image;
}

// The tests hand this event straight to the pad, so no hit test takes place and even a pad without
// a size reacts.
juce::MouseEvent pressNearTheCorner (juce::Component& c) { return pressAt (c, { 5.0f, 5.0f }); }

/** Records the notes that reach the keyboard state. */
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
    }

    struct Event
    {
        bool on;
        int channel, note;
        float velocity;
    };
    // In order of arrival, so that the first entry of a press must be the note-on.
    std::vector<Event> events;
};

TEST (KDrumPadTest, DrawsTheLeftFrameOffAndTheRightFrameOnStretchedOverThePad)
{
    juce::MidiKeyboardState keyboard;
    // The false switches tinting off, so black and yellow must not show; the frames keep their own
    // colours.
    KDrumPad pad (keyboard, twoFrames(), juce::Colours::black, juce::Colours::yellow, 1.0f, false, 36);
    // Deliberately not square, unlike the 100 x 100 frame. If the proportions were kept, the frame
    // would be 30 wide and centred, covering x 10 to 40, and the pixel at (48, 28) would stay
    // empty.
    pad.setSize (50, 30);

    EXPECT_EQ (centreOf (pad), padRed);
    EXPECT_EQ (pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (48, 28), padRed);
    pad.setPressed (true);
    EXPECT_EQ (centreOf (pad), padBlue);
}

TEST (KDrumPadTest, TintScalesTheTintByOneAndAHalfTimesThePixelBrightness)
{
    const auto tint = juce::Colour::fromHSV (0.5f, 0.6f, 0.5f, 1.0f);
    const auto grey = juce::Colour::greyLevel (0.8f).withAlpha ((juce::uint8) 200);

    const auto tinted = KDrumPad::tintPixel (grey, tint);
    EXPECT_NEAR (tinted.getBrightness(), 0.6f, 0.01f);
    EXPECT_EQ (tinted.getAlpha(), 200);

    // Limited to 1.
    EXPECT_NEAR (KDrumPad::tintPixel (juce::Colours::white, juce::Colours::yellow).getBrightness(), 1.0f,
                 0.01f);

    // Brightness 0 makes the factor 0, so black stays black under any tint and still keeps its
    // alpha.
    const auto black = KDrumPad::tintPixel (juce::Colours::black.withAlpha ((juce::uint8) 90), tint);
    EXPECT_EQ (black.getARGB() & 0x00ffffffu, 0u);
    EXPECT_EQ (black.getAlpha(), 90);

    // Each half gets its own colour; a pixel of brightness 2/3 (k = 1) takes the tint itself.
    juce::MidiKeyboardState keyboard;
    // Two frames of 2 x 2 pixels. 0xaa is 170, and 170 / 255 = 2/3, which makes the factor 1.5 *
    // 2/3 = 1.
    juce::Image greyImage (juce::Image::RGB, 4, 2, true);
    greyImage.clear (greyImage.getBounds(), juce::Colour (0xffaaaaaa));
    KDrumPad pad (keyboard, greyImage, juce::Colour (0xff00ff00), juce::Colour (0xffff0000), 1.0f, true, 36);
    // The source image has no alpha channel, but the tinted copy must have one.
    ASSERT_TRUE (pad.getTintedImage().hasAlphaChannel());
    // Column 0 lies in the left frame and column 3 in the right one, so they take the off and the
    // on colour.
    const auto left = pad.getTintedImage().getPixelAt (0, 0);
    const auto right = pad.getTintedImage().getPixelAt (3, 1);
    EXPECT_GT (left.getGreen(), 250);
    EXPECT_LT (left.getRed(), 5);
    EXPECT_GT (right.getRed(), 250);
    EXPECT_LT (right.getGreen(), 5);
}

TEST (KDrumPadTest, OpacityCountsTwiceOnImagesAndOnceOnPlainFills)
{
    juce::MidiKeyboardState keyboard;
    KDrumPad imagePad (keyboard, twoFrames(), {}, {}, 1.0f, false, 36);
    imagePad.setSize (40, 40);
    imagePad.setOpacity (0.5f);
    // 0.5 * 0.5 * 255 is about 64, against 0.5 * 255, about 128, for the plain fill below. The
    // tolerance of 3 covers rounding.
    EXPECT_NEAR ((int) centreOf (imagePad).getAlpha(), 64, 3);

    // An empty image makes the pad fill itself with the off or the on colour.
    KDrumPad plainPad (keyboard, {}, padRed, padBlue, 0.5f, true, 36);
    plainPad.setSize (40, 40);
    EXPECT_NEAR ((int) centreOf (plainPad).getAlpha(), 128, 3);
    plainPad.setPressed (true);
    EXPECT_GT (centreOf (plainPad).getBlue(), 200);

    // Values below 0 are limited to 0.
    plainPad.setOpacity (-1.0f);
    EXPECT_EQ (plainPad.getOpacity(), 0.0f);
    EXPECT_EQ (centreOf (plainPad).getAlpha(), 0);
}

TEST (KDrumPadTest, PressPlaysItsNoteAndTheTimerLightsIt)
{
    juce::MidiKeyboardState keyboard;
    NoteRecorder recorder;
    keyboard.addListener (&recorder);

    KDrumPad pad (keyboard, {}, padRed, padBlue, 1.0f, true, 38);
    int presses = 0, releases = 0;
    pad.onPress = [&] { ++presses; };
    pad.onRelease = [&] { ++releases; };

    pad.mouseDown (pressNearTheCorner (pad));
    // The light does not come on in mouseDown() itself. The state is checked again afterwards
    // because the wait may also end without the condition being met.
    TestSupport::pumpUntil ([&] { return pad.isNoteLit(); });
    EXPECT_TRUE (pad.isNoteLit());
    pad.mouseUp (pressNearTheCorner (pad));
    // Waits for both the light to go out and the second event, as the two need not happen
    // together.
    TestSupport::pumpUntil ([&] { return ! pad.isNoteLit() && recorder.events.size() == 2u; });
    EXPECT_FALSE (pad.isNoteLit());

    // Guards the indexed reads below.
    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_TRUE (recorder.events[0].on);
    EXPECT_FALSE (recorder.events[1].on);

    for (const auto& e : recorder.events)
    {
        EXPECT_EQ (e.channel, 1);
        EXPECT_EQ (e.note, 38);
        // The note-off carries full velocity too, not 0.
        EXPECT_FLOAT_EQ (e.velocity, 1.0f);
    }

    EXPECT_EQ (presses, 1);
    EXPECT_EQ (releases, 1);
    // The recorder was declared after the keyboard and is destroyed before it, so it must not stay
    // registered.
    keyboard.removeListener (&recorder);
}

//==============================================================================
class KDrumPadDesignTest : public ControlDesignFixture
{
protected:
    KDrumPadDesignTest()
        : ControlDesignFixture ("drum-pad-assets")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        // The folder has to exist before a test writes its image there.
        getGuiImagesFolder().createDirectory();

        node.setProperty (IDs::compIndex, 6, nullptr)
            .setProperty (IDs::w, 50, nullptr)
            .setProperty (IDs::h, 50, nullptr)
            .setProperty (IDs::midiNote, 40, nullptr);
        gui.appendChild (node, nullptr);
    }

    // The design has its parent before updateDrumPad() runs. The caller owns the result and must
    // let it go before the fixture's canvas and keyboard, which a local variable in the test does
    // by itself.
    std::unique_ptr<KDrumPadDesign> makeDesign()
    {
        auto design = std::make_unique<KDrumPadDesign> (node, keyboard);
        canvas.addAndMakeVisible (*design);
        design->updateDrumPad();
        design->setBounds (0, 0, 50, 50);
        return design;
    }

    juce::MidiKeyboardState keyboard;
    FakeDesignCanvas canvas;
    juce::ValueTree node{ IDs::DRUMPAD };
};

TEST_F (KDrumPadDesignTest, ShowsTheToggleStateAndRetintsWithoutRebuilding)
{
    // Written before the design is made, because the image is looked up while the pad is being
    // built.
    writePng (getGuiImagesFolder().getChildFile ("pad.png"), twoFrames());
    // The path leads nowhere on purpose: the image must be found by name in the images folder, and
    // the path that was found is then written back to the node.
    node.setProperty (IDs::drumImageName, "pad", nullptr)
        .setProperty (IDs::drumImagePath, "/nowhere/pad.png", nullptr)
        .setProperty (IDs::colorizeDrumPad, false, nullptr);

    auto design = makeDesign();
    auto* pad = design->getDrumPad();
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (node[IDs::drumImagePath].toString(),
               getGuiImagesFolder().getChildFile ("pad.png").getFullPathName());
    EXPECT_EQ (pad, design->getDrumPad()) << "the rewritten path does not rebuild again";
    EXPECT_EQ (centreOf (*design), padRed);

    node.setProperty (IDs::toggleState, true, nullptr);
    EXPECT_EQ (centreOf (*design), padBlue);

    node.setProperty (IDs::colorizeDrumPad, true, nullptr);
    // The same pointer proves that the pad was retinted in place and not replaced.
    EXPECT_EQ (design->getDrumPad(), pad);
    EXPECT_EQ (pad->getOnColour(), juce::Colour (0xffffff00)); // the listener's default

    node.setProperty (IDs::midiNote, 50, nullptr);
    EXPECT_EQ (design->getDrumPad(), pad);
    // A new note on the node does not reach the existing pad, which keeps the 40 from SetUp().
    EXPECT_EQ (pad->getMidiNote(), 40);
}

TEST_F (KDrumPadDesignTest, ConstructorWritesColorizeAndAMissingOpacityIsOpaque)
{
    auto design = makeDesign();
    // The node had no such property before, so the value comes from the constructor.
    EXPECT_TRUE ((bool) node[IDs::colorizeDrumPad]);
    ASSERT_NE (design->getDrumPad(), nullptr);
    EXPECT_FALSE (design->getDrumPad()->hasImage());
    EXPECT_EQ (design->getDrumPad()->getOpacity(), 1.0f);

    node.setProperty (IDs::opacity, 0.25f, nullptr);
    // Unlike the note, a changed opacity reaches the existing pad at once.
    EXPECT_EQ (design->getDrumPad()->getOpacity(), 0.25f);
}

TEST_F (KDrumPadDesignTest, LivePressLightsThePadWhileHeld)
{
    auto design = makeDesign();
    // Set before the press, as the test is about playing the pad and not about selecting it.
    design->setLiveMode (true);
    auto* pad = design->getDrumPad();

    pad->mouseDown (pressNearTheCorner (*pad));
    // No messages are pumped here: pressed state and note are both set within mouseDown().
    EXPECT_TRUE (pad->isPressed());
    EXPECT_TRUE (keyboard.isNoteOn (1, 40));
    pad->mouseUp (pressNearTheCorner (*pad));
    EXPECT_FALSE (pad->isPressed());
    EXPECT_FALSE (keyboard.isNoteOn (1, 40));
}

TEST_F (KDrumPadDesignTest, MenuDuplicatesAndRemoves)
{
    struct Recorder : KDrumPadDesign::Listener
    {
        void duplicateDrumPad (int compIndex) override { requests.push_back (compIndex); }
        std::vector<int> requests;
    };

    auto design = makeDesign();
    design->setDrumIndex (2);
    EXPECT_EQ ((int) node[IDs::drumIndex], 2);

    EXPECT_EQ (menuItemTexts (design->buildMenuForOpening()),
               "Drum Pad Actions:|Duplicate Drum Pad|Remove Drum Pad|Move to Layer");

    // Declared after the design and so destroyed before it, which is why it is unregistered below.
    Recorder recorder;
    design->addListener (&recorder);
    design->handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (recorder.requests, std::vector<int>{ 6 });
    design->removeListener (&recorder);

    // Comes last because it takes the node out of the gui tree.
    design->handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (node.getParent().isValid());
}
} // namespace
