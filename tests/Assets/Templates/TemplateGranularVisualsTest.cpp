/*
 * Tests how granular displays in a project tree are pruned, marked as coming from a template, and
 * given the values of the selected preset. Each test builds a small ValueTree by hand, runs one
 * function that changes it in place, and then reads the same nodes again. That works because a
 * ValueTree is a handle to shared data, so a handle kept from the building stage sees later
 * changes. Two properties steer the rules: one for displays the author placed and one for those a
 * template brought.
 */
#include "Assets/TemplateGranularVisuals.h"
#include "Export/GranularVisualPruning.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
// Appends a named node and returns a handle to it, so calls can be nested and the node checked
// later. The parent may be passed by value because the copy refers to the same tree. A flag that
// is false leaves its property out instead of storing false.
juce::ValueTree granularChild (juce::ValueTree parent, const juce::Identifier& type, const char* name,
                               bool authored = false, bool fromTemplate = false)
{
    juce::ValueTree node (type);
    node.setProperty (IDs::name, name, nullptr);

    if (authored)
        node.setProperty (IDs::authorExplicitGranularVisual, true, nullptr);

    if (fromTemplate)
        node.setProperty (IDs::templateGranularVisual, true, nullptr);

    parent.appendChild (node, nullptr);
    return node;
}

// Displays of every kind at two depths, with the names of the survivors as the result.
juce::ValueTree granularSampleTree()
{
    juce::ValueTree gui (IDs::GUI);
    granularChild (gui, IDs::GranularVisual, "plain");
    granularChild (gui, IDs::GranularVisual, "authored", true);
    auto panel = granularChild (gui, IDs::PanelContainer, "panel");
    granularChild (panel, IDs::GranularVisual, "nestedPlain");
    auto nestedTemplate = granularChild (panel, IDs::GranularVisual, "nestedTemplate", false, true);
    // Carries no flag although its parent does. When nestedTemplate is kept this one must still
    // go, which shows that the walk also enters displays that survive.
    granularChild (nestedTemplate, IDs::GranularVisual, "insideTemplate");
    granularChild (gui, "GranularCloud", "cloud");
    granularChild (gui, IDs::KNOB, "knob");
    return gui;
}

// Lists the names depth first, each parent before its children, so the expected strings fix both
// the survivors and their order. The root's own name is not included.
juce::String granularSurvivors (const juce::ValueTree& tree)
{
    juce::StringArray names;
    // A std::function, because the lambda has to call itself by name.
    std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            names.add (child[IDs::name].toString());
            walk (child);
        }
    };
    walk (tree);
    return names.joinIntoString (" ");
}
} // namespace

// The template rule and the export's rule share one walk but differ on purpose: false here drops
// even the author's own displays, and only the exact GranularVisual type counts.
TEST (TemplateGranularVisualsTest, PruningKeepsWhatEachRuleAllows)
{
    struct Case
    {
        const char* rule;
        std::function<void (juce::ValueTree)> prune;
        const char* survivors;
    };

    const Case cases[] = {
        { "template, false", [] (juce::ValueTree t) { pruneGranularVisualNodes (t, false); },
          "panel cloud knob" },
        { "template, true", [] (juce::ValueTree t) { pruneGranularVisualNodes (t, true); },
          "authored panel nestedTemplate cloud knob" },
        { "export, false", [] (juce::ValueTree t) { pruneGranularVisuals (t, false); },
          "authored panel knob" },
        { "export, true", [] (juce::ValueTree t) { pruneGranularVisuals (t, true); },
          "authored panel nestedTemplate knob" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        // Pruning changes the tree in place, so each rule needs a fresh one.
        auto tree = granularSampleTree();
        c.prune (tree);
        EXPECT_EQ (granularSurvivors (tree), c.survivors);
    }
}

TEST (TemplateGranularVisualsTest, PruningNeverRemovesTheGivenNodeAndSkipsAnInvalidTree)
{
    juce::ValueTree display (IDs::GranularVisual);
    granularChild (display, IDs::GranularVisual, "inner");
    // The root is itself an unmarked display, the very kind that the rule with false removes, yet
    // only what lies below it may go.
    pruneGranularVisualNodes (display, false);
    EXPECT_TRUE (display.isValid());
    EXPECT_EQ (display.getNumChildren(), 0);

    juce::ValueTree invalid;
    pruneGranularVisualNodes (invalid, true);
    EXPECT_FALSE (invalid.isValid());
}

TEST (TemplateGranularVisualsTest, MarkingLeavesTheAuthorsDisplaysAlone)
{
    for (const bool fromTemplate : { true, false })
    {
        SCOPED_TRACE (fromTemplate);
        juce::ValueTree project (IDs::KAVRINO_STATE);
        auto gui = granularChild (project, IDs::GUI, "gui");
        auto plain = granularChild (gui, IDs::GranularVisual, "plain");
        auto authored = granularChild (gui, IDs::GranularVisual, "authored", true);
        auto panel = granularChild (gui, IDs::PanelContainer, "panel");
        // Starts with the opposite of what is to be written. With fromTemplate false the property
        // is already true and must be overwritten; with fromTemplate true it is absent and must be
        // added.
        auto nested = granularChild (panel, IDs::GranularVisual, "nested", false, ! fromTemplate);
        auto cloud = granularChild (gui, "GranularCloud", "cloud");
        auto knob = granularChild (gui, IDs::KNOB, "knob");
        // A sibling of the GUI node, not a child of it: marking must stay within the GUI.
        auto outside = granularChild (project, IDs::GranularVisual, "outsideGui");

        markTemplateGranularVisuals (project, fromTemplate);

        for (const auto& node : { plain, nested, cloud })
        {
            SCOPED_TRACE (node[IDs::name].toString());
            // Asserted first because a missing property also reads as false, which would let the
            // fromTemplate == false round pass without any marking.
            ASSERT_TRUE (node.hasProperty (IDs::templateGranularVisual));
            EXPECT_EQ ((bool) node[IDs::templateGranularVisual], fromTemplate);
        }

        EXPECT_FALSE (authored.hasProperty (IDs::templateGranularVisual));
        EXPECT_TRUE ((bool) authored[IDs::authorExplicitGranularVisual]);
        EXPECT_FALSE (knob.hasProperty (IDs::templateGranularVisual));
        EXPECT_FALSE (panel.hasProperty (IDs::templateGranularVisual));
        EXPECT_FALSE (outside.hasProperty (IDs::templateGranularVisual));
    }
}

TEST (TemplateGranularVisualsTest, TheProjectsDisplaysFollowItsSelectedPreset)
{
    struct Case
    {
        juce::var selected;
        double expectedMix; // each preset's mix is 10 times its position + 10
    };

    // Positions 0 to 3 are valid. No selection, a negative one, or one past the end (4 is the
    // first such) falls back to the first preset, whose mix is 10.
    const Case cases[] = {
        { juce::var(), 10.0 }, { 0, 10.0 }, { 2, 30.0 }, { -3, 10.0 }, { 3, 40.0 }, { 4, 10.0 }, { 99, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected.toString());
        juce::ValueTree project (IDs::KAVRINO_STATE);
        auto instrument = granularChild (project, IDs::INSTRUMENT, "instrument");
        // Stands before the presets so that counting plain children would be noticed: index 2
        // would then land on the second preset and give 20 instead of 30.
        granularChild (instrument, "MACROS", "notAPreset");

        for (int i = 0; i < 4; ++i)
        {
            // FX presets count among the presets.
            auto preset = granularChild (instrument, i == 3 ? IDs::FX_PRESET : IDs::PRESET, "preset");
            preset.setProperty (IDs::granularMix, 10.0 * i + 10.0, nullptr);
        }

        if (! c.selected.isVoid())
            instrument.setProperty (IDs::selectedPresetIndex, c.selected, nullptr);

        auto gui = granularChild (project, IDs::GUI, "gui");
        auto panel = granularChild (gui, IDs::PanelContainer, "panel");
        auto display = granularChild (panel, IDs::GranularVisual, "display");
        auto knob = granularChild (gui, IDs::KNOB, "knob");
        // Linked to the same parameter, to show that controls other than displays are updated by
        // the call too.
        knob.setProperty (IDs::linkID, "granularMix", nullptr);

        updateGranularVisualNodesInProject (project);

        EXPECT_DOUBLE_EQ ((double) display[IDs::granularMix], c.expectedMix);
        EXPECT_TRUE (knob.hasProperty (IDs::componentValue));
    }
}

TEST (TemplateGranularVisualsTest, AProjectWithoutGuiOrPresetIsLeftAlone)
{
    juce::ValueTree noPresets (IDs::KAVRINO_STATE);
    granularChild (noPresets, IDs::INSTRUMENT, "instrument");
    auto gui = granularChild (noPresets, IDs::GUI, "gui");
    auto display = granularChild (gui, IDs::GranularVisual, "display");

    updateGranularVisualNodesInProject (noPresets);
    // The one property is the name set by granularChild, so nothing was written to the display.
    EXPECT_EQ (display.getNumProperties(), 1);

    juce::ValueTree noGui (IDs::KAVRINO_STATE);
    granularChild (granularChild (noGui, IDs::INSTRUMENT, "instrument"), IDs::PRESET, "preset");
    // A deep copy is needed here; a second handle would change along with the tree and the
    // comparison would always hold.
    const auto before = noGui.createCopy();
    updateGranularVisualNodesInProject (noGui);
    EXPECT_TRUE (noGui.isEquivalentTo (before));
}
