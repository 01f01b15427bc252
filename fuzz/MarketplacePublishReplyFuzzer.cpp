// Any bytes as the body of a marketplace publish reply, judged with a few status codes as the
// publish step judges them.
#include "FuzzSupport.h"

#include "Export/KellsmarketPublishReply.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (int status : { 0, 200, 201, 302, 403, 500 })
    {
        const auto result = KellsmarketPublishReply::read (status, data, size);
        if (result.message.isEmpty())
            std::abort();
    }
    return 0;
}
