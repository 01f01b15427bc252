#pragma once

#include "Mapping/KeyRangeDrag.h"
#include "Mapping/VelRangeDrag.h"

#include <Parameters/SampleParameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One sample's rectangle on the key map: its body moves the sample, its four edge handles change
    the key and velocity ranges, a right-click opens the mapping menu. Every edit is written
    through the sample's parameters; the ranges kept here only cache them for the drags.
*/
class KeyRangeOverlay : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Told about clicks and body drags (the map view). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void overlayClicked (int sampleIndex) = 0;
        virtual void overlayToggled (int sampleIndex) = 0;

        /** A plain left click that moved nothing has ended. */
        virtual void overlayClickReleased (int sampleIndex) { juce::ignoreUnused (sampleIndex); }

        /** True when the listener has moved the sample itself. */
        virtual bool overlayMoved (int sampleIndex, int keyDelta, int velocityDelta) = 0;
    };

    /** The ids of the mapping menu's items. */
    enum MenuItem
    {
        mapToRootNoteOnly = 1,
        expandOneOctave,
        expandTwoOctaves,
        useFullKeyboardRange,
        useFullVelocityRange
    };

    KeyRangeOverlay (SampleParameters* sample, int sampleIndex);
    ~KeyRangeOverlay() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    SampleParameters* getSample() const noexcept { return sample; }
    int getSampleIndex() const noexcept { return sampleIndex; }

    /** The layer's key range; key ranges are kept inside it. */
    void setKeyLimits (juce::Range<int> limits) noexcept { keyLimits = limits; }
    juce::Range<int> getKeyLimits() const noexcept { return keyLimits; }

    /** The plane's local bounds, which the pixel conversions use. */
    void setMappingArea (juce::Rectangle<int> area) noexcept { mappingArea = area; }

    /** Constrains, caches and writes a key range; an unchanged value writes nothing. */
    void applyKeyRange (juce::Range<int> range);

    /** Constrains into 0..127, caches and writes a velocity range. */
    void applyVelocityRange (juce::Range<int> range);

    /** Reads the ranges and the tooltip afresh from the sample, for a rectangle that is kept. */
    void refreshFromSample();

    juce::Range<int> getCachedKeyRange() const noexcept { return keyRange; }
    juce::Range<int> getCachedVelocityRange() const noexcept { return velocityRange; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** The mapping menu, shown asynchronously. */
    void showContextMenu();

    /** Runs a mapping menu item as one undo step; 0 does nothing. */
    void handleMenuResult (int result);

    void updateTooltip();

    KeyRangeDrag& getLeftHandle() noexcept { return leftHandle; }
    KeyRangeDrag& getRightHandle() noexcept { return rightHandle; }
    VelRangeDrag& getBottomHandle() noexcept { return bottomHandle; }
    VelRangeDrag& getTopHandle() noexcept { return topHandle; }

    static constexpr juce::uint32 normalColourArgb = 0x6400807d;
    static constexpr juce::uint32 selectedColourArgb = 0x649ffffe;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void beginHandleDrag (const juce::String& transactionName);
    void dragKeyHandle (RangeEdgeHandle& handle, const juce::MouseEvent& e);
    void dragVelocityHandle (RangeEdgeHandle& handle, const juce::MouseEvent& e);
    juce::Point<int> positionInParent (const juce::MouseEvent& e) const;

    SampleParameters* sample;
    int sampleIndex;
    juce::ListenerList<Listener> listeners;

    juce::Range<int> dragStartKeyRange, dragStartVelocityRange;
    juce::Range<int> keyLimits{ 0, 127 };

    KeyRangeDrag leftHandle, rightHandle;
    VelRangeDrag bottomHandle, topHandle;

    juce::Colour normalColour{ normalColourArgb };
    juce::Colour selectedColour{ selectedColourArgb };

    juce::Rectangle<int> mappingArea;
    juce::Range<int> keyRange{ 60, 60 };
    juce::Range<int> velocityRange{ 0, 127 };
    juce::Point<int> mouseDownPosition;
    juce::Point<int> pressTopLeft;
    int pressKeyStart = 60, pressVelocityEnd = 127;
    bool pressMoved = false;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeOverlay)
};
