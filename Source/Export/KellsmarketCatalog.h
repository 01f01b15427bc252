#pragma once

#include "Export/KellsmarketSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <mutex>

/** One product of the home gallery. */
struct KellsmarketCatalogItem
{
    juce::String id, title, type, description, developer, price, coverUrl, productUrl, slug;
    juce::Image coverImage;
    bool featured = false;
};

/** What one catalogue run found, for the home page's landing content to show. */
struct KellsmarketCatalogResult
{
    /** The products in reply order, at most galleryCount of them. */
    juce::Array<KellsmarketCatalogItem> items;
    juce::String spotlightDeveloper;

    /** Empty when there are items; otherwise why there are none. */
    juce::String message;

    /** homeGalleryLimit clamped to 1..8. */
    int galleryCount = 4;

    /** True when the run was asked to stop: its results are incomplete and are not shown. */
    bool stopped = false;
};

/**
    Lets another thread end the requests of a catalogue run at once: the page that started the
    run cancels it when it closes, and the run then returns without waiting for its time-outs.
*/
class KellsmarketRequestCanceller
{
public:
    KellsmarketRequestCanceller() = default;

    /** Marks the run stopped and cancels the request in progress, if any. Any thread. */
    void cancel();

    bool isCancelled() const noexcept { return cancelled.load(); }

    /** While it lives, cancel() also cancels this stream (at once, when already cancelled). */
    class ScopedRequest
    {
    public:
        ScopedRequest (KellsmarketRequestCanceller* owner, juce::WebInputStream& stream);
        ~ScopedRequest();

    private:
        KellsmarketRequestCanceller* owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedRequest)
    };

private:
    std::mutex lock;
    juce::WebInputStream* current = nullptr;
    std::atomic<bool> cancelled{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KellsmarketRequestCanceller)
};

namespace KellsmarketCatalog
{
inline constexpr int requestTimeoutMs = 6000;
inline constexpr int requestRedirects = 3;
inline constexpr int coverTimeoutMs = 15000;
inline constexpr int coverRedirects = 4;

/** Most bytes of a cover read (12 MiB); a larger cover is cut there and then normally fails to
    decode. */
inline constexpr size_t maxCoverBytes = 12 * 1024 * 1024;

/** Most bytes of a catalogue reply read; a longer reply is not read as JSON. */
inline constexpr size_t maxReplyBytes = 16 * 1024 * 1024;

inline constexpr const char* unreachableMessage =
    "Could not reach the Kellsmarket catalog endpoint. Check network and API Base URL.";
inline constexpr const char* htmlMessage =
    "Kellsmarket catalog endpoint returned an HTML page, not product JSON. Check the API route/deployment.";
inline constexpr const char* invalidJsonMessage = "Kellsmarket catalog response was not valid JSON.";
inline constexpr const char* noProductsMessage =
    "No products matched the current home-gallery filters in Kellsmarket settings.";

/** Reads a catalogue reply's text into the result (items, spotlight developer, message), taking
    each cover from loadCover. shouldStop is asked after each product. The text is outside bytes:
    it is parsed by the safe JSON reader. */
void readReply (const juce::String& text, int galleryCount, KellsmarketCatalogResult& result,
                const std::function<juce::Image (const juce::String&)>& loadCover,
                const std::function<bool()>& shouldStop);
} // namespace KellsmarketCatalog

/** The decoded cover image at this address, or a null image when the address is empty or not
    http(s), nothing arrives, or the bytes do not decode. At most 12 MiB are read, in chunks; the
    canceller (when given) ends the transfer. */
juce::Image downloadCoverImage (const juce::String& url, KellsmarketRequestCanceller* canceller = nullptr);

/**
    One catalogue run, the body of the home page's catalogue thread: asks the catalogue route for
    the gallery's products (an anonymous GET, no key), reads the reply and downloads each cover.

    shouldStop (the thread's exit request) is asked between the reply's chunks and after each
    product; the canceller ends a request in progress at once. A stopped run returns with
    result.stopped set, and its caller publishes nothing.

    HomePageLandingContent::run calls this and hands the result over under its lock.
*/
KellsmarketCatalogResult fetchKellsmarketCatalog (const KellsmarketSettings& settings,
                                                  std::function<bool()> shouldStop,
                                                  KellsmarketRequestCanceller* canceller = nullptr);
