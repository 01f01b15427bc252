#pragma once

#include <juce_graphics/juce_graphics.h>

/** Writes the image as a PNG file in place of whatever the file held, creating its folder when
    missing. True when the file opened and the encoder succeeded; nothing is reported. */
bool saveImageAsPng (const juce::Image& image, const juce::File& file);

/** True when a generated image must be made (again): its file is missing or smaller than
    1024 bytes, which no finished image is. */
bool needsGeneratedImage (const juce::File& file);
