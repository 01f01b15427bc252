#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** One connection as read back by its connection id. */
struct ParameterConnection
{
    juce::String guiComponentID, parameterID, layerID, moduleInstanceID;
    bool active = false;
};

//==============================================================================
/**
    The connections of one editor: which control (by its GUI component id) drives which
    parameter, optionally of one module instance of one layer. Each connection is a
    `Connection` child of an in-memory `ParameterConnections` tree and has a connection id,
    "layer_" + layer + "_" + (module instance or "global") + "_" + parameter, followed by
    "|" + GUI component id when there is one. Message thread only.
*/
class ParameterConnectionManager : private juce::ValueTree::Listener
{
public:
    ParameterConnectionManager();
    ~ParameterConnectionManager() override;

    /** Adds a connection, replacing older ones of the same non-empty GUI component id, and
        returns its connection id. */
    juce::String addConnection (int layerIndex, const juce::String& parameterID,
                                const juce::String& moduleInstanceID, const juce::String& guiComponentID);

    /** Removes every connection whose GUI component id equals the given one; nothing for an
        empty id. */
    void removeChildrenWithGuiComponentID (const juce::String& guiComponentID);

    /** The first active connection with that connection id, or an empty, inactive record. */
    ParameterConnection readParameterConnection (const juce::String& connectionID) const;

    /** The tree holding one child per connection. */
    juce::ValueTree getConnectionsTree() const { return connections; }

    /** Told when `connectionActive` or `parameterID` changes on a node of the tree. */
    std::function<void (juce::ValueTree& connection, const juce::Identifier& property)> onConnectionChanged;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterConnectionManager)
};
