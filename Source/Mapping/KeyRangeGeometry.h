#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    The maths of the key map: key columns over the keyboard's geometry, the linear pixel to key
    and velocity conversions of the drags, and the range constraint every edit goes through.
*/
struct KeyRangeGeometry
{
    /** Unzoomed x-span of a key's column: the part of the key that no black key covers.
        A negative note gives an empty span at 0. */
    static juce::Range<float> getKeyXRange (const juce::KeyboardComponentBase& keyboard, int note);

    /** Bounds of a rectangle for these ranges in a plane of this height, zoomed horizontally. */
    static juce::Rectangle<int> getRangeBounds (const juce::KeyboardComponentBase& keyboard,
                                                juce::Range<int> keys, juce::Range<int> velocities,
                                                int planeHeight, float zoom);

    /** The key under an x of the plane, linear over the plane's width (may leave 0..127). */
    static int keyAt (int x, juce::Rectangle<int> area);

    /** The velocity at a y of the plane, 127 at the top (may leave 0..127). */
    static int velocityAt (int y, juce::Rectangle<int> area);

    /** A range from two ends, the end raised to the start when below it. */
    static juce::Range<int> makeRange (int start, int end);

    /** Keeps the range's length and moves it into the limits; limits no longer than it are the result. */
    static juce::Range<int> constrain (juce::Range<int> range, juce::Range<int> limits);

    /** The plane's grey grid: black keys and C/F columns outlined, E and B
        closed by a line, all as tall as the plane. */
    static void paintKeyColumns (juce::Graphics& g, const juce::KeyboardComponentBase& keyboard, float zoom,
                                 float height);

    /** A horizontal view position clamped to what the content can scroll. */
    static int clampViewX (int x, int contentWidth, int viewportWidth);
};
