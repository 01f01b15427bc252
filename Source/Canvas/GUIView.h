#pragma once

#include "Canvas/CanvasComponentAdder.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/CanvasDrops.h"
#include "Canvas/CanvasEditing.h"
#include "Canvas/CanvasInteraction.h"
#include "Canvas/CanvasLayers.h"
#include "Canvas/CanvasModes.h"
#include "Canvas/CanvasSelection.h"
#include "Canvas/CanvasTreeMirror.h"
#include "Canvas/CanvasVisibility.h"

#include <GUI/DesignCanvas.h>
#include <GUI/KButtonDesign.h>
#include <GUI/KDropDownDesign.h>
#include <GUI/KDrumPadDesign.h>
#include <GUI/KFaderDesign.h>
#include <GUI/KKeyboardDesign.h>
#include <GUI/KKnobDesign.h>
#include <GUI/KLabelDesign.h>
#include <GUI/KLedDesign.h>
#include <GUI/KMeterDesign.h>
#include <GUI/KMidiMeterDesign.h>
#include <GUI/KPanelContainerDesign.h>
#include <GUI/KPatternGridDesign.h>
#include <GUI/KSpectrumAnalyzerDesign.h>
#include <GUI/KStaticImageDesign.h>
#include <GUI/KStepSequencerDesign.h>
#include <GUI/KTabbedContainerDesign.h>
#include <GUI/KVUMeterDesign.h>
#include <GUI/KVendorButtonDesign.h>

#include "Expansions/KExpansionBrowserDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EffectsProcessor;
class PresetParameters;

/**
    The GUI designer's canvas: one design per component node of the project's GUI tree, which
    stays the master copy. Every edit made here is a tree edit; the designs follow the tree.

    A thin face: the designs and their loaders, the layers, the adds, the edits, the mouse and
    keys, the drops, the tree mirror, the selection, the visibility and the layout and modes each
    live in a collaborator that owns its state. The face keeps what they share: the trees, the
    mode flags and the callbacks.
*/
class GUIView : public juce::Component,
                public juce::Timer,
                public juce::ValueTree::Listener,
                public juce::DragAndDropTarget,
                public KKnobDesign::Listener,
                public KFaderDesign::Listener,
                public KButtonDesign::Listener,
                public KDropDownDesign::Listener,
                public KLabelDesign::Listener,
                public KMeterDesign::Listener,
                public KExpansionBrowserDesign::Listener,
                public KVUMeterDesign::Listener,
                public KSpectrumAnalyzerDesign::Listener,
                public KKeyboardDesign::Listener,
                public KDrumPadDesign::Listener,
                public KMidiMeterDesign::Listener,
                public KVendorButtonDesign::Listener,
                public KStaticImageDesign::Listener,
                public VisualEQDesign::Listener,
                public KGranularVisualDesign::Listener,
                public KTabbedContainerDesign::Listener,
                public KPanelContainerDesign::Listener,
                public KLedDesign::Listener,
                public KStepSequencerDesign::Listener,
                public KPatternGridDesign::Listener,
                public DesignCanvas
{
public:
    /** The project root (KAVRINO_STATE) and the program's keyboard state, which the keyboard,
        drum pad and MIDI meter designs play into; neither is owned. With restoreImages the
        designs and the background show the images stored in the GUI node's IMAGES (a project
        just loaded, whose image files may be gone). */
    GUIView (juce::ValueTree projectRoot, juce::MidiKeyboardState* keyboardState, bool restoreImages = false);
    ~GUIView() override;

    //==============================================================================
    // Callbacks, set by the program; each is checked for emptiness before a call.
    std::function<void (const juce::String& linkID, int compIndex)> onComponentSelected;
    std::function<void (const juce::String& linkID, float value)> onParameterToggled;
    std::function<void (const juce::String& linkID, float value)> onKnobValueChanged;
    std::function<void (const juce::String& linkID, float value)> onFaderValueChanged;
    std::function<float (const juce::String& name)> meterLevelProvider;
    std::function<float (const juce::String& linkID, float fallback)> linkValueReader;
    std::function<void (const juce::File&)> onFXPresetFileChosen;
    std::function<void (const juce::File&)> onPresetFileChosen;
    std::function<void (int presetIndex)> onPresetSelected;
    std::function<int()> currentStepProvider;
    std::function<void (const juce::String& linkID)> onLinkTargetAnnounced;
    std::function<void (bool play)> onDrumTransport;
    std::function<void (int pad)> onDrumPadSampleRequested;
    std::function<void (int compIndex, int lane, const juce::File&)> onPatternGridFileDropped;
    std::function<void (int)> onPatternGridEvent; // left empty by the program
    std::function<void()> onPatternGridCreated;
    std::function<void (int compIndex, int lane)> onPatternGridEdited;
    /** The engine's effects, which the visual EQ displays show; nullptr without an engine. */
    std::function<EffectsProcessor*()> effectsSource;
    /** The engine's selected preset, which entering test mode follows; nullptr without one. */
    std::function<PresetParameters*()> selectedPresetProvider;
    /** Switches the engine (0 Sampler, 1 Synth, 2 Hybrid) when test mode follows the preset. */
    std::function<void (int mode)> onEngineModeRequested;

    //==============================================================================
    // What the collaborators share.
    juce::ValueTree& getProjectTree() noexcept { return projectTree; }
    juce::ValueTree& getGuiNode() noexcept { return guiNode; }
    const juce::ValueTree& getGuiNode() const noexcept { return guiNode; }
    juce::ValueTree& getImagesNode() noexcept { return imagesNode; }
    juce::MidiKeyboardState* getMidiKeyboardState() const noexcept { return midiKeyboardState; }

    bool isPreviewMode() const noexcept { return previewMode; }
    bool isTestMode() const noexcept { return testMode; }
    bool isEditingAllowed() const noexcept { return editingAllowed; }
    /** Written by the designer while it forces live operation. */
    void setEditingAllowed (bool allowed) noexcept { editingAllowed = allowed; }
    /** Linked designs draw their connection outline while this is on (the default); repaints. */
    void setShowConnectedOutlines (bool shouldShow);

    /** The selection in selection order; it may hold stale or repeated entries (readers clean it). */
    juce::Array<int>& getSelection() noexcept { return selector.getSelection(); }
    const juce::Array<int>& getSelection() const noexcept { return selector.getSelection(); }

    juce::Point<int> getLastMousePosition() const noexcept { return lastMousePosition; }
    void setLastMousePosition (juce::Point<int> p) noexcept { lastMousePosition = p; }

    CanvasDesigns& getDesigns() noexcept { return designs; }
    const CanvasDesigns& getDesigns() const noexcept { return designs; }
    CanvasLayers& getLayers() noexcept { return layers; }
    CanvasComponentAdder& getAdder() noexcept { return adder; }
    CanvasEditing& getEditing() noexcept { return editing; }
    CanvasInteraction& getInteraction() noexcept { return interaction; }
    CanvasTreeMirror& getMirror() noexcept { return mirror; }
    CanvasModes& getModes() noexcept { return modes; }
    CanvasSelection& getSelector() noexcept { return selector; }
    CanvasVisibility& getVisibility() noexcept { return visibility; }

    //==============================================================================
    // Node tests shared by the canvas's parts.
    bool isComponentSelected (int compIndex) const override;
    static bool isComponentNode (const juce::ValueTree& node);
    /** True for a name the user chose (not empty and not a kind's default name). */
    static bool isGenericComponentName (const juce::String& name);
    static bool isPatternGridPad (const juce::ValueTree& grid, const juce::ValueTree& pad);
    /** A panel container or a tabbed container node, in either spelling the canvas reads
        ("PanelContainer" / "PANELCONTAINER", TABBEDCONTAINER / "TabbedContainer"). */
    static bool isPanelContainerNode (const juce::ValueTree& node);
    static bool isTabbedContainerNode (const juce::ValueTree& node);
    juce::ValueTree findComponentNode (int compIndex) const;
    void ensureLayersNode();

    //==============================================================================
    // The tree mirror (CanvasTreeMirror).
    void loadAllComponents (bool useImageList = false);
    void refreshComponentOrder();
    void renderAdjustedBackground();
    /** Paints the canvas with all its designs into the image (the export's screenshot). */
    void paintIntoImage (juce::Image& image);
    void refreshPatternGridDesign (int compIndex);
    void refreshStepSequencerDesign (int compIndex);
    void renumberStepSequencerIndices();
    void removeLayerIfEmpty (const juce::ValueTree& removedNode);
    void purgeUnusedImages (const juce::ValueTree& removedNode);
    void syncLayerName (const juce::ValueTree& componentNode);
    void markAdjustedBackgroundDirty() noexcept;
    const juce::Image& getAdjustedBackground() const noexcept;
    bool isRenderingAdjustedBackground() const noexcept;

    //==============================================================================
    // Layout, modes and background (CanvasModes); resized is the layout pass.
    /** Stores the flag, then sets every design's preview behaviour. */
    void setPreviewMode (bool shouldBePreview);
    /** Stores the flag, then sets the designs test mode touches; entering it makes the engine
        follow the selected preset. */
    void setTestMode (bool shouldBeTest);
    void loadBackgroundImage();
    const juce::Image& getBackgroundImage() const noexcept;
    /** Tab traversal in compIndex order; false when there is no component. */
    bool selectNextComponent (bool forward);
    /** Points the node's (and its descendants') references to the old asset name at the new file. */
    void replaceAssetReferences (juce::ValueTree node, const juce::String& oldName,
                                 const juce::String& newPath);
    // Selection, links, the selection menu and grid snapping (CanvasSelection).
    void selectComponent (int compIndex, bool addToSelection) override;
    void selectAllComponents();
    void setComponentLinkID (int compIndex, const juce::String& linkID);
    bool applyPendingShortcutLink (int compIndex) override;
    bool applyPendingLaneLink (int gridCompIndex, int lane, int step) override;
    bool applyPendingStepLink (int sequencerCompIndex, int step) override;
    void showSelectionContextMenu (juce::Point<int> screenPosition) override;
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& gui,
                                           bool isMove) override;
    // Visibility (CanvasVisibility).
    void updateComponentVisibility();
    void setBrowserVisible (const juce::String& mode, bool visible);
    void setPanelShown (const juce::String& panelId, bool shown);
    /** The panelId of the panel whose panelId, else whose title, is the key; empty for none. */
    juce::String resolvePanelId (const juce::String& key) const;

    //==============================================================================
    // Loaders (CanvasDesigns): one per kind; each checks whether the node has its design.
    void loadKnob (juce::ValueTree& node, bool useImageList = false);
    void loadFader (juce::ValueTree& node, bool useImageList = false);
    void loadButton (juce::ValueTree& node, bool useImageList = false);
    void loadDropDown (juce::ValueTree& node);
    void loadLabel (juce::ValueTree& node);
    void loadMeter (juce::ValueTree& node, bool useImageList = false);
    void loadAssetBrowser (juce::ValueTree& node);
    void loadVUMeter (juce::ValueTree& node, bool useImageList = false);
    void loadAnalyzer (juce::ValueTree& node);
    void loadKeyboard (juce::ValueTree& node);
    void loadDrumPad (juce::ValueTree& node, bool useImageList = false);
    void loadMidiMeter (juce::ValueTree& node, bool useImageList = false);
    void loadVendorButton (juce::ValueTree& node);
    void loadStaticImage (juce::ValueTree& node, bool useImageList = false);
    void loadVisualEQ (juce::ValueTree& node);
    void loadGranularVisual (juce::ValueTree& node);
    void loadTabbedContainer (juce::ValueTree& node);
    void loadPanelContainer (juce::ValueTree& node);
    void loadPluginToolbar (juce::ValueTree& node);
    void loadLed (juce::ValueTree& node);
    void loadStepSequencer (juce::ValueTree& node);
    void loadPatternGrid (juce::ValueTree& node);
    void loadPanelSwitcher (juce::ValueTree& node);

    //==============================================================================
    // Adds (CanvasComponentAdder): the wanted top-left point, fitted into the canvas.
    void addKnob (int x, int y);
    void addFader (int x, int y);
    void addButton (int x, int y);
    void addCheckbox (int x, int y);
    void addDropDown (int x, int y);
    void addLabel (int x, int y);
    void addMeter (int x, int y);
    void addExpansionBrowser (int x, int y);
    void addPresetBrowser (int x, int y);
    void addPresetNavigator (int x, int y);
    void addVUMeter (int x, int y);
    void addAnalyzer (int x, int y);
    void addKeyboard (int x, int y);
    void addDrumPad (int x, int y);
    void addMidiMeter (int x, int y);
    void addVendorButton (int x, int y);
    void addStaticImage (int x, int y);
    void addVisualEQ (int x, int y);
    void addGranularVisual (int x, int y);
    void addTabbedContainer (int x, int y);
    void addPanelContainer (int x, int y) override;
    void addLed (int x, int y);
    void addPluginToolbar (int x, int y);
    void addStepSequencer (int x, int y);
    void addPatternGrid (int x, int y);
    void addArpStepBuilder (int x, int y);
    void addPanelSwitcher (int x, int y);
    /** The add of the "Add Components" menu id (1-27); other ids add nothing. */
    void addComponentById (int id, int x, int y);
    void addComponentToPanel (const juce::String& panelId, int panelCode, int x, int y) override;
    void addComponentToTab (int containerCompIndex, int tabIndex, int menuId) override;
    void announceLinkTarget (const juce::String& linkID) override;

    //==============================================================================
    // Deleting, duplicating and copying (CanvasEditing).
    void deleteComponent (int compIndex, const juce::String& transactionName) override;
    void deleteSelectedComponents();
    void duplicateComponent (int compIndex);
    void duplicateSelection();
    void copySelectionToClipboard();
    /** x = y = -1: no position given, the paste picks its place. */
    void pasteComponents (int x, int y);
    /** Adds a dropped template's components with their top-left at the position. */
    void pasteTemplate (const juce::ValueTree& templateTree, juce::Point<int> position);
    void bringComponentToFront (int compIndex) override;
    void sendComponentToBack (int compIndex) override;
    void clearCanvas();
    void clearSelection();
    juce::Array<int> getSelectedComponentNodes() const;
    void moveTabChildrenWithContainer (int compIndex, juce::Point<int> offset);
    void onDesignButtonToggled (int compIndex, bool on);
    void onDesignLabelClicked (int compIndex, bool state);
    float getMeterLevel (const juce::String& linkID) const override;
    const juce::ValueTree& getClipboard() const noexcept;

    //==============================================================================
    // Templates (TemplateWriter).
    /** Asks for a name and saves the selection as a GUI template with its preview. */
    void saveSelectionAsTemplate();

    //==============================================================================
    // Layers (CanvasLayers).
    juce::String addLayer (const juce::String& name);
    void addEmptyLayer (const juce::String& name);
    void addEmptyLayerGroup (const juce::String& name);
    void groupLayers (const juce::Array<int>& flatIndices);
    void groupSelectionLayers();
    void moveSelectionLayersIntoGroup (const juce::String& groupId);
    void moveLayerIntoGroup (int flatIndex, const juce::String& groupId);
    /** Each side is the group of the id when the id is not empty, else the layer at the index. */
    void moveLayerItem (int sourceIndex, const juce::String& sourceGroupId, int targetIndex,
                        const juce::String& targetGroupId);
    void deleteLayer (int flatIndex);
    void deleteLayerGroup (const juce::String& groupId);
    void duplicateLayerComponents (int flatIndex);
    void moveComponentToLayer (int compIndex, int flatIndex) override;
    void groupComponentLayerByName (const juce::ValueTree& componentNode);
    int getActiveLayerIndex() const;
    int countLayers() const override;
    juce::String getLayerName (int flatIndex) const override;
    juce::String getLayerId (int flatIndex) const;
    int getLayerIndexOfComponent (int compIndex) const;
    bool isLayerEmpty (const juce::String& layerId) const;
    void repairLayerSystem();
    void renameLayer (int flatIndex, const juce::String& name);
    void setLayerVisible (int flatIndex, bool visible);
    void setLayerLocked (int flatIndex, bool locked);
    void setLayerOpacity (int flatIndex, float opacity);
    void setLayerGroupVisible (const juce::String& groupId, bool visible);
    void setLayerGroupLocked (const juce::String& groupId, bool locked);
    void setLayerGroupOpacity (const juce::String& groupId, float opacity);
    void setLayerGroupExpanded (const juce::String& groupId, bool expanded);
    void setActiveLayerIndex (int index);
    void selectLayerContents (int flatIndex);
    void moveLayerAndRefresh (int from, int to);
    /** Moves the layer at flat position from to flat position to (the LAYERS node or the GUI
        node); false when either is negative or from names no layer. */
    bool moveLayerInOrder (juce::ValueTree layersNode, int from, int to);

    //==============================================================================
    // DesignCanvas, as far as this issue serves it.
    int getNumSelectedComponents() const override;
    void replaceAssetGlobally (const juce::String& assetName, const juce::File& file) override;
    bool isEditing() const override;
    bool showConnectedOutlines() const override;
    void showPanel (const juce::String& panelId, bool visible) override;
    std::function<void (const juce::File&)> getLoadFXPresetFileCallback() const override;
    std::function<void (int)> getPresetSelectedCallback() const override;
    std::function<int()> getCurrentStepProvider() const override;
    std::function<void (int, int)> getPatternGridEditedCallback() const override;

    //==============================================================================
    // juce::Component (CanvasInteraction; resized is the layout pass of CanvasModes).
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    /** Placed inside the program's window, the visual EQs take the engine's live EQ. */
    void parentHierarchyChanged() override;

    // juce::DragAndDropTarget (CanvasDrops): the browsers' drags.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // juce::ValueTree::Listener (CanvasTreeMirror).
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // juce::Timer (CanvasTreeMirror).
    void timerCallback() override;

    //==============================================================================
    // The design listeners.
    void duplicateKnob (int compIndex) override;
    void knobMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override;
    void duplicateFader (int compIndex) override;
    void faderMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override;
    void duplicateButton (int compIndex) override;
    void buttonToggled (int compIndex, bool isOn) override;
    void duplicateDropDown (int compIndex) override;
    void duplicateLabel (int compIndex) override;
    void labelToggled (int compIndex, bool newState) override;
    void duplicateMeter (int compIndex) override;
    void duplicateSpectrumAnalyzer (int compIndex) override;
    void duplicateKeyboard (int compIndex) override;
    void duplicateDrumPad (int compIndex) override;
    void duplicateMidiMeter (int compIndex) override;
    void duplicateStaticImage (int compIndex) override;
    void staticImageToggled (int compIndex, bool newState) override;
    void duplicateTabbedContainer (int compIndex) override;
    void tabbedContainerTabChanged (int tabbedContainerIndex, int tabIndex,
                                    const juce::String& tabId) override;
    void tabbedContainerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override;
    void duplicateGranularVisual (int compIndex) override;
    void duplicatePanelContainer (int compIndex) override;
    void panelContainerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) override;
    // Shared by the LED, VU meter, vendor button, step sequencer, pattern grid, browser and
    // visual EQ.
    void duplicateRequested (int compIndex) override;
    void componentDragged (int compIndex, juce::Point<int> delta, bool commandDown) override;
    void transportRequested (int compIndex, bool play) override;
    void drumSampleRequested (int compIndex, int drumPad) override;
    void laneSampleAssigned (int compIndex, int lane, const juce::File& file) override;

private:
    bool previewMode = false;
    bool testMode = false;
    bool editingAllowed = true;
    bool connectedOutlinesShown = true;

    juce::ValueTree projectTree;
    juce::ValueTree guiNode;
    juce::ValueTree imagesNode;

    juce::Point<int> lastMousePosition;
    juce::MidiKeyboardState* midiKeyboardState = nullptr;

    // Declared in the order in which they are built; destroyed in reverse, so the designs go
    // before the state the others keep about them.
    CanvasSelection selector;
    CanvasTreeMirror mirror;
    CanvasModes modes;
    CanvasLayers layers;
    CanvasVisibility visibility;
    CanvasEditing editing;
    CanvasInteraction interaction;
    CanvasComponentAdder adder;
    CanvasDrops drops;
    CanvasDesigns designs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIView)
};
