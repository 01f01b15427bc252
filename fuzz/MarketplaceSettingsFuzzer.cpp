// Any bytes as the marketplace settings file, "Kavrino/kellsmarket_settings.xml", and as the
// credential store's file beside it: both are read when the settings load.
#include "FuzzSupport.h"

#include "Common/Services/CredentialStore.h"
#include "Export/KellsmarketSettings.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool inScratchFolder = []
    {
        FuzzSupport::moveHomeIntoScratchFolder();
        return true;
    }();
    (void) inScratchFolder;

    const auto settingsFile = getKellsmarketSettingsFile();
    const auto credentialFile = FileCredentialStore::getUserFile();
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithData (data, size);
    credentialFile.replaceWithData (data, size);

    const auto settings = loadKellsmarketSettings();
    (void) settings.makeCatalogUrl();
    (void) makeKellsmarketUrl (settings, settings.productsEndpoint);
    (void) makeKellsmarketRequestHeaders (settings);
    (void) canSendKellsmarketKey (settings, makeKellsmarketUrl (settings, {}));
    (void) parseKellsmarketSettings (data, size);
    (void) FileCredentialStore::parseEntries (data, size);

    // The texts as endpoints and addresses too.
    if (const auto text = juce::String::createStringFromData (data, (int) size); text.isNotEmpty())
    {
        (void) normaliseKellsmarketEndpoint (text);
        (void) canSendKellsmarketKey (settings, text);
    }
    return 0;
}
