#include "Assets/PngFileWriter.h"

bool saveImageAsPng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    (void) file.getParentDirectory().createDirectory();

    juce::FileOutputStream stream (file, 16384);
    if (stream.failedToOpen())
        return false;

    // The stream opens at the end of an existing file.
    stream.setPosition (0);
    (void) stream.truncate();

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
