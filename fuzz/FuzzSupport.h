#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

// Each target defines it; libFuzzer or the replay driver calls it once per input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** What the fuzz targets share: a scratch folder of the process's own for the readers that
    take files, removed again at exit. Removed with std::filesystem, because JUCE's folder
    walk is one of the readers under test. */
namespace FuzzSupport
{
inline const std::filesystem::path& scratchFolder()
{
    struct Folder
    {
        Folder()
        {
            std::error_code error;
            auto base = std::filesystem::temp_directory_path (error);
            if (error)
                base = "/tmp";
            path = base / ("kavrino-fuzz-" + std::to_string (::getpid()));
            std::filesystem::create_directories (path, error);
        }

        ~Folder()
        {
            std::error_code error;
            std::filesystem::remove_all (path, error);
        }

        std::filesystem::path path;
    };

    static Folder folder;
    return folder.path;
}

/** Writes the input to a file of this name in the scratch folder (replacing it) and gives it. */
inline juce::File writeScratchFile (const std::string& name, const uint8_t* data, size_t size)
{
    const auto path = scratchFolder() / name;
    {
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (data), (std::streamsize) size);
    }
    return juce::File (juce::String (path.string()));
}

/** A subfolder of the scratch folder, emptied. */
inline juce::File freshScratchSubfolder (const std::string& name)
{
    const auto path = scratchFolder() / name;
    std::error_code error;
    std::filesystem::remove_all (path, error);
    std::filesystem::create_directories (path, error);
    return juce::File (juce::String (path.string()));
}

/** For the targets that read the program's per-user files: HOME moves into the scratch folder.
    JUCE finds the user's settings folder from HOME alone (it ignores XDG_CONFIG_HOME), and a
    fuzzer writing the real one races every other program and test that reads it. */
inline void moveHomeIntoScratchFolder()
{
    const auto home = freshScratchSubfolder ("home");
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
}
} // namespace FuzzSupport
