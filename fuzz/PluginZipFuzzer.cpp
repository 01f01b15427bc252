// Any bytes as a VST3 zip package the program unpacks and installs.
#include "FuzzSupport.h"

#include "Export/PluginInstaller.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto zip = FuzzSupport::writeScratchFile ("Fuzz_VST3.zip", data, size);
    const auto folder = FuzzSupport::freshScratchSubfolder ("vst3");

    juce::File installed;
    juce::String report;
    (void) installVST3FromZipIntoFolders (zip, "Fuzz", { folder.getFullPathName() }, installed, report);
    return 0;
}
