#include "Canvas/CanvasTreeMirror.h"

#include "Canvas/GUIView.h"

#include <GUI/DesignGeometry.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>

namespace
{
const juce::String mirrorDefaultBackground{ "default_bg" };

constexpr int mirrorFirstTabResult = 10000;
constexpr int mirrorFirstLayerResult = 20000;
constexpr int mirrorFirstGroupResult = 30000;

// Older layouts spell the container types in other cases.
bool mirrorIsPanel (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::PanelContainer) || hasTypeIgnoringCase (node, IDs::Panel);
}

bool mirrorIsTabbedContainer (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::TABBEDCONTAINER);
}

// A missing w (not a w of 0) falls back to width; both missing give 0.
int mirrorLayoutExtent (const juce::ValueTree& node, const juce::Identifier& primary,
                        const juce::Identifier& fallback)
{
    return readInt (node, node.hasProperty (primary) ? primary : fallback);
}

juce::Rectangle<int> mirrorLayoutBounds (const juce::ValueTree& node)
{
    return { readInt (node, IDs::x), readInt (node, IDs::y), mirrorLayoutExtent (node, IDs::w, IDs::width),
             mirrorLayoutExtent (node, IDs::h, IDs::height) };
}

juce::Point<int> mirrorPosition (const juce::ValueTree& node)
{
    return { readInt (node, IDs::x), readInt (node, IDs::y) };
}

void mirrorMoveBy (juce::ValueTree& node, juce::Point<int> delta)
{
    auto* undo = KUndoManager::getInstance();
    node.setProperty (IDs::x, readInt (node, IDs::x) + delta.x, undo);
    node.setProperty (IDs::y, readInt (node, IDs::y) + delta.y, undo);
}
} // namespace

CanvasTreeMirror::CanvasTreeMirror (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

CanvasTreeMirror::~CanvasTreeMirror() = default;

//==============================================================================
void CanvasTreeMirror::loadAllComponents()
{
    auto& gui = canvas.getGuiNode();

    // Built even when the GUI node has no IMAGES child. The loaders' own renumbering, stacking
    // and layout run once at the end instead of once per design.
    if (gui.isValid())
    {
        const juce::ScopedValueSetter<bool> loading (loadingAll, true);

        for (int i = 0; i < gui.getNumChildren(); ++i)
        {
            auto child = gui.getChild (i);
            canvas.getDesigns().loadNode (child);
        }
    }

    refreshComponentOrder();
    canvas.updateComponentVisibility();
    loadBackgroundImage();
    layoutDesigns();
}

void CanvasTreeMirror::refreshComponentOrder()
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || loadingAll)
        return;

    const auto newIndexOf = renumberComponentNodes (gui, nullptr);

    juce::Array<int> followed;

    for (auto old : canvas.getSelection())
        if (auto found = newIndexOf.find (old); found != newIndexOf.end())
            followed.add (found->second);

    canvas.getSelection() = followed;

    lastKnownPositions.clear();

    for (const auto& component : getComponentNodes (gui))
        lastKnownPositions[readInt (component, IDs::compIndex)] = mirrorPosition (component);

    canvas.getVisibility().applyStacking();
    canvas.repaint();
}

//==============================================================================
void CanvasTreeMirror::layoutDesigns()
{
    markAdjustedBackgroundDirty();

    if (loadingAll)
        return;

    // The kinds' own layout rules (LED size defaults, unplaced browsers and sequencers) come
    // with the fuller layout pass (a later issue).
    for (const auto& child : canvas.getGuiNode())
        applyDesignBounds (child);
}

void CanvasTreeMirror::applyDesignBounds (const juce::ValueTree& node)
{
    if (auto* design = canvas.getDesigns().findComponentForNode (node))
        design->setBounds (mirrorLayoutBounds (node));
}

//==============================================================================
void CanvasTreeMirror::loadBackgroundImage()
{
    backgroundImage = {};
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    // The selected IMAGES entry as background comes with the fuller background loader (a later
    // issue).
    const auto folder = getGuiAssetsFolder();
    juce::File file;

    if (gui[IDs::bgImageName].toString() == mirrorDefaultBackground)
    {
        file = folder.getChildFile (mirrorDefaultBackground + ".png");
    }
    else
    {
        const auto path = gui[IDs::bgImagePath].toString();

        if (path.isEmpty())
            return;

        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);

        if (! file.existsAsFile())
        {
            // A project moved from another machine: the same name in the assets folder.
            file = findPlainNamedFile (folder, getStoredFileName (path));

            if (file == juce::File())
                return;

            gui.setProperty (IDs::bgImagePath, file.getFullPathName(), nullptr);
        }
    }

    if (file.existsAsFile())
        backgroundImage = juce::ImageCache::getFromFile (file);
}

void CanvasTreeMirror::renderAdjustedBackground()
{
    if (renderingAdjustedBackground)
        return;

    const auto& gui = canvas.getGuiNode();

    if ((bool) gui.getProperty (IDs::hueSaturationOn, false))
    {
        const auto width = canvas.getWidth();
        const auto height = canvas.getHeight();

        if (width > 0 && height > 0)
        {
            if (! adjustedBackground.isValid() || adjustedBackground.getWidth() != width ||
                adjustedBackground.getHeight() != height)
                adjustedBackground = juce::Image (juce::Image::ARGB, width, height, true);
            else
                adjustedBackground.clear (adjustedBackground.getBounds());

            {
                const juce::ScopedValueSetter<bool> rendering (renderingAdjustedBackground, true);
                juce::Graphics g (adjustedBackground);
                canvas.paintEntireComponent (g, true);
            }

            applyHueSaturation (adjustedBackground, (float) gui.getProperty (IDs::hue, 0.0f),
                                (float) gui.getProperty (IDs::saturation, 0.0f),
                                (float) gui.getProperty (IDs::lightness, 0.0f));
        }
    }
    else
    {
        adjustedBackground = {};
    }

    adjustedBackgroundDirty = false;
}

void CanvasTreeMirror::timerTick()
{
    const auto& gui = canvas.getGuiNode();

    if (gui.isValid() && (bool) gui.getProperty (IDs::hueSaturationOn, false) && adjustedBackgroundDirty)
    {
        renderAdjustedBackground();
        canvas.repaint();
    }
}

//==============================================================================
void CanvasTreeMirror::applyModes()
{
    canvas.getDesigns().applyModes (canvas.isPreviewMode(), canvas.isTestMode());
    canvas.updateComponentVisibility();
    canvas.repaint();
}

//==============================================================================
// The fuller selection rules (a plain click on a member keeping the selection, the focus,
// selectedComp's own callback) come with the selection issue (a later issue).
void CanvasTreeMirror::selectComponent (int compIndex, bool addToSelection)
{
    auto& selection = canvas.getSelection();
    auto primary = compIndex;

    if (! addToSelection)
    {
        selection.clearQuick();
        selection.add (compIndex);
    }
    else if (selection.contains (compIndex))
    {
        selection.removeFirstMatchingValue (compIndex);
        primary = selection.isEmpty() ? 0 : selection.getLast();
    }
    else
    {
        selection.add (compIndex);
    }

    auto& gui = canvas.getGuiNode();

    if (gui.isValid())
        gui.setProperty (IDs::selectedComp, primary, nullptr);

    if (canvas.onComponentSelected != nullptr)
        if (const auto node = canvas.findComponentNode (compIndex); node.isValid())
            canvas.onComponentSelected (node[IDs::linkID].toString(), compIndex);

    canvas.repaint();
}

bool CanvasTreeMirror::selectNextComponent (bool forward)
{
    juce::Array<int> indices;

    for (const auto& component : getComponentNodes (canvas.getGuiNode()))
        if (const auto index = readInt (component, IDs::compIndex); index > 0)
            indices.addIfNotAlreadyThere (index);

    if (indices.isEmpty())
        return false;

    indices.sort();

    const auto& selection = canvas.getSelection();
    const auto current =
        selection.isEmpty() ? readInt (canvas.getGuiNode(), IDs::selectedComp) : selection.getLast();
    const auto n = indices.size();
    const auto k = indices.indexOf (current);
    const auto next = k < 0 ? (forward ? 0 : n - 1) : (forward ? (k + 1) % n : (k + n - 1) % n);

    selectComponent (indices[next], false);
    canvas.grabKeyboardFocus();
    return true;
}

//==============================================================================
juce::PopupMenu CanvasTreeMirror::buildSelectionMenu (juce::StringArray& tabIdsByResult,
                                                      juce::StringArray& groupIdsByResult) const
{
    const auto& gui = canvas.getGuiNode();
    const auto& designs = canvas.getDesigns();
    tabIdsByResult.clear();
    groupIdsByResult.clear();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Selection Actions:");

    juce::PopupMenu tabsMenu;

    for (int i = 0; i < designs.tabbedContainers.size(); ++i)
    {
        if (designs.tabbedContainers[i] == nullptr)
            continue;

        for (const auto& child : gui)
        {
            if (! mirrorIsTabbedContainer (child) ||
                (int) child.getProperty (IDs::tabbedContainerIndex, -1) != i)
                continue;

            const auto tabs = child.getChildWithName (IDs::TABS);

            if (! tabs.isValid())
                continue;

            juce::PopupMenu containerMenu;

            for (int t = 0; t < tabs.getNumChildren(); ++t)
            {
                containerMenu.addItem (mirrorFirstTabResult + tabIdsByResult.size(),
                                       "Tab " + juce::String (t + 1));
                tabIdsByResult.add (tabs.getChild (t)[IDs::tabId].toString());
            }

            tabsMenu.addSubMenu ("Container " + juce::String (i + 1), containerMenu);
            break;
        }
    }

    if (tabsMenu.getNumItems() > 0)
        menu.addSubMenu ("Assign to Tab Container", tabsMenu);

    const auto layers = getFlattenedLayers (gui);

    if (! layers.isEmpty())
    {
        juce::PopupMenu layersMenu;

        for (int i = 0; i < layers.size(); ++i)
            layersMenu.addItem (mirrorFirstLayerResult + i,
                                layers.getReference (i)[IDs::layerName].toString());

        menu.addSubMenu ("Move Selection to Layer", layersMenu);
    }

    juce::PopupMenu groupsMenu;

    // A group without an id could not be found again by the result.
    for (const auto& group : getLayerGroups (gui))
    {
        const auto id = group[IDs::layerGroupID].toString();

        if (id.isEmpty())
            continue;

        groupsMenu.addItem (mirrorFirstGroupResult + groupIdsByResult.size(),
                            group.getProperty (IDs::layerName, "Group").toString());
        groupIdsByResult.add (id);
    }

    if (groupsMenu.getNumItems() > 0)
        menu.addSubMenu ("Move Selection to Layer Group", groupsMenu);

    menu.addSeparator();
    menu.addItem (1, "Delete Selection");
    menu.addItem (2, "Duplicate Selection");
    menu.addItem (3, "Save Selection as Template...");
    menu.addItem (4, "Create Group from Selection");
    return menu;
}

void CanvasTreeMirror::showSelectionContextMenu (juce::Point<int> screenPosition)
{
    juce::StringArray tabIds, groupIds;
    auto menu = buildSelectionMenu (tabIds, groupIds);

    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (
            juce::Rectangle<int> (screenPosition.x, screenPosition.y, 1, 1)),
        [safeCanvas = juce::Component::SafePointer<GUIView> (&canvas), tabIds, groupIds] (int result)
        {
            if (result != 0 && safeCanvas != nullptr)
                safeCanvas->getLayers().handleSelectionMenuResult (result, tabIds, groupIds);
        });
}

//==============================================================================
juce::Rectangle<int> CanvasTreeMirror::snapBoundsToGrid (juce::Rectangle<int> bounds,
                                                         const juce::ValueTree& gui, bool isMove)
{
    // The snap guides come with the fuller snapping (a later issue).
    snapGuides.clear();
    return ::snapBoundsToGrid (bounds, gui, isMove, juce::ModifierKeys::currentModifiers.isAltDown());
}

//==============================================================================
// The other property reactions (images, grid, background, visibility properties, value and
// selection callbacks, layer names) come with the fuller tree mirror (a later issue).
void CanvasTreeMirror::propertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.getParent() != canvas.getGuiNode() || ! isComponentNode (tree))
        return;

    if (property == IDs::x || property == IDs::y)
        followPositionChange (tree);
    else if (property == IDs::w || property == IDs::h || property == IDs::width || property == IDs::height)
        applyDesignBounds (tree);
}

void CanvasTreeMirror::followPositionChange (juce::ValueTree& node)
{
    if (revertingLockedMove)
    {
        applyDesignBounds (node);
        return;
    }

    const auto compIndex = readInt (node, IDs::compIndex);
    const auto position = mirrorPosition (node);
    const auto known = lastKnownPositions.find (compIndex);

    if (compIndex > 0 && known != lastKnownPositions.end() &&
        getComponentLayerState (canvas.getGuiNode(), node).locked)
    {
        const juce::ScopedValueSetter<bool> reverting (revertingLockedMove, true);
        const GroupMoveSuspender suspender (*this);
        node.setProperty (IDs::x, known->second.x, nullptr);
        node.setProperty (IDs::y, known->second.y, nullptr);
        applyDesignBounds (node);
        return;
    }

    const auto delta = known != lastKnownPositions.end() ? position - known->second : juce::Point<int>();

    if (compIndex > 0)
        lastKnownPositions[compIndex] = position;

    applyDesignBounds (node);
    markAdjustedBackgroundDirty();

    if (propagating || compIndex <= 0 || delta.isOrigin())
        return;

    const GroupMoveSuspender suspender (*this);
    juce::Array<juce::ValueTree> moved{ node };
    const auto selected = canvas.getSelectedComponentNodes();

    // The tab pages of a tabbed container moved by the group come with the fuller group move
    // (a later issue).
    if (selected.size() >= 2 && selected.contains (compIndex))
    {
        for (auto index : selected)
        {
            if (index == compIndex)
                continue;

            if (auto other = canvas.findComponentNode (index); other.isValid() && ! moved.contains (other))
            {
                mirrorMoveBy (other, delta);
                moved.add (other);
            }
        }
    }

    // Panels carry their contents, nested panels included; what moved already moves once.
    for (int i = 0; i < moved.size(); ++i)
    {
        const auto panel = moved[i];
        const auto panelId = panel[IDs::panelId].toString();

        if (! mirrorIsPanel (panel) || panelId.isEmpty())
            continue;

        for (auto child : canvas.getGuiNode())
        {
            if (child[IDs::parentPanelId].toString() == panelId && ! moved.contains (child))
            {
                mirrorMoveBy (child, delta);
                moved.add (child);
            }
        }
    }
}

void CanvasTreeMirror::childAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != canvas.getGuiNode())
    {
        layoutDesigns();
        return;
    }

    canvas.getDesigns().loadNode (child);

    // A node that comes back (an undone delete) brings its old number, which another node may
    // hold by now (not every loader renumbers), and may sit on a hidden or locked layer.
    refreshComponentOrder();
    canvas.updateComponentVisibility();
    canvas.repaint();
}

void CanvasTreeMirror::childRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != canvas.getGuiNode())
        return;

    canvas.getDesigns().removeDesignForNode (child);
    lastKnownPositions.erase (readInt (child, IDs::compIndex));

    // Purging the layers and images the node leaves unused comes with the fuller tree mirror (a
    // later issue).
}
