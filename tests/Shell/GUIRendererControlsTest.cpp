/*
 * Builds controls from small node descriptions and checks what they show and what they send to the
 * processor. Nodes, presets and images are set up first, because the renderer makes its controls
 * from them; build() or makeRenderer() follows, and controlFor() then finds a control by the
 * position at which its node was added. Tests whose processor must already hold a value call
 * makeProcessor(), store it and then call makeRenderer(). Values travel from the processor into a
 * control at load and back through the control's handler. The last test drives a label directly,
 * without a renderer.
 */
#include "GUIRendererTestFixtures.h"

#include "ExportClickableLabel.h"
#include "GUI/ControlTestHelpers.h"
#include "GUI/KButton.h"
#include "GUI/KFader.h"
#include "GUI/KKnob.h"

using namespace GUIRendererTestFixtures;

namespace
{
/** What a user's click does: flips a toggling button, then runs its handler. */
void click (juce::Button& button)
{
    // The state flips before the handler runs, so the handler reads the new state. The flip itself
    // sends no notification, as that would run onClick a second time.
    if (button.getClickingTogglesState())
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
    // A button may have no handler, and calling an empty std::function throws.
    if (button.onClick != nullptr)
        button.onClick();
}

// Calls paint() directly on an image of the component's size, so the component's own alpha and its
// children are left out of the result. The component needs a size above zero.
juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    // The last argument clears the image: a pixel that paint() leaves alone reads as transparent,
    // not as leftover memory.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image.getPixelAt (x, y);
}
} // namespace

// The four knobs differ in how their strip is found: by name, at double resolution, by a name with
// extension and no frame height, and not at all.
TEST_F (RendererFixture, KnobsShowTheFilmstripFrameOfTheirValueAndSendUnderTheResolvedId)
{
    setPresets ({ "A" });
    add (node ("KNOB", { { "w", 8 },
                         { "h", 8 },
                         { "stripImageName", "strip" },
                         { "frameHeight", 8 },
                         { "linkID", "Gain" } }));
    // frameHeight counts design units, not strip pixels. At image scale 2 a height of 8 means 16
    // pixels, so the 80 pixel strip holds 5 frames; unscaled it would be cut into 10.
    add (node ("KNOB", { { "w", 8 }, { "h", 8 }, { "stripImageName", "hires" }, { "frameHeight", 8 } }));
    add (node ("KNOB", { { "w", 8 },
                         { "h", 8 },
                         { "stripImageName", "strip.png" } })); // frame height = h, name without extension
    add (node ("KNOB", { { "w", 8 }, { "h", 8 }, { "stripImageName", "missing" } }));
    embedImage ("strip", filmstrip (8, 8, 5));
    embedImage ("hires", filmstrip (16, 16, 5), 2.0f);
    build();

    auto* gain = controlFor<KKnob> (0);
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName(), "Knob");
    EXPECT_EQ (gain->getNumFrames(), 5);
    // The link name "Gain" has become the parameter id "gain", the key under which the processor
    // is asked below.
    EXPECT_EQ (gain->getComponentID(), "gain");
    // An interval of 0 means the slider does not snap, so values between two frames reach the
    // processor unrounded.
    EXPECT_EQ (gain->getInterval(), 0.0);

    gain->setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (pixelOf (*gain, 4, 4), juce::Colour::greyLevel (100.0f / 255.0f)); // the last frame
    // The synchronous notification runs the handler inside setValue(), so the processor can be
    // checked on the next line without a message loop.
    gain->setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (processor->getControlValue ("gain", 0.0f), 0.3f, 1.0e-4f);
    // Five frames have the indices 0 to 4, and 0.3 lies nearest to index 1 (0.3 * 4 = 1.2).
    EXPECT_EQ (gain->getCurrentFrame(), 1);

    EXPECT_EQ (controlFor<KKnob> (1)->getFrameHeight(), 16); // scale 2 times 8
    EXPECT_EQ (controlFor<KKnob> (1)->getNumFrames(), 5);
    EXPECT_EQ (controlFor<KKnob> (2)->getNumFrames(), 5);
    EXPECT_FALSE (controlFor<KKnob> (3)->getStripImage().isValid());
    EXPECT_TRUE (controlFor<KKnob> (3)->getComponentID().isEmpty());
    EXPECT_EQ (controlFor<KKnob> (3)->onValueChange, nullptr); // unlinked: shown, sends nothing
}

TEST_F (RendererFixture, KnobHardStopsGiveTheRangeAndAStoredValueOutsideIsWrittenBack)
{
    setPresets ({ "A" });
    struct Case
    {
        // A var keeps 25 an integer and 0.8 a floating point number, so both kinds of property
        // value are covered.
        juce::var start, stop;
        double low, high;
    };

    // A stop above 1 is a percentage and is divided by 100, so 1.5 becomes 0.015; up to 1 it is a
    // fraction. The results are limited to 0..1 and put in ascending order: 150 and -3 end as 0
    // and 1. Equal stops are moved 0.0001 apart, because a range needs a length: 0.5 opens up to
    // 0.5001, while 1 has no room above and opens down to 0.9999.
    const Case cases[] = {
        { 25, 75, 0.25, 0.75 }, { 1, 1, 0.9999, 1.0 }, // 1 is a fraction; the collapsed pair opens downwards
        { 0.8, 0.2, 0.2, 0.8 }, { 0.5, 0.5, 0.5, 0.5001 }, { 1.5, 50, 0.015, 0.5 }, { 150, -3, 0.0, 1.0 },
    };

    // Each case gets its own knob in order, so the case index is also the control index. The two
    // knobs added afterwards follow at size and size + 1.
    for (const auto& c : cases)
        add (node ("KNOB",
                   { { "knobHardStops", true }, { "knobHardStart", c.start }, { "knobHardStop", c.stop } }));
    // The stop values are given but knobHardStops is not, so they must have no effect: the range
    // stays 0..1 and the knob has no end stop.
    add (node ("KNOB", { { "knobHardStart", 25 }, { "knobHardStop", 75 } })); // stops off
    add (node ("KNOB", { { "knobHardStops", true },
                         { "knobHardStart", 25 },
                         { "knobHardStop", 75 },
                         { "linkID", "gain" } }));

    // Stored before the renderer exists, so that the knob meets a value beyond its upper stop
    // while it loads.
    makeProcessor().setControlValue ("gain", 0.9f);
    makeRenderer();

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // For the reversed pair 0.8, 0.2 the resting value is 0.2, the lower stop after sorting,
        // not the 0.8 given as start.
        auto* knob = controlFor<KKnob> (i);
        EXPECT_NEAR (knob->getMinimum(), cases[i].low, 1.0e-9) << i;
        EXPECT_NEAR (knob->getMaximum(), cases[i].high, 1.0e-9) << i;
        EXPECT_TRUE (knob->getRotaryParameters().stopAtEnd) << i;
        EXPECT_NEAR (knob->getValue(), cases[i].low, 1.0e-9) << i; // componentValue defaults to the start
    }

    auto* free = controlFor<KKnob> ((int) std::size (cases));
    EXPECT_EQ (free->getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_FALSE (free->getRotaryParameters().stopAtEnd);

    // The stored 0.9 is limited to the stop at 0.75 and sent back; otherwise the processor would
    // go on using a value that the knob cannot show.
    auto* linked = controlFor<KKnob> ((int) std::size (cases) + 1);
    EXPECT_DOUBLE_EQ (linked->getValue(), 0.75);
    EXPECT_NEAR (processor->getControlValue ("gain", 0.0f), 0.75f, 1.0e-4f);

    // The start angle as the knob keeps it, with the sweep after it.
    const auto rotary = linked->getRotaryParameters();
    // The factor turns degrees into radians. The end is start plus sweep, 225 + 270 = 495 degrees,
    // and is not wrapped to 135, so it stays above the start.
    EXPECT_NEAR (rotary.startAngleRadians, 225.0f * 0.017453292f, 1.0e-4f);
    EXPECT_NEAR (rotary.endAngleRadians, 495.0f * 0.017453292f, 1.0e-4f);
}

// A knob with macro targets and no link gets an id made from its compIndex; a link id, where
// given, takes precedence.
TEST_F (RendererFixture, MacroAndUnresolvedKnobsGetTheirIds)
{
    add (withMacroTargets (node (
        "KNOB", { { "compIndex", 7 }, { "macroAutomationEnabled", true }, { "componentValue", 0.4 } })));
    add (withMacroTargets (node ("KNOB", { { "linkID", "myMacro" } })));
    add (node ("KNOB", { { "linkID", "Attack" } }));
    // Differs from the parameter name in case alone and is not resolved: the knob keeps the text
    // as its id.
    add (node ("KNOB", { { "linkID", "ATTACK" } }));
    add (node ("KNOB", { { "linkID", "3" } })); // legacy number of "Decay"
    build();

    EXPECT_EQ (controlFor<KKnob> (0)->getComponentID(), "macro:7");
    EXPECT_DOUBLE_EQ (controlFor<KKnob> (0)->getValue(), 0.4);
    EXPECT_EQ (controlFor<KKnob> (1)->getComponentID(), "myMacro");
    // Both of the first two knobs have targets, but just the first one enables
    // macroAutomationEnabled, so one automation is registered.
    EXPECT_EQ (GUIRendererTestAccess::numMacroAutomations (*renderer), 1);
    EXPECT_EQ (controlFor<KKnob> (2)->getComponentID(), "attack");
    EXPECT_EQ (controlFor<KKnob> (3)->getComponentID(), "ATTACK");
    EXPECT_EQ (controlFor<KKnob> (4)->getComponentID(), resolveLinkId ("Decay"));
}

TEST_F (RendererFixture, FadersShowTheProcessorsValueAndSendChanges)
{
    setPresets ({ "A" });
    add (node ("FADER", { { "w", 10 }, { "h", 50 }, { "faderImageName", "cap" }, { "linkID", "Gain" } }));
    add (node ("FADER", { { "w", 10 }, { "h", 50 }, { "componentValue", 0.2 } }));
    add (withMacroTargets (node ("FADER", { { "compIndex", 2 } })));
    embedImage ("cap", solidImage (10, 10, juce::Colours::orange));
    // Stored before the renderer is made, so the fader has to start at 0.3.
    makeProcessor().setControlValue ("gain", 0.3f);
    makeRenderer();

    auto* fader = controlFor<KFader> (0);
    EXPECT_EQ (fader->getName(), "Fader");
    EXPECT_TRUE (fader->getFaderImage().isValid());
    EXPECT_NEAR (fader->getValue(), 0.3, 1.0e-4);
    fader->setValue (0.6, juce::sendNotificationSync);
    EXPECT_NEAR (processor->getControlValue ("gain", 0.0f), 0.6f, 1.0e-4f);

    EXPECT_EQ (controlFor<KFader> (1)->getComponentID(), "");
    // This node gives no componentValue, and the fader then starts in the middle.
    EXPECT_DOUBLE_EQ (controlFor<KFader> (2)->getValue(), 0.5);
    EXPECT_EQ (controlFor<KFader> (2)->getComponentID(), "macro:2");
}

// An image button needs both images; with the on image alone a text button is made. Its caption is
// the name, else the text, else "Button".
TEST_F (RendererFixture, ButtonsAreImageOrTextButtonsWithTheirOpacity)
{
    add (node ("BUTTON", { { "onImageName", "on" }, { "offImageName", "off" }, { "opacity", 0.5 } }));
    add (node ("BUTTON",
               { { "onImageName", "on" }, { "name", "Named" }, { "text", "Texted" }, { "opacity", 0.5 } }));
    add (node ("BUTTON", { { "text", "Texted" } }));
    add (node ("BUTTON", {}));
    add (node (
        "BUTTON",
        { { "onImageName", "on" }, { "offImageName", "off" }, { "opacity", 3.0 }, { "toggle", true } }));
    embedImage ("on", solidImage (4, 4, juce::Colours::red));
    embedImage ("off", solidImage (4, 4, juce::Colours::blue));
    build();

    auto* image = controlFor<KButton> (0);
    ASSERT_NE (image, nullptr);
    EXPECT_NEAR (image->getAlpha(), 0.5f, 0.01f);
    // The opacity is applied to the image and again to the component, 0.5 * 0.5 = 0.25. The
    // tolerance is there because alpha is held in 8 bits, where 0.5 can only be 127 or 128 of 255.
    EXPECT_NEAR (image->getOnImage().getPixelAt (1, 1).getFloatAlpha(), 0.5f, 0.01f); // 0.25 on screen
    EXPECT_FALSE (image->getIsToggle());

    auto* named = controlFor<juce::TextButton> (1);
    ASSERT_NE (named, nullptr);
    EXPECT_EQ (named->getButtonText(), "Named");
    EXPECT_NEAR (named->getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (controlFor<juce::TextButton> (2)->getButtonText(), "Texted");
    EXPECT_EQ (controlFor<juce::TextButton> (3)->getButtonText(), "Button");
    EXPECT_FALSE (controlFor<juce::TextButton> (3)->getClickingTogglesState());

    // An opacity of 3.0 is limited to 1.
    EXPECT_FLOAT_EQ (controlFor<KButton> (4)->getAlpha(), 1.0f);
    EXPECT_TRUE (controlFor<KButton> (4)->getIsToggle());
}

// The first button latches without a toggle property, because its parameter is an on/off one. The
// others link to ids that match no parameter and take their first state from the design.
TEST_F (RendererFixture, LinkedButtonsLatchForOnOffParametersAndSendTheirState)
{
    setPresets ({ "A" });
    add (node ("BUTTON", { { "linkID", "Drive On/Off" } }));
    add (node ("BUTTON", { { "linkID", "someSwitch" }, { "toggleState", true } }));
    add (node ("BUTTON", { { "linkID", "otherSwitch" }, { "componentValue", 1 } }));
    add (node ("BUTTON", { { "linkID", "plainSwitch" } }));
    build();

    auto* drive = controlFor<juce::Button> (0);
    EXPECT_TRUE (drive->getClickingTogglesState());
    // Unlike a knob, the button keeps the link text as its component id, while its value is stored
    // under the resolved "driveOnOff".
    EXPECT_EQ (drive->getComponentID(), "Drive On/Off");
    // The starting state is read, not assumed; two clicks must invert it and then bring it back.
    const bool before = drive->getToggleState();
    click (*drive);
    EXPECT_EQ (processor->getControlValue ("driveOnOff", -1.0f) > 0.5f, ! before);
    click (*drive);
    EXPECT_EQ (processor->getControlValue ("driveOnOff", -1.0f) > 0.5f, before);

    EXPECT_TRUE (controlFor<juce::Button> (1)->getToggleState()); // the design value as default
    EXPECT_TRUE (controlFor<juce::Button> (2)->getToggleState());
    EXPECT_FALSE (controlFor<juce::Button> (3)->getToggleState());
    // A link alone does not make a button latch.
    EXPECT_FALSE (controlFor<juce::Button> (3)->getClickingTogglesState());
}

// The preset links are recognised whatever their case, spacing or word order, on buttons and
// labels alike.
TEST_F (RendererFixture, PresetButtonsStepThroughTheBuiltInPresets)
{
    setPresets ({ "A", "B", "C" });
    add (node ("BUTTON", { { "linkID", "PRESETNEXT" } }));
    add (node ("BUTTON", { { "linkID", "prevPreset" } }));
    add (node ("LABEL", { { "linkID", "Preset Next" } }));
    build();
    // The indices below count from here: 0, next to 1, back to 0, back again to 2, next to 0.
    ASSERT_EQ (processor->getCurrentPresetIndex(), 0);

    click (*controlFor<juce::Button> (0));
    EXPECT_EQ (processor->getCurrentPresetIndex(), 1);
    click (*controlFor<juce::Button> (1));
    click (*controlFor<juce::Button> (1));
    EXPECT_EQ (processor->getCurrentPresetIndex(), 2); // wraps
    controlFor<ExportClickableLabel> (2)->onClick();
    EXPECT_EQ (processor->getCurrentPresetIndex(), 0);
}

// The processor starts without a pattern here, so the design's componentValue is sent to it at
// load. The test after this one covers a processor that already has one.
TEST_F (RendererFixture, DrumButtonsLatchSendTheirStateAndStopTurnsPlayOff)
{
    add (node ("BUTTON", { { "linkID", "drumStep:2:3" }, { "componentValue", 1 } }));
    add (node ("BUTTON", { { "linkID", "drumTransportPlay" } }));
    add (node ("BUTTON", { { "linkID", "DRUMTRANSPORTPLAY" } }));
    add (node ("BUTTON", { { "linkID", "drumTransportStop" } }));
    build();

    auto* step = controlFor<juce::Button> (0);
    EXPECT_TRUE (step->getClickingTogglesState());
    EXPECT_TRUE (step->getToggleState());
    EXPECT_TRUE (processor->getDrumStep (2, 3)); // sent while loading
    click (*step);
    EXPECT_FALSE (processor->getDrumStep (2, 3));

    auto* play = controlFor<juce::Button> (1);
    auto* play2 = controlFor<juce::Button> (2);
    click (*play);
    // The second play button has to be still off when it is clicked: its click then sends "on"
    // again and the transport keeps running. Had it followed the first button, the click would
    // stop it.
    click (*play2);
    EXPECT_TRUE (processor->isDrumTransportPlaying());

    auto* stop = controlFor<juce::Button> (3);
    // Stop must also release both play buttons, whatever the case of their link ids. A play button
    // left on would send "off" at its next click. The stop button itself does not stay lit.
    click (*stop);
    EXPECT_FALSE (processor->isDrumTransportPlaying());
    EXPECT_FALSE (stop->getToggleState());
    EXPECT_FALSE (play->getToggleState());
    EXPECT_FALSE (play2->getToggleState());
}

// The design disagrees with the processor on each of the three controls, and the processor wins.
TEST_F (RendererFixture, OpeningTheWindowKeepsThePatternAndTransportTheProcessorHas)
{
    add (node ("BUTTON", { { "linkID", "drumStep:0:0" }, { "componentValue", 0 } }));
    add (node ("BUTTON", { { "linkID", "drumStep:1:1" }, { "componentValue", 1 } }));
    add (node ("BUTTON", { { "linkID", "drumTransportPlay" }, { "toggleState", false } }));
    auto& p = makeProcessor();
    p.setControlValue ("drumStep:0:0", 1.0f);
    p.setControlValue ("drumTransportPlay", 1.0f);
    makeRenderer();

    EXPECT_TRUE (p.getDrumStep (0, 0));
    // Step 1:1 was never stored, yet the design's 1 is not sent: a processor that already has a
    // pattern keeps its unset steps off.
    EXPECT_FALSE (p.getDrumStep (1, 1));
    EXPECT_TRUE (p.isDrumTransportPlaying());
    EXPECT_TRUE (controlFor<juce::Button> (0)->getToggleState());
    EXPECT_FALSE (controlFor<juce::Button> (1)->getToggleState());
    EXPECT_TRUE (controlFor<juce::Button> (2)->getToggleState());

    // A second window over the same processor leaves it alone as well.
    renderer.reset();
    // The first renderer is destroyed by now, so what the second one finds can come from the
    // processor alone.
    makeRenderer();
    EXPECT_TRUE (p.getDrumStep (0, 0));
    EXPECT_TRUE (p.isDrumTransportPlaying());
}

TEST_F (RendererFixture, LabelsShowTheirTextFontAndColour)
{
    // "<Sans-Serif>" is JUCE's placeholder for the default sans serif face, hence the comparison
    // with a default font.
    add (node ("LABEL", { { "text", "Hello" }, { "fontHeight", 20 }, { "labelTypeface", "<Sans-Serif>" } }));
    add (node ("LABEL", { { "dynamicTextEnabled", true }, { "toggleState", true } }));
    // 0.2 counts as off, so the label shows its own off text; the label before it has none set and
    // falls back to "On".
    add (
        node ("LABEL",
              { { "dynamicTextEnabled", true }, { "componentValue", 0.2 }, { "dynamicTextOff", "Closed" } }));
    add (node ("LABEL", { { "labelTypeface", "Some Face" }, { "textColor", "ff00ff00" } }));
    build();

    auto* hello = controlFor<juce::Label> (0);
    EXPECT_EQ (hello->getText(), "Hello");
    EXPECT_EQ (hello->getFont().getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ (hello->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (hello->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (hello->getName(), "");

    EXPECT_EQ (controlFor<juce::Label> (1)->getText(), "On");
    EXPECT_EQ (controlFor<juce::Label> (2)->getText(), "Closed");
    EXPECT_EQ (controlFor<juce::Label> (3)->getText(), "Label");
    EXPECT_EQ (controlFor<juce::Label> (3)->getFont().getTypefaceName(), "Some Face");
    // The colour text is hexadecimal in the order alpha, red, green, blue: ff00ff00 is opaque
    // green.
    EXPECT_EQ (controlFor<juce::Label> (3)->findColour (juce::Label::textColourId),
               juce::Colour (0xff00ff00));
}

TEST_F (RendererFixture, ALinkedLabelFlipsItsValueOnClick)
{
    setPresets ({ "A" });
    add (node ("LABEL", { { "linkID", "flag" }, { "dynamicTextEnabled", true } }));
    add (node ("LABEL", { { "text", "Plain" } }));
    build();

    auto* label = controlFor<ExportClickableLabel> (0);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getComponentID(), "flag");
    label->onClick();
    // The fallback 0.5 is neither of the two values a click writes, so a write that never arrived
    // fails here and after the second click.
    EXPECT_FLOAT_EQ (processor->getControlValue ("flag", 0.5f), 1.0f);
    EXPECT_EQ (label->getText(), "On"); // refreshed at once
    label->onClick();
    EXPECT_FLOAT_EQ (processor->getControlValue ("flag", 0.5f), 0.0f);
    EXPECT_EQ (label->getText(), "Off");

    // A label without a link gets no handler, which also keeps the normal pointer over it.
    EXPECT_EQ (controlFor<ExportClickableLabel> (1)->onClick, nullptr);
}

TEST (ExportClickableLabel, AClickIsAReleaseLessThanFourPixelsFromThePress)
{
    // A release carries no buttons.
    const auto release = [] (juce::Component& target, juce::Point<float> at, juce::Point<float> down)
    { return mouseEvent (target, at, down, juce::ModifierKeys()); };

    ExportClickableLabel label ("label", "Text");
    label.setBounds (0, 0, 100, 20);
    int clicks = 0;

    // Without onClick the pointer keeps its cursor and a release does nothing.
    label.mouseEnter (release (label, { 5, 5 }, { 5, 5 }));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // Must not call the empty onClick, which would throw.
    label.mouseUp (release (label, { 5, 5 }, { 5, 5 }));

    label.onClick = [&clicks] { ++clicks; };
    // The cursor is chosen on entering, so the pointer has to enter again after onClick is set.
    label.mouseEnter (release (label, { 5, 5 }, { 5, 5 }));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    struct Case
    {
        juce::Point<float> down, up;
        bool clicked;
    };

    // The distance is measured in a straight line, not per axis: 3 pixels both ways is under 4 on
    // each axis but 4.2 in all, so it is no click. The limit itself, 4, is already a drag.
    const Case cases[] = {
        { { 10, 10 }, { 10, 10 }, true },  { { 10, 10 }, { 13, 10 }, true },
        { { 10, 10 }, { 14, 10 }, false },                                   // 4 px is a drag
        { { 10, 10 }, { 15, 10 }, false }, { { 10, 10 }, { 12, 12 }, true }, // 2.8 px
        { { 10, 10 }, { 13, 13 }, false },                                   // 4.2 px
    };

    for (const auto& c : cases)
    {
        // The counter runs on through the loop, so each case compares against its value just
        // before the release.
        const auto before = clicks;
        label.mouseUp (release (label, c.up, c.down));
        EXPECT_EQ (clicks - before, c.clicked ? 1 : 0) << c.down.toString() << " -> " << c.up.toString();
    }

    label.mouseExit (release (label, { 5, 5 }, { 5, 5 }));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
