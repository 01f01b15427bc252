// Any bytes as a name or path handed over by the system (readdir, readlink, realpath, dladdr),
// and as the name of a file in a folder that the folder walk lists.
#include "FuzzSupport.h"

#include <Parameters/SafeReaders.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto text = SafeReaders::textFromUTF8 (data, size))
        (void) text->length();

    // The system's strings end at their first NUL.
    const std::string path (reinterpret_cast<const char*> (data), size);
    if (const auto file = SafeReaders::fileFromSystemPath (path.c_str()))
    {
        (void) file->getFileName();
        (void) file->getParentDirectory();
    }

    // The same bytes as one file name: no '/', at most 255 bytes, never "." or "..".
    std::string name (path.c_str());
    std::replace (name.begin(), name.end(), '/', '_');
    name.resize (std::min<size_t> (name.size(), 255));
    if (name.empty() || name == "." || name == "..")
        return 0;

    const auto folder = FuzzSupport::freshScratchSubfolder ("names");
    const auto entry = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open (entry.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    ::close (fd);

    for (const auto& found : SafeReaders::findChildFiles (folder, juce::File::findFilesAndDirectories, true))
        (void) found.getFileName();

    ::unlink (entry.c_str());
    return 0;
}
