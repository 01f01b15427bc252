#pragma once

#include "GUI/DesignWrapper.h"

/**
    The designer wrapper of a StepSequencer node: a row of steps, each holding a value
    from 0 to 1 in the node's step<i> properties, drawn in one of seven lane styles.

    A plain drag over the design draws step values, in the designer and in preview alike;
    an edge press resizes and a Shift-drag moves. While live, a timer follows the step the
    canvas's sequencer clock plays. The design draws with whatever look-and-feel its
    parents use.

    Message thread only.
*/
class KStepSequencerDesign : public DesignWrapper, private juce::Timer
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate". */
        virtual void duplicateRequested (int /*compIndex*/) {}

        /** A Shift-drag just moved the design by delta pixels. */
        virtual void componentDragged (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*commandDown*/) {}
    };

    /** The menu's result ids beyond duplicate (1) and remove (2): the lane styles and colours. */
    static constexpr int firstStyleResult = 3;
    static constexpr int firstColourResult = 10;

    static constexpr int timerPeriodMs = 30;
    static constexpr int gridRows = 24;

    /** The lane styles, in the order of their menu items. */
    static const juce::StringArray& getSequencerTypes();

    /** The lane colour names, in the order of their menu items. */
    static const juce::StringArray& getLaneColourNames();

    /** The drawing colour of a lane colour name; unknown names (and "Orange") give ffff9933. */
    static juce::Colour getLaneColour (const juce::String& name);

    /** Listens to the node and takes its bounds from it (400 x 100 when it has no size). */
    explicit KStepSequencerDesign (const juce::ValueTree& sequencerNode);
    ~KStepSequencerDesign() override;

    /** Live: the mouse still draws steps and the timer follows the clock; not live: the
        play step is cleared. */
    void setLiveMode (bool shouldBeLive) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Reloads the step values and repaints; the canvas calls it when it refreshes the design. */
    void refreshLabel();

    /** Each step's value from its step<i> property; a step without one keeps its value. */
    void loadStepsFromNode();

    /** Writes every step's value into step<i> through the undo manager. */
    void commitSteps();

    /** Sets the step under the pointer from the pointer's height (see the lane styles). */
    void setStepFromMouse (const juce::MouseEvent& e);

    /** Clamps the rectangle into the parent, snaps it to the designer grid and writes
        x, y, w, h through the undo manager; the node's change moves the design. */
    void commitBounds (juce::Rectangle<int> bounds);

    void handleMenuResult (int result) override;

    int getNumSteps() const noexcept { return numSteps; }
    float getStepValue (int step) const { return stepValues[step]; }
    const juce::String& getSequencerType() const noexcept { return sequencerType; }
    int getHoverStep() const noexcept { return hoverStep; }
    int getPlayStep() const noexcept { return playStep; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    void timerCallback() override;

    static Settings makeSettings();
    static juce::ValueTree findGuiNode (const juce::ValueTree& sequencerNode);

    void readLayoutFromNode();
    void setBoundsFromNode (int defaultWidth, int defaultHeight);
    int stepAt (float x, int divisor) const;
    bool isEdgeZone() const;
    void paintStep (juce::Graphics& g, int step, float left, float stepWidth, float height,
                    juce::Colour active, juce::Colour inactive);

    juce::ListenerList<Listener> listeners;
    int numSteps = 16;
    juce::Array<float> stepValues;
    juce::String sequencerType{ "Bar" };
    int hoverStep = -1;
    int playStep = -1;
    bool pressStartsGesture = false; // the next setStepFromMouse is the gesture's press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KStepSequencerDesign)
};
