#include "Canvas/CanvasTreeMirror.h"

#include "Canvas/GUIView.h"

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
const juce::String mirrorPresetBrowserPanelId{ "PRESET_BROWSER" };
const juce::String mirrorPresetMode{ "preset" };
const juce::String mirrorDefaultBackground{ "default_bg" };

constexpr float mirrorHiddenPanelAlpha = 0.35f;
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

bool mirrorIsPresetBrowser (const juce::ValueTree& node)
{
    return node[IDs::browserMode].toString() == mirrorPresetMode;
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
    updateComponentVisibility();
    loadBackgroundImage();
    layoutDesigns();
}

void CanvasTreeMirror::refreshComponentOrder()
{
    if (! canvas.getGuiNode().isValid() || loadingAll)
        return;

    renumberComponents();
    applyStacking();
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

void CanvasTreeMirror::updateComponentVisibility()
{
    const auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    auto& designs = canvas.getDesigns();

    // Every tab counts as inactive but the current page of each container.
    std::map<juce::String, bool> tabIsActive;

    for (const auto& child : gui)
        if (mirrorIsTabbedContainer (child))
            for (const auto& id : getTabIds (child))
                tabIsActive[id] = false;

    for (auto* container : designs.tabbedContainers)
        if (container != nullptr)
            if (const auto id = container->getTabId (container->getActiveTabIndex()); id.isNotEmpty())
                tabIsActive[id] = true;

    const auto isOnActiveTab = [&tabIsActive] (const juce::ValueTree& node)
    {
        const auto tab = node[IDs::parentTabId].toString();

        if (tab.isEmpty())
            return true;

        const auto found = tabIsActive.find (tab);
        return found != tabIsActive.end() && found->second;
    };

    std::map<juce::String, bool> panelIsShown;

    for (const auto& child : gui)
        if (mirrorIsPanel (child) && child[IDs::panelId].toString().isNotEmpty())
            panelIsShown[child[IDs::panelId].toString()] =
                isOnActiveTab (child) && (bool) child.getProperty (IDs::visible, true);

    const auto designMode = ! canvas.isPreviewMode() && ! canvas.isTestMode();

    // Each layer's state once, not once per component: the first layer of an id wins, as in a
    // lookup by id.
    std::map<juce::String, EffectiveLayerState> stateOfLayer;

    for (const auto& layer : getFlattenedLayers (gui))
        if (const auto id = getLayerId (layer); id.isNotEmpty())
            stateOfLayer.try_emplace (id, getEffectiveLayerState (layer));

    for (const auto& child : gui)
    {
        if (! isComponentNode (child))
            continue;

        const auto found = stateOfLayer.find (child[IDs::layerID].toString());
        const auto layer = found != stateOfLayer.end() ? found->second : EffectiveLayerState{};
        auto visible =
            (bool) child.getProperty (IDs::visible, true) && layer.visible && isOnActiveTab (child);

        if (! mirrorIsPanel (child))
            if (const auto panel = panelIsShown.find (child[IDs::parentPanelId].toString());
                panel != panelIsShown.end())
                visible = visible && panel->second;

        auto* design = designs.findComponentForNode (child);

        if (design == nullptr)
            continue;

        // A hidden panel stays on the design canvas, faint, so it can still be picked.
        const auto ghost = ! visible && designMode && mirrorIsPanel (child);
        const auto shown = visible || ghost;
        const auto ownAlpha = juce::jlimit (0.0, 1.0, (double) child.getProperty (IDs::opacity, 1.0));
        const auto alpha =
            visible ? juce::jlimit (0.0, 1.0, ownAlpha * layer.opacity) : ownAlpha * mirrorHiddenPanelAlpha;
        const auto clicks = shown && (! designMode || (canvas.isEditingAllowed() && ! layer.locked));

        design->setVisible (shown);
        design->setAlpha ((float) alpha);
        design->setInterceptsMouseClicks (clicks, clicks);
    }

    applyStacking();
}

// The first layer of the flat order ends in front; within a layer a later child stands above an
// earlier one; containers then go above everything, each right below its own contents.
void CanvasTreeMirror::applyStacking()
{
    const auto& gui = canvas.getGuiNode();
    auto& designs = canvas.getDesigns();

    // The wanted order, back to front: raising a design moves it to the end of the list.
    std::vector<juce::Component*> wanted;

    const auto raise = [&designs, &wanted] (const juce::ValueTree& node)
    {
        if (auto* design = designs.findComponentForNode (node))
        {
            if (auto found = std::find (wanted.begin(), wanted.end(), design); found != wanted.end())
                wanted.erase (found);

            wanted.push_back (design);
        }
    };

    std::map<juce::String, std::vector<juce::ValueTree>> childrenOfLayer;

    for (const auto& child : gui)
        if (const auto id = child[IDs::layerID].toString(); id.isNotEmpty())
            childrenOfLayer[id].push_back (child);

    const auto layers = getFlattenedLayers (gui);

    for (int i = layers.size(); --i >= 0;)
    {
        const auto id = getLayerId (layers.getReference (i));

        if (auto found = childrenOfLayer.find (id); id.isNotEmpty() && found != childrenOfLayer.end())
        {
            for (const auto& child : found->second)
                raise (child);

            // A layer listed twice stacks once, at its first place.
            childrenOfLayer.erase (found);
        }
    }

    for (const auto& container : gui)
    {
        if (mirrorIsPanel (container))
        {
            raise (container);
            const auto panelId = container[IDs::panelId].toString();

            if (panelId.isNotEmpty())
                for (const auto& child : gui)
                    if (child[IDs::parentPanelId].toString() == panelId)
                        raise (child);
        }
        else if (mirrorIsTabbedContainer (container))
        {
            raise (container);
            const auto tabIds = getTabIds (container);

            for (const auto& child : gui)
                if (const auto tab = child[IDs::parentTabId].toString();
                    tab.isNotEmpty() && tabIds.contains (tab))
                    raise (child);
        }
    }

    // Only the designs from the first one out of place are raised again, in order: a refresh
    // after one add touches one design, not all of them.
    const std::set<juce::Component*> inWanted (wanted.begin(), wanted.end());
    size_t matching = 0;

    for (auto* child : canvas.getChildren())
    {
        if (inWanted.count (child) == 0)
            continue;

        if (matching < wanted.size() && wanted[matching] == child)
            ++matching;
        else
            break;
    }

    for (auto i = matching; i < wanted.size(); ++i)
        wanted[i]->toFront (false);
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
void CanvasTreeMirror::applyModes()
{
    canvas.getDesigns().applyModes (canvas.isPreviewMode(), canvas.isTestMode());
    updateComponentVisibility();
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
void CanvasTreeMirror::setBrowserVisible (const juce::String& mode, bool visible)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    const auto wantPreset = mode == mirrorPresetMode;
    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (visible ? "Show Browser" : "Hide Browser");

    for (auto child : gui)
    {
        if (! child.hasType (IDs::ASSETBROWSER))
            continue;

        if (mirrorIsPresetBrowser (child) == wantPreset)
            child.setProperty (IDs::visible, visible, undo);
        else if (visible)
            child.setProperty (IDs::visible, false, undo);
    }

    // The designs follow their nodes' visible in the pass.
    updateComponentVisibility();
}

void CanvasTreeMirror::setPanelShown (const juce::String& panelId, bool shown)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid() || panelId.isEmpty())
        return;

    auto* undo = KUndoManager::getInstance();
    beginUndoTransaction (shown ? "Show Panel" : "Hide Panel");

    if (panelId == mirrorPresetBrowserPanelId)
    {
        for (auto child : gui)
            if (child.hasType (IDs::ASSETBROWSER) && mirrorIsPresetBrowser (child))
                child.setProperty (IDs::visible, shown, undo);
    }
    else
    {
        juce::StringArray toggleGroups;

        for (auto child : gui)
        {
            if (mirrorIsPanel (child) && child[IDs::panelId].toString() == panelId)
            {
                child.setProperty (IDs::visible, shown, undo);

                if (const auto group = child[IDs::panelToggleGroup].toString(); group.isNotEmpty())
                    toggleGroups.addIfNotAlreadyThere (group);
            }
        }

        // Switching off the controls that open the panels hidden here comes with the fuller
        // panel switching (a later issue).
        if (shown)
            for (auto child : gui)
                if (mirrorIsPanel (child) && child[IDs::panelId].toString() != panelId &&
                    toggleGroups.contains (child[IDs::panelToggleGroup].toString()))
                    child.setProperty (IDs::visible, false, undo);
    }

    updateComponentVisibility();
}

juce::Rectangle<int> CanvasTreeMirror::snapBoundsToGrid (juce::Rectangle<int> bounds,
                                                         const juce::ValueTree& gui, bool isMove)
{
    // The snap guides come with the fuller snapping (a later issue).
    snapGuides.clear();
    return ::snapBoundsToGrid (bounds, gui, isMove, juce::ModifierKeys::currentModifiers.isAltDown());
}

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
        if (isComponent && mirrorIsPanel (tree))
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

    applyDesignBounds (node);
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
        applyDesignBounds (node);
        return;
    }

    if (revertLockedMove (node))
        return;

    // Kept up to date by every write, the canvas's own included, so a later move starts from here.
    const auto panelDelta = mirrorIsPanel (node) ? trackPanelPosition (node) : juce::Point<int>();

    const auto compIndex = readInt (node, IDs::compIndex);
    const auto position = mirrorPosition (node);
    const auto known = lastKnownPositions.find (compIndex);
    const auto delta = known != lastKnownPositions.end() ? position - known->second : juce::Point<int>();

    if (compIndex > 0)
        lastKnownPositions[compIndex] = position;

    applyDesignBounds (node);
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

    const auto selected = canvas.getSelectedComponentNodes();

    if (compIndex > 0 && ! delta.isOrigin() && selected.size() >= 2 && selected.contains (compIndex))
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

        if (! mirrorIsPanel (panel) || panelId.isEmpty() || panelMove.isOrigin())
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
            updateComponentVisibility();
        }

        layoutDesigns();
        return;
    }

    canvas.getDesigns().loadNode (child);

    // A node that comes back (an undone delete) brings its old number, which another node may
    // hold by now (not every loader renumbers), and may sit on a hidden or locked layer.
    refreshComponentOrder();
    updateComponentVisibility();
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

    // Through the undo manager, in the removal's step: undoing the removal brings the layer back
    // to its place, and later steps that add or remove layers by position still find theirs. An
    // undo or redo replays it with its step.
    if (mirrorIsUndoingOrRedoing())
        return;

    if (auto layer = findLayerById (gui, layerId); layer.isValid())
    {
        layer.getParent().removeChild (layer, KUndoManager::getInstance());
        renumberLayers (gui.getChildWithName (IDs::LAYERS));
    }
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
