#pragma once

#include "BinaryData.h"

/*
    The embedded images' table under the names the program uses. JUCE's generator
    calls the file-name list originalFilenames and its lookup
    getNamedResourceOriginalFilename; these forward to them.
*/
namespace BinaryData
{
/** The file name of every resource, in the order of namedResourceList
    (namedResourceListSize entries).
*/
inline const char* const* const resourceFilenames = originalFilenames;

/** The file name of the first resource whose name equals the given one, or nullptr
    when none does (also for a null name).
*/
inline const char* getNamedResourceFilename (const char* resourceNameUTF8)
{
    return resourceNameUTF8 != nullptr ? getNamedResourceOriginalFilename (resourceNameUTF8) : nullptr;
}
} // namespace BinaryData
