#pragma once

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ParameterConnectionManager;

/**
    The rows that show where a designed or placed control sits, how large it is and what it is
    linked to, for the editor pages' property panels. Message thread only.
*/
struct ControlPropertiesSection
{
    using LayerDescriptors = std::vector<CategorizedChoicePropertyComponent::LayerDescriptor>;

    /** "X", "Y", "Width", "Height" (text of at most 4 characters) on x, y, w and h, then
        "Control Link" on linkID, a picker offering the kinds of kindFilter, recording into the
        manager under "comp_" + compIndex, with the layers' module menus. A node inside a tree is
        edited through the shared undo manager, one step per row edit; a detached node (a
        description of a canvas control) belongs to no project and is edited without undo.
        The caller's panel owns the rows. */
    static juce::Array<juce::PropertyComponent*> createRows (juce::ValueTree node, int kindFilter,
                                                             ParameterConnectionManager* manager,
                                                             LayerDescriptors layers);

    /** A detached CanvasComponent node holding a placed control's bounds and an empty link, no
        compIndex: the rows then edit only this copy. */
    static juce::ValueTree describePlacedControl (const juce::Component& control);

    /** The node of the GUI tree whose compIndex is selected, as the designer selects; invalid when
        there is none. A child's position differs from its index once a component was deleted or
        the GUI node holds its layer list or images first. */
    static juce::ValueTree findSelectedControl (const juce::ValueTree& guiTree, int selected);

    /** The picker's record of a layer: one module per OSC, LFO or ARP child, named by type and
        child position from 1 ("OSC 3" for a third child), other children counted but left out. */
    static CategorizedChoicePropertyComponent::LayerDescriptor
    describeLayer (const juce::String& layerName, int layerIndex, const juce::ValueTree& layer);
};
