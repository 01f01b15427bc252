/*
 * Tests the free functions that read and edit a design's GUI tree: component lookup and
 * renumbering, bounds, display names, layer state, link categories and image recolouring. Most
 * tests are tables of small trees or strings with the expected answer, run in one loop that prints
 * the failing case. The helpers node, guiWith, layer and group build those trees, and the layer
 * tests share the nested design from layeredGui. Since ValueTree handles share their data, a node
 * fetched from a design and then changed changes the design itself.
 */
#include "GUI/GuiLayoutTree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a tree whose properties keep the type they are written with, so a case can hold a number
// as text, as the "12.9" width in the bounds test does.
juce::ValueTree node (const juce::String& type,
                      std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    juce::ValueTree tree{ juce::Identifier (type) };
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    return tree;
}

// Puts a LAYERS child ahead of the given nodes, so a design made here holds at least one child
// that is not a component. A ValueTree can have only one parent, so the children must be fresh
// nodes.
juce::ValueTree guiWith (std::initializer_list<juce::ValueTree> children)
{
    auto gui = node ("GUI");
    gui.appendChild (node ("LAYERS"), nullptr);
    for (const auto& child : children)
        gui.appendChild (child, nullptr);
    return gui;
}

// Lists the indexes in the order getComponentNodes gives them, not sorted, so a comparison checks
// the order as well. A component without a compIndex would show up as 0.
std::vector<int> compIndexesOf (const juce::ValueTree& gui)
{
    std::vector<int> result;
    for (const auto& child : getComponentNodes (gui))
        result.push_back ((int) child[IDs::compIndex]);
    return result;
}
} // namespace

//==============================================================================
TEST (GuiLayoutTreeComponents, WhatCountsAsAComponent)
{
    struct Case
    {
        juce::ValueTree tree;
        bool isComponent;
    };

    // The table shows three rules. The known control types count even when they are bare. An
    // unknown type counts once it has an x or a compIndex, and a compIndex of 0 is enough.
    // Bookkeeping types such as IMAGES, LAYERS, LAYER and FONT do not count even when they carry
    // those properties, and neither does an invalid tree.
    const std::vector<Case> cases = {
        { node ("KNOB"), true },
        { node ("PanelContainer"), true },
        { node ("Panel"), true },
        { node ("Led"), true },
        { node ("PatternGrid"), true },
        { node ("SOMETHINGNEW", { { "x", 10 } }), true },
        { node ("SOMETHINGNEW", { { "compIndex", 0 } }), true },
        { node ("SOMETHINGNEW"), false },
        { node ("IMAGES", { { "x", 1 }, { "compIndex", 2 } }), false },
        { node ("LAYERS", { { "compIndex", 2 } }), false },
        { node ("LAYER", { { "x", 2 } }), false },
        { node ("LAYERGROUP"), false },
        { node ("FONT", { { "compIndex", 1 } }), false },
        { node ("IMPORTEDFONT"), false },
        { node ("DIALOGSTYLES"), false },
        { juce::ValueTree(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isComponentNode (c.tree), c.isComponent) << c.tree.getType().toString();
}

TEST (GuiLayoutTreeComponents, FindComponentNodeByIndex)
{
    // IMAGES comes first and also holds index 1, so the lookup has to pass over it to reach the
    // knob named a.
    auto gui = guiWith ({ node ("IMAGES", { { "compIndex", 1 } }),
                          node ("KNOB", { { "compIndex", 1 }, { "name", "a" } }),
                          node ("FADER", { { "compIndex", 2 } }), node ("BUTTON", { { "compIndex", 2 } }) });

    EXPECT_EQ (findComponentNode (gui, 1)[IDs::name].toString(), "a");
    EXPECT_TRUE (findComponentNode (gui, 2).hasType (IDs::FADER)); // the first holder wins
    // No component here holds 0, -1 or 3. The answer is then an invalid tree, which callers can
    // test with isValid, and an invalid gui gives the same.
    EXPECT_FALSE (findComponentNode (gui, 0).isValid());
    EXPECT_FALSE (findComponentNode (gui, -1).isValid());
    EXPECT_FALSE (findComponentNode (gui, 3).isValid());
    EXPECT_FALSE (findComponentNode ({}, 1).isValid());
}

// Removes the component with index 3 and checks that the rest close the gap in tree order, with
// the selection following its node.
TEST (GuiLayoutTreeComponents, RenumberingAfterDeletingThreeOfFive)
{
    auto gui = guiWith ({});
    // The name keeps each knob's first index, so it can still be recognised after the indexes have
    // changed.
    for (int i = 1; i <= 5; ++i)
        gui.appendChild (node ("KNOB", { { "compIndex", i }, { "name", juce::String (i) } }), nullptr);
    gui.setProperty (IDs::selectedComp, 5, nullptr);

    gui.removeChild (findComponentNode (gui, 3), nullptr);
    const auto newIndexOf = renumberComponentNodes (gui, nullptr);

    // The nodes that held 1, 2, 4 and 5 now hold 1, 2, 3 and 4. The selection pointed at 5 and
    // moves to 4, the new index of the same node. The returned map leads from old to new index and
    // has no entry for the removed 3.
    EXPECT_EQ (compIndexesOf (gui), (std::vector<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ (findComponentNode (gui, 3)[IDs::name].toString(), "4");
    EXPECT_EQ (findComponentNode (gui, 4)[IDs::name].toString(), "5");
    EXPECT_EQ ((int) gui[IDs::selectedComp], 4);
    EXPECT_EQ (newIndexOf, (std::map<int, int>{ { 1, 1 }, { 2, 2 }, { 4, 3 }, { 5, 4 } }));
}

TEST (GuiLayoutTreeComponents, RenumberingCountsUnknownTypesAndCleansBookkeeping)
{
    // The knob has no index, the unknown type has only an x and the label holds 0. All three are
    // components, so they become 1, 2 and 3 in tree order, whatever they held before.
    auto gui = guiWith ({ node ("KNOB"), node ("IMAGES", { { "compIndex", 9 }, { "layerID", "layer_x" } }),
                          node ("CUSTOMTHING", { { "x", 4 } }), node ("LABEL", { { "compIndex", 0 } }) });
    // LAYERS and IMAGES are given properties that belong to components, which renumbering has to
    // strip from them.
    gui.getChildWithName (IDs::LAYERS).setProperty (IDs::compIndex, 3, nullptr);
    gui.setProperty (IDs::selectedComp, 7, nullptr);

    juce::UndoManager undo;
    renumberComponentNodes (gui, &undo);

    EXPECT_EQ (compIndexesOf (gui), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ ((int) gui.getChildWithName ("CUSTOMTHING")[IDs::compIndex], 2);
    const auto images = gui.getChildWithName (IDs::IMAGES);
    EXPECT_FALSE (images.hasProperty (IDs::compIndex));
    EXPECT_FALSE (images.hasProperty (IDs::layerID));
    EXPECT_FALSE (gui.getChildWithName (IDs::LAYERS).hasProperty (IDs::compIndex));
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0); // no node held 7

    // UndoManager gathers all actions into one transaction until a new one is begun, so a single
    // undo brings back both the stray index on IMAGES and the old selection.
    undo.undo();
    EXPECT_EQ ((int) images[IDs::compIndex], 9);
    EXPECT_EQ ((int) gui[IDs::selectedComp], 7);
}

TEST (GuiLayoutTreeComponents, RenumberingAnEmptyDesign)
{
    auto gui = guiWith ({});
    // With no components left the selection cannot follow a node, so it is set to 0.
    gui.setProperty (IDs::selectedComp, 2, nullptr);

    EXPECT_TRUE (renumberComponentNodes (gui, nullptr).empty());
    EXPECT_TRUE (compIndexesOf (gui).empty());
    EXPECT_EQ ((int) gui[IDs::selectedComp], 0);
    // An absent property would also read as 0; this shows that the selection is reset, not
    // removed.
    EXPECT_TRUE (gui.hasProperty (IDs::selectedComp));
}

//==============================================================================
TEST (GuiLayoutTreeBounds, FallbacksAndMinimum)
{
    struct Case
    {
        juce::ValueTree tree;
        juce::Rectangle<int> expected;
    };

    // A panel container takes width and height when w and h are missing or 0, but a w of 30 wins
    // over a width of 200. Sizes end up at 1 or more, so -10 and a missing height both become 1,
    // while a negative x is kept. A size held as text is cut to a whole number: "12.9" gives 12.
    const std::vector<Case> cases = {
        { node ("KNOB", { { "x", 10 }, { "y", 20 }, { "w", 54 }, { "h", 60 } }), { 10, 20, 54, 60 } },
        { node ("PanelContainer", { { "x", 5 }, { "width", 200 }, { "height", 150 } }), { 5, 0, 200, 150 } },
        { node ("PanelContainer", { { "w", 0 }, { "h", 0 }, { "width", 80 }, { "height", 90 } }),
          { 0, 0, 80, 90 } },
        { node ("PanelContainer", { { "w", 30 }, { "width", 200 } }), { 0, 0, 30, 1 } },
        { node ("PanelContainer"), { 0, 0, 1, 1 } },
        { node ("KNOB", { { "x", -4 }, { "w", -10 }, { "h", 1 } }), { -4, 0, 1, 1 } },
        { node ("KNOB", { { "w", "12.9" }, { "h", 2 } }), { 0, 0, 12, 2 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getNodeBounds (c.tree), c.expected) << c.tree.toXmlString();
}

//==============================================================================
TEST (GuiLayoutTreeNames, DisplayNames)
{
    struct Case
    {
        juce::ValueTree tree;
        juce::String expected;
    };

    // The rows go from the strongest source to the weakest. A name wins once trimmed, and a blank
    // one counts as missing. Next comes the linkID, split into words at capitals, colons, dashes
    // and underscores, so arpRateSyncDiv reads "arp Rate Sync Div", while a parameter's display
    // name stays whole. Then come a type's own texts, such as title or staticImageName, and at
    // last a label for the type. The browserMode comparison is case-sensitive: "Preset" does not
    // give the preset browser.
    const std::vector<Case> cases = {
        { node ("KNOB", { { "name", "  Cutoff  " }, { "linkID", "filterCutoff" } }), "Cutoff" },
        { node ("KNOB", { { "name", "   " }, { "linkID", "macro:12" } }), "macro 12" },
        { node ("KNOB", { { "linkID", "arpRateSyncDiv" } }), "arp Rate Sync Div" },
        { node ("DRUMPAD", { { "linkID", "drum:3" } }), "drum 3" },
        { node ("KNOB", { { "linkID", " lfo-rate_x " } }), "lfo rate x" },
        { node ("FADER", { { "linkID", getParameterDisplayName (1) } }), getParameterDisplayName (1) },
        { node ("DROPDOWN", { { "linkID", "Preset Select" } }), "Preset Select" },
        { node ("KNOB"), "Knob" },
        { node ("VUMETER"), "VU Meter" },
        { node ("MIDIMETER"), "MIDI Meter" },
        { node ("LABEL", { { "text", "Volume" } }), "Volume" },
        { node ("LABEL"), "Label" },
        { node ("STATICIMAGE", { { "staticImageName", " logo " }, { "assetName", "asset" } }), "logo" },
        { node ("STATICIMAGE", { { "assetName", " asset " } }), "asset" },
        { node ("STATICIMAGE"), "Static Image" },
        { node ("ASSETBROWSER", { { "browserMode", "preset" } }), "Preset Browser" },
        { node ("ASSETBROWSER", { { "browserMode", "Preset" } }), "Expansion Browser" },
        { node ("ASSETBROWSER"), "Expansion Browser" },
        { node ("PanelContainer", { { "title", "Effects" } }), "Effects" },
        { node ("PanelContainer"), "Panel" },
        { node ("Panel", { { "title", "FX" } }), "FX" },
        { node ("PanelSwitcher"), "Dropdown+" },
        { node ("StepSequencer"), "StepSequencer" },
        { node ("GranularVisual"), "Granular Visual" },
        { node ("Led"), "LED" },
        { node ("CUSTOMTHING", { { "x", 1 } }), "CUSTOMTHING" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getComponentDisplayName (c.tree), c.expected) << c.tree.toXmlString();
}

TEST (GuiLayoutTreeNames, ParameterDisplayNamesAreShownAsTheyAre)
{
    // Goes through the whole parameter table, so a display name that the word splitting would
    // alter makes this fail.
    for (int i = 0; i < kParameterCount; ++i)
    {
        const auto& displayName = getParameterDisplayName (i);
        EXPECT_EQ (getComponentDisplayName (node ("KNOB", { { "linkID", displayName } })), displayName);
    }
}

//==============================================================================
namespace
{
// The defaults are those of a layer that changes nothing: visible, unlocked and fully opaque.
juce::ValueTree layer (const juce::String& id, bool visible = true, bool locked = false, double opacity = 1.0)
{
    return node ("LAYER", { { "layerID", id },
                            { "layerVisible", visible },
                            { "layerLocked", locked },
                            { "opacity", opacity } });
}

// The children are appended in the order given, which the flattened order relies on. A group can
// be a child of another group.
juce::ValueTree group (const juce::String& id, bool visible, bool locked, double opacity,
                       std::initializer_list<juce::ValueTree> children)
{
    auto g = node ("LAYERGROUP", { { "layerGroupID", id },
                                   { "layerVisible", visible },
                                   { "layerLocked", locked },
                                   { "opacity", opacity } });
    for (const auto& child : children)
        g.appendChild (child, nullptr);
    return g;
}

/** LAYERS: top, group outer { a, group inner { b }, c }, bottom (a layerUuid-only layer). */
juce::ValueTree layeredGui()
{
    auto gui = guiWith ({});
    auto layers = gui.getChildWithName (IDs::LAYERS);
    layers.appendChild (layer ("layer_top"), nullptr);
    // The numbers are chosen so that each level shows in a result: outer passes on 0.5, inner
    // another 0.5 plus hidden and locked, and layer_a adds its own 0.8.
    layers.appendChild (
        group ("layerGroup_outer", true, false, 0.5,
               { layer ("layer_a", true, false, 0.8),
                 group ("layerGroup_inner", false, true, 0.5, { layer ("layer_b", true, false, 1.0) }),
                 layer ("layer_c") }),
        nullptr);
    // This layer has no visibility, lock or opacity property either, so it also tests the values
    // assumed when they are missing.
    layers.appendChild (node ("LAYER", { { "layerUuid", "layer_old" } }), nullptr);
    return gui;
}

// Layer ids go through getLayerId because a layer may hold its id in layerUuid alone; read
// straight from layerID, layer_old would come out empty.
juce::StringArray idsOf (const juce::Array<juce::ValueTree>& nodes, const juce::Identifier& property)
{
    juce::StringArray ids;
    for (const auto& n : nodes)
        ids.add (property == IDs::layerID ? getLayerId (n) : n[property].toString());
    return ids;
}
} // namespace

TEST (GuiLayoutTreeLayers, FlattenedOrderGroupsAndLookup)
{
    const auto gui = layeredGui();

    // Groups are opened where they stand: layer_b from the inner group comes between layer_a and
    // layer_c. The groups themselves are left out of this list, and getLayerGroups names the outer
    // one before the one inside it.
    EXPECT_EQ (idsOf (getFlattenedLayers (gui), IDs::layerID),
               juce::StringArray ({ "layer_top", "layer_a", "layer_b", "layer_c", "layer_old" }));
    EXPECT_EQ (idsOf (getLayerGroups (gui), IDs::layerGroupID),
               juce::StringArray ({ "layerGroup_outer", "layerGroup_inner" }));

    // Asking for the parent shows that the layer found is the one inside the nested group, not a
    // detached copy.
    EXPECT_TRUE (findLayerById (gui, "layer_b").getParent()[IDs::layerGroupID] ==
                 juce::var ("layerGroup_inner"));
    EXPECT_TRUE (findLayerById (gui, "layer_old").isValid());
    // A group's id does not count as a layer id, and an empty id matches nothing.
    EXPECT_FALSE (findLayerById (gui, "layerGroup_outer").isValid());
    EXPECT_FALSE (findLayerById (gui, "").isValid());
    // An empty LAYERS node and a design with no LAYERS at all both give an empty list.
    EXPECT_TRUE (getFlattenedLayers (guiWith ({})).isEmpty());
    EXPECT_TRUE (getFlattenedLayers (node ("GUI")).isEmpty());
}

TEST (GuiLayoutTreeLayers, EffectiveStateThroughNestedGroups)
{
    const auto gui = layeredGui();

    struct Case
    {
        const char* layerId;
        bool visible;
        bool locked;
        double opacity;
    };

    // Opacities multiply down the chain: layer_a has 0.5 x 0.8 = 0.4 and layer_b 0.5 x 0.5 x 1.0 =
    // 0.25. One hidden or locked group is enough to hide or lock what it holds, as layer_b shows
    // although its own flags say otherwise. A component whose layer does not exist is shown,
    // unlocked and opaque.
    for (const auto& c : std::vector<Case>{ { "layer_top", true, false, 1.0 },
                                            { "layer_a", true, false, 0.4 },
                                            { "layer_b", false, true, 0.25 },
                                            { "layer_c", true, false, 0.5 },
                                            { "layer_old", true, false, 1.0 },
                                            { "layer_missing", true, false, 1.0 } })
    {
        const auto component = node ("KNOB", { { "layerID", c.layerId } });
        const auto state = getComponentLayerState (gui, component);
        EXPECT_EQ (state.visible, c.visible) << c.layerId;
        EXPECT_EQ (state.locked, c.locked) << c.layerId;
        EXPECT_NEAR (state.opacity, c.opacity, 1e-9) << c.layerId;
    }
}

TEST (GuiLayoutTreeLayers, HiddenOuterGroupHidesEveryLayerInside)
{
    auto gui = layeredGui();
    // The first group in the list is the outer one. The handle shares its data with gui, so the
    // changes below reach the design.
    auto outer = getLayerGroups (gui)[0];
    outer.setProperty (IDs::layerVisible, false, nullptr);
    outer.setProperty (IDs::layerLocked, true, nullptr);

    // The layers' own flags still say visible and unlocked. Since layer_b was hidden and locked by
    // the inner group already, layer_a and layer_c are the ones that show the outer group's
    // effect.
    for (const auto* id : { "layer_a", "layer_b", "layer_c" })
    {
        const auto state = getEffectiveLayerState (findLayerById (gui, id));
        EXPECT_FALSE (state.visible) << id;
        EXPECT_TRUE (state.locked) << id;
    }

    // The layer beside the group must stay untouched.
    EXPECT_TRUE (getEffectiveLayerState (findLayerById (gui, "layer_top")).visible);
}

//==============================================================================
TEST (GuiLayoutTreeLinks, LinkCategories)
{
    struct Case
    {
        juce::String linkId;
        juce::String category;
    };

    // Rows with similar ids guard the order and strictness of the matching. The id convReverbMix
    // must not end up under Reverb, nor multibandCompressorMix under Compressor. ATTACK alone is
    // Envelope in any case of letters shown here, yet attackCurve has no category, so beginning
    // with the word is not enough. A macro needs its colon: macro:12 counts, macro12 does not.
    // Spaces around an id are ignored, and an id that fits nothing gives an empty string.
    const std::vector<Case> cases = {
        { "chorusMix", "Chorus" },
        { "  flangerRate ", "Flanger" },
        { "phaserDepth", "Phaser" },
        { "tremoloRate", "Tremolo" },
        { "autoPanDepth", "Auto-Pan" },
        { "delayTime", "Delay" },
        { "reverbSize", "Reverb" },
        { "convReverbMix", "Convolution Reverb" },
        { "filterCutoff", "Filter" },
        { "highpassFreq", "Filter" },
        { "notchQ", "Filter" },
        { "allpassMix", "Filter" },
        { "eqLowGain", "EQ" },
        { "veq:band:0:gain", "EQ" },
        { "shelvingFiltersLow", "EQ" },
        { "compressorRatio", "Compressor" },
        { "expanderThreshold", "Expander" },
        { "noiseGateThreshold", "Noise Gate" },
        { "deEsserFreq", "De-Esser" },
        { "multibandCompressorMix", "Multiband Compressor" },
        { "driveAmount", "Drive" },
        { "distortionMix", "Drive" },
        { "bitCrusherBits", "Bit Crusher" },
        { "ringModFreq", "Ring Modulator" },
        { "granularMix", "Granular" },
        { "shimmerMix", "Shimmer" },
        { "stereoWidth", "Stereo" },
        { "monoBassFreq", "Stereo" },
        { "synthMode", "Synth" },
        { "fmAmount", "Synth" },
        { "lfoRate", "LFO" },
        { "arpRateSyncDiv", "Arpeggiator" },
        { "ATTACK", "Envelope" },
        { "release", "Envelope" },
        { "attackCurve", "" },
        { "Gain", "Output" },
        { "limiterOnOff", "Output" },
        { "macro:12", "Macros" },
        { "macro12", "" },
        { "drum:3", "" },
        { "", "" },
        { "Synth Mode", "Synth" }, // a display name is read as its id
    };

    for (const auto& c : cases)
        EXPECT_EQ (getLinkCategory (c.linkId), c.category) << c.linkId;
}

//==============================================================================
TEST (GuiLayoutTreeRecolour, GreyTintWithoutSaturation)
{
    struct Case
    {
        juce::Colour source;
        juce::Colour expected;
    };

    // With a saturation of 0 the hue of 70 has no effect and each pixel turns grey at the level of
    // its brightest channel. That is why 8000ff, whose blue is 255, becomes white, not a middle
    // grey. The half-transparent black row checks that alpha is kept.
    for (const auto& c : std::vector<Case>{ { juce::Colour (0xffffffff), juce::Colour (0xffffffff) },
                                            { juce::Colour (0xff808080), juce::Colour (0xff808080) },
                                            { juce::Colour (0x80000000), juce::Colour (0x80000000) },
                                            { juce::Colour (0xff8000ff), juce::Colour (0xffffffff) } })
    {
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        image.setPixelAt (0, 0, c.source);
        applyHueSaturation (image, 70.0f, 0.0f, 0.0f);
        const auto result = image.getPixelAt (0, 0);
        // The tolerances leave room for rounding, since JUCE keeps the colours of an ARGB image
        // premultiplied by alpha.
        EXPECT_NEAR (result.getAlpha(), c.expected.getAlpha(), 2) << c.source.toDisplayString (true);
        EXPECT_NEAR (result.getRed(), c.expected.getRed(), 3) << c.source.toDisplayString (true);
        EXPECT_NEAR (result.getGreen(), c.expected.getGreen(), 3) << c.source.toDisplayString (true);
        EXPECT_NEAR (result.getBlue(), c.expected.getBlue(), 3) << c.source.toDisplayString (true);
    }
}
