/*
 * Keeps the links between controls and parameters as child nodes of one value tree. Adding a link
 * first removes the control's older one, then appends a filled node and returns its connectionID,
 * the key by which readParameterConnection finds it again. The manager listens to its own tree and
 * passes later changes of a link's active state or parameter to onConnectionChanged. The changes
 * made here use no undo manager, so they cannot be undone.
 */
#include "ParameterConnectionManager.h"

#include "Parameters/Identifiers.h"

namespace
{
const juce::Identifier parameterConnectionsType{ "ParameterConnections" };
const juce::Identifier connectionType{ "Connection" };
const juce::Identifier moduleInstanceIDProperty{ "moduleInstanceID" };
const juce::Identifier connectionIDProperty{ "connectionID" };
} // namespace

ParameterConnectionManager::ParameterConnectionManager()
    : connections (parameterConnectionsType)
{
    connections.addListener (this);
}

// The tree keeps a plain pointer to its listener, so the manager must be taken off before it is
// gone.
ParameterConnectionManager::~ParameterConnectionManager() { connections.removeListener (this); }

juce::String ParameterConnectionManager::addConnection (int layerIndex, const juce::String& parameterID,
                                                        const juce::String& moduleInstanceID,
                                                        const juce::String& guiComponentID)
{
    // Layer 2, no module, parameter "cutoff" and control "knob1" give
    // "layer_2_global_cutoff|knob1". The word "global" stands only in the id; the node's
    // moduleInstanceID property stays empty.
    const auto scope = moduleInstanceID.isNotEmpty() ? moduleInstanceID : juce::String ("global");
    auto connectionID = "layer_" + juce::String (layerIndex) + "_" + scope + "_" + parameterID;

    // The suffix keeps the ids apart when several controls drive the same parameter.
    if (guiComponentID.isNotEmpty())
        connectionID << "|" << guiComponentID;

    // A control drives one parameter: its older connection goes.
    removeChildrenWithGuiComponentID (guiComponentID);

    // Written before it is appended, so adding tells no one.
    juce::ValueTree connection (connectionType);
    connection.setProperty (IDs::guiComponentID, guiComponentID, nullptr);
    connection.setProperty (IDs::parameterID, parameterID, nullptr);
    connection.setProperty (IDs::layerIndex, layerIndex, nullptr);
    connection.setProperty (IDs::layerID, juce::String (layerIndex), nullptr);
    connection.setProperty (moduleInstanceIDProperty, moduleInstanceID, nullptr);
    connection.setProperty (connectionIDProperty, connectionID, nullptr);
    connection.setProperty (IDs::connectionActive, true, nullptr);
    connections.appendChild (connection, nullptr);

    return connectionID;
}

void ParameterConnectionManager::removeChildrenWithGuiComponentID (const juce::String& guiComponentID)
{
    // Links without a control all hold an empty id, so matching on it would remove every one of
    // them.
    if (guiComponentID.isEmpty())
        return;

    // Counts down because a removal shifts the later children; those still to be visited keep
    // their index.
    for (int i = connections.getNumChildren(); --i >= 0;)
        if (connections.getChild (i).getProperty (IDs::guiComponentID).toString() == guiComponentID)
            connections.removeChild (i, nullptr);
}

ParameterConnection
ParameterConnectionManager::readParameterConnection (const juce::String& connectionID) const
{
    for (const auto& child : connections)
    {
        // An inactive link is passed over as if it were not there, and one without the property
        // counts as inactive.
        if (child.getProperty (connectionIDProperty).toString() != connectionID ||
            ! (bool) child.getProperty (IDs::connectionActive, false))
            continue;

        // The values are given by position, so their order must follow the fields of
        // ParameterConnection.
        return { child.getProperty (IDs::guiComponentID).toString(),
                 child.getProperty (IDs::parameterID).toString(), child.getProperty (IDs::layerID).toString(),
                 child.getProperty (moduleInstanceIDProperty).toString(),
                 (bool) child.getProperty (IDs::connectionActive) };
    }

    return {};
}

void ParameterConnectionManager::valueTreePropertyChanged (juce::ValueTree& node,
                                                           const juce::Identifier& property)
{
    // Changes to other properties are dropped here. The function is called from within the
    // setProperty that made the change, and only when one is set.
    if ((property == IDs::connectionActive || property == IDs::parameterID) && onConnectionChanged)
        onConnectionChanged (node, property);
}
