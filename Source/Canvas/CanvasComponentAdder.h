#pragma once

#include <juce_data_structures/juce_data_structures.h>

class GUIView;

/**
    The canvas's adds: one per kind, the composite builders, and the adds into a panel
    container or a tab. Each builds its node complete, gives it a layer, appends it to the GUI
    node and loads its design.

    Undo: a single-node add appends without the undo manager (it is not undoable); the LED, the
    step sequencer, the tabbed container and every composite builder append through it inside a
    transaction of their own, so one undo takes the whole group back. An add into a panel or a tab is one
   transaction that holds the appended nodes and their parent tags together.
*/
class CanvasComponentAdder
{
public:
    explicit CanvasComponentAdder (GUIView& canvas);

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
    void addPanelContainer (int x, int y);
    void addLed (int x, int y);
    void addPluginToolbar (int x, int y);
    void addStepSequencer (int x, int y);
    void addPatternGrid (int x, int y);
    void addArpStepBuilder (int x, int y);
    void addPanelSwitcher (int x, int y);

    /** The add of the "Add Components" menu id (1-27, 19 included); other ids add nothing. */
    void addComponentById (int id, int x, int y);

    /** Runs the add of the panel code and tags every node it appended with the panel's id. */
    void addComponentToPanel (const juce::String& panelId, int panelCode, int x, int y);

    /** Runs the add of the menu id at the container's add point and tags every node it appended
        with the tab's id; the add point becomes the canvas's menu point. */
    void addComponentToTab (int containerCompIndex, int tabIndex, int menuId);

    /** Passes the link id to the canvas's onLinkTargetAnnounced, unless it is empty or a drum
        lane id ("drum:" in any case) or the callback is not installed. */
    void announceLinkTarget (const juce::String& linkID);

private:
    static bool isServedMenuId (int id) noexcept;
    static bool isServedInTab (int id) noexcept;
    static int menuIdForPanelCode (int panelCode) noexcept;

    /** Begins the named transaction, unless the add runs inside a container add, whose
        transaction it then joins. */
    void beginStep (const juce::String& transactionName);

    /** Where single-node adds record their appends: nowhere, except inside a container add. */
    juce::UndoManager* undoManagerForSingleAdds() const;

    /** Writes the layer id (when not empty), appends the node to the GUI node and loads its
        design. */
    void appendComponent (juce::ValueTree node, const juce::String& layerId, juce::UndoManager* undoManager);

    /** The common add sequence of a single-node kind: a layer of that name, the append, the
        design, then renumbering and layout. */
    void addSingleNode (juce::ValueTree node, const juce::String& layerName);

    void renumberAndLayOut();

    /** Writes the property, through the undo manager, on every component child of the GUI node
        from the child position on; returns how many nodes were tagged. */
    int tagAppendedComponents (int fromChild, const juce::Identifier& property, const juce::String& value);

    juce::ValueTree makeCheckboxNode (int x, int y) const;
    juce::ValueTree makeStepSequencerNode (int x, int y, int w, int h, const juce::String& linkID,
                                           const juce::String& sequencerType) const;
    juce::ValueTree makeCaptionNode (int x, int y, int w, const juce::String& text) const;

    GUIView& canvas;
    bool insideContainerAdd = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasComponentAdder)
};
