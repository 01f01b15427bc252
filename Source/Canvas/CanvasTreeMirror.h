#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

class GUIView;

/**
    The canvas following its tree: loading every design, numbering the components, the tree
    listener (new and removed nodes with their emptied layers and unused images, property
    reactions, group and panel moves, locked layers, value callbacks), the hue/saturation copy
    and painting the canvas into an image.
*/
class CanvasTreeMirror
{
public:
    /** One snap guide, drawn over the designs. */
    struct SnapGuide
    {
        bool horizontal = false;
        float position = 0.0f, start = 0.0f, end = 0.0f;
    };

    explicit CanvasTreeMirror (GUIView& canvas);
    ~CanvasTreeMirror();

    /** Builds the design of every child of the GUI node, then applies visibility, loads the
        background and lays the designs out. With useImageList the background and the designs
        that show images take them from the GUI node's IMAGES. */
    void loadAllComponents (bool useImageList = false);

    /** Numbers the components 1..n in child order (without undo); the selection and
        selectedComp follow their nodes, then the stacking is applied again. */
    void refreshComponentOrder();

    /** Paints the whole canvas into an image and recolours it by the GUI node's hue,
        saturation and lightness (or releases the image while that is off). */
    void renderAdjustedBackground();

    /** Paints the canvas with all its designs into the image, from its top-left corner. */
    void paintIntoImage (juce::Image& image);

    /** Points every reference to the old asset name at the new image file, as one undo step
        ("Global Asset Replacement: " + old name); nothing when either is empty. */
    void replaceAssetGlobally (const juce::String& oldName, const juce::String& newPath);

    /** Lets the first pattern grid (step sequencer) design of that compIndex re-read its node. */
    void refreshPatternGridDesign (int compIndex);
    void refreshStepSequencerDesign (int compIndex);

    /** Writes each step sequencer design's list position into its node (without undo). */
    void renumberStepSequencerIndices();

    /** Removes the layer of a removed component when no component uses it any more. */
    void removeLayerIfEmpty (const juce::ValueTree& removedNode);

    /** Removes the IMAGES entries of a removed component that no remaining design of the kinds
        sharing them uses. Through the undo manager, in the removal's own step, so undoing the
        removal brings them back; nothing is purged while an undo or redo runs. */
    void purgeUnusedImages (const juce::ValueTree& removedNode);

    // The canvas's tree listener and timer.
    void propertyChanged (juce::ValueTree& tree, const juce::Identifier& property);
    void childAdded (juce::ValueTree& parent, juce::ValueTree& child);
    void childRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index);
    void timerTick();

    /** While it lives, x / y writes of selected components do not move the rest of the
        selection (a nudge or a paste moves every component itself). */
    struct GroupMoveSuspender
    {
        explicit GroupMoveSuspender (CanvasTreeMirror& m)
            : mirror (m)
            , previous (m.propagating)
        {
            mirror.propagating = true;
        }
        ~GroupMoveSuspender() { mirror.propagating = previous; }
        CanvasTreeMirror& mirror;
        bool previous;
    };

    /** While one lives, the visibility passes that tree changes ask for wait for its end, where
        one pass runs if any was asked for (a repair writes every layer's opacity). */
    struct VisibilityPassBatch
    {
        explicit VisibilityPassBatch (CanvasTreeMirror& m);
        ~VisibilityPassBatch();
        CanvasTreeMirror& mirror;
    };

    std::vector<SnapGuide> snapGuides;

    void markAdjustedBackgroundDirty() noexcept { adjustedBackgroundDirty = true; }
    bool isAdjustedBackgroundDirty() const noexcept { return adjustedBackgroundDirty; }
    const juce::Image& getAdjustedBackground() const noexcept { return adjustedBackground; }
    bool isRenderingAdjustedBackground() const noexcept { return renderingAdjustedBackground; }
    /** True while loadAllComponents builds every design. */
    bool isLoadingAll() const noexcept { return loadingAll; }

private:
    void renumberComponents();
    void followPositionChange (juce::ValueTree& node);
    bool revertLockedMove (juce::ValueTree& node);
    juce::Point<int> trackPanelPosition (const juce::ValueTree& panel);
    void fireValueCallbacks (const juce::ValueTree& node);

    GUIView& canvas;

    juce::Image adjustedBackground;
    std::atomic<bool> adjustedBackgroundDirty{ false };
    bool renderingAdjustedBackground = false;

    // True while loadAllComponents builds every design: the per-design refreshes wait for its end.
    bool loadingAll = false;

    // Tree-listener bookkeeping: group moves and locked layers.
    bool propagating = false;
    bool revertingLockedMove = false;
    std::map<int, juce::Point<int>> lastKnownPositions;
    std::map<juce::String, juce::Point<int>> panelPositions; // by panelId
    int visibilityBatchDepth = 0;
    bool visibilityPassPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasTreeMirror)
};
