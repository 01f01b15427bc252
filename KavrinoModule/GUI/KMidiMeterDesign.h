#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KMidiMeter.h"

/**
    The designer wrapper of a MIDIMETER node. It finds the two images and builds the
    inner KMidiMeter on the keyboard state it was given; while not live the meter
    shows the image the node's toggleState chooses.
*/
class KMidiMeterDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the MIDI meter. */
        virtual void duplicateMidiMeter (int compIndex) = 0;
    };

    /** Listens to the node; the keyboard state is not owned and must outlive the
        design. The canvas calls updateMidiMeter() right after. */
    KMidiMeterDesign (const juce::ValueTree& midiMeterNode, juce::MidiKeyboardState& keyboardState);
    ~KMidiMeterDesign() override;

    /** Rebuilds the inner meter from the node. */
    void updateMidiMeter();

    /** Stores the mode and rebuilds: a live meter follows the notes. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes midiMeterIndex without undo. */
    void setMidiMeterIndex (int index);

    /** Copies toggleState into the inner meter and repaints it. */
    void applyToggleState();

    /** The inner meter; nullptr before the first update. */
    KMidiMeter* getMidiMeter() const noexcept { return midiMeter; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    juce::Image findImage (const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                           const juce::String& defaultName) const;

    static Settings makeSettings();

    juce::MidiKeyboardState& keyboardState;
    KMidiMeter* midiMeter = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMidiMeterDesign)
};
