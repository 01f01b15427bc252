/*
 * Downloads the product catalogue, reads its JSON into items and fetches each item's cover, all
 * synchronously on the calling thread. fetchKellsmarketCatalog opens the request, reads a
 * size-limited reply and hands the text to readReply, which calls back into downloadCoverImage for
 * the covers. Another thread can stop the work through a KellsmarketRequestCanceller, which holds
 * a pointer to the one stream in use, guarded by its lock. Requests that share a canceller must
 * therefore follow one another, not overlap.
 */
#include "Export/KellsmarketCatalog.h"

#include <GUI/SafeImageReader.h>
#include <Parameters/SafeReaders.h>

//==============================================================================
void KellsmarketRequestCanceller::cancel()
{
    // The flag and the stream change under one lock, so a request is either registered already and
    // cancelled here, or finds the flag set when it registers.
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;
    if (current != nullptr)
        current->cancel();
}

KellsmarketRequestCanceller::ScopedRequest::ScopedRequest (KellsmarketRequestCanceller* ownerToUse,
                                                           juce::WebInputStream& stream)
    : owner (ownerToUse)
{
    if (owner == nullptr)
        return;

    // A cancel that came before this request, for example between two covers, is applied to the
    // new stream at once, before it connects.
    const std::lock_guard<std::mutex> guard (owner->lock);
    owner->current = &stream;
    if (owner->cancelled)
        stream.cancel();
}

KellsmarketRequestCanceller::ScopedRequest::~ScopedRequest()
{
    if (owner == nullptr)
        return;

    // Waits for a cancel in progress, so the stream is not destroyed while cancel() is using it.
    // The stream must outlive this object for that to hold.
    const std::lock_guard<std::mutex> guard (owner->lock);
    owner->current = nullptr;
}

//==============================================================================
namespace
{
bool isKellsmarketWebAddress (const juce::String& url)
{
    return url.startsWithIgnoreCase ("http://") || url.startsWithIgnoreCase ("https://");
}

// Reads a reply in chunks up to maxBytes; false when asked to stop or the transfer failed
// before anything was read. overLimit tells whether there was more than maxBytes.
bool readKellsmarketReply (juce::WebInputStream& stream, size_t maxBytes, juce::MemoryBlock& bytes,
                           const std::function<bool()>& shouldStop, bool& overLimit)
{
    overLimit = false;
    char buffer[64 * 1024];

    for (;;)
    {
        if (shouldStop())
            return false;

        // bytes must start empty and never grows past maxBytes, so the subtraction cannot wrap.
        // Asking for one byte more than fits tells a full reply from an oversized one: with a
        // limit of 10 and 8 bytes held, room is 2 and 3 are wanted; if 3 arrive, 2 are kept and
        // overLimit is set.
        const auto room = maxBytes - bytes.getSize();
        const int wanted = (int) juce::jmin ((size_t) sizeof (buffer), room + 1);
        const int got = stream.read (buffer, wanted);
        if (got <= 0)
            return true;

        if ((size_t) got > room)
        {
            bytes.append (buffer, room);
            overLimit = true;
            return true;
        }

        bytes.append (buffer, (size_t) got);
    }
}

// Only prepares a GET request; the network is first used when the caller connects, which leaves
// time to register the stream with a canceller.
std::unique_ptr<juce::WebInputStream> openKellsmarketRequest (const juce::String& url, int timeoutMs,
                                                              int redirects)
{
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
    stream->withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (redirects);
    return stream;
}

KellsmarketCatalogItem
readKellsmarketCatalogItem (const juce::var& product,
                            const std::function<juce::Image (const juce::String&)>& loadCover)
{
    const auto first = [&product] (const juce::StringArray& keys)
    { return getFirstPresentJsonString (product, keys); };

    KellsmarketCatalogItem item;
    item.id = first ({ "id" });
    item.title = first ({ "title", "name" });
    item.type = first ({ "product_type", "plugin_type", "type" });
    item.description = first ({ "short_description", "description" });
    if (item.description.isEmpty())
        item.description = "Kellsmarket product";
    else if (item.description.length() > 160)
        item.description = item.description.substring (0, 160);
    item.developer = first ({ "developer_name", "seller_name", "vendor" });
    // The sale price is looked up by itself so that an empty one still falls back to the normal
    // price.
    item.price = first ({ "sale_price" });
    if (item.price.isEmpty())
        item.price = first ({ "price" });
    item.coverUrl = first ({ "cover_image", "image", "thumbnail" });
    item.productUrl =
        first ({ "product_url", "marketplace_url", "url", "permalink", "href", "public_url", "store_url" });
    item.slug = first ({ "slug", "handle" });

    // The first key with a value decides, even when it is false: is_featured false with featured
    // true gives false. A JSON null counts as absent.
    for (const auto* key : { "is_featured", "featured" })
    {
        const auto& value = product[key];
        if (! value.isVoid() && ! value.isUndefined())
        {
            item.featured = (bool) value;
            break;
        }
    }

    item.coverImage = loadCover (item.coverUrl);
    return item;
}
} // namespace

//==============================================================================
void KellsmarketCatalog::readReply (const juce::String& text, int galleryCount,
                                    KellsmarketCatalogResult& result,
                                    const std::function<juce::Image (const juce::String&)>& loadCover,
                                    const std::function<bool()>& shouldStop)
{
    // Set before parsing so that a web page sent in place of JSON keeps this message when the
    // parse below fails.
    if (text.trimStart().startsWithChar ('<'))
        result.message = htmlMessage;

    const auto parsed = SafeReaders::parseJson (text);
    if (! parsed.has_value() || parsed->getDynamicObject() == nullptr)
    {
        if (result.message.isEmpty())
            result.message = invalidJsonMessage;
        return;
    }

    const auto& reply = *parsed;
    result.spotlightDeveloper =
        getFirstPresentJsonString (reply["developer_spotlight"], { "developer_name", "name" });

    // A missing "products", or one that is not an array, ends in noProductsMessage below.
    if (const auto* products = reply["products"].getArray())
    {
        for (const auto& product : *products)
        {
            if (product.getDynamicObject() != nullptr)
            {
                // The cover is loaded before the title is checked, so an untitled product costs a
                // download yet takes no place in the gallery.
                auto item = readKellsmarketCatalogItem (product, loadCover);
                if (item.title.isNotEmpty())
                    result.items.add (std::move (item));
            }

            if (result.items.size() >= galleryCount || shouldStop())
                break;
        }
    }

    if (result.items.isEmpty() && result.message.isEmpty())
        result.message = noProductsMessage;
}

juce::Image downloadCoverImage (const juce::String& url, KellsmarketRequestCanceller* canceller)
{
    // Only web addresses: the address comes from the server and could name a local file.
    if (url.isEmpty() || ! isKellsmarketWebAddress (url.trim()))
        return {};

    auto stream = openKellsmarketRequest (url.trim(), KellsmarketCatalog::coverTimeoutMs,
                                          KellsmarketCatalog::coverRedirects);
    juce::MemoryBlock bytes;
    bool overLimit = false;
    {
        // Declared after the stream and closed before it, so the canceller holds no dangling
        // pointer, also on the early return.
        const KellsmarketRequestCanceller::ScopedRequest request (canceller, *stream);
        const auto stopped = [canceller] { return canceller != nullptr && canceller->isCancelled(); };
        if (! stream->connect (nullptr) || stream->isError() ||
            ! readKellsmarketReply (*stream, KellsmarketCatalog::maxCoverBytes, bytes, stopped, overLimit))
            return {};
    }

    if (bytes.getSize() < 5)
        return {};

    return SafeImageReader::fromMemoryBlock (bytes);
}

KellsmarketCatalogResult fetchKellsmarketCatalog (const KellsmarketSettings& settings,
                                                  std::function<bool()> shouldStop,
                                                  KellsmarketRequestCanceller* canceller)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    // Both ways of stopping are optional and either is enough; shouldStop is not called once the
    // canceller is cancelled.
    const auto stopRequested = [&shouldStop, canceller]
    { return (canceller != nullptr && canceller->isCancelled()) || (shouldStop != nullptr && shouldStop()); };

    KellsmarketCatalogResult result;
    result.galleryCount = s.getGalleryCount();

    auto stream = openKellsmarketRequest (s.makeCatalogUrl(), KellsmarketCatalog::requestTimeoutMs,
                                          KellsmarketCatalog::requestRedirects);
    juce::MemoryBlock bytes;
    bool overLimit = false;
    bool connected = false;
    bool complete = false;
    {
        // This scope must end before the covers load: their requests register with the same
        // canceller and would replace this stream's pointer.
        const KellsmarketRequestCanceller::ScopedRequest request (canceller, *stream);
        // As URL::createInputStream: a connection that ended in an error gave no response.
        connected = stream->connect (nullptr) && ! stream->isError();
        if (connected)
            complete = readKellsmarketReply (*stream, KellsmarketCatalog::maxReplyBytes, bytes, stopRequested,
                                             overLimit);
    }
    stream.reset();

    // Tested before the connection result, because a cancelled request also looks like a failed
    // one and would be reported as unreachable.
    if (stopRequested())
    {
        result.stopped = true;
        return result;
    }

    if (! connected || ! complete)
    {
        result.message = KellsmarketCatalog::unreachableMessage;
    }
    else
    {
        // A reply that is not UTF-8, or longer than we read, is not product JSON.
        auto text = SafeReaders::textFromUTF8 (bytes.getData(), bytes.getSize()).value_or (juce::String());
        // The cut text is not parsed; just enough is kept for readReply to choose between the HTML
        // and the invalid JSON message.
        if (overLimit)
            text = text.trimStart().startsWithChar ('<') ? juce::String ("<") : juce::String();

        KellsmarketCatalog::readReply (
            text, result.galleryCount, result,
            [canceller] (const juce::String& url) { return downloadCoverImage (url, canceller); },
            stopRequested);
    }

    // A stop while covers were loading leaves a partial list, which is dropped rather than
    // returned as the whole catalogue.
    if (stopRequested())
    {
        result.stopped = true;
        result.items.clear();
        return result;
    }

    if (result.items.isEmpty() == false)
        result.message = {};

    return result;
}
