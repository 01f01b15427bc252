#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GUIView;

/**
    The canvas's own mouse, keys and painting: the rubber band, moving the selection, panning,
    the "Add Components" menu, nudges and letter shortcuts, background, grid, outlines and
    snap guides.
*/
class CanvasInteraction
{
public:
    explicit CanvasInteraction (GUIView& canvas);

    /** A press on the empty canvas: panning, moving the selection, the menus or a rubber band. */
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    /** The designer's canvas keys; false for a key the canvas does not use. */
    bool keyPressed (const juce::KeyPress&);
    bool keyStateChanged (bool isKeyDown);
    /** Background, background image and grid (or the hue-adjusted picture of all that). */
    void paint (juce::Graphics&);
    /** Rubber band, selection outlines and snap guides. */
    void paintOverChildren (juce::Graphics&);

    /** Carries out a result of the "Add Components" menu; 0 does nothing. */
    void handleAddMenuResult (int result);

    /** The "Add Components" menu, built once. */
    const juce::PopupMenu& getAddMenu() const noexcept { return addMenu; }

    juce::Rectangle<int> getRubberBand() const noexcept { return rubberBand; }
    bool isRubberBandActive() const noexcept { return rubberBandActive; }
    bool isMoving() const noexcept { return moving; }
    bool isPanning() const noexcept { return panning; }
    bool isSpaceHeld() const noexcept { return spaceHeld; }

private:
    bool nudge (int dx, int dy);
    void showAddMenu (juce::Point<int> screenPosition);
    void selectInsideRubberBand();
    /** The union of the selected components' bounds; empty when none has a size. */
    juce::Rectangle<int> getSelectionBounds() const;

    GUIView& canvas;
    juce::PopupMenu addMenu;

    juce::Rectangle<int> rubberBand;
    bool rubberBandActive = false;
    juce::Point<int> rubberBandStart;

    bool moving = false;
    int anchorCompIndex = 0;
    juce::Point<int> moveMouseStart, anchorStart;

    bool panning = false, spaceHeld = false;
    juce::Point<int> panScreenStart, panCanvasStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CanvasInteraction)
};
