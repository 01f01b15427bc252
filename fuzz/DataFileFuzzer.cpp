// Any bytes as a plug-in data file ("PluginData.rom"): its index, its state entry and its
// sample entries.
#include "FuzzSupport.h"

#include "Export/SamplePackEntry.h"
#include "Export/SamplePackReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("PluginData.rom", data, size);
    SamplePackReader reader (file);
    (void) reader.buildIndex();
    (void) reader.readState();

    if (auto stream =
            reader.openEntry (SamplePackEntry::audioKind, SamplePackEntry::pathId ("Samples/a.wav")))
    {
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes, 1 << 20);
    }
    return 0;
}
