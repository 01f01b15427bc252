#include "AppDataLocation.h"

#include <mutex>

namespace
{
struct ProviderSlot
{
    std::mutex mutex;
    std::function<juce::File()> provider;
};

// Function-local, so that code running during static initialisation finds it built.
ProviderSlot& providerSlot()
{
    static ProviderSlot slot;
    return slot;
}

juce::File userApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace

void setApplicationDataFolderProvider (std::function<juce::File()> provider)
{
    auto& slot = providerSlot();
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.provider = std::move (provider);
}

juce::File resolveApplicationDataFolder()
{
    std::function<juce::File()> provider;

    {
        auto& slot = providerSlot();
        const std::lock_guard<std::mutex> lock (slot.mutex);
        provider = slot.provider;
    }

    // Called outside the lock: the provider may do file work of its own.
    if (provider)
        return provider();

    auto folder = userApplicationDataFolder().getChildFile ("Halvorquinte").getChildFile ("Kavrino");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File locateAppDataFile()
{
    const auto target = resolveApplicationDataFolder().getChildFile ("KavrinoAppData.xml");
    const auto legacy = userApplicationDataFolder().getChildFile ("Halvorquinte")
                                                   .getChildFile ("KavrinoAppData.xml");

    if (! target.existsAsFile() && legacy.existsAsFile())
    {
        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory())
            folder.createDirectory();

        legacy.copyFileTo (target);
    }

    return target;
}
