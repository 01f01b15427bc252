// Any bytes as a prebuilt macOS bundle's Info.plist, given a plug-in's identity as the VST3
// bundle and as the Audio Unit.
#include "FuzzSupport.h"

#include "Export/MacInfoPlist.h"

#include <Parameters/SafeReaders.h>

#include <cstdlib>

namespace
{
int filesIn (const std::filesystem::path& folder)
{
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator (folder, error);
         ! error && it != std::filesystem::directory_iterator(); it.increment (error))
        ++count;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (const auto format : { MacBundleFormat::VST3, MacBundleFormat::AU })
    {
        const auto bundle = FuzzSupport::freshScratchSubfolder ("Fuzz.bundle");
        const auto contents = bundle.getChildFile ("Contents");
        const auto macOS = contents.getChildFile ("MacOS");
        macOS.createDirectory();
        macOS.getChildFile ("Kavrino").replaceWithText ("machine code");
        contents.getChildFile ("Info.plist").replaceWithData (data, size);

        juce::String error;
        if (! rewriteMacBundleIdentity (bundle, "Fuzz/Pad", "Fuzz Co", "Fz01",
                                        format == MacBundleFormat::AU ? 1 : 0, format, error))
        {
            if (error.isEmpty())
                std::abort();
            continue;
        }

        // What was written reads back through the same reader, the identity in its dict.
        const auto root = SafeReaders::parseXmlFile (contents.getChildFile ("Info.plist"));
        auto* dict = root != nullptr ? root->getChildByName ("dict") : nullptr;

        if (dict == nullptr || getPlistString (*dict, "CFBundleExecutable") != "Fuzz-Pad" ||
            getPlistString (*dict, "CFBundleIdentifier") != "com.Fuzz-Co.Fuzz-Pad")
            std::abort();

        // The executable is renamed inside its folder or left alone, never moved out of it.
        if (filesIn (std::filesystem::path (macOS.getFullPathName().toStdString())) != 1 ||
            filesIn (std::filesystem::path (bundle.getFullPathName().toStdString())) != 1)
            std::abort();
    }

    return 0;
}
