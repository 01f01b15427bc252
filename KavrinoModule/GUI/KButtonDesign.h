#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KButton.h"

/**
    The designer wrapper of a BUTTON node. It builds its inner KButton from the node's on and off
    images (generated plates or check boxes stand in for missing ones), keeps the button's state
    in the node and adds the button's own menu entries.

    Message thread only.
*/
class KButtonDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void duplicateButton (int compIndex) = 0;

        /** A live click set the button's state. */
        virtual void buttonToggled (int compIndex, bool isOn) = 0;
    };

    /** Listens to the node and builds the button. */
    explicit KButtonDesign (const juce::ValueTree& buttonNode);
    ~KButtonDesign() override;

    /** Rebuilds the inner button from the node. */
    void updateButton();

    /** From the link handler: writes componentValue (clamped to 0..1) and toggleState without
        undo and shows the state. */
    void setComponentValue (float value);

    /** Writes buttonIndex without undo. */
    void setButtonIndex (int index);

    juce::String getOnImageName() const;
    juce::String getOffImageName() const;

    /** The inner button; nullptr before the first rebuild. */
    KButton* getButton() const noexcept { return button; }

    /** The stand-in images for missing ones, 256 x 256. */
    static juce::Image createTextPlate (juce::Colour colour, const juce::String& text);
    static juce::Image createCheckBox (juce::Colour colour, bool checked);

    /** The stand-in for a missing image of a button that carries a caption: the caption on a plate
        of the button's proportions (at most 256 on its longer side), so that it stays readable
        when stretched over the button. */
    static juce::Image createCaptionPlate (juce::Colour colour, const juce::String& caption, int buttonWidth,
                                           int buttonHeight);

    /** The caption a button without images shows: its name, else its text; empty for none. */
    static juce::String getCaption (const juce::ValueTree& buttonNode);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    juce::Image findButtonImage (const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                                 const juce::String& defaultName) const;
    void showNodeState();
    void buttonClicked();

    KButton* button = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KButtonDesign)
};
