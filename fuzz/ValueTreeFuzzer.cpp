// Any bytes as a value tree in JUCE's binary form: the data file's state entry.
#include "FuzzSupport.h"

#include <Parameters/SafeReaders.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = SafeReaders::readValueTree (data, size);
    if (tree.isValid())
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        (void) SafeReaders::readValueTree (out.getData(), out.getDataSize());
        (void) tree.toXmlString();
    }

    juce::MemoryInputStream stream (data, size, false);
    (void) SafeReaders::readValueTree (stream);
    return 0;
}
