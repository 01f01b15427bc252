/*
 * Exercises applyVisualEQLinkValue, which takes a link id and a value from 0 to 1 and writes a
 * property of the visual EQ state under a preset. The id picks section, child and property, and
 * the value is spread over that property's range. The tests write through an id and read the tree
 * back, because the return value alone does not tell what changed: a refused id may still have
 * created a section or switched the EQ on. The writer argument matters when a state exists but is
 * incomplete.
 */
#include "Parameters/Identifiers.h"
#include "Parameters/VisualEQState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::ValueTree linkValuePreset() { return juce::ValueTree ("PRESET"); }

juce::ValueTree linkValueSection (const juce::ValueTree& preset, const juce::Identifier& type)
{
    return preset.getChildWithName (IDs::visualEQState).getChildWithName (type);
}

// The EQ has two switches, one on the preset and one on the state node, and counts as on here when
// both are set. A missing property converts to false, so a preset without a state reads as off.
bool linkValueEQOn (const juce::ValueTree& preset)
{
    return (bool) preset[IDs::visualEQEnabled] &&
           (bool) preset.getChildWithName (IDs::visualEQState)[IDs::enabled];
}

// The tree is passed by value, but a juce::ValueTree is a handle to a shared node, so the write
// reaches the caller's preset.
bool applyAuthoring (juce::ValueTree tree, const juce::String& id, float value)
{
    return applyVisualEQLinkValue (tree, id, value, VisualEQLinkWriter::authoring);
}

struct LinkValueCase
{
    const char* id;
    float value;
    juce::Identifier section; // empty: the state node itself
    int child;                // -1: the section node itself
    juce::Identifier property;
    double expected;
};

// clang-format off
const LinkValueCase linkValueCases[] = {
    { "veq:band:0:freq", 0.5f, IDs::ParametricEQ, 0, IDs::frequency, 632.455532 },
    { "veq:band:0:frequency", 0.0f, IDs::ParametricEQ, 0, IDs::frequency, 20.0 },
    { "veq:band:0:freq", 1.0f, IDs::ParametricEQ, 0, IDs::frequency, 20000.0 },
    { "VEQ:BAND:0:TYPE", 0.5f, IDs::ParametricEQ, 0, "type", 4.0 },
    { "veq:band:0:type", 1.0f, IDs::ParametricEQ, 0, IDs::bandType, 7.0 },
    { "veq:band:1:q", 0.0f, IDs::ParametricEQ, 1, IDs::q, 0.1 },
    { "veq:graphic:30", 1.0f, IDs::GraphicEQ, -1, "gain30", 12.0 },
    { "veq:dynamic:threshold", 0.5f, IDs::DynamicEQ, 0, IDs::threshold, -40.0 },
    { "veq:dynamic:1:threshold", 0.25f, IDs::DynamicEQ, 1, IDs::threshold, -60.0 },
    { "veq:dynamic:1:range", 0.5f, IDs::DynamicEQ, 1, IDs::maxGain, 12.0 },
    { "veq:mb:x2", 0.0f, IDs::MultibandDynamics, 1, IDs::crossoverFreq, 40.0 },
    { "veq:mb:xover:1", 1.0f, IDs::MultibandDynamics, 1, IDs::crossoverFreq, 18000.0 },
    { "veq:mb:xover:9", 0.0f, IDs::MultibandDynamics, 2, IDs::crossoverFreq, 40.0 },
    { "veq:multiband:numbands", 1.0f, IDs::MultibandDynamics, -1, IDs::numBands, 4.0 },
    { "veq:mb:band:7:knee", 0.5f, IDs::MultibandDynamics, 6, IDs::knee, 12.0 }, // the fourth Band child
    { "veq:transient:attacktime", 1.0f, IDs::TransientShaper, -1, IDs::attackTime, 100.0 },
    { "veq_spectrum_opacity", 0.3f, {}, -1, IDs::spectrumOpacity, 0.3 },
    { "veq_band_2_Q", 1.0f, IDs::ParametricEQ, 2, IDs::q, 20.0 },
    { "veq:display", 0.75f, {}, -1, IDs::displayMode, 2.0 },
};
// clang-format on
} // namespace

TEST (VisualEQLinkValueTest, IdsWriteTheirPropertyInItsUnits)
{
    for (const auto& c : linkValueCases)
    {
        SCOPED_TRACE (c.id);
        // Each row starts without a state, so the write also has to create the section and child
        // it lands in.
        auto preset = linkValuePreset();
        ASSERT_TRUE (applyAuthoring (preset, c.id, c.value));
        EXPECT_TRUE (linkValueEQOn (preset));

        auto node = preset.getChildWithName (IDs::visualEQState);

        // A default-constructed identifier is not valid, which leaves node at the state itself.
        if (c.section.isValid())
            node = node.getChildWithName (c.section);

        if (c.child >= 0)
            node = node.getChild (c.child);

        // A missing property would convert to 0 below, so its presence is tested first.
        ASSERT_TRUE (node.hasProperty (c.property));
        // The value comes in as a float, so the tolerance grows with the result: about 0.2 at
        // 20000, and still 0.00001 near zero.
        EXPECT_NEAR ((double) node[c.property], c.expected, std::abs (c.expected) * 1.0e-5 + 1.0e-5);
    }
}

TEST (VisualEQLinkValueTest, StoredTypesFollowTheirRows)
{
    auto preset = linkValuePreset();
    ASSERT_TRUE (applyAuthoring (preset, "veq:band:0:type", 0.5f));
    ASSERT_TRUE (applyAuthoring (preset, "veq:band:0:gain", 0.5f));
    ASSERT_TRUE (applyAuthoring (preset, "veq:spectrum", 0.6f));

    const auto band = linkValueSection (preset, IDs::ParametricEQ).getChild (0);
    // A cast would hide the stored type, so the var itself is asked. The single type id fills both
    // "type" and bandType.
    EXPECT_TRUE (band["type"].isInt());
    EXPECT_TRUE (band[IDs::bandType].isInt());
    EXPECT_TRUE (band[IDs::gain].isDouble());
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState)[IDs::showSpectrum].isBool());
}

TEST (VisualEQLinkValueTest, AnExistingStateIsTakenAsItStands)
{
    // A state whose parametric section holds two bands: the program's writer appends exactly the
    // two needed for band 3; the shell's completes the state (five bands) first.
    const auto makeTwoBandPreset = []
    {
        auto preset = linkValuePreset();
        juce::ValueTree state (IDs::visualEQState);
        juce::ValueTree parametric (IDs::ParametricEQ);
        parametric.appendChild (juce::ValueTree (IDs::Band), nullptr);
        parametric.appendChild (juce::ValueTree (IDs::Band), nullptr);
        state.appendChild (parametric, nullptr);
        preset.appendChild (state, nullptr);
        return preset;
    };

    // Band 3 needs four children, so indices 2 and 3 are added. The new band carries nothing but
    // the written gain, -24 + 0.25 * 48 = -12, and no other section appears.
    auto authoring = makeTwoBandPreset();
    ASSERT_TRUE (applyAuthoring (authoring, "veq:band:3:gain", 0.25f));
    const auto parametric = linkValueSection (authoring, IDs::ParametricEQ);
    ASSERT_EQ (parametric.getNumChildren(), 4);
    EXPECT_DOUBLE_EQ ((double) parametric.getChild (3)[IDs::gain], -12.0);
    EXPECT_EQ (parametric.getChild (3).getNumProperties(), 1);
    EXPECT_EQ (authoring.getChildWithName (IDs::visualEQState).getNumChildren(), 1);

    auto shell = makeTwoBandPreset();
    ASSERT_TRUE (applyVisualEQLinkValue (shell, "veq:band:3:gain", 0.25f, VisualEQLinkWriter::shell));
    EXPECT_EQ (linkValueSection (shell, IDs::ParametricEQ).getNumChildren(), 5);
    EXPECT_EQ (shell.getChildWithName (IDs::visualEQState).getNumChildren(), 5);

    // Sections the state lacks are created empty, so multiband crossovers are missing there.
    auto sparse = makeTwoBandPreset();
    // The write fails after it has changed the tree: the empty section stays, and so do both
    // switches.
    EXPECT_FALSE (applyAuthoring (sparse, "veq:mb:x1", 0.5f));
    const auto multiband = linkValueSection (sparse, IDs::MultibandDynamics);
    ASSERT_TRUE (multiband.isValid());
    EXPECT_EQ (multiband.getNumChildren(), 0);
    EXPECT_TRUE (linkValueEQOn (sparse));
}

TEST (VisualEQLinkValueTest, GraphicGainsAndTheirText)
{
    auto preset = linkValuePreset();
    // The gain becomes -12 + 0.75 * 24 = 6, and the gains text is renewed along with it.
    ASSERT_TRUE (applyAuthoring (preset, "veq:graphic:3", 0.75f));
    const auto graphic = linkValueSection (preset, IDs::GraphicEQ);
    EXPECT_EQ (graphic[IDs::gains].toString(), "0.00,0.00,0.00,6.00,0.00,0.00,0.00,0.00,0.00,0.00");

    // Gain indices run from 0 to 30. Unlike a negative band index, -1 is refused and not raised to
    // 0.
    EXPECT_FALSE (applyAuthoring (preset, "veq:graphic:31", 1.0f));
    EXPECT_FALSE (applyAuthoring (preset, "veq:graphic:-1", 1.0f));
    EXPECT_FALSE (graphic.hasProperty ("gain31"));

    ASSERT_TRUE (applyAuthoring (preset, "veq:graphic:preset", 1.0f));
    EXPECT_EQ ((int) graphic[IDs::preset], 2);
}

TEST (VisualEQLinkValueTest, SwitchesAndTheirOrder)
{
    auto preset = linkValuePreset();
    ASSERT_TRUE (applyAuthoring (preset, "veq:transient:on", 0.0f));
    EXPECT_FALSE ((bool) linkValueSection (preset, IDs::TransientShaper)[IDs::enabled]);
    EXPECT_TRUE (linkValueEQOn (preset));

    // For this id the value decides both switches, whereas the write above turned the EQ on
    // although its value was 0. Leaving the EQ off here also proves that the next, failing write
    // is what turns it on.
    ASSERT_TRUE (applyAuthoring (preset, "veq:on", 0.0f));
    EXPECT_FALSE ((bool) preset[IDs::visualEQEnabled]);
    EXPECT_FALSE ((bool) preset.getChildWithName (IDs::visualEQState)[IDs::enabled]);

    // A key no row knows names nothing, but has switched the EQ on.
    EXPECT_FALSE (applyAuthoring (preset, "veq:nothing", 1.0f));
    EXPECT_TRUE (linkValueEQOn (preset));

    for (const auto* id :
         { "veq:dynamic:gain", "veq:transient:wet", "veq:band:1:colour", "veq:band:2", "veq:mb" })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (applyAuthoring (preset, id, 0.5f));
    }
}

TEST (VisualEQLinkValueTest, BarePrefixesAndForeignIdsWriteNothing)
{
    // None of these ids yields a key, so they are refused before the EQ is switched on. That is
    // the difference from "veq:nothing" above, whose key is unknown but present.
    for (const auto* id : { "veq:", "veq_", "VEQ:", "veq:  : ", "eq:on", "veq_unknown_thing" })
    {
        SCOPED_TRACE (id);
        auto preset = linkValuePreset();
        EXPECT_FALSE (applyAuthoring (preset, id, 1.0f));
        EXPECT_EQ (preset.getNumChildren(), 0);
        EXPECT_EQ (preset.getNumProperties(), 0);
    }

    EXPECT_FALSE (applyAuthoring ({}, "veq:on", 1.0f));
}

TEST (VisualEQLinkValueTest, BandsPastTheLimitCreateNothing)
{
    for (const auto writer : { VisualEQLinkWriter::authoring, VisualEQLinkWriter::shell })
    {
        // Band indices end at 255. 4294967296 is 2^32 and would wrap to 0 in 32 bits, and the
        // longest index does not fit 64 bits; neither may land on a low band.
        for (const auto* id : { "veq:band:256:gain", "veq:band:2000000000:gain", "veq:band:4294967296:gain",
                                "veq:dynamic:256:q", "veq:dynamic:99999999999999999999999:q" })
        {
            SCOPED_TRACE (id);
            auto preset = linkValuePreset();
            // Completing the state first gives both writers the same start of five parametric
            // bands and one dynamic band, so an added child would show.
            getVisualEQState (preset);
            EXPECT_FALSE (applyVisualEQLinkValue (preset, id, 1.0f, writer));
            EXPECT_EQ (linkValueSection (preset, IDs::ParametricEQ).getNumChildren(), 5);
            EXPECT_EQ (linkValueSection (preset, IDs::DynamicEQ).getNumChildren(), 1);
        }

        auto preset = linkValuePreset();
        ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:255:gain", 1.0f, writer));
        EXPECT_EQ (linkValueSection (preset, IDs::ParametricEQ).getNumChildren(), 256);
        ASSERT_TRUE (applyVisualEQLinkValue (preset, "veq:band:-3:gain", 0.0f, writer));
        EXPECT_DOUBLE_EQ ((double) linkValueSection (preset, IDs::ParametricEQ).getChild (0)[IDs::gain],
                          -24.0);
    }
}

TEST (VisualEQLinkValueTest, NonFiniteValuesGiveTheBottomOfTheRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto preset = linkValuePreset();

    // NaN has to end at the bottom of each range and not in the tree. A fresh state holds gain 0,
    // frequency 250, opacity 0.5 and three multiband bands, so the values expected below for these
    // cannot be leftover defaults.
    ASSERT_TRUE (applyAuthoring (preset, "veq:band:1:gain", nan));
    ASSERT_TRUE (applyAuthoring (preset, "veq:band:1:freq", nan));
    ASSERT_TRUE (applyAuthoring (preset, "veq:opacity", nan));
    ASSERT_TRUE (applyAuthoring (preset, "veq:band:1:on", nan));
    ASSERT_TRUE (applyAuthoring (preset, "veq:mb:bands", nan));

    const auto band = linkValueSection (preset, IDs::ParametricEQ).getChild (1);
    EXPECT_DOUBLE_EQ ((double) band[IDs::gain], -24.0);
    EXPECT_DOUBLE_EQ ((double) band[IDs::frequency], 20.0);
    EXPECT_FALSE ((bool) band[IDs::enabled]);
    EXPECT_DOUBLE_EQ ((double) preset.getChildWithName (IDs::visualEQState)[IDs::spectrumOpacity], 0.0);
    EXPECT_EQ ((int) linkValueSection (preset, IDs::MultibandDynamics)[IDs::numBands], 1);
}
