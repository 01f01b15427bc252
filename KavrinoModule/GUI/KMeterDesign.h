#pragma once

#include "GUI/DesignWrapper.h"
#include "GUI/KMeter.h"

/**
    The designer wrapper of a METER node. It finds the lit and unlit images, builds
    the inner KMeter on a level source that asks the canvas for the level of the
    node's link id, and shows the fully lit meter while not live.
*/
class KMeterDesign : public DesignWrapper
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user asked for a copy of the meter. */
        virtual void duplicateMeter (int compIndex) = 0;
    };

    /** The level shown when the design sits on no canvas. */
    static constexpr float levelWithoutCanvas = -12.0f;

    /** Listens to the node; the canvas calls updateMeter() right after. */
    explicit KMeterDesign (const juce::ValueTree& meterNode);
    ~KMeterDesign() override;

    /** Rebuilds the inner meter from the node. */
    void updateMeter();

    /** Stores the mode and rebuilds: a live meter follows its level. */
    void setLiveMode (bool shouldBeLive) override;

    /** Writes meterIndex without undo. */
    void setMeterIndex (int index);

    /** The inner meter; nullptr before the first update. */
    KMeter* getMeter() const noexcept { return meter; }

    /** The canvas's meter level of the link id; levelWithoutCanvas off a canvas. */
    float readLevel (const juce::String& linkID) const;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The unlit or lit stand-in for a missing image: a rounded 39 x 149 gradient on the colour. */
    static juce::Image makeMeterPlaceholder (juce::Colour baseColour);

    /** The image file of a name and stored path that are not the default: the resolved
        asset path, the path itself, then its file name (the name itself when the path
        has none) in the images folder and the assets folder. An empty File when none
        exists.
    */
    static juce::File findImageFile (const juce::String& imageName, const juce::String& imagePath);

private:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

    juce::Image findImage (const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                           const juce::String& defaultName) const;

    static Settings makeSettings();

    KMeter* meter = nullptr;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMeterDesign)
};
