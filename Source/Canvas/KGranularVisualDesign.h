#pragma once

#include <GUI/CloudLatticeGranularDisplay.h>
#include <GUI/DesignWrapper.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The designer wrapper of a GranularVisual node: the animated granular cloud over the whole
    design, fed from the node's granular values.

    It re-reads the node on every property change and 24 times a second, so values that the
    value reader maps to live parameters follow them. While locked (preview and test mode) it
    neither selects, moves nor opens its menu. Moves and resizes write the node without undo;
    "Remove Granular Visual" goes through the canvas as an undoable delete.
*/
class KGranularVisualDesign : public DesignWrapper, public juce::Timer
{
public:
    /** Implemented by the canvas. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The user chose "Duplicate Granular Visual" for the component of that compIndex. */
        virtual void duplicateGranularVisual (int /*compIndex*/) {}
    };

    /** (property name, value read from the node) -> value shown. */
    using ValueReader = std::function<float (const juce::String& name, float value)>;

    static constexpr int defaultWidth = 360;
    static constexpr int defaultHeight = 180;
    static constexpr int minimumAspectWidth = 160;
    static constexpr int minimumAspectHeight = 90;

    explicit KGranularVisualDesign (const juce::ValueTree& granularNode);
    ~KGranularVisualDesign() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Maps each granular value before it is shown; empty shows the node's values. */
    void setValueReader (ValueReader reader);
    const ValueReader& getValueReader() const noexcept { return valueReader; }

    /** The signal level (dB) that the display breathes with. */
    void setLevelSource (Kavrino::GUI::CloudLatticeGranularDisplay::LevelSource source);

    Kavrino::GUI::CloudLatticeGranularDisplay& getDisplay() noexcept { return display; }

    /** Locked in preview and test mode: the design then ignores the mouse. */
    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked; }

    /** Live is locked: the canvas's modes reach the design this way. */
    void setLiveMode (bool shouldBeLive) override;

    /** Reads the node into the display, sets the colours and the design's bounds. */
    void updateGranularVisual();

    /** Finds the resize edges under the pointer and shows their cursor. */
    void updateHoverEdges (const juce::MouseEvent& e);

    /** Keeps the rectangle inside the parent, writes x, y, w, h without undo and applies it. */
    void setBoundsFromDrag (juce::Rectangle<int> bounds);

    DragZone getHoverZone() const noexcept { return dragZone; }
    bool isHovered() const noexcept { return hovering; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

protected:
    juce::PopupMenu createContextMenu() override;
    void requestDuplicate() override;
    void nodePropertyChanged (const juce::Identifier& property) override;

private:
    static Settings makeSettings();

    Kavrino::GUI::CloudLatticeGranularDisplay display;
    ValueReader valueReader;
    juce::ListenerList<Listener> listeners;
    bool locked = false;
    bool pressMayDrag = false; // the last press was a left press while unlocked
    int compIndexAtPress = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGranularVisualDesign)
};
