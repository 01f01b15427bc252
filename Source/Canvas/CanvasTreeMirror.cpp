#include "Canvas/CanvasTreeMirror.h"

#include "Canvas/CanvasLayerActions.h"

#include "Canvas/GUIView.h"
#include "Canvas/SelectionAlignment.h"

#include <GUI/DesignGeometry.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/EmbeddedImageNames.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>

namespace
{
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
void CanvasTreeMirror::loadAllComponents (bool useImageList)
{
    auto& gui = canvas.getGuiNode();

    // The stored background wins over its file until the background is changed.
    if (useImageList && gui.isValid())
        canvas.getModes().setSelectedImageAsset (
            canvas.getDesigns().findListedImage (gui[IDs::bgImageName].toString()).image);

    // Built even when the GUI node has no IMAGES child. The loaders' own renumbering, stacking
    // and layout run once at the end instead of once per design.
    if (gui.isValid())
    {
        const juce::ScopedValueSetter<bool> loading (loadingAll, true);

        for (int i = 0; i < gui.getNumChildren(); ++i)
        {
            auto child = gui.getChild (i);
            canvas.getDesigns().loadNode (child, useImageList);
        }
    }

    canvas.getDesigns().forgetListedImages();

    // The visibility pass stacks the designs too.
    if (gui.isValid())
        renumberComponents();

    canvas.updateComponentVisibility();
    canvas.loadBackgroundImage();
    canvas.resized();
}

void CanvasTreeMirror::refreshComponentOrder()
{
    if (! canvas.getGuiNode().isValid() || loadingAll)
        return;

    renumberComponents();
    canvas.getVisibility().applyStacking();
    canvas.repaint();
}

void CanvasTreeMirror::renumberComponents()
{
    auto& gui = canvas.getGuiNode();

    // Each selected number names the first component that carries it; those nodes keep their
    // place in the selection, which then runs in child order.
    std::map<int, int> timesSelected;

    for (auto index : canvas.getSelection())
        if (index > 0)
            ++timesSelected[index];

    juce::Array<juce::ValueTree> selectedNodes;
    std::set<int> seen;

    for (const auto& child : gui)
    {
        if (! isComponentNode (child))
            continue;

        const auto index = readInt (child, IDs::compIndex);

        if (index > 0 && seen.insert (index).second)
            if (const auto found = timesSelected.find (index); found != timesSelected.end())
                for (int i = 0; i < found->second; ++i)
                    selectedNodes.add (child);
    }

    renumberComponentNodes (gui, nullptr);

    juce::Array<int> followed;

    for (const auto& node : selectedNodes)
        followed.add (readInt (node, IDs::compIndex));

    canvas.getSelection() = followed;

    lastKnownPositions.clear();

    for (const auto& component : getComponentNodes (gui))
        lastKnownPositions[readInt (component, IDs::compIndex)] = mirrorPosition (component);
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

        // Without an area there is nothing to adjust yet: the copy stays stale for the next paint.
        if (width <= 0 || height <= 0)
            return;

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
    else
    {
        adjustedBackground = {};
    }

    adjustedBackgroundDirty.exchange (false);
}

void CanvasTreeMirror::paintIntoImage (juce::Image& image)
{
    if (! image.isValid())
        return;

    juce::Graphics g (image);
    canvas.paintEntireComponent (g, false);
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
//==============================================================================
namespace
{
bool mirrorIsUndoingOrRedoing()
{
    auto* undo = KUndoManager::getInstance();
    return undo != nullptr && undo->isPerformingUndoRedo();
}

bool mirrorIsAnyOf (const juce::Identifier& property, std::initializer_list<const juce::Identifier*> ids)
{
    for (const auto* id : ids)
        if (*id == property)
            return true;

    return false;
}

bool mirrorIsGridProperty (const juce::Identifier& property)
{
    return mirrorIsAnyOf (property, { &IDs::editorShowGrid, &IDs::editorDarkGrid, &IDs::editorGridW,
                                      &IDs::editorGridH, &IDs::editorGridOffsetX, &IDs::editorGridOffsetY });
}

bool mirrorIsHueProperty (const juce::Identifier& property)
{
    return mirrorIsAnyOf (property, { &IDs::hueSaturationOn, &IDs::hue, &IDs::saturation, &IDs::lightness });
}

bool mirrorIsVisibilityProperty (const juce::Identifier& property)
{
    return mirrorIsAnyOf (property,
                          { &IDs::opacity, &IDs::parentTabId, &IDs::parentPanelId, &IDs::panelId,
                            &IDs::panelToggleGroup, &IDs::visible, &IDs::defaultVisible, &IDs::expanded });
}

// The numbers the canvas writes itself: compIndex and the kinds' list positions.
bool mirrorIsListPosition (const juce::Identifier& property)
{
    return mirrorIsAnyOf (property, { &IDs::compIndex,
                                      &IDs::knobIndex,
                                      &IDs::faderIndex,
                                      &IDs::buttonIndex,
                                      &IDs::dropDownIndex,
                                      &IDs::labelIndex,
                                      &IDs::meterIndex,
                                      &IDs::vuMeterIndex,
                                      &IDs::analyzerIndex,
                                      &IDs::keyboardIndex,
                                      &IDs::drumIndex,
                                      &IDs::midiMeterIndex,
                                      &IDs::vendorButtonIndex,
                                      &IDs::staticImageIndex,
                                      &IDs::tabbedContainerIndex,
                                      &IDs::index,
                                      &IDs::toolbarIndex,
                                      &IDs::ledIndex,
                                      &IDs::stepSequencerIndex,
                                      &IDs::granularVisualIndex,
                                      &IDs::visualEQIndex });
}

// The properties a component's layer takes its name from.
bool mirrorNamesComponent (const juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == IDs::name || property == IDs::linkID)
        return true;

    const auto type = node.getType();

    if (type == IDs::LABEL)
        return property == IDs::text;

    if (type == IDs::PanelContainer)
        return property == IDs::title;

    if (type == IDs::STATICIMAGE)
        return property == IDs::staticImageName || property == IDs::assetName;

    if (type == IDs::KNOB || type == IDs::VUMETER)
        return property == IDs::stripImageName || property == IDs::assetName;

    if (type == IDs::FADER)
        return property == IDs::faderImageName || property == IDs::assetName;

    return property == IDs::assetName;
}

template <class DesignList>
void mirrorCollectImageNames (const DesignList& list, const std::vector<juce::Identifier>& properties,
                              juce::StringArray& names)
{
    for (auto* design : list)
        if (design != nullptr)
            for (const auto& property : properties)
                names.add (design->getNode()[property].toString());
}
} // namespace

void CanvasTreeMirror::propertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    auto& gui = canvas.getGuiNode();

    if (tree.hasType (IDs::IMAGES) && tree.getParent() == gui)
    {
        if (property == IDs::bgImage)
        {
            canvas.getModes().setSelectedImageAsset ({});
            canvas.loadBackgroundImage();
            canvas.resized();
            markAdjustedBackgroundDirty();
            canvas.repaint();
        }

        return;
    }

    const auto isComponent = tree.getParent() == gui && isComponentNode (tree);

    // An undo or redo brings the layer's name back with its own step.
    if (isComponent && mirrorNamesComponent (tree, property) && ! mirrorIsUndoingOrRedoing())
        canvas.syncLayerName (tree);

    const auto onGui = tree == gui;

    if (onGui && mirrorIsGridProperty (property))
    {
        canvas.repaint();
    }
    else if (onGui && mirrorIsHueProperty (property))
    {
        markAdjustedBackgroundDirty();
        canvas.repaint();
    }
    else if (property == IDs::x || property == IDs::y)
    {
        if (isComponent)
            followPositionChange (tree);

        // A panel's contents moved with it.
        if (isComponent && isAnyPanelNode (tree))
            canvas.resized();

        canvas.repaint();
    }
    else if (property == IDs::guiW || property == IDs::guiH)
    {
    }
    else if (property == IDs::selectedComp)
    {
        const auto compIndex = readInt (tree, IDs::selectedComp);

        if (canvas.onComponentSelected != nullptr && compIndex > 0)
            if (const auto node = canvas.findComponentNode (compIndex); node.isValid())
                canvas.onComponentSelected (node[IDs::linkID].toString(), compIndex);
    }
    else if (property == IDs::bgColor)
    {
        canvas.repaint();
    }
    else if (property == IDs::bgImagePath || mirrorIsHueProperty (property))
    {
        // A new background file replaces the stored one. A static image's colour settings are
        // no reason to: its design writes them when it is first built.
        if (property == IDs::bgImagePath)
            canvas.getModes().setSelectedImageAsset ({});

        canvas.resized();
        canvas.loadBackgroundImage();
        markAdjustedBackgroundDirty();
        canvas.repaint();
    }
    else if (property == IDs::bgImageOnOff)
    {
        canvas.loadBackgroundImage();
        canvas.repaint();
    }
    else if (mirrorIsVisibilityProperty (property))
    {
        if (visibilityBatchDepth > 0)
            visibilityPassPending = true;
        else
            canvas.updateComponentVisibility();
    }
    else if (property == IDs::componentValue)
    {
        fireValueCallbacks (tree);
    }
    else
    {
        // Every design is placed at the end of a full load; the layer list and the numbers the
        // canvas keeps place nothing.
        const auto placesNothing = tree.hasType (IDs::LAYERS) || tree.hasType (IDs::LAYER) ||
                                   tree.hasType (IDs::LAYERGROUP) || mirrorIsListPosition (property);

        if (! loadingAll && ! placesNothing)
            canvas.resized();

        markAdjustedBackgroundDirty();
        canvas.repaint();
    }
}

CanvasTreeMirror::VisibilityPassBatch::VisibilityPassBatch (CanvasTreeMirror& m)
    : mirror (m)
{
    ++mirror.visibilityBatchDepth;
}

CanvasTreeMirror::VisibilityPassBatch::~VisibilityPassBatch()
{
    if (--mirror.visibilityBatchDepth == 0 && std::exchange (mirror.visibilityPassPending, false))
        mirror.canvas.updateComponentVisibility();
}

void CanvasTreeMirror::fireValueCallbacks (const juce::ValueTree& node)
{
    // Set while the link handler writes a value read back from the instrument.
    if ((bool) node.getProperty (IDs::suppressComponentValueCallback, false))
        return;

    std::cout << "GUIView: componentValue changed on " << node.getType().toString() << std::endl;

    const auto isKnob = node.hasType (IDs::KNOB);

    if (! isKnob && ! node.hasType (IDs::FADER))
        return;

    const auto& callback = isKnob ? canvas.onKnobValueChanged : canvas.onFaderValueChanged;

    if (callback == nullptr)
        return;

    const auto linkId = node[IDs::linkID].toString();

    if (linkId.isEmpty() || linkId == "No Link")
    {
        if (isKnob)
            std::cout << "GUIView: Knob has no linkID" << std::endl;

        return;
    }

    const auto value = static_cast<float> ((double) node.getProperty (IDs::componentValue, 0.0));
    std::cout << "GUIView: Firing " << (isKnob ? "onKnobValueChanged" : "onFaderValueChanged") << " for "
              << linkId << " val: " << juce::String (value) << std::endl;
    callback (linkId, value);
}

bool CanvasTreeMirror::revertLockedMove (juce::ValueTree& node)
{
    const auto& gui = canvas.getGuiNode();

    if (canvas.isPreviewMode() || canvas.isTestMode() || ! gui.isValid())
        return false;

    const auto compIndex = readInt (node, IDs::compIndex);
    const auto layerId = node[IDs::layerID].toString();

    if (compIndex <= 0 || layerId.isEmpty())
        return false;

    // Only the layers at the top of the list are looked at; a layer inside a group lets the
    // move stand.
    juce::ValueTree layer;

    for (const auto& child : gui.getChildWithName (IDs::LAYERS))
    {
        if (child.hasType (IDs::LAYER) && child[IDs::layerID].toString() == layerId)
        {
            layer = child;
            break;
        }
    }

    const auto known = lastKnownPositions.find (compIndex);

    if (! (bool) layer.getProperty (IDs::layerLocked, false) || known == lastKnownPositions.end())
        return false;

    const auto remembered = known->second;

    {
        const juce::ScopedValueSetter<bool> reverting (revertingLockedMove, true);
        const GroupMoveSuspender suspender (*this);
        node.setProperty (IDs::x, remembered.x, nullptr);
        node.setProperty (IDs::y, remembered.y, nullptr);
    }

    canvas.getModes().applyDesignBounds (node);
    return true;
}

// The panel's move since its last known place (by panelId; the first time, its place at the last
// renumbering).
juce::Point<int> CanvasTreeMirror::trackPanelPosition (const juce::ValueTree& panel)
{
    const auto panelId = panel[IDs::panelId].toString();

    if (panelId.isEmpty())
        return {};

    const auto position = mirrorPosition (panel);
    auto previous = position;

    if (const auto found = panelPositions.find (panelId); found != panelPositions.end())
        previous = found->second;
    else if (const auto known = lastKnownPositions.find (readInt (panel, IDs::compIndex));
             known != lastKnownPositions.end())
        previous = known->second;

    panelPositions[panelId] = position;
    return position - previous;
}

void CanvasTreeMirror::followPositionChange (juce::ValueTree& node)
{
    if (revertingLockedMove)
    {
        canvas.getModes().applyDesignBounds (node);
        return;
    }

    if (revertLockedMove (node))
        return;

    // Kept up to date by every write, the canvas's own included, so a later move starts from here.
    const auto panelDelta = isAnyPanelNode (node) ? trackPanelPosition (node) : juce::Point<int>();

    const auto compIndex = readInt (node, IDs::compIndex);
    const auto position = mirrorPosition (node);
    const auto known = lastKnownPositions.find (compIndex);
    const auto delta = known != lastKnownPositions.end() ? position - known->second : juce::Point<int>();

    if (compIndex > 0)
        lastKnownPositions[compIndex] = position;

    canvas.getModes().applyDesignBounds (node);
    markAdjustedBackgroundDirty();

    // The canvas's own writes move nothing further; nor does an undo or redo, which puts every
    // node of the step back itself.
    if (propagating || mirrorIsUndoingOrRedoing())
        return;

    const GroupMoveSuspender suspender (*this);
    std::vector<std::pair<juce::ValueTree, juce::Point<int>>> moved{ { node, panelDelta } };

    const auto isMoved = [&moved] (const juce::ValueTree& candidate)
    {
        return std::any_of (moved.begin(), moved.end(),
                            [&candidate] (const auto& entry) { return entry.first == candidate; });
    };

    // An action that places each selected component itself (alignment) sets the guard; the
    // selection is not even looked up then, which would cost a search per selected component.
    const bool selectionFollows =
        ! static_cast<bool> (canvas.getGuiNode().getProperty (SelectionAlignment::guardProperty, false));
    const auto selected = selectionFollows && compIndex > 0 && ! delta.isOrigin()
                              ? canvas.getSelectedComponentNodes()
                              : juce::Array<int>();

    if (selected.size() >= 2 && selected.contains (compIndex))
    {
        for (auto index : selected)
        {
            if (index == compIndex)
                continue;

            auto other = canvas.findComponentNode (index);

            if (! other.isValid() || isMoved (other))
                continue;

            mirrorMoveBy (other, delta);
            moved.emplace_back (other, delta);

            if (other.hasType (IDs::TABBEDCONTAINER))
                canvas.moveTabChildrenWithContainer (index, delta);
        }
    }

    // Panels carry their contents, nested panels included; what moved already moves once.
    for (size_t i = 0; i < moved.size(); ++i)
    {
        const auto panel = moved[i].first;
        const auto panelMove = moved[i].second;
        const auto panelId = panel[IDs::panelId].toString();

        if (! isAnyPanelNode (panel) || panelId.isEmpty() || panelMove.isOrigin())
            continue;

        for (auto child : canvas.getGuiNode())
        {
            if (child[IDs::parentPanelId].toString() == panelId && ! isMoved (child))
            {
                mirrorMoveBy (child, panelMove);
                moved.emplace_back (child, panelMove);
            }
        }
    }
}

void CanvasTreeMirror::childAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != canvas.getGuiNode())
    {
        // A layer that an undone delete brings back (after its component) counts again; the
        // layer operations run these passes themselves.
        if ((parent.hasType (IDs::LAYERS) || parent.hasType (IDs::LAYERGROUP)) && mirrorIsUndoingOrRedoing())
        {
            renumberLayers (canvas.getGuiNode().getChildWithName (IDs::LAYERS));
            canvas.updateComponentVisibility();
        }

        canvas.resized();
        return;
    }

    canvas.getDesigns().loadNode (child);

    // A node that comes back (an undone delete) brings its old number, which another node may
    // hold by now (not every loader renumbers), and may sit on a hidden or locked layer. The
    // visibility pass stacks the designs too.
    renumberComponents();
    canvas.updateComponentVisibility();
    canvas.repaint();
}

// Whatever the parent: a component, a layer, a tab or an image entry.
void CanvasTreeMirror::childRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    removeLayerIfEmpty (child);
    canvas.getDesigns().removeDesignForNode (child);
    purgeUnusedImages (child);

    if (child.hasType (IDs::StepSequencer))
        renumberStepSequencerIndices();

    // A layer that an undo or redo takes away (the layer operations renumber themselves).
    if ((child.hasType (IDs::LAYER) || child.hasType (IDs::LAYERGROUP)) && mirrorIsUndoingOrRedoing())
        renumberLayers (canvas.getGuiNode().getChildWithName (IDs::LAYERS));

    lastKnownPositions.erase (readInt (child, IDs::compIndex));

    // The canvas's own deletes renumber once, at their end. A removal leaves the stacking of the
    // others as it was.
    if (! canvas.getEditing().isDeletingComponents() && canvas.getGuiNode().isValid() && ! loadingAll)
        renumberComponents();

    canvas.resized();
    canvas.repaint();
}

void CanvasTreeMirror::removeLayerIfEmpty (const juce::ValueTree& removedNode)
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || ! removedNode.isValid())
        return;

    const auto layerId = removedNode[IDs::layerID].toString();

    if (layerId.isEmpty())
        return;

    for (const auto& child : gui)
        if (child[IDs::layerID].toString() == layerId)
            return;

    // Through the undo manager, in the removal's step and found by its id: undoing the removal
    // brings the layer back, and a redo takes this very layer out again whatever was added or
    // moved meanwhile. An undo or redo replays it with its step.
    if (mirrorIsUndoingOrRedoing())
        return;

    CanvasLayerActions::removeLayer (gui, layerId, *KUndoManager::getInstance());
}

void CanvasTreeMirror::purgeUnusedImages (const juce::ValueTree& removedNode)
{
    auto images = canvas.getGuiNode().getChildWithName (IDs::IMAGES);

    // An undo or redo replays the purge of the step it belongs to.
    if (! images.isValid() || mirrorIsUndoingOrRedoing())
        return;

    const auto& designs = canvas.getDesigns();
    const auto type = removedNode.getType();
    std::vector<juce::Identifier> properties;
    juce::StringArray used;

    if (type == IDs::KNOB || type == IDs::VUMETER)
    {
        properties = { IDs::stripImageName };
        mirrorCollectImageNames (designs.knobs, properties, used);
        mirrorCollectImageNames (designs.vuMeters, properties, used);
    }
    else if (type == IDs::BUTTON || type == IDs::METER || type == IDs::MIDIMETER)
    {
        properties = { IDs::onImageName, IDs::offImageName };
        mirrorCollectImageNames (designs.buttons, properties, used);
        mirrorCollectImageNames (designs.meters, properties, used);
        mirrorCollectImageNames (designs.midiMeters, properties, used);
    }
    else if (type == IDs::FADER)
    {
        properties = { IDs::faderImageName };
        mirrorCollectImageNames (designs.faders, properties, used);
    }
    else if (type == IDs::DRUMPAD)
    {
        properties = { IDs::drumImageName };
        mirrorCollectImageNames (designs.drumPads, properties, used);
    }

    for (const auto& property : properties)
    {
        const auto name = removedNode[property].toString();

        if (name.isEmpty() || used.contains (name))
            continue;

        if (auto entry = findEmbeddedImage (images, name); entry.isValid())
            images.removeChild (entry, KUndoManager::getInstance());
    }
}

void CanvasTreeMirror::renumberStepSequencerIndices()
{
    const auto& list = canvas.getDesigns().stepSequencers;

    for (int i = 0; i < list.size(); ++i)
    {
        if (auto* design = list[i])
        {
            auto node = design->getNode();
            node.setProperty (IDs::stepSequencerIndex, i, nullptr);
        }
    }
}

//==============================================================================
void CanvasTreeMirror::replaceAssetGlobally (const juce::String& oldName, const juce::String& newPath)
{
    if (oldName.isEmpty() || newPath.isEmpty())
        return;

    beginUndoTransaction ("Global Asset Replacement: " + oldName);
    canvas.replaceAssetReferences (canvas.getGuiNode(), oldName, newPath);
    canvas.repaint();
}

void CanvasTreeMirror::refreshPatternGridDesign (int compIndex)
{
    for (auto* design : canvas.getDesigns().patternGrids)
    {
        if (design != nullptr && readInt (design->getNode(), IDs::compIndex) == compIndex)
        {
            design->refreshLabel();
            design->repaint();
            return;
        }
    }
}

void CanvasTreeMirror::refreshStepSequencerDesign (int compIndex)
{
    for (auto* design : canvas.getDesigns().stepSequencers)
    {
        if (design != nullptr && readInt (design->getNode(), IDs::compIndex) == compIndex)
        {
            design->refreshLabel();
            design->repaint();
            return;
        }
    }
}
