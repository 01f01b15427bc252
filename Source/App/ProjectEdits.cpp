/*
 * Decides which changes of the project tree count as edits by climbing from the changed node
 * through its parents. Both public tests share that climb and answer false while
 * QuietProjectWrites is active, so a program write has to happen within that state to stay
 * uncounted.
 */
#include "App/ProjectEdits.h"

#include "Canvas/SelectionAlignment.h"
#include "Common/Services/QuietProjectWrites.h"
#include "SynthEditor/LayerBrowser.h"

#include <Parameters/Identifiers.h>

namespace
{
// Saved with the design, but only showing it: choosing them is no edit.
bool projectEditsIsViewState (const juce::Identifier& property)
{
    for (const auto* id :
         { &IDs::selectedComp, &IDs::activeLayerIndex, &IDs::activeTabIndex, &IDs::layerGroupExpanded,
           &IDs::suppressComponentValueCallback, &SelectionAlignment::guardProperty })
        if (property == *id)
            return true;

    return false;
}
} // namespace

bool ProjectEdits::isPropertyEdit (const juce::ValueTree& node, const juce::Identifier& property)
{
    // Tested before GUI, so a node lying below both types follows this rule, where view-state
    // properties are not exempt.
    if (isInsideTreeOfType (node, IDs::INSTRUMENT))
        return property != LayerBrowser::expandedProperty && ! QuietProjectWrites::isActive();

    return isInsideTreeOfType (node, IDs::GUI) && ! projectEditsIsViewState (property) &&
           ! QuietProjectWrites::isActive();
}

bool ProjectEdits::isChildEdit (const juce::ValueTree& parent)
{
    return isInsideTreeOfType (parent, IDs::GUI) && ! QuietProjectWrites::isActive();
}

bool ProjectEdits::isInsideTreeOfType (juce::ValueTree node, const juce::Identifier& type)
{
    // The node is a by-value handle, so climbing leaves the caller's alone; an invalid one gives
    // false.
    for (; node.isValid(); node = node.getParent())
        if (node.hasType (type))
            return true;

    return false;
}
