// Any bytes as a project or template file the program opens.
#include "FuzzSupport.h"

#include "Common/Services/ProjectFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("Song.kvrno", data, size);
    const auto contents = readProjectFile (file);
    if (contents.project.isValid())
        (void) contents.project.getNumChildren();
    (void) readProjectStateFromFile (file);
    if (const auto templateTree = readProjectTemplateFile (file); templateTree.isValid())
        (void) templateTree.getNumChildren();
    return 0;
}
