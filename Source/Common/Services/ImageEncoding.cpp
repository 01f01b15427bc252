/*
 * Turns images into text for storing in a tree and back again. Encoding works from the decoded
 * image and takes only the extension from the source file, whose bytes are not read here.
 */
#include "Common/Services/ImageEncoding.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/Identifiers.h>

juce::String imageFileToBase64 (const juce::Image& image, const juce::File& sourceFile)
{
    if (! image.isValid())
        return {};

    const auto extension = sourceFile.getFileExtension();
    const bool jpeg = extension.equalsIgnoreCase (".jpg") || extension.equalsIgnoreCase (".jpeg");

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpg;
    auto& format =
        jpeg ? static_cast<juce::ImageFileFormat&> (jpg) : static_cast<juce::ImageFileFormat&> (png);

    if (! format.writeImageToStream (image, stream) || stream.getDataSize() == 0)
        return {};

    // JUCE's own form, not standard base64: the number of bytes, a dot, then the characters, in an
    // alphabet of its own.
    return stream.getMemoryBlock().toBase64Encoding();
}

juce::Image decodeImageData (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    return SafeImageReader::loadBase64Image (text);
}

juce::Image decodeEmbeddedImage (const juce::ValueTree& imageNode)
{
    return decodeImageData (imageNode.getProperty (IDs::imageData).toString());
}
