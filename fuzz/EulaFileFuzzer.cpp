// Any bytes as an EULA text file chosen for import.
#include "FuzzSupport.h"

#include "Common/Services/EulaText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    (void) EulaText::encodeFile (FuzzSupport::writeScratchFile ("EULA.txt", data, size));
    return 0;
}
