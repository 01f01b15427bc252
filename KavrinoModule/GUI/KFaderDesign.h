#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KFader.h"

/**
    The designer wrapper of a FADER node. It builds its inner KFader from the node (rebuilt when
    the image, the opacity or the link changes), writes the fader's value into the node while
    the fader is linked, and adds the fader's own menu entries.

    Message thread only.
*/
class KFaderDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the fader. */
        virtual void duplicateFader (int compIndex) = 0;

        /** The fader was moved by dragging, by this event's translation. */
        virtual void faderMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) = 0;
    };

    /** Listens to the node and builds the fader. */
    explicit KFaderDesign (const juce::ValueTree& faderNode);
    ~KFaderDesign() override;

    /** Rebuilds the inner fader from the node; its value starts at 0. */
    void updateFader();

    /** Puts the value, limited to 0..1, into the fader without notification. */
    void setSliderValue (float value);

    /** Writes faderIndex without undo. */
    void setFaderIndex (int index);

    juce::String getFaderImageName() const;

    /** Opens the automation editor on this fader. */
    void showAutomationDialog() override;

    /** The inner fader; nullptr before the first rebuild. */
    KFader* getFader() const noexcept { return fader; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics&) override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void componentMovedByDrag (juce::Point<int> delta, bool ctrlDown) override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    bool isLinked() const;
    juce::Image findFaderImage();

    KFader* fader = nullptr;
    bool rewritingPath = false; // the path written back by the lookup needs no second rebuild
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KFaderDesign)
};
