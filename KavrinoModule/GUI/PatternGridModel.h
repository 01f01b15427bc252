#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "Parameters/LinkIDs.h"

#include <vector>

/** The property names of a pattern grid's lanes and cells, made once for the grid's largest
    size (16 lanes of 64 steps) and on demand beyond it. */
struct PatternGridKeys
{
    static juce::Identifier step (int lane, int step);
    static juce::Identifier ratchet (int lane, int step);
    static juce::Identifier octave (int lane, int step);
    static juce::Identifier pitch (int lane, int step);

    static juce::Identifier label (int lane);
    static juce::Identifier linkID (int lane);
    static juce::Identifier colour (int lane);
    static juce::Identifier opacity (int lane);
    static juce::Identifier style (int lane);
    static juce::Identifier mode (int lane);
    static juce::Identifier samplePath (int lane);
    static juce::Identifier sampleName (int lane);
};

//==============================================================================
/**
    The lanes of a PatternGrid node as the pattern-grid design reads them, and the edits of
    lanes and cells that the design makes in the node, all without the undo manager.

    Every write goes to the node, whose listener (the design) rebuilds this model; the
    model itself never listens.
*/
class PatternGridModel
{
public:
    enum class LaneMode
    {
        step = 0,
        sample = 1,
        drum = 2
    };

    struct Lane
    {
        juce::String label;
        juce::String linkID;
        juce::Colour colour; ///< transparent until read
        float opacity = 0.95f;
        juce::String style;
        LaneMode mode = LaneMode::step;
        juce::String samplePath;
        juce::String sampleName;
        std::vector<float> steps;
        std::vector<int> ratchets; ///< the cells' ratchet counts, 1..4, kept for painting

        /** A sample or drum lane, or one linked to a drum pad. */
        bool isDrumLike() const;
    };

    static constexpr int maxSteps = maxLaneSteps;
    static constexpr int maxLanes = maxGridLanes;
    static constexpr int defaultSteps = 16;
    static constexpr int defaultLanes = 8;

    /** Finds the GUI node among the grid node's ancestors and reads the lanes. */
    explicit PatternGridModel (const juce::ValueTree& gridNode);

    /** Re-reads the step and lane counts and every lane from the node. */
    void rebuild();

    /** Re-reads only the lane count. */
    void readLaneCount();

    int getNumSteps() const noexcept { return numSteps; }
    int getNumLanes() const noexcept { return numLanes; }
    const Lane& getLane (int lane) const { return lanes[(size_t) lane]; }
    const std::vector<Lane>& getLanes() const noexcept { return lanes; }
    bool isValidLane (int lane) const noexcept { return lane >= 0 && lane < numLanes; }
    bool isValidCell (int lane, int step) const noexcept
    {
        return isValidLane (lane) && step >= 0 && step < numSteps;
    }

    /** The nearest GUI ancestor of the grid node; invalid when there is none. */
    const juce::ValueTree& getGuiNode() const noexcept { return guiNode; }

    /** numSteps of a grid node clamped to 1..64 (16 when absent). */
    static int readNumSteps (const juce::ValueTree& gridNode);

    /** numLanes of a grid node clamped to 1..16 (8 when absent). */
    static int readNumLanes (const juce::ValueTree& gridNode);

    /** The colour of a lane colour name (exact names), else the palette colour of the lane. */
    static juce::Colour colourForName (const juce::String& colourName, int laneIndex);

    /** The mode of a lane<i>_mode text (trimmed, any case); an unknown text gives drum for a
        lane linked to "drum:", else step. */
    static LaneMode modeFromText (const juce::String& modeText, const juce::String& linkID);

    /** The preset the grid's lanes mirror: the instrument's selected preset (findSelectedPresetNode)
        of the project root above the GUI node; invalid when any of them is missing. */
    static juce::ValueTree findSelectedPresetNode (const juce::ValueTree& guiNode);

    //==============================================================================
    /** Stores the value in the model and the cell's property. */
    void setStepValue (int lane, int step, float value);

    /** The cell's ratchet clamped to 1..4; 1 out of range. */
    int getRatchet (int lane, int step) const;

    /** Writes the count clamped to 1..4 into the cell. */
    void writeRatchet (int lane, int step, int count);

    /** Every value of the lane 0 and every ratchet 1, then the lane written back. */
    void clearLane (int lane);

    /** About 45 % of the lane's steps get a random value, the others 0; then written back. */
    void randomiseLane (int lane);

    /** The lane's label, link and step values written into the node; a lane whose label or
        link was absent gets its defaults written explicitly. */
    void writeLaneToNode (int lane);

    /** Every property of a lane copied onto another (an absent one written empty). */
    void copyLane (int fromLane, int toLane);

    /** Reads a linked lane's steps (and a drum lane's ratchets) back from the selected preset. */
    void importLaneFromTarget (int lane);

    /** Mirrors the lane in the selected preset; nothing without a GUI node or a preset. */
    void pushLane (int lane) const;

    /** The grid node. */
    juce::ValueTree& getNode() noexcept { return node; }

private:
    Lane readLane (int index) const;

    juce::ValueTree node;
    juce::ValueTree guiNode;
    int numSteps = defaultSteps;
    int numLanes = defaultLanes;
    std::vector<Lane> lanes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternGridModel)
};
