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
// Older layouts spell the container types in other cases.
bool mirrorIsPanel (const juce::ValueTree& node)
{
    return hasTypeIgnoringCase (node, IDs::PanelContainer) || hasTypeIgnoringCase (node, IDs::Panel);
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
    canvas.loadBackgroundImage();
    canvas.resized();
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
// The other property reactions (images, grid, background, visibility properties, value and
// selection callbacks, layer names) come with the fuller tree mirror (a later issue).
void CanvasTreeMirror::propertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.getParent() != canvas.getGuiNode() || ! isComponentNode (tree))
        return;

    if (property == IDs::x || property == IDs::y)
        followPositionChange (tree);
    else if (property == IDs::w || property == IDs::h || property == IDs::width || property == IDs::height)
        canvas.getModes().applyDesignBounds (tree);
}

void CanvasTreeMirror::followPositionChange (juce::ValueTree& node)
{
    if (revertingLockedMove)
    {
        canvas.getModes().applyDesignBounds (node);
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
        canvas.getModes().applyDesignBounds (node);
        return;
    }

    const auto delta = known != lastKnownPositions.end() ? position - known->second : juce::Point<int>();

    if (compIndex > 0)
        lastKnownPositions[compIndex] = position;

    canvas.getModes().applyDesignBounds (node);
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
        canvas.resized();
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
