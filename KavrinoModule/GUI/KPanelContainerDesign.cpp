/*
 * Shows a panel node on the design canvas and turns mouse and menu actions into changes of that
 * node. Geometry runs in a loop: a drag computes bounds, applyBounds() snaps, clamps and writes
 * them to the node, and the resulting property change brings applyExpandedState() to place the
 * component. The drag zone found on hover or press decides whether a drag moves or resizes. Menu
 * ids are grouped in ranges that handleMenuResult() decodes into actions, listener calls or canvas
 * calls. Calls that may rebuild the designs are preceded by local copies or a SafePointer, since
 * this object may not survive them.
 */
#include "KPanelContainerDesign.h"

#include "GUI/ContainerManager.h"
#include "GUI/ContainerManagerWindow.h"
#include "GUI/ControlDialogs.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"

namespace
{
// A drag zone with none of these bits set means the interior, where a drag moves the panel instead
// of resizing it.
constexpr int panelEdgeFlags = DragZone::left | DragZone::top | DragZone::right | DragZone::bottom;

// The position in this table is the kind number the listeners receive: "Knob" is 0, "Step
// Sequencer" 12 and "Checkbox" 17. Reordering entries changes what gets added. The menu loop takes
// its length from the add-asset ids, so that id range and this table must have the same number of
// entries.
const char* const panelAddAssetItems[] = { "Knob",
                                           "Fader",
                                           "Button",
                                           "Dropdown",
                                           "Label",
                                           "Image",
                                           "Meter",
                                           "VU Meter",
                                           "Analyzer",
                                           "Keyboard",
                                           "Drum Pad",
                                           "MIDI Meter",
                                           "Step Sequencer",
                                           "Arpeggiator Step Builder",
                                           "Dropdown+ (Panel Switcher)",
                                           "LED",
                                           "Visual EQ",
                                           "Checkbox" };

constexpr int panelFirstAdvancedKind = 12; // the kinds after the separator
} // namespace

// The menu is built for each press because its text depends on the expanded state and on the
// canvas's current layers.
KPanelContainerDesign::Settings KPanelContainerDesign::makeSettings()
{
    Settings s;
    s.removal = Removal::deferred;
    s.removalUndoName = "Remove Container";
    s.menuBuiltPerPress = true;
    return s;
}

KPanelContainerDesign::KPanelContainerDesign (const juce::ValueTree& panelNode)
    : DesignWrapper (panelNode, makeSettings())
{
    expanded = static_cast<bool> (node.getProperty (IDs::expanded, true));

    // A panel without an id could hold no members: it gets one for good.
    panelId = node.getProperty (IDs::panelId).toString();

    if (panelId.isEmpty())
        panelId = juce::Uuid().toString();

    // The id goes to the node before applyExpandedState() runs, as that method reads panelId back
    // from there. It is written without undo, so undoing cannot take it away again.
    node.setProperty (IDs::panelId, panelId, nullptr);
    applyExpandedState();
}

KPanelContainerDesign::~KPanelContainerDesign()
{
    // Deleting the window also ends its modal loop if it runs one.
    managerWindow.reset();
}

// The repaint is needed because paint() shows the resize corner only while not live.
void KPanelContainerDesign::setLiveMode (bool shouldBeLive)
{
    DesignWrapper::setLiveMode (shouldBeLive);
    repaint();
}

//==============================================================================
void KPanelContainerDesign::applyExpandedState()
{
    if (! node.isValid())
        return;

    const auto x = static_cast<int> (node.getProperty (IDs::x, 0));
    const auto y = static_cast<int> (node.getProperty (IDs::y, 0));
    // Sizes come from w and h, with width and height as fallback. A w of 0 counts as missing,
    // while h counts as soon as it is present. A node with just width 300 and height 200 thus
    // yields 300 x 200.
    const auto storedWidth = static_cast<int> (node.getProperty (IDs::w, 0));
    const auto width =
        storedWidth != 0 ? storedWidth : static_cast<int> (node.getProperty (IDs::width, defaultWidth));
    const auto height = node.hasProperty (IDs::h)
                            ? static_cast<int> (node.getProperty (IDs::h))
                            : static_cast<int> (node.getProperty (IDs::height, defaultHeight));

    // Copies fallback sizes into w and h once. Writing w can bring a nested call of this method
    // through nodePropertyChanged(); that call finds w set and skips this block, so the recursion
    // ends.
    if (storedWidth == 0 && width > 0)
    {
        auto tree = node;
        tree.setProperty (IDs::w, width, nullptr);
        tree.setProperty (IDs::h, height, nullptr);
    }

    setBounds (x, y, width, height);
    expanded = static_cast<bool> (node.getProperty (IDs::expanded, true));
    panelId = node.getProperty (IDs::panelId, juce::String()).toString();
    repaint();
}

// Besides the cursor this sets dragZone, which applyBounds() and mouseDrag() rely on. mouseDown()
// calls it too, so the zone is right for the press even without a preceding move.
void KPanelContainerDesign::updateHoverEdges (const juce::MouseEvent& e)
{
    dragZone = DragZone::fromPositionOnBorder (getLocalBounds(), resizeBorder,
                                               e.getEventRelativeTo (this).getPosition());

    const auto zoneFlags = dragZone.getZoneFlags();
    const auto right = (zoneFlags & DragZone::right) != 0;
    const auto bottom = (zoneFlags & DragZone::bottom) != 0;
    auto zoneCursor = juce::MouseCursor::NormalCursor;

    // No border touched: the hand shows that a drag from here moves the panel.
    if (zoneFlags == 0)
        zoneCursor = juce::MouseCursor::DraggingHandCursor;
    else if (bottom && right)
        zoneCursor = juce::MouseCursor::BottomRightCornerResizeCursor;
    else if (bottom)
        zoneCursor = juce::MouseCursor::BottomEdgeResizeCursor;
    else if (right)
        zoneCursor = juce::MouseCursor::RightEdgeResizeCursor;

    setMouseCursor (zoneCursor);
}

void KPanelContainerDesign::applyBounds (juce::Rectangle<int> wanted)
{
    // Grid snapping is told whether the whole box moves or just some of its edges.
    const auto isMove = (dragZone.getZoneFlags() & panelEdgeFlags) == 0;

    if (auto* canvas = findCanvas())
        wanted = canvas->snapBoundsToGrid (wanted, guiNode, isMove);
    else
        wanted = snapBoundsToGrid (wanted, guiNode, isMove, juce::ModifierKeys::currentModifiers.isAltDown());

    // Clamping follows snapping, so a grid position outside the parent is still pulled back; the
    // result may then lie off the grid.
    if (auto* parent = getParentComponent())
        wanted = clampBoundsToParent (wanted, parent->getWidth(), parent->getHeight(), dragZone);

    // The node's listeners (this design among them) may rebuild things while it changes.
    auto tree = node;
    // The component is not moved here: the property changes lead to applyExpandedState(), which
    // sets the bounds from the node. Both pairs of size properties get the same values, so the
    // fallback never disagrees with w and h.
    tree.setProperty (IDs::x, wanted.getX(), nullptr);
    tree.setProperty (IDs::y, wanted.getY(), nullptr);
    tree.setProperty (IDs::w, wanted.getWidth(), nullptr);
    tree.setProperty (IDs::h, wanted.getHeight(), nullptr);
    tree.setProperty (IDs::width, wanted.getWidth(), nullptr);
    tree.setProperty (IDs::height, wanted.getHeight(), nullptr);
}

//==============================================================================
void KPanelContainerDesign::setExpanded (bool shouldBeExpanded)
{
    // Without a change nothing is written, so the node's listeners are not woken.
    if (shouldBeExpanded == expanded)
        return;

    expanded = shouldBeExpanded;
    node.setProperty (IDs::expanded, shouldBeExpanded, nullptr);
    repaint();
}

void KPanelContainerDesign::removeContainer()
{
    // On a canvas the removal goes through the base class, which was set up for deferred removal.
    // The code below serves a panel without one.
    if (findCanvas() != nullptr)
    {
        removeComponent();
        return;
    }

    // Local handles keep the node and its parent reachable even if removing the child destroys
    // this design.
    auto tree = node;
    auto parent = tree.getParent();

    if (! parent.isValid())
        return;

    // Opens a new transaction so the removal can be undone by itself.
    beginUndoTransaction ("Remove Container");
    parent.removeChild (tree, KUndoManager::getInstance());
}

// Makes panels with the same group name exclusive: when this one is visible, its siblings in the
// group are hidden. An empty group name opts out, and a missing visible property counts as
// visible.
void KPanelContainerDesign::enforcePanelToggleGroup()
{
    const auto group = node.getProperty (IDs::panelToggleGroup).toString();
    auto gui = node.getParent();

    if (group.isEmpty() || ! gui.hasType (IDs::GUI) ||
        ! static_cast<bool> (node.getProperty (IDs::visible, true)))
        return;

    // With A, B and C in one group, showing B sets A and C to hidden. Their own change handlers
    // then return at the visibility test above, so the panels do not keep switching each other.
    for (auto other : gui)
        if (other.hasType (IDs::PanelContainer) && other != node &&
            other.getProperty (IDs::panelToggleGroup).toString() == group)
            other.setProperty (IDs::visible, false, nullptr);
}

void KPanelContainerDesign::nodePropertyChanged (const juce::Identifier& property)
{
    // Runs for whatever property changed, so position, size, title and colours are all brought up
    // to date by one route.
    applyExpandedState();

    if (property == IDs::visible)
        enforcePanelToggleGroup();
}

//==============================================================================
void KPanelContainerDesign::renamePanel()
{
    ControlDialogs::TextPrompt prompt;
    prompt.title = "Rename Panel";
    prompt.message = "New name:";
    prompt.editorName = "name";
    prompt.initialText = node.getProperty (IDs::title, "Panel").toString();
    prompt.confirmButton = "OK";
    prompt.cancelButton = "Cancel";

    // Taken before the prompt opens, since this pointer alone cannot tell afterwards whether the
    // panel still exists.
    juce::Component::SafePointer<KPanelContainerDesign> safeThis (this);
    const auto answer = ControlDialogs::getInstance().askForText (prompt);

    // The prompt ran the whole program: the panel may be gone. The new title joins
    // whatever step is open.
    if (answer.has_value() && safeThis != nullptr)
        node.setProperty (IDs::title, *answer, KUndoManager::getInstance());
}

void KPanelContainerDesign::openContainerManager()
{
    // The window is created on first use and kept for later openings; one that already exists
    // reloads its fields from the node.
    if (managerWindow == nullptr)
        managerWindow = std::make_unique<ContainerManagerWindow> (node);
    else
        managerWindow->getManager().loadFromNode(); // a hidden manager must not write back an old name

    // Nothing is touched after this call, because the panel may be destroyed while the modal
    // window runs.
    ControlDialogs::getInstance().runModalWindow (*managerWindow);
}

//==============================================================================
juce::PopupMenu KPanelContainerDesign::createContextMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Container Actions:");
    menu.addItem (duplicateItem, "Duplicate Container");
    menu.addItem (removeItem, "Remove Container");
    menu.addItem (renameItem, "Rename...");
    menu.addItem (containerManagerItem, "Container Manager...");
    menu.addSeparator();
    menu.addItem (bringToFrontItem, "Bring Container to Front");
    menu.addItem (sendToBackItem, "Send Container to Back");
    menu.addSeparator();
    // The label names the action, the opposite of the current state, so a menu kept from an
    // earlier press could show the wrong word.
    menu.addItem (collapseItem, expanded ? "Collapse" : "Expand");
    menu.addSeparator();

    juce::PopupMenu assets;

    // Ids run on without a gap across the separator, so subtracting firstAddAssetItem from a
    // chosen id gives the table index.
    for (int kind = 0; kind <= lastAddAssetItem - firstAddAssetItem; ++kind)
    {
        if (kind == panelFirstAdvancedKind)
            assets.addSeparator();

        assets.addItem (firstAddAssetItem + kind, panelAddAssetItems[kind]);
    }

    menu.addSubMenu ("Add Asset...", assets);
    return menu;
}

juce::PopupMenu KPanelContainerDesign::buildPanelMenu()
{
    auto menu = createContextMenu();

    // Layers belong to the canvas, so a panel without one gets no such sub-menu. The layer index
    // is added to firstMoveToLayerItem and subtracted again when the choice is handled.
    if (auto* canvas = findCanvas())
    {
        juce::PopupMenu layers;
        const auto numLayers = canvas->countLayers();

        for (int i = 0; i < numLayers; ++i)
            layers.addItem (firstMoveToLayerItem + i, canvas->getLayerName (i));

        menu.addSubMenu ("Move to Layer", layers);
    }

    return menu;
}

void KPanelContainerDesign::requestDuplicate()
{
    const auto compIndex = static_cast<int> (node.getProperty (IDs::compIndex, -1));
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicatePanelContainer (compIndex); });
}

// Decodes the chosen id. An id that fits no branch, such as the 0 JUCE gives for a dismissed menu,
// does nothing.
void KPanelContainerDesign::handleMenuResult (int result)
{
    // This range has no upper end because the number of layers varies, so the other menu ids must
    // stay below firstMoveToLayerItem. Choosing the third layer gives firstMoveToLayerItem + 2 and
    // hence layer index 2.
    if (result >= firstMoveToLayerItem)
    {
        if (auto* canvas = findCanvas())
        {
            beginUndoTransaction ("Move to Layer");
            canvas->moveComponentToLayer (getCompIndex(), result - firstMoveToLayerItem);
        }
    }
    else if (result >= firstAddAssetItem && result <= lastAddAssetItem)
    {
        // The new component is placed relative to the panel's corner: a panel at (100, 60) gives
        // (120, 108). The values are in the panel's own parent coordinates, not relative to the
        // panel.
        const auto x = static_cast<int> (node.getProperty (IDs::x, 0)) + 20;
        const auto y = static_cast<int> (node.getProperty (IDs::y, 0)) + 48;
        // A copy, so the listeners' work does not depend on this design's field while components
        // are being added.
        const auto id = panelId;
        const auto kind = result - firstAddAssetItem;
        callListeners (listeners, [&] (Listener& l) { l.addComponentToPanel (id, kind, x, y); });
    }
    else if (result == duplicateItem)
    {
        requestDuplicate();
    }
    else if (result == removeItem)
    {
        removeContainer();
    }
    else if (result == collapseItem)
    {
        setExpanded (! expanded);
    }
    else if (result == renameItem)
    {
        renamePanel();
    }
    else if (result == containerManagerItem)
    {
        openContainerManager();
    }
    else if (result == bringToFrontItem || result == sendToBackItem)
    {
        // Stacking order is the canvas's business; without a canvas these two items have no
        // effect.
        if (auto* canvas = findCanvas())
        {
            if (result == bringToFrontItem)
                canvas->bringComponentToFront (getCompIndex());
            else
                canvas->sendComponentToBack (getCompIndex());
        }
    }
}

//==============================================================================
void KPanelContainerDesign::mouseMove (const juce::MouseEvent& e) { updateHoverEdges (e); }

void KPanelContainerDesign::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void KPanelContainerDesign::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void KPanelContainerDesign::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    // The two records serve different drags: the offset is used for moving, the bounds for
    // resizing.
    mouseDownOffset = position;
    boundsAtMouseDown = getBounds();
    updateHoverEdges (e);
    // Stays false on each early return below, so a header press, a menu press or a live press
    // cannot start a drag.
    pressMayDrag = false;

    // A left press on the header toggles the panel and ends there. While live it is swallowed
    // without effect. A right press on the header falls through to the menu.
    if (position.y < headerHeight && e.mods.isLeftButtonDown())
    {
        if (! liveMode)
            setExpanded (! expanded);

        return;
    }

    if (liveMode)
        return;

    auto* canvas = findCanvas();

    if (e.mods.isPopupMenu())
    {
        // With two or more components selected, this one among them, the menu for the whole
        // selection replaces the panel's own.
        if (canvas != nullptr && canvas->getNumSelectedComponents() >= 2 &&
            canvas->isComponentSelected (getCompIndex()))
        {
            canvas->showSelectionContextMenu (e.getScreenPosition());
            return;
        }

        launchMenu (buildPanelMenu(), e.getScreenPosition());
        return;
    }

    // Set, and the index read, before the selection below, which may replace this design.
    pressMayDrag = true;
    const auto compIndex = getCompIndex();

    if (canvas != nullptr)
        canvas->selectComponent (compIndex, e.mods.isCtrlDown()); // may rebuild the designs
    else
        guiNode.setProperty (IDs::selectedComp, compIndex, nullptr);
}

void KPanelContainerDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (liveMode || ! pressMayDrag)
        return;

    if ((dragZone.getZoneFlags() & panelEdgeFlags) != 0)
    {
        // Resizing starts from the bounds at the press and the total drag distance, so snapping in
        // earlier events does not add up.
        auto bounds = applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart());

        if (e.mods.isShiftDown())
            bounds = resizeKeepingAspect (boundsAtMouseDown, bounds, dragZone, minimumAspectSize,
                                          minimumAspectSize);

        applyBounds (bounds);
        return;
    }

    // The pointer is measured against the panel's present position. Pressed at (30, 50) and now at
    // (37, 50), the delta is (7, 0); once the panel has moved by 7 the same pointer position gives
    // (0, 0). If snapping holds the panel in place, the distance keeps growing until it reaches
    // the next grid step.
    const auto delta = e.getEventRelativeTo (this).getPosition() - mouseDownOffset;
    const auto compIndex = getCompIndex();
    const auto ctrlDown = e.mods.isCtrlDown();
    // applyBounds() writes to the node, which may lead to this design being deleted. The values
    // for the listeners are read before it, and the pointer is checked before the listeners are
    // used.
    juce::Component::SafePointer<KPanelContainerDesign> safeThis (this);
    applyBounds (getBounds() + delta);

    if (safeThis != nullptr)
        callListeners (listeners, [compIndex, delta, ctrlDown] (Listener& l)
                       { l.panelContainerMoved (compIndex, delta, ctrlDown); });
}

void KPanelContainerDesign::mouseUp (const juce::MouseEvent&)
{
    // Sends the final bounds through snapping and clamping once more, with the drag zone found at
    // the press.
    if (! liveMode)
        applyBounds (getBounds());
}

//==============================================================================
void KPanelContainerDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = getWidth();
    // Limited to the panel's height, so the header never sticks out below a very low panel.
    const auto header = juce::jmin (getHeight(), headerHeight);

    g.setColour (
        ContainerManager::readPanelColour (node, IDs::bgColor, ContainerManager::defaultBackgroundColour));
    g.fillRoundedRectangle (bounds, 4.0f);

    g.setColour (
        ContainerManager::readPanelColour (node, IDs::headerColor, ContainerManager::defaultHeaderColour));
    g.fillRoundedRectangle (bounds.withHeight ((float) header), 4.0f);

    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // Leaves 8 pixels before the title and 32 after it: a panel 200 wide gives the title 160. At a
    // width of 40 or less nothing remains and the title is skipped.
    const auto titleWidth = juce::jmax (0, juce::jmax (0, width - 16) - 24);

    if (titleWidth > 0)
        g.drawText (node.getProperty (IDs::title, "Container").toString(), 8, 0, titleWidth, header,
                    juce::Justification::centredLeft, true);

    if (hovering)
    {
        g.setColour (juce::Colour (0xff00ffff));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);
    }
    else
    {
        g.setColour (ContainerManager::readPanelColour (node, IDs::borderColor,
                                                        ContainerManager::defaultBorderColour));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 1.0f);
    }

    // Marks the bottom right corner as a resize handle, shown only under the mouse and while
    // editing is possible.
    if (hovering && ! liveMode)
    {
        g.setColour (juce::Colour (0xff00ffff).withAlpha (0.5f));
        g.fillRect (width - 8, getHeight() - 8, 8, 8);
    }
}
