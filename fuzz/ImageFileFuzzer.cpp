// Any bytes as an image file: PNG, JPEG or GIF, as dropped, embedded or shipped in a bundle.
#include "FuzzSupport.h"

#include <System/SafeImageDecoder.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto result = SafeImageDecoder::decode (data, size);

    // Every pixel is read, so a buffer shorter than its size shows.
    volatile uint32_t mix = 0;
    for (const auto pixel : result.pixels)
        mix = mix ^ pixel;
    return 0;
}
