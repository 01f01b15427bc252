// Any bytes as the synth or FX panel's remembered section states ("section_state.txt").
#include "FuzzSupport.h"

#include "Common/Services/SectionStateFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("section_state.txt", data, size);
    SectionStateFile::States states;
    SectionStateFile::load (file, states);
    SectionStateFile::load (file, states, SectionStateFile::OpenWhen::valueIsNotZero);
    (void) SectionStateFile::format (states);
    return 0;
}
