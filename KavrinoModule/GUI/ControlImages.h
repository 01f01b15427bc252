#pragma once

#include <juce_graphics/juce_graphics.h>

/** The smallest rectangle holding every pixel whose alpha is above 8: the whole image for an image
    without alpha channel or without such a pixel, empty for an invalid image. */
/** The library images of a switch's two states, used by buttons and MIDI meters alike. */
constexpr auto defaultOnButtonImageName = "default_onButton";
constexpr auto defaultOffButtonImageName = "default_offButton";

juce::Rectangle<int> getOpaqueArea (const juce::Image& image);
