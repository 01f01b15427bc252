/*
 * Checks a manager that records which GUI component drives which parameter, as Connection nodes in
 * a ValueTree. Adding a connection returns an id built from its parts, and reading looks up an
 * active node by that id. The tree handed out is the manager's own, so the tests edit its nodes to
 * set up inactive, duplicate or incomplete connections. A callback reports later changes to some
 * of a node's properties.
 */
#include "Common/Services/ParameterConnectionManager.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ParameterConnectionManagerTest, ConnectionIdsAndTheirNodes)
{
    ParameterConnectionManager manager;

    // The id is layer_, the layer, the module and the parameter, joined by underscores, then a bar
    // and the GUI id if there is one. An empty module reads as global, so layer 0 with attack
    // gives layer_0_global_attack.
    EXPECT_EQ (manager.addConnection (2, "synthDetune", "OSC_1", "OSC_1_detune"),
               "layer_2_OSC_1_synthDetune|OSC_1_detune");
    EXPECT_EQ (manager.addConnection (0, "attack", "", ""), "layer_0_global_attack");
    EXPECT_EQ (manager.addConnection (0, "attack", "", "gui_comp_7"), "layer_0_global_attack|gui_comp_7");
    EXPECT_EQ (manager.addConnection (-1, "", "a_b", "c|d"), "layer_-1_a_b_|c|d"); // nothing is escaped

    const auto tree = manager.getConnectionsTree();
    ASSERT_EQ (tree.getType().toString(), "ParameterConnections");
    ASSERT_EQ (tree.getNumChildren(), 4);

    const auto first = tree.getChild (0);
    EXPECT_EQ (first.getType().toString(), "Connection");
    const char* order[] = { "guiComponentID",   "parameterID",  "layerIndex",      "layerID",
                            "moduleInstanceID", "connectionID", "connectionActive" };
    // The count is checked before the names, so an added property fails here and isn't passed over
    // by the loop of seven.
    ASSERT_EQ (first.getNumProperties(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), order[i]);

    // The layer is stored twice, as an int in layerIndex and as text in layerID. The read below
    // returns the text form.
    EXPECT_TRUE (first["layerIndex"].isInt());
    EXPECT_EQ ((int) first["layerIndex"], 2);
    EXPECT_TRUE (first[IDs::layerID].isString());
    EXPECT_EQ (first[IDs::layerID].toString(), "2");
    EXPECT_TRUE ((bool) first[IDs::connectionActive]);

    const auto read = manager.readParameterConnection ("layer_2_OSC_1_synthDetune|OSC_1_detune");
    EXPECT_EQ (read.guiComponentID, "OSC_1_detune");
    EXPECT_EQ (read.parameterID, "synthDetune");
    EXPECT_EQ (read.layerID, "2");
    EXPECT_EQ (read.moduleInstanceID, "OSC_1");
    EXPECT_TRUE (read.active);
}

TEST (ParameterConnectionManagerTest, OneNodePerGuiComponent)
{
    ParameterConnectionManager manager;
    manager.addConnection (0, "attack", "", "knob");
    // The same GUI id again, so this connection takes the place of the first even though layer,
    // module and parameter differ.
    manager.addConnection (1, "decay", "ENV_1", "knob");

    // A ValueTree is a handle to shared data, so the counts below follow the manager without
    // fetching the tree again.
    auto tree = manager.getConnectionsTree();
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0)[IDs::parameterID].toString(), "decay");
    EXPECT_FALSE (manager.readParameterConnection ("layer_0_global_attack|knob").active);

    // Without a GUI id, connections pile up and the first one is read.
    manager.addConnection (0, "attack", "", "");
    manager.addConnection (0, "attack", "", "");
    ASSERT_EQ (tree.getNumChildren(), 3);
    // Children 1 and 2 have the same connection id. Marking the last one shows which is read: the
    // answer is still attack, so the first match wins.
    tree.getChild (2).setProperty (IDs::parameterID, "second", nullptr);
    EXPECT_EQ (manager.readParameterConnection ("layer_0_global_attack").parameterID, "attack");

    // Two nodes have an empty GUI id, yet an empty argument removes neither of them; otherwise one
    // call would wipe all connections without a GUI component.
    manager.removeChildrenWithGuiComponentID ({});
    EXPECT_EQ (tree.getNumChildren(), 3);
    manager.removeChildrenWithGuiComponentID ("knob");
    EXPECT_EQ (tree.getNumChildren(), 2);
    // The case differs and no knob node is left, so the count must stay at 2.
    manager.removeChildrenWithGuiComponentID ("Knob");
    EXPECT_EQ (tree.getNumChildren(), 2);
}

TEST (ParameterConnectionManagerTest, InactiveAndUnknownIdsReadEmpty)
{
    ParameterConnectionManager manager;
    const auto id = manager.addConnection (3, "cutoff", "FLT_1", "flt");
    manager.getConnectionsTree().getChild (0).setProperty (IDs::connectionActive, false, nullptr);

    // A known but inactive id and an unknown one give the same empty result, so a caller can't
    // tell them apart and has only the active flag to go by.
    for (const auto& connectionID : { id, juce::String ("layer_9_global_x") })
    {
        const auto read = manager.readParameterConnection (connectionID);
        EXPECT_TRUE (read.guiComponentID.isEmpty() && read.parameterID.isEmpty() && read.layerID.isEmpty() &&
                     read.moduleInstanceID.isEmpty());
        EXPECT_FALSE (read.active);
    }

    // The picker's short nodes carry no connection id: the empty id finds the first active one.
    juce::ValueTree shortNode ("Connection");
    shortNode.setProperty (IDs::guiComponentID, "picker", nullptr);
    shortNode.setProperty (IDs::parameterID, "reverbMix", nullptr);
    shortNode.setProperty (IDs::connectionActive, true, nullptr);
    // The inactive flt node still comes first in the tree, so the read below must pass over it to
    // reach this one.
    manager.getConnectionsTree().appendChild (shortNode, nullptr);

    const auto read = manager.readParameterConnection ({});
    EXPECT_EQ (read.parameterID, "reverbMix");
    EXPECT_EQ (read.guiComponentID, "picker");
    // The short node has no layerID property, which reads as empty text and not as an error.
    EXPECT_TRUE (read.layerID.isEmpty());
    EXPECT_TRUE (read.active);
}

TEST (ParameterConnectionManagerTest, ChangesOfParameterAndActivityAreTold)
{
    ParameterConnectionManager manager;
    std::vector<juce::String> told;
    manager.onConnectionChanged = [&] (juce::ValueTree& node, const juce::Identifier& property)
    { told.push_back (node[IDs::guiComponentID].toString() + ":" + property.toString()); };

    manager.addConnection (0, "attack", "", "knob"); // written before it is appended
    EXPECT_TRUE (told.empty());

    auto node = manager.getConnectionsTree().getChild (0);
    node.setProperty (IDs::parameterID, "decay", nullptr);
    node.setProperty (IDs::connectionActive, false, nullptr);
    // Layer changes are not reported, so the four edits here lead to two calls.
    node.setProperty ("layerIndex", 4, nullptr);
    node.setProperty (IDs::layerID, "4", nullptr);

    // Asserted, since the lines below index into the vector.
    ASSERT_EQ (told.size(), 2u);
    EXPECT_EQ (told[0], "knob:parameterID");
    EXPECT_EQ (told[1], "knob:connectionActive");

    // Without a callback nothing happens.
    manager.onConnectionChanged = nullptr;
    node.setProperty (IDs::parameterID, "sustain", nullptr);
    EXPECT_EQ (told.size(), 2u);
}
