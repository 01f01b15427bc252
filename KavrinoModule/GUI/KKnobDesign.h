#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KKnob.h"

#include <functional>

/**
    The designer wrapper of a KNOB node. It builds its inner KKnob from the node (rebuilt
    whenever one of the knob's properties changes), writes the knob's value into the node
    while the knob is linked, and adds the knob's own menu entries.

    Message thread only.
*/
class KKnobDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the knob. */
        virtual void duplicateKnob (int compIndex) = 0;

        /** The knob was moved by dragging, by this event's translation. */
        virtual void knobMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) = 0;
    };

    /** Listens to the node; builds no knob: the canvas calls updateKnob() after. */
    explicit KKnobDesign (const juce::ValueTree& knobNode);
    ~KKnobDesign() override;

    /** Rebuilds the inner knob from the node. */
    void updateKnob();

    /** Puts the value, clamped to the knob's range, into the knob without notification. */
    void setSliderValue (float value);

    juce::String getStripImageName() const;

    /** Writes knobIndex without undo. */
    void setKnobIndex (int index);

    /** Removes the component: on the next turn of the message loop through the canvas, when
        there is one; at once otherwise. */
    void removeKnob();

    /** Asks for a new strip file: a named asset is replaced everywhere through the canvas;
        the default or no name gives this knob the file. */
    void replaceImageAsset();

    /** Opens the automation editor on this knob. */
    void showAutomationDialog() override;

    void handleMenuResult (int result) override;

    /** The inner knob; nullptr before the first updateKnob(). */
    KKnob* getKnob() const noexcept { return knob; }

    /** The strip file for the name and stored path, or an invalid image. A file found
        elsewhere than the stored path is written back into stripImagePath (no undo). */
    juce::Image findStripImage();

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeAllInstancesOf (l); }

    void paint (juce::Graphics&) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void componentMovedByDrag (juce::Point<int> delta, bool ctrlDown) override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    bool isLinked() const;
    void callListeners (const std::function<void (Listener&)>& callback);

    KKnob* knob = nullptr;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKnobDesign)
};
