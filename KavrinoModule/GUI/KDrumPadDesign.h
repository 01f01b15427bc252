#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KDrumPad.h"

/**
    The designer wrapper of a DRUMPAD node. It finds the pad's image and builds the inner
    KDrumPad on the shared keyboard state; the pad shows its pressed state (the node's
    toggleState while not live, the mouse while live).
*/
class KDrumPadDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the drum pad. */
        virtual void duplicateDrumPad (int compIndex) = 0;
    };

    /** Listens to the node; the keyboard state is not owned and must outlive the design.
        The canvas calls updateDrumPad() right after. */
    KDrumPadDesign (const juce::ValueTree& drumPadNode, juce::MidiKeyboardState& keyboardState);
    ~KDrumPadDesign() override;

    /** Replaces the inner pad by one built from the node. */
    void updateDrumPad();

    /** Stores the mode and rebuilds: a live pad plays on presses. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes drumIndex without undo. */
    void setDrumIndex (int index);

    juce::String getDrumImageName() const;

    /** The inner pad; nullptr before the first update. */
    KDrumPad* getDrumPad() const noexcept { return drumPad; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    juce::Image findDrumImage();
    void updateColours();

    static Settings makeSettings();

    juce::MidiKeyboardState& keyboardState;
    KDrumPad* drumPad = nullptr;
    bool rewritingPath = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrumPadDesign)
};
