// Any bytes as the bundle's "ExportMetadata.json", read by the shell's readers and its class id words.
#include "FuzzSupport.h"

#include "ShellIdentity.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::freshScratchSubfolder ("metadata");
    const auto file = folder.getChildFile ("ExportMetadata.json");
    file.replaceWithData (data, size);

    (void) readExportMetadata (folder, "pluginName");
    (void) readMetadataKeyInFile (file.getFullPathName().toStdString(), "companyName");
    (void) findClassIdWords (file.getFullPathName().toStdString(), false);
    return 0;
}
