/*
 * Tests updateGranularVisualNodes, which carries values from a preset tree into the nodes of a GUI
 * tree. Both trees are built in memory, the function runs on them, and the properties it wrote or
 * left alone are read back. The first test covers what each kind of node receives through its link
 * and at which depth; the second covers a GranularVisual node when the source holds nothing for
 * it. No undo manager is passed while the trees are built.
 */
#include "GUI/GranularVisualNodes.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
// Returns the handle of the appended child. A ValueTree shares its data between handles, so what a
// test sets on the result later is also set in the tree under gui. With nullptr the node gets no
// linkID property at all.
juce::ValueTree granularNodesChild (juce::ValueTree parent, const juce::Identifier& type, const char* linkID)
{
    juce::ValueTree child (type);

    if (linkID != nullptr)
        child.setProperty (IDs::linkID, linkID, nullptr);

    parent.appendChild (child, nullptr);
    return child;
}
} // namespace

TEST (GranularVisualNodes, ReachNodesUnderContainersAndFollowTheLinkedValues)
{
    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty (IDs::granularMix, 20.0, nullptr);
    preset.setProperty (IDs::granularSizeMs, 300.0, nullptr);
    preset.setProperty (IDs::granularFreeze, 50.0, nullptr);
    preset.setProperty (IDs::granularDirection, 1.0, nullptr);
    preset.setProperty (IDs::granularSpray, 80.0, nullptr);

    juce::ValueTree gui (IDs::GUI);
    auto panel = granularNodesChild (gui, "PANEL", nullptr);
    auto tab = granularNodesChild (panel, "TAB", nullptr);
    auto granular = granularNodesChild (tab, IDs::GranularVisual, "granularMix");
    granular.setProperty (IDs::granularTexture, 10.0, nullptr); // the source has none: kept
    auto halfButton = granularNodesChild (gui, IDs::BUTTON, "granularFreeze");
    auto onButton = granularNodesChild (panel, IDs::BUTTON, "granularSpray");
    auto knob = granularNodesChild (tab, IDs::KNOB, "granularMix");
    // No parameter goes by this id, so the 0.3 set next has to survive the update.
    auto unknown = granularNodesChild (gui, IDs::KNOB, "noSuchParameter");
    unknown.setProperty (IDs::componentValue, 0.3, nullptr);
    auto unlinked = granularNodesChild (gui, IDs::KNOB, nullptr);

    updateGranularVisualNodes (gui, preset);

    struct Expected
    {
        const juce::Identifier& property;
        double value;
    };

    // Three sources meet here: the preset (mix, size, freeze, direction), the node itself
    // (texture) and the defaults for motion rate and depth, which neither tree holds. The linked
    // mix of 20 also arrives as componentValue 0.2.
    const Expected granularValues[] = {
        { IDs::granularMix, 20.0 },         { IDs::granularSizeMs, 300.0 },
        { IDs::granularTexture, 10.0 },     { IDs::granularFreeze, 50.0 },
        { IDs::granularDirection, 1.0 },    { IDs::granularMotionRate, 0.65 },
        { IDs::granularMotionDepth, 32.0 }, { IDs::componentValue, 0.2 },
    };

    for (const auto& e : granularValues)
        EXPECT_NEAR ((double) granular[e.property], e.value, 1.0e-6) << e.property.toString();

    EXPECT_FALSE (granular.hasProperty (IDs::granularSpray)); // only the seven it shows

    // A button gets the scaled value and a toggle state that needs more than one half: 50 becomes
    // 0.5 and stays off, 80 becomes 0.8 and is on.
    EXPECT_NEAR ((double) halfButton[IDs::componentValue], 0.5, 1.0e-6);
    EXPECT_FALSE ((bool) halfButton[IDs::toggleState]);
    // A missing property reads as false too, so this proves that the state was written.
    ASSERT_TRUE (halfButton.hasProperty (IDs::toggleState));
    EXPECT_NEAR ((double) onButton[IDs::componentValue], 0.8, 1.0e-6);
    EXPECT_TRUE ((bool) onButton[IDs::toggleState]);

    EXPECT_NEAR ((double) knob[IDs::componentValue], 0.2, 1.0e-6);
    EXPECT_FALSE (knob.hasProperty (IDs::toggleState));
    EXPECT_DOUBLE_EQ ((double) unknown[IDs::componentValue], 0.3);
    // Without a linkID a knob gains nothing, not even a zero componentValue.
    EXPECT_EQ (unlinked.getNumProperties(), 0);
    EXPECT_FALSE (panel.hasProperty (IDs::componentValue));
}

TEST (GranularVisualNodes, FallBackToTheNodesOwnValuesThenToDefaults)
{
    juce::ValueTree gui (IDs::GUI);
    auto bare = granularNodesChild (gui, IDs::GranularVisual, nullptr);
    auto own = granularNodesChild (gui, IDs::GranularVisual, nullptr);
    own.setProperty (IDs::granularMix, 11.0, nullptr);
    own.setProperty (IDs::granularDirection, 3.0, nullptr);

    struct Case
    {
        const char* what;
        juce::ValueTree source;
    };

    const Case sources[] = { { "no source", {} },
                             { "a preset without granular values", juce::ValueTree (IDs::PRESET) } };

    // Both rounds use the same gui, so the second one starts from whatever the first wrote and
    // must still give the same numbers.
    for (const auto& c : sources)
    {
        SCOPED_TRACE (c.what);
        updateGranularVisualNodes (gui, c.source);

        const std::pair<const juce::Identifier&, double> defaults[] = {
            { IDs::granularMix, 58.0 },         { IDs::granularSizeMs, 142.0 },
            { IDs::granularTexture, 74.0 },     { IDs::granularFreeze, 0.0 },
            { IDs::granularDirection, 2.0 },    { IDs::granularMotionRate, 0.65 },
            { IDs::granularMotionDepth, 32.0 },
        };

        for (const auto& [property, value] : defaults)
        {
            EXPECT_DOUBLE_EQ ((double) bare[property], value) << property.toString();
            // The node called own keeps the two values it was given, 11 and 3; its other five fall
            // back to the defaults just as in bare.
            const auto mine = property == IDs::granularMix         ? 11.0
                              : property == IDs::granularDirection ? 3.0
                                                                   : value;
            EXPECT_DOUBLE_EQ ((double) own[property], mine) << property.toString();
        }
    }
}
