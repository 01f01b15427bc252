/*
 * Finds the smallest rectangle holding the pixels with an alpha above 8, so that nearly
 * transparent edges do not count.
 */
#include "ControlImages.h"

juce::Rectangle<int> getOpaqueArea (const juce::Image& image)
{
    if (! image.isValid() || ! image.hasAlphaChannel())
        return image.getBounds();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > 8)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // No pixel passed, so the full bounds are returned instead of an empty area.
    if (right < 0)
        return image.getBounds();

    // Both edges are inclusive: columns 3 to 7 give a width of 5.
    return { left, top, right - left + 1, bottom - top + 1 };
}
