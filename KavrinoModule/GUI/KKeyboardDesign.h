#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KKeyboard.h"

/**
    The designer wrapper of a KEYBOARD node. It rebuilds the inner keyboard whenever an
    appearance property changes and writes the key width back with the bounds. While
    live the keyboard takes the mouse, so the user can play it.
*/
class KKeyboardDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the keyboard. */
        virtual void duplicateKeyboard (int compIndex) = 0;
    };

    /** Listens to the node and builds the keyboard at once; the keyboard state is not
        owned and must outlive the design. */
    KKeyboardDesign (const juce::ValueTree& keyboardNode, juce::MidiKeyboardState& keyboardState);
    ~KKeyboardDesign() override;

    /** Replaces the inner keyboard by one built from the node. */
    void updateKeyboard();

    /** Stores the mode and rebuilds: a live keyboard takes mouse clicks. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes keyboardIndex without undo. */
    void setKeyboardIndex (int index);

    /** The inner keyboard. */
    KKeyboard* getKeyboard() const noexcept { return keyboard; }

    /** The white key width a keyWidth fraction stands for. */
    static float keyWidthForFraction (float fraction) noexcept { return fraction * 95.0f + 5.0f; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;
    void aboutToWriteBounds (juce::Rectangle<int> bounds) override;

    static Settings makeSettings();

    juce::MidiKeyboardState& keyboardState;
    KKeyboard* keyboard = nullptr;
    bool writingKeyWidth = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKeyboardDesign)
};
