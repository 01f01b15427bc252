/*
 * Builds value-tree nodes for the controls that can be placed on the canvas and appends them to
 * the GUI tree, with a layer and a loaded design. A menu id runs through addComponentById to one
 * add method, which makes a detached node, hands it to appendComponent and then has the canvas
 * renumber and lay out. Plain kinds go through addSingleNode, unrecorded on their own, while
 * recorded and composite kinds open an undo step first. Adds into a panel or tab open the step
 * themselves, set insideContainerAdd so the inner add joins it, and tag the new nodes afterwards.
 */
#include "Canvas/CanvasComponentAdder.h"

#include "Assets/DefaultComponentNodes.h"
#include "Assets/DefaultGuiNodeFactories.h"
#include "Assets/LabelNodes.h"
#include "Assets/TemplateNodeBuilders.h"
#include "Canvas/CanvasNodeBuilders.h"
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/AssetsLocation.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <iterator>

namespace
{
// The space addArpStepBuilder keeps free when it shifts the block back onto the canvas. The lanes
// reach 614 across (54 + 560) and 464 down (80 + 4 * 78 + 72), so a layout change that passes 626
// x 486 needs these raised as well.
constexpr int arpBuilderWidth = 626;
constexpr int arpBuilderHeight = 486;
constexpr double captionFontHeight = 8.5;
// Knob captions in the arp builder start 62 pixels below its top (14 + 48) and so end at 76, which
// leaves 4 pixels before the first lane at 80.
constexpr int captionHeight = 14;

// Selects the node factory and the caption position in addArpStepBuilder. A new kind needs a case
// in the switch there, or its node stays invalid.
enum class ArpControlKind
{
    checkbox,
    knob,
    dropDown
};

// One entry of the arp builder's top row, which becomes two nodes: the control and its caption
// label.
struct ArpControl
{
    ArpControlKind kind;
    // dx and dy count from the builder's top-left corner after it has been shifted onto the
    // canvas; w and h replace the size the factory chose.
    int dx, dy, w, h;
    // Written to the control's node, not to its caption's.
    const char* linkID;
    const char* caption;
};

// Listed from left to right with gaps of 8 to 16 pixels: Rate spans 44 to 90 and Sync starts at
// 100. The last entry ends at 564 (482 + 82), inside the builder's width.
const ArpControl arpTopRow[] = {
    { ArpControlKind::checkbox, 0, 18, 28, 28, "arpEnabled", "Enable" },
    { ArpControlKind::knob, 44, 14, 46, 46, "arpRateSyncDiv", "Rate" },
    { ArpControlKind::dropDown, 100, 20, 62, 24, "arpRateSyncMode", "Sync" },
    { ArpControlKind::knob, 170, 14, 46, 46, "arpSteps", "Steps" },
    { ArpControlKind::dropDown, 226, 20, 80, 24, "arpMode", "Mode" },
    { ArpControlKind::knob, 314, 14, 46, 46, "arpOctaves", "Octaves" },
    { ArpControlKind::knob, 370, 14, 46, 46, "arpSwing", "Swing" },
    { ArpControlKind::knob, 426, 14, 46, 46, "arpGate", "Gate" },
    { ArpControlKind::dropDown, 482, 20, 82, 24, "arpPattern", "Pattern" },
};

// One step-sequencer row of the arp builder, with its caption on the left.
struct SequencerLane
{
    const char* label;
    const char* linkID;
    // Stored as given on the sequencer node. The type goes with the row, not with the link:
    // arpPitch is a "Grid" here but a "Bar" in addStepSequencer.
    const char* sequencerType;
    const char* colour;
};

// The order sets the vertical position, 78 pixels per row. Link ids and colours match the first
// five entries of patternGridLanes, so a change to one table usually concerns the other.
const SequencerLane arpLanes[] = {
    { "Pitch", "arpPitch", "Grid", "Orange" },  { "Velocity", "arpVel", "Bar", "Cyan" },
    { "Gate", "arpStepGate", "Gate", "Green" }, { "Probability", "arpProb", "Diamond", "Purple" },
    { "Ratchet", "arpRatch", "Block", "Pink" },
};

// One lane of the pattern grid. It becomes a group of numbered properties on the single grid node,
// not a node of its own.
struct GridLane
{
    const char* label;
    // Either a parameter link or a "drum:" number; announceLinkTarget passes on only the first
    // sort.
    const char* linkID;
    const char* colour;
    const char* mode;
};

// The position in this table is the lane number in the property names, so reordering it changes
// which lane a saved property describes. The number of entries must stay equal to the numLanes
// value written in addPatternGrid.
const GridLane patternGridLanes[] = {
    { "Pitch", "arpPitch", "Orange", "step" },  { "Velocity", "arpVel", "Cyan", "step" },
    { "Gate", "arpStepGate", "Green", "step" }, { "Probability", "arpProb", "Purple", "step" },
    { "Ratchet", "arpRatch", "Pink", "step" },  { "Kick", "drum:0", "Orange", "drum" },
    { "Snare", "drum:1", "Blue", "drum" },      { "Hat", "drum:2", "Yellow", "drum" },
};

// Joins the zero-based lane number and a suffix that brings its own underscore: lane 2 with
// "_step15" gives "lane2_step15".
juce::Identifier laneProperty (int lane, const juce::String& suffix)
{
    return juce::Identifier ("lane" + juce::String (lane) + suffix);
}

// Gives an absolute path inside the GUI assets folder without testing that the file exists.
juce::String adderAssetPath (const juce::String& fileName)
{
    return getGuiAssetsFolder().getChildFile (fileName).getFullPathName();
}

// Writes without an undo record, which suits nodes that are not yet in the tree: undoing their
// append removes them with their bounds.
void setAdderBounds (juce::ValueTree& node, int x, int y, int w, int h)
{
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    node.setProperty (IDs::w, w, nullptr);
    node.setProperty (IDs::h, h, nullptr);
}
} // namespace

// Keeps a reference to the canvas, so the canvas must outlive this object.
CanvasComponentAdder::CanvasComponentAdder (GUIView& canvasToUse)
    : canvas (canvasToUse)
{
}

//==============================================================================
// Shared steps.
void CanvasComponentAdder::beginStep (const juce::String& transactionName)
{
    // A new transaction inside a container add would separate the nodes from their panel or tab
    // tags, so the step that is already open is kept.
    if (! insideContainerAdd)
        beginUndoTransaction (transactionName);
}

// Serves addSingleNode only. The recorded kinds pass the undo manager themselves, because they
// call beginStep first.
juce::UndoManager* CanvasComponentAdder::undoManagerForSingleAdds() const
{
    // An unrecorded append only ever lands after every node a recorded step refers to, so it
    // leaves earlier steps valid; inside a container add it joins that add's single step.
    return insideContainerAdd ? KUndoManager::getInstance() : nullptr;
}

// The one way into the GUI tree for the add methods. The node is a shared handle, so the caller's
// copy sees the layer id and the parent too, and can still be used afterwards.
void CanvasComponentAdder::appendComponent (juce::ValueTree node, const juce::String& layerId,
                                            juce::UndoManager* undoManager)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    // Set while the node is still detached, so it needs no record of its own. An empty id leaves
    // the node as it came.
    if (layerId.isNotEmpty())
        node.setProperty (IDs::layerID, layerId, nullptr);

    // The append comes first, so that the design is loaded for a node that already has its place
    // in the tree.
    gui.appendChild (node, undoManager);
    canvas.getDesigns().loadNode (node);
}

// Carries out a whole plain add: a new layer, the append with its design, then the renumbering. It
// opens no undo step.
void CanvasComponentAdder::addSingleNode (juce::ValueTree node, const juce::String& layerName)
{
    // Tested here as well as in appendComponent, so that no layer is requested when there is no
    // tree to take the node.
    if (! canvas.getGuiNode().isValid())
        return;

    appendComponent (node, canvas.addLayer (layerName), undoManagerForSingleAdds());
    renumberAndLayOut();
}

// Comes last in an add, once its nodes are in the tree, because the factories are often given 0 as
// a provisional component index.
void CanvasComponentAdder::renumberAndLayOut()
{
    canvas.refreshComponentOrder();
    canvas.resized();
}

// Tags the components from child index fromChild to the end and returns how many it tagged. It
// relies on new nodes being appended at the end: with 12 children before the add, indices 12 and
// up are looked at.
int CanvasComponentAdder::tagAppendedComponents (int fromChild, const juce::Identifier& property,
                                                 const juce::String& value)
{
    auto& gui = canvas.getGuiNode();
    int tagged = 0;

    // Only components: a LAYERS node that the add had to create is not a member of the container.
    for (int i = juce::jmax (0, fromChild); i < gui.getNumChildren(); ++i)
    {
        auto child = gui.getChild (i);

        if (GUIView::isComponentNode (child))
        {
            // Recorded, unlike the writes to detached nodes, because these nodes are already in
            // the tree and the tag has to belong to the container's undo step.
            child.setProperty (property, value, KUndoManager::getInstance());
            ++tagged;
        }
    }

    return tagged;
}

// Makes a checkbox out of a default button node by overwriting its size and images and turning it
// into a toggle. The result is detached, and the caller sets a linkID if it needs one.
juce::ValueTree CanvasComponentAdder::makeCheckboxNode (int x, int y) const
{
    auto node = createDefaultButtonNode (canvas.getDesigns().buttons.size(), 0, x, y, canvas.getWidth(),
                                         canvas.getHeight());
    node.setProperty (IDs::w, 28, nullptr);
    node.setProperty (IDs::h, 28, nullptr);
    // The image name has no extension while the path has one, so both properties of a pair must be
    // changed together.
    node.setProperty (IDs::onImageName, "default_checkbox_on", nullptr);
    node.setProperty (IDs::onImagePath, adderAssetPath ("default_checkbox_on.png"), nullptr);
    node.setProperty (IDs::offImageName, "default_checkbox_off", nullptr);
    node.setProperty (IDs::offImagePath, adderAssetPath ("default_checkbox_off.png"), nullptr);
    node.setProperty (IDs::toggle, true, nullptr);
    node.setProperty (IDs::controlRole, "checkbox", nullptr);
    return node;
}

// Makes a detached 16-step sequencer node. The child count serves as its component index until the
// canvas renumbers, so the node should be appended before another is made.
juce::ValueTree CanvasComponentAdder::makeStepSequencerNode (int x, int y, int w, int h,
                                                             const juce::String& linkID,
                                                             const juce::String& sequencerType) const
{
    juce::ValueTree node (IDs::StepSequencer);
    node.setProperty (IDs::compIndex, canvas.getGuiNode().getNumChildren(), nullptr);
    setAdderBounds (node, x, y, w, h);
    node.setProperty (IDs::numSteps, 16, nullptr);
    node.setProperty (IDs::sequencerType, sequencerType, nullptr);
    node.setProperty (IDs::linkID, linkID, nullptr);
    return node;
}

// Makes a detached caption. The label factory receives the canvas size, but the bounds it chose
// are then replaced by the given width and the fixed caption height.
juce::ValueTree CanvasComponentAdder::makeCaptionNode (int x, int y, int w, const juce::String& text) const
{
    auto node = createLabelNode (canvas.getDesigns().labels.size(), 0, x, y, canvas.getWidth(),
                                 canvas.getHeight(), captionFontHeight, text);
    setAdderBounds (node, x, y, w, captionHeight);
    return node;
}

//==============================================================================
// Single-node kinds.
void CanvasComponentAdder::addKnob (int x, int y)
{
    // The count before the add is the zero-based index, and the layer name counts from one: with
    // two knobs present the new one gets index 2 and the layer "Knob 3". The numbered kinds below
    // work the same way.
    const auto index = canvas.getDesigns().knobs.size();
    addSingleNode (createKnobNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Knob " + juce::String (index + 1));
}

void CanvasComponentAdder::addFader (int x, int y)
{
    const auto index = canvas.getDesigns().faders.size();
    addSingleNode (createFaderNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Fader " + juce::String (index + 1));
}

void CanvasComponentAdder::addButton (int x, int y)
{
    const auto index = canvas.getDesigns().buttons.size();
    addSingleNode (createDefaultButtonNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Button " + juce::String (index + 1));
}

void CanvasComponentAdder::addCheckbox (int x, int y)
{
    // Checkboxes are button nodes and share the buttons' count, so after three buttons the first
    // checkbox gets the layer name "Checkbox 4".
    const auto n = canvas.getDesigns().buttons.size() + 1;
    addSingleNode (makeCheckboxNode (x, y), "Checkbox " + juce::String (n));
}

void CanvasComponentAdder::addDropDown (int x, int y)
{
    const auto index = canvas.getDesigns().dropDowns.size();
    addSingleNode (createDropDownNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "DropDown " + juce::String (index + 1));
}

void CanvasComponentAdder::addLabel (int x, int y)
{
    const auto index = canvas.getDesigns().labels.size();
    addSingleNode (createLabelNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight(), 15.0, "Label"),
                   "Label " + juce::String (index + 1));
}

void CanvasComponentAdder::addMeter (int x, int y)
{
    const auto index = canvas.getDesigns().meters.size();
    addSingleNode (createDefaultMeterNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Meter " + juce::String (index + 1));
}

// Shares its factory with addPresetBrowser; browserMode and the layer name are what set the two
// apart.
void CanvasComponentAdder::addExpansionBrowser (int x, int y)
{
    auto node = createDefaultExpansionBrowserNode (0, 0, x, y, canvas.getWidth(), canvas.getHeight());
    node.setProperty (IDs::browserMode, "expansion", nullptr);
    addSingleNode (node, "Expansion Browser");
}

void CanvasComponentAdder::addPresetBrowser (int x, int y)
{
    auto node = createDefaultExpansionBrowserNode (0, 0, x, y, canvas.getWidth(), canvas.getHeight());
    node.setProperty (IDs::browserMode, "preset", nullptr);
    addSingleNode (node, "Preset Browser");
}

void CanvasComponentAdder::addVUMeter (int x, int y)
{
    const auto index = canvas.getDesigns().vuMeters.size();
    addSingleNode (createDefaultVUMeterNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "VU Meter " + juce::String (index + 1));
}

void CanvasComponentAdder::addAnalyzer (int x, int y)
{
    const auto index = canvas.getDesigns().analyzers.size();
    addSingleNode (createAnalyzerNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Analyzer " + juce::String (index + 1));
}

void CanvasComponentAdder::addKeyboard (int x, int y)
{
    const auto index = canvas.getDesigns().keyboards.size();
    addSingleNode (createKeyboardNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Keyboard " + juce::String (index + 1));
}

void CanvasComponentAdder::addDrumPad (int x, int y)
{
    const auto index = canvas.getDesigns().drumPads.size();
    addSingleNode (createDefaultDrumPadNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "DrumPad " + juce::String (index + 1));
}

void CanvasComponentAdder::addMidiMeter (int x, int y)
{
    const auto index = canvas.getDesigns().midiMeters.size();
    addSingleNode (createDefaultMidiMeterNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "MIDI Meter " + juce::String (index + 1));
}

void CanvasComponentAdder::addVendorButton (int x, int y)
{
    const auto index = canvas.getDesigns().vendorButtons.size();
    addSingleNode (createVendorButtonNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Vendor Button " + juce::String (index + 1));
}

void CanvasComponentAdder::addStaticImage (int x, int y)
{
    const auto index = canvas.getDesigns().staticImages.size();
    addSingleNode (createStaticImageNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Image " + juce::String (index + 1));
}

void CanvasComponentAdder::addVisualEQ (int x, int y)
{
    const auto index = canvas.getDesigns().visualEQs.size();
    // The factory's node is adjusted while it is still detached, so the design loaded in
    // addSingleNode starts with the link and with OpenGL switched off.
    auto node = createVisualEQNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight());
    node.setProperty (IDs::linkID, "visualEQEnabled", nullptr);
    node.setProperty (IDs::useOpenGL, false, nullptr);
    addSingleNode (node, "Visual EQ");
}

void CanvasComponentAdder::addGranularVisual (int x, int y)
{
    const auto index = canvas.getDesigns().granularVisuals.size();
    auto node = createGranularVisualNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight());
    node.setProperty (IDs::authorExplicitGranularVisual, true, nullptr);
    addSingleNode (node, "Granular Visual");
}

// Does not use addSingleNode, because its append is recorded even outside a container add.
void CanvasComponentAdder::addTabbedContainer (int x, int y)
{
    if (! canvas.getGuiNode().isValid())
        return;

    // Its design writes its grid-snapped bounds through the undo manager as it is built. That
    // write gets a step of its own, which also holds the node, so that it never joins the step
    // before and one undo takes the container back whole.
    beginStep ("Add Tabbed Container");

    const auto index = canvas.getDesigns().tabbedContainers.size();
    appendComponent (createDefaultTabbedContainerNode (index, 0, x, y, 400, 300),
                     canvas.addLayer ("Tabbed Container " + juce::String (index + 1)),
                     KUndoManager::getInstance());
    renumberAndLayOut();
}

void CanvasComponentAdder::addPanelContainer (int x, int y)
{
    const auto index = canvas.getDesigns().panelContainers.size();
    const auto title = "Panel " + juce::String (index + 1);

    juce::ValueTree node (IDs::PanelContainer);
    node.setProperty (IDs::index, index, nullptr);
    node.setProperty (IDs::x, x, nullptr);
    node.setProperty (IDs::y, y, nullptr);
    // The size is stored under both width/height and w/h, so the two pairs must be kept equal
    // here.
    node.setProperty (IDs::width, 200, nullptr);
    node.setProperty (IDs::height, 150, nullptr);
    node.setProperty (IDs::w, 200, nullptr);
    node.setProperty (IDs::h, 150, nullptr);
    node.setProperty (IDs::title, title, nullptr);
    node.setProperty (IDs::expanded, true, nullptr);
    node.setProperty (IDs::visible, true, nullptr);
    node.setProperty (IDs::defaultVisible, true, nullptr);
    // A fresh id for each container. It is the kind of value that addComponentToPanel writes into
    // parentPanelId to tie a control to its panel.
    node.setProperty (IDs::panelId, makeHexUuid(), nullptr);
    node.setProperty (IDs::panelToggleGroup, juce::String(), nullptr);
    addSingleNode (node, title);
}

void CanvasComponentAdder::addPluginToolbar (int x, int y)
{
    const auto index = canvas.getDesigns().pluginToolbars.size();
    addSingleNode (createPluginToolbarNode (index, 0, x, y, canvas.getWidth(), canvas.getHeight()),
                   "Plugin Toolbar");
}

//==============================================================================
// Recorded kinds and composite builders.
void CanvasComponentAdder::addLed (int x, int y)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    beginStep ("Add LED");

    const auto index = canvas.getDesigns().leds.size();
    juce::ValueTree node (IDs::LED);
    node.setProperty (IDs::compIndex, gui.getNumChildren(), nullptr);
    node.setProperty (IDs::ledIndex, index, nullptr);
    setAdderBounds (node, x, y, 50, 50);

    appendComponent (node, canvas.addLayer ("LED " + juce::String (index + 1)), KUndoManager::getInstance());
    renumberAndLayOut();
}

void CanvasComponentAdder::addStepSequencer (int x, int y)
{
    if (! canvas.getGuiNode().isValid())
        return;

    beginStep ("Create Step Sequencer");

    const auto n = canvas.getDesigns().stepSequencers.size() + 1;
    auto node = makeStepSequencerNode (x, y, 400, 100, "arpPitch", "Bar");
    appendComponent (node, canvas.addLayer ("Step Sequencer " + juce::String (n)),
                     KUndoManager::getInstance());
    // Announced only after the append, so that a listener finds the sequencer already in the tree.
    announceLinkTarget ("arpPitch");
    renumberAndLayOut();
}

// Places nine captioned controls in a row and five captioned sequencer lanes below it, 28 nodes in
// all, on one shared layer and in one undo step.
void CanvasComponentAdder::addArpStepBuilder (int x, int y)
{
    if (! canvas.getGuiNode().isValid())
        return;

    auto* undoManager = KUndoManager::getInstance();
    beginStep ("Create Arp & Step Sequencer Builder");
    const auto layerId = canvas.addLayer ("Arp & Step Sequencer Builder");

    const int width = canvas.getWidth(), height = canvas.getHeight();

    // Shifts the block left rather than cutting it off: on a canvas 1000 wide, x = 500 becomes
    // 374. A canvas narrower than the block gives 0. The vertical test does the same.
    if (x + arpBuilderWidth > width)
        x = juce::jmax (0, width - arpBuilderWidth);

    if (y + arpBuilderHeight > height)
        y = juce::jmax (0, height - arpBuilderHeight);

    for (const auto& control : arpTopRow)
    {
        const int cx = x + control.dx, cy = y + control.dy;
        juce::ValueTree node;
        juce::Rectangle<int> caption;

        // Checkbox and knob captions go below the control, drop-down captions above it. The design
        // counts are read anew on each pass because appendComponent has loaded the controls
        // before.
        switch (control.kind)
        {
            case ArpControlKind::checkbox:
                node = makeCheckboxNode (cx, cy);
                caption = { cx - 10, cy + 31, 52, captionHeight };
                break;

            case ArpControlKind::knob:
                node = createKnobNode (canvas.getDesigns().knobs.size(), 0, cx, cy, width, height);
                // Four pixels wider than the 46-pixel knob on each side, so the 54-pixel caption
                // stays centred.
                caption = { cx - 4, cy + 48, 54, captionHeight };
                break;

            case ArpControlKind::dropDown:
                node = createDropDownNode (canvas.getDesigns().dropDowns.size(), 0, cx, cy, width, height);
                caption = { cx, cy - 15, control.w, captionHeight };
                break;
        }

        // The factories set their own size, so the table's bounds have to be written after the
        // switch and before the append.
        setAdderBounds (node, cx, cy, control.w, control.h);
        node.setProperty (IDs::linkID, control.linkID, nullptr);
        appendComponent (node, layerId, undoManager);

        appendComponent (
            makeCaptionNode (caption.getX(), caption.getY(), caption.getWidth(), control.caption), layerId,
            undoManager);
    }

    for (int lane = 0; lane < (int) std::size (arpLanes); ++lane)
    {
        const auto& info = arpLanes[lane];
        // Rows are 72 high at a pitch of 78, which leaves 6 pixels between them: lane 0 starts at
        // y + 80 and lane 4 at y + 392.
        const int laneY = y + 80 + 78 * lane;

        // The 29-pixel offset centres the 14-pixel caption on the 72-pixel row, and its width of
        // 52 ends 2 pixels before the sequencer.
        appendComponent (makeCaptionNode (x, laneY + 29, 52, info.label), layerId, undoManager);

        auto sequencer = makeStepSequencerNode (x + 54, laneY, 560, 72, info.linkID, info.sequencerType);
        sequencer.setProperty (IDs::stepColor, info.colour, nullptr);
        appendComponent (sequencer, layerId, undoManager);
        announceLinkTarget (info.linkID);
    }

    announceLinkTarget ("arpEnabled");
    renumberAndLayOut();
}

// Builds one grid node that holds the data of its eight lanes and eight drum pads below it. They
// share a layer, an undo step and a bundle id.
void CanvasComponentAdder::addPatternGrid (int x, int y)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    auto* undoManager = KUndoManager::getInstance();
    beginStep ("Create Pattern Grid");
    // Comes before the child count is read, so that a layers node created here is already counted
    // in the grid's compIndex.
    canvas.ensureLayersNode();

    // Written to the grid and to each of its pads, which marks them as one group and keeps them
    // distinct from another grid's pads.
    const auto bundleId = makeHexUuid();
    juce::ValueTree grid (IDs::PatternGrid);
    grid.setProperty (IDs::compIndex, gui.getNumChildren(), nullptr);
    setAdderBounds (grid, x, y, 760, 280);
    grid.setProperty (IDs::numSteps, 16, nullptr);
    grid.setProperty (IDs::numLanes, 8, nullptr);
    grid.setProperty (IDs::patternGridBundleId, bundleId, nullptr);

    for (int lane = 0; lane < (int) std::size (patternGridLanes); ++lane)
    {
        const auto& info = patternGridLanes[lane];
        grid.setProperty (laneProperty (lane, "_label"), info.label, nullptr);
        grid.setProperty (laneProperty (lane, "_linkID"), info.linkID, nullptr);
        grid.setProperty (laneProperty (lane, "_color"), info.colour, nullptr);
        grid.setProperty (laneProperty (lane, "_mode"), info.mode, nullptr);

        // Writes each step out as 0.0, 128 values for 8 lanes of 16 steps. The limit must match
        // the numSteps value above.
        for (int step = 0; step < 16; ++step)
            grid.setProperty (laneProperty (lane, "_step" + juce::String (step)), 0.0, nullptr);
    }

    const auto layerId = canvas.addLayer ("Pattern Grid");
    appendComponent (grid, layerId, undoManager);
    canvas.syncLayerName (grid);

    // These are the link ids of the "step" lanes. The list is kept by hand, so a new step lane in
    // patternGridLanes has to be added here too; drum lanes are left out.
    for (auto* linkID : { "arpPitch", "arpVel", "arpStepGate", "arpProb", "arpRatch" })
        announceLinkTarget (linkID);

    // The callback is optional. It runs when the grid is in the tree but before the pads are
    // appended, so a listener cannot count on finding them.
    if (canvas.onPatternGridCreated)
        canvas.onPatternGridCreated();

    for (int pad = 0; pad < 8; ++pad)
    {
        // Pads are 56 wide at a pitch of 62, so the eighth spans x + 434 to x + 490. They start 10
        // pixels below the 280-pixel grid.
        auto node =
            createDefaultDrumPadNode (pad, 0, x + 62 * pad, y + 290, canvas.getWidth(), canvas.getHeight());
        node.setProperty (IDs::w, 56, nullptr);
        node.setProperty (IDs::h, 56, nullptr);
        node.setProperty (IDs::patternGridBundleId, bundleId, nullptr);
        appendComponent (node, layerId, undoManager);
    }

    canvas.refreshComponentOrder();
    canvas.updateComponentVisibility();
    canvas.resized();
}

// Appends a previous arrow, a preset drop-down and a next arrow as three nodes on three layers,
// all in one undo step.
void CanvasComponentAdder::addPresetNavigator (int x, int y)
{
    if (! canvas.getGuiNode().isValid())
        return;

    auto* undoManager = KUndoManager::getInstance();
    beginStep ("Adding preset dropdown navigator");

    // 252 is the width of the whole row: 30 for an arrow, 6 of gap, 180 for the drop-down, 6 and
    // 30 again. On a canvas 800 wide x is held to 0 to 548; the inner jmax keeps the upper limit
    // from going below 0 on a narrow one.
    const int x0 = juce::jlimit (0, juce::jmax (0, canvas.getWidth() - 252), x);
    const int y0 = juce::jlimit (0, juce::jmax (0, canvas.getHeight() - 32), y);

    // An arrow is a label with a linkID, not a button. The lambda captures by reference and reads
    // the label count at each call, so the second arrow is numbered after the first has been
    // loaded.
    const auto addArrow =
        [&] (int arrowX, const juce::String& text, const juce::String& linkID, const juce::String& layerName)
    {
        auto arrow = createDefaultLabelNode (canvas.getDesigns().labels.size(), 0, arrowX, y0, 30, 32,
                                             "ffffffff", text, 18.0, "<Sans-Serif>");
        arrow.setProperty (IDs::linkID, linkID, nullptr);
        arrow.setProperty (IDs::opacity, 1.0, nullptr);
        appendComponent (arrow, canvas.addLayer (layerName), undoManager);
    };

    addArrow (x0, "<", "presetPrevious", "Preset Previous");

    auto dropDown =
        createDefaultDropDownNode (canvas.getDesigns().dropDowns.size(), 0, x0 + 36, y0, 180, 32, "ffffffff",
                                   "cc151a1d", "ffff9500", "ffff9500", "presetSelect", "<Sans-Serif>", true);
    dropDown.setProperty (IDs::presetType, 0, nullptr);
    dropDown.setProperty (IDs::opacity, 1.0, nullptr);
    appendComponent (dropDown, canvas.addLayer ("Preset Dropdown"), undoManager);

    addArrow (x0 + 222, ">", "presetNext", "Preset Next");

    canvas.refreshComponentOrder();
    canvas.updateComponentVisibility();
    canvas.resized();
}

void CanvasComponentAdder::addPanelSwitcher (int x, int y)
{
    auto& gui = canvas.getGuiNode();

    if (! gui.isValid())
        return;

    beginStep ("Adding Dropdown+");

    juce::ValueTree node (IDs::PanelSwitcher);
    node.setProperty (IDs::compIndex, gui.getNumChildren() + 1, nullptr);
    // Held inside the canvas by its own 160 x 46 size: on a canvas 800 wide x is at most 640, and
    // 0 on one narrower than the control.
    setAdderBounds (node, juce::jlimit (0, juce::jmax (0, canvas.getWidth() - 160), x),
                    juce::jlimit (0, juce::jmax (0, canvas.getHeight() - 46), y), 160, 46);
    node.setProperty (IDs::bgColor, "ff263238", nullptr);
    node.setProperty (IDs::textColor, "ffffffff", nullptr);
    node.setProperty (IDs::outlineColor, "ff8e989b", nullptr);
    node.setProperty (IDs::arrowColor, "ffffffff", nullptr);
    node.setProperty (IDs::categoryTitle, juce::String(), nullptr);
    node.setProperty (IDs::panelNames, juce::String(), nullptr);
    node.setProperty (IDs::panelLabels, juce::String(), nullptr);
    node.setProperty (IDs::panelGroups, juce::String(), nullptr);
    node.setProperty (IDs::visible, true, nullptr);

    appendComponent (node, canvas.addLayer ("Dropdown+"), KUndoManager::getInstance());
    renumberAndLayOut();
}

//==============================================================================
// Dispatch and the adds into containers.
bool CanvasComponentAdder::isServedMenuId (int id) noexcept { return id >= 1 && id <= 27; }

// Leaves out the browsers (8, 9), the two containers (20, 21), the LED, the toolbar, the single
// step sequencer, the pattern grid and the panel switcher, though addComponentById serves them
// elsewhere.
bool CanvasComponentAdder::isServedInTab (int id) noexcept
{
    return (id >= 1 && id <= 7) || (id >= 10 && id <= 19) || id == 26;
}

int CanvasComponentAdder::menuIdForPanelCode (int panelCode) noexcept
{
    // Panel codes 0-17 in order: knob, fader, button, drop-down, label, image, meter, VU meter,
    // analyzer, keyboard, drum pad, MIDI meter, step sequencer, arp builder, panel switcher, LED,
    // visual EQ, checkbox.
    static constexpr int menuIds[] = { 1, 2, 3, 5, 6, 17, 7, 11, 12, 13, 14, 15, 24, 26, 27, 22, 18, 4 };
    // The position in the table is the panel code, so code 5 gives 17, a static image. A negative
    // or too large code gives 0, which isServedMenuId turns down.
    return juce::isPositiveAndBelow (panelCode, (int) std::size (menuIds)) ? menuIds[panelCode] : 0;
}

// Maps a menu id to its add method and ignores an unknown one. The case numbers must stay in step
// with isServedMenuId, isServedInTab and the menuIds table.
void CanvasComponentAdder::addComponentById (int id, int x, int y)
{
    switch (id)
    {
        case 1:
            addKnob (x, y);
            break;
        case 2:
            addFader (x, y);
            break;
        case 3:
            addButton (x, y);
            break;
        case 4:
            addCheckbox (x, y);
            break;
        case 5:
            addDropDown (x, y);
            break;
        case 6:
            addLabel (x, y);
            break;
        case 7:
            addMeter (x, y);
            break;
        case 8:
            addExpansionBrowser (x, y);
            break;
        case 9:
            addPresetBrowser (x, y);
            break;
        case 10:
            addPresetNavigator (x, y);
            break;
        case 11:
            addVUMeter (x, y);
            break;
        case 12:
            addAnalyzer (x, y);
            break;
        case 13:
            addKeyboard (x, y);
            break;
        case 14:
            addDrumPad (x, y);
            break;
        case 15:
            addMidiMeter (x, y);
            break;
        case 16:
            addVendorButton (x, y);
            break;
        case 17:
            addStaticImage (x, y);
            break;
        case 18:
            addVisualEQ (x, y);
            break;
        case 19:
            addGranularVisual (x, y);
            break;
        case 20:
            addTabbedContainer (x, y);
            break;
        case 21:
            addPanelContainer (x, y);
            break;
        case 22:
            addLed (x, y);
            break;
        case 23:
            addPluginToolbar (x, y);
            break;
        case 24:
            addStepSequencer (x, y);
            break;
        case 25:
            addPatternGrid (x, y);
            break;
        case 26:
            addArpStepBuilder (x, y);
            break;
        case 27:
            addPanelSwitcher (x, y);
            break;
        default:
            break;
    }
}

void CanvasComponentAdder::addComponentToPanel (const juce::String& panelId, int panelCode, int x, int y)
{
    const auto menuId = menuIdForPanelCode (panelCode);
    auto& gui = canvas.getGuiNode();

    // Checked before the transaction is opened, so that a refused code starts no empty undo step.
    if (! isServedMenuId (menuId) || ! gui.isValid())
        return;

    // Must be read before the add: children from this index on are taken as the new ones and get
    // the panel tag.
    const auto before = gui.getNumChildren();

    // One step: the appended nodes and their panel tags are undone together.
    beginUndoTransaction ("Add to Panel");
    {
        // Restores the old value when the scope ends, so the next ordinary add opens its own step
        // again.
        const juce::ScopedValueSetter<bool> joining (insideContainerAdd, true);
        addComponentById (menuId, x, y);
    }

    tagAppendedComponents (before, IDs::parentPanelId, panelId);

    // Follows the tagging, so that visibility is worked out with the new nodes already assigned to
    // their panel.
    canvas.updateComponentVisibility();
    renumberAndLayOut();
}

// Adds a control to the tab at a zero-based position in the container with this component index.
// If the container or the tab cannot be found, nothing changes.
void CanvasComponentAdder::addComponentToTab (int containerCompIndex, int tabIndex, int menuId)
{
    auto& gui = canvas.getGuiNode();

    // A node without a compIndex reads as 0, so indices below 1 are refused rather than matched to
    // such a container.
    if (containerCompIndex <= 0 || ! gui.isValid())
        return;

    juce::ValueTree container;

    // The canvas reads the older spelling too, and its design asks for adds like any other.
    for (const auto& child : gui)
        if (GUIView::isTabbedContainerNode (child) && (int) child[IDs::compIndex] == containerCompIndex)
        {
            container = child;
            break;
        }

    // If no container matched, the tree is invalid and so is the child taken from it, so the next
    // test covers both cases.
    const auto tabs = container.getChildWithName (IDs::TABS);

    if (! tabs.isValid() || ! juce::isPositiveAndBelow (tabIndex, tabs.getNumChildren()))
        return;

    const auto tabId = tabs.getChild (tabIndex)[IDs::tabId].toString();
    // Places the control inside the container, 20 pixels in and 50 down: a container at (100, 80)
    // gives (120, 130).
    const juce::Point<int> addPoint ((int) container[IDs::x] + 20, (int) container[IDs::y] + 50);
    // Happens before the menu id is checked, so the canvas remembers this point even for an id
    // that is then turned down here.
    canvas.setLastMousePosition (addPoint);

    if (! isServedInTab (menuId))
        return;

    const auto before = gui.getNumChildren();

    // One step: the appended nodes and their tab tags are undone together.
    beginUndoTransaction ("Add to Tab");
    {
        const juce::ScopedValueSetter<bool> joining (insideContainerAdd, true);
        addComponentById (menuId, addPoint.x, addPoint.y);
    }

    // The inner add has already renumbered and laid out, so only visibility remains, and only if
    // something was tagged.
    if (tagAppendedComponents (before, IDs::parentTabId, tabId) > 0)
        canvas.updateComponentVisibility();
}

// Tells the canvas's optional listener that a control for this link now exists. Empty ids and
// "drum:" lanes, in upper or lower case, are dropped without a call.
void CanvasComponentAdder::announceLinkTarget (const juce::String& linkID)
{
    if (linkID.isEmpty() || linkID.startsWithIgnoreCase ("drum:"))
        return;

    if (canvas.onLinkTargetAnnounced)
        canvas.onLinkTargetAnnounced (linkID);
}
