#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    A level meter drawn as one frame of a vertical filmstrip: the top frame stands for the
    lowest reading, the bottom frame for the highest.

    The level is polled from a source function every 60 ms on the message thread. The
    designer and the plug-in's editor build it alike, each with its own level source.
*/
class KVUMeter : public juce::Component, private juce::Timer
{
public:
    /** Gives the level to show, in the unit of the readings (in practice decibels). */
    using LevelSource = std::function<float()>;

    static constexpr int timerPeriodMs = 60;

    /** The strip is trimmed to the union of its frames' opaque areas (pixels of alpha above 8)
        and, with an opacity below 1, its alpha is scaled; both on private copies. A frame
        height below 2 counts as 1. With still set the meter always shows the first frame.
    */
    KVUMeter (LevelSource levelSource, const juce::Image& stripImage, int frameHeight, float lowestReading,
              float highestReading, bool still, float opacity);

    ~KVUMeter() override;

    /** The frame the level selects: 0 while still, for a level at or below the lowest reading
        and when the readings span no range; the last frame at or above the highest reading. */
    int getFrameIndex() const;

    /** The level painted now; -60 until the source first reports another value. */
    float getCurrentLevel() const noexcept { return currentLevel.load(); }

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    bool isStill() const noexcept { return still; }

    /** The strip as trimmed and made translucent. */
    const juce::Image& getStripImage() const noexcept { return strip; }

    /** The box of the frames' opaque content in frame coordinates: the columns and frame rows
        (row modulo the frame height) holding a pixel of alpha above 8; the whole frame when
        none does or the image has no alpha channel. */
    static juce::Rectangle<int> findOpaqueFrameBox (const juce::Image& image, int frameHeight);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    LevelSource levelSource;
    juce::Image strip;
    int numFrames = 0;
    float lowestReading = 0.0f, highestReading = 0.0f;
    int frameWidth = 0, frameHeight = 1;
    std::atomic<float> currentLevel{ -60.0f };
    bool still = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVUMeter)
};
