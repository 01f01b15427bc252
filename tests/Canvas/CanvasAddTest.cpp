/*
 * Exercises adding components to a GUIView and checks the result in the project's value tree
 * rather than in anything drawn. A test calls one of the canvas's add methods, collects the nodes
 * that appeared under the GUI node, and compares their types, bounds, layers, link ids and parent
 * tags with literal values. The undo history is a singleton shared by every test, so the fixture
 * clears it together with each new canvas and again on teardown. The closing test mixes recorded
 * and unrecorded adds with undo and redo, and checks after every step which nodes are in the tree
 * and that the canvas still has designs for them.
 */
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
using CanvasAddTypeCounts = std::map<juce::String, int>;

/** A design canvas of the default design size over a blank project, with a fresh undo history. */
struct CanvasAddTest : ::testing::Test
{
    // Declared first so that JUCE is initialised before the other members exist and shut down
    // after they are gone, since C++ destroys members in reverse order.
    juce::ScopedJuceInitialiser_GUI juceGui;
    // The canvas is given the address of this object, so it has to be declared before the canvas
    // and outlive it.
    juce::MidiKeyboardState keyboard;
    // A ValueTree is a handle to shared data, which is why nodes the canvas adds can be read back
    // here through the same root.
    juce::ValueTree root;
    std::unique_ptr<GUIView> canvas;

    void SetUp() override { resetCanvas(); }

    void TearDown() override
    {
        // The history belongs to a singleton that outlives the fixture; without the clear below,
        // steps recorded here would still be undoable in the next test.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    // Also called inside the table-driven loops: a new root restarts the numbering in names such
    // as "Knob 1", and the cleared history means that canUndo() tells only about the case at hand.
    void resetCanvas()
    {
        // The old canvas is destroyed while its tree is still held by root, before root is pointed
        // at a new project.
        canvas.reset();
        KUndoManager::getInstance()->clearUndoHistory();
        root = createBlankProjectRoot();
        canvas = std::make_unique<GUIView> (root, &keyboard);
        // The expected bounds depend on this size: a 54 px knob asked for at x 990 ends at 1000 -
        // 54 = 946.
        canvas->setSize (1000, 600);
    }

    juce::ValueTree guiNode() const { return root.getChildWithName (IDs::GUI); }
    juce::Array<juce::ValueTree> components() const { return getComponentNodes (guiNode()); }

    /** The component nodes that the action appends, in child order. */
    template <typename Action> juce::Array<juce::ValueTree> appendedBy (Action&& action)
    {
        // ValueTree equality compares the underlying node, not its properties, so two knobs with
        // identical settings count as two. Nodes that the action removes go unnoticed here.
        const auto before = components();
        action();
        juce::Array<juce::ValueTree> added;

        for (const auto& node : components())
            if (! before.contains (node))
                added.add (node);

        return added;
    }

    // Index 0 is the front layer: after two knobs the list reads "Knob 2", "Knob 1".
    juce::StringArray layerNames() const
    {
        juce::StringArray names;

        for (const auto& layer : getFlattenedLayers (guiNode()))
            names.add (layer[IDs::layerName].toString());

        return names;
    }

    // Gives an invalid tree when no component has the type; reading a property from that yields an
    // empty value instead of failing.
    juce::ValueTree firstOfType (const juce::Identifier& type) const
    {
        for (const auto& node : components())
            if (node.hasType (type))
                return node;

        return {};
    }
};

CanvasAddTypeCounts canvasAddCountTypes (const juce::Array<juce::ValueTree>& nodes)
{
    // Only types that occur get an entry, so comparing two maps also fails on a type that was not
    // expected, and an empty list of nodes equals an empty map.
    CanvasAddTypeCounts counts;

    for (const auto& node : nodes)
        ++counts[node.getType().toString()];

    return counts;
}

bool canvasAddHasDesignList (const juce::ValueTree& node)
{
    // The visual EQ design is no design wrapper: its own list is not searched by findDesignForNode.
    return ! node.hasType (IDs::VisualEQ);
}
} // namespace

//==============================================================================
TEST_F (CanvasAddTest, EachMenuIdAddsItsNodesOnTheirLayerWithTheirDesignsAndUndoStep)
{
    struct Case
    {
        int id;
        // The complete set of appended types with their counts, not a minimum.
        CanvasAddTypeCounts types;
        // Name expected at index 0 of the layer list; for an add that makes several layers this is
        // the layer of the last node.
        const char* frontLayer;
        const char* undoStep; // empty: the add is not undoable
    };

    // A type may serve several ids: 3 and 4 both append a BUTTON and differ here only by layer
    // name. Id 25 appends 1 + 8 = 9 nodes, and id 26 appends 5 + 3 + 1 + 14 + 5 = 28, yet both
    // show a single undo step.
    const std::vector<Case> cases = {
        { 1, { { "KNOB", 1 } }, "Knob 1", "" },
        { 2, { { "FADER", 1 } }, "Fader 1", "" },
        { 3, { { "BUTTON", 1 } }, "Button 1", "" },
        { 4, { { "BUTTON", 1 } }, "Checkbox 1", "" },
        { 5, { { "DROPDOWN", 1 } }, "DropDown 1", "" },
        { 6, { { "LABEL", 1 } }, "Label 1", "" },
        { 7, { { "METER", 1 } }, "Meter 1", "" },
        { 8, { { "ASSETBROWSER", 1 } }, "Expansion Browser", "" },
        { 9, { { "ASSETBROWSER", 1 } }, "Preset Browser", "" },
        { 10, { { "LABEL", 2 }, { "DROPDOWN", 1 } }, "Preset Next", "Adding preset dropdown navigator" },
        { 11, { { "VUMETER", 1 } }, "VU Meter 1", "" },
        { 12, { { "ANALYZER", 1 } }, "Analyzer 1", "" },
        { 13, { { "KEYBOARD", 1 } }, "Keyboard 1", "" },
        { 14, { { "DRUMPAD", 1 } }, "DrumPad 1", "" },
        { 15, { { "MIDIMETER", 1 } }, "MIDI Meter 1", "" },
        { 16, { { "VENDORBUTTON", 1 } }, "Vendor Button 1", "" },
        { 17, { { "STATICIMAGE", 1 } }, "Image 1", "" },
        { 18, { { "VisualEQ", 1 } }, "Visual EQ", "" },
        { 19, { { "GranularVisual", 1 } }, "Granular Visual", "" },
        { 20, { { "TABBEDCONTAINER", 1 } }, "Tabbed Container 1", "Add Tabbed Container" },
        { 21, { { "PanelContainer", 1 } }, "Panel 1", "" },
        { 22, { { "LED", 1 } }, "LED 1", "Add LED" },
        { 23, { { "PluginToolbar", 1 } }, "Plugin Toolbar", "" },
        { 24, { { "StepSequencer", 1 } }, "Step Sequencer 1", "Create Step Sequencer" },
        { 25, { { "PatternGrid", 1 }, { "DRUMPAD", 8 } }, "PatternGrid", "Create Pattern Grid" },
        { 26,
          { { "KNOB", 5 }, { "DROPDOWN", 3 }, { "BUTTON", 1 }, { "LABEL", 14 }, { "StepSequencer", 5 } },
          "Arp & Step Sequencer Builder",
          "Create Arp & Step Sequencer Builder" },
        { 27, { { "PanelSwitcher", 1 } }, "Dropdown+", "Adding Dropdown+" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("menu id " + std::to_string (c.id));
        resetCanvas();

        const auto added = appendedBy ([&] { canvas->addComponentById (c.id, 100, 100); });
        EXPECT_EQ (canvasAddCountTypes (added), c.types);
        // Read after the add, because the layer takes its name from what was put on it.
        EXPECT_EQ (layerNames()[0], juce::String (c.frontLayer));

        auto* undo = KUndoManager::getInstance();
        // The history was emptied by the reset, so anything undoable now was recorded by this add.
        // An empty undoStep therefore demands that nothing was recorded.
        EXPECT_EQ (undo->canUndo(), juce::String (c.undoStep).isNotEmpty());

        if (undo->canUndo())
        {
            EXPECT_EQ (undo->getUndoDescription(), juce::String (c.undoStep));
        }

        // compIndex has to run 1, 2, 3 ... in child order without gaps; 0 is left over to mean no
        // component, as the tab test uses it.
        int expectedIndex = 1;

        for (const auto& node : components())
        {
            EXPECT_EQ ((int) node[IDs::compIndex], expectedIndex++);
            EXPECT_TRUE (findLayerById (guiNode(), node[IDs::layerID].toString()).isValid());

            if (canvasAddHasDesignList (node))
            {
                EXPECT_NE (canvas->getDesigns().findDesignForNode (node), nullptr)
                    << node.getType().toString();
            }
        }
    }

    // The direct neighbours of the valid range 1 to 27, and a negative id, must leave the tree as
    // it was.
    for (int id : { 0, 28, -1 })
    {
        resetCanvas();
        EXPECT_TRUE (appendedBy ([&] { canvas->addComponentById (id, 100, 100); }).isEmpty()) << id;
    }
}

TEST_F (CanvasAddTest, FitsNewNodesIntoTheCanvasOrPlacesThemExactly)
{
    struct Case
    {
        int id, x, y;
        // Bounds of the first appended node only. For id 10 that is the "<" label, not the whole
        // navigator.
        juce::Rectangle<int> firstBounds;
    };

    // Fitted adds are moved back by the size of the whole item. The navigator starts at x 748
    // because its three parts span 252 px (1000 - 252), and the switcher at 1000 - 160 = 840 and
    // 600 - 46 = 554. The checkbox is moved by 44 px to 956, although its node is only 28 wide.
    const std::vector<Case> cases = {
        { 1, 990, 590, { 946, 546, 54, 54 } },    // knob fitted into 1000 x 600
        { 1, -20, 10, { 0, 10, 54, 54 } },        // never left of the canvas
        { 13, 100, 590, { 100, 550, 316, 50 } },  // keyboard: 50 high, y up to H - 50
        { 4, 990, 590, { 956, 556, 28, 28 } },    // checkbox fitted as a 44 x 44 button
        { 20, 990, 590, { 990, 590, 400, 300 } }, // tabbed container exactly at the point
        { 21, 990, 590, { 990, 590, 200, 150 } }, // panel container too
        { 22, 990, 590, { 990, 590, 50, 50 } },   // and the LED
        { 24, 990, 590, { 990, 590, 400, 100 } }, // and the step sequencer
        { 10, 990, 590, { 748, 568, 30, 32 } },   // preset navigator: "<" at the clamped origin
        { 27, 990, 590, { 840, 554, 160, 46 } },  // panel switcher
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("menu id " + std::to_string (c.id) + " at " + std::to_string (c.x) + ", " +
                      std::to_string (c.y));
        resetCanvas();
        // The tabbed container's design snaps its node to the designer grid as it is built.
        guiNode().setProperty (IDs::editorSnapToGrid, false, nullptr);
        const auto added = appendedBy ([&] { canvas->addComponentById (c.id, c.x, c.y); });
        // Ends the test here if nothing was added, because getFirst() on an empty array would give
        // an invalid tree and a misleading bounds failure.
        ASSERT_FALSE (added.isEmpty());
        EXPECT_EQ (getNodeBounds (added.getFirst()), c.firstBounds);
    }

    // A canvas only 60 px wide: the knob keeps its width and may stick out up to x 50.
    canvas->setSize (60, 600);
    // Fitting the full width would give 60 - 54 = 6. Here the x limit is 50 instead, 10 px short
    // of the canvas edge, so the request for 400 becomes 50 and the knob reaches to 104.
    const auto narrow = appendedBy ([&] { canvas->addKnob (400, 10); });
    ASSERT_EQ (narrow.size(), 1);
    EXPECT_EQ (getNodeBounds (narrow.getFirst()), juce::Rectangle<int> (50, 10, 54, 54));
}

TEST_F (CanvasAddTest, CheckboxAndPresetNavigatorCarryTheirRoles)
{
    const auto checkbox = appendedBy ([&] { canvas->addCheckbox (10, 10); });
    // The size is asserted before indexing, since the checks below read element 0.
    ASSERT_EQ (checkbox.size(), 1);
    // The node type is a plain BUTTON, so the role, the two image names and the toggle flag are
    // what set a checkbox apart.
    EXPECT_EQ (checkbox[0][IDs::controlRole].toString(), "checkbox");
    EXPECT_EQ (checkbox[0][IDs::onImageName].toString(), "default_checkbox_on");
    EXPECT_EQ (checkbox[0][IDs::offImageName].toString(), "default_checkbox_off");
    EXPECT_TRUE ((bool) checkbox[0][IDs::toggle]);

    const auto navigator = appendedBy ([&] { canvas->addPresetNavigator (100, 200); });
    ASSERT_EQ (navigator.size(), 3);
    const juce::StringArray links{ "presetPrevious", "presetSelect", "presetNext" };
    // Offsets from the requested x are 0, 36 and 222. The last label is 30 wide, which gives the
    // span of 222 + 30 = 252 that the fitting test relies on.
    const int xs[] = { 100, 136, 322 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (navigator[i][IDs::linkID].toString(), links[i]);
        EXPECT_EQ ((int) navigator[i][IDs::x], xs[i]);
        EXPECT_EQ ((int) navigator[i][IDs::y], 200);
    }

    EXPECT_EQ (navigator[0][IDs::text].toString(), "<");
    EXPECT_EQ (navigator[2][IDs::text].toString(), ">");
    EXPECT_EQ ((int) navigator[1][IDs::presetType], 0);
    EXPECT_TRUE ((bool) navigator[1][IDs::centeredText]);
    // Each of the three nodes got a layer of its own in front of the former one, so the names read
    // in reverse order of adding, with the earlier checkbox at the back.
    EXPECT_EQ (layerNames().joinIntoString ("|"), "Preset Next|Preset Dropdown|Preset Previous|Checkbox 1");
}

TEST_F (CanvasAddTest, ArpBuilderPlacesItsPanelInsideTheCanvasOnOneLayer)
{
    juce::StringArray announced;
    // Installed before the add, because the ids are announced while the add runs.
    canvas->onLinkTargetAnnounced = [&] (const juce::String& id) { announced.add (id); };

    // The point is too far to the lower right for the panel, so its origin is moved to (374, 114),
    // which leaves 626 x 486 px to the canvas edges.
    const auto added = appendedBy ([&] { canvas->addArpStepBuilder (900, 500); });
    // 9 controls with 9 captions in the top row, then 5 lanes of 2 nodes: 18 + 10 = 28. The
    // indices used below depend on this order.
    ASSERT_EQ (added.size(), 28);

    // Top row: each control before its caption; then each lane's caption before its sequencer.
    const juce::StringArray order{ "BUTTON", "LABEL", "KNOB",     "LABEL", "DROPDOWN", "LABEL",
                                   "KNOB",   "LABEL", "DROPDOWN", "LABEL", "KNOB",     "LABEL",
                                   "KNOB",   "LABEL", "KNOB",     "LABEL", "DROPDOWN", "LABEL" };

    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (added[i].getType().toString(), order[i]) << i;

    // Origin (374, 114): the checkbox at (0, 18), its caption at (-10, 31); the Rate knob at
    // (44, 14), 46 x 46, its caption 48 below; the Sync drop-down's caption 15 above it.
    EXPECT_EQ (getNodeBounds (added[0]), juce::Rectangle<int> (374, 132, 28, 28));
    EXPECT_EQ (getNodeBounds (added[1]), juce::Rectangle<int> (364, 163, 52, 14));
    EXPECT_EQ (getNodeBounds (added[2]), juce::Rectangle<int> (418, 128, 46, 46));
    // The caption is 8 px wider than the 46 px knob and starts 4 px further left, so it is centred
    // under it.
    EXPECT_EQ (getNodeBounds (added[3]), juce::Rectangle<int> (414, 176, 54, 14));
    EXPECT_EQ (getNodeBounds (added[4]), juce::Rectangle<int> (474, 134, 62, 24));
    EXPECT_EQ (getNodeBounds (added[5]), juce::Rectangle<int> (474, 119, 62, 14));
    EXPECT_EQ (added[3][IDs::text].toString(), "Rate");
    EXPECT_DOUBLE_EQ ((double) added[3][IDs::fontHeight], 8.5);

    struct Lane
    {
        const char *caption, *linkID, *type, *colour;
    };

    // Listed in child order, top lane first; the loop below uses the position in this table as the
    // lane number.
    const Lane lanes[] = { { "Pitch", "arpPitch", "Grid", "Orange" },
                           { "Velocity", "arpVel", "Bar", "Cyan" },
                           { "Gate", "arpStepGate", "Gate", "Green" },
                           { "Probability", "arpProb", "Diamond", "Purple" },
                           { "Ratchet", "arpRatch", "Block", "Pink" } };

    for (int lane = 0; lane < 5; ++lane)
    {
        // The lanes follow the 18 nodes of the top row in pairs: lane 0 is at 18 and 19, lane 4 at
        // 26 and 27.
        const auto caption = added[18 + 2 * lane];
        const auto sequencer = added[19 + 2 * lane];
        // Origin y, plus 80 for the top row, plus 78 per lane. A sequencer is 72 high, which
        // leaves a gap of 6; lane 4 starts at 506 and ends at 578, inside the canvas.
        const int laneY = 114 + 80 + 78 * lane;
        EXPECT_EQ (caption[IDs::text].toString(), lanes[lane].caption);
        // The 14 px caption is centred on the 72 px lane: (72 - 14) / 2 = 29.
        EXPECT_EQ (getNodeBounds (caption), juce::Rectangle<int> (374, laneY + 29, 52, 14));
        EXPECT_EQ (getNodeBounds (sequencer), juce::Rectangle<int> (428, laneY, 560, 72));
        EXPECT_EQ (sequencer[IDs::linkID].toString(), lanes[lane].linkID);
        EXPECT_EQ (sequencer[IDs::sequencerType].toString(), lanes[lane].type);
        EXPECT_EQ (sequencer[IDs::stepColor].toString(), lanes[lane].colour);
        EXPECT_EQ ((int) sequencer[IDs::numSteps], 16);
    }

    // Taken from the first node and then required of all 28, so the builder stays on one layer.
    const auto layerId = added[0][IDs::layerID].toString();
    EXPECT_TRUE (layerId.startsWith ("layer_"));

    for (const auto& node : added)
        EXPECT_EQ (node[IDs::layerID].toString(), layerId);

    EXPECT_EQ (layerNames(), juce::StringArray ("Arp & Step Sequencer Builder"));
    // Announcement order is not child order: the checkbox is the first node, but arpEnabled comes
    // last. The comparison is on the whole list, so an announcement from another control would
    // fail it.
    EXPECT_EQ (announced.joinIntoString (","), "arpPitch,arpVel,arpStepGate,arpProb,arpRatch,arpEnabled");
}

TEST_F (CanvasAddTest, PatternGridBuildsItsPadsAndAnnouncesItsStepLanes)
{
    juce::StringArray announced;
    int created = 0;
    canvas->onLinkTargetAnnounced = [&] (const juce::String& id) { announced.add (id); };
    // Counts calls, to show that the callback fires once for the grid and not again for its pads.
    canvas->onPatternGridCreated = [&] { ++created; };

    const auto added = appendedBy ([&] { canvas->addPatternGrid (10, 10); });
    // The grid comes first and its 8 pads follow, so pad i is at index 1 + i.
    ASSERT_EQ (added.size(), 9);

    const auto grid = added[0];
    ASSERT_TRUE (grid.hasType (IDs::PatternGrid));
    EXPECT_EQ (getNodeBounds (grid), juce::Rectangle<int> (10, 10, 760, 280));
    const auto bundleId = grid[IDs::patternGridBundleId].toString();
    // 32 lower-case hexadecimal digits without dashes, the form that juce::Uuid::toString() gives.
    EXPECT_EQ (bundleId.length(), 32);
    EXPECT_TRUE (bundleId.containsOnly ("0123456789abcdef"));
    // Lane settings are flat properties whose names are built from a lane number, and for steps
    // also a step number. Lane 5 is the one linked to "drum:0".
    EXPECT_EQ (grid["lane5_linkID"].toString(), "drum:0");
    EXPECT_EQ (grid["lane7_label"].toString(), "Hat");
    EXPECT_EQ (grid["lane4_color"].toString(), "Pink");
    EXPECT_EQ (grid["lane6_mode"].toString(), "drum");
    EXPECT_DOUBLE_EQ ((double) grid["lane3_step15"], 0.0);

    for (int i = 0; i < 8; ++i)
    {
        const auto pad = added[1 + i];
        ASSERT_TRUE (pad.hasType (IDs::DRUMPAD));
        // Pads are 56 px wide at a pitch of 62, so 6 px apart. Their y is 10 px below the grid: 10
        // + 280 + 10 = 300.
        EXPECT_EQ (getNodeBounds (pad), juce::Rectangle<int> (10 + 62 * i, 300, 56, 56));
        // Notes rise by one per pad, from 36 to 43.
        EXPECT_EQ ((int) pad[IDs::midiNote], 36 + i);
        EXPECT_EQ (pad[IDs::patternGridBundleId].toString(), bundleId);
        EXPECT_EQ (pad[IDs::layerID].toString(), grid[IDs::layerID].toString());
        // The grid and its pads are separate sibling nodes; the bundle id they share is what ties
        // them together.
        EXPECT_TRUE (GUIView::isPatternGridPad (grid, pad));
    }

    // The grid has no name or link, so its layer takes the node type's name.
    EXPECT_EQ (layerNames(), juce::StringArray ("PatternGrid"));
    // The drum links of the grid are absent, in line with the rule that "drum:" ids are not
    // announced.
    EXPECT_EQ (announced.joinIntoString (","), "arpPitch,arpVel,arpStepGate,arpProb,arpRatch");
    EXPECT_EQ (created, 1);

    // A second grid gets a bundle of its own.
    const auto second = appendedBy ([&] { canvas->addPatternGrid (10, 400); });
    ASSERT_FALSE (second.isEmpty());
    EXPECT_NE (second[0][IDs::patternGridBundleId].toString(), bundleId);
}

TEST_F (CanvasAddTest, AnnouncesOnlyIdsThatMayNeedAModule)
{
    canvas->announceLinkTarget ("arpPitch"); // no callback installed: nothing happens

    juce::StringArray announced;
    canvas->onLinkTargetAnnounced = [&] (const juce::String& id) { announced.add (id); };

    // An empty id and ids that begin with "drum:" in upper or lower case are dropped, even with
    // nothing after the colon. "drumKit" passes because it lacks the colon, and "macro:2" shows
    // that a colon alone does not hold an id back.
    for (auto* id : { "filterCutoff", "", "drum:0", "DRUM:3", "Drum:", "drumKit", "macro:2" })
        canvas->announceLinkTarget (id);

    EXPECT_EQ (announced.joinIntoString (","), "filterCutoff,drumKit,macro:2");

    // Starts a new list, so that what follows can only come from the sequencer, whose initial link
    // is announced by the add itself.
    announced.clear();
    canvas->addStepSequencer (0, 0);
    EXPECT_EQ (announced.joinIntoString (","), "arpPitch");
}

TEST_F (CanvasAddTest, ReusesTheEmptyActiveLayerOrPutsANewOneInFront)
{
    canvas->addKnob (10, 10);
    canvas->addKnob (80, 10);
    EXPECT_EQ (layerNames().joinIntoString ("|"), "Knob 2|Knob 1");
    // The new layer is in front and also becomes the active one.
    EXPECT_EQ ((int) guiNode()[IDs::activeLayerIndex], 0);

    const auto knobs = components();
    ASSERT_EQ (knobs.size(), 2);
    // The indices cross because components are listed oldest first and layers front first: knob 0
    // lies on layer 1, knob 1 on layer 0.
    EXPECT_EQ (knobs[0][IDs::layerID].toString(), getFlattenedLayers (guiNode())[1][IDs::layerID].toString());
    EXPECT_EQ (knobs[1][IDs::layerID].toString(), getFlattenedLayers (guiNode())[0][IDs::layerID].toString());

    // An empty layer the user made and left active takes the next component and its name.
    canvas->addEmptyLayer ("Backdrop");
    // The id is kept because the name is about to change; it is what proves that the fader landed
    // on this very layer.
    const auto backdropId = getFlattenedLayers (guiNode())[0][IDs::layerID].toString();
    const auto fader = appendedBy ([&] { canvas->addFader (200, 10); });
    ASSERT_EQ (fader.size(), 1);
    EXPECT_EQ (fader[0][IDs::layerID].toString(), backdropId);
    // Three layers and not four: the name "Backdrop" was replaced instead of a layer being added.
    EXPECT_EQ (layerNames().joinIntoString ("|"), "Fader 1|Knob 2|Knob 1");
}

TEST_F (CanvasAddTest, TabAddPlacesBelowTheContainerHeaderAndTagsEveryNode)
{
    // The container's design snaps its node to the designer grid as it is built.
    guiNode().setProperty (IDs::editorSnapToGrid, false, nullptr);
    canvas->addTabbedContainer (100, 100);
    const auto container = firstOfType (IDs::TABBEDCONTAINER);
    ASSERT_TRUE (container.isValid());
    // addComponentToTab() finds the container by this one-based index, while its tab argument
    // counts from 0.
    const int containerIndex = container[IDs::compIndex];
    // Child 1 is the second page, the same one that the calls below address as tab 1.
    const auto tabId = container.getChildWithName (IDs::TABS).getChild (1)[IDs::tabId].toString();
    ASSERT_TRUE (tabId.isNotEmpty());

    const auto knob = appendedBy ([&] { canvas->addComponentToTab (containerIndex, 1, 1); });
    ASSERT_EQ (knob.size(), 1);
    // 20 px right of and 50 px below the container's corner at (100, 100).
    EXPECT_EQ (getNodeBounds (knob[0]).getPosition(), juce::Point<int> (120, 150));
    EXPECT_EQ (knob[0][IDs::parentTabId].toString(), tabId);
    EXPECT_EQ (canvas->getLastMousePosition(), juce::Point<int> (120, 150));
    // A knob added straight to the canvas records nothing, but through a tab it becomes an
    // undoable step.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Add to Tab");

    // Here the third argument is a menu id, so 26 is the arp builder with its 28 nodes.
    const auto arp = appendedBy ([&] { canvas->addComponentToTab (containerIndex, 1, 26); });
    ASSERT_EQ (arp.size(), 28);

    for (const auto& node : arp)
        EXPECT_EQ (node[IDs::parentTabId].toString(), tabId);

    // One undo takes the whole builder back, tags and all; the knob stays in its tab.
    KUndoManager::getInstance()->undo();
    // What remains is the container and the knob.
    EXPECT_EQ (components().size(), 2);
    EXPECT_EQ (knob[0][IDs::parentTabId].toString(), tabId);

    // Requests that add nothing.
    struct Case
    {
        int container, tab, menuId;
    };

    const int knobIndex = knob[0][IDs::compIndex];
    // The first four rows fail on the container or the tab, the others on the menu id with a valid
    // container and tab.
    const std::vector<Case> refused = {
        { containerIndex, 3, 1 },  // past the last tab
        { containerIndex, -1, 1 }, // before the first
        { knobIndex, 0, 1 },       // not a tabbed container
        { 0, 0, 1 },               // no component
        { containerIndex, 0, 8 },  // browsers, containers, the grid ... are not served in tabs
        { containerIndex, 0, 20 },
        { containerIndex, 0, 25 },
        { containerIndex, 0, 27 },
    };

    for (const auto& c : refused)
        EXPECT_TRUE (appendedBy ([&] { canvas->addComponentToTab (c.container, c.tab, c.menuId); }).isEmpty())
            << c.container << " " << c.tab << " " << c.menuId;

    // A container without pages adds nothing either.
    juce::ValueTree bare (IDs::TABBEDCONTAINER);
    bare.setProperty (IDs::x, 0, nullptr);
    guiNode().appendChild (bare, nullptr);
    // The node was built by hand and has no index of its own, so the refresh must come before
    // compIndex is read. A missing property would convert to 0 and merely repeat the no-component
    // case above.
    canvas->refreshComponentOrder();
    EXPECT_TRUE (
        appendedBy ([&] { canvas->addComponentToTab ((int) bare[IDs::compIndex], 0, 1); }).isEmpty());
}

TEST_F (CanvasAddTest, PanelAddTagsEveryAppendedNodeWithThePanelId)
{
    canvas->addPanelContainer (50, 50);
    const auto panelId = firstOfType (IDs::PanelContainer)[IDs::panelId].toString();
    EXPECT_EQ (panelId.length(), 32);

    struct Case
    {
        // These codes are a numbering of their own, separate from the menu ids: a knob is 0 here
        // and 1 there, the arp builder 13 here and 26 there.
        int code;
        CanvasAddTypeCounts types;
    };

    // 18 and -1 have an empty map, so they must append nothing.
    const std::vector<Case> cases = {
        { 0, { { "KNOB", 1 } } },
        { 5, { { "STATICIMAGE", 1 } } },
        { 12, { { "StepSequencer", 1 } } },
        { 13,
          { { "KNOB", 5 }, { "DROPDOWN", 3 }, { "BUTTON", 1 }, { "LABEL", 14 }, { "StepSequencer", 5 } } },
        { 14, { { "PanelSwitcher", 1 } } },
        { 15, { { "LED", 1 } } },
        { 17, { { "BUTTON", 1 } } },
        { 18, {} },
        { -1, {} },
    };

    // The canvas is not reset between cases, so the panel keeps filling up; appendedBy() still
    // gives only the nodes of the current case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("panel code " + std::to_string (c.code));
        const auto added = appendedBy ([&] { canvas->addComponentToPanel (panelId, c.code, 60, 80); });
        EXPECT_EQ (canvasAddCountTypes (added), c.types);

        // For code 13 this covers captions and sequencers too, not just the first of the 28 nodes.
        for (const auto& node : added)
            EXPECT_EQ (node[IDs::parentPanelId].toString(), panelId);

        // After a refused code the history still shows the step of an earlier case, so the
        // description says nothing about that code.
        if (! added.isEmpty())
        {
            EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Add to Panel");
        }
    }
}

TEST_F (CanvasAddTest, UndoAndRedoTakeBackExactlyTheirOwnStepAmongUnrecordedAdds)
{
    // Each action's nodes, by identity; the unrecorded single adds must survive every undo and
    // redo, and each undo must take its step's nodes back whole.
    std::map<juce::String, juce::Array<juce::ValueTree>> groups;
    // Stays empty until panel E exists; the step that adds knob F fills it in.
    juce::String panelId;
    auto* undo = KUndoManager::getInstance();

    struct Step
    {
        const char* action;
        // Null for the actions that the loop recognises by name: undo, redo, the deletion and the
        // add to the panel.
        std::function<void (CanvasAddTest&)> run;
        // The groups expected in the tree after the step. Their order has no meaning, since they
        // are only looked up by name.
        juce::StringArray present;
    };

    // Knobs, fader, panel and label go unrecorded when added to the canvas, so the first undo
    // skips fader D and removes arp C, and adding panel E leaves the redo of arp C available. Knob
    // F is recorded and ends that redo. Three undos then take back grid G, knob F and led B; a
    // fourth finds nothing and must change nothing.
    const std::vector<Step> steps = {
        { "knob A", [] (CanvasAddTest& t) { t.canvas->addKnob (10, 10); }, { "knob A" } },
        { "led B", [] (CanvasAddTest& t) { t.canvas->addLed (80, 10); }, { "knob A", "led B" } },
        { "arp C",
          [] (CanvasAddTest& t) { t.canvas->addArpStepBuilder (0, 100); },
          { "knob A", "led B", "arp C" } },
        { "fader D",
          [] (CanvasAddTest& t) { t.canvas->addFader (150, 10); },
          { "knob A", "led B", "arp C", "fader D" } },
        { "undo", nullptr, { "knob A", "led B", "fader D" } },
        { "panel E",
          [] (CanvasAddTest& t) { t.canvas->addPanelContainer (700, 10); },
          { "knob A", "led B", "fader D", "panel E" } },
        { "redo", nullptr, { "knob A", "led B", "fader D", "panel E", "arp C" } },
        { "undo", nullptr, { "knob A", "led B", "fader D", "panel E" } },
        { "knob F in panel", nullptr, { "knob A", "led B", "fader D", "panel E", "knob F in panel" } },
        { "undo", nullptr, { "knob A", "led B", "fader D", "panel E" } },
        { "redo", nullptr, { "knob A", "led B", "fader D", "panel E", "knob F in panel" } },
        { "grid G",
          [] (CanvasAddTest& t) { t.canvas->addPatternGrid (200, 250); },
          { "knob A", "led B", "fader D", "panel E", "knob F in panel", "grid G" } },
        { "label H",
          [] (CanvasAddTest& t) { t.canvas->addLabel (900, 10); },
          { "knob A", "led B", "fader D", "panel E", "knob F in panel", "grid G", "label H" } },
        { "undo", nullptr, { "knob A", "led B", "fader D", "panel E", "knob F in panel", "label H" } },
        { "undo", nullptr, { "knob A", "led B", "fader D", "panel E", "label H" } },
        { "undo", nullptr, { "knob A", "fader D", "panel E", "label H" } },
        { "undo", nullptr, { "knob A", "fader D", "panel E", "label H" } },
        { "redo", nullptr, { "knob A", "led B", "fader D", "panel E", "label H" } },
        { "redo", nullptr, { "knob A", "led B", "fader D", "panel E", "label H", "knob F in panel" } },
        { "redo",
          nullptr,
          { "knob A", "led B", "fader D", "panel E", "label H", "knob F in panel", "grid G" } },
        // A recorded removal from the middle, then an unrecorded append before its undo.
        { "delete led B",
          nullptr,
          { "knob A", "fader D", "panel E", "label H", "knob F in panel", "grid G" } },
        { "knob I",
          [] (CanvasAddTest& t) { t.canvas->addKnob (300, 10); },
          { "knob A", "fader D", "panel E", "label H", "knob F in panel", "grid G", "knob I" } },
        { "undo",
          nullptr,
          { "knob A", "led B", "fader D", "panel E", "label H", "knob F in panel", "grid G", "knob I" } },
        { "redo",
          nullptr,
          { "knob A", "fader D", "panel E", "label H", "knob F in panel", "grid G", "knob I" } },
        { "undo",
          nullptr,
          { "knob A", "led B", "fader D", "panel E", "label H", "knob F in panel", "grid G", "knob I" } },
        { "undo",
          nullptr,
          { "knob A", "led B", "fader D", "panel E", "label H", "knob F in panel", "knob I" } },
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const juce::String action (step.action);
        SCOPED_TRACE ("step " + std::to_string (i) + ": " + action.toStdString());

        // Undo and redo leave the stored groups alone, so a node that comes back must be the same
        // node as before, not an equal copy.
        if (action == "undo")
            undo->undo();
        else if (action == "redo")
            undo->redo();
        else if (action == "delete led B")
        {
            // The deletion is addressed by compIndex, and the undos and redos before it moved
            // nodes around, so the indices are brought up to date first.
            canvas->refreshComponentOrder();
            canvas->deleteComponent ((int) groups["led B"][0][IDs::compIndex], "Delete Component");
        }
        else if (action == "knob F in panel")
        {
            // Read from the stored panel node; the add below needs the id, not the index.
            panelId = groups["panel E"][0][IDs::panelId].toString();
            groups[action] = appendedBy ([&] { canvas->addComponentToPanel (panelId, 0, 710, 40); });
        }
        else
            groups[action] = appendedBy ([&] { step.run (*this); });

        const auto present = components();
        int expectedCount = 0;

        // Holds only the groups added so far, including those now undone, so absence is checked as
        // strictly as presence.
        for (const auto& [name, nodes] : groups)
        {
            const bool expected = step.present.contains (name);
            expectedCount += expected ? nodes.size() : 0;

            for (const auto& node : nodes)
                EXPECT_EQ (present.contains (node), expected) << name << " " << node.getType().toString();
        }

        // The loop above sees only known nodes. The total also catches strays, such as a node left
        // in the tree that belongs to no group.
        EXPECT_EQ (present.size(), expectedCount);

        // The designs follow the tree through every step.
        for (const auto& node : present)
            if (canvasAddHasDesignList (node))
            {
                EXPECT_NE (canvas->getDesigns().findDesignForNode (node), nullptr);
            }
    }

    // The stored handles keep removed nodes alive, so the size is still 28 although arp C is no
    // longer in the tree.
    EXPECT_EQ (groups["arp C"].size(), 28);
    EXPECT_EQ (groups["grid G"].size(), 9);
    // The panel tag was written as part of the add and is still there after the node was undone
    // and redone.
    EXPECT_EQ (groups["knob F in panel"][0][IDs::parentPanelId].toString(), panelId);
    // Knobs A, F and I. The five knobs of arp C must have lost their designs when the builder was
    // undone.
    EXPECT_EQ (canvas->getDesigns().knobs.size(), 3);
}
