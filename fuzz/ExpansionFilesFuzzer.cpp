// Any bytes as an expansion's files: its "expansion.xml" and one of its presets.
#include "FuzzSupport.h"

#include <Parameters/Expansion.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::freshScratchSubfolder ("expansion");
    folder.getChildFile (Expansion::metadataFileName).replaceWithData (data, size);
    folder.getChildFile ("Presets").createDirectory();
    const auto preset = folder.getChildFile ("Presets/Fuzzed.xml");
    preset.replaceWithData (data, size);

    (void) Expansion::readPresetFile (preset);

    Expansion expansion;
    if (expansion.loadFromFolder (folder))
        (void) expansion.getPresetTrees();
    return 0;
}
