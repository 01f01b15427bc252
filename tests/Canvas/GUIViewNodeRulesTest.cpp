/*
 * Checks two static rules of GUIView on bare values and nodes, so no canvas or project is needed.
 * One decides whether a component name was chosen by the user, the other whether a drum pad
 * belongs to a pattern grid. Each is run through a table whose rows mostly differ from an accepted
 * case in one point.
 */
#include "Canvas/GUIView.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
// An empty layer or bundle leaves the property off instead of storing an empty string, so the
// cases can test nodes that lack it.
juce::ValueTree nodeRulesNode (const juce::Identifier& type, int x, int y, int w, int h,
                               const juce::String& layer = {}, const juce::String& bundle = {})
{
    juce::ValueTree node (type);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);

    if (layer.isNotEmpty())
        node.setProperty (IDs::layerID, layer, nullptr);

    if (bundle.isNotEmpty())
        node.setProperty (IDs::patternGridBundleId, bundle, nullptr);

    return node;
}
} // namespace

TEST (GUIViewNodeRules, ANameIsTheUsersUnlessItIsEmptyOrAKindsDefault)
{
    // Spaces around the name, upper or lower case and a number after a space are ignored, so "
    // Knob 3  " is still a default. "knobby" just begins like one and "Button-2" joins its number
    // with a hyphen; both count as chosen.
    const std::pair<const char*, bool> cases[] = {
        { "", false },         { "   ", false },         { "  Knob 3  ", false },
        { "dropdown", false }, { "Drop-down 2", false }, { "checkbox", false },
        { "FADER", false },    { "Cutoff", true },       { "knobby", true },
        { "Button-2", true },  { "Reverb Mix", true },
    };

    for (const auto& [name, chosen] : cases)
        EXPECT_EQ (GUIView::isGenericComponentName (name), chosen) << "\"" << name << "\"";
}

TEST (GUIViewNodeRules, APadBelongsToAGridByBundleOrByLyingBelowItOnItsLayer)
{
    // The grid covers x 100 to 860 and y 100 to 380. A pad at y 390 starts 10 below it and
    // belongs; at y 430 the gap is 50 and it does not.
    const auto grid = nodeRulesNode (IDs::PatternGrid, 100, 100, 760, 280, "layer_a", "bundle1");
    const auto gridWithoutLayer = nodeRulesNode (IDs::PatternGrid, 100, 100, 760, 280, {}, "bundle1");

    struct Case
    {
        const char* name;
        juce::ValueTree grid, pad;
        bool belongs;
    };

    // A matching bundle outweighs distance and layer, but not the node type. Two nodes that both
    // lack a layer are not on the same layer.
    const Case cases[] = {
        { "same bundle, far away", grid, nodeRulesNode (IDs::DRUMPAD, 5000, 5000, 56, 56, {}, "bundle1"),
          true },
        { "below the grid on its layer", grid, nodeRulesNode (IDs::DRUMPAD, 110, 390, 56, 56, "layer_a"),
          true },
        { "below the grid, another layer", grid, nodeRulesNode (IDs::DRUMPAD, 110, 390, 56, 56, "layer_b"),
          false },
        { "too far below", grid, nodeRulesNode (IDs::DRUMPAD, 110, 430, 56, 56, "layer_a"), false },
        { "too large", grid, nodeRulesNode (IDs::DRUMPAD, 110, 390, 102, 102, "layer_a"), false },
        { "left of the strip", grid, nodeRulesNode (IDs::DRUMPAD, 80, 390, 56, 56, "layer_a"), false },
        { "grid without a layer: only the bundle counts", gridWithoutLayer,
          nodeRulesNode (IDs::DRUMPAD, 110, 390, 56, 56), false },
        { "not a drum pad", grid, nodeRulesNode (IDs::KNOB, 110, 390, 56, 56, "layer_a", "bundle1"), false },
        { "no grid", {}, nodeRulesNode (IDs::DRUMPAD, 110, 390, 56, 56, {}, "bundle1"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GUIView::isPatternGridPad (c.grid, c.pad), c.belongs) << c.name;
}
