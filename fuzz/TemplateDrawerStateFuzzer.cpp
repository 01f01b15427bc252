// Any bytes as the template drawer's remembered open state ("template_drawer_state.txt").
#include "FuzzSupport.h"

#include "Assets/TemplateFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = FuzzSupport::writeScratchFile ("template_drawer_state.txt", data, size);
    const bool expanded = TemplateFiles::readDrawerExpanded (file);

    // Whatever was read, writing it back gives the one character and reads the same.
    if (! TemplateFiles::writeDrawerExpanded (file, expanded) ||
        TemplateFiles::readDrawerExpanded (file) != expanded)
        std::abort();

    return 0;
}
