#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** The image encoded as JPEG when the source file's extension is ".jpg" or ".jpeg" (any
    case), else as PNG, in the text form of juce::MemoryBlock::toBase64Encoding. Empty text
    for an invalid image or one that cannot be encoded.
*/
juce::String imageFileToBase64 (const juce::Image& image, const juce::File& sourceFile);

/** The image held by base64 text of an image file (PNG or JPEG); an invalid image for empty
    text, text that is no base64 or bytes that are no image. */
juce::Image decodeImageData (const juce::String& text);

/** The image of an IMAGES entry (its imageData); an invalid image when there is none. */
juce::Image decodeEmbeddedImage (const juce::ValueTree& imageNode);
