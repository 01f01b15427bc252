// Any bytes as the bundle's PluginInfo.dat, read as a starting shell reads it.
#include "FuzzSupport.h"

#include "PluginInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    KavrinoPluginInfo::Data info;
    readPluginInfo (info, FuzzSupport::writeScratchFile ("PluginInfo.dat", data, size));
    return 0;
}
