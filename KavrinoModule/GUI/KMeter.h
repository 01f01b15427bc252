#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    A level meter drawn from two images: the lit image is revealed from the bottom
    over the unlit one, by the level's share of the reading range.

    The level is polled from a source function 60 times a second on the message
    thread; the source itself may read values another thread produces.
*/
class KMeter : public juce::Component, private juce::Timer
{
public:
    /** Gives the level to show, in the unit of the readings (in practice decibels). */
    using LevelSource = std::function<float()>;

    /** Both images are cropped to the union of their opaque areas. With fullDisplay
        set the lit image is shown in full whatever the level. An opacity below 1
        multiplies the alpha of both images (on private copies).
    */
    KMeter (LevelSource levelSource, juce::Image offImage, juce::Image onImage, float minReading,
            float maxReading, bool fullDisplay, float opacity);

    ~KMeter() override;

    /** The level painted now; -60 until the source first reports another value. */
    float getCurrentLevel() const noexcept { return currentLevel.load(); }

    /** The share of the reading range that the level lights, 0..1. A range that is
        empty, reversed or not a number lights nothing, so nothing is divided by zero.
    */
    static float getLitProportion (float level, float minReading, float maxReading) noexcept;

    /** Crops both images to the union of their opaque areas, so the lit part of one
        covers the same rectangle as the unlit part of the other. Leaves both as they
        are when the region misses either image or covers both completely.
    */
    static void cropToOpaqueArea (juce::Image& first, juce::Image& second);

    /** Multiplies the alpha of a valid image with an alpha channel, on a private copy,
        when the opacity is below 1. Other images stay as they are.
    */
    static void applyOpacity (juce::Image& image, float opacity);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    LevelSource levelSource;
    juce::Image offImage, onImage;
    float minReading = 0.0f, maxReading = 0.0f;
    int onWidth = 0, onHeight = 0;
    std::atomic<float> currentLevel{ -60.0f };
    bool fullDisplay = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMeter)
};
