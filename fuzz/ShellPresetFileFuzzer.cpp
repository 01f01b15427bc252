// Any bytes as a user preset file the instrument shell loads, and as one its preset browser lists.
#include "PresetMetadata.h"
#include "ShellFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = ShellFuzzSupport::shell().fresh();
    const auto file = FuzzSupport::writeScratchFile ("User.preset", data, size);
    processor.loadUserPresetFile (file);
    readPresetMetadata (file);
    return 0;
}
