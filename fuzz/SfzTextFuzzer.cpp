// Any bytes as an SFZ file: parsed, every region's sample path resolved and its values read.
#include "FuzzSupport.h"

#include "Mapping/SfzParser.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("kit.sfz", data, size);
    const auto sfz = parseSfzText (file);
    const auto defaultPath = findFirstOpcode (sfz.control, { "default_path" });

    for (const auto& region : sfz.regions)
    {
        (void) resolveSfzSamplePath (file, defaultPath, findFirstOpcode (region, { "sample" }));
        (void) parseSfzNoteOrNumber (findFirstOpcode (region, { "key", "lokey", "hikey" }), -1);

        for (const auto& [name, value] : region)
        {
            (void) isSfzIntegerText (value);
            (void) sfzIntegerValue (value);
            (void) sfzFloatValue (value);
        }
    }

    return 0;
}
