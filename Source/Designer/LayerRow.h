#pragma once

#include <juce_core/juce_core.h>

/** One row of the layer list: a LAYER or a LAYERGROUP as the list shows it. */
struct LayerRow
{
    bool isGroup = false;
    juce::String name;
    bool visible = true;
    bool locked = false;
    bool orphaned = false; // a layer whose id no component uses
    float opacity = 1.0f;
    int depth = 0;
    bool expanded = true;
    int position = -1; // layer rows: the place in the flattened layer list
    juce::String layerId;
    juce::String groupId;

    bool operator== (const LayerRow& other) const
    {
        return isGroup == other.isGroup && name == other.name && visible == other.visible &&
               locked == other.locked && orphaned == other.orphaned && opacity == other.opacity &&
               depth == other.depth && expanded == other.expanded && position == other.position &&
               layerId == other.layerId && groupId == other.groupId;
    }

    bool operator!= (const LayerRow& other) const { return ! operator== (other); }
};
