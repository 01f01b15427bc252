// Any bytes as the release feed's reply: the release, its digest line and its chosen installer.
#include "FuzzSupport.h"

#include "App/AppUpdateChecker.h"

#include <Parameters/SafeReaders.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The reply is read as the check reads it: valid UTF-8 or nothing.
    const auto text = SafeReaders::textFromUTF8 (data, size).value_or (juce::String());

    for (auto platform : { BundlePlatform::Windows, BundlePlatform::Linux })
    {
        const auto release = AppUpdateChecker::parseRelease (text, platform);
        (void) AppUpdateChecker::compareVersions (AppUpdateChecker::currentVersion, release.version);
        (void) AppUpdateChecker::isAllowedAddress (release.downloadUrl);
    }

    (void) AppUpdateChecker::findDigest (text);
    (void) AppUpdateChecker::compareVersions (text, AppUpdateChecker::normaliseVersion (text));
    bool patch = false;
    (void) AppUpdateChecker::scoreAsset (text, BundlePlatform::Windows, patch);
    return 0;
}
