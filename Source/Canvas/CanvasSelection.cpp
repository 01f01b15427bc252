/*
 * Keeps the list of selected components and acts on it: clicks and select-all, linking controls to
 * parameters, the selection's context menu and snapping bounds to the grid. Two records exist side
 * by side, the selection list here and selectedComp in the layout tree, which names one primary
 * component. A lane or step clicked after a control is linked to it at once; otherwise the link is
 * parked in pendingShortcutLink until applyPendingShortcutLink gives it to a control. The menu
 * only encodes its choices as result numbers, which the canvas's layers object carries out.
 */
#include "Canvas/CanvasSelection.h"

#include "Canvas/GUIView.h"

#include <GUI/DesignGeometry.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LinkIDs.h>
#include <Parameters/ParameterTables.h>
#include <Parameters/TreeValues.h>

#include <iostream>

namespace
{
// A menu result is one of these bases plus a position, so the ranges must not meet: the third
// listed tab returns 10002, the second layer 20001. Up to 10000 tabs or layers fit before their
// numbers run into the next range. Whatever decodes the results has to use the same bases.
constexpr int selectionFirstTabResult = 10000;
constexpr int selectionFirstLayerResult = 20000;
constexpr int selectionFirstGroupResult = 30000;

// The Alt-click links are user actions of their own: they never join the step before.
const juce::String selectionLinkTransaction{ "Link Control" };
} // namespace

CanvasSelection::CanvasSelection (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

//==============================================================================
void CanvasSelection::selectComponent (int compIndex, bool toggle)
{
    // primary is what selectedComp will hold. Starting from the list 3, 7: toggling 7 leaves 3
    // with primary 3, toggling 9 gives 3, 7, 9 with primary 9, and toggling off the last remaining
    // entry gives 0, meaning none.
    auto primary = compIndex;

    if (toggle)
    {
        if (selection.contains (compIndex))
        {
            selection.removeFirstMatchingValue (compIndex);
            primary = selection.isEmpty() ? 0 : selection.getLast();
        }
        else
        {
            selection.add (compIndex);
        }
    }
    else if (! selection.contains (compIndex))
    {
        // A plain click on a member keeps the selection, so that it can be dragged as a whole.
        selection.clearQuick();
        selection.add (compIndex);
    }

    // Written without the undo manager, so changing the selection adds no undo step.
    if (auto& gui = canvas.getGuiNode(); gui.isValid())
        gui.setProperty (IDs::selectedComp, primary, nullptr);

    const auto hasCallback = canvas.onComponentSelected != nullptr;
    std::cout << "[CONNECT] GUIView::selectComponent compIndex=" << compIndex
              << " onComponentSelected=" << (hasCallback ? "SET" : "NULL") << std::endl;

    // Comes after the list and selectedComp are updated, so a listener sees the new state; an
    // index without a node is not reported.
    if (hasCallback && compIndex > 0)
    {
        if (const auto node = canvas.findComponentNode (compIndex); node.isValid())
        {
            const auto linkID = node[IDs::linkID].toString();
            std::cout << "[CONNECT] GUIView firing onComponentSelected linkID=" << linkID
                      << " compIndex=" << compIndex << std::endl;
            canvas.onComponentSelected (linkID, compIndex);
        }
    }

    canvas.grabKeyboardFocus();
    canvas.repaint();
}

void CanvasSelection::selectAllComponents()
{
    selection.clearQuick();

    for (const auto& component : getComponentNodes (canvas.getGuiNode()))
        selection.add (readInt (component, IDs::compIndex));

    canvas.repaint();
}

//==============================================================================
void CanvasSelection::setComponentLinkID (int compIndex, const juce::String& linkID)
{
    auto node = canvas.findComponentNode (compIndex);

    if (! node.isValid())
    {
        std::cout << "GUIView::setComponentLinkID: Invalid component index " << compIndex << std::endl;
        return;
    }

    const auto id = canonicalParameterId (linkID);
    std::cout << "GUIView::setComponentLinkID: Updating child " << compIndex << " -> " << id << std::endl;
    // No transaction is opened here. The callers in this file open one first, so that the link and
    // the change to pendingShortcutLink are undone together.
    node.setProperty (IDs::linkID, id, KUndoManager::getInstance());

    // The knob and fader build their inner control from the link; the other kinds follow
    // their own node.
    auto& designs = canvas.getDesigns();

    if (node.hasType (IDs::KNOB))
    {
        const auto index = (int) node.getProperty (IDs::knobIndex, -1);

        // The design is matched by its kind index, not by compIndex, and refreshed only after the
        // new link is in the node.
        for (auto* knob : designs.knobs)
            if (knob != nullptr && (int) knob->getNode().getProperty (IDs::knobIndex, -1) == index)
                knob->updateKnob();
    }
    else if (node.hasType (IDs::FADER))
    {
        const auto index = (int) node.getProperty (IDs::faderIndex, -1);

        for (auto* fader : designs.faders)
            if (fader != nullptr && (int) fader->getNode().getProperty (IDs::faderIndex, -1) == index)
                fader->updateFader();
    }
}

bool CanvasSelection::isLinkableControl (int compIndex) const
{
    const auto node = canvas.findComponentNode (compIndex);

    for (const auto& type : { IDs::KNOB, IDs::FADER, IDs::BUTTON, IDs::DROPDOWN, IDs::LABEL })
        if (node.hasType (type))
            return true;

    return false;
}

bool CanvasSelection::applyPendingShortcutLink (int compIndex)
{
    auto& gui = canvas.getGuiNode();

    // Tested before the parked link is read, so a click on something that cannot be linked leaves
    // it waiting for a later one.
    if (! gui.isValid() || ! isLinkableControl (compIndex))
        return false;

    const auto pending = gui[IDs::pendingShortcutLink].toString();

    if (pending.isEmpty())
        return false;

    beginUndoTransaction (selectionLinkTransaction);
    setComponentLinkID (compIndex, pending);
    gui.removeProperty (IDs::pendingShortcutLink, KUndoManager::getInstance());
    return true;
}

bool CanvasSelection::linkSelectedOrPark (
    int ownCompIndex, const juce::String& linkID,
    const std::function<juce::String (const juce::ValueTree&)>& targetOf)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return true;

    auto* undo = KUndoManager::getInstance();
    const auto selected = readInt (gui, IDs::selectedComp);
    beginUndoTransaction (selectionLinkTransaction);

    // selectedComp decides here, not the selection list. The grid or sequencer itself is ruled
    // out, so that it is not linked to its own lane or step.
    if (selected > 0 && selected != ownCompIndex && isLinkableControl (selected))
    {
        setComponentLinkID (selected, linkID);

        // The lane's or step's own target, so that the module behind it exists.
        if (const auto own = canvas.findComponentNode (ownCompIndex); own.isValid())
            canvas.announceLinkTarget (targetOf (own));

        // Drops a link parked earlier, which the next linkable control clicked would otherwise
        // receive.
        gui.removeProperty (IDs::pendingShortcutLink, undo);
        return true;
    }

    // At most one link is parked: a click on another lane or step replaces it.
    gui.setProperty (IDs::pendingShortcutLink, linkID, undo);
    return true;
}

bool CanvasSelection::applyPendingLaneLink (int gridCompIndex, int lane, int step)
{
    return linkSelectedOrPark (gridCompIndex, makePatternLaneLinkID (gridCompIndex, lane, step),
                               [lane] (const juce::ValueTree& grid)
                               {
                                   // The link id names the step, but the target is kept per lane:
                                   // for lane 2 the property is lane2_linkID, whichever step was
                                   // clicked.
                                   const juce::Identifier property ("lane" + juce::String (lane) + "_linkID");
                                   return grid[property].toString();
                               });
}

bool CanvasSelection::applyPendingStepLink (int sequencerCompIndex, int step)
{
    // A sequencer keeps a single target in its own linkID, so the lookup needs no step.
    return linkSelectedOrPark (sequencerCompIndex, makeSeqLaneLinkID (sequencerCompIndex, step),
                               [] (const juce::ValueTree& sequencer)
                               { return sequencer[IDs::linkID].toString(); });
}

//==============================================================================
juce::PopupMenu CanvasSelection::buildSelectionMenu (juce::StringArray& tabIdsByResult,
                                                     juce::StringArray& groupIdsByResult) const
{
    const auto& gui = canvas.getGuiNode();
    const auto& designs = canvas.getDesigns();
    tabIdsByResult.clear();
    groupIdsByResult.clear();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Selection Actions:");

    juce::PopupMenu tabsMenu;

    // Containers are numbered by slot, not by how many are listed: with the second slot null the
    // menu goes from Container 1 to Container 3.
    for (int i = 0; i < designs.tabbedContainers.size(); ++i)
    {
        if (designs.tabbedContainers[i] == nullptr)
            continue;

        for (const auto& child : gui)
        {
            if (! isAnyTabbedContainerNode (child) ||
                (int) child.getProperty (IDs::tabbedContainerIndex, -1) != i)
                continue;

            const auto tabs = child.getChildWithName (IDs::TABS);

            if (! tabs.isValid())
                continue;

            juce::PopupMenu containerMenu;
            int position = 0;

            for (const auto& tab : tabs)
            {
                if (! tab.hasType (IDs::TAB))
                    continue;

                ++position;
                // The id is appended after its item, because the list's size before the append is
                // the position the id will get. The count runs on across containers: two tabs in
                // the first take 10000 and 10001, and the first tab of the next gets 10002.
                containerMenu.addItem (
                    selectionFirstTabResult + tabIdsByResult.size(),
                    tab.getProperty (IDs::tabName, "Tab " + juce::String (position)).toString());
                tabIdsByResult.add (tab[IDs::tabId].toString());
            }

            tabsMenu.addSubMenu ("Container " + juce::String (i + 1), containerMenu);
            break;
        }
    }

    if (tabsMenu.getNumItems() > 0)
        menu.addSubMenu ("Assign to Tab Container", tabsMenu);

    if (const auto count = canvas.countLayers(); count > 0)
    {
        juce::PopupMenu layersMenu;

        for (int i = 0; i < count; ++i)
            layersMenu.addItem (selectionFirstLayerResult + i, canvas.getLayerName (i));

        menu.addSubMenu ("Move Selection to Layer", layersMenu);
    }

    juce::PopupMenu groupsMenu;

    // A group without an id could not be found again by the result.
    for (const auto& group : getLayerGroups (gui))
    {
        const auto id = group[IDs::layerGroupID].toString();

        if (id.isEmpty())
            continue;

        // Groups skipped above take no number, so results and groupIdsByResult stay in step.
        groupsMenu.addItem (selectionFirstGroupResult + groupIdsByResult.size(),
                            group.getProperty (IDs::layerName, "Group").toString());
        groupIdsByResult.add (id);
    }

    if (groupsMenu.getNumItems() > 0)
        menu.addSubMenu ("Move Selection to Layer Group", groupsMenu);

    menu.addSeparator();
    // The fixed results start at 1 because JUCE returns 0 when a menu is dismissed, and they stay
    // far below the first range.
    menu.addItem (1, "Delete Selection");
    menu.addItem (2, "Duplicate Selection");
    menu.addItem (3, "Save Selection as Template...");
    menu.addItem (4, "Create Group from Selection");
    return menu;
}

void CanvasSelection::showSelectionContextMenu (juce::Point<int> screenPosition)
{
    if (selection.isEmpty() && readInt (canvas.getGuiNode(), IDs::selectedComp) < 1)
        return;

    juce::StringArray tabIds, groupIds;
    auto menu = buildSelectionMenu (tabIds, groupIds);

    // The result acts on the tree as it is then; the handler resolves the selection again.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (
            juce::Rectangle<int> (screenPosition.x, screenPosition.y, 1, 1)),
        [safeCanvas = juce::Component::SafePointer<GUIView> (&canvas), tabIds, groupIds] (int result)
        {
            // The SafePointer turns null if the canvas is deleted while the menu is open. The id
            // lists are captured by value because this method has returned by the time a result
            // arrives.
            if (result != 0 && safeCanvas != nullptr)
                safeCanvas->getLayers().handleSelectionMenuResult (result, tabIds, groupIds);
        });
}

//==============================================================================
juce::Rectangle<int> CanvasSelection::snapBoundsToGrid (juce::Rectangle<int> bounds,
                                                        const juce::ValueTree& gui, bool isMove)
{
    auto& guides = canvas.getMirror().snapGuides;
    // Remembered before the clear, so the repaint below also happens when old guides only have to
    // vanish.
    const bool hadGuides = ! guides.empty();
    guides.clear();

    // The leading :: is needed, since the member of the same name hides the free function.
    const auto snapped =
        ::snapBoundsToGrid (bounds, gui, isMove, juce::ModifierKeys::currentModifiers.isAltDown());

    // A move shows the grid line each edge was pulled onto; a resize shows none.
    if (isMove)
    {
        const bool toRight = static_cast<bool> (gui.getProperty (IDs::editorSnapToRight, false));
        const bool toBottom = static_cast<bool> (gui.getProperty (IDs::editorSnapToBottom, false));

        // Snapped to x 100 with a width of 50, the vertical guide stands at 100, or at 150 with
        // editorSnapToRight set; it spans the snapped height. An unchanged x adds no guide.
        if (snapped.getX() != bounds.getX())
            guides.push_back ({ false, (float) (toRight ? snapped.getRight() : snapped.getX()),
                                (float) snapped.getY(), (float) snapped.getBottom() });

        if (snapped.getY() != bounds.getY())
            guides.push_back ({ true, (float) (toBottom ? snapped.getBottom() : snapped.getY()),
                                (float) snapped.getX(), (float) snapped.getRight() });
    }

    if (hadGuides || ! guides.empty())
        canvas.repaint();

    return snapped;
}
