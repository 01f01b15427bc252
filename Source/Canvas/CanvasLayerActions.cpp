/*
 * Makes removing, adding and moving layers undoable by wrapping each in an UndoableAction that
 * finds its layer or group by id when it runs. The actions change the tree through
 * layerActionsTakeOut and layerActionsInsert, or directly for taking out a group, with a null undo
 * manager, since the action itself is the recorded step. Removals happen inside perform, whereas
 * adoptLayer and recordLayerMove expect a change already made, so their first perform leaves the
 * tree as it is. beginLayerSteps and endLayerSteps bracket such steps with snapshots; an action
 * that returns false during undo or redo makes juce::UndoManager clear its history.
 */
#include "Canvas/CanvasLayerActions.h"

#include "Canvas/CanvasLayers.h"

#include <GUI/ContainerPanel.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>

namespace
{
// Puts the layer into the parent at the index when the parent still belongs to the layer list,
// else at the front of LAYERS.
void layerActionsInsert (juce::ValueTree& gui, juce::ValueTree layer, juce::ValueTree parent, int index)
{
    auto layers = gui.getChildWithName (IDs::LAYERS);

    if (! layers.isValid())
    {
        layers = juce::ValueTree (IDs::LAYERS);
        gui.appendChild (layers, nullptr);
    }

    // An invalid parent, as LayerAdoptionAction passes, or a group that has since left the list
    // fails this test, and the layer goes to the front instead of into a detached tree.
    if (! (parent == layers || parent.isAChildOf (layers)))
    {
        parent = layers;
        index = 0;
    }

    // The list may have shrunk since the index was recorded: index 5 with three children left
    // becomes 3, which appends.
    parent.addChild (layer, juce::jlimit (0, parent.getNumChildren(), index), nullptr);
    renumberLayers (layers);
}

// The outputs are written only when the layer is found, so a failed call leaves the caller's
// earlier values in place.
bool layerActionsTakeOut (juce::ValueTree& gui, const juce::String& layerId,
                          juce::ValueTree* parentOut = nullptr, int* indexOut = nullptr,
                          juce::ValueTree* layerOut = nullptr)
{
    auto layer = findLayerById (gui, layerId);
    auto parent = layer.getParent();

    if (! layer.isValid() || ! parent.isValid())
        return false;

    if (parentOut != nullptr)
        *parentOut = parent;

    // Must be read before removeChild, since afterwards the parent no longer knows the layer's
    // index.
    if (indexOut != nullptr)
        *indexOut = parent.indexOf (layer);

    if (layerOut != nullptr)
        *layerOut = layer;

    parent.removeChild (layer, nullptr);
    renumberLayers (gui.getChildWithName (IDs::LAYERS));
    return true;
}

class LayerRemovalAction : public juce::UndoableAction
{
public:
    LayerRemovalAction (juce::ValueTree guiNode, const juce::String& id)
        : gui (std::move (guiNode))
        , layerId (id)
    {
    }

    // A redo also refreshes parent and index, so the next undo restores the place the layer had at
    // that redo, not at the first removal.
    bool perform() override { return layerActionsTakeOut (gui, layerId, &parent, &index, &layer); }

    bool undo() override
    {
        // Nothing to restore, or the id is already back in the list: inserting would duplicate it.
        // Returning true counts the step as undone and keeps the history.
        if (! layer.isValid() || findLayerById (gui, layerId).isValid())
            return true;

        layerActionsInsert (gui, layer, parent, index);
        return true;
    }

private:
    juce::ValueTree gui, parent, layer;
    juce::String layerId;
    int index = 0;
};

// Works like LayerRemovalAction, but on a group node, which takes whatever it contains along with
// it.
class LayerGroupRemovalAction : public juce::UndoableAction
{
public:
    LayerGroupRemovalAction (juce::ValueTree guiNode, const juce::String& id)
        : gui (std::move (guiNode))
        , groupId (id)
    {
    }

    bool perform() override
    {
        // Searched by id on each run, because the tree may hold a different node under that id by
        // the time of a redo.
        group = findLayerGroupById (gui.getChildWithName (IDs::LAYERS), groupId);
        parent = group.getParent();

        if (! group.isValid() || ! parent.isValid())
            return false;

        index = parent.indexOf (group);
        parent.removeChild (group, nullptr);
        renumberLayers (gui.getChildWithName (IDs::LAYERS));
        return true;
    }

    bool undo() override
    {
        if (group.isValid() && ! findLayerGroupById (gui.getChildWithName (IDs::LAYERS), groupId).isValid())
            layerActionsInsert (gui, group, parent, index);

        return true;
    }

private:
    juce::ValueTree gui, parent, group;
    juce::String groupId;
    int index = 0;
};

class LayerAdoptionAction : public juce::UndoableAction
{
public:
    // The node is captured now, while it is still in the list; after an undo has taken it out,
    // this reference is what a redo puts back.
    LayerAdoptionAction (juce::ValueTree guiNode, const juce::String& id)
        : gui (std::move (guiNode))
        , layerId (id)
        , layer (findLayerById (gui, id))
    {
    }

    // The first time the layer is there already; a redo puts it back in front.
    bool perform() override
    {
        if (layer.isValid() && ! findLayerById (gui, layerId).isValid())
            layerActionsInsert (gui, layer, {}, 0);

        return layer.isValid();
    }

    bool undo() override
    {
        // The result is ignored, so a layer that is already gone still counts as undone.
        layerActionsTakeOut (gui, layerId);
        return true;
    }

private:
    juce::ValueTree gui;
    juce::String layerId;
    juce::ValueTree layer;
};
class LayerMoveAction : public juce::UndoableAction
{
public:
    LayerMoveAction (juce::ValueTree guiNode, const juce::String& id, juce::ValueTree fromParent,
                     int fromIndex)
        : gui (std::move (guiNode))
        , layerId (id)
        , oldParent (std::move (fromParent))
        , oldIndex (fromIndex)
    {
        // The move has already been made, so the layer's current place is the one a redo must
        // return to.
        const auto layer = findLayerById (gui, layerId);
        newParent = layer.getParent();
        newIndex = newParent.indexOf (layer);
    }

    // The first time the layer is there already.
    bool perform() override { return place (newParent, newIndex); }
    bool undo() override { return place (oldParent, oldIndex); }

private:
    bool place (const juce::ValueTree& parent, int index)
    {
        auto layer = findLayerById (gui, layerId);

        if (! layer.isValid())
            return false;

        // The layer is taken out first because the index counts the list without it. If C moved
        // from 2 to 0, giving C A B, the undo leaves A B and inserts C at 2, giving A B C again.
        if (layer.getParent() != parent || parent.indexOf (layer) != index)
        {
            layerActionsTakeOut (gui, layerId);
            layerActionsInsert (gui, layer, parent, index);
        }

        return true;
    }

    juce::ValueTree gui;
    juce::String layerId;
    juce::ValueTree oldParent, newParent;
    int oldIndex = 0, newIndex = 0;
};

/** Holds the layer list as it stands where it is performed; checks it on a redo (at the start of
    the steps) or on an undo (at their end). */
class LayerListCheck : public juce::UndoableAction
{
public:
    // The snapshot is a deep copy, so later edits of the live list do not change it.
    LayerListCheck (juce::ValueTree guiNode, bool atStart)
        : gui (std::move (guiNode))
        , start (atStart)
        , expected (gui.getChildWithName (IDs::LAYERS).createCopy())
    {
    }

    bool perform() override
    {
        // The flag stays set after an undo, which is how a later perform is recognised as a redo.
        // The first perform always succeeds.
        const bool redoing = performed;
        performed = true;
        return ! (start && redoing) || matches();
    }

    // Undo runs a transaction backwards, so the end marker is checked before any layer step is
    // reverted.
    bool undo() override { return start || matches(); }

private:
    // Compares properties as well as structure, so a changed property on a layer also counts as a
    // difference.
    bool matches() const { return gui.getChildWithName (IDs::LAYERS).isEquivalentTo (expected); }

    // Has to stay declared before expected, whose initialiser reads it.
    juce::ValueTree gui;
    bool start, performed = false;
    juce::ValueTree expected;
};
} // namespace

namespace CanvasLayerActions
{
void removeLayer (juce::ValueTree gui, const juce::String& layerId, juce::UndoManager& undo)
{
    // Tested beforehand so that a missing layer adds no action to the transaction. The undo
    // manager takes ownership of the new action.
    if (layerId.isNotEmpty() && findLayerById (gui, layerId).isValid())
        undo.perform (new LayerRemovalAction (gui, layerId));
}

void removeLayerGroup (juce::ValueTree gui, const juce::String& groupId, juce::UndoManager& undo)
{
    if (groupId.isNotEmpty() && findLayerGroupById (gui.getChildWithName (IDs::LAYERS), groupId).isValid())
        undo.perform (new LayerGroupRemovalAction (gui, groupId));
}

void adoptLayer (juce::ValueTree gui, const juce::String& layerId, juce::UndoManager& undo)
{
    if (layerId.isNotEmpty() && findLayerById (gui, layerId).isValid())
        undo.perform (new LayerAdoptionAction (gui, layerId));
}

void recordLayerMove (juce::ValueTree gui, const juce::String& layerId, juce::ValueTree fromParent,
                      int fromIndex, juce::UndoManager& undo)
{
    const auto layer = findLayerById (gui, layerId);

    // A layer still at its old parent and index records nothing. The caller must pass the place
    // from before the move, because the new one is read from the tree.
    if (layerId.isNotEmpty() && layer.isValid() &&
        (layer.getParent() != fromParent || fromParent.indexOf (layer) != fromIndex))
        undo.perform (new LayerMoveAction (gui, layerId, std::move (fromParent), fromIndex));
}

void beginLayerSteps (juce::ValueTree gui, juce::UndoManager& undo)
{
    // The list is copied during this call, so it must come before the first layer step, and
    // endLayerSteps after the last.
    undo.perform (new LayerListCheck (gui, true));
}

void endLayerSteps (juce::ValueTree gui, juce::UndoManager& undo)
{
    undo.perform (new LayerListCheck (gui, false));
}
} // namespace CanvasLayerActions
