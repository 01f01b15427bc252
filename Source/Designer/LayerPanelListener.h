/*
 * Names the calls by which the layer list asks its owner for changes, all pure virtual, so an
 * implementer has to define each one. Calls about a layer carry its position in the flattened
 * layer list, calls about a group carry the group's id, and a drop hands over both rows whole.
 */
#pragma once

#include "Designer/LayerRow.h"

#include <juce_core/juce_core.h>

/** What the layer list asks for; it never touches the tree itself. Every bool for an eye, a lock
    or an expand arrow is the opposite of what the row shows. */
class LayerPanelListener
{
public:
    virtual ~LayerPanelListener() = default;

    virtual void layerRenamed (int position, const juce::String& name) = 0;
    virtual void layerMoved (int from, int to) = 0;
    virtual void layerMovedToGroup (int position, const juce::String& groupId) = 0;
    virtual void layerClicked (int position) = 0;
    virtual void layerVisibilityChanged (int position, bool visible) = 0;
    virtual void layerLockChanged (int position, bool locked) = 0;
    virtual void layerOpacityChanged (int position, float opacity) = 0;
    virtual void layerDuplicateRequested (int position) = 0;
    virtual void layerContentsSelectRequested (int position) = 0;
    virtual void groupSelectionRequested() = 0;
    virtual void layerSelectionChanged (const juce::Array<int>& positions) = 0;
    /* Either row may be a group, whose position is not a layer position (the default is -1), so
       isGroup has to be checked before position is used as an index. */
    virtual void rowDropped (const LayerRow& source, const LayerRow& target) = 0;
    virtual void addLayerRequested() = 0;
    /* Names one layer per call; positions above a deleted layer shift down, which is why the list
       asks for the highest position first. */
    virtual void layerDeleteRequested (int position) = 0;
    virtual void addGroupRequested() = 0;
    virtual void ungroupRequested (const juce::String& groupId) = 0;
    virtual void groupRenamed (const juce::String& groupId, const juce::String& name) = 0;
    virtual void groupExpandedChanged (const juce::String& groupId, bool expanded) = 0;
    virtual void groupVisibilityChanged (const juce::String& groupId, bool visible) = 0;
    virtual void groupLockChanged (const juce::String& groupId, bool locked) = 0;
    virtual void groupOpacityChanged (const juce::String& groupId, float opacity) = 0;
    virtual void removeOrphanedLayersRequested() = 0;
};
