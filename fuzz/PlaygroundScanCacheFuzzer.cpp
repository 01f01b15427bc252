// Any bytes as the Playground's remembered plug-in list ("playground_vst3_scan.xml").
#include "FuzzSupport.h"

#include "Playground/PlaygroundScanCache.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::KnownPluginList list;
    // One list takes the bytes twice, from memory and then from a file, so the second read meets
    // whatever the first left in it.
    PlaygroundScanCache::readFromBytes (list, data, size);

    const auto file = FuzzSupport::writeScratchFile ("playground_vst3_scan.xml", data, size);
    if (PlaygroundScanCache::read (list, file))
        (void) list.createXml();

    return 0;
}
