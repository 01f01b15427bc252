/*
 * Edits the LAYERS subtree of the canvas's GUI node, a nested tree of layers and groups whose
 * depth-first order gives the flat layer positions. Components are not children of a layer; they
 * refer to one by carrying its id in layerID. An edit typically resolves a flat index or group id
 * to a node, changes the tree, rewrites layerIndex if the order may have changed, and then has the
 * canvas update visibility. Flat positions go stale as soon as a layer moves, and activeLayerIndex
 * is such a position too. Creating LAYERS starts a repair, which itself adds layers; the repairing
 * flag stops that from recursing.
 */
#include "Canvas/CanvasLayers.h"

#include "Canvas/GUIView.h"
#include "Common/Services/QuietProjectWrites.h"

#include <GUI/ContainerPanel.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
// Writes a default only where the property is absent, so a stored false or an opacity of 0
// survives the repair.
void setMissingLayerFlags (juce::ValueTree& node)
{
    if (! node.hasProperty (IDs::layerVisible))
        node.setProperty (IDs::layerVisible, true, nullptr);
    if (! node.hasProperty (IDs::layerLocked))
        node.setProperty (IDs::layerLocked, false, nullptr);
    if (! node.hasProperty (IDs::opacity))
        node.setProperty (IDs::opacity, 1.0, nullptr);
}

// One walk over LAYERS and its groups: an empty or repeated id gets a fresh one (a pasted
// layer may carry the id of its original), an empty name gets a numbered one.
void repairLayerNodes (juce::ValueTree parent, juce::StringArray& seenLayerIds,
                       juce::StringArray& seenGroupIds)
{
    // Only properties are written during this walk, never children, so iterating the live tree is
    // fine.
    for (auto child : parent)
    {
        if (child.hasType (IDs::LAYER))
        {
            auto id = getLayerId (child);

            // The first node met with an id keeps it, and components carrying that id stay with
            // that node. With ids a, b, a the third layer is the one that gets a new id.
            if (id.isEmpty() || seenLayerIds.contains (id))
            {
                id = makeNewLayerId();
                child.setProperty (IDs::layerID, id, nullptr);
            }

            seenLayerIds.add (id);

            // The number is the count of layers met so far, this one included, so a nameless third
            // layer becomes "Layer 3". The count runs on through groups.
            if (child[IDs::layerName].toString().trim().isEmpty())
                child.setProperty (IDs::layerName, "Layer " + juce::String (seenLayerIds.size()), nullptr);

            setMissingLayerFlags (child);
        }
        else if (child.hasType (IDs::LAYERGROUP))
        {
            // Group ids are checked against their own list, so groups are counted and numbered
            // apart from layers.
            auto id = child[IDs::layerGroupID].toString();

            if (id.isEmpty() || seenGroupIds.contains (id))
            {
                id = makeNewLayerGroupId();
                child.setProperty (IDs::layerGroupID, id, nullptr);
            }

            seenGroupIds.add (id);

            if (child[IDs::layerName].toString().trim().isEmpty())
                child.setProperty (IDs::layerName, "Group " + juce::String (seenGroupIds.size()), nullptr);

            setMissingLayerFlags (child);

            if (! child.hasProperty (IDs::layerGroupExpanded))
                child.setProperty (IDs::layerGroupExpanded, true, nullptr);

            // The same two lists go down into the group, which makes the ids unique over the whole
            // tree and not just among siblings.
            repairLayerNodes (child, seenLayerIds, seenGroupIds);
        }
    }
}

// Numbers layers depth first and returns the next free number, so the caller can go on after a
// group. LAYERS holding A, a group of B and C, then D yields 0, 1, 2, 3; a group takes no number,
// and an empty one leaves the count as it is.
int renumberLayersFrom (juce::ValueTree parent, int next)
{
    for (auto child : parent)
    {
        if (child.hasType (IDs::LAYER))
            child.setProperty (IDs::layerIndex, next++, nullptr);
        else if (child.hasType (IDs::LAYERGROUP))
            next = renumberLayersFrom (child, next);
    }

    return next;
}

// The node leaves its old parent first, because JUCE expects a child to have no parent when it is
// added. The by-value ValueTree keeps the node alive in between. Renumbering is left to the
// caller, which may move several nodes first.
void moveLayerNodeToEnd (juce::ValueTree node, juce::ValueTree newParent)
{
    node.getParent().removeChild (node, nullptr);
    newParent.appendChild (node, nullptr);
}

// For a component of another type groupComponentLayerByName finds no group name and leaves its
// layer where it is.
bool takesLayerGroupFromName (const juce::ValueTree& node)
{
    return node.hasType (IDs::KNOB) || node.hasType (IDs::FADER) || node.hasType (IDs::BUTTON) ||
           node.hasType (IDs::DROPDOWN);
}
} // namespace

//==============================================================================
CanvasLayers::CanvasLayers (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

juce::ValueTree CanvasLayers::getLayersNode() const
{
    return canvas.getGuiNode().getChildWithName (IDs::LAYERS);
}

// True means LAYERS was made just now, which ensureLayersNode takes as the sign that a repair is
// due. A missing activeLayerIndex is filled in even when LAYERS already exists and the result is
// false.
bool CanvasLayers::createLayersNodeIfMissing()
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return false;

    if (! gui.hasProperty (IDs::activeLayerIndex))
        gui.setProperty (IDs::activeLayerIndex, 0, nullptr);

    if (gui.getChildWithName (IDs::LAYERS).isValid())
        return false;

    gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);
    return true;
}

// Expects LAYERS to exist; callers run ensureLayersNode first.
juce::ValueTree CanvasLayers::insertFrontLayer (const juce::String& name)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerID, makeNewLayerId(), nullptr);
    layer.setProperty (IDs::layerName, name, nullptr);
    layer.setProperty (IDs::layerIndex, 0, nullptr);
    layer.setProperty (IDs::layerVisible, true, nullptr);
    layer.setProperty (IDs::layerLocked, false, nullptr);
    layer.setProperty (IDs::opacity, 1.0, nullptr);

    auto layersNode = getLayersNode();
    layersNode.addChild (layer, 0, nullptr);
    // The insertion pushed the other layers one position back, so all of them need their
    // layerIndex rewritten.
    renumberLayers (layersNode);
    canvas.getGuiNode().setProperty (IDs::activeLayerIndex, 0, nullptr);
    canvas.updateComponentVisibility();
    return layer;
}

// Neither renumbers nor refreshes: a group that is still empty shifts no flat position. Callers
// that then put layers into it renumber afterwards.
juce::ValueTree CanvasLayers::insertFrontGroup (const juce::String& name)
{
    juce::ValueTree group (IDs::LAYERGROUP);
    group.setProperty (IDs::layerGroupID, makeNewLayerGroupId(), nullptr);
    group.setProperty (IDs::layerName, name, nullptr);
    group.setProperty (IDs::layerVisible, true, nullptr);
    group.setProperty (IDs::layerLocked, false, nullptr);
    group.setProperty (IDs::opacity, 1.0, nullptr);
    group.setProperty (IDs::layerGroupExpanded, true, nullptr);
    getLayersNode().addChild (group, 0, nullptr);
    return group;
}

// Counts the groups that exist now, so it has to run before the new one is inserted: with two
// groups present the result is "Group 3".
juce::String CanvasLayers::nextGroupName() const
{
    return "Group " + juce::String (getLayerGroups (canvas.getGuiNode()).size() + 1);
}

//==============================================================================
juce::String CanvasLayers::addLayer (const juce::String& name)
{
    if (! canvas.getGuiNode().isValid())
        return {};

    // Has to come before the active layer is read, since a newly made LAYERS is repaired here and
    // the repair can add layers and change the active index.
    ensureLayersNode();

    auto active = getLayerAtFlatIndex (canvas.getGuiNode(), getActiveLayerIndex());
    // The leading :: is needed because the member getLayerId (int) hides the free function that
    // takes a node.
    const auto activeId = ::getLayerId (active);

    // An unused active layer is taken over where it stands, so adding an empty layer and then a
    // component gives one layer, not two. The layer counts as unused until the caller writes the
    // returned id into a component; a second call before that would return the same id.
    if (active.isValid() && activeId.isNotEmpty() && isLayerEmpty (activeId))
    {
        active.setProperty (IDs::layerName, name, nullptr);
        // The flags are reset so that the new component does not inherit a hidden, locked or faded
        // state set while the layer was empty.
        active.setProperty (IDs::layerVisible, true, nullptr);
        active.setProperty (IDs::layerLocked, false, nullptr);
        active.setProperty (IDs::opacity, 1.0, nullptr);
        return activeId;
    }

    return insertFrontLayer (name)[IDs::layerID].toString();
}

// Unlike addLayer, this inserts a new layer even when the active one is unused.
void CanvasLayers::addEmptyLayer (const juce::String& name)
{
    if (! canvas.getGuiNode().isValid())
        return;

    ensureLayersNode();
    insertFrontLayer (name);
}

void CanvasLayers::addEmptyLayerGroup (const juce::String& name)
{
    if (! canvas.getGuiNode().isValid())
        return;

    ensureLayersNode();
    insertFrontGroup (name);
    renumberLayers (getLayersNode());
    canvas.updateComponentVisibility();
}

void CanvasLayers::groupLayers (const juce::Array<int>& flatIndices)
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || flatIndices.isEmpty())
        return;

    auto indices = flatIndices;
    // Sorting keeps the layers' front-to-back order inside the group, whatever order the caller
    // listed them in. For 3, 1, 1 the layers at 1 and 3 are moved, in that order.
    indices.sort();

    // The layers are picked before anything moves: the indices are those the caller saw.
    const auto flat = getFlattenedLayers (gui);
    juce::Array<juce::ValueTree> chosen;

    for (auto index : indices)
        if (juce::isPositiveAndBelow (index, flat.size()))
            chosen.addIfNotAlreadyThere (flat.getReference (index));

    if (chosen.isEmpty())
        return;

    ensureLayersNode();
    auto group = insertFrontGroup (nextGroupName());

    // The group sits at the front, so its layers come forward with it: grouping 1 and 3 of A, B,
    // C, D gives the flat order B, D, A, C.
    for (auto& layer : chosen)
        if (layer.getParent() != group)
            moveLayerNodeToEnd (layer, group);

    renumberLayers (getLayersNode());
    canvas.updateComponentVisibility();
}

void CanvasLayers::groupSelectionLayers()
{
    if (! canvas.getGuiNode().isValid())
        return;

    ensureLayersNode();
    const auto group = insertFrontGroup (nextGroupName());
    // The move looks the group up again by id. With nothing to move the empty group stays, and no
    // renumbering is needed because it holds no layer.
    moveSelectionLayersIntoGroup (group[IDs::layerGroupID].toString());
}

void CanvasLayers::moveSelectionLayersIntoGroup (const juce::String& groupId)
{
    auto group = findLayerGroupById (getLayersNode(), groupId);

    if (! group.isValid())
        return;

    // Ids are gathered before anything moves, and a layer shared by several selected components is
    // listed once. The layers are appended in this order, so the group follows the selection
    // order, where groupLayers follows the flat order.
    juce::StringArray layerIds;

    // In selection order; stale entries find no node and give no id.
    for (auto compIndex : canvas.getSelection())
    {
        const auto id = canvas.findComponentNode (compIndex)[IDs::layerID].toString();

        if (id.isNotEmpty())
            layerIds.addIfNotAlreadyThere (id);
    }

    bool moved = false;

    for (const auto& id : layerIds)
    {
        // The flat list is fetched anew for each id because the previous move changed the order. A
        // layer already in the group keeps its place there.
        for (auto& layer : getFlattenedLayers (canvas.getGuiNode()))
        {
            if (::getLayerId (layer) == id && layer.getParent() != group)
            {
                moveLayerNodeToEnd (layer, group);
                moved = true;
            }
        }
    }

    if (moved)
    {
        renumberLayers (getLayersNode());
        canvas.updateComponentVisibility();
    }
}

void CanvasLayers::moveLayerIntoGroup (int flatIndex, const juce::String& groupId)
{
    auto layersNode = getLayersNode();
    auto layer = getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex);

    if (! layersNode.isValid() || ! layer.isValid())
        return;

    // An empty id means LAYERS itself, which takes the layer out of its group. An id that matches
    // no group ends the call with nothing changed.
    auto target = groupId.isEmpty() ? layersNode : findLayerGroupById (layersNode, groupId);

    if (! target.isValid())
        return;

    // A layer already directly under the target keeps its position instead of jumping to the end.
    if (layer.getParent() != target)
        moveLayerNodeToEnd (layer, target);

    renumberLayers (layersNode);
    canvas.updateComponentVisibility();
}

void CanvasLayers::moveLayerItem (int sourceIndex, const juce::String& sourceGroupId, int targetIndex,
                                  const juce::String& targetGroupId)
{
    auto layersNode = getLayersNode();

    if (! layersNode.isValid())
        return;

    // A non-empty group id wins over the index, so the index is ignored for a group. A target
    // group stands for its own row: the source lands before it as a sibling, not inside it.
    const auto find = [&] (int index, const juce::String& groupId)
    {
        return groupId.isNotEmpty() ? findLayerGroupById (layersNode, groupId)
                                    : getLayerAtFlatIndex (canvas.getGuiNode(), index);
    };

    // Both nodes are resolved before the tree changes, so both indices refer to the order the
    // caller saw.
    auto source = find (sourceIndex, sourceGroupId);
    auto target = find (targetIndex, targetGroupId);

    if (! source.isValid() || ! target.isValid() || source == target)
        return;

    // A group cannot go inside itself.
    if (source.hasType (IDs::LAYERGROUP) && target.isAChildOf (source))
        return;

    auto sourceParent = source.getParent();
    auto targetParent = target.getParent();
    const auto sourcePos = sourceParent.indexOf (source);
    auto targetPos = targetParent.indexOf (target);

    sourceParent.removeChild (source, nullptr);

    // Taking the source out moves its later siblings one place down. In A, B, C, D, dragging A
    // onto D starts with target position 3, which becomes 2 and gives B, C, A, D. Dragging D onto
    // B needs no correction and gives A, D, B, C.
    if (sourceParent == targetParent && sourcePos < targetPos)
        --targetPos;

    targetParent.addChild (source, juce::jlimit (0, targetParent.getNumChildren(), targetPos), nullptr);
    renumberLayers (layersNode);
    canvas.updateComponentVisibility();
}

void CanvasLayers::deleteLayer (int flatIndex)
{
    auto& gui = canvas.getGuiNode();
    auto layersNode = getLayersNode();
    auto layer = getLayerAtFlatIndex (gui, flatIndex);

    if (! layersNode.isValid() || ! layer.isValid())
        return;

    const auto id = ::getLayerId (layer);
    layer.getParent().removeChild (layer, nullptr);

    int removed = 0;

    // A layer without an id removes no components: an empty id would also match GUI children that
    // have no layerID, LAYERS among them.
    if (id.isNotEmpty())
    {
        // Runs backwards so that a removal does not shift the children still to be checked.
        for (int i = gui.getNumChildren(); --i >= 0;)
        {
            if (gui.getChild (i)[IDs::layerID].toString() == id)
            {
                gui.removeChild (i, nullptr);
                ++removed;
            }
        }
    }

    // Counted after the removal, so the active index is clamped to the layers that are left. With
    // three layers and index 2 active, a deletion leaves two and the index becomes 1; with none
    // left it becomes 0.
    const auto remaining = countLayers();
    gui.setProperty (IDs::activeLayerIndex,
                     juce::jlimit (0, juce::jmax (0, remaining - 1), getActiveLayerIndex()), nullptr);
    renumberLayers (layersNode);

    // The removals are not recorded, so recorded steps would land on the wrong children.
    if (removed > 0)
        KUndoManager::getInstance()->clearUndoHistory();

    canvas.refreshComponentOrder();
    canvas.updateComponentVisibility();
}

void CanvasLayers::deleteLayerGroup (const juce::String& groupId)
{
    auto layersNode = getLayersNode();
    auto group = findLayerGroupById (layersNode, groupId);

    if (! group.isValid())
        return;

    auto parent = group.getParent();
    const auto position = parent.indexOf (group);

    // Takes child 0 each time while i counts the children already moved out, which keeps their
    // order. With X, G (a, b), Y the group is at 1, a goes to 1 and b to 2, giving X, a, b, G, Y
    // before G is removed. The flat layer order is unchanged.
    for (int i = 0; group.getNumChildren() > 0; ++i)
    {
        auto child = group.getChild (0);
        group.removeChild (0, nullptr);
        parent.addChild (child, position + i, nullptr);
    }

    // The group goes last, because its position is the anchor for the insertions above. Its own
    // visibility, lock and opacity go with it; the layers keep theirs.
    parent.removeChild (group, nullptr);
    renumberLayers (layersNode);
    canvas.updateComponentVisibility();
}

void CanvasLayers::duplicateLayerComponents (int flatIndex)
{
    const auto id = getLayerId (flatIndex);

    if (id.isEmpty())
        return;

    // The nodes are gathered before the first duplicate is made, so copies that land on the same
    // layer are not duplicated in turn.
    juce::Array<juce::ValueTree> onLayer;

    for (auto& node : getComponentNodes (canvas.getGuiNode()))
        if (node[IDs::layerID].toString() == id)
            onLayer.add (node);

    // Read each compIndex only when its turn comes: a duplicate may renumber the others.
    for (auto& node : onLayer)
        if (const int compIndex = node[IDs::compIndex]; compIndex > 0)
            canvas.duplicateComponent (compIndex);
}

void CanvasLayers::moveComponentToLayer (int compIndex, int flatIndex)
{
    if (compIndex <= 0)
        return;

    const auto id = getLayerId (flatIndex);
    auto node = canvas.findComponentNode (compIndex);

    if (id.isEmpty() || ! node.isValid())
        return;

    // Opened after the checks, so a rejected move leaves no empty step behind. The write goes
    // through the undo manager, unlike the edits of the layer tree itself.
    beginUndoTransaction ("Move to Layer");
    node.setProperty (IDs::layerID, id, KUndoManager::getInstance());
    canvas.updateComponentVisibility();
}

void CanvasLayers::groupComponentLayerByName (const juce::ValueTree& componentNode)
{
    juce::String groupName;

    // A chosen name takes precedence over the link. With neither, the group name stays empty and
    // the layer is not moved, not even out of a group it is already in.
    if (takesLayerGroupFromName (componentNode))
    {
        const auto name = componentNode[IDs::name].toString().trim();
        const auto link = componentNode[IDs::linkID].toString().trim();

        // True means a name the user chose rather than a kind's default.
        if (GUIView::isGenericComponentName (name))
            groupName = name;
        else if (link.isNotEmpty())
            groupName = getLinkCategory (link);
    }

    if (groupName.isEmpty())
        return;

    // Looked up before the group, so that a component without a valid layer does not cause an
    // empty group to be created.
    auto layer = findLayerById (canvas.getGuiNode(), componentNode[IDs::layerID].toString());

    if (! layer.isValid())
        return;

    // An existing group of that name is reused, so components with the same name or link category
    // gather in one group.
    auto group = findLayerGroupByName (canvas.getGuiNode(), groupName);

    if (! group.isValid())
        group = insertFrontGroup (groupName);

    // Repeated syncs end here without a move or refresh once the layer is in its group.
    if (layer.getParent() != group)
    {
        moveLayerNodeToEnd (layer, group);
        renumberLayers (getLayersNode());
        canvas.updateComponentVisibility();
    }
}

int CanvasLayers::getActiveLayerIndex() const
{
    // The stored value is returned as it is; clamping happens in setActiveLayerIndex and
    // deleteLayer.
    return canvas.getGuiNode().getProperty (IDs::activeLayerIndex, 0);
}

int CanvasLayers::countLayers() const { return getFlattenedLayers (canvas.getGuiNode()).size(); }

juce::String CanvasLayers::getLayerName (int flatIndex) const
{
    return getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex)[IDs::layerName].toString();
}

juce::String CanvasLayers::getLayerId (int flatIndex) const
{
    return ::getLayerId (getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex));
}

// Gives -1 for a compIndex of 0 or less, an unknown component, an empty layerID, and an id that no
// layer has.
int CanvasLayers::getLayerIndexOfComponent (int compIndex) const
{
    if (! canvas.getGuiNode().isValid() || compIndex <= 0)
        return -1;

    const auto id = canvas.findComponentNode (compIndex)[IDs::layerID].toString();

    if (id.isEmpty())
        return -1;

    const auto flat = getFlattenedLayers (canvas.getGuiNode());

    for (int i = 0; i < flat.size(); ++i)
        if (::getLayerId (flat.getReference (i)) == id)
            return i;

    return -1;
}

// Looks at components and not at layers, so an id that no layer has also counts as empty. An empty
// id gives false, which keeps addLayer from reusing a layer that a component could not refer to.
bool CanvasLayers::isLayerEmpty (const juce::String& layerId) const
{
    if (layerId.isEmpty())
        return false;

    for (const auto& node : getComponentNodes (canvas.getGuiNode()))
        if (node[IDs::layerID].toString() == layerId)
            return false;

    return true;
}

//==============================================================================
void CanvasLayers::ensureLayersNode()
{
    if (! canvas.getGuiNode().isValid())
        return;

    // Only a new list needs the repair (the components already there get their layers): on
    // every add it would rename the layers after their components' display names. The repair
    // itself adds layers, which come back here.
    if (createLayersNodeIfMissing() && ! repairing)
        repairLayerSystem();
}

void CanvasLayers::repairLayerSystem()
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || repairing)
        return;

    // Resets the flag on leaving the scope, whichever way that happens.
    const juce::ScopedValueSetter<bool> repairScope (repairing, true);
    // Made before every save as well: the user's work is what it was.
    const QuietProjectWrites quiet;

    if (! getLayersNode().isValid())
        gui.appendChild (juce::ValueTree (IDs::LAYERS), nullptr);

    // Children that are not components lose any compIndex and layerID, so searches by those
    // properties, such as the one in deleteLayer, do not hit them.
    for (auto child : gui)
    {
        if (! isComponentNode (child))
        {
            child.removeProperty (IDs::compIndex, nullptr);
            child.removeProperty (IDs::layerID, nullptr);
        }
    }

    // Layers are repaired before the components are checked, because the lookup by id below relies
    // on ids being present and unique.
    juce::StringArray seenLayerIds, seenGroupIds;
    repairLayerNodes (getLayersNode(), seenLayerIds, seenGroupIds);

    // In child order: each component given a new layer here lands in front of the earlier ones.
    for (auto node : getComponentNodes (gui))
    {
        const auto id = node[IDs::layerID].toString();

        // An id that names no existing layer is treated like a missing one.
        if (id.isEmpty() || ! findLayerById (gui, id).isValid())
        {
            // The id has to be written before the next turn: until then the new layer counts as
            // empty and addLayer would hand it to the next component as well.
            if (const auto newId = addLayer (getComponentDisplayName (node)); newId.isNotEmpty())
                node.setProperty (IDs::layerID, newId, nullptr);
        }
        else
        {
            canvas.syncLayerName (node);
        }
    }

    // Repeated at the end because the syncs above may have moved layers between groups.
    renumberLayers (getLayersNode());
    canvas.refreshComponentOrder();
    canvas.updateComponentVisibility();
}

// A name does not affect what the canvas shows, so no visibility update follows.
void CanvasLayers::renameLayer (int flatIndex, const juce::String& name)
{
    auto layer = getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex);

    if (layer.isValid())
        layer.setProperty (IDs::layerName, name, nullptr);
}

void CanvasLayers::setLayerVisible (int flatIndex, bool visible)
{
    auto layer = getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex);

    if (layer.isValid())
        layer.setProperty (IDs::layerVisible, visible, nullptr);

    canvas.updateComponentVisibility();
}

void CanvasLayers::setLayerLocked (int flatIndex, bool locked)
{
    auto layer = getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex);

    if (layer.isValid())
        layer.setProperty (IDs::layerLocked, locked, nullptr);

    canvas.updateComponentVisibility();
}

// Out-of-range values are clamped, so 1.5 is stored as 1.0. The cast keeps the property a double,
// like the 1.0 written for new layers.
void CanvasLayers::setLayerOpacity (int flatIndex, float opacity)
{
    auto layer = getLayerAtFlatIndex (canvas.getGuiNode(), flatIndex);

    if (layer.isValid())
        layer.setProperty (IDs::opacity, (double) juce::jlimit (0.0f, 1.0f, opacity), nullptr);

    canvas.updateComponentVisibility();
}

// Writes to the group node alone. Its layers keep their own flags, so a layer hidden by itself is
// still marked hidden when the group is shown again.
void CanvasLayers::setLayerGroupVisible (const juce::String& groupId, bool visible)
{
    auto group = findLayerGroupById (getLayersNode(), groupId);

    if (group.isValid())
        group.setProperty (IDs::layerVisible, visible, nullptr);

    canvas.updateComponentVisibility();
}

void CanvasLayers::setLayerGroupLocked (const juce::String& groupId, bool locked)
{
    auto group = findLayerGroupById (getLayersNode(), groupId);

    if (group.isValid())
        group.setProperty (IDs::layerLocked, locked, nullptr);

    canvas.updateComponentVisibility();
}

void CanvasLayers::setLayerGroupOpacity (const juce::String& groupId, float opacity)
{
    auto group = findLayerGroupById (getLayersNode(), groupId);

    if (group.isValid())
        group.setProperty (IDs::opacity, (double) juce::jlimit (0.0f, 1.0f, opacity), nullptr);

    canvas.updateComponentVisibility();
}

void CanvasLayers::setLayerGroupExpanded (const juce::String& groupId, bool expanded)
{
    auto group = findLayerGroupById (getLayersNode(), groupId);

    if (group.isValid())
        group.setProperty (IDs::layerGroupExpanded, expanded, nullptr);
}

void CanvasLayers::setActiveLayerIndex (int index)
{
    auto& gui = canvas.getGuiNode();

    // With three layers an index of 7 becomes 2 and a negative one 0. The inner jmax keeps the
    // upper limit at 0 when there are no layers.
    if (gui.isValid())
        gui.setProperty (IDs::activeLayerIndex, juce::jlimit (0, juce::jmax (0, countLayers() - 1), index),
                         nullptr);
}

void CanvasLayers::selectLayerContents (int flatIndex)
{
    const auto id = getLayerId (flatIndex);

    if (id.isEmpty())
        return;

    // Comes after the id check, so an unknown layer leaves the selection alone, while an existing
    // layer without components empties it.
    canvas.clearSelection();
    bool first = true;

    // The first one plainly, the rest toggled in: all end up selected, the first one first.
    for (const auto& node : getComponentNodes (canvas.getGuiNode()))
    {
        if (const int compIndex = node.getProperty (IDs::compIndex, 0);
            compIndex > 0 && node[IDs::layerID].toString() == id)
        {
            canvas.selectComponent (compIndex, ! first);
            first = false;
        }
    }
}

void CanvasLayers::syncLayerName (const juce::ValueTree& componentNode)
{
    syncLayerNameUsing (componentNode, KUndoManager::getInstance());
}

// The undo manager passed in covers the renaming; the filing into a group is not recorded. When
// several components share a layer, the one synced last gives it its name.
void CanvasLayers::syncLayerNameUsing (const juce::ValueTree& componentNode, juce::UndoManager* undoManager)
{
    if (! isComponentNode (componentNode))
        return;

    auto layer = findLayerById (canvas.getGuiNode(), componentNode[IDs::layerID].toString());

    if (! layer.isValid())
        return;

    const auto name = getComponentDisplayName (componentNode).trim();

    if (name.isNotEmpty() && name != layer[IDs::layerName].toString())
        layer.setProperty (IDs::layerName, name, undoManager);

    // Runs even when the name is unchanged, since the group can also depend on the component's
    // link.
    groupComponentLayerByName (componentNode);
}

//==============================================================================
void CanvasLayers::bringComponentToFront (int compIndex) { moveComponentLayer (compIndex, true); }

void CanvasLayers::sendComponentToBack (int compIndex) { moveComponentLayer (compIndex, false); }

void CanvasLayers::moveComponentLayer (int compIndex, bool toFront)
{
    if (compIndex <= 0)
        return;

    const auto position = getLayerIndexOfComponent (compIndex);

    if (position < 0)
        return;

    // Position 0 is the front and the highest flat index the back. The target is also the layer's
    // position after the move, so it can be stored as the active index below.
    const auto target = toFront ? 0 : juce::jmax (0, countLayers() - 1);

    if (! moveLayerInOrder (canvas.getGuiNode(), position, target))
        return;

    // The moved layer becomes the active one.
    canvas.getGuiNode().setProperty (IDs::activeLayerIndex, target, nullptr);
    canvas.updateComponentVisibility();
}

void CanvasLayers::moveLayerAndRefresh (int from, int to)
{
    if (moveLayerInOrder (canvas.getGuiNode(), from, to))
        canvas.updateComponentVisibility();
}

void CanvasLayers::handleSelectionMenuResult (int result, const juce::StringArray& tabIdsByResult,
                                              const juce::StringArray& groupIdsByResult)
{
    // Despite its name, getSelectedComponentNodes yields component indices here, which are
    // resolved to nodes one by one. All writes share one transaction, so a single undo reverts the
    // whole selection. Visibility is updated even when nothing was selected.
    const auto writeToSelection = [this] (const juce::String& transactionName,
                                          const juce::Identifier& property, const juce::String& value)
    {
        const auto selected = canvas.getSelectedComponentNodes();

        if (! selected.isEmpty())
        {
            beginUndoTransaction (transactionName);

            for (auto compIndex : selected)
                if (auto node = canvas.findComponentNode (compIndex); node.isValid())
                    node.setProperty (property, value, KUndoManager::getInstance());
        }

        canvas.updateComponentVisibility();
    };

    // Results from 10000 up carry an offset into their range: 10002 is entry 2 of the tab table,
    // 20003 the layer at flat position 3 and 30001 entry 1 of the group table. A result outside
    // the ranges, such as the 0 of a dismissed JUCE menu, does nothing.
    if (result == 1)
        canvas.deleteSelectedComponents();
    else if (result == 2)
        canvas.duplicateSelection();
    else if (result == 3)
        canvas.saveSelectionAsTemplate();
    else if (result == 4)
        groupSelectionLayers();
    else if (result >= 10000 && result < 20000)
    {
        if (juce::isPositiveAndBelow (result - 10000, tabIdsByResult.size()))
            writeToSelection ("Assign to Tab Container", IDs::parentTabId, tabIdsByResult[result - 10000]);
    }
    else if (result >= 20000 && result < 30000)
    {
        // Tabs and groups come from tables of ids, but a layer is looked up by its position now,
        // so the layer order must not change between building the menu and handling its result.
        const auto id = getLayerId (result - 20000);

        // Without this check an empty id would be written to the selection and leave its
        // components without a layer.
        if (id.isNotEmpty())
            writeToSelection ("Move Selection to Layer", IDs::layerID, id);
        else
            canvas.updateComponentVisibility();
    }
    else if (result >= 30000)
    {
        if (juce::isPositiveAndBelow (result - 30000, groupIdsByResult.size()))
            moveSelectionLayersIntoGroup (groupIdsByResult[result - 30000]);
    }
}

//==============================================================================
juce::ValueTree getLayerAtFlatIndex (const juce::ValueTree& guiNode, int flatIndex)
{
    // Array's operator[] returns a default-constructed ValueTree for an index out of range, which
    // is why callers can pass any index and test isValid, or read a property and get an empty
    // string.
    return getFlattenedLayers (guiNode)[flatIndex];
}

juce::ValueTree findLayerGroupByName (const juce::ValueTree& guiNode, const juce::String& name)
{
    // Stops an empty name from matching a group that has no name.
    if (name.isEmpty())
        return {};

    for (const auto& group : getLayerGroups (guiNode))
        if (group[IDs::layerName].toString() == name)
            return group;

    return {};
}

void renumberLayers (juce::ValueTree layersNode) { renumberLayersFrom (layersNode, 0); }

bool moveLayerInOrder (juce::ValueTree guiNode, int from, int to)
{
    const auto flat = getFlattenedLayers (guiNode);

    if (to < 0 || ! juce::isPositiveAndBelow (from, flat.size()))
        return false;

    auto layer = flat.getReference (from);
    auto oldParent = layer.getParent();

    if (! oldParent.isValid())
        return false;

    oldParent.removeChild (layer, nullptr);

    // Flattened again after the removal, so `to` counts the remaining layers and equals the final
    // position. Moving 0 to 2 in A, B, C, D leaves B, C, D, and A goes in before D, giving B, C,
    // A, D.
    const auto rest = getFlattenedLayers (guiNode);
    auto layersNode = guiNode.getChildWithName (IDs::LAYERS);

    // The layer joins the group of its new neighbour; alone, it goes to LAYERS itself.
    if (rest.isEmpty())
    {
        layersNode.appendChild (layer, nullptr);
    }
    else if (to < rest.size())
    {
        // The neighbour's parent decides the group, so a move can change a layer's group even when
        // `from` equals `to`: a grouped A followed by an ungrouped B ends up beside B, outside the
        // group.
        const auto before = rest[to];
        auto parent = before.getParent();
        parent.addChild (layer, parent.indexOf (before), nullptr);
    }
    else
    {
        // Reached when `to` is the last position or beyond: with four layers and `to` 3, three
        // remain and the layer goes after the last of them.
        const auto last = rest.getLast();
        auto parent = last.getParent();
        parent.addChild (layer, parent.indexOf (last) + 1, nullptr);
    }

    renumberLayers (layersNode);
    return true;
}

juce::String makeNewLayerId() { return "layer_" + makeHexUuid(); }

juce::String makeNewLayerGroupId() { return "layerGroup_" + makeHexUuid(); }

juce::String makeHexUuid() { return juce::Uuid().toString().toLowerCase(); }
