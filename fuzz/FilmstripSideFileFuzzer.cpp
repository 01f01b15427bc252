// Any bytes as the JSON side file beside a picture of the assets browser's Images page.
#include "FuzzSupport.h"

#include "Assets/AssetDragDescriptions.h"

#include <Parameters/Identifiers.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::freshScratchSubfolder ("side-file");
    const auto image = folder.getChildFile ("strip.png");
    folder.getChildFile ("strip.json").replaceWithData (data, size);

    const auto description = AssetDragDescriptions::forImagesPageImage (image, 64, 4096, folder);

    // Whatever the side file says, the drop stays a picture of this file.
    if (description[IDs::source].toString() != "AssetBrowser" ||
        description[IDs::file].toString() != image.getFullPathName())
        std::abort();

    (void) juce::JSON::toString (description);
    return 0;
}
