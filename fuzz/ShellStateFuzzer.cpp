// Any bytes as the state chunk a host hands the instrument shell.
#include "ShellFuzzSupport.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = ShellFuzzSupport::shell().fresh();
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return 0;
}
