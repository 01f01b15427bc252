// Any bytes as a host's state chunk in the form copyXmlToBinary writes.
#include "FuzzSupport.h"

#include <Parameters/SafeReaders.h>

#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    if (auto xml = SafeReaders::xmlFromHostChunk (data, (int) size))
        (void) juce::ValueTree::fromXml (*xml).getNumChildren();
    return 0;
}
