/*
 * Changes the canvas's component tree when components are deleted, duplicated, pasted or cleared,
 * and acts on button and label toggles in preview and test mode. A new component starts as a
 * detached copy whose number, position and ids are written without undo; appending that copy is
 * the recorded step, after which its design is loaded and the order, layout and visibility are
 * refreshed. Several selected components are duplicated by a copy and a paste through the
 * clipboard, which is put back afterwards. The selection list and the tree's selectedComp property
 * describe the same choice, so an edit here that changes one also writes the other.
 */
#include "Canvas/CanvasEditing.h"

#include "Canvas/CanvasLayerActions.h"
#include "Canvas/GUIView.h"
#include "Canvas/TemplateWriter.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <limits>
#include <map>

namespace
{
// Tree writes given this manager can be undone; writes given nullptr stay out of the history, as
// those on detached copies do.
juce::UndoManager* undoManager() { return KUndoManager::getInstance(); }

// A layer for a copy made in a recorded step: a new layer joins the step, so undoing the copy
// takes its layer too (a reused, already empty layer stays).
juce::String editingLayerForCopy (GUIView& canvas, const juce::String& name)
{
    auto& gui = canvas.getGuiNode();
    // addLayer returns only an id, so the layer count before and after the call tells a new layer
    // from a reused one. Callers begin their undo transaction first, because an adopted layer
    // belongs to the step that is open at that moment.
    const auto layersBefore = canvas.countLayers();
    const auto layerId = canvas.addLayer (name);

    if (canvas.countLayers() > layersBefore)
        CanvasLayerActions::adoptLayer (gui, layerId, *KUndoManager::getInstance());

    return layerId;
}

/** The property that numbers a copied node within its kind's design list, with that list's
    current size; an invalid identifier for the kinds that keep their own index. */
std::pair<juce::Identifier, int> kindIndexFor (const juce::ValueTree& node, const CanvasDesigns& d)
{
    const auto type = node.getType();

    // The list size is the next free zero-based position: with three knobs loaded, a copied knob
    // gets knobIndex 3. The sizes are read at each call, so the index has to be taken before the
    // copy itself is loaded. The two tabbed container types are distinct tree types that share one
    // list and one property.
    const std::pair<const juce::Identifier*, std::pair<juce::Identifier, int>> table[] = {
        { &IDs::KNOB, { IDs::knobIndex, d.knobs.size() } },
        { &IDs::FADER, { IDs::faderIndex, d.faders.size() } },
        { &IDs::BUTTON, { IDs::buttonIndex, d.buttons.size() } },
        { &IDs::DROPDOWN, { IDs::dropDownIndex, d.dropDowns.size() } },
        { &IDs::LABEL, { IDs::labelIndex, d.labels.size() } },
        { &IDs::METER, { IDs::meterIndex, d.meters.size() } },
        { &IDs::VUMETER, { IDs::vuMeterIndex, d.vuMeters.size() } },
        { &IDs::ANALYZER, { IDs::analyzerIndex, d.analyzers.size() } },
        { &IDs::KEYBOARD, { IDs::keyboardIndex, d.keyboards.size() } },
        { &IDs::DRUMPAD, { IDs::drumIndex, d.drumPads.size() } },
        { &IDs::MIDIMETER, { IDs::midiMeterIndex, d.midiMeters.size() } },
        { &IDs::VENDORBUTTON, { IDs::vendorButtonIndex, d.vendorButtons.size() } },
        { &IDs::STATICIMAGE, { IDs::staticImageIndex, d.staticImages.size() } },
        { &IDs::TABBEDCONTAINER, { IDs::tabbedContainerIndex, d.tabbedContainers.size() } },
        { &IDs::TabbedContainer, { IDs::tabbedContainerIndex, d.tabbedContainers.size() } },
        { &IDs::LED, { IDs::ledIndex, d.leds.size() } },
    };

    for (const auto& [kind, index] : table)
        if (type == *kind)
            return index;

    // Panel containers end up here as well; their place in the list goes into IDs::index, which
    // duplicateComponent and renewPastedIds write themselves.
    return {};
}

void applyKindIndex (juce::ValueTree& copy, const CanvasDesigns& designs)
{
    // An invalid property means that the kind is not in the table, and the copy keeps whatever it
    // brought along.
    if (const auto [property, count] = kindIndexFor (copy, designs); property.isValid())
        copy.setProperty (property, count, nullptr);
}

/** Gives every tab page of the (detached) container copy a new id; old id -> new id goes into
    the map, a repeated old id keeping the first new one. */
void renewTabIds (juce::ValueTree& container, std::map<juce::String, juce::String>& newIds)
{
    auto tabs = container.getChildWithName (IDs::TABS);

    for (auto tab : tabs)
    {
        const auto old = tab[IDs::tabId].toString();

        // A page without an id stays without one, so that several such pages are not tied together
        // under one new id.
        if (old.isEmpty())
            continue;

        // try_emplace adds an empty string only for an id not met before, and only then is a new
        // id made. If two pages both carry "a", the second finds the entry of the first and gets
        // the same new id.
        auto [it, added] = newIds.try_emplace (old);

        if (added)
            it->second = makeHexUuid();

        tab.setProperty (IDs::tabId, it->second, nullptr);
    }
}

void remap (juce::ValueTree& node, const juce::Identifier& property,
            const std::map<juce::String, juce::String>& newIds)
{
    // An id that is not in the map is left as it is. A pasted component whose panel was not copied
    // with it therefore still refers to the panel already on the canvas.
    if (const auto it = newIds.find (node[property].toString()); it != newIds.end())
        node.setProperty (property, it->second, nullptr);
}

/** Old id -> new id of every panel and tab a paste brings along, for the duration of one paste. */
struct PastedIds
{
    std::map<juce::String, juce::String> panels, tabs;
};

/** Gives every non-empty panel id of a panel container and tab id of a tabbed container a new
    id before any node is made, so that contents listed ahead of their container still find
    it; a repeated old id keeps the first new one. */
PastedIds collectPastedIds (const juce::ValueTree& copies)
{
    PastedIds ids;

    for (const auto& copied : copies)
    {
        // Empty panel ids stay out of the map; otherwise remap would match each node that has no
        // panel id and give it one.
        if (GUIView::isPanelContainerNode (copied))
            if (const auto old = copied[IDs::panelId].toString(); old.isNotEmpty())
                ids.panels.try_emplace (old, makeHexUuid());

        if (GUIView::isTabbedContainerNode (copied))
            for (const auto& old : getTabIds (copied))
                ids.tabs.try_emplace (old, makeHexUuid());
    }

    return ids;
}

/** Rewrites a (detached) pasted node's panel and tab ids through the maps, and gives a panel
    container its place at the end of the panel list. An unnamed panel gets an id of its own
    when freshIdForUnnamedPanel is set, else it stays unnamed. */
void renewPastedIds (juce::ValueTree& node, const PastedIds& ids, bool freshIdForUnnamedPanel,
                     const CanvasDesigns& designs)
{
    if (GUIView::isPanelContainerNode (node))
    {
        if (node[IDs::panelId].toString().isEmpty())
        {
            if (freshIdForUnnamedPanel)
                node.setProperty (IDs::panelId, makeHexUuid(), nullptr);
        }
        else
        {
            remap (node, IDs::panelId, ids.panels);
        }

        node.setProperty (IDs::index, designs.panelContainers.size(), nullptr);
    }
    else
    {
        // On other kinds panelId refers to a panel, such as the one a button or label shows
        // through applyLiveToggle. When that panel is pasted too, the pasted control works the new
        // panel and not the original.
        remap (node, IDs::panelId, ids.panels);
    }

    // A panel nested in a pasted panel follows it, as any other content does.
    remap (node, IDs::parentPanelId, ids.panels);
    remap (node, IDs::parentTabId, ids.tabs);

    // The pages take their new ids from the same map as the parentTabId of their contents, which
    // keeps the two in step whichever of them is pasted first.
    if (GUIView::isTabbedContainerNode (node))
        for (auto tab : node.getChildWithName (IDs::TABS))
            remap (tab, IDs::tabId, ids.tabs);
}
} // namespace

//==============================================================================
CanvasEditing::CanvasEditing (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

//==============================================================================
juce::Array<int> CanvasEditing::getSelectedComponentNodes() const
{
    auto candidates = canvas.getSelection();
    const auto& gui = canvas.getGuiNode();

    // With an empty selection list the tree's selectedComp stands in for it; zero means that
    // nothing is selected.
    if (candidates.isEmpty() && (int) gui[IDs::selectedComp] > 0)
        candidates.add ((int) gui[IDs::selectedComp]);

    juce::Array<int> cleaned;

    // Numbers that no longer name a component are dropped, and so is a number equal to the one
    // just kept: 3, 3, 5 becomes 3, 5.
    for (auto compIndex : candidates)
        if (canvas.findComponentNode (compIndex).isValid() &&
            (cleaned.isEmpty() || cleaned.getLast() != compIndex))
            cleaned.add (compIndex);

    return cleaned;
}

// Collects the nodes before any is removed, so the walk over the children for a grid's pads does
// not run on a list that is changing. A pad that is selected together with its grid is listed
// once.
juce::Array<juce::ValueTree> CanvasEditing::collectNodesToRemove (const juce::Array<int>& compIndices) const
{
    juce::Array<juce::ValueTree> nodes;
    const auto& gui = canvas.getGuiNode();

    for (auto compIndex : compIndices)
    {
        const auto node = canvas.findComponentNode (compIndex);

        if (! node.isValid())
            continue;

        nodes.addIfNotAlreadyThere (node);

        // A pattern grid takes its pads along.
        if (node.hasType (IDs::PatternGrid))
            for (const auto& child : gui)
                if (child != node && GUIView::isPatternGridPad (node, child))
                    nodes.addIfNotAlreadyThere (child);
    }

    return nodes;
}

void CanvasEditing::removeNodes (const juce::Array<juce::ValueTree>& nodes)
{
    auto& gui = canvas.getGuiNode();

    // Each removal is recorded in the transaction the caller has begun, so one undo brings back
    // the whole group.
    for (const auto& node : nodes)
        gui.removeChild (node, undoManager());
}

// Renumbering comes first, so that the layout, visibility and repaint that follow work with the
// final component numbers.
void CanvasEditing::settleAfterStructuralChange()
{
    canvas.refreshComponentOrder();
    canvas.resized();
    canvas.updateComponentVisibility();
    canvas.repaint();
}

void CanvasEditing::deleteComponent (int compIndex, const juce::String& transactionName)
{
    auto& gui = canvas.getGuiNode();

    // The deleting flag turns away a delete requested while another is still running, for instance
    // from a callback set off by the removal.
    if (deleting || compIndex <= 0 || ! gui.isValid() || ! canvas.findComponentNode (compIndex).isValid())
        return;

    const juce::ScopedValueSetter<bool> guard (deleting, true);

    beginUndoTransaction (transactionName.isNotEmpty() ? transactionName : juce::String ("Delete Component"));
    // Only this component leaves the selection list; other selected components stay in it.
    canvas.getSelection().removeAllInstancesOf (compIndex);
    removeNodes (collectNodesToRemove ({ compIndex }));
    // Written without undo: undoing the delete brings the component back but does not select it
    // again.
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    settleAfterStructuralChange();
}

void CanvasEditing::deleteSelectedComponents()
{
    const auto selected = getSelectedComponentNodes();

    if (deleting || selected.isEmpty())
        return;

    const juce::ScopedValueSetter<bool> guard (deleting, true);

    // The name follows the number of selected components, not of removed nodes: a single pattern
    // grid that takes its pads along is still "Delete Component".
    beginUndoTransaction (selected.size() > 1 ? "Delete Components" : "Delete Component");
    const auto nodes = collectNodesToRemove (selected);

    if (nodes.isEmpty())
        return;

    removeNodes (nodes);
    canvas.getSelection().clear();
    canvas.getGuiNode().setProperty (IDs::selectedComp, 0, nullptr);
    settleAfterStructuralChange();
}

//==============================================================================
void CanvasEditing::duplicateComponent (int compIndex)
{
    beginUndoTransaction ("Duplicating component");

    auto& gui = canvas.getGuiNode();
    const auto source = canvas.findComponentNode (compIndex);

    // These kinds and panel containers are the ones that can be duplicated singly. For any other
    // kind, or a number that names no component, both branches below are passed over and no node
    // is added. Pasting has no such list.
    static const juce::Identifier* const duplicatedKinds[] = {
        &IDs::KNOB,      &IDs::FADER,        &IDs::BUTTON,         &IDs::DROPDOWN,     &IDs::LABEL,
        &IDs::METER,     &IDs::VUMETER,      &IDs::ANALYZER,       &IDs::KEYBOARD,     &IDs::DRUMPAD,
        &IDs::MIDIMETER, &IDs::VENDORBUTTON, &IDs::STATICIMAGE,    &IDs::ASSETBROWSER, &IDs::TABBEDCONTAINER,
        &IDs::LED,       &IDs::VisualEQ,     &IDs::GranularVisual,
    };

    const auto isDuplicatedKind = [&source]
    {
        for (const auto* kind : duplicatedKinds)
            if (source.hasType (*kind))
                return true;

        return false;
    };

    if (source.hasType (IDs::PanelContainer))
    {
        auto copy = source.createCopy();
        copy.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        // The copy goes to the right of the source with a gap of 20, and a missing width counts as
        // 200: a panel at x 50 without a width gets its copy at 270.
        copy.setProperty (
            IDs::x, (int) source.getProperty (IDs::x, 0) + (int) source.getProperty (IDs::width, 200) + 20,
            nullptr);
        // A panel id names one panel, so the copy needs its own. The components inside the source
        // keep the old id and are not duplicated.
        copy.setProperty (IDs::panelId, makeHexUuid(), nullptr);
        copy.setProperty (IDs::index, canvas.getDesigns().panelContainers.size(), nullptr);
        copy.setProperty (IDs::title, source.getProperty (IDs::title, "Panel").toString() + " Copy", nullptr);
        // The layer takes its name from the copy after the title has changed, while the other
        // kinds below add " Copy" to the source's display name.
        copy.setProperty (IDs::layerID, editingLayerForCopy (canvas, getComponentDisplayName (copy)),
                          nullptr);
        // The properties above were written while the copy was detached, so the append carries
        // them all and undoing it removes the complete copy.
        gui.appendChild (copy, undoManager());
        canvas.getDesigns().loadNode (copy);
    }
    else if (source.isValid() && isDuplicatedKind())
    {
        auto copy = source.createCopy();
        copy.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        // The copy touches the source's right edge without a gap: x 100 and w 60 give 160.
        copy.setProperty (IDs::x, (int) source[IDs::x] + (int) source[IDs::w], nullptr);
        copy.setProperty (IDs::layerID,
                          editingLayerForCopy (canvas, getComponentDisplayName (source) + " Copy"), nullptr);
        applyKindIndex (copy, canvas.getDesigns());

        // The copy's pages are its own: sharing the source's tab ids would put the source's
        // components on both containers. Those components are not duplicated.
        if (copy.hasType (IDs::TABBEDCONTAINER))
        {
            std::map<juce::String, juce::String> newTabIds;
            renewTabIds (copy, newTabIds);
        }

        gui.appendChild (copy, undoManager());
        canvas.getDesigns().loadNode (copy);
    }

    settleAfterStructuralChange();
}

void CanvasEditing::duplicateSelection()
{
    const auto selected = getSelectedComponentNodes();

    if (selected.isEmpty())
        return;

    // One component goes through duplicateComponent, which has its own placing rules and leaves
    // the selection as it was; a group is pasted and becomes the new selection.
    if (selected.size() == 1)
    {
        duplicateComponent (selected.getFirst());
        return;
    }

    juce::Rectangle<int> area;
    bool anyTaken = false;

    for (auto compIndex : selected)
    {
        const auto bounds = getNodeBounds (canvas.findComponentNode (compIndex));

        // Components without an area do not shape the group's rectangle, and if none has an area
        // nothing is duplicated.
        if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
            continue;

        area = anyTaken ? area.getUnion (bounds) : bounds;
        anyTaken = true;
    }

    if (! anyTaken)
        return;

    // Keeping the handle is enough, because copySelectionToClipboard puts a fresh tree in its
    // place and does not edit the old one. The user's own copied components can thus still be
    // pasted after a duplicate.
    const auto keptClipboard = clipboard;
    const auto keptCounter = pasteCounter;

    copySelectionToClipboard();
    // The group lands beside itself with its top edge kept: bounds from x 10 to 250 put the paste
    // at x 270.
    pasteComponents (area.getRight() + 20, area.getY());

    clipboard = keptClipboard;
    pasteCounter = keptCounter;
}

void CanvasEditing::copySelectionToClipboard()
{
    // The old content is dropped before the selection is checked, so copying with nothing valid
    // selected leaves an empty clipboard, and pasteComponents then returns early.
    clipboard = juce::ValueTree (IDs::Clipboard);

    auto candidates = canvas.getSelection();
    const auto selectedComp = (int) canvas.getGuiNode()[IDs::selectedComp];

    if (candidates.isEmpty())
        candidates.add (selectedComp);

    juce::Array<int> kept;

    for (auto compIndex : candidates)
        if (canvas.findComponentNode (compIndex).isValid())
            kept.addIfNotAlreadyThere (compIndex);

    if (kept.isEmpty())
        return;

    pasteCounter = 0;

    // Detached copies are stored, so later edits to the originals, or their deletion, do not
    // change what is pasted.
    for (auto compIndex : kept)
        clipboard.appendChild (canvas.findComponentNode (compIndex).createCopy(), nullptr);
}

void CanvasEditing::pasteComponents (int x, int y)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || ! clipboard.isValid() || clipboard.getNumChildren() == 0)
        return;

    beginUndoTransaction ("Paste components");

    // Used when x or y is negative, meaning that no position was given: a counter of 0 shifts the
    // components by 20 in both directions, a counter of 1 by 40.
    juce::Point<int> offset ((pasteCounter + 1) * 20, (pasteCounter + 1) * 20);

    if (x >= 0 && y >= 0)
    {
        // The group's corner is the smallest x and the smallest y, sizes aside: a component
        // without a size still counts.
        auto left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();

        for (const auto& copied : clipboard)
        {
            left = juce::jmin (left, (int) copied[IDs::x]);
            top = juce::jmin (top, (int) copied[IDs::y]);
        }

        // One offset for the whole group keeps its arrangement. Components at (100, 40) and (60,
        // 90) pasted at (200, 200) have their corner at (60, 40), so both move by (140, 160) and
        // land on (240, 200) and (200, 250).
        offset = { x - left, y - top };
    }

    // The maps are built once per paste: references between the pasted nodes agree, while a second
    // paste of the same clipboard gets other ids.
    const auto newIds = collectPastedIds (clipboard);
    juce::Array<juce::ValueTree> pasted;

    for (const auto& copied : clipboard)
    {
        // The clipboard's own node is copied again and left unchanged, so that it can be pasted
        // any number of times.
        auto node = copied.createCopy();
        // The child count is read again for each node, and the append below raises it, so two
        // nodes of one paste do not get the same number.
        node.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        node.setProperty (IDs::x, (int) copied[IDs::x] + offset.x, nullptr);
        node.setProperty (IDs::y, (int) copied[IDs::y] + offset.y, nullptr);
        renewPastedIds (node, newIds, true, canvas.getDesigns());
        applyKindIndex (node, canvas.getDesigns());

        if (const auto layerId = editingLayerForCopy (canvas, getComponentDisplayName (copied) + " Copy");
            layerId.isNotEmpty())
            node.setProperty (IDs::layerID, layerId, nullptr);

        gui.appendChild (node, undoManager());
        canvas.getDesigns().loadNode (node);
        // A ValueTree is a handle to shared data, so the entries kept here show the numbers that
        // the renumbering after the loop gives to the nodes.
        pasted.add (node);
    }

    canvas.refreshComponentOrder();

    // The nodes carry their final numbers now.
    auto& selection = canvas.getSelection();
    selection.clear();

    for (const auto& node : pasted)
        selection.add ((int) node[IDs::compIndex]);

    // The last pasted component becomes the single selected one. The list cannot be empty here,
    // since an empty clipboard has already returned.
    gui.setProperty (IDs::selectedComp, selection.getLast(), nullptr);

    canvas.resized();
    canvas.updateComponentVisibility();
    canvas.repaint();
}

// Unlike pasteComponents, this keeps each node's layerID as the template has it, makes no layers
// and leaves the selection alone. Anything but a Template tree with children is ignored.
void CanvasEditing::pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || ! templateTree.hasType (IDs::Template) || templateTree.getNumChildren() == 0)
        return;

    // The first child's bounds, grown by every further child that has an area.
    auto area = TemplateWriter::getTemplateNodeBounds (templateTree.getChild (0));

    // A first child without an area gives way to the first one that has an area. With an empty
    // child at (5, 5), a 100 by 20 child at (40, 30) and a position of (200, 200), the offset is
    // (160, 170) and the empty child lands on (165, 175).
    for (int i = 1; i < templateTree.getNumChildren(); ++i)
    {
        const auto bounds = TemplateWriter::getTemplateNodeBounds (templateTree.getChild (i));

        if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
            area = area.isEmpty() ? bounds : area.getUnion (bounds);
    }

    const auto offset = position - area.getPosition();
    const auto newIds = collectPastedIds (templateTree);

    beginUndoTransaction ("Paste Template");

    for (const auto& child : templateTree)
    {
        auto node = child.createCopy();

        // Every pasted node is numbered past the canvas's components until the renumbering: a
        // template saved from this very project carries numbers that are in use here, and the
        // selection must keep following the components it names.
        node.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
        node.setProperty (IDs::x, (int) child[IDs::x] + offset.x, nullptr);
        node.setProperty (IDs::y, (int) child[IDs::y] + offset.y, nullptr);
        // With false, a panel that has no id in the template is pasted without one, where
        // pasteComponents would give it a new id.
        renewPastedIds (node, newIds, false, canvas.getDesigns());
        applyKindIndex (node, canvas.getDesigns());

        gui.appendChild (node, undoManager());
        canvas.getDesigns().loadNode (node);
    }

    canvas.refreshComponentOrder();
    // This also moves a later pasteComponents call without a position further out, from 20 to 40
    // if the counter was 0. Copying a valid selection sets the counter back to 0.
    ++pasteCounter;
    canvas.resized();
    canvas.updateComponentVisibility();
    canvas.repaint();
}

//==============================================================================
void CanvasEditing::clearCanvas()
{
    auto& gui = canvas.getGuiNode();

    canvas.getDesigns().clearAllButVisualEQsAndPanelSwitchers();

    if (gui.isValid() && gui.getNumChildren() > 0)
    {
        // Removed without undo, so clearing the canvas cannot be taken back. The history is
        // dropped only when there were children to remove.
        gui.removeAllChildren (nullptr);

        // Recorded steps name children by position; replayed on the emptied node they would
        // land on the wrong ones.
        KUndoManager::getInstance()->clearUndoHistory();
    }

    if (gui.isValid())
        gui.setProperty (IDs::selectedComp, 0, nullptr);

    canvas.getSelection().clear();
    canvas.refreshComponentOrder();
    canvas.resized();
    canvas.repaint();
}

void CanvasEditing::clearSelection()
{
    // Both records of the selection have to go: with only the list cleared,
    // getSelectedComponentNodes would fall back on selectedComp and still find a component.
    canvas.getSelection().clear();

    if (auto& gui = canvas.getGuiNode(); gui.isValid())
        gui.setProperty (IDs::selectedComp, 0, nullptr);

    canvas.repaint();
}

//==============================================================================
void CanvasEditing::moveTabChildrenWithContainer (int compIndex, juce::Point<int> offset)
{
    // Shifts the components on all pages of the container by the distance given; the container
    // itself is not moved here. They are found by comparing their parentTabId with the container's
    // tab ids.
    if (compIndex <= 0)
        return;

    const auto container = canvas.findComponentNode (compIndex);

    if (! container.hasType (IDs::TABBEDCONTAINER))
        return;

    const auto tabIds = getTabIds (container);

    if (tabIds.isEmpty())
        return;

    // The pages' components move themselves; the selection's group move must not move them again.
    const CanvasTreeMirror::GroupMoveSuspender suspender (canvas.getMirror());

    for (auto child : canvas.getGuiNode())
    {
        if (! tabIds.contains (child[IDs::parentTabId].toString()))
            continue;

        // No transaction is begun here, so these writes join the step already open, and undoing
        // that step puts the contents back as well.
        child.setProperty (IDs::x, (int) child[IDs::x] + offset.x, undoManager());
        child.setProperty (IDs::y, (int) child[IDs::y] + offset.y, undoManager());
    }
}

void CanvasEditing::applyLiveToggle (const juce::ValueTree& node, bool on)
{
    // The panel and the link are handled independently, so one control can show a panel and also
    // switch a browser or a parameter.
    if (const auto panelId = node[IDs::panelId].toString(); panelId.isNotEmpty())
        canvas.setPanelShown (panelId, on);

    const auto linkId = node[IDs::linkID].toString();

    // The browser links are compared without regard to case and are used up here; they do not
    // reach onParameterToggled. Any other non-empty link is passed on as 1 or 0.
    if (linkId.equalsIgnoreCase ("expansionBrowserToggle") ||
        linkId.equalsIgnoreCase ("toggleExpansionBrowser"))
        canvas.setBrowserVisible ("expansion", on);
    else if (linkId.equalsIgnoreCase ("presetBrowserToggle") ||
             linkId.equalsIgnoreCase ("togglePresetBrowser"))
        canvas.setBrowserVisible ("preset", on);
    else if (linkId.isNotEmpty() && canvas.onParameterToggled)
        canvas.onParameterToggled (linkId, on ? 1.0f : 0.0f);
}

void CanvasEditing::onDesignButtonToggled (int compIndex, bool on)
{
    // While the canvas is being edited, a toggle has no live effect; it counts only in preview or
    // test mode.
    if (! canvas.isPreviewMode() && ! canvas.isTestMode())
        return;

    if (const auto node = canvas.findComponentNode (compIndex); node.hasType (IDs::BUTTON))
        applyLiveToggle (node, on);
}

void CanvasEditing::onDesignLabelClicked (int compIndex, bool state)
{
    if (! canvas.isPreviewMode() && ! canvas.isTestMode())
        return;

    // The kind is checked because a number could name a component of another type; a label's click
    // state then acts just like a button's on state.
    if (const auto node = canvas.findComponentNode (compIndex); node.hasType (IDs::LABEL))
        applyLiveToggle (node, state);
}

float CanvasEditing::getMeterLevel (const juce::String& linkID) const
{
    // Without a provider the result is a fixed -60, so meters can be drawn with no source of
    // levels attached.
    return canvas.meterLevelProvider ? canvas.meterLevelProvider (linkID) : -60.0f;
}

//==============================================================================
juce::File getAssetImageFolder()
{
    // A Backgrounds folder directly under the assets wins over the one inside Images. When neither
    // exists, the first path is returned all the same, so a caller cannot take the folder's
    // existence for granted.
    const auto assets = getGuiAssetsFolder();
    const auto backgrounds = assets.getChildFile ("Backgrounds");

    if (backgrounds.isDirectory())
        return backgrounds;

    if (const auto nested = assets.getChildFile ("Images").getChildFile ("Backgrounds"); nested.isDirectory())
        return nested;

    return backgrounds;
}
