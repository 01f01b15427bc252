#pragma once

#include <juce_graphics/juce_graphics.h>

/** The image encoded as JPEG when the source file's extension is ".jpg" or ".jpeg" (any
    case), else as PNG, in the text form of juce::MemoryBlock::toBase64Encoding. Empty text
    for an invalid image or one that cannot be encoded.
*/
juce::String imageFileToBase64 (const juce::Image& image, const juce::File& sourceFile);
