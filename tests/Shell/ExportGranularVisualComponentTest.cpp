/*
 * Checks how the granular view turns node properties and control answers into the values it shows.
 * The first three tests call the static read functions with a fake control reader, and their
 * tables fix two results per row: the default the function hands to the reader, derived from the
 * node, and the value it makes of the reader's answer. The last test builds a real processor and
 * view, so the same conversions run from control values to the view's state. That state is
 * refreshed by syncFromProcessor, which has to run before a later control change can be seen.
 */
#include "ExportGranularVisualComponent.h"
#include "ShellFixtures.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
/** Answers every question with one value and remembers what was asked. */
struct GranularAnswer
{
    explicit GranularAnswer (float a, bool e = false)
        : answer (a)
        , echo (e)
    {
    }

    float answer = 0.0f;
    bool echo = false; // answer with the default asked with
    juce::String askedId;
    // Starts outside 0..1, where the expected defaults lie, so a read function that skips the
    // reader fails the check on the default.
    float askedDefault = -1.0f;

    // The returned function writes into this object through the captured pointer, so the object
    // must outlive it. A second question overwrites the first; the tests therefore build a new
    // GranularAnswer for each case.
    ExportGranularVisualComponent::ControlReader reader()
    {
        return [this] (const juce::String& id, float fallback)
        {
            askedId = id;
            askedDefault = fallback;
            return echo ? fallback : answer;
        };
    }
};

juce::ValueTree granularNode (const juce::Identifier& property, const juce::var& value)
{
    juce::ValueTree node ("GranularVisual");
    // A void value leaves the property absent, which is how a table row asks for the node default
    // instead of a stored value.
    if (! value.isVoid())
        node.setProperty (property, value, nullptr);
    return node;
}
} // namespace

TEST (ExportGranularVisualComponentSettings, PercentSettingsAskWithAFractionAndShowPercent)
{
    struct Case
    {
        juce::var nodeValue;
        float nodeDefault;
        float answer;
        float expectedDefault, expectedShown;
    };
    // A node value above 1 counts as percent and one within 0..1 as a fraction: 80 asks with 0.8,
    // 0.3 with 0.3, and 250 is held at 1. The answer is read the same way: 0.25 shows 25, 37 is
    // already percent, and 150 is held at 100. Without a node value the default 54 asks with 0.54.
    const Case cases[] = {
        { 80, 54.0f, 0.8f, 0.8f, 80.0f },    { 80, 54.0f, 0.25f, 0.8f, 25.0f },
        { 80, 54.0f, 37.0f, 0.8f, 37.0f },   { {}, 54.0f, 1.0f, 0.54f, 100.0f },
        { 0.3, 0.0f, 150.0f, 0.3f, 100.0f }, { -5, 0.0f, -2.0f, 0.0f, 0.0f },
        { 250, 0.0f, 0.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        GranularAnswer ask (c.answer);
        const auto shown = ExportGranularVisualComponent::readPercentSetting (
            ask.reader(), granularNode (IDs::granularMix, c.nodeValue), IDs::granularMix, c.nodeDefault);
        EXPECT_EQ (ask.askedId, "granularMix");
        EXPECT_NEAR (ask.askedDefault, c.expectedDefault, 1.0e-6f)
            << c.nodeValue.toString() << " " << c.answer;
        EXPECT_NEAR (shown, c.expectedShown, 1.0e-4f) << c.nodeValue.toString() << " " << c.answer;
    }
}

TEST (ExportGranularVisualComponentSettings, RangeSettingsMapOntoTheirUnits)
{
    struct Case
    {
        const char* property;
        float minimum, maximum, nodeDefault;
        juce::var nodeValue;
        float answer;
        float expectedDefault, expectedShown;
    };
    // The default asked with is (value - minimum) / (maximum - minimum), so 120 ms gives 112 /
    // 632. An answer within 0..1 is mapped back, 8 + 0.5 * 632 = 324, while a larger one is taken
    // in the setting's own unit and limited: 100 stays 100 ms and 1000 becomes 640.
    const Case cases[] = {
        // Grain size 8..640 ms: a node value in ms, or already normalised, since its default is not.
        { "granularSizeMs", 8.0f, 640.0f, 120.0f, {}, 0.5f, 112.0f / 632.0f, 324.0f },
        { "granularSizeMs", 8.0f, 640.0f, 120.0f, 0.5, 0.5f, 0.5f, 324.0f },
        { "granularSizeMs", 8.0f, 640.0f, 120.0f, 2000, 1000.0f, 1.0f, 640.0f },
        { "granularSizeMs", 8.0f, 640.0f, 120.0f, 200, 100.0f, 192.0f / 632.0f, 100.0f },
        // Pitch -24..24: its default lies within 0..1, so a node value of 0.5 is semitones.
        { "granularPitch", -24.0f, 24.0f, 0.0f, 12, 0.75f, 0.75f, 12.0f },
        { "granularPitch", -24.0f, 24.0f, 0.0f, 0.5, 0.0f, 24.5f / 48.0f, -24.0f },
        { "granularMotionRate", 0.0f, 12.0f, 0.35f, {}, 0.5f, 0.35f / 12.0f, 6.0f },
        // An empty range asks with 0.
        { "granularMotionRate", 5.0f, 5.0f, 0.35f, 3, 0.5f, 0.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        GranularAnswer ask (c.answer);
        const juce::Identifier property (c.property);
        const auto shown = ExportGranularVisualComponent::readRangeSetting (
            ask.reader(), granularNode (property, c.nodeValue), property, c.minimum, c.maximum,
            c.nodeDefault);
        EXPECT_EQ (ask.askedId, c.property);
        EXPECT_NEAR (ask.askedDefault, c.expectedDefault, 1.0e-6f)
            << c.property << " " << c.nodeValue.toString();
        EXPECT_NEAR (shown, c.expectedShown, 1.0e-4f) << c.property << " " << c.nodeValue.toString();
    }
}

TEST (ExportGranularVisualComponentSettings, DirectionIsAskedAsAThirdAndShownAsAWholeNumber)
{
    struct Case
    {
        juce::var nodeValue;
        bool echo;
        float answer;
        float expectedDefault;
        int expectedShown;
    };
    // An answer within 0..1 is multiplied by 3 and rounded: 0.5 gives 1.5 and shows 2, 0.1 gives
    // 0.3 and shows 0. A larger answer is a whole number held at 3. In the node, 2 asks with 2/3,
    // but 1 counts as already normalised and asks with 1, not 1/3.
    const Case cases[] = {
        { 2, true, 0.0f, 2.0f / 3.0f, 2 }, { {}, true, 0.0f, 0.0f, 0 }, { 0.5, false, 0.5f, 0.5f, 2 },
        { 9, false, 3.0f, 1.0f, 3 },       { 1, false, 7.0f, 1.0f, 3 }, { -1, false, -0.5f, 0.0f, 0 },
        { 1, false, 0.1f, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        GranularAnswer ask (c.answer, c.echo);
        const auto shown = ExportGranularVisualComponent::readDirectionSetting (
            ask.reader(), granularNode (IDs::granularDirection, c.nodeValue));
        EXPECT_EQ (ask.askedId, "granularDirection");
        EXPECT_NEAR (ask.askedDefault, c.expectedDefault, 1.0e-6f) << c.nodeValue.toString();
        EXPECT_EQ (shown, c.expectedShown) << c.nodeValue.toString() << " " << c.answer;
    }
}

TEST (ExportGranularVisualComponent, ShowsTheProcessorsGranularSettingsInTheNodesColours)
{
    // Declared before the processor and the view, so it is destroyed after both of them.
    ShellFixtures::ScopedResources resources ("granular-bundle");
    ExportedPluginProcessor processor;
    processor.setControlValue ("granularMix", 0.8f);
    processor.setControlValue ("granularDirection", 1.0f);
    processor.setControlValue ("granularSizeMs", 0.5f);
    processor.setControlValue ("granularPitch", 0.75f);

    juce::ValueTree node ("GranularVisual");
    node.setProperty (IDs::primaryColour, "", nullptr);
    ExportGranularVisualComponent view (processor, node);

    EXPECT_EQ (view.getName(), "GranularVisual");
    // Both start as true, the opposite of what is expected, so the checks fail if the call leaves
    // them untouched.
    bool self = true, children = true;
    view.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (view.getPrimaryColour(), juce::Colour (0x00000000));
    // The node has no secondary colour, so this is the view's own default.
    EXPECT_EQ (view.getSecondaryColour(), juce::Colour (0xffff4dff));

    const auto& s = view.getState();
    // These follow the conversions above: 0.8 is 80 percent, 1 * 3 is direction 3, 8 + 0.5 * 632
    // is 324 ms and -24 + 0.75 * 48 is 12 semitones.
    EXPECT_NEAR (s.mix, 80.0f, 0.01f);
    EXPECT_EQ (s.direction, 3);
    EXPECT_NEAR (s.grainSizeMs, 324.0f, 0.1f);
    EXPECT_NEAR (s.pitch, 12.0f, 0.01f);

    // An assertion rather than an expectation, because the next check calls the function and an
    // empty one would throw.
    ASSERT_TRUE (view.getLevelSource() != nullptr);
    EXPECT_FLOAT_EQ (view.getLevelSource()(), juce::jmax (processor.getOutputMeterLevel ("L Out"),
                                                          processor.getOutputMeterLevel ("R Out")));

    // A later change reaches the view on its next synchronisation.
    processor.setControlValue ("granularMix", 0.25f);
    view.syncFromProcessor();
    EXPECT_NEAR (view.getState().mix, 25.0f, 0.01f);
}
