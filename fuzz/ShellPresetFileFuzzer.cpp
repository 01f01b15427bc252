// Any bytes as a user preset file the instrument shell loads.
#include "ShellFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = ShellFuzzSupport::shell().fresh();
    processor.loadUserPresetFile (FuzzSupport::writeScratchFile ("User.preset", data, size));
    return 0;
}
