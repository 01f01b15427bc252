#include "AssetsLocation.h"

#include "FolderProvider.h"

namespace
{
FolderProvider& assetsFolderProvider()
{
    static FolderProvider provider;
    return provider;
}
} // namespace

void setGuiAssetsFolderProvider (std::function<juce::File()> provider)
{
    assetsFolderProvider().set (std::move (provider));
}

juce::File getGuiAssetsFolder()
{
    return assetsFolderProvider().get ([] {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Kavrino")
            .getChildFile ("Assets");
    });
}
