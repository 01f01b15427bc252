/*
 * Tests how the layer list of a template is derived from its components: the stacking order, the
 * layer names, the ids that tie a component to its layer, and the active layer. Components are
 * appended to a GUI node first, and buildTemplateLayers then runs over the finished set, filling
 * LAYERS and writing a layerID back to each component. One sample template, put together with the
 * shared node builders, serves both the order test and a comparison of its whole XML with a stored
 * fixture. The remaining tests use tiny trees made by hand for single rules.
 */
#include "Assets/TemplateLayers.h"
#include "Assets/TemplateNodeBuilders.h"
#include "ScopedAppDataFolder.h"

#include <Parameters/Identifiers.h>
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Appends a node with the given properties and returns a handle to it, through which a test can
// later read what the layer step wrote.
juce::ValueTree layersChild (juce::ValueTree gui, const juce::Identifier& type,
                             std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    juce::ValueTree node (type);
    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);
    gui.appendChild (node, nullptr);
    return node;
}

// Gives the names in list order. Without a LAYERS child the lookup yields an invalid tree, which
// has no children, so the result is empty.
juce::StringArray layerNames (const juce::ValueTree& gui)
{
    juce::StringArray names;
    for (const auto& layer : gui.getChildWithName (IDs::LAYERS))
        names.add (layer[IDs::layerName].toString());
    return names;
}

// A small template built through the shared steps: the browser group, a tabbed container
// holding a captioned knob, a panel, a keyboard, a display and an image.
juce::ValueTree buildSampleTemplateGui()
{
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::name, "Sample", nullptr);
    gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
    gui.appendChild (juce::ValueTree (IDs::IMAGES), nullptr);

    // The builders take these counters by reference, store the current value and advance it. Nodes
    // made by hand and the keyboard use comp++ instead. The numbers thus run from 1 for the logo
    // to 14 for the ARP button, in the order of the calls; moving a call renumbers what follows
    // and changes the golden XML.
    int comp = 1, knob = 0, fader = 0, button = 0, label = 0, dropDown = 0, browser = 0, tabbed = 0,
        panel = 0;

    layersChild (gui, IDs::STATICIMAGE, { { "compIndex", comp++ }, { "name", "logo" } });
    gui.appendChild (createPanelContainerNode (panel, comp, 40, 140, 520, 300, "OSC 1", "osc1", 0xcc10151bu,
                                               0xff263238u, 0x5546d8c6u),
                     nullptr);
    gui.appendChild (createTabbedContainerWithTabs (tabbed, comp, 600, 140, 520, 300, { "MAIN", "FX" },
                                                    { "ff263238" }, {}),
                     nullptr);
    // The tab id is written out by hand. It names the first tab of the container just built, whose
    // counter started at 0.
    addTemplateKnob (gui, knob, comp, label, "container_0_tab_0", 640, 200, 56, "Filter Cutoff", "CUTOFF",
                     "dcecf4f7");
    gui.appendChild (createProfessionalFaderNode (fader, comp, 900, 200, "Attack", false), nullptr);
    layersChild (gui, IDs::VisualEQ, { { "compIndex", comp++ } });
    gui.appendChild (createDefaultKeyboardNode (0, comp++, 60, 628, 840, 24, 0.27, 24.0, 96.0, "fff2f6f7",
                                                "ff08090d", "5546d8c6", "662ee8c7", "ff2ee8c7"),
                     nullptr);
    addBrowserToggleControls (gui, comp, browser, dropDown, button, false);
    gui.appendChild (addTemplateImageButton (button, comp, 60, 580, 90, 30, "arpEnabled", "ARP", false),
                     nullptr);

    // Has to come last: a component appended after this would have neither a layer nor a layerID.
    buildTemplateLayers (gui);
    return gui;
}
} // namespace

TEST (TemplateLayersTest, LayersStackBrowsersFirstThenControlsThenDisplaysContainersAndImages)
{
    const auto gui = buildSampleTemplateGui();

    // Within each group the component added later comes first: the expansion browser was added
    // after the preset browser, the keyboard after the fader. The group outranks that order, so
    // the browser controls stay ahead of the ARP button although it was added after them.
    EXPECT_EQ (layerNames (gui).joinIntoString ("|"),
               "Expansion Browser|Preset Browser|"
               "Preset Browser Control|Expansion Browser Control|Preset Browser Control|"
               "Button - arpEnabled|KEYBOARD|Fader - attack|Label - CUTOFF|Knob - filterCutoff|"
               "Visual EQ|Panel -|Panel - OSC 1|STATICIMAGE");

    const auto layers = gui.getChildWithName (IDs::LAYERS);
    ASSERT_EQ (layers, gui.getChild (0)); // emptied in place, not moved
    EXPECT_EQ ((int) gui[IDs::activeLayerIndex], 1);

    for (int k = 0; k < layers.getNumChildren(); ++k)
    {
        SCOPED_TRACE (k);
        const auto layer = layers.getChild (k);
        EXPECT_EQ (layer.getType(), IDs::LAYER);
        EXPECT_EQ ((int) layer[IDs::layerIndex], k);
        EXPECT_TRUE ((bool) layer[IDs::layerVisible]);
        EXPECT_FALSE ((bool) layer[IDs::layerLocked]);
        EXPECT_DOUBLE_EQ ((double) layer[IDs::opacity], 1.0);
    }

    // Every component names its layer by its own compIndex; the lists themselves get none.
    for (const auto& child : gui)
    {
        if (child.hasType (IDs::LAYERS) || child.hasType (IDs::IMAGES))
        {
            EXPECT_FALSE (child.hasProperty (IDs::layerID));
            continue;
        }

        const auto id = child[IDs::layerID].toString();
        // The link is checked from both ends: the component's id is built from its compIndex, for
        // example template_layer_4 for number 4, and a layer with that very id must exist.
        EXPECT_EQ (id, "template_layer_" + child[IDs::compIndex].toString());
        EXPECT_TRUE (layers.getChildWithProperty (IDs::layerID, id).isValid()) << id;
    }
}

// The whole saved form of the sample template: every property and child in order. With
// KAVRINO_REGENERATE_GOLDEN=1 in the environment the test writes the fixture instead.
TEST (TemplateLayersTest, TemplateBuildersMatchTheGoldenXml)
{
    // Must exist before the template is built, because the nodes store full artwork paths below
    // the application data folder.
    const ScopedAppDataFolder appData ("TemplateLayersGolden");
    const auto xml = buildSampleTemplateGui().createXml();
    ASSERT_NE (xml, nullptr);

    // The folder differs from machine to machine and line ends from platform to platform; both are
    // evened out so that the text depends on the builders alone.
    const auto text =
        xml->toString().replace (appData.folder.getFullPathName(), "$APPDATA").replace ("\r\n", "\n");
    const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("Assets/TemplateBuilders.xml");

    if (juce::SystemStats::getEnvironmentVariable ("KAVRINO_REGENERATE_GOLDEN", {}) == "1")
    {
        golden.getParentDirectory().createDirectory();
        // Control goes on to the comparison, which then reads back the text just written, so a
        // regenerating run says nothing about whether the builders changed.
        ASSERT_TRUE (golden.replaceWithText (text));
    }

    ASSERT_TRUE (golden.existsAsFile()) << "missing fixture " << golden.getFullPathName();
    EXPECT_EQ (text, golden.loadFileAsString().replace ("\r\n", "\n"));
}

TEST (TemplateLayersTest, TheActiveLayerIsTheSecondOnceThereAreTwo)
{
    for (const auto& [components, active] :
         { std::pair (0, 0), std::pair (1, 0), std::pair (2, 1), std::pair (40, 1) })
    {
        SCOPED_TRACE (components);
        juce::ValueTree gui (IDs::GUI);
        // A leftover index that fits none of the cases, so the step must overwrite it even when
        // there are no components. No LAYERS node is given either; the step has to make one.
        gui.setProperty (IDs::activeLayerIndex, 7, nullptr);
        for (int i = 0; i < components; ++i)
            layersChild (gui, IDs::KNOB, { { "compIndex", i + 1 }, { "linkID", "k" + juce::String (i) } });

        buildTemplateLayers (gui);

        EXPECT_EQ (gui.getChildWithName (IDs::LAYERS).getNumChildren(), components);
        EXPECT_EQ ((int) gui[IDs::activeLayerIndex], active);
    }
}

TEST (TemplateLayersTest, OldLayersAreReplacedAndAComponentWithoutNumberTakesItsPosition)
{
    juce::ValueTree gui (IDs::GUI);
    layersChild (gui, IDs::IMAGES);
    auto first = layersChild (gui, IDs::DRUMPAD);
    auto second = layersChild (gui, IDs::KNOB, { { "compIndex", 12 } });
    auto layers = layersChild (gui, IDs::LAYERS);
    // A layer from an earlier build with no component behind it. It must vanish, since the list is
    // built anew and not added to.
    layersChild (layers, IDs::LAYER, { { "layerName", "stale" } });

    buildTemplateLayers (gui);

    EXPECT_EQ (gui.getNumChildren(), 4); // no second LAYERS
    // The knob was added last and so comes first. The drum pad then stands at k = 1, which gives
    // it the number 2 in its layer id below.
    EXPECT_EQ (layerNames (gui).joinIntoString ("|"), "Knob -|DRUMPAD");
    EXPECT_EQ (second[IDs::layerID].toString(), "template_layer_12");
    EXPECT_EQ (first[IDs::layerID].toString(), "template_layer_2"); // second in order, k + 1

    juce::ValueTree invalid;
    buildTemplateLayers (invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST (TemplateLayersTest, LayerNamesSayWhatAComponentIsAndWhatItShows)
{
    const auto fifty = juce::String::repeatedString ("x", 50);

    struct Case
    {
        juce::Identifier type;
        std::vector<std::pair<const char*, juce::var>> properties;
        juce::String expected;
    };

    // The mode "preset" is matched with its case, so "Preset" counts as the expansion browser. A
    // linkID that is present but empty still wins over the text and leaves "Button -"; only a
    // missing one lets the text in. A panel prefers its title to its panelId. Spaces and tabs at
    // the end are trimmed, and types without a rule of their own show their type name.
    const Case cases[] = {
        { IDs::ASSETBROWSER, {}, "Expansion Browser" },
        { IDs::ASSETBROWSER, { { "browserMode", "preset" } }, "Preset Browser" },
        { IDs::ASSETBROWSER, { { "browserMode", "Preset" } }, "Expansion Browser" },
        { IDs::BUTTON, { { "linkID", "togglePresetBrowser" } }, "Preset Browser Control" },
        { IDs::BUTTON, { { "linkID", "toggleExpansionBrowser" } }, "Expansion Browser Control" },
        { IDs::DROPDOWN, { { "linkID", "Preset Select" } }, "Preset Browser Control" },
        { IDs::BUTTON, { { "linkID", "ExpansionBrowserToggle" } }, "Expansion Browser Control" },
        { IDs::DROPDOWN, { { "linkID", "expansionSelect" } }, "Expansion Browser Control" },
        { IDs::DROPDOWN, { { "linkID", "presetSelect" } }, "Preset Browser Control" },
        { IDs::BUTTON, { { "text", "EXPANSIONS" } }, "Preset Browser Control" },
        { IDs::VisualEQ, {}, "Visual EQ" },
        { IDs::GranularVisual, {}, "Granular Visual" },
        { IDs::METER, {}, "Meter" },
        { IDs::VUMETER, {}, "Meter" },
        { IDs::MIDIMETER, {}, "Meter" },
        { IDs::KNOB, { { "linkID", "filterCutoff" } }, "Knob - filterCutoff" },
        { IDs::FADER, { { "linkID", "attack" } }, "Fader - attack" },
        { IDs::BUTTON, { { "linkID", "" }, { "text", "HOLD" } }, "Button -" },
        { IDs::BUTTON, { { "text", "HOLD" } }, "Button - HOLD" },
        { IDs::DROPDOWN, { { "linkID", "arpMode" } }, "Dropdown - arpMode" },
        { IDs::LABEL, { { "text", "CUTOFF \t " } }, "Label - CUTOFF" },
        { IDs::LABEL, { { "text", fifty } }, ("Label - " + fifty).substring (0, 39) + "..." },
        { IDs::PanelContainer, { { "title", "OSC 1" }, { "panelId", "osc1" } }, "Panel - OSC 1" },
        { IDs::Panel, { { "panelId", "osc1" } }, "Panel - osc1" },
        { IDs::TABBEDCONTAINER, {}, "Panel -" },
        { IDs::DRUMPAD, {}, "DRUMPAD" },
        { "PatternGrid", {}, "PatternGrid" },
        { IDs::KEYBOARD, {}, "KEYBOARD" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree node (c.type);
        for (const auto& [name, value] : c.properties)
            node.setProperty (name, value, nullptr);

        SCOPED_TRACE (node.toXmlString());
        EXPECT_EQ (makeTemplateLayerName (node), c.expected);
    }

    // Cut names have a fixed length: "Label - " takes 8 characters, 31 of the 50 x's fill it up to
    // 39, and the three dots make 42.
    EXPECT_EQ (
        makeTemplateLayerName (juce::ValueTree (IDs::LABEL).setProperty (IDs::text, fifty, nullptr)).length(),
        42);
}
