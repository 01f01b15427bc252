// Any bytes as an expansion's files: its "expansion.xml", one of its presets and its skin.
#include "FuzzSupport.h"

#include <Parameters/Expansion.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::freshScratchSubfolder ("expansion");
    folder.getChildFile (Expansion::metadataFileName).replaceWithData (data, size);
    folder.getChildFile ("Presets").createDirectory();
    const auto preset = folder.getChildFile ("Presets/Fuzzed.xml");
    preset.replaceWithData (data, size);
    folder.getChildFile (Expansion::skinImagesFolderPath).createDirectory();
    folder.getChildFile (Expansion::skinImagesFolderPath).getChildFile ("knob.png").replaceWithText ("x");
    folder.getChildFile (Expansion::skinFilePath).replaceWithData (data, size);

    (void) Expansion::readPresetFile (preset);

    Expansion expansion;
    if (expansion.loadFromFolder (folder))
    {
        (void) expansion.getPresetTrees();
        (void) expansion.readSkin();
        // An edit keeps what was read: the tree must write back out as it came in.
        (void) expansion.saveMetadata (expansion.name, expansion.author, expansion.version,
                                       expansion.description, expansion.compatiblePluginId,
                                       expansion.productId, expansion.marketplaceUrl);
    }
    return 0;
}
