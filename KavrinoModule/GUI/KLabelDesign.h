#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KLabel.h"

/**
    The designer wrapper of a LABEL node. It keeps its KLabel in step with the node,
    edits the fixed text on double-click and, while live, turns presses on a linked
    label (or one that switches a panel) into toggle notifications for the canvas.
*/
class KLabelDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the label. */
        virtual void duplicateLabel (int compIndex) = 0;

        /** A live press flipped the label's toggleState. */
        virtual void labelToggled (int compIndex, bool newState) = 0;
    };

    /** Listens to the node; the canvas calls updateLabel() right after. */
    explicit KLabelDesign (const juce::ValueTree& labelNode);
    ~KLabelDesign() override;

    /** Rebuilds the inner label from the node. */
    void updateLabel();

    /** The text the label shows. */
    juce::String getDisplayText() const;

    /** Stores the mode only: the inner label never takes clicks, so presses always
        reach the wrapper. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes labelIndex without undo. */
    void setLabelIndex (int index);

    /** The inner label; nullptr before the first update. */
    KLabel* getLabel() const noexcept { return label; }

    /** Writes the text of an "Edit Label" answer: result 1 takes the text, 0 nothing. */
    void applyEditResult (int result, const juce::String& newText);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    static Settings makeSettings();

    KLabel* label = nullptr;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::AlertWindow> editWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLabelDesign)
};
