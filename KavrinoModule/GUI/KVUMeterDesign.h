#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KVUMeter.h"

/**
    The designer wrapper of a VUMETER node. It finds the node's filmstrip (a generated one
    stands in for a missing image) and builds the inner KVUMeter on a level source that asks
    the canvas for the level of the node's link id. In the designer proper the meter shows
    its first frame; in preview and test mode it moves and takes the clicks.

    Message thread only.
*/
class KVUMeterDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate VU Meter". */
        virtual void duplicateRequested (int /*compIndex*/) {}
    };

    /** The level shown when the design sits on no canvas. */
    static constexpr float levelWithoutCanvas = -12.0f;

    /** The stand-in strip: 32 frames of 216 pixels, from green (first) to red (last). */
    static constexpr int generatedStripWidth = 216;
    static constexpr int generatedStripFrames = 32;

    /** Listens to the node; the canvas calls updateMeter() right after. */
    explicit KVUMeterDesign (const juce::ValueTree& vuMeterNode);
    ~KVUMeterDesign() override;

    /** Rebuilds the inner meter from the node and lays it over the design. */
    void updateMeter();

    /** Stores the mode and rebuilds: a meter in preview moves and takes the clicks. */
    void setPreviewMode (bool shouldBePreview);
    bool isPreviewMode() const noexcept { return previewMode; }

    /** The canvas's name for preview mode. */
    void setLiveMode (bool shouldBeLive) override { setPreviewMode (shouldBeLive); }

    /** Writes vuMeterIndex without undo. */
    void setVUMeterIndex (int index);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The inner meter; nullptr before the first update. */
    KVUMeter* getMeter() const noexcept { return meter; }

    /** The canvas's meter level of the link id; levelWithoutCanvas off a canvas. */
    float readLevel (const juce::String& linkID) const;

    /** The generated strip for frames of the given height. */
    static juce::Image createGeneratedStrip (int frameHeight);

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();
    juce::Image findStripImage();

    bool previewMode = false;
    bool rebuilding = false;
    KVUMeter* meter = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVUMeterDesign)
};
