/*
 * Checks the step sequencer, EQ and granular views that the renderer builds from nodes, mostly by
 * changing the processor's state and asking the renderer to refresh. The sequencer tests write an
 * instrument, add nodes, build the renderer and then compare the steps shown with the preset's
 * stored lane, or send mouse events and read the lane back from the active preset. One test goes
 * on to the audio and measures the pitch before and after an edit. The EQ and granular tests cover
 * the revision a view has seen and whether it is shown with its panel.
 */
#include "RuntimeViews.h"
#include "ExportGranularVisualComponent.h"
#include "ExportVisualEQComponent.h"
#include "GUI/ControlTestHelpers.h"
#include "GUIRendererTestFixtures.h"
#include "KStepSequencer.h"

#include <cmath>

using namespace GUIRendererTestFixtures;

namespace
{
juce::ValueTree runtimeViewsPreset (const juce::String& name,
                                    std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto preset = presetNamed (name);
    for (const auto& [property, value] : properties)
        preset.setProperty (property, value, nullptr);
    return preset;
}

/** The frequency of a channel's waveform between two samples, from its rising zero crossings. */
double runtimeViewsFrequency (const juce::AudioBuffer<float>& audio, int from, int to, double rate)
{
    // Both are positions in samples, with fractions; a negative value means that no crossing has
    // been found yet.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    const auto* data = audio.getReadPointer (0);

    // Starts at 1 at the earliest because each step looks at the sample before, and stops at the
    // end of the buffer if the range asked for is longer.
    for (int i = juce::jmax (1, from); i < juce::jmin (to, audio.getNumSamples()); ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Interpolates where the line between the two samples passes zero: -0.2 at sample 99
            // and 0.6 at sample 100 cross at 99.25. The divisor is above zero, as the first value
            // is negative and the second is not.
            const auto at = (i - 1) + (double) (-data[i - 1]) / (double) (data[i] - data[i - 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }

    // A number of crossings spans one period fewer: 101 crossings spread over 10909 samples at 48
    // kHz are 100 periods, about 440 Hz. Fewer than two crossings hold no whole period and give 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}
} // namespace

//==============================================================================
class RuntimeViewsFixture : public RendererFixture
{
protected:
    // Wraps the presets as INSTRUMENT, PRESETS, preset and writes the result to the resources. The
    // tests call it before build. A tree has one parent at a time, so each preset passed in should
    // be a fresh one.
    void setInstrument (std::initializer_list<juce::ValueTree> presetList)
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree presets ("PRESETS");
        for (const auto& preset : presetList)
            presets.appendChild (preset, nullptr);
        instrument.appendChild (presets, nullptr);
        resources.writeInstrument (instrument);
    }

    // Only steps 0 and 5 are given, so the tests can tell the node's values from the 0.5 that the
    // other steps show. The width of 160 makes each of the eight steps 20 pixels wide, which the
    // mouse positions below rely on.
    static juce::ValueTree sequencerNode (const juce::String& link, const juce::String& style = "Bar")
    {
        return node ("StepSequencer", { { "x", 10 },
                                        { "y", 20 },
                                        { "w", 160 },
                                        { "h", 96 },
                                        { "numSteps", 8 },
                                        { "sequencerType", style },
                                        { "stepColor", "Pink" },
                                        { "linkID", link },
                                        { "step0", 0.25 },
                                        { "step5", 0.9 } });
    }

    // Reads the lane as the text stored in the active preset; a property that isn't there gives an
    // empty string.
    juce::String activeLane (const char* property) const
    {
        return processor->getActivePresetState().getProperty (property).toString();
    }
};

TEST (RuntimeViewsSteps, ArpStepsChoosesTheStepCount)
{
    // Choices 0 to 7 are powers of two, from 1 to 128 steps. The first and last entries are for -1
    // and 8, just outside that range, which both fall back to 16.
    const int expected[] = { 16, 1, 2, 4, 8, 16, 32, 64, 128, 16 };
    for (int choice = -1; choice <= 8; ++choice)
        EXPECT_EQ (RuntimeViews::stepCountForArpSteps (choice), expected[choice + 1]) << choice;
}

TEST_F (RuntimeViewsFixture, AStepSequencerShowsItsNodeElseTheStoredLaneAndFollowsArpSteps)
{
    // The preset stores a lane for arpPitch but none for arpVel, so the two sequencers show the
    // two sources side by side.
    setInstrument (
        { runtimeViewsPreset ("Lane", { { "arpSteps", 3 }, { "arpPitch_steps", "0.75,0.5,1,0.125" } }) });
    add (sequencerNode ("arpPitch", "Grid"));
    add (sequencerNode ("arpVel"));
    build (400, 300);

    auto* pitch = controlFor<KStepSequencer> (0);
    auto* velocity = controlFor<KStepSequencer> (1);
    ASSERT_NE (pitch, nullptr);
    ASSERT_NE (velocity, nullptr);

    EXPECT_EQ (pitch->getName(), "StepSequencer");
    EXPECT_EQ (pitch->getStyle(), "Grid");
    EXPECT_EQ (pitch->getStepColour(), juce::Colour (0xffff66cc));
    EXPECT_EQ (pitch->getBounds(), juce::Rectangle<int> (10, 20, 160, 96));
    EXPECT_EQ (pitch->getParentComponent(), renderer.get());

    // The stored lane where it has values, the node's steps after it.
    const std::vector<float> shown{ 0.75f, 0.5f, 1.0f, 0.125f, 0.5f, 0.9f, 0.5f, 0.5f };
    EXPECT_EQ (pitch->getSteps(), shown);
    const std::vector<float> fromNode{ 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f };
    // Without a stored lane all eight steps come from the node, including step 0 at 0.25, which
    // the other sequencer's lane hides.
    EXPECT_EQ (velocity->getSteps(), fromNode);

    // arpSteps 3 is eight steps; 9 and a missing value are sixteen.
    EXPECT_EQ (pitch->getNumSteps(), 8);
    for (const auto& [choice, steps] : { std::pair<juce::var, int> (9, 16), std::pair<juce::var, int> (1, 2),
                                         std::pair<juce::var, int> ({}, 16) })
    {
        // A ValueTree is a handle to shared data, so setting a property through this local
        // variable changes the active preset itself.
        auto preset = processor->getActivePresetState();
        if (choice.isVoid())
            preset.removeProperty ("arpSteps", nullptr);
        else
            preset.setProperty ("arpSteps", choice, nullptr);
        // Both sequencers must follow, although the one for arpVel has no lane: the count comes
        // from arpSteps, not from the number of stored values.
        renderer->refreshFromProcessor();
        EXPECT_EQ (pitch->getNumSteps(), steps) << choice.toString();
        EXPECT_EQ (velocity->getNumSteps(), steps) << choice.toString();
    }
    EXPECT_FLOAT_EQ (pitch->getStep (2), 1.0f); // the lane still shows after the resize
    // Step 12 lies beyond the four values of the lane and the steps the node names, so it shows
    // 0.5.
    EXPECT_FLOAT_EQ (pitch->getStep (12), 0.5f);
}

TEST_F (RuntimeViewsFixture, AnEditWritesTheLaneIntoTheActivePresetOnlyForALinkedSequencer)
{
    // The preset starts without a lane, so the lane found after the click was written by the edit.
    setInstrument ({ runtimeViewsPreset ("A", { { "arpSteps", 3 } }) });
    add (sequencerNode ("arpPitch"));
    add (sequencerNode (""));
    add (sequencerNode ("Arp Pitch")); // no property can carry this name
    build (400, 300);

    auto* linked = controlFor<KStepSequencer> (0);
    ASSERT_NE (linked, nullptr);
    // With steps 20 pixels wide, x = 5 falls in step 0, and the top edge stands for the highest
    // value, 1.
    linked->mouseDown (
        mouseEvent (*linked, juce::Point<int> (5, 0), juce::Point<int> (5, 0), leftButton, false));
    linked->mouseUp (
        mouseEvent (*linked, juce::Point<int> (5, 0), juce::Point<int> (5, 0), leftButton, false));
    // An edit stores the whole lane as shown, not just the step that changed. The 0.9 that came
    // from the node is now part of the preset.
    EXPECT_EQ (activeLane ("arpPitch_steps"), "1,0.5,0.5,0.5,0.5,0.9,0.5,0.5");

    // The copy matters: without it both variables would refer to the same tree, and the comparison
    // below would hold whatever the clicks did.
    const auto before = processor->getActivePresetState().createCopy();
    for (const int index : { 1, 2 })
    {
        auto* unlinked = controlFor<KStepSequencer> (index);
        ASSERT_NE (unlinked, nullptr);
        unlinked->mouseDown (
            mouseEvent (*unlinked, juce::Point<int> (5, 0), juce::Point<int> (5, 0), leftButton, false));
        // The control itself still takes the edit; what is missing without a usable link is the
        // write to the preset.
        EXPECT_FLOAT_EQ (unlinked->getStep (0), 1.0f);
    }
    EXPECT_TRUE (processor->getActivePresetState().isEquivalentTo (before));

    // The refresh keeps the edit: the lane now holds it.
    renderer->refreshFromProcessor();
    EXPECT_FLOAT_EQ (linked->getStep (0), 1.0f);
}

TEST_F (RuntimeViewsFixture, AfterAPresetChangeTheNewPresetsLaneShows)
{
    // Each preset has four steps, as arpSteps is 2. The lanes are full, one value long and absent,
    // so steps left over from the preset before would show up.
    setInstrument ({ runtimeViewsPreset ("A", { { "arpSteps", 2 }, { "arpPitch_steps", "0.1,0.2,0.3,0.4" } }),
                     runtimeViewsPreset ("B", { { "arpSteps", 2 }, { "arpPitch_steps", "0.9" } }),
                     runtimeViewsPreset ("C", { { "arpSteps", 2 } }) });
    add (sequencerNode ("arpPitch"));
    build (400, 300);

    auto* s = controlFor<KStepSequencer> (0);
    ASSERT_NE (s, nullptr);
    renderer->refreshFromProcessor();
    EXPECT_EQ (s->getSteps(), (std::vector<float>{ 0.1f, 0.2f, 0.3f, 0.4f }));

    ASSERT_TRUE (processor->selectPreset (1));
    renderer->refreshFromProcessor();
    // Preset B fills only the first step. The rest come from the node, not from the 0.2, 0.3 and
    // 0.4 that preset A had just shown.
    EXPECT_EQ (s->getSteps(), (std::vector<float>{ 0.9f, 0.5f, 0.5f, 0.5f }));

    ASSERT_TRUE (processor->selectPreset (2)); // no lane: the node's steps
    renderer->refreshFromProcessor();
    EXPECT_EQ (s->getSteps(), (std::vector<float>{ 0.25f, 0.5f, 0.5f, 0.5f }));
}

TEST_F (RuntimeViewsFixture, AnEditChangesTheHeardPitch)
{
    constexpr double rate = 48000.0;
    // The arp speed of 8 gives eight steps a second, and 48000 / 8 is 6000 samples a step.
    constexpr int block = 512, stepLength = 6000; // eight steps a second
    setInstrument (
        { runtimeViewsPreset ("Arp", { { "synthEnabled", true },
                                       { "synthWaveform", 0 },
                                       { "attack", 0.0 },
                                       { "decay", 0.0 },
                                       { "sustain", 1.0 },
                                       { "release", 0.0 },
                                       { "arpEnabled", true },
                                       { "arpSpeed", 8.0 },
                                       { "arpOctaves", 0 },
                                       { "arpGate", 4 },
                                       { "arpSteps", 3 },
                                       { "arpMode", 0 },
                                       { "arpPitch_steps", "0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5" } }) });
    add (sequencerNode ("arpPitch"));
    build (400, 300);
    processor->loadPreset (0);
    // The preset is loaded and playback prepared before the first block is rendered.
    processor->prepareToPlay (rate, block);

    // Runs whole blocks and keeps as many samples as were asked for: 18000 samples take 36 blocks,
    // and the last 432 samples are dropped although the processor has moved past them. The note
    // event goes into the first block alone.
    const auto render = [&] (int samples, bool noteOn)
    {
        juce::AudioBuffer<float> out (2, samples);
        out.clear();
        for (int start = 0; start < samples; start += block)
        {
            juce::AudioBuffer<float> buffer (2, block);
            buffer.clear();
            juce::MidiBuffer midi;
            if (start == 0)
                midi.addEvent (noteOn ? juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100)
                                      : juce::MidiMessage::noteOff (1, 69),
                               0);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, buffer, ch, 0, juce::jmin (block, samples - start));
        }
        return out;
    };

    // The processor counts down a stretch of muted samples first. Rendering it away here keeps
    // that silence out of the measured audio.
    while (processor->getMuteSamplesRemaining() > 0)
        render (block, false);

    const auto before = render (3 * stepLength, true);
    // The first step and 600 samples at either end are left out, to keep clear of the note's
    // start. The window from 6600 to 17400 holds about 99 periods of 440 Hz.
    const auto heardBefore = runtimeViewsFrequency (before, stepLength + 600, 3 * stepLength - 600, rate);
    ASSERT_NEAR (heardBefore, 440.0, 4.0); // the held A at no offset
    // Releases the note and lets one step pass, so the second measurement starts from a new note
    // rather than from one still held.
    render (stepLength, false);

    // Drag along the top edge: every step at +24 semitones.
    auto* s = controlFor<KStepSequencer> (0);
    ASSERT_NE (s, nullptr);
    // The drag moves 10 pixels at a time across steps 20 pixels wide, so it touches each of the
    // eight at the top edge.
    s->mouseDown (mouseEvent (*s, juce::Point<int> (2, 0), juce::Point<int> (2, 0), leftButton, false));
    for (int x = 10; x < 160; x += 10)
        s->mouseDrag (mouseEvent (*s, juce::Point<int> (x, 0), juce::Point<int> (2, 0), leftButton, true));
    s->mouseUp (mouseEvent (*s, juce::Point<int> (159, 0), juce::Point<int> (2, 0), leftButton, true));
    ASSERT_TRUE (activeLane ("arpPitch_steps").startsWith ("1,1,1,1,1,1,1,1"));

    const auto after = render (3 * stepLength, true);
    const auto heardAfter = runtimeViewsFrequency (after, stepLength + 600, 3 * stepLength - 600, rate);
    // A lane value of 0.5 is no offset and 1 is +24 semitones, two octaves, so 440 Hz becomes
    // 1760. The tolerance is four times as wide as before, the same in proportion.
    EXPECT_NEAR (heardAfter, 1760.0, 16.0) << heardBefore << " Hz, then " << heardAfter << " Hz";
}

//==============================================================================
TEST_F (RuntimeViewsFixture, TheVisualEQIsLoadedAndResyncedWhenTheRevisionMoves)
{
    setPresets ({ "A" });
    add (node ("VisualEQ",
               { { "x", 5 }, { "y", 5 }, { "w", 300 }, { "h", 150 }, { "curveColor", "ff102030" } }));
    build (400, 300);

    auto* eq = controlFor<ExportVisualEQComponent> (0);
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getName(), "VisualEQ");
    EXPECT_EQ (eq->getBounds(), juce::Rectangle<int> (5, 5, 300, 150));
    // The node gives the colour as hex text with the alpha first, and the view must hold it as a
    // parsed colour.
    EXPECT_EQ (eq->getSettings().curveColour, juce::Colour (0xff102030));

    // The value is normalised: 1 is the top of the band's range, which the last check reads as 24
    // dB.
    processor->setControlValue ("veq:band:1:gain", 1.0f);
    // The change moves the processor's counter, while the view keeps the old one until the
    // refresh. The two must differ here, or the match after the refresh would show nothing.
    EXPECT_NE (eq->getSeenRevision(), processor->getStateChangeCounter());
    renderer->refreshFromProcessor();
    EXPECT_EQ (eq->getSeenRevision(), processor->getStateChangeCounter());
    EXPECT_NEAR (eq->getParametricModel().getBand (1).parameters.gain, 24.0f, 0.01f);
}

TEST_F (RuntimeViewsFixture, AGranularViewFloatsOnTheRendererAndFollowsItsPanel)
{
    setPresets ({ "A" });
    // The opacity of 3 is out of range on purpose; the view is expected to end at an alpha of 1.
    add (node ("GranularVisual", { { "authorExplicitGranularVisual", true },
                                   { "templateGranularVisual", true },
                                   { "parentPanelId", "fx" },
                                   { "opacity", 3.0 },
                                   { "x", 20 },
                                   { "y", 30 },
                                   { "w", 120 },
                                   { "h", 60 } }));
    add (node ("GranularVisual", {})); // neither the author's nor an allowed template: skipped
    auto& r = build (400, 300);

    juce::Component panel;
    const auto panelNode = node ("PanelContainer", { { "panelId", "fx" }, { "visible", false } });
    // The panel is registered after the build and starts closed, so the view exists before the
    // panel it names.
    GUIRendererTestAccess::addPanel (r, panel, panelNode);

    // Two nodes and one panel were added, so a count of 2 shows that the bare node wasn't
    // registered.
    ASSERT_EQ (GUIRendererTestAccess::numRegistered (r), 2); // the view and the panel
    auto* view = controlFor<ExportGranularVisualComponent> (0);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (controlFor<ExportGranularVisualComponent> (1), nullptr);
    EXPECT_EQ (view->getComponentID(), "TemplateGranularVisual");
    EXPECT_EQ (view->getParentComponent(), &r);
    EXPECT_TRUE (view->isAlwaysOnTop());
    EXPECT_FLOAT_EQ (view->getAlpha(), 1.0f);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (20, 30, 120, 60));

    // The view was built before its panel was known, so it takes the closed state from this
    // update.
    r.updateGranularVisuals();
    EXPECT_FALSE (view->isVisible()); // its panel is closed

    r.setPanelVisible ("fx", true, nullptr);
    // Opening the panel shows the view with no further update call. The view stays a child of the
    // renderer, so its visibility has to be set and can't come from the panel as its parent.
    EXPECT_TRUE (view->isVisible());
    EXPECT_EQ (view->getParentComponent(), &r);
}
