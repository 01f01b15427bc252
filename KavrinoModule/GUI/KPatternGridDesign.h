#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/PatternGridLayout.h"
#include "GUI/PatternGridModel.h"
#include "GUI/PatternGridPainter.h"

/**
    The designer object of a PatternGrid node: up to 16 lanes of up to 64 cells, each lane
    optionally linked to a step target of the selected preset ("arpPitch", "drum:3", ...),
    whose text property it imports and to which it pushes every edit.

    Unlike the other designs it stays interactive while live: cells toggle on a click,
    a double-click opens the cell editor, PLAY and STOP drive the drum sequencer and a
    playhead follows the playing step. In design mode a press paints cells, moves or
    resizes the grid; the node is written when the mouse is released.

    The lanes are read and edited by a PatternGridModel, laid out by a PatternGridLayout
    and drawn by the PatternGridPainter; this class handles the gestures, the menu, the
    file drops, the presets and the link targets.
*/
class KPatternGridDesign : public DesignWrapper, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    using Lane = PatternGridModel::Lane;
    using LaneMode = PatternGridModel::LaneMode;

    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate". */
        virtual void duplicateRequested (int /*compIndex*/) {}

        /** Part of the family's listener; the grid never calls it. */
        virtual void componentDragged (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*commandDown*/) {}

        /** PLAY (true) or STOP (false) was pressed. */
        virtual void transportRequested (int /*compIndex*/, bool /*play*/) {}

        /** "Load Sample for" was chosen on a lane linked to that drum pad. */
        virtual void drumSampleRequested (int /*compIndex*/, int /*drumPad*/) {}

        /** A sample file was assigned to the lane. */
        virtual void laneSampleAssigned (int /*compIndex*/, int /*lane*/, const juce::File& /*file*/) {}
    };

    /** The ids of the context menu. */
    enum MenuItem
    {
        duplicateItem = 1,
        removeItem = 2,
        clearAllLanesItem = 3,
        randomizeAllLanesItem = 4,
        steps8Item = 5,
        steps16Item = 6,
        steps32Item = 7,
        lanes4Item = 8,
        lanes8Item = 9,
        lanes12Item = 10,
        lanes16Item = 11,
        loadSampleItem = 200,
        clearLaneItem = 300,
        duplicateLaneItem = 301,
        removeLaneItem = 302,
        savePresetItem = 400,
        firstPresetItem = 500
    };

    static constexpr int timerIntervalMs = 30;

    /** Listens to the node, imports every linked lane, reads the lanes, takes its bounds from
        the node and starts its timer. */
    explicit KPatternGridDesign (const juce::ValueTree& gridNode);
    ~KPatternGridDesign() override;

    /** Stores the mode; the grid keeps taking clicks itself either way. */
    void setLiveMode (bool shouldBeLive) override;

    /** Re-reads the lane count (importing every linked lane) and the lanes. */
    void refreshLabel();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==============================================================================
    const PatternGridModel& getModel() const noexcept { return model; }
    int getNumSteps() const noexcept { return model.getNumSteps(); }
    int getNumLanes() const noexcept { return model.getNumLanes(); }
    const Lane& getLane (int lane) const { return model.getLane (lane); }
    PatternGridLayout getLayout() const;
    int getPlayheadStep() const noexcept { return playheadStep; }
    bool isTransportPlaying() const noexcept { return transportPlaying; }

    //==============================================================================
    // Cells and lanes; out-of-range lanes and steps are ignored. Writes go without undo.

    /** Stores the value clamped to 0..1, pushes the lane and tells the canvas. */
    void setCell (int lane, int step, float value);
    int getRatchet (int lane, int step) const;
    void setRatchet (int lane, int step, int count);

    /** Begins "Cycle Pattern Ratchet" and steps the ratchet 1, 2, 3, 4, 1. */
    void cycleRatchet (int lane, int step);

    /** Every value 0 and ratchet 1, the lane written back and, when asked, pushed. */
    void clearLane (int lane, bool push);

    /** Random values in about 45 % of every lane's steps, each lane written and pushed. */
    void randomizeAllLanes();

    void writeLaneToNode (int lane);
    void pushLane (int lane);
    void pushAllLanes();

    /** Copies the lane onto the next one (adding a lane after the last, up to 16). */
    void duplicateLane (int lane);

    /** Moves the lanes above it down by one and drops the last; the only lane is cleared. */
    void removeLane (int lane);

    //==============================================================================
    /** Gives the lane the sample and, when it is a step lane, makes it a sample lane. */
    void assignSampleToLane (int lane, const juce::File& file);

    /** Hands the audio files, sorted by name, to the sample and drum lanes in order. */
    void assignSortedSamples (const juce::Array<juce::File>& files);

    /** Stores the transport state and tells the listeners when it changes. */
    void setTransportPlaying (bool play);

    //==============================================================================
    /** Opens the modal cell editor and applies its values on OK. */
    void openCellEditor (int lane, int step);

    /** Saves the grid's settings and lanes as a preset in its node; a blank name saves nothing. */
    void savePreset (const juce::String& name);

    /** Loads the preset of that name (any case) and pushes every lane. */
    void loadPreset (const juce::String& name);

    /** The names of the saved presets, sorted ignoring case. */
    juce::StringArray getPresetNames() const;

    /** Asks for a name and saves a preset under it. */
    void promptToSavePreset();

    //==============================================================================
    /** Shows the context menu for the lane under the mouse. */
    void showContextMenu (const juce::MouseEvent& e);

    /** The context menu for the lane (-1 for none) and the saved presets. */
    juce::PopupMenu createGridMenu (int lane, const juce::StringArray& presetNames) const;

    /** Carries out a menu choice; the grid may be gone afterwards. */
    void handleGridMenuResult (int result, int lane, const juce::StringArray& presetNames);

    void handleMenuResult (int result) override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The playhead follows the canvas's playing step while live. */
    void timerCallback() override;

private:
    class EditBatch;

    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    void reloadLaneCount();
    void rebuildModel();
    void setBoundsFromNode();
    void commitBounds (juce::Rectangle<int> bounds);
    void writeSampleToLane (int lane, const juce::File& file);
    void updateFileHover (int x, int y);
    PatternGridPainter::View makeView() const;

    static bool isAudioFile (const juce::File& file);
    static Settings makeSettings();

    PatternGridModel model;
    juce::ListenerList<Listener> listeners;

    bool transportPlaying = false;
    int playheadStep = -1;
    int hoveredLane = -1, hoveredStep = -1;

    // The gesture under way.
    bool painting = false, moving = false, boundsChanging = false, resizing = false;
    int paintLane = -1, paintStep = -1;
    float paintValue = 0.0f;

    // Files dragged over the grid.
    bool filesHovering = false;
    int fileHoverLane = -1;
    bool bannerHovered = false;

    // Batched edits re-read the model once at their end; a preset load also imports nothing.
    bool modelRebuildDeferred = false;
    bool importsSuppressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPatternGridDesign)
};
