/*
 * Converts between keys or velocities and pixels, and draws the key grid from the same keyboard
 * positions. The functions keep no state: rectangles are computed from the keyboard's current key
 * width, so that must be set first. Pixel conversions can leave 0 to 127, and constrain() brings
 * the resulting range back into its limits.
 */
#include "Mapping/KeyRangeGeometry.h"

juce::Range<float> KeyRangeGeometry::getKeyXRange (const juce::KeyboardComponentBase& keyboard, int note)
{
    if (note < 0)
        return {};

    const auto start = [&keyboard] (int n) { return keyboard.getKeyStartPosition (n); };
    const float blackWidth = keyboard.getKeyWidth() * keyboard.getBlackNoteWidthProportion();
    float a = 0.0f, b = 0.0f;

    // Neighbouring columns meet without gaps: a black key has its full width, C and F run from
    // their own start to the next black key, and the others start where the black key before them
    // ends. Note 0 is a C, so note - 1 is never negative here.
    switch (note % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            a = start (note);
            b = a + blackWidth;
            break;
        case 0:
        case 5:
            a = start (note);
            b = start (note + 1);
            break;
        default:
            a = start (note - 1) + blackWidth;
            b = start (note + 1);
            break;
    }

    return { juce::jmin (a, b), juce::jmax (a, b) };
}

juce::Rectangle<int> KeyRangeGeometry::getRangeBounds (const juce::KeyboardComponentBase& keyboard,
                                                       juce::Range<int> keys, juce::Range<int> velocities,
                                                       int planeHeight, float zoom)
{
    const float height = (float) planeHeight;
    // Velocity grows upwards while y grows downwards, hence the subtraction. In a plane 254 high,
    // velocities 64 to 127 span y 0 to 126.
    const float top = (float) (127 - velocities.getEnd()) / 127.0f * height;
    const float bottom = (float) (127 - velocities.getStart()) / 127.0f * height;
    const float left = getKeyXRange (keyboard, keys.getStart()).getStart();
    // The end key counts as included, so the right edge is the end of its column.
    const float right = getKeyXRange (keyboard, keys.getEnd()).getEnd();

    return { juce::roundToInt (left * zoom), juce::roundToInt (top), juce::roundToInt ((right - left) * zoom),
             juce::roundToInt (bottom - top) };
}

int KeyRangeGeometry::keyAt (int x, juce::Rectangle<int> area)
{
    const int span = area.getWidth() - area.getX();
    // Integer division drops the fraction: x 635 in a width of 1270 gives 63. An empty span
    // returns 0 instead of dividing by zero.
    return span == 0 ? 0 : (x - area.getX()) * 127 / span;
}

int KeyRangeGeometry::velocityAt (int y, juce::Rectangle<int> area)
{
    const int span = area.getHeight() - area.getY();
    // In a height of 254, y 0 gives 127 and y 127 gives 64, as -63.5 is cut to -63. An empty span
    // counts as the top.
    return span == 0 ? 127 : (area.getY() - y) * 127 / span + 127;
}

juce::Range<int> KeyRangeGeometry::makeRange (int start, int end)
{
    return { start, juce::jmax (start, end) };
}

juce::Range<int> KeyRangeGeometry::constrain (juce::Range<int> range, juce::Range<int> limits)
{
    // Limits 0 to 127 turn 120 to 140 into 107 to 127.
    return limits.constrainRange (range);
}

int KeyRangeGeometry::clampViewX (int x, int contentWidth, int viewportWidth)
{
    // Content narrower than the view, as at a zoom below 1, would make the upper limit negative;
    // it becomes 0 and the view stays at the left.
    return juce::jlimit (0, juce::jmax (0, contentWidth - viewportWidth), x);
}

void KeyRangeGeometry::paintKeyColumns (juce::Graphics& g, const juce::KeyboardComponentBase& keyboard,
                                        float zoom, float height)
{
    const float blackWidth = keyboard.getKeyWidth() * keyboard.getBlackNoteWidthProportion();
    const juce::PathStrokeType stroke (0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::square);
    const auto start = [&keyboard, zoom] (int n) { return keyboard.getKeyStartPosition (n) * zoom; };

    g.setColour (juce::Colour (0xff3a3a3a));

    for (int i = 0; i < 128; ++i)
    {
        juce::Path outline;

        switch (i % 12)
        {
            case 1:
            case 3:
            case 6:
            case 8:
            case 10:
                outline.addRectangle (start (i), 0.0f, blackWidth * zoom, height);
                break;
            case 4:
            case 11:
                g.fillRect (juce::Rectangle<float> (start (i + 1), 0.0f, 0.5f, height));
                break;
            case 0:
            case 5:
                outline.addRectangle (start (i), 0.0f, start (i + 1) - start (i), height);
                break;
            // D, G and A draw nothing, because the outlines of the black keys on both sides
            // already border them.
            default:
                break;
        }

        if (! outline.isEmpty())
            g.strokePath (outline, stroke);
    }
}
