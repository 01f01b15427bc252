// Any bytes as an expansion package installed into an empty expansions folder.
#include "FuzzSupport.h"

#include <Parameters/ExpansionManager.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto package = FuzzSupport::writeScratchFile ("Fuzzed.kvexp", data, size);

    ExpansionManager manager;
    manager.setExpansionsFolder (FuzzSupport::freshScratchSubfolder ("expansions"));

    juce::String error;
    if (auto* expansion = manager.importExpansionPackage (package, &error))
        (void) expansion->getPresetTrees();
    return 0;
}
