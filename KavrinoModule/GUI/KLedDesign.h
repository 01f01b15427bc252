#pragma once

#include "GUI/DesignWrapper.h"

/**
    The designer wrapper of an LED node: a round lamp, lit in the node's ledColour while
    isOn is set, dark red otherwise. It is a decoration: it reads no control value and
    links to no parameter.

    The wrapper draws the lamp itself and has no runtime control. While live it takes no
    mouse events, so clicks reach whatever lies beneath it.
*/
class KLedDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate LED". */
        virtual void duplicateRequested (int /*compIndex*/) {}

        /** A drag step moved the component by delta; commandDown while Ctrl (Command) is held. */
        virtual void componentDragged (int /*compIndex*/, juce::Point<int> /*delta*/, bool /*commandDown*/) {}
    };

    /** The lit colour of an unknown ledColour, and of an absent one. */
    static constexpr juce::uint32 defaultLampColour = 0xff7fff00;

    /** The lamp's colour while it is off. */
    static constexpr juce::uint32 unlitColour = 0xff8b0000;

    /** Listens to the node and reads it. */
    explicit KLedDesign (const juce::ValueTree& ledNode);
    ~KLedDesign() override;

    /** Reads isOn and ledColour and repaints; nothing for an invalid node. */
    void updateLed();

    /** Writes ledIndex without undo; nothing for an invalid node. */
    void setLedIndex (int index);

    /** While live the wrapper and its children take no mouse events at all. */
    void setLiveMode (bool shouldBeLive) override;

    /** Clamps the rectangle into the parent, writes x, y, w, h through the undo manager and
        takes the rectangle as the wrapper's bounds. */
    void commitBounds (juce::Rectangle<int> bounds) { setBoundsFromRect (bounds); }

    /** On a canvas posts the removal to the canvas as the step "Remove LED"; off a canvas
        takes the node out of its parent without undo. */
    void removeLed() { removeComponent(); }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    bool getIsOn() const noexcept { return isOn; }
    juce::Colour getLampColour() const noexcept { return lampColour; }

    /** The lit colour a ledColour name stands for (exact, case-sensitive names; any other
        gives chartreuse). */
    static juce::Colour lampColourForName (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void componentMovedByDrag (juce::Point<int> delta, bool ctrlDown) override;
    void aboutToWriteBounds (juce::Rectangle<int> bounds) override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();

    bool isOn = false;
    juce::Colour lampColour{ defaultLampColour };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLedDesign)
};
