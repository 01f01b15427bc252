/*
 * Drives a LayerBrowser with mouse events sent through a real window peer and checks the requests
 * it raises, the bounds it lays out and the properties it writes to the ValueTree. The fixture
 * builds a preset tree, turns it into browser rows with rebuild(), and logs the callbacks as text,
 * so a test can compare a whole series of clicks with one string. The tree is shared by handle: a
 * test that keeps a module node sees what the browser writes to it. After the preset is edited by
 * adding or removing nodes, rebuild() has to run before the browser's items match it again.
 */
#include "SynthEditor/LayerBrowser.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
// The property under which the browser keeps the open or closed state, on layer nodes and module
// nodes alike. It is spelled out here, so renaming it in the browser makes these tests fail.
const juce::Identifier layerBrowserTestExpanded{ "uiExpanded" };

/** A property row with a label and a given height, as the module rows are. */
struct LayerBrowserTestRow : public juce::PropertyComponent
{
    LayerBrowserTestRow (const juce::String& label, int height = 25)
        : juce::PropertyComponent (label, height)
    {
        // The slider is a real child that takes mouse presses itself, which lets a test press
        // something inside the row rather than the row.
        addAndMakeVisible (knob);
    }

    // The base class declares this pure virtual; the rows have no value to reload.
    void refresh() override {}
    // The slider gets just the content part of the row, so the label area at the left still
    // belongs to the row itself.
    void resized() override { knob.setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this)); }

    juce::Slider knob;
};

// Makes a bare module node. An LFO also gets a rate of 1.0, so the parameter tests have a known
// starting value and an OSC or ARP node lacks that property.
juce::ValueTree layerBrowserTestModule (const juce::Identifier& type, const juce::String& moduleId)
{
    juce::ValueTree module (type);
    module.setProperty (IDs::moduleId, moduleId, nullptr);

    if (type == IDs::LFO)
        module.setProperty (IDs::lfoRate, 1.0, nullptr);

    return module;
}

/** A browser of width 320 (content width 300) in a window on the desktop, over an instrument
    preset's layers, with every request recorded. Rows are labelled by the module's rowLabels. */
class LayerBrowserTest : public ::testing::Test
{
protected:
    LayerBrowserTest()
    {
        // Each callback adds one line of text, so both the order and the arguments of the requests
        // can be checked. None of them touches the preset, which shows what the browser does
        // without its owner's help.
        browser.onLayerAdded = [this] (const juce::String& name) { requests.add ("add layer " + name); };
        browser.onLayerDeleted = [this] (int index)
        { requests.add ("delete layer " + juce::String (index)); };
        browser.onModuleAddedToLayer = [this] (int index, const juce::String& type)
        { requests.add ("add module " + juce::String (index) + " " + type); };
        browser.onModuleDeletedFromLayer = [this] (int index, const juce::String& moduleId)
        { requests.add ("delete module " + juce::String (index) + " " + moduleId); };
        browser.onLayoutChanged = [this] { ++layoutChanges; };

        const auto rows = [this] (const juce::ValueTree& module)
        {
            // One row per comma-separated label, made at the current rowHeight. A module without
            // rowLabels yields an empty array, and so a section with no rows. The rows are plain
            // pointers that this fixture does not delete.
            juce::Array<juce::PropertyComponent*> result;
            for (const auto& label : juce::StringArray::fromTokens (module["rowLabels"].toString(), ",", {}))
                result.add (new LayerBrowserTestRow (label, rowHeight));
            return result;
        };
        // The same builder serves the three module types, so differences between sections come
        // from the node and not from the callback.
        browser.onCreateOSCComponents = rows;
        browser.onCreateLFOComponents = rows;
        browser.onCreateARPComponents = rows;

        window.setBounds (0, 0, 320, 900);
        browser.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (browser);
        // Being on the desktop gives the window the peer through which click() sends its events.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~LayerBrowserTest() override
    {
        // The browser is a member of its own, so it is detached and the window taken off the
        // desktop before either is destroyed.
        window.removeChildComponent (&browser);
        window.removeFromDesktop();
    }

    juce::ValueTree addLayer (const juce::String& name, std::initializer_list<juce::ValueTree> modules)
    {
        // The module handles are appended without copying, so a test that holds one goes on seeing
        // the node inside the preset.
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerName, name, nullptr);
        for (const auto& module : modules)
            layer.appendChild (module, nullptr);
        preset.appendChild (layer, nullptr);
        return layer;
    }

    /** What the synth editor does: empty the list, then one row per LAYER node. */
    void rebuild()
    {
        browser.clearLayers();

        for (const auto& layer : preset)
        {
            juce::Array<juce::ValueTree> modules;
            for (const auto& child : layer)
                modules.add (child);
            browser.addLayerFromState (layer[IDs::layerName].toString(), layer, modules);
        }
    }

    /** A press and release at the component's centre (or the given point), through the peer. */
    void click (juce::Component& on, std::optional<juce::Point<int>> at = std::nullopt)
    {
        // A fatal assertion in a helper leaves just the helper: the test goes on, but is marked as
        // failed. Hidden targets are caught here because their coordinates would hit something
        // else.
        ASSERT_TRUE (on.isShowing()) << on.getName();
        // The peer takes positions relative to the window, so the point is converted from the
        // clicked component's own coordinates.
        const auto point =
            window.getLocalPoint (&on, at.value_or (on.getLocalBounds().getCentre())).toFloat();
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        // The first event has the left button down and is the press, the second has no button and
        // is the release. The clock moves 300 ms per event, so two successive presses are 600 ms
        // apart.
        for (auto buttons :
             { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 300);
    }

    LayerBrowserTestRow& rowLabelled (LayerBrowser::ModuleSection& section, const juce::String& label)
    {
        // Searches the whole panel and keeps the last match, so labels should be unique within a
        // section. The reference is good until the next rebuild replaces the rows.
        LayerBrowserTestRow* found = nullptr;
        std::function<void (juce::Component&)> search = [&] (juce::Component& c)
        {
            if (auto* row = dynamic_cast<LayerBrowserTestRow*> (&c);
                row != nullptr && row->getName() == label)
                found = row;
            for (auto* child : c.getChildren())
                search (*child);
        };
        search (*section.panel);

        // Throwing ends the test with a message, where returning a null reference could not.
        if (found == nullptr)
            throw std::runtime_error ("no row " + label.toStdString());
        return *found;
    }

    juce::ValueTree preset{ IDs::PRESET };
    juce::Component window;
    LayerBrowser browser;
    juce::StringArray requests;
    int layoutChanges = 0;
    int rowHeight = 25;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (LayerBrowserTest, ButtonsHandTheirRequestsToTheOwnerAndChangeNoRows)
{
    // Layer i holds one module named OSC_i, so an index mixed up with another shows in the
    // expected text.
    for (int i = 0; i < 3; ++i)
        addLayer ("Layer " + juce::String (i + 1),
                  { layerBrowserTestModule (IDs::OSC, "OSC_" + juce::String (i)) });
    rebuild();
    ASSERT_EQ (browser.layerItems.size(), 3);

    click (browser.addLayerButton);
    click (browser.layerItems[2]->addLfoButton);
    click (browser.layerItems[0]->addOscButton);
    click (browser.layerItems[1]->addArpButton);
    click (browser.layerItems[1]->deleteButton);
    click (browser.layerItems[2]->sections[0]->deleteButton);

    EXPECT_EQ (requests.joinIntoString ("|"), "add layer New Layer|add module 2 LFO|add module 0 OSC|"
                                              "add module 1 ARP|delete layer 1|delete module 2 OSC_2");
    EXPECT_EQ (browser.layerItems.size(), 3);
    // The clicks asked for an LFO in this layer and for the removal of OSC_2, yet the node still
    // has its one module: carrying out a request is left to the owner.
    EXPECT_EQ (preset.getChild (2).getNumChildren(), 1);

    // A module id is read when X is pressed, not when the section was made.
    preset.getChild (0).getChild (0).setProperty (IDs::moduleId, "OSC_renamed", nullptr);
    requests.clear();
    click (browser.layerItems[0]->sections[0]->deleteButton);
    EXPECT_EQ (requests.joinIntoString ("|"), "delete module 0 OSC_renamed");

    // Out of range and unknown modules ask nothing; an unknown module lays out again.
    requests.clear();
    // Taken as a baseline because the rebuild and the clicks may already have raised the count.
    const auto changesBefore = layoutChanges;
    browser.removeLayerItem (3);
    browser.removeLayerItem (-1);
    browser.deleteModuleFromLayer (7, "OSC_0");
    // Layer 1 exists but holds OSC_1, so this is the unknown-module case and accounts for the
    // single extra layout. The three calls before it have an index out of range.
    browser.deleteModuleFromLayer (1, "OSC_0");
    EXPECT_TRUE (requests.isEmpty()) << requests.joinIntoString ("|");
    EXPECT_EQ (layoutChanges, changesBefore + 1);

    browser.deleteModuleFromLayer (1, "OSC_1");
    EXPECT_EQ (requests.joinIntoString ("|"), "delete module 1 OSC_1");
}

TEST_F (LayerBrowserTest, RowButtonsAndSectionsArePlacedForAContentWidthOf300)
{
    // Two labels give the first section two rows; the sections after it have none and so show the
    // height of an empty panel.
    auto osc = layerBrowserTestModule (IDs::OSC, "OSC_1");
    osc.setProperty ("rowLabels", "Waveform,Level", nullptr);
    addLayer ("Lead", { osc, layerBrowserTestModule (IDs::LFO, "LFO_2"),
                        layerBrowserTestModule (IDs::OSC, "OSC_3") });
    rebuild();

    ASSERT_EQ (browser.content.getWidth(), 300);
    auto& item = *browser.layerItems[0];
    // The "v" prefix marks an open item and ">" a closed one.
    EXPECT_EQ (item.headerButton.getButtonText(), "v Lead");
    EXPECT_EQ (item.headerButton.getBounds(), juce::Rectangle<int> (4, 2, 292, 22));
    // The right edge is 234 + 60 = 294, 6 short of the content width. The add buttons start at 6
    // and follow at steps of 70: 66 wide with a gap of 4.
    EXPECT_EQ (item.deleteButton.getBounds(), juce::Rectangle<int> (234, 30, 60, 24));
    EXPECT_EQ (item.addOscButton.getBounds(), juce::Rectangle<int> (6, 30, 66, 24));
    EXPECT_EQ (item.addLfoButton.getBounds(), juce::Rectangle<int> (76, 30, 66, 24));
    EXPECT_EQ (item.addArpButton.getBounds(), juce::Rectangle<int> (146, 30, 66, 24));

    // Titles number across types; the first section has two 25-high rows (50), the others none.
    juce::StringArray titles;
    for (auto* section : item.sections)
        titles.add (section->headerButton.getButtonText());
    EXPECT_EQ (titles.joinIntoString ("|"), "v OSC 1|v LFO 2|v OSC 3");

    auto& first = *item.sections[0];
    // The open layer's own controls take 58, and the header starts 2 below them at 60. The panel
    // follows at 60 + 26 = 86 and ends at 136; 2 more make the section 80 high, so the next one
    // starts at 138.
    EXPECT_EQ (first.headerButton.getBounds(), juce::Rectangle<int> (8, 60, 254, 26));
    EXPECT_EQ (first.deleteButton.getBounds(), juce::Rectangle<int> (264, 62, 26, 22));
    EXPECT_EQ (first.panel->getBounds(), juce::Rectangle<int> (8, 86, 284, 50));
    // Starting at 138, the second header is at 140 and its panel at 140 + 26 = 166. Without rows
    // the panel is 120 high, which makes the section 120 + 30 = 150.
    EXPECT_EQ (item.sections[1]->panel->getBounds(), juce::Rectangle<int> (8, 166, 284, 120));
    EXPECT_EQ (browser.content.getHeight(), 58 + 80 + 150 + 150);

    // Collapsing a section leaves a 22-high header.
    click (first.headerButton);
    EXPECT_EQ (first.headerButton.getButtonText(), "> OSC 1");
    EXPECT_FALSE (first.panel->isVisible());
    EXPECT_EQ (first.headerButton.getHeight(), 22);
    // A closed section takes 26, its 22-high header with 2 above and below, so the next header
    // moves up to 86.
    EXPECT_EQ (item.sections[1]->headerButton.getY(), 58 + 26 + 2);
    EXPECT_EQ (browser.content.getHeight(), 58 + 26 + 150 + 150);
}

TEST_F (LayerBrowserTest, SectionPanelsTakeTheirRowsClampedBetween48And420)
{
    // Pairs of the single row's height and the panel height expected for it: 30 is raised to 48,
    // 200 is kept, 500 is cut to 420.
    const std::pair<int, int> cases[] = { { 30, 48 }, { 200, 200 }, { 500, 420 } };

    for (const auto& [reported, laidOut] : cases)
    {
        preset.removeAllChildren (nullptr);
        // Read when the rows are made, so it has to be set before rebuild().
        rowHeight = reported;
        auto lfo = layerBrowserTestModule (IDs::LFO, "LFO_1");
        lfo.setProperty ("rowLabels", "Rate", nullptr);
        addLayer ("Mod", { lfo });
        rebuild();

        auto& section = *browser.layerItems[0]->sections[0];
        EXPECT_EQ (section.panel->getHeight(), laidOut) << reported;
        // 58 for the layer's controls and 30 around the panel, so a row of 200 gives a content
        // height of 288.
        EXPECT_EQ (browser.content.getHeight(), 58 + laidOut + 30) << reported;
    }

    // Without a row builder the section is empty and gets 120.
    browser.onCreateARPComponents = nullptr;
    preset.removeAllChildren (nullptr);
    auto arp = layerBrowserTestModule (IDs::ARP, "ARP_1");
    arp.setProperty ("rowLabels", "Gate", nullptr);
    addLayer ("Seq", { arp });
    rebuild();
    // An empty panel does not go through the clamp, which would turn 0 into 48.
    EXPECT_EQ (browser.layerItems[0]->sections[0]->panel->getHeight(), 120);
    EXPECT_EQ (browser.layerItems[0]->sections[0]->panel->getTotalContentHeight(), 0);
}

TEST_F (LayerBrowserTest, ExpandedStateIsWrittenToTheNodesAndSurvivesARebuild)
{
    auto lfo = layerBrowserTestModule (IDs::LFO, "LFO_1");
    // Another handle on the preset itself, not a copy: getChild (0) is the first layer, and
    // changes made by the browser show through it.
    const auto layer = preset;
    addLayer ("One", { lfo });
    addLayer ("Two", { layerBrowserTestModule (IDs::OSC, "OSC_2") });
    rebuild();

    // A section writes its flag when made; a layer row only when toggled.
    EXPECT_TRUE (lfo.hasProperty (layerBrowserTestExpanded));
    EXPECT_TRUE ((bool) lfo[layerBrowserTestExpanded]);
    EXPECT_FALSE (layer.getChild (0).hasProperty (layerBrowserTestExpanded));

    click (browser.layerItems[0]->headerButton);
    auto* item = browser.layerItems[0];
    EXPECT_EQ (item->headerButton.getButtonText(), "> One");
    EXPECT_FALSE ((bool) layer.getChild (0)[layerBrowserTestExpanded]);
    // Closing a layer has to hide its buttons and its section's parts one by one, since they would
    // otherwise still take clicks where the next layer now lies.
    for (auto* button : { &item->deleteButton, &item->addOscButton, &item->addLfoButton, &item->addArpButton,
                          &item->sections[0]->headerButton, &item->sections[0]->deleteButton })
        EXPECT_FALSE (button->isVisible()) << button->getButtonText();
    EXPECT_FALSE (item->sections[0]->panel->isVisible());
    // The closed first layer takes 26, and the second layer's header sits 2 below that.
    EXPECT_EQ (browser.layerItems[1]->headerButton.getY(), 26 + 2);

    click (browser.layerItems[1]->sections[0]->headerButton);
    EXPECT_FALSE ((bool) layer.getChild (1).getChild (0)[layerBrowserTestExpanded]);

    // The new items have no memory of the old ones, so their state can come from the nodes alone.
    rebuild();
    EXPECT_FALSE (browser.layerItems[0]->expanded);
    EXPECT_EQ (browser.layerItems[0]->headerButton.getButtonText(), "> One");
    EXPECT_FALSE (browser.layerItems[0]->deleteButton.isVisible());
    EXPECT_FALSE (browser.layerItems[1]->sections[0]->expanded);
    // Numbering starts again in each layer: this is the second module of the preset but the first
    // of its layer.
    EXPECT_EQ (browser.layerItems[1]->sections[0]->headerButton.getButtonText(), "> OSC 1");
    // The closed layer takes 26, the open one's controls 58 and its closed section 26, 110 in all.
    EXPECT_EQ (browser.content.getHeight(), 26 + 58 + 26);
}

TEST_F (LayerBrowserTest, ModuleParameterGoesToTheFirstShownModuleWithIt)
{
    auto firstLfo = layerBrowserTestModule (IDs::LFO, "LFO_layer_1_1");
    auto secondLfo = layerBrowserTestModule (IDs::LFO, "LFO_layer_2_2");
    addLayer ("One", { layerBrowserTestModule (IDs::OSC, "OSC_layer_1_3"), firstLfo });
    addLayer ("Two", { secondLfo });
    rebuild();

    // With an empty module id the value goes to the first module that already has the property.
    // The OSC before firstLfo has no rate and is passed over, and the search stops before
    // secondLfo.
    browser.updateModuleParameter (IDs::lfoRate.toString(), 3.5f, {});
    EXPECT_DOUBLE_EQ ((double) firstLfo[IDs::lfoRate], 3.5);
    EXPECT_DOUBLE_EQ ((double) secondLfo[IDs::lfoRate], 1.0);

    // A given id picks exactly that module, even though an earlier one has the property too.
    browser.updateModuleParameter (IDs::lfoRate.toString(), 7.0f, "LFO_layer_2_2");
    EXPECT_DOUBLE_EQ ((double) firstLfo[IDs::lfoRate], 3.5);
    EXPECT_DOUBLE_EQ ((double) secondLfo[IDs::lfoRate], 7.0);

    // Nothing has the property, or the module is not shown: nothing is written.
    browser.updateModuleParameter (IDs::arpGate.toString(), 0.2f, {});
    browser.updateModuleParameter (IDs::lfoRate.toString(), 9.0f, "LFO_missing");
    browser.updateModuleParameter ({}, 9.0f, {});
    EXPECT_FALSE (firstLfo.hasProperty (IDs::arpGate));
    EXPECT_DOUBLE_EQ ((double) firstLfo[IDs::lfoRate], 3.5);
    EXPECT_DOUBLE_EQ ((double) secondLfo[IDs::lfoRate], 7.0);
}

TEST_F (LayerBrowserTest, ConnectClickOnARowReportsItsParameterLayerAndModule)
{
    juce::StringArray reported;
    browser.setOnParameterSelected (
        [&] (const juce::String& parameterId, const juce::String& layerKey, const juce::String& moduleId)
        { reported.add (parameterId + " " + layerKey + " " + moduleId); });

    auto arp = layerBrowserTestModule (IDs::ARP, "ARP_layer_2_4");
    arp.setProperty ("rowLabels", "Arp Enabled,Arp Gate,Filter Cutoff", nullptr);
    // Has no moduleId, to show which id is reported in its place.
    juce::ValueTree unnamedArp (IDs::ARP);
    unnamedArp.setProperty ("rowLabels", "Swing", nullptr);
    addLayer ("One", { layerBrowserTestModule (IDs::OSC, "OSC_layer_1_1") });
    addLayer ("Two", { layerBrowserTestModule (IDs::LFO, "LFO_layer_2_3"), arp, unnamedArp });
    rebuild();

    auto& arpSection = *browser.layerItems[1]->sections[1];

    // Unarmed, or armed without a target: nothing.
    click (rowLabelled (arpSection, "Arp Gate"));
    // Arming takes both connectMode and a target id; the id is still empty here.
    browser.connectMode = true;
    click (rowLabelled (arpSection, "Arp Gate"));
    EXPECT_TRUE (reported.isEmpty());

    // A section header, or a panel's space below its rows, reports nothing and stays armed.
    browser.connectTargetId = "gui_comp_3";
    // Two clicks close the section and open it again, so its rows are showing for the clicks that
    // follow.
    click (arpSection.headerButton);
    click (arpSection.headerButton);
    // The one 25-high row sits in a panel raised to 48, so y = 40 falls on the empty space below
    // it.
    click (*browser.layerItems[1]->sections[2]->panel, juce::Point<int> (10, 40));
    EXPECT_TRUE (reported.isEmpty());
    EXPECT_TRUE (browser.connectMode);
    EXPECT_EQ (browser.connectTargetId, "gui_comp_3");

    // A press on the row's slider walks up to the row.
    click (rowLabelled (arpSection, "Arp Gate").knob);
    // The layer key counts from 0, so the second layer is layer_1. The module id is passed on as
    // it stands, whatever numbers it contains.
    EXPECT_EQ (reported.joinIntoString ("|"), "arpGate layer_1 ARP_layer_2_4");
    EXPECT_FALSE (browser.connectMode);
    EXPECT_TRUE (browser.connectTargetId.isEmpty());

    // Once disarmed, further clicks report nothing.
    click (rowLabelled (arpSection, "Arp Enabled"));
    EXPECT_EQ (reported.size(), 1);

    // A label outside the table, and a module without an id.
    for (auto [row, expected] :
         { std::pair (&rowLabelled (arpSection, "Filter Cutoff"), "filtercutoff layer_1 ARP_layer_2_4"),
           std::pair (&rowLabelled (*browser.layerItems[1]->sections[2], "Swing"),
                      "arpSwing layer_1 arp_2") })
    {
        reported.clear();
        // Armed again on each pass, because a reported click disarms the browser.
        browser.connectMode = true;
        browser.connectTargetId = "gui_comp_3";
        // Near the left edge, so the press lands on the row's label and not on its slider.
        click (*row, juce::Point<int> (5, 5));
        EXPECT_EQ (reported.joinIntoString ("|"), expected);
    }
}

TEST_F (LayerBrowserTest, ConnectClickWithoutACallbackStillDisarms)
{
    auto osc = layerBrowserTestModule (IDs::OSC, "OSC_layer_1_1");
    osc.setProperty ("rowLabels", "Detune", nullptr);
    addLayer ("One", { osc });
    rebuild();

    // No callback was set in this test. The click must still end connect mode, or the browser
    // would stay armed with nobody to tell.
    browser.connectMode = true;
    browser.connectTargetId = "gui_comp_1";
    click (rowLabelled (*browser.layerItems[0]->sections[0], "Detune"));
    EXPECT_FALSE (browser.connectMode);
    EXPECT_TRUE (browser.connectTargetId.isEmpty());
}

TEST (LayerBrowserLabelTest, LabelsMapToParameterIds)
{
    // The module type decides between equal labels: "Mode" is arpMode for an ARP but veq:display
    // for a VEQ. Bands are counted from 1 in labels and from 0 in ids, so "Band 2 Type" becomes
    // band:1, and just for the equaliser types. Matching is case-sensitive: "gate" misses the
    // table and falls back to the lower-cased label.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "Waveform", "OSC", "synthWaveform" },
        { "Level", "OSC", "synthLevel" },
        { "Morph", "OSC", "synthPhase" },
        { "Phase", "OSC", "synthPhase" },
        { "Arp Gate", "ARP", "arpGate" },
        { "Gate", "ARP", "arpGate" },
        { "Mode", "ARP", "arpMode" },
        { "LFO Routing", "LFO", "lfoRouting" },
        { "Type", "LFO", "lfoType" },
        { "gate", "ARP", "gate" },
        { "Filter Cutoff", "OSC", "filtercutoff" },
        { "Mode", "VEQ", "veq:display" },
        { "Band 2 Type", "VISUAL_EQ", "veq:band:1:type" },
        { "Pan", "VEQ", "synthPan" },
        { "Band 2 Type", "LFO", "band2type" },
    };

    for (const auto& [label, type, expected] : cases)
        EXPECT_EQ (LayerBrowser::parameterIdForLabel (label, type), expected) << label << " " << type;
}
} // namespace
