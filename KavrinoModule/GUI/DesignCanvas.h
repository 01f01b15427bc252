#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What a design wrapper asks of the design canvas it sits on.

    The canvas is a juce::Component that also implements this interface; a wrapper
    finds it with findParentComponentOfClass<DesignCanvas>().
*/
class DesignCanvas
{
public:
    virtual ~DesignCanvas() = default;

    /** Selects the component (adding it to the selection when asked), writes
        selectedComp on the GUI node and tells the designer. */
    virtual void selectComponent (int compIndex, bool addToSelection) = 0;

    /** Links the component to the pending shortcut link, if there is one and the
        component can take it; true when it did. */
    virtual bool applyPendingShortcutLink (int compIndex) = 0;

    /** Shows the menu of actions for the current selection at the screen position. */
    virtual void showSelectionContextMenu (juce::Point<int> screenPosition) = 0;

    /** The number of selected components. */
    virtual int getNumSelectedComponents() const = 0;

    /** True when the selection holds the component. */
    virtual bool isComponentSelected (int compIndex) const = 0;

    /** The number of designer layers. */
    virtual int countLayers() const = 0;

    /** The name of designer layer i. */
    virtual juce::String getLayerName (int layerIndex) const = 0;

    /** Puts the component on the designer layer, through the undo manager. */
    virtual void moveComponentToLayer (int compIndex, int layerIndex) = 0;

    /** Points every component that uses the named asset at the file. */
    virtual void replaceAssetGlobally (const juce::String& assetName, const juce::File& file) = 0;

    /** The rectangle snapped to the designer grid, or unchanged when snapping is off. */
    virtual juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds,
                                                   const juce::ValueTree& guiNode, bool isMove) = 0;

    /** Removes the component as one undo step of the given name. */
    virtual void deleteComponent (int compIndex, const juce::String& undoName) = 0;

    /** False while the designer forces live operation. */
    virtual bool isEditing() const = 0;

    /** True while linked controls draw their connection outline. */
    virtual bool showConnectedOutlines() const = 0;

    /** The meter level of the link id, -60 when no level source is installed. */
    virtual float getMeterLevel (const juce::String& linkID) const = 0;

    /** Shows or hides a panel container: the reference is its panelId, or else its title (the
        panel switcher lists either). */
    virtual void showPanel (const juce::String& /*panelId*/, bool /*visible*/) {}

    /** The wired callback that loads an FX preset file into the selected preset; empty when unset. */
    virtual std::function<void (const juce::File&)> getLoadFXPresetFileCallback() const { return {}; }

    /** The wired callback that selects the instrument's preset by index; empty when unset. */
    virtual std::function<void (int)> getPresetSelectedCallback() const { return {}; }

    //==============================================================================
    // Panel containers: their place in the stacking order.

    /** Moves the component's layer to the front of the stacking order. */
    virtual void bringComponentToFront (int /*compIndex*/) {}

    /** Moves the component's layer to the back of the stacking order. */
    virtual void sendComponentToBack (int /*compIndex*/) {}

    //==============================================================================
    // Sequencer designs (step sequencer, pattern grid): links, the playing step and cell edits.

    /** Links the selected control to the sequencer's step, or keeps the step link pending;
        true when the press was taken for the link. */
    virtual bool applyPendingStepLink (int /*compIndex*/, int /*step*/) { return false; }

    /** Links the selected control to the "patternLane:" id of the grid's lane (step -1) or
        cell, or keeps that id as the pending link; true when the request was taken. */
    virtual bool applyPendingLaneLink (int /*compIndex*/, int /*lane*/, int /*step*/) { return false; }

    /** Hands a design's new link id to the designer's link listener ("drum:" ids excepted). */
    virtual void announceLinkTarget (const juce::String& /*linkID*/) {}

    /** The wired currentStepProvider: the step the drum sequencer plays, -1 while it is
        stopped; empty when unset. */
    virtual std::function<int()> getCurrentStepProvider() const { return {}; }

    /** The wired onPatternGridEdited callback, called with the grid's compIndex and the lane
        after a cell value changed; empty when unset. */
    virtual std::function<void (int, int)> getPatternGridEditedCallback() const { return {}; }

    //==============================================================================
    // Panel switchers and the Containers tab.

    /** Appends a new panel container node at the position and loads its design. */
    virtual void addPanelContainer (int /*x*/, int /*y*/) {}
};
