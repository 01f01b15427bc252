/*
 * Builds property rows for a control described by a ValueTree, and supplies the trees and layer
 * records such rows need. A canvas control can be turned into a detached tree by
 * describePlacedControl and a designed one looked up by findSelectedControl; createRows accepts
 * either and chooses undoable or plain binding by whether the node has a parent. describeLayer
 * makes the records that the link picker receives.
 */
#include "FXEditor/ControlPropertiesSection.h"

#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/InspectorPageRows.h"

#include <Parameters/Identifiers.h>

juce::Array<juce::PropertyComponent*>
ControlPropertiesSection::createRows (juce::ValueTree node, int kindFilter,
                                      ParameterConnectionManager* manager, LayerDescriptors layers)
{
    // Undo steps on a detached node would each be a Ctrl+Z that changes nothing visible.
    const bool inTree = node.getParent().isValid();

    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& [property, label] : { std::pair (&IDs::x, "X"), std::pair (&IDs::y, "Y"),
                                           std::pair (&IDs::w, "Width"), std::pair (&IDs::h, "Height") })
    {
        // The array holds raw pointers, so release() gives up the row's ownership here; otherwise
        // the row would be deleted at the end of the statement.
        if (inTree)
            rows.add (createBoundTextRow (node, *property, label, 4, false).release());
        else
            rows.add (new juce::TextPropertyComponent (node.getPropertyAsValue (*property, nullptr), label, 4,
                                                       false, true));
    }

    // The picker names its own undo step.
    auto* link =
        new CategorizedChoicePropertyComponent (inTree ? bindInspectorPropertyValue (node, IDs::linkID)
                                                       : node.getPropertyAsValue (IDs::linkID, nullptr),
                                                "Control Link", kindFilter);
    link->connectionManager = manager;
    // A compIndex of 3 gives "comp_3"; a node without the property gives "comp_0".
    link->guiComponentID = "comp_" + juce::String ((int) node.getProperty (IDs::compIndex, 0));
    link->layerDescriptors = std::move (layers);
    rows.add (link);

    return rows;
}

CategorizedChoicePropertyComponent::LayerDescriptor
ControlPropertiesSection::describeLayer (const juce::String& layerName, int layerIndex,
                                         const juce::ValueTree& layer)
{
    CategorizedChoicePropertyComponent::LayerDescriptor descriptor;
    descriptor.layerName = layerName;
    descriptor.layerIndex = layerIndex;

    // The number in a name comes from j, not from a count of modules: an OSC at index 0 and an LFO
    // at index 2 become "OSC 1" and "LFO 3".
    for (int j = 0; j < layer.getNumChildren(); ++j)
    {
        const auto child = layer.getChild (j);

        if (child.hasType (IDs::OSC) || child.hasType (IDs::LFO) || child.hasType (IDs::ARP))
        {
            const auto type = child.getType().toString();
            descriptor.modules.push_back ({ type, type + " " + juce::String (j + 1),
                                            child.getProperty (IDs::moduleId, "").toString() });
        }
    }

    return descriptor;
}

juce::ValueTree ControlPropertiesSection::describePlacedControl (const juce::Component& control)
{
    // A fresh node has no parent, which is what sends createRows down its branch without undo.
    juce::ValueTree description ("CanvasComponent");
    description.setProperty (IDs::x, control.getX(), nullptr);
    description.setProperty (IDs::y, control.getY(), nullptr);
    description.setProperty (IDs::w, control.getWidth(), nullptr);
    description.setProperty (IDs::h, control.getHeight(), nullptr);
    description.setProperty (IDs::linkID, "", nullptr);
    return description;
}

juce::ValueTree ControlPropertiesSection::findSelectedControl (const juce::ValueTree& guiTree, int selected)
{
    // The first match in child order wins. The returned ValueTree refers to the same node, so
    // edits made through it reach the GUI tree.
    for (const auto& control : guiTree)
        if ((int) control.getProperty (IDs::compIndex, 0) == selected)
            return control;

    return {};
}
