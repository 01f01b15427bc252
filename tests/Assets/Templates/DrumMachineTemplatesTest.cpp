/*
 * Builds the Drum Machine Lab and Pad Lab layouts and checks the trees at several levels:
 * numbering, indexes, geometry, links, tabs and layers, then the complete XML against stored
 * fixtures. Components are found by their compIndex, which runs from 1 in build order, so adding
 * or moving one shifts the numbers that many tests rely on. A new bundle ID is taken on each build
 * and ties the pads to the pattern grid, so comparisons of whole trees replace it with a fixed
 * word first. Tests that build a layout hold a ScopedAppDataFolder while they do.
 */
#include "Assets/DrumMachineTemplates.h"
#include "ScopedAppDataFolder.h"

#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// The template's components: every child but the layer and image lists, in tree order.
std::vector<juce::ValueTree> drumLabComponents (const juce::ValueTree& gui)
{
    // The vector holds handles to the nodes of the given tree, not copies, so a change made
    // through one reaches the tree itself.
    std::vector<juce::ValueTree> components;
    for (const auto& child : gui)
        if (! child.hasType (IDs::LAYERS) && ! child.hasType (IDs::IMAGES))
            components.push_back (child);
    return components;
}

// Returns an invalid tree when no component has the number. Reading a property of that gives an
// empty value instead of failing, so the landmark test asserts that the node is valid.
juce::ValueTree componentNumbered (const juce::ValueTree& gui, int compIndex)
{
    for (const auto& child : drumLabComponents (gui))
        if ((int) child[IDs::compIndex] == compIndex)
            return child;
    return {};
}

// Searches the direct children only, which is enough because components inside tabs are also
// children of the GUI node and name their tab by a property.
juce::ValueTree theGrid (const juce::ValueTree& gui) { return gui.getChildWithName (IDs::PatternGrid); }

juce::StringArray propertyNames (const juce::ValueTree& node)
{
    juce::StringArray names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());
    return names;
}

// Capitals, braces and dashes all fail, so the ID has to be 32 bare lower-case hex digits.
bool isLowerHex32 (const juce::String& s) { return s.length() == 32 && s.containsOnly ("0123456789abcdef"); }
} // namespace

// The numbering is checked over all components, then landmarks confirm that the expected component
// sits at selected numbers, mostly where one group ends and the next begins.
TEST (DrumMachineTemplatesTest, ComponentsAreNumberedInBuildOrderAndEachHasOneLayer)
{
    // Declared before the build, so it stays in place until after the trees made below are
    // destroyed.
    const ScopedAppDataFolder appData ("DrumLabNumbers");
    const auto gui = buildDrumMachineLabGui();
    const auto components = drumLabComponents (gui);

    ASSERT_EQ (components.size(), 109u);
    // Tree order and numbering must agree: the component at position 0 is number 1 and the last,
    // at 108, is number 109.
    for (size_t i = 0; i < components.size(); ++i)
        EXPECT_EQ ((int) components[i][IDs::compIndex], (int) i + 1) << components[i].getType().toString();

    EXPECT_EQ (gui.getChildWithName (IDs::LAYERS).getNumChildren(), 109);
    EXPECT_EQ ((int) gui[IDs::activeLayerIndex], 1);

    // One component and one of its properties, with the value written as text so that strings and
    // numbers fit in the same table.
    struct Landmark
    {
        int compIndex;
        const char* type;
        const char* property;
        const char* value;
    };
    // Pads and their labels alternate from number 8, so pad n (from 0) is number 8 + 2 * n: pad 16
    // is 8 + 2 * 15 = 38, and its label is 39.
    for (const auto& m : { Landmark{ 1, "LABEL", "text", "KAVRINO DRUM MACHINE LAB" },
                           Landmark{ 2, "LABEL", "fontHeight", "13.0" },
                           Landmark{ 8, "DRUMPAD", "name", "Pad 1 KICK" },
                           Landmark{ 9, "LABEL", "text", "KICK" },
                           Landmark{ 38, "DRUMPAD", "name", "Pad 16 OPEN" },
                           Landmark{ 39, "LABEL", "text", "OPEN" },
                           Landmark{ 40, "LABEL", "fontHeight", "10.0" },
                           Landmark{ 41, "TABBEDCONTAINER", "x", "528" },
                           Landmark{ 52, "BUTTON", "text", "PLAY PATTERN" },
                           Landmark{ 53, "LABEL", "text", "MIX BUS AND MASTER SHAPE" },
                           Landmark{ 66, "VUMETER", "stripImageName", "kavrino_professional_synth_vu" },
                           Landmark{ 67, "FADER", "h", "118" },
                           Landmark{ 68, "LABEL", "text", "CREATIVE DRUM FX" },
                           Landmark{ 92, "LABEL", "text", "OUT" },
                           Landmark{ 95, "PatternGrid", "borderShape", "Rounded" },
                           Landmark{ 96, "LABEL", "text", "SONG MODE SKETCH" },
                           Landmark{ 105, "BUTTON", "text", "OUTRO" },
                           Landmark{ 106, "BUTTON", "text", "PLAY" },
                           Landmark{ 107, "BUTTON", "linkID", "drumTransportStop" },
                           Landmark{ 108, "LABEL", "x", "210" },
                           Landmark{ 109, "KEYBOARD", "keyRangeEnd", "60.0" } })
    {
        SCOPED_TRACE (m.compIndex);
        const auto node = componentNumbered (gui, m.compIndex);
        // The invalid tree given for a missing number would make the checks below fail with
        // misleading values, so the test stops here instead.
        ASSERT_TRUE (node.isValid());
        EXPECT_EQ (node.getType().toString(), m.type);
        const auto value = node[juce::Identifier (m.property)];
        // Doubles are written with one decimal and other values as they are. "13.0" therefore also
        // shows that the height is stored as a double, and "528" that x is not.
        const auto text = value.isDouble() ? juce::String ((double) value, 1) : value.toString();
        EXPECT_EQ (text, m.value);
    }
}

// Each of the five listed types has a counter of its own, independent of compIndex and of the tab
// a component is in.
TEST (DrumMachineTemplatesTest, ButtonsKnobsAndLabelsCountFromZeroInOrder)
{
    const ScopedAppDataFolder appData ("DrumLabCounters");
    const auto gui = buildDrumMachineLabGui();

    // Maps a type name to its index property and the number expected next. The identifiers are
    // kept by pointer, which works because the IDs outlive the test.
    std::map<juce::String, std::pair<const juce::Identifier*, int>> next{
        { "BUTTON", { &IDs::buttonIndex, 0 } },        { "KNOB", { &IDs::knobIndex, 0 } },
        { "LABEL", { &IDs::labelIndex, 0 } },          { "DROPDOWN", { &IDs::dropDownIndex, 0 } },
        { "ASSETBROWSER", { &IDs::browserIndex, 0 } },
    };
    juce::StringArray buttons;
    for (const auto& c : drumLabComponents (gui))
    {
        const auto found = next.find (c.getType().toString());
        // Types without an entry, such as pads and the grid, are not checked here.
        if (found == next.end())
            continue;
        // The counter is compared first and then raised, so after the loop it holds how many of
        // the type were seen. EXPECT_EQ evaluates its arguments once, so the increment happens
        // once per component.
        EXPECT_EQ ((int) c[*found->second.first], found->second.second++) << c[IDs::compIndex].toString();
        // Text and link are joined without a separator, so a button with both reads
        // "PLAYdrumTransportPlay" and one with a single value shows just that.
        if (c.hasType (IDs::BUTTON))
            buttons.add (c[IDs::text].toString() + c[IDs::linkID].toString());
    }

    EXPECT_EQ (next["KNOB"].second, 22);
    EXPECT_EQ (next["LABEL"].second, 50); // 22 knob captions and 28 texts
    EXPECT_EQ (
        buttons.joinIntoString ("|"),
        "togglePresetBrowser|toggleExpansionBrowser|PLAY PATTERNdrumTransportPlay|INTRO|VERSE|FILL|HOOK|"
        "BREAK|VERSE 2|FILL 2|OUTRO|PLAYdrumTransportPlay|STOPdrumTransportStop");
}

// Checks position, note and bundle for all 16 pads by formula, then a few pads against values
// written out.
TEST (DrumMachineTemplatesTest, PadsCoverNotes36To51InRowsOfFour)
{
    const ScopedAppDataFolder appData ("DrumLabPads");
    const auto gui = buildDrumMachineLabGui();

    std::vector<juce::ValueTree> pads;
    for (const auto& c : drumLabComponents (gui))
        if (c.hasType (IDs::DRUMPAD))
            pads.push_back (c);

    ASSERT_EQ (pads.size(), 16u);
    // The grid's ID is the reference here: a pad holding another one would not belong to this
    // grid.
    const auto bundle = theGrid (gui)[IDs::patternGridBundleId].toString();
    EXPECT_TRUE (isLowerHex32 (bundle)) << bundle;

    for (int n = 0; n < 16; ++n)
    {
        SCOPED_TRACE (n);
        const auto& pad = pads[(size_t) n];
        EXPECT_EQ ((int) pad[IDs::drumIndex], n);
        EXPECT_EQ ((int) pad[IDs::midiNote], 36 + n);
        // Columns are 92 apart and rows 76. Pad 7 has n = 6, so its column is 2 and its row 1,
        // giving x = 92 + 2 * 92 = 276 and y = 182 + 76 = 258.
        EXPECT_EQ ((int) pad[IDs::x], 92 + (n % 4) * 92);
        EXPECT_EQ ((int) pad[IDs::y], 182 + (n / 4) * 76);
        EXPECT_EQ ((int) pad[IDs::w], 70);
        EXPECT_EQ ((int) pad[IDs::h], 58);
        EXPECT_EQ (pad[IDs::patternGridBundleId].toString(), bundle);
        // The pads stand outside the tabbed container, so they must not name a tab, not even with
        // an empty property.
        EXPECT_FALSE (pad.hasProperty (IDs::parentTabId));

        // Its name label sits under it.
        const auto label = componentNumbered (gui, (int) pad[IDs::compIndex] + 1);
        // A pad is 58 high and its label starts 60 below the pad's top, which leaves a gap of 2.
        // The first pad at (92, 182) has its label at (86, 242).
        EXPECT_EQ ((int) label[IDs::x], (int) pad[IDs::x] - 6);
        EXPECT_EQ ((int) label[IDs::y], (int) pad[IDs::y] + 60);
        // The space in front makes the label match whole words at the end of the name: "KICK" has
        // to follow "Pad 1 ".
        EXPECT_TRUE (pad[IDs::name].toString().endsWith (" " + label[IDs::text].toString()));
    }

    struct Row
    {
        int pad;
        const char* name;
        const char* off;
        const char* on;
    };
    // Samples pads from all four rows of the layout, n = 0, 4, 11 and 15, each with a different
    // colour pair.
    for (const auto& r :
         { Row{ 0, "Pad 1 KICK", "dd052634", "ff28e6ff" }, Row{ 4, "Pad 5 HAT O", "dd34210a", "ffff9f23" },
           Row{ 11, "Pad 12 SHAKER", "dd350814", "ffff405f" },
           Row{ 15, "Pad 16 OPEN", "dd1a0b38", "ff9a5cff" } })
    {
        SCOPED_TRACE (r.pad);
        const auto& pad = pads[(size_t) r.pad];
        EXPECT_EQ (pad[IDs::name].toString(), r.name);
        EXPECT_EQ (pad[IDs::drumPadOffColor].toString(), r.off);
        EXPECT_EQ (pad[IDs::drumPadOnColor].toString(), r.on);
    }
    // The fifth pad opens the second row. Its numbers are written out so that an error in the
    // formulas above would not go unnoticed.
    EXPECT_EQ ((int) pads[4][IDs::x], 92);
    EXPECT_EQ ((int) pads[4][IDs::y], 258);
    EXPECT_EQ ((int) pads[4][IDs::midiNote], 40);
}

// Two projects made from the same template must not share a bundle, or the pads of one could not
// be told from those of the other by ID.
TEST (DrumMachineTemplatesTest, EachBuildTakesANewBundleId)
{
    const ScopedAppDataFolder appData ("DrumLabBundles");
    const auto first = theGrid (buildDrumMachineLabGui())[IDs::patternGridBundleId].toString();
    const auto second = theGrid (buildDrumMachineLabGui())[IDs::patternGridBundleId].toString();
    EXPECT_TRUE (isLowerHex32 (first));
    EXPECT_NE (first, second);
}

// Compares every step of every lane with the beat and also checks how the values are stored.
TEST (DrumMachineTemplatesTest, TheGridStartsWithABasicBeatOverThePadLanes)
{
    const ScopedAppDataFolder appData ("DrumLabGrid");
    const auto grid = theGrid (buildDrumMachineLabGui());
    ASSERT_TRUE (grid.isValid());
    EXPECT_EQ ((int) grid[IDs::numLanes], 16);
    EXPECT_EQ ((int) grid[IDs::numSteps], 16);

    // Pairs of lane and step, both from 0. The kick falls on 0, 4, 8 and 12, the snare on 4 and 12
    // and the closed hat on all even steps, which makes 4 + 2 + 8 = 14 hits.
    const std::set<std::pair<int, int>> beat{ { 0, 0 },  { 0, 4 },  { 0, 8 },  { 0, 12 }, { 1, 4 },
                                              { 1, 12 }, { 3, 0 },  { 3, 2 },  { 3, 4 },  { 3, 6 },
                                              { 3, 8 },  { 3, 10 }, { 3, 12 }, { 3, 14 } };
    const char* const names[] = { "KICK", "SNARE", "CLAP",  "HAT C",  "HAT O", "TOM L", "TOM M", "TOM H",
                                  "PERC", "RIDE",  "CRASH", "SHAKER", "808",   "FX",    "VOCAL", "OPEN" };
    int steps = 0, ratchets = 0, on = 0;
    for (int lane = 0; lane < 16; ++lane)
    {
        // Lane data is stored flat on the grid node, under names such as lane3_step6 and
        // lane3_step6_ratchet.
        const auto prefix = "lane" + juce::String (lane);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_label")].toString(), names[lane]);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_linkID")].toString(), "drum:" + juce::String (lane));
        EXPECT_EQ (grid[juce::Identifier (prefix + "_mode")].toString(), "drum");

        for (int step = 0; step < 16; ++step)
        {
            const auto value = grid[juce::Identifier (prefix + "_step" + juce::String (step))];
            const auto ratchet = grid[juce::Identifier (prefix + "_step" + juce::String (step) + "_ratchet")];
            // A missing step would convert to 0.0 and pass as an off step. Counting the values
            // that really are doubles catches that: 16 lanes of 16 steps must give 256.
            steps += value.isDouble() ? 1 : 0;
            // The ratchet is an int while the step is a double, and both types are checked because
            // they are part of the saved form.
            ratchets += (ratchet.isInt() && (int) ratchet == 1) ? 1 : 0;
            const auto expected = beat.count ({ lane, step }) > 0 ? 1.0 : 0.0;
            EXPECT_EQ ((double) value, expected) << prefix << " step " << step;
            on += (double) value == 1.0 ? 1 : 0;
        }
    }
    EXPECT_EQ (steps, 256);
    EXPECT_EQ (ratchets, 256);
    EXPECT_EQ (on, 14);
}

// Calls the grid builder directly, with more lanes than there are pads, to reach the lanes that
// are not drum lanes.
TEST (DrumMachineTemplatesTest, APatternGridLaysOutLanesThenTheirSteps)
{
    const auto grid = createPatternGridNode (7, 1, 2, 300, 200, 20, 3, "abc");

    EXPECT_EQ (grid.getType(), IDs::PatternGrid);
    EXPECT_FALSE (grid.hasProperty (IDs::guiType));
    const auto names = propertyNames (grid);
    // Eight properties belong to the grid, then each lane has 5 plus a pair per step: 8 + 20 * (5
    // + 3 * 2) = 228. Lane 0 therefore ends at the 19th name, and the 20th is the first of lane 1.
    EXPECT_EQ (names.size(), 8 + 20 * (5 + 3 * 2));
    // The lane's five properties, then its step and ratchet pairs, lane after lane.
    EXPECT_EQ (juce::StringArray (names.begin(), 20).joinIntoString (","),
               "x,y,w,h,compIndex,numSteps,numLanes,patternGridBundleId,lane0_label,lane0_linkID,"
               "lane0_color,lane0_style,lane0_mode,lane0_step0,lane0_step0_ratchet,lane0_step1,"
               "lane0_step1_ratchet,lane0_step2,lane0_step2_ratchet,lane1_label");
    EXPECT_EQ (names[names.size() - 1], "lane19_step2_ratchet");
    EXPECT_EQ ((int) grid[IDs::compIndex], 7);
    EXPECT_EQ (grid[IDs::patternGridBundleId].toString(), "abc");

    // Labels count from 1 while lanes and links count from 0, so lane 8 reads "Pad 9" and links to
    // "drum:8".
    struct Lane
    {
        int lane;
        const char* label;
        const char* link;
        const char* colour;
        const char* style;
        const char* mode;
    };
    // Lanes 15 and 16 lie on either side of the change: up to 15 a lane plays a pad as "drum" with
    // the "Gate" style, and from 16 on it is a "step" lane linked to "arpPitch" with the "Bar"
    // style.
    for (const auto& l : { Lane{ 0, "Pad 1", "drum:0", "Orange", "Gate", "drum" },
                           Lane{ 8, "Pad 9", "drum:8", "Red", "Gate", "drum" },
                           Lane{ 15, "Pad 16", "drum:15", "Yellow", "Gate", "drum" },
                           Lane{ 16, "Lane 17", "arpPitch", "Orange", "Bar", "step" },
                           Lane{ 17, "Lane 18", "arpPitch", "Cyan", "Bar", "step" },
                           Lane{ 18, "Lane 19", "arpPitch", "Green", "Bar", "step" },
                           Lane{ 19, "Lane 20", "arpPitch", "Purple", "Bar", "step" } })
    {
        SCOPED_TRACE (l.lane);
        const auto prefix = "lane" + juce::String (l.lane);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_label")].toString(), l.label);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_linkID")].toString(), l.link);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_color")].toString(), l.colour);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_style")].toString(), l.style);
        EXPECT_EQ (grid[juce::Identifier (prefix + "_mode")].toString(), l.mode);
    }

    // Two-digit numbers are written plainly: lane 3, step 12.
    const auto wide = createPatternGridNode (1, 0, 0, 10, 10, 4, 13, {});
    // With 13 steps the last one is 12, so lane3_step13 must not exist.
    EXPECT_TRUE (wide.hasProperty ("lane3_step12"));
    EXPECT_TRUE (wide.hasProperty ("lane3_step12_ratchet"));
    EXPECT_FALSE (wide.hasProperty ("lane3_step13"));
    // An empty bundle argument leaves the property out altogether instead of storing an empty one.
    EXPECT_FALSE (wide.hasProperty (IDs::patternGridBundleId));
}

// Tabs are recorded by name on each component, so the test compares that name with the range its
// number falls in.
TEST (DrumMachineTemplatesTest, TabNodesNameTheirTabAndNothingElseDoes)
{
    const ScopedAppDataFolder appData ("DrumLabTabs");
    const auto gui = buildDrumMachineLabGui();

    // Both ends of each range count. Number 41 is the container itself and 106 to 109 follow the
    // last tab, so like the pads before them they give an empty name.
    const auto tabOf = [] (int comp) -> juce::String
    {
        for (const auto& [first, last, tab] :
             { std::tuple (42, 52, 0), std::tuple (53, 67, 1), std::tuple (68, 92, 2), std::tuple (93, 95, 3),
               std::tuple (96, 105, 4) })
            if (comp >= first && comp <= last)
                return "container_0_tab_" + juce::String (tab);
        return {};
    };

    for (const auto& c : drumLabComponents (gui))
    {
        const auto comp = (int) c[IDs::compIndex];
        EXPECT_EQ (c[IDs::parentTabId].toString(), tabOf (comp)) << comp;
        // An empty parentTabId would read the same as none, so its absence is checked separately.
        EXPECT_EQ (c.hasProperty (IDs::parentTabId), tabOf (comp).isNotEmpty()) << comp;
    }

    juce::StringArray tabIds;
    // The IDs that components refer to must be the ones the container defines, in the same order.
    for (const auto& tab : componentNumbered (gui, 41).getChildWithName (IDs::TABS))
        tabIds.add (tab[IDs::tabId].toString() + "=" + tab[IDs::tabName].toString());
    EXPECT_EQ (tabIds.joinIntoString (","),
               "container_0_tab_0=KIT,container_0_tab_1=MIXER,container_0_tab_2=FX,"
               "container_0_tab_3=PATTERN,container_0_tab_4=SONG");
}

TEST (DrumMachineTemplatesTest, KnobLinksAreStoredAsParameterIds)
{
    const ScopedAppDataFolder appData ("DrumLabLinks");
    const auto gui = buildDrumMachineLabGui();

    // Knobs and the one fader are gathered together in tree order, 22 + 1 = 23 links.
    juce::StringArray links;
    for (const auto& c : drumLabComponents (gui))
        if (c.hasType (IDs::KNOB) || c.hasType (IDs::FADER))
            links.add (c[IDs::linkID].toString());

    // The same parameter may be linked more than once: layer0Gain appears twice and gain three
    // times.
    EXPECT_EQ (links.joinIntoString (","),
               "layer0Gain,layer0Pan,attack,release,"
               "layer0Gain,compressorThreshold,compressorRatio,compressorMix,stereoWidth,gain,gain,"
               "drive,bitcrusherMix,bitcrusherBits,ringModMix,ringModFrequency,monoBassHz,"
               "delayMix,delayFeedbackPct,reverbMix,shimmerMix,limiterOnOff,gain");
}

// Layer order is separate from component order here, so each browser is looked up through its
// layer's ID and not through its number.
TEST (DrumMachineTemplatesTest, TheBrowsersTakeTheFirstTwoLayers)
{
    const ScopedAppDataFolder appData ("DrumLabLayers");
    const auto gui = buildDrumMachineLabGui();
    const auto layers = gui.getChildWithName (IDs::LAYERS);

    for (const auto& [layer, mode] : { std::pair (0, "expansion"), std::pair (1, "preset") })
    {
        SCOPED_TRACE (layer);
        const auto id = layers.getChild (layer)[IDs::layerID].toString();
        // Layers sit one level down, inside the LAYERS node, so this search of direct children
        // finds the component with the ID and not the layer itself.
        const auto browser = gui.getChildWithProperty (IDs::layerID, id);
        EXPECT_TRUE (browser.hasType (IDs::ASSETBROWSER));
        EXPECT_EQ (browser[IDs::browserMode].toString(), mode);
    }
}

TEST (DrumMachineTemplatesTest, PadLabChangesOnlyItsNameTitleAndSubtitle)
{
    const ScopedAppDataFolder appData ("PadLab");
    // Both layouts are built under the same data folder, so any path stored from it is the same in
    // both and cannot cause a difference below.
    const auto drum = buildDrumMachineLabGui();
    const auto pad = buildPadLabGui();

    EXPECT_EQ (pad[IDs::name].toString(), "Kavrino Pad Lab");
    EXPECT_EQ (componentNumbered (pad, 1)[IDs::text].toString(), "KAVRINO PAD LAB");
    const auto subtitle = componentNumbered (pad, 2)[IDs::text].toString();
    // The subtitle is checked for its form and not word for word: all capitals, parts divided by "
    // / ", and without the phrase about dropping samples.
    EXPECT_EQ (subtitle, subtitle.toUpperCase());
    EXPECT_TRUE (subtitle.contains (" / "));
    EXPECT_FALSE (subtitle.contains ("DROP SAMPLES ON PADS"));

    // The title's layer keeps the name it was built with.
    const auto titleLayer =
        pad.getChildWithName (IDs::LAYERS)
            .getChildWithProperty (IDs::layerID, componentNumbered (pad, 1)[IDs::layerID]);
    // Layer names are made from the component's text while the layout is built, so changing the
    // title afterwards does not reach the layer.
    EXPECT_EQ (titleLayer[IDs::layerName].toString(), "Label - KAVRINO DRUM MACHINE LAB");

    // Everything else is the Drum Machine Lab's, once the bundle ID is set aside.
    const auto bundle = [] (const juce::ValueTree& gui)
    { return gui.getChildWithName (IDs::PatternGrid)[IDs::patternGridBundleId].toString(); };
    const auto text = [&] (const juce::ValueTree& gui)
    {
        // A deep copy is edited, since removing properties through a plain handle would strip the
        // original. componentNumbered returns a handle into the copy, so the removal takes effect
        // there.
        auto copy = gui.createCopy();
        for (const auto comp : { 1, 2 })
            componentNumbered (copy, comp).removeProperty (IDs::text, nullptr);
        copy.removeProperty (IDs::name, nullptr);
        // The ID occurs in the grid and in all 16 pads, and replace changes every occurrence.
        return copy.toXmlString().replace (bundle (gui), "BUNDLE");
    };
    EXPECT_EQ (text (pad), text (drum));
}

// The whole saved form of both trees, the folders and the bundle ID set aside. With
// KAVRINO_REGENERATE_GOLDEN=1 in the environment the test writes the fixtures instead.
TEST (DrumMachineTemplatesTest, BothLayoutsMatchTheGoldenXml)
{
    for (const auto& [fileName, build] : { std::pair ("DrumMachineLabGui.xml", &buildDrumMachineLabGui),
                                           std::pair ("PadLabGui.xml", &buildPadLabGui) })
    {
        SCOPED_TRACE (fileName);
        // Made inside the loop, so the second layout starts with a scope of its own.
        const ScopedAppDataFolder appData ("DrumLabGolden");
        const auto gui = build();
        // Paths and the bundle ID differ between machines and runs, so fixed words take their
        // place. The assets path goes first: if it lay inside the data folder, replacing that one
        // first would leave it unrecognised.
        const auto text = gui.toXmlString()
                              .replace (getGuiAssetsFolder().getFullPathName(), "$GUIASSETS")
                              .replace (appData.folder.getFullPathName(), "$APPDATA")
                              .replace (theGrid (gui)[IDs::patternGridBundleId].toString(), "$BUNDLE")
                              .replace ("\r\n", "\n");
        const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("Assets").getChildFile (fileName);

        // After writing, the test still goes on to compare, which reads the new fixture back and
        // confirms that it holds the text just built.
        if (juce::SystemStats::getEnvironmentVariable ("KAVRINO_REGENERATE_GOLDEN", {}) == "1")
        {
            golden.getParentDirectory().createDirectory();
            ASSERT_TRUE (golden.replaceWithText (text));
        }

        // A missing fixture ends the whole test, so the layouts after it in the list are not
        // compared.
        ASSERT_TRUE (golden.existsAsFile()) << "missing fixture " << golden.getFullPathName();
        // Line endings are reduced to "\n" on both sides, so a checkout that converts them does
        // not matter.
        EXPECT_EQ (text, golden.loadFileAsString().replace ("\r\n", "\n"));
    }
}
