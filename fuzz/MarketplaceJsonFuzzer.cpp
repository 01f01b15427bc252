// Any bytes as a reply of the marketplace's catalogue route: the products, their fields and the
// spotlight developer, read as the home page's catalogue run reads them (covers not fetched);
// and as a reply to each of the settings tab's requests, with a few status codes.
#include "FuzzSupport.h"

#include "Export/KellsmarketCatalog.h"
#include "Export/KellsmarketService.h"

#include <Parameters/SafeReaders.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = SafeReaders::textFromUTF8 (data, size).value_or (juce::String());

    KellsmarketCatalogResult result;
    KellsmarketCatalog::readReply (
        text, KellsmarketSettings::maxGalleryItems, result,
        [] (const juce::String&) { return juce::Image(); }, [] { return false; });

    if (const auto reply = SafeReaders::parseJson (text))
    {
        for (int status : { 0, 200, 201, 404 })
            (void) isKellsmarketSuccessResponse (*reply, status);
        (void) getFirstPresentJsonString (*reply, { "message", "error", "ok" });
    }

    for (int status : { 0, 200, 302, 401 })
    {
        (void) KellsmarketService::readConnectionReply (status, text);
        (void) KellsmarketService::readProductStatusReply (status, text);
        const auto list = KellsmarketService::readProductListReply (status, text);
        for (const auto& product : list.products)
            (void) KellsmarketService::makeProductOpenUrl (KellsmarketSettings(), product);
    }
    return 0;
}
