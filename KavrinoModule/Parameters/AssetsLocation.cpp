#include "AssetsLocation.h"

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
} // namespace

void setGuiAssetsFolderProvider (std::function<juce::File()> provider)
{
    auto& slot = providerSlot();
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.provider = std::move (provider);
}

juce::File getGuiAssetsFolder()
{
    std::function<juce::File()> provider;

    {
        auto& slot = providerSlot();
        const std::lock_guard<std::mutex> lock (slot.mutex);
        provider = slot.provider;
    }

    // Called outside the lock: the provider may search the disk.
    if (provider)
        return provider();

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("Assets");
}
