/*
 * Builds a small interface from property trees, shows it at twice its design size and checks it by
 * pixels, by bounds and by its effect on the processor. SetUp writes the instrument, describes the
 * controls and builds the renderer, and the tests then fetch each control by its place in that
 * order. Knob turns and clicks go from control to processor; the last test sends a value the other
 * way through a refresh.
 */
#include "GUIRendererTestFixtures.h"

#include "GUI/KButton.h"
#include "GUI/KKnob.h"

using namespace GUIRendererTestFixtures;

namespace
{
// Gives the grey expected for a knob frame: 20 / 255 for frame 0, 60 / 255 for frame 2, 100 / 255
// for frame 4.
juce::Colour windowFrameColour (int frame)
{
    return juce::Colour::greyLevel ((float) (20 * (frame + 1)) / 255.0f);
}

/** A window with a knob on the gain, a fader, a next-preset button and a label, shown at twice its design
 * size. */
class RendererWindowFixture : public RendererFixture
{
protected:
    void SetUp() override
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree presets ("PRESETS");
        for (auto* name : { "A", "B" })
        {
            auto preset = presetNamed (name);
            // With no attack or decay and full sustain a held note stays flat, so the level test
            // hears the gain and not an envelope.
            preset.setProperty ("attack", 0.0f, nullptr);
            preset.setProperty ("decay", 0.0f, nullptr);
            preset.setProperty ("sustain", 1.0f, nullptr);
            preset.setProperty ("release", 0.0f, nullptr);
            presets.appendChild (preset, nullptr);
        }
        instrument.appendChild (presets, nullptr);
        resources.writeInstrument (instrument);

        // The order of these calls matters: controlFor takes 0 for the knob, 1 for the fader, 2
        // for the button and 3 for the label.
        add (node ("KNOB", { { "x", 10 },
                             { "y", 10 },
                             { "w", 20 },
                             { "h", 20 },
                             { "stripImageName", "knobStrip" },
                             { "frameHeight", 20 },
                             { "linkID", "Gain" } }));
        add (node ("FADER",
                   { { "x", 50 }, { "y", 10 }, { "w", 10 }, { "h", 50 }, { "faderImageName", "cap" } }));
        add (node ("BUTTON", { { "x", 100 },
                               { "y", 10 },
                               { "w", 20 },
                               { "h", 10 },
                               { "onImageName", "on" },
                               { "offImageName", "off" },
                               { "linkID", "presetNext" } }));
        add (node ("LABEL", { { "x", 130 }, { "y", 10 }, { "w", 60 }, { "h", 20 }, { "text", "Hi" } }));
        embedImage ("knobStrip", filmstrip (20, 20, 5));
        embedImage ("cap", solidImage (10, 10, juce::Colours::orange));
        embedImage ("on", solidImage (4, 4, juce::Colours::red));
        embedImage ("off", solidImage (4, 4, juce::Colours::blue));
        gui.setProperty ("bgColor", "ff102030", nullptr);

        // The resize after the build doubles each node's numbers, so the knob's centre (20, 20)
        // moves to (40, 40).
        build (200, 100);
        renderer->setSize (400, 200);
    }

    juce::Colour pixel (int x, int y) const
    {
        return renderer->createComponentSnapshot (renderer->getLocalBounds()).getPixelAt (x, y);
    }

    /** The output's RMS over a few blocks of a held note, after the start's silence. */
    float levelOfAHeldNote()
    {
        constexpr int blockSize = 256;
        processor->prepareToPlay (48000.0, blockSize);

        // A constant signal's RMS equals its level, and one second of it outlasts the eight blocks
        // of 256 samples played below.
        juce::AudioBuffer<float> audio (2, 48000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.05f, audio.getNumSamples());
        juce::BigInteger notes;
        notes.setRange (0, 128, true);
        processor->getSynthesiser().addSound (new SimpleSamplerSound ("dc", audio, 48000.0, notes, 60));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer none;
        // Silent blocks run until the mute has passed; a note started sooner would be measured
        // partly muted.
        while (processor->getMuteSamplesRemaining() > 0)
        {
            buffer.clear();
            processor->processBlock (buffer, none);
        }

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        float sum = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            processor->processBlock (buffer, block == 0 ? on : none);
            // The first half is left out so the level can settle; blocks 4 to 7 make the average,
            // hence the division by 4.
            if (block >= 4)
                sum += buffer.getRMSLevel (0, 0, blockSize);
        }

        // Ends the note and drops the sound, since one test measures twice on the same processor
        // and the second reading must not include the first note.
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        buffer.clear();
        processor->processBlock (buffer, off);
        processor->releaseResources();
        processor->getSynthesiser().clearSounds();
        return sum / 4.0f;
    }
};
} // namespace

TEST_F (RendererWindowFixture, ControlsAreDrawnAtTheirScaledPlacesWithTheirFrames)
{
    auto* knob = controlFor<KKnob> (0);
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (20, 20, 40, 40));

    // The synchronous notification runs the listeners before setValue returns, so the snapshot
    // below already shows the new frame.
    knob->setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (pixel (40, 40), windowFrameColour (4));
    knob->setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (pixel (40, 40), windowFrameColour (0));
    knob->setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (pixel (40, 40), windowFrameColour (2));

    EXPECT_EQ (pixel (220, 30), juce::Colours::blue);        // the button's off image
    EXPECT_EQ (pixel (5, 5), juce::Colour (0xff102030));     // the background
    EXPECT_EQ (pixel (160, 150), juce::Colour (0xff102030)); // nothing between the controls
    EXPECT_EQ (controlFor<juce::Slider> (1)->getBounds(), juce::Rectangle<int> (100, 20, 20, 100));
    EXPECT_EQ (controlFor<juce::Label> (3)->getBounds(), juce::Rectangle<int> (260, 20, 120, 40));
}

TEST_F (RendererWindowFixture, TurningTheGainKnobChangesTheLevel)
{
    auto* knob = controlFor<KKnob> (0);
    knob->setValue (1.0, juce::sendNotificationSync);
    const auto loud = levelOfAHeldNote();
    knob->setValue (0.4, juce::sendNotificationSync);
    const auto quiet = levelOfAHeldNote();

    EXPECT_GT (loud, 0.0f);
    // A gain applied linearly gives a ratio of 1.0 / 0.4 = 2.5, so a factor of 2 leaves some
    // margin.
    EXPECT_GT (loud, quiet * 2.0f) << loud << " " << quiet;
}

TEST_F (RendererWindowFixture, TheNextPresetButtonStepsThePreset)
{
    ASSERT_EQ (processor->getCurrentPresetIndex(), 0);
    auto* button = controlFor<KButton> (2);
    ASSERT_NE (button, nullptr);
    button->onClick();
    EXPECT_EQ (processor->getCurrentPresetIndex(), 1);
    // The instrument holds two presets, so stepping on from index 1 wraps to 0.
    button->onClick();
    EXPECT_EQ (processor->getCurrentPresetIndex(), 0);
}

TEST_F (RendererWindowFixture, TheRefreshRedrawsTheKnobWhenTheProcessorsValueChanges)
{
    processor->setControlValue ("gain", 0.25f);
    // Called by hand, so the test does not wait for the timer. Of five frames spanning 0 to 1,
    // 0.25 is frame 1.
    renderer->timerCallback();
    EXPECT_NEAR (controlFor<KKnob> (0)->getValue(), 0.25, 1.0e-4);
    EXPECT_EQ (pixel (40, 40), windowFrameColour (1));
}
