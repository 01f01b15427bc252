/*
 * Checks the MIDI activity light, which shows one image while lit and another while dark.
 * KMidiMeter is driven by notes sent to a MidiKeyboardState that it looks at on its timer, or,
 * when static, by its toggle state alone. KMidiMeterDesign wraps such a meter around a value tree
 * node: it is static until live mode is set, and node changes either repaint or rebuild it. Tests
 * mostly compare the centre pixel with the fixture colours. Note changes need pumped messages
 * before they show, while toggle and property changes are expected at once.
 */
#include "GUI/KMidiMeter.h"
#include "GUI/KMidiMeterDesign.h"
#include "Parameters/AssetsLocation.h"
#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include "ControlTestHelpers.h"
#include "FakeDesignCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
const juce::Colour onColour{ 0xff00ff00 };
const juce::Colour offColour{ 0xffff0000 };

// The default size equals the 44 by 44 meter used in the tests, so images are drawn without
// scaling and keep their exact colours.
juce::File writeFixture (const juce::String& name, juce::Colour colour, int size = 44)
{
    return writePng (TestSupport::testHome().getChildFile ("midi-meter-fixtures").getChildFile (name), colour,
                     size, size);
}

juce::Image loadPng (const juce::String& name, juce::Colour colour)
{
    return juce::ImageFileFormat::loadFrom (writeFixture (name, colour));
}

/** Lets the meter's timer see what happened since its last tick. */
void tick() { TestSupport::pumpMessages (50); }

/** Ticks until the condition holds: a loaded machine runs the timer late. */
template <typename Condition> void tickUntil (Condition&& holds) { TestSupport::pumpUntil (holds); }

class KMidiMeterTest : public testing::Test
{
protected:
    std::unique_ptr<KMidiMeter> makeMeter (bool isStatic)
    {
        // The meter watches the fixture's keyboard, which outlives it because the tests hold their
        // meters in local variables.
        auto meter = std::make_unique<KMidiMeter> (keyboard, loadPng ("on.png", onColour),
                                                   loadPng ("off.png", offColour), isStatic, 1.0f);
        meter->setSize (44, 44);
        return meter;
    }

    juce::MidiKeyboardState keyboard;
};

TEST_F (KMidiMeterTest, LightsOnANoteAndGoesOutOnItsRelease)
{
    auto meter = makeMeter (false);
    EXPECT_EQ (centreOf (*meter), offColour);

    keyboard.noteOn (3, 60, 0.8f);
    tickUntil ([&] { return centreOf (*meter) == onColour; });
    // Checked again after the wait, because tickUntil merely gives up when the condition never
    // holds and doesn't fail the test.
    EXPECT_EQ (centreOf (*meter), onColour);

    keyboard.noteOff (3, 60, 0.0f);
    tickUntil ([&] { return centreOf (*meter) == offColour; });
    EXPECT_EQ (centreOf (*meter), offColour);
}

TEST_F (KMidiMeterTest, TheLastEventDecides)
{
    auto meter = makeMeter (false);

    // Released again before the timer looked: never lit.
    keyboard.noteOn (1, 64, 1.0f);
    keyboard.noteOff (1, 64, 0.0f);
    // Nothing is supposed to change here, so there is no condition to wait for, just a fixed time
    // in which the timer can run.
    tick();
    EXPECT_FALSE (meter->isShowingOn());

    // Two notes held, one released: out.
    keyboard.noteOn (1, 60, 1.0f);
    keyboard.noteOn (1, 67, 1.0f);
    tickUntil ([&] { return meter->isShowingOn(); });
    EXPECT_TRUE (meter->isShowingOn());
    // Note 67 is still held. The meter goes out all the same, since it follows the last event and
    // doesn't count held notes.
    keyboard.noteOff (1, 60, 0.0f);
    tickUntil ([&] { return ! meter->isShowingOn(); });
    EXPECT_FALSE (meter->isShowingOn());
}

TEST_F (KMidiMeterTest, StaticMeterShowsItsToggleStateWhateverTheNotes)
{
    auto meter = makeMeter (true);
    keyboard.noteOn (1, 60, 1.0f);
    tick();
    EXPECT_EQ (centreOf (*meter), offColour);

    // No tick is needed: the toggle state shows at once. The note released afterwards must not
    // turn it off either.
    meter->setToggleState (true);
    EXPECT_EQ (centreOf (*meter), onColour);
    keyboard.noteOff (1, 60, 0.0f);
    tick();
    EXPECT_EQ (centreOf (*meter), onColour);
}

TEST_F (KMidiMeterTest, InvalidImagesLeaveTheMeterBlank)
{
    KMidiMeter meter (keyboard, {}, {}, false, 1.0f);
    meter.setSize (44, 44);
    keyboard.noteOn (1, 60, 1.0f);
    // The state is awaited instead of a colour, because without images there is none to see. The
    // meter still tracks notes and simply paints nothing.
    tickUntil ([&] { return meter.isShowingOn(); });
    EXPECT_TRUE (meter.isShowingOn());
    EXPECT_EQ (centreOf (meter).getAlpha(), 0);
}

TEST_F (KMidiMeterTest, CropsToTheOpaqueAreaAndFadesWithOpacity)
{
    juce::Image on (juce::Image::ARGB, 44, 44, true);
    // Opaque from 10 to 29 in both directions, transparent elsewhere.
    on.clear ({ 10, 10, 20, 20 }, onColour);
    KMidiMeter meter (keyboard, on, loadPng ("off.png", offColour), true, 0.5f);
    meter.setSize (44, 44);
    meter.setToggleState (true);

    // The off image fills everything, so nothing is cropped and the lit square stays in place.
    const auto shot = meter.createComponentSnapshot (meter.getLocalBounds(), false, 1.0f);
    // Outside the square the lit image is transparent, and the red unlit image must not shine
    // through. At (20, 20), inside the square, half of 255 gives about 128.
    EXPECT_EQ (shot.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_NEAR ((int) shot.getPixelAt (20, 20).getAlpha(), 128, 2);
}

//==============================================================================
struct MidiMeterDuplicateRecorder : KMidiMeterDesign::Listener
{
    void duplicateMidiMeter (int compIndex) override { requests.push_back (compIndex); }
    std::vector<int> requests;
};

class KMidiMeterDesignTest : public ControlDesignFixture
{
protected:
    KMidiMeterDesignTest()
        : ControlDesignFixture ("midi-meter-assets")
    {
    }

    void SetUp() override
    {
        ControlDesignFixture::SetUp();
        onFile = writeFixture ("light_on.png", onColour);
        offFile = writeFixture ("light_off.png", offColour);

        // The toggle state and opacity are left unset, so a design starts dark and opaque. The
        // index 4 is what a duplicate request must report.
        node.setProperty (IDs::compIndex, 4, nullptr)
            .setProperty (IDs::w, 44, nullptr)
            .setProperty (IDs::h, 44, nullptr)
            .setProperty (IDs::onImageName, "light_on", nullptr)
            .setProperty (IDs::onImagePath, onFile.getFullPathName(), nullptr)
            .setProperty (IDs::offImageName, "light_off", nullptr)
            .setProperty (IDs::offImagePath, offFile.getFullPathName(), nullptr);
        gui.appendChild (node, nullptr);
    }

    std::unique_ptr<KMidiMeterDesign> makeDesign()
    {
        auto design = std::make_unique<KMidiMeterDesign> (node, keyboard);
        // Creates the meter from the node's current properties, so tests that supply embedded
        // images build the design by hand and set them before this call.
        design->updateMidiMeter();
        design->setBounds (0, 0, 44, 44);
        return design;
    }

    juce::File onFile, offFile;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree node{ IDs::MIDIMETER };
};

TEST_F (KMidiMeterDesignTest, NotLiveShowsTheToggleStateAndRepaintsWithoutRebuilding)
{
    auto design = makeDesign();
    EXPECT_EQ (centreOf (*design), offColour);

    keyboard.noteOn (1, 60, 1.0f);
    tick();
    EXPECT_EQ (centreOf (*design), offColour);

    // Remembered to prove that the toggle change below keeps the same meter object and just passes
    // the new state on to it.
    auto* meter = design->getMidiMeter();
    node.setProperty (IDs::toggleState, true, nullptr);
    EXPECT_EQ (design->getMidiMeter(), meter);
    EXPECT_TRUE (meter->getToggleState());
    EXPECT_EQ (centreOf (*design), onColour);
    keyboard.noteOff (1, 60, 0.0f);
}

TEST_F (KMidiMeterDesignTest, LiveFollowsTheNotes)
{
    // Switched on beforehand, so the dark picture in live mode shows that the toggle state is
    // ignored there until a note arrives.
    node.setProperty (IDs::toggleState, true, nullptr);
    auto design = makeDesign();
    design->setLiveMode (true);
    EXPECT_EQ (centreOf (*design), offColour);

    keyboard.noteOn (10, 36, 1.0f);
    tickUntil ([&] { return centreOf (*design) == onColour; });
    EXPECT_EQ (centreOf (*design), onColour);

    bool clicks = false, childClicks = false;
    design->getMidiMeter()->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    keyboard.noteOff (10, 36, 0.0f);
}

TEST_F (KMidiMeterDesignTest, RedrawsFromChangedImagesAndDropsEmbeddedOnes)
{
    juce::Image blue (juce::Image::ARGB, 44, 44, true);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    node.setProperty (IDs::toggleState, true, nullptr);

    auto design = std::make_unique<KMidiMeterDesign> (node, keyboard);
    // The entry is matched by the node's onImageName, and blue differs from the green in the file,
    // so the picture tells which source was used.
    design->setEmbeddedImages ({ { "light_on", blue, 1.0f } });
    design->updateMidiMeter();
    design->setBounds (0, 0, 44, 44);
    EXPECT_EQ (centreOf (*design), juce::Colour (juce::Colours::blue));

    // A new file name makes the path really change, which the tree needs in order to notify. That
    // change drops the embedded images and loads the yellow file.
    const auto other = writeFixture ("light_other.png", juce::Colours::yellow);
    node.setProperty (IDs::onImagePath, other.getFullPathName(), nullptr);
    EXPECT_TRUE (design->getEmbeddedImages().empty());
    EXPECT_EQ (centreOf (*design), juce::Colour (juce::Colours::yellow));

    node.setProperty (IDs::opacity, 0.5f, nullptr);
    EXPECT_NEAR ((int) centreOf (*design).getAlpha(), 128, 2);
}

TEST_F (KMidiMeterDesignTest, DefaultImagesComeFromTheAssetsFolderItself)
{
    ASSERT_TRUE (onFile.copyFileTo (assets.getChildFile ("default_onButton.png")));
    assets.getChildFile ("Images").createDirectory();
    // A red image of the same name in the Images subfolder acts as a decoy: the centre would turn
    // red if that one were taken.
    ASSERT_TRUE (offFile.copyFileTo (assets.getChildFile ("Images/default_onButton.png")));

    node.setProperty (IDs::onImageName, "default_onButton", nullptr);
    node.setProperty (IDs::toggleState, true, nullptr);
    auto design = makeDesign();
    EXPECT_EQ (centreOf (*design), onColour);
}

TEST_F (KMidiMeterDesignTest, MissingImageFilesLeaveTheMeterBlank)
{
    node.setProperty (IDs::onImagePath, assets.getChildFile ("none.png").getFullPathName(), nullptr);
    // Name and path both lead nowhere. Unlike KMeterDesign, this wrapper draws no placeholder: the
    // meter exists but its centre stays fully transparent.
    node.setProperty (IDs::onImageName, "none", nullptr);
    node.setProperty (IDs::toggleState, true, nullptr);
    auto design = makeDesign();
    ASSERT_NE (design->getMidiMeter(), nullptr);
    EXPECT_EQ (centreOf (*design).getAlpha(), 0);
}

TEST_F (KMidiMeterDesignTest, MenuDuplicatesRemovesAndWritesTheIndex)
{
    auto design = makeDesign();
    design->setMidiMeterIndex (2);
    EXPECT_EQ ((int) node[IDs::midiMeterIndex], 2);

    // The design sits on no canvas here, and the menu holds just its heading and two commands,
    // without a layer submenu.
    EXPECT_EQ (menuItemTexts (design->buildMenuForOpening()),
               "Midi Meter Actions:|Duplicate Midi Meter|Remove Midi Meter");

    MidiMeterDuplicateRecorder recorder;
    design->addListener (&recorder);
    design->handleMenuResult (DesignWrapper::duplicateResult);
    EXPECT_EQ (recorder.requests, std::vector<int>{ 4 });
    // Removed while both objects exist, since the recorder is destroyed before the design.
    design->removeListener (&recorder);

    // Takes the node out of the parent that SetUp gave it, so it has to follow the other steps.
    design->handleMenuResult (DesignWrapper::removeResult);
    EXPECT_FALSE (node.getParent().isValid());
}
} // namespace
