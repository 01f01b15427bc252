// Any bytes as the JSON of a bundle's side files ("ExportMetadata.json", "moduleinfo.json").
#include "FuzzSupport.h"

#include <Parameters/SafeReaders.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto text = SafeReaders::textFromUTF8 (data, size))
    {
        juce::String error;
        if (const auto parsed = SafeReaders::parseJson (*text, &error))
            (void) juce::JSON::toString (*parsed);
    }
    return 0;
}
