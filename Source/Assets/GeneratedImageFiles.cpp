#include "Assets/GeneratedImageFiles.h"

bool saveImageAsPng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    juce::FileOutputStream stream (file, 16 * 1024);

    if (! stream.openedOk())
        return false;

    // The stream opens at the end of an existing file; a shorter image must not keep its tail.
    stream.setPosition (0);
    stream.truncate();

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

bool needsGeneratedImage (const juce::File& file) { return ! file.existsAsFile() || file.getSize() < 1024; }
