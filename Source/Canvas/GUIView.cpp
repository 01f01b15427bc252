/*
 * The canvas component of the GUI editor: it holds the project's GUI and IMAGES nodes and hands
 * nearly all work to helper members that each keep a reference back to it. Tree changes arrive
 * through the listener callbacks and go to the mirror, which keeps the designs in step; mouse,
 * keys and painting go to the interaction helper. Callbacks from the designs go to editing,
 * visibility or handlers set from outside. The helpers reach each other through the canvas, so the
 * designs have to be loaded before a visibility pass can show or stack them.
 */
#include "Canvas/GUIView.h"
#include "Canvas/TemplateWriter.h"
#include "Common/Services/QuietProjectWrites.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>

// The nodes are looked up, not created: a missing GUI or IMAGES child leaves an invalid tree here.
// ValueTree copies share their data, so edits through guiNode reach the project. The helpers get
// the canvas while it is still being built, so their constructors should store the reference and
// not call through it, as members declared later do not exist yet.
GUIView::GUIView (juce::ValueTree projectRoot, juce::MidiKeyboardState* keyboardState, bool restoreImages)
    : projectTree (projectRoot)
    , guiNode (projectTree.getChildWithName (IDs::GUI))
    , imagesNode (guiNode.getChildWithName (IDs::IMAGES))
    , midiKeyboardState (keyboardState)
    , selector (*this)
    , mirror (*this)
    , modes (*this)
    , layers (*this)
    , visibility (*this)
    , editing (*this)
    , interaction (*this)
    , adder (*this)
    , drops (*this)
    , designs (*this)
{
    // A listener belongs to this particular ValueTree object, not to the data it shares, so it has
    // to be removed through the same members. JUCE also tells the listeners of every parent node,
    // so a change below IMAGES reaches the canvas through both registrations.
    guiNode.addListener (this);
    imagesNode.addListener (this);

    // Opening a design renumbers, repairs and writes back what its designs need: no edit.
    const QuietProjectWrites building;
    // Designs first, layers second: the repair can ask for a visibility pass, and that pass finds
    // nothing to show or stack until the designs exist. The quiet guard above lives to the end of
    // the constructor and so covers both calls.
    loadAllComponents (restoreImages);
    repairLayerSystem();
    // Without this JUCE does not give the canvas itself the keyboard focus, and keyPressed would
    // only see keys that a focused child passes up.
    setWantsKeyboardFocus (true);
}

// The body runs before the members are destroyed. With the listeners gone first, no tree change
// can be forwarded to a mirror that no longer exists.
GUIView::~GUIView()
{
    guiNode.removeListener (this);
    imagesNode.removeListener (this);
}

//==============================================================================
bool GUIView::isComponentSelected (int compIndex) const { return getSelection().contains (compIndex); }

// The leading :: picks the free function. Without it the method would call itself without end.
bool GUIView::isComponentNode (const juce::ValueTree& node) { return ::isComponentNode (node); }

// False for a blank name and for one that is a listed word, alone or followed by a space and more
// text; true for any other name. "Knob 3" and " FADER " give false, "Cutoff" gives true.
bool GUIView::isGenericComponentName (const juce::String& name)
{
    const auto lower = name.trim().toLowerCase();

    if (lower.isEmpty())
        return false;

    // The added space makes the listed word end there: "button 2" matches, while "buttonhole" does
    // not and falls through to true.
    for (auto* generic : { "knob", "fader", "button", "checkbox", "drop-down", "dropdown" })
        if (lower == generic || lower.startsWith (juce::String (generic) + " "))
            return false;

    return true;
}

// Decides whether a drum pad belongs to a grid, first by a shared bundle id, else by the same
// layer and a place near the grid's bottom edge. A differing bundle id does not rule a pad out; it
// only leads on to the second test. The type of the grid node is not checked, so the caller has to
// pass the right one.
bool GUIView::isPatternGridPad (const juce::ValueTree& grid, const juce::ValueTree& pad)
{
    if (! grid.isValid() || ! pad.isValid() || ! pad.hasType (IDs::DRUMPAD))
        return false;

    const auto bundle = grid[IDs::patternGridBundleId].toString();

    // The empty check matters: two nodes without a bundle id both read as an empty string and
    // would otherwise count as a pair.
    if (bundle.isNotEmpty() && pad[IDs::patternGridBundleId].toString() == bundle)
        return true;

    const auto gridLayer = grid[IDs::layerID].toString();

    // As with the bundle, two components on no layer must not match through their empty ids. Since
    // the grid's id is known to be set here, a pad without a layer fails the comparison.
    if (gridLayer.isEmpty() || gridLayer != pad[IDs::layerID].toString())
        return false;

    // The fallback is read only when the primary property is absent, not when it is 0: a node with
    // no w and a width of 80 gives 80, one with w = 0 gives 1. A node with neither also counts as
    // 1 pixel wide or high.
    const auto sizeOf =
        [] (const juce::ValueTree& n, const juce::Identifier& primary, const juce::Identifier& fallback)
    { return juce::jmax (1, (int) n.getProperty (primary, n.getProperty (fallback, 0))); };

    const int gx = grid[IDs::x], gy = grid[IDs::y];
    const int gw = sizeOf (grid, IDs::w, IDs::width), gh = sizeOf (grid, IDs::h, IDs::height);
    const int px = pad[IDs::x], py = pad[IDs::y];
    const int pw = sizeOf (pad, IDs::w, IDs::width), ph = sizeOf (pad, IDs::h, IDs::height);
    // Zero when the pad's top lies 10 pixels below the grid's bottom edge. For a grid at y 100
    // with height 200, a pad at y 310 gives 310 - 300 - 10 = 0.
    const int gap = py - (gy + gh) - 10;

    // With that grid the gap limit accepts pad tops from y 274 to 346, so a pad may overlap the
    // grid's lower edge a little. Only the pad's left edge is tested sideways: for a grid at x 50
    // and 400 wide it may lie from 38 to 546. Pads larger than 96 pixels either way are refused.
    return std::abs (gap) <= 36 && pw <= 96 && ph <= 96 && gx - 12 <= px && px <= gx + gw + 96;
}

bool GUIView::isPanelContainerNode (const juce::ValueTree& node)
{
    // Tree types compare by exact name, case included, so each spelling needs its own test; the
    // same holds for the tabbed container below.
    return node.hasType (IDs::PanelContainer) || node.hasType (IDs::PANELCONTAINER);
}

bool GUIView::isTabbedContainerNode (const juce::ValueTree& node)
{
    return node.hasType (IDs::TABBEDCONTAINER) || node.hasType (IDs::TabbedContainer);
}

juce::ValueTree GUIView::findComponentNode (int compIndex) const
{
    // The returned tree is a handle to the live node, so a caller can change the project through
    // it although this method is const.
    return ::findComponentNode (guiNode, compIndex);
}

//==============================================================================
// DesignCanvas.
int GUIView::getNumSelectedComponents() const { return getSelectedComponentNodes().size(); }

void GUIView::replaceAssetGlobally (const juce::String& assetName, const juce::File& file)
{
    // A default File stands for no file and becomes an empty path, for which the mirror replaces
    // nothing.
    mirror.replaceAssetGlobally (assetName, file == juce::File() ? juce::String() : file.getFullPathName());
}

bool GUIView::isEditing() const { return editingAllowed; }

bool GUIView::showConnectedOutlines() const { return connectedOutlinesShown; }

void GUIView::setShowConnectedOutlines (bool shouldShow)
{
    // This is a view setting kept in a member, not in the tree, so no listener hears of it and the
    // repaint has to be asked for here.
    connectedOutlinesShown = shouldShow;
    repaint();
}

void GUIView::showPanel (const juce::String& panelId, bool visible)
{
    // The argument may be a panelId or a panel's title. It is resolved first, and a key that
    // matches no panel changes nothing, whereas setPanelShown takes the id as it stands.
    visibility.showPanel (panelId, visible);
}

std::function<void (const juce::File&)> GUIView::getLoadFXPresetFileCallback() const
{
    // Hands out a copy, which may be empty and has to be tested before it is called. A handler set
    // later does not reach copies already taken; the getters below work the same way.
    return onFXPresetFileChosen;
}

std::function<void (int)> GUIView::getPresetSelectedCallback() const { return onPresetSelected; }

std::function<int()> GUIView::getCurrentStepProvider() const { return currentStepProvider; }

std::function<void (int, int)> GUIView::getPatternGridEditedCallback() const { return onPatternGridEdited; }

bool GUIView::isInterestedInDragSource (const SourceDetails& details)
{
    return drops.isInterestedInDragSource (details);
}

void GUIView::itemDropped (const SourceDetails& details) { drops.itemDropped (details); }

// Both re-run the visibility pass: a hidden panel's ghost belongs to design mode only.
void GUIView::setPreviewMode (bool shouldBePreview)
{
    // The flag is set before the calls because the visibility pass asks the canvas for its mode
    // when it decides which designs are ghosts and which take clicks.
    previewMode = shouldBePreview;
    modes.applyPreviewMode (shouldBePreview);
    updateComponentVisibility();
}

void GUIView::setTestMode (bool shouldBeTest)
{
    // The pass counts the canvas as live while either preview or test mode is on, so leaving one
    // of them brings the design view back only if the other is off too.
    testMode = shouldBeTest;
    modes.applyTestMode (shouldBeTest);
    updateComponentVisibility();
}

void GUIView::loadBackgroundImage() { modes.loadBackgroundImage(); }

const juce::Image& GUIView::getBackgroundImage() const noexcept { return modes.getBackgroundImage(); }

bool GUIView::selectNextComponent (bool forward) { return modes.selectNextComponent (forward); }

void GUIView::replaceAssetReferences (juce::ValueTree node, const juce::String& oldName,
                                      const juce::String& newPath)
{
    CanvasModes::replaceAssetReferences (node, oldName, newPath);
}

void GUIView::resized() { modes.layoutDesigns(); }

//==============================================================================
// Forwarders.
void GUIView::loadAllComponents (bool useImageList) { mirror.loadAllComponents (useImageList); }

// Components are renumbered 1 to n in child order, so a compIndex kept across this call can name
// another component: with the second of four removed, the former 3 becomes 2 and the former 4
// becomes 3. Hold on to the node instead.
void GUIView::refreshComponentOrder() { mirror.refreshComponentOrder(); }

void GUIView::updateComponentVisibility() { visibility.updateComponentVisibility(); }

void GUIView::renderAdjustedBackground() { mirror.renderAdjustedBackground(); }

void GUIView::paintIntoImage (juce::Image& image) { mirror.paintIntoImage (image); }

void GUIView::refreshPatternGridDesign (int compIndex) { mirror.refreshPatternGridDesign (compIndex); }

void GUIView::refreshStepSequencerDesign (int compIndex) { mirror.refreshStepSequencerDesign (compIndex); }

void GUIView::renumberStepSequencerIndices() { mirror.renumberStepSequencerIndices(); }

void GUIView::removeLayerIfEmpty (const juce::ValueTree& removedNode)
{
    mirror.removeLayerIfEmpty (removedNode);
}

void GUIView::purgeUnusedImages (const juce::ValueTree& removedNode)
{
    mirror.purgeUnusedImages (removedNode);
}

void GUIView::setBrowserVisible (const juce::String& mode, bool visible)
{
    visibility.setBrowserVisible (mode, visible);
}

void GUIView::setPanelShown (const juce::String& panelId, bool shown)
{
    visibility.setPanelShown (panelId, shown);
}

juce::String GUIView::resolvePanelId (const juce::String& key) const
{
    return visibility.resolvePanelId (key);
}

void GUIView::syncLayerName (const juce::ValueTree& componentNode) { layers.syncLayerName (componentNode); }

// Only raises an atomic flag; the image itself changes when renderAdjustedBackground runs.
void GUIView::markAdjustedBackgroundDirty() noexcept { mirror.markAdjustedBackgroundDirty(); }

// The image is released while the recolouring is off, so it can be null and has to be checked
// before it is drawn.
const juce::Image& GUIView::getAdjustedBackground() const noexcept { return mirror.getAdjustedBackground(); }

// Rendering that image paints the canvas itself, so the canvas's own painting runs inside it; this
// lets that code tell such a run from a normal paint to the screen.
bool GUIView::isRenderingAdjustedBackground() const noexcept
{
    return mirror.isRenderingAdjustedBackground();
}

// JUCE calls this inside the write, before setProperty returns. A property the mirror writes in
// response comes back here nested, which is why the mirror keeps flags for moves it makes itself.
void GUIView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    mirror.propertyChanged (tree, property);
}

void GUIView::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    mirror.childAdded (parent, child);
}

// The child has already left its parent here, and the index is the place it had. Its properties
// can still be read, which the clean-up of its layer and images depends on.
void GUIView::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    mirror.childRemoved (parent, child, index);
}

void GUIView::timerCallback() { mirror.timerTick(); }

//==============================================================================
// Selection and links.

void GUIView::selectComponent (int compIndex, bool addToSelection)
{
    selector.selectComponent (compIndex, addToSelection);
}

void GUIView::selectAllComponents() { selector.selectAllComponents(); }

void GUIView::setComponentLinkID (int compIndex, const juce::String& linkID)
{
    selector.setComponentLinkID (compIndex, linkID);
}

bool GUIView::applyPendingShortcutLink (int compIndex)
{
    return selector.applyPendingShortcutLink (compIndex);
}

bool GUIView::applyPendingLaneLink (int gridCompIndex, int lane, int step)
{
    return selector.applyPendingLaneLink (gridCompIndex, lane, step);
}

bool GUIView::applyPendingStepLink (int sequencerCompIndex, int step)
{
    return selector.applyPendingStepLink (sequencerCompIndex, step);
}

void GUIView::showSelectionContextMenu (juce::Point<int> screenPosition)
{
    selector.showSelectionContextMenu (screenPosition);
}

juce::Rectangle<int> GUIView::snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& gui,
                                                bool isMove)
{
    return selector.snapBoundsToGrid (bounds, gui, isMove);
}

//==============================================================================
// Loaders.

void GUIView::loadKnob (juce::ValueTree& node, bool useImageList) { designs.loadKnob (node, useImageList); }

void GUIView::loadFader (juce::ValueTree& node, bool useImageList) { designs.loadFader (node, useImageList); }

void GUIView::loadButton (juce::ValueTree& node, bool useImageList)
{
    designs.loadButton (node, useImageList);
}

void GUIView::loadDropDown (juce::ValueTree& node) { designs.loadDropDown (node); }

void GUIView::loadLabel (juce::ValueTree& node) { designs.loadLabel (node); }

void GUIView::loadMeter (juce::ValueTree& node, bool useImageList) { designs.loadMeter (node, useImageList); }

// Expansion and preset browsers share one node type and differ in browserMode; the visibility code
// counts a node without that property as an expansion browser.
void GUIView::loadAssetBrowser (juce::ValueTree& node) { designs.loadAssetBrowser (node); }

void GUIView::loadVUMeter (juce::ValueTree& node, bool useImageList)
{
    designs.loadVUMeter (node, useImageList);
}

void GUIView::loadAnalyzer (juce::ValueTree& node) { designs.loadAnalyzer (node); }

void GUIView::loadKeyboard (juce::ValueTree& node) { designs.loadKeyboard (node); }

void GUIView::loadDrumPad (juce::ValueTree& node, bool useImageList)
{
    designs.loadDrumPad (node, useImageList);
}

void GUIView::loadMidiMeter (juce::ValueTree& node, bool useImageList)
{
    designs.loadMidiMeter (node, useImageList);
}

void GUIView::loadVendorButton (juce::ValueTree& node) { designs.loadVendorButton (node); }

void GUIView::loadStaticImage (juce::ValueTree& node, bool useImageList)
{
    designs.loadStaticImage (node, useImageList);
}

void GUIView::loadVisualEQ (juce::ValueTree& node) { designs.loadVisualEQ (node); }

void GUIView::loadGranularVisual (juce::ValueTree& node) { designs.loadGranularVisual (node); }

void GUIView::loadTabbedContainer (juce::ValueTree& node) { designs.loadTabbedContainer (node); }

void GUIView::loadPanelContainer (juce::ValueTree& node) { designs.loadPanelContainer (node); }

void GUIView::loadPluginToolbar (juce::ValueTree& node) { designs.loadPluginToolbar (node); }

void GUIView::loadLed (juce::ValueTree& node) { designs.loadLed (node); }

// The visibility pass applies no layer state or opacity to step sequencers, pattern grids and
// plugin toolbars. It shows or hides one only when it names a parent tab or panel.
void GUIView::loadStepSequencer (juce::ValueTree& node) { designs.loadStepSequencer (node); }

void GUIView::loadPatternGrid (juce::ValueTree& node) { designs.loadPatternGrid (node); }

void GUIView::loadPanelSwitcher (juce::ValueTree& node) { designs.loadPanelSwitcher (node); }

//==============================================================================
// Adds.

void GUIView::addKnob (int x, int y) { adder.addKnob (x, y); }

void GUIView::addFader (int x, int y) { adder.addFader (x, y); }

void GUIView::addButton (int x, int y) { adder.addButton (x, y); }

void GUIView::addCheckbox (int x, int y) { adder.addCheckbox (x, y); }

void GUIView::addDropDown (int x, int y) { adder.addDropDown (x, y); }

void GUIView::addLabel (int x, int y) { adder.addLabel (x, y); }

void GUIView::addMeter (int x, int y) { adder.addMeter (x, y); }

void GUIView::addExpansionBrowser (int x, int y) { adder.addExpansionBrowser (x, y); }

void GUIView::addPresetBrowser (int x, int y) { adder.addPresetBrowser (x, y); }

void GUIView::addPresetNavigator (int x, int y) { adder.addPresetNavigator (x, y); }

void GUIView::addVUMeter (int x, int y) { adder.addVUMeter (x, y); }

void GUIView::addAnalyzer (int x, int y) { adder.addAnalyzer (x, y); }

void GUIView::addKeyboard (int x, int y) { adder.addKeyboard (x, y); }

void GUIView::addDrumPad (int x, int y) { adder.addDrumPad (x, y); }

void GUIView::addMidiMeter (int x, int y) { adder.addMidiMeter (x, y); }

void GUIView::addVendorButton (int x, int y) { adder.addVendorButton (x, y); }

void GUIView::addStaticImage (int x, int y) { adder.addStaticImage (x, y); }

void GUIView::addVisualEQ (int x, int y) { adder.addVisualEQ (x, y); }

void GUIView::addGranularVisual (int x, int y) { adder.addGranularVisual (x, y); }

void GUIView::addTabbedContainer (int x, int y) { adder.addTabbedContainer (x, y); }

void GUIView::addPanelContainer (int x, int y) { adder.addPanelContainer (x, y); }

void GUIView::addLed (int x, int y) { adder.addLed (x, y); }

void GUIView::addPluginToolbar (int x, int y) { adder.addPluginToolbar (x, y); }

void GUIView::addStepSequencer (int x, int y) { adder.addStepSequencer (x, y); }

void GUIView::addPatternGrid (int x, int y) { adder.addPatternGrid (x, y); }

void GUIView::addArpStepBuilder (int x, int y) { adder.addArpStepBuilder (x, y); }

void GUIView::addPanelSwitcher (int x, int y) { adder.addPanelSwitcher (x, y); }

void GUIView::addComponentById (int id, int x, int y) { adder.addComponentById (id, x, y); }

void GUIView::addComponentToPanel (const juce::String& panelId, int panelCode, int x, int y)
{
    adder.addComponentToPanel (panelId, panelCode, x, y);
}

void GUIView::addComponentToTab (int containerCompIndex, int tabIndex, int menuId)
{
    adder.addComponentToTab (containerCompIndex, tabIndex, menuId);
}

void GUIView::announceLinkTarget (const juce::String& linkID) { adder.announceLinkTarget (linkID); }

//==============================================================================
// Editing.

void GUIView::deleteComponent (int compIndex, const juce::String& transactionName)
{
    editing.deleteComponent (compIndex, transactionName);
}

void GUIView::deleteSelectedComponents() { editing.deleteSelectedComponents(); }

void GUIView::duplicateComponent (int compIndex) { editing.duplicateComponent (compIndex); }

void GUIView::duplicateSelection() { editing.duplicateSelection(); }

void GUIView::copySelectionToClipboard() { editing.copySelectionToClipboard(); }

void GUIView::pasteComponents (int x, int y) { editing.pasteComponents (x, y); }

void GUIView::pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position)
{
    editing.pasteTemplate (templateTree, position);
}

void GUIView::saveSelectionAsTemplate() { TemplateWriter::saveSelectionAsTemplate (*this); }

// Goes to the layers and not to the design component, because stacking is worked out again from
// layer and child order in each visibility pass. A bare toFront on a design would be undone by the
// next one.
void GUIView::bringComponentToFront (int compIndex) { layers.bringComponentToFront (compIndex); }

void GUIView::sendComponentToBack (int compIndex) { layers.sendComponentToBack (compIndex); }

void GUIView::clearCanvas() { editing.clearCanvas(); }

void GUIView::clearSelection() { editing.clearSelection(); }

// The array holds ints, not trees; its size is what getNumSelectedComponents reports.
juce::Array<int> GUIView::getSelectedComponentNodes() const { return editing.getSelectedComponentNodes(); }

// What a container holds are its siblings under the GUI node, tied to it only by parentTabId or
// parentPanelId. JUCE therefore does not move them along with it, and the offset has to be applied
// to them separately.
void GUIView::moveTabChildrenWithContainer (int compIndex, juce::Point<int> offset)
{
    editing.moveTabChildrenWithContainer (compIndex, offset);
}

void GUIView::onDesignButtonToggled (int compIndex, bool on)
{
    editing.onDesignButtonToggled (compIndex, on);
}

void GUIView::onDesignLabelClicked (int compIndex, bool state)
{
    editing.onDesignLabelClicked (compIndex, state);
}

float GUIView::getMeterLevel (const juce::String& linkID) const { return editing.getMeterLevel (linkID); }

const juce::ValueTree& GUIView::getClipboard() const noexcept { return editing.getClipboard(); }

//==============================================================================
// Layers.

juce::String GUIView::addLayer (const juce::String& name) { return layers.addLayer (name); }

void GUIView::addEmptyLayer (const juce::String& name) { layers.addEmptyLayer (name); }

void GUIView::addEmptyLayerGroup (const juce::String& name) { layers.addEmptyLayerGroup (name); }

// A flat index counts layers straight through their groups, 0 being the front. Grouping, moving or
// deleting layers can shift it, so look it up again after such a call.
void GUIView::groupLayers (const juce::Array<int>& flatIndices) { layers.groupLayers (flatIndices); }

void GUIView::groupSelectionLayers() { layers.groupSelectionLayers(); }

void GUIView::moveSelectionLayersIntoGroup (const juce::String& groupId)
{
    layers.moveSelectionLayersIntoGroup (groupId);
}

void GUIView::moveLayerIntoGroup (int flatIndex, const juce::String& groupId)
{
    layers.moveLayerIntoGroup (flatIndex, groupId);
}

void GUIView::moveLayerItem (int sourceIndex, const juce::String& sourceGroupId, int targetIndex,
                             const juce::String& targetGroupId)
{
    layers.moveLayerItem (sourceIndex, sourceGroupId, targetIndex, targetGroupId);
}

void GUIView::deleteLayer (int flatIndex) { layers.deleteLayer (flatIndex); }

void GUIView::deleteLayerGroup (const juce::String& groupId) { layers.deleteLayerGroup (groupId); }

void GUIView::duplicateLayerComponents (int flatIndex) { layers.duplicateLayerComponents (flatIndex); }

void GUIView::moveComponentToLayer (int compIndex, int flatIndex)
{
    layers.moveComponentToLayer (compIndex, flatIndex);
}

void GUIView::groupComponentLayerByName (const juce::ValueTree& componentNode)
{
    layers.groupComponentLayerByName (componentNode);
}

int GUIView::getActiveLayerIndex() const { return layers.getActiveLayerIndex(); }

int GUIView::countLayers() const { return layers.countLayers(); }

juce::String GUIView::getLayerName (int flatIndex) const { return layers.getLayerName (flatIndex); }

juce::String GUIView::getLayerId (int flatIndex) const { return layers.getLayerId (flatIndex); }

int GUIView::getLayerIndexOfComponent (int compIndex) const
{
    return layers.getLayerIndexOfComponent (compIndex);
}

bool GUIView::isLayerEmpty (const juce::String& layerId) const { return layers.isLayerEmpty (layerId); }

void GUIView::ensureLayersNode() { layers.ensureLayersNode(); }

void GUIView::repairLayerSystem()
{
    // Has to be a named object declared before the repair: a temporary would end with its own
    // statement, and each opacity write would then start a pass. When it goes out of scope, after
    // the repair, at most one pass runs and sees the finished layers.
    const CanvasTreeMirror::VisibilityPassBatch batch (mirror);
    layers.repairLayerSystem();
}

void GUIView::renameLayer (int flatIndex, const juce::String& name) { layers.renameLayer (flatIndex, name); }

void GUIView::setLayerVisible (int flatIndex, bool visible) { layers.setLayerVisible (flatIndex, visible); }

// In design mode the visibility pass takes the mouse away from designs on a locked layer; in
// preview and test mode it leaves the lock out, so the controls still work.
void GUIView::setLayerLocked (int flatIndex, bool locked) { layers.setLayerLocked (flatIndex, locked); }

// The visibility pass multiplies this with the component's own opacity: a component at 0.8 on a
// layer whose effective opacity is 0.5 is drawn at 0.4.
void GUIView::setLayerOpacity (int flatIndex, float opacity) { layers.setLayerOpacity (flatIndex, opacity); }

void GUIView::setLayerGroupVisible (const juce::String& groupId, bool visible)
{
    layers.setLayerGroupVisible (groupId, visible);
}

void GUIView::setLayerGroupLocked (const juce::String& groupId, bool locked)
{
    layers.setLayerGroupLocked (groupId, locked);
}

void GUIView::setLayerGroupOpacity (const juce::String& groupId, float opacity)
{
    layers.setLayerGroupOpacity (groupId, opacity);
}

void GUIView::setLayerGroupExpanded (const juce::String& groupId, bool expanded)
{
    layers.setLayerGroupExpanded (groupId, expanded);
}

void GUIView::setActiveLayerIndex (int index) { layers.setActiveLayerIndex (index); }

void GUIView::selectLayerContents (int flatIndex) { layers.selectLayerContents (flatIndex); }

void GUIView::moveLayerAndRefresh (int from, int to) { layers.moveLayerAndRefresh (from, to); }
bool GUIView::moveLayerInOrder (juce::ValueTree layersNode, int from, int to)
{
    // Takes either the LAYERS node or the node that holds it: a LAYERS node is exchanged for its
    // parent before the call. A LAYERS node without a parent passes on an invalid tree. The
    // leading :: again avoids calling this method itself.
    return ::moveLayerInOrder (layersNode.hasType (IDs::LAYERS) ? layersNode.getParent() : layersNode, from,
                               to);
}

//==============================================================================
// Mouse, keys and painting.

void GUIView::mouseDown (const juce::MouseEvent& e) { interaction.mouseDown (e); }

void GUIView::mouseDrag (const juce::MouseEvent& e) { interaction.mouseDrag (e); }

void GUIView::mouseUp (const juce::MouseEvent& e) { interaction.mouseUp (e); }

// True tells JUCE the key is used up; with false it goes on to the parent component.
bool GUIView::keyPressed (const juce::KeyPress& key) { return interaction.keyPressed (key); }

bool GUIView::keyStateChanged (bool isKeyDown) { return interaction.keyStateChanged (isKeyDown); }

void GUIView::paint (juce::Graphics& g) { interaction.paint (g); }

// JUCE calls this after the child designs are painted, so whatever has to lie over them, such as
// the snap guides, belongs here and not in paint, which they would cover.
void GUIView::paintOverChildren (juce::Graphics& g) { interaction.paintOverChildren (g); }

//==============================================================================
// The design listeners.

void GUIView::duplicateKnob (int compIndex) { duplicateComponent (compIndex); }

// The last argument is ignored here and in the other move callbacks, so each report is passed on
// with its delta whatever its value.
void GUIView::knobMoved (int compIndex, juce::Point<int> delta, bool)
{
    moveTabChildrenWithContainer (compIndex, delta);
}

void GUIView::duplicateFader (int compIndex) { duplicateComponent (compIndex); }

void GUIView::faderMoved (int compIndex, juce::Point<int> delta, bool)
{
    moveTabChildrenWithContainer (compIndex, delta);
}

void GUIView::duplicateButton (int compIndex) { duplicateComponent (compIndex); }

void GUIView::buttonToggled (int compIndex, bool isOn) { onDesignButtonToggled (compIndex, isOn); }

void GUIView::duplicateDropDown (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateLabel (int compIndex) { duplicateComponent (compIndex); }

void GUIView::labelToggled (int compIndex, bool newState) { onDesignLabelClicked (compIndex, newState); }

void GUIView::duplicateMeter (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateSpectrumAnalyzer (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateKeyboard (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateDrumPad (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateMidiMeter (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateStaticImage (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicateTabbedContainer (int compIndex) { duplicateComponent (compIndex); }

// The arguments are not needed: the pass asks every tabbed container for its current page. Going
// from tab "a" to "b" marks only "b" as active, so components whose parentTabId is "a" are hidden
// and those on "b" can show.
void GUIView::tabbedContainerTabChanged (int, int, const juce::String&) { updateComponentVisibility(); }

void GUIView::tabbedContainerMoved (int compIndex, juce::Point<int> delta, bool)
{
    moveTabChildrenWithContainer (compIndex, delta);
}

void GUIView::duplicateGranularVisual (int compIndex) { duplicateComponent (compIndex); }

void GUIView::duplicatePanelContainer (int compIndex) { duplicateComponent (compIndex); }

void GUIView::panelContainerMoved (int compIndex, juce::Point<int> delta, bool)
{
    moveTabChildrenWithContainer (compIndex, delta);
}

void GUIView::duplicateRequested (int compIndex) { duplicateComponent (compIndex); }

void GUIView::componentDragged (int compIndex, juce::Point<int> delta, bool)
{
    moveTabChildrenWithContainer (compIndex, delta);
}

void GUIView::transportRequested (int, bool play)
{
    // The handler is optional, and calling an empty std::function throws, hence the test here and
    // in the two callbacks below. The component index is dropped, so the handler learns only
    // whether to play.
    if (onDrumTransport)
        onDrumTransport (play);
}

void GUIView::drumSampleRequested (int, int drumPad)
{
    if (onDrumPadSampleRequested)
        onDrumPadSampleRequested (drumPad);
}

void GUIView::laneSampleAssigned (int compIndex, int lane, const juce::File& file)
{
    // Unlike the two callbacks above, this passes the component index on, because a lane number
    // alone does not say which grid is meant.
    if (onPatternGridFileDropped)
        onPatternGridFileDropped (compIndex, lane, file);
}

void GUIView::staticImageToggled (int compIndex, bool newState)
{
    // In preview or test mode a click on an image with a panelId ends in setPanelShown, so it
    // opens an undo step, may hide other panels of the same toggle group and re-runs the
    // visibility pass.
    visibility.staticImageToggled (compIndex, newState);
}

// JUCE calls this each time the canvas or one of its parents is added or removed, so it can run
// more than once. The canvas has no parent yet in its constructor, so anything that depends on one
// has to wait until here.
void GUIView::parentHierarchyChanged() { designs.attachEngineToVisualEQs(); }
