/*
 * Checks an EQ view that shows the visual EQ state of a processor's active preset and sends edits
 * back as normalised control values. The fixture writes a bundle with one preset and then
 * constructs the processor, because no later call asks it to load the bundle again. Each test puts
 * a view over that processor and compares the view's models and settings with the stored tree.
 * Edits travel from the view through control ids into the preset, raise the processor's change
 * counter, and return to the view through syncFromProcessor.
 */
#include "ExportVisualEQComponent.h"
#include "ShellFixtures.h"

#include "GUI/ControlTestHelpers.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VisualEQState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kavrino::DSP::EQBandParameters;

namespace
{
// The band is always enabled, so tests vary the four numbers alone.
juce::ValueTree exportVisualEQBand (double frequency, double gain, double q, int type = 0)
{
    juce::ValueTree band (IDs::Band);
    band.setProperty (IDs::enabled, true, nullptr);
    band.setProperty ("type", type, nullptr);
    band.setProperty (IDs::frequency, frequency, nullptr);
    band.setProperty (IDs::gain, gain, nullptr);
    band.setProperty (IDs::q, q, nullptr);
    return band;
}

/** A bundle whose only preset holds the given visual EQ state; the processor over it. */
class ExportVisualEQFixture : public testing::Test
{
protected:
    // Nests the state as INSTRUMENT, PRESETS, PRESET, state. The state is attached and not copied,
    // so it has a parent afterwards and should not be handed in twice. An invalid tree gives a
    // preset without any EQ state.
    void makeProcessor (const juce::ValueTree& visualEQState)
    {
        juce::ValueTree instrument ("INSTRUMENT");
        juce::ValueTree presets ("PRESETS");
        juce::ValueTree preset (IDs::PRESET);
        preset.setProperty ("presetName", "EQ", nullptr);
        if (visualEQState.isValid())
            preset.appendChild (visualEQState, nullptr);
        presets.appendChild (preset, nullptr);
        instrument.appendChild (presets, nullptr);
        resources.writeInstrument (instrument);
        processor = std::make_unique<ExportedPluginProcessor>();
    }

    /** A state with the five given bands (band 2 at 250 Hz, +6 dB). */
    static juce::ValueTree fiveBands()
    {
        juce::ValueTree state (IDs::visualEQState);
        juce::ValueTree parametric (IDs::ParametricEQ);
        // The band at index 2 is the one at 250 Hz. Comparing doubles with == works because both
        // sides are the same literal.
        for (const auto f : { 80.0, 150.0, 250.0, 4000.0, 12000.0 })
            parametric.appendChild (exportVisualEQBand (f, f == 250.0 ? 6.0 : 0.0, 0.7), nullptr);
        state.appendChild (parametric, nullptr);
        return state;
    }

    // The views are locals of the test bodies, so they are gone before the processor they refer
    // to.
    void TearDown() override { processor.reset(); }

    // Declared before the processor, so the bundle folder is set up first and outlives it.
    ShellFixtures::ScopedResources resources{ "visual-eq-bundle" };
    // Null until makeProcessor runs or a test constructs one itself.
    std::unique_ptr<ExportedPluginProcessor> processor;
};

EQBandParameters exportVisualEQParameters (bool enabled, int type, float frequency, float gain, float q)
{
    EQBandParameters p;
    p.enabled = enabled;
    p.type = type;
    p.frequency = frequency;
    p.gain = gain;
    p.q = q;
    return p;
}
} // namespace

//==============================================================================
TEST (ExportVisualEQComponentIds, BandFieldsAreNormalisedAndLimited)
{
    // Values that are not finite cannot simply be clamped. The cases expect the bottom of the
    // range for them, so an infinite q gives 0 although a q of 50 gives 1.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* field;
        EQBandParameters band;
        float expected;
    };
    // Frequency and q are logarithmic over 20 to 20000 Hz and 0.1 to 20: 1000 Hz gives
    // log(1000/20) / log(20000/20), about 0.566, and a q of 1 gives log(1/0.1) / log(20/0.1),
    // about 0.435. Gain is linear over -24 to 24 dB, so 0 dB is 0.5. The type is divided by 7.
    const Case cases[] = {
        { "frequency", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 1.0f),
          std::log (50.0f) / std::log (1000.0f) },
        { "frequency", exportVisualEQParameters (true, 0, 5.0f, 0.0f, 1.0f), 0.0f },
        { "frequency", exportVisualEQParameters (true, 0, 30000.0f, 0.0f, 1.0f), 1.0f },
        { "frequency", exportVisualEQParameters (true, 0, nan, 0.0f, 1.0f), 0.0f },
        { "gain", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 1.0f), 0.5f },
        { "gain", exportVisualEQParameters (true, 0, 1000.0f, -30.0f, 1.0f), 0.0f },
        { "gain", exportVisualEQParameters (true, 0, 1000.0f, 40.0f, 1.0f), 1.0f },
        { "q", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 1.0f),
          std::log (10.0f) / std::log (200.0f) },
        { "q", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 0.0f), 0.0f },
        { "q", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, inf), 0.0f },
        { "q", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 50.0f), 1.0f },
        { "type", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 1.0f), 0.0f },
        { "type", exportVisualEQParameters (true, 5, 1000.0f, 0.0f, 1.0f), 5.0f / 7.0f },
        { "enabled", exportVisualEQParameters (true, 0, 1000.0f, 0.0f, 1.0f), 1.0f },
        { "enabled", exportVisualEQParameters (false, 0, 1000.0f, 0.0f, 1.0f), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ExportVisualEQComponent::normaliseBandField (c.field, c.band), c.expected, 1.0e-5f)
            << c.field << " " << c.band.frequency << " " << c.band.gain << " " << c.band.q;

    // The band index in the id counts from 0. The drag test reads the processor's values under ids
    // of this form.
    EXPECT_EQ (ExportVisualEQComponent::bandControlId (2, "frequency"), "veq:band:2:frequency");
}

// The view must work without a preset. The expected values are taken from getVisualEQState on an
// empty PRESET and not written out, so the test follows any change of the defaults.
TEST_F (ExportVisualEQFixture, WithoutAnActivePresetTheDefaultStateOfAnEmptyPresetShows)
{
    processor = std::make_unique<ExportedPluginProcessor>(); // no instrument at all
    // Guards the premise: with an active preset the comparisons below would test something else.
    ASSERT_FALSE (processor->getActivePresetState().isValid());

    ExportVisualEQComponent eq (*processor, juce::ValueTree (IDs::VisualEQ));

    const auto defaults = getVisualEQState (juce::ValueTree (IDs::PRESET));
    const auto parametric = defaults.getChildWithName (IDs::ParametricEQ);
    // Must stop the test on a mismatch, as the loop uses the tree's child count to index the
    // model.
    ASSERT_EQ (eq.getParametricModel().getNumBands(), parametric.getNumChildren());
    for (int i = 0; i < parametric.getNumChildren(); ++i)
        EXPECT_FLOAT_EQ (eq.getParametricModel().getBand (i).parameters.frequency,
                         (float) parametric.getChild (i).getProperty (IDs::frequency));

    EXPECT_EQ (eq.getSettings().displayMode, (int) defaults.getProperty (IDs::displayMode));
    EXPECT_EQ (eq.getSettings().showSpectrum, (bool) defaults.getProperty (IDs::showSpectrum));
    // The display draws from pointers, and these must point at the view's own models and not at
    // copies.
    EXPECT_EQ (eq.bands, &eq.getParametricModel());
    EXPECT_EQ (eq.graphicBands, &eq.getGraphicModel());
    // The view starts level with the processor's change counter, so its construction counts as the
    // first sync.
    EXPECT_EQ (eq.getSeenRevision(), processor->getStateChangeCounter());
    // No size has been set yet, and there is still one handle for each band.
    EXPECT_EQ ((int) eq.getHandles().size(), parametric.getNumChildren());
}

// Both stored bands lie outside the range on each side: 5 Hz, 40 dB and q 0 become 20 Hz, 24 dB
// and 0.1, while 30000 Hz, -40 dB and q 50 become 20000 Hz, -24 dB and 20. The type passes through
// unchanged.
TEST_F (ExportVisualEQFixture, StoredBandsAreLimitedToWhatTheDisplayShows)
{
    juce::ValueTree state (IDs::visualEQState);
    juce::ValueTree parametric (IDs::ParametricEQ);
    parametric.appendChild (exportVisualEQBand (5.0, 40.0, 0.0, 3), nullptr);
    parametric.appendChild (exportVisualEQBand (30000.0, -40.0, 50.0), nullptr);
    state.appendChild (parametric, nullptr);
    juce::ValueTree graphic (IDs::GraphicEQ);
    graphic.setProperty (IDs::preset, 1, nullptr);
    graphic.setProperty ("gain0", 3.0, nullptr);
    state.appendChild (graphic, nullptr);
    makeProcessor (state);

    ExportVisualEQComponent eq (*processor, juce::ValueTree (IDs::VisualEQ));
    const auto& model = eq.getParametricModel();

    // At least two, because the test does not fix how many bands the model holds beyond the stored
    // ones.
    ASSERT_GE (model.getNumBands(), 2);
    const auto low = model.getBand (0).parameters, high = model.getBand (1).parameters;
    EXPECT_FLOAT_EQ (low.frequency, 20.0f);
    EXPECT_FLOAT_EQ (low.gain, 24.0f);
    EXPECT_FLOAT_EQ (low.q, 0.1f);
    EXPECT_EQ (low.type, 3);
    EXPECT_FLOAT_EQ (high.frequency, 20000.0f);
    EXPECT_FLOAT_EQ (high.gain, -24.0f);
    EXPECT_FLOAT_EQ (high.q, 20.0f);

    // The state stores a gain for the first graphic band alone, yet with preset 1 the model has 15
    // bands.
    EXPECT_EQ (eq.getGraphicModel().getNumBands(), 15);
    EXPECT_FLOAT_EQ (eq.getGraphicModel().getBandValues()[0].gain, 3.0f);
}

// The lookup runs from the node to the state, then to the state's VisualOptions child, and last to
// the display's own default. Here showSpectrum is decided by the node, gridColor and glowIntensity
// by the state, and animationSpeed and nodeColor by VisualOptions.
TEST_F (ExportVisualEQFixture, EachOptionComesFromTheNodeElseTheStateElseItsVisualOptions)
{
    juce::ValueTree state (IDs::visualEQState);
    state.setProperty (IDs::showSpectrum, false, nullptr);
    state.setProperty (IDs::curveColor, "ff112233", nullptr);
    state.setProperty (IDs::gridColor, "ff445566", nullptr);
    state.setProperty (IDs::glowIntensity, 0.2, nullptr);
    juce::ValueTree options (IDs::VisualOptions);
    options.setProperty (IDs::enableGradient, false, nullptr);
    options.setProperty (IDs::animationSpeed, 2.5, nullptr);
    options.setProperty (IDs::glowIntensity, 0.9, nullptr); // the state's own value wins
    options.setProperty (IDs::nodeColor, "ff010203", nullptr);
    state.appendChild (options, nullptr);
    makeProcessor (state);

    juce::ValueTree node (IDs::VisualEQ);
    node.setProperty (IDs::showSpectrum, true, nullptr);
    node.setProperty (IDs::curveColor, "", nullptr); // empty: the display's own colour stays
    node.setProperty (IDs::displayMode, 7, nullptr);

    // An untouched settings object supplies the defaults, so their values need not be repeated
    // here.
    const Kavrino::GUI::VisualEQDisplaySettings fresh;
    ExportVisualEQComponent eq (*processor, node);
    const auto& s = eq.getSettings();

    EXPECT_TRUE (s.showSpectrum);
    // The node's curveColor ends the lookup, so the state's ff112233 is not used either.
    EXPECT_EQ (s.curveColour, fresh.curveColour);
    EXPECT_EQ (s.gridColour, juce::Colour (0xff445566));
    // The node asks for 7, which is limited to the highest mode, 2.
    EXPECT_EQ (s.displayMode, 2);
    EXPECT_FLOAT_EQ (s.glowIntensity, 0.2f);
    EXPECT_FALSE (s.enableGradient);
    EXPECT_FLOAT_EQ (s.animationSpeed, 2.5f);
    EXPECT_EQ (s.handleColour, juce::Colour (0xff010203));
    EXPECT_EQ (s.activeHandleColour, fresh.activeHandleColour); // nowhere: kept
    // Not options of the layout: kept as the display had them.
    EXPECT_FLOAT_EQ (s.minFrequency, fresh.minFrequency);
    EXPECT_EQ (s.textColour, fresh.textColour);
}

TEST_F (ExportVisualEQFixture, DraggingBandTwoSendsOnlyItsFrequencyAndGain)
{
    makeProcessor (fiveBands());
    ExportVisualEQComponent eq (*processor, juce::ValueTree (IDs::VisualEQ));
    // Handle positions and the mapping between values and pixels depend on the size, so it is set
    // before any of them is read.
    eq.setSize (400, 200);

    // Taken by value, as the drag and the later sync change the view's bands.
    const auto handle = eq.getHandles()[2];
    const juce::Point<float> start (handle.x, handle.y);
    // The view's own mapping yields the pixel position, so the test does not depend on margins or
    // layout.
    const juce::Point<float> target (eq.frequencyToX (1000.0f), eq.gainToY (0.0f));
    const auto before = processor->getStateChangeCounter();

    // The press on the handle picks the band that the drag then moves; both events carry the press
    // position.
    eq.mouseDown (mouseEvent (eq, start, start));
    eq.mouseDrag (mouseEvent (eq, target, start));

    // One revision per control value sent: two, the frequency and the gain.
    EXPECT_EQ (processor->getStateChangeCounter(), before + 2);
    // The fallback of -1 lies outside 0 to 1, so a value that was never sent cannot pass.
    EXPECT_NEAR (processor->getControlValue ("veq:band:2:frequency", -1.0f),
                 std::log (50.0f) / std::log (1000.0f), 1.0e-3f);
    EXPECT_NEAR (processor->getControlValue ("veq:band:2:frequency", -1.0f), 0.566f, 1.0e-3f);
    EXPECT_NEAR (processor->getControlValue ("veq:band:2:gain", -1.0f), 0.5f, 1.0e-3f);

    // Read from the processor's preset and not from the view, which proves that the edit arrived
    // there.
    const auto band = getVisualEQState (processor->getActivePresetState())
                          .getChildWithName (IDs::ParametricEQ)
                          .getChild (2);
    EXPECT_NEAR ((double) band.getProperty (IDs::frequency), 1000.0, 1.0);
    EXPECT_NEAR ((double) band.getProperty (IDs::gain), 0.0, 0.01);
    EXPECT_NEAR ((double) band.getProperty (IDs::q), 0.7, 1.0e-4); // untouched

    // The raised revision brings the processor's band back into the view.
    eq.syncFromProcessor();
    EXPECT_NEAR (eq.getParametricModel().getBand (2).parameters.frequency, 1000.0f, 1.0f);
    EXPECT_NEAR (eq.getParametricModel().getBand (2).parameters.gain, 0.0f, 0.01f);
}

// The request lies outside the range, at 30000 Hz and -30 dB, so it is limited to 20000 Hz and -24
// dB and sent as 1 and 0. The new band takes index 5, after the five stored ones.
TEST_F (ExportVisualEQFixture, AnAddedBandIsLimitedSentWholeAndSurvivesTheSync)
{
    makeProcessor (fiveBands());
    ExportVisualEQComponent eq (*processor, juce::ValueTree (IDs::VisualEQ));
    eq.setSize (400, 200);
    const auto before = processor->getStateChangeCounter();

    ASSERT_TRUE (eq.onAddBandRequested != nullptr);
    // The point carries the frequency as x and the gain in dB as y.
    eq.onAddBandRequested ({ 30000.0f, -30.0f });

    ASSERT_EQ (eq.getParametricModel().getNumBands(), 6);
    ASSERT_EQ ((int) eq.getHandles().size(), 6);
    // One revision for each of the five fields. All of them must be sent, since the processor has
    // no such band yet.
    EXPECT_EQ (processor->getStateChangeCounter(), before + 5);

    // The request names no type or q, so the new band's own values are expected: type 0 and a q of
    // 1, which normalises to about 0.435.
    const struct
    {
        const char* field;
        float value;
    } sent[] = { { "enabled", 1.0f },
                 { "type", 0.0f },
                 { "q", std::log (10.0f) / std::log (200.0f) },
                 { "frequency", 1.0f },
                 { "gain", 0.0f } };
    for (const auto& s : sent)
        EXPECT_NEAR (processor->getControlValue (ExportVisualEQComponent::bandControlId (5, s.field), -1.0f),
                     s.value, 1.0e-3f)
            << s.field;

    // The sync refills the view from the processor. A band known to the view alone would be lost
    // here.
    eq.syncFromProcessor();
    ASSERT_EQ (eq.getParametricModel().getNumBands(), 6);
    const auto added = eq.getParametricModel().getBand (5).parameters;
    EXPECT_TRUE (added.enabled);
    EXPECT_EQ (added.type, 0);
    EXPECT_NEAR (added.frequency, 20000.0f, 1.0f);
    EXPECT_NEAR (added.gain, -24.0f, 0.01f);
    EXPECT_NEAR (added.q, 1.0f, 1.0e-3f);
    // An existing band keeps its place and value.
    EXPECT_NEAR (eq.getParametricModel().getBand (2).parameters.frequency, 250.0f, 0.1f);
}

// Opening and syncing the view must only read: defaults filled in for display may not find their
// way into the preset.
TEST_F (ExportVisualEQFixture, ShowingTheEQLeavesThePresetAsStored)
{
    auto state = fiveBands();
    state.setProperty (IDs::enabled, true, nullptr); // on, and no visualEQEnabled beside it
    makeProcessor (state);
    // A deep copy is needed, because a second handle to the same node would match after any
    // change.
    const auto before = processor->getActivePresetState().createCopy();

    ExportVisualEQComponent eq (*processor, juce::ValueTree (IDs::VisualEQ));
    eq.syncFromProcessor();

    EXPECT_TRUE (processor->getActivePresetState().isEquivalentTo (before));
    EXPECT_EQ (eq.getParametricModel().getNumBands(), 5);
}
