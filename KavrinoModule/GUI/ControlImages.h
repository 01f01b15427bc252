#pragma once

#include <juce_graphics/juce_graphics.h>

/** The smallest rectangle holding every pixel whose alpha is above 8: the whole image for an image
    without alpha channel or without such a pixel, empty for an invalid image. */
juce::Rectangle<int> getOpaqueArea (const juce::Image& image);
