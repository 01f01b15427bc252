#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

class GUIView;

/**
    The canvas following its tree: loading every design, numbering the components, their
    visibility and stacking, the layout, the modes, the background, the selection, and the
    tree listener's group moves and locked layers. A later issue completes it.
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

    void loadAllComponents();
    void refreshComponentOrder();
    void updateComponentVisibility();
    void layoutDesigns();
    void loadBackgroundImage();
    void renderAdjustedBackground();
    void applyModes();
    void selectComponent (int compIndex, bool addToSelection);
    bool selectNextComponent (bool forward);
    void showSelectionContextMenu (juce::Point<int> screenPosition);
    void setBrowserVisible (const juce::String& mode, bool visible);
    void setPanelShown (const juce::String& panelId, bool shown);
    juce::Rectangle<int> snapBoundsToGrid (juce::Rectangle<int> bounds, const juce::ValueTree& gui,
                                           bool isMove);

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

    std::vector<SnapGuide> snapGuides;

    void markAdjustedBackgroundDirty() noexcept { adjustedBackgroundDirty = true; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    const juce::Image& getAdjustedBackground() const noexcept { return adjustedBackground; }
    bool isRenderingAdjustedBackground() const noexcept { return renderingAdjustedBackground; }

private:
    GUIView& canvas;

    juce::Image backgroundImage, adjustedBackground;
    std::atomic<bool> adjustedBackgroundDirty{ false };
    bool renderingAdjustedBackground = false;

    // Tree-listener bookkeeping: group moves and locked layers.
    bool propagating = false;
    std::map<int, juce::Point<int>> lastKnownPositions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasTreeMirror)
};
