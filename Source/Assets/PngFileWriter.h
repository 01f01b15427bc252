#pragma once

#include <juce_graphics/juce_graphics.h>

/** Writes the image as PNG to the file, replacing what it held, through a 16 KiB buffered stream;
    the parent folder is created when missing. False, with nothing reported, when the image is
    invalid, the file cannot be opened or the encoder fails.
*/
bool saveImageAsPng (const juce::Image& image, const juce::File& file);
