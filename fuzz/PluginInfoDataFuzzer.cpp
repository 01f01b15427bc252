// Any bytes as the block of PluginInfo.dat, decoded as the program and the shells decode it.
#include "FuzzSupport.h"

#include <Parameters/KavrinoPluginInfo.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock block (data, size);
    KavrinoPluginInfo::Data info;
    if (KavrinoPluginInfo::decode (block, info))
        (void) KavrinoPluginInfo::encode (info.name, info.company, info.firstCode, info.secondCode);
    return 0;
}
