// Any bytes as the manifest of the first start's pre-made artwork.
#include "FuzzSupport.h"

#include "Assets/FirstStartArtworkManifest.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("manifest.xml", data, size);
    const auto manifest = FirstStartArtworkManifest::readFrom (file.getParentDirectory());

    const juce::MemoryBlock bytes (data, size);
    for (const auto& [place, entry] : manifest.entries)
        (void) manifest.vouchesFor (place, bytes);

    return 0;
}
