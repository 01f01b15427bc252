/*
 * Talks to the marketplace service over HTTP and turns its replies into KellsmarketServiceReply
 * values. Each request takes a normalised copy of the settings, builds its URL, asks
 * mayKellsmarketRequestGo whether the key may travel there, sends through sendKellsmarketRequest
 * and hands the status code and body to a reader. That question has to come first, since the
 * sender itself tests only redirect targets. The URL makers and the readers use no network, and no
 * state is kept between calls.
 */
#include "Export/KellsmarketService.h"

#include "Export/KellsmarketCatalog.h"

#include <Parameters/SafeReaders.h>

namespace
{
// Letter case is ignored. Text with another scheme, or with none, is handled by the callers as a
// relative address.
bool isKellsmarketServiceWebAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

// The text as JSON, or a void var when it is not (outside bytes: the safe reader).
juce::var parseKellsmarketServiceJson (const juce::String& body)
{
    // A void var counts as a reply without flags: isKellsmarketResponseSuccessful then goes by the
    // status code alone and the default message stays.
    return SafeReaders::parseJson (body).value_or (juce::var());
}

// The server's own words replace the default; a failure names its status code.
juce::String applyKellsmarketServerMessage (const juce::var& json, bool succeeded, int statusCode,
                                            juce::String message)
{
    // The first key with text wins, so {"status":"ok","message":"Hi"} gives "Hi" and
    // {"status":"ok"} gives "ok". An array or a plain value has no such keys and keeps the
    // default.
    if (json.getDynamicObject() != nullptr && ! json.isArray())
        if (const auto fromServer =
                getFirstPresentJsonString (json, { "message", "status", "error", "detail" });
            fromServer.isNotEmpty())
            message = fromServer;

    // "Connection failed" with 404 becomes "Connection failed (HTTP 404)". A text that already
    // speaks of HTTP is left alone so that the code does not appear twice.
    if (! succeeded && statusCode != 0 && ! message.contains ("HTTP"))
        message << " (HTTP " << statusCode << ")";

    return message;
}

KellsmarketServiceReply readKellsmarketSimpleReply (int statusCode, const juce::String& body,
                                                    const char* successText, const char* failureText)
{
    const auto json = parseKellsmarketServiceJson (body);
    KellsmarketServiceReply reply;
    // Decided before the message, which depends on it twice: for the default text and for the
    // status code suffix.
    reply.succeeded = isKellsmarketResponseSuccessful (json, statusCode);
    reply.message = applyKellsmarketServerMessage (json, reply.succeeded, statusCode,
                                                   reply.succeeded ? successText : failureText);
    return reply;
}

//==============================================================================
struct KellsmarketHttpResult
{
    // Stays false when no reply arrived, which callers must check before they use the status code
    // or the body.
    bool responded = false;
    int statusCode = 0;
    juce::String body;
};

// "scheme://authority" of an absolute address.
juce::String kellsmarketServiceOriginOf (const juce::String& url)
{
    const int schemeEnd = url.indexOf ("://");
    if (schemeEnd < 0)
        return {};

    const int authorityEnd = url.indexOfAnyOf ("/?#", schemeEnd + 3);
    return authorityEnd < 0 ? url : url.substring (0, authorityEnd);
}

// Where a redirect's Location header leads from this address; empty when it is of a form we do
// not follow.
juce::String resolveKellsmarketRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    if (isKellsmarketServiceWebAddress (target))
        return target;
    // A target beginning with "//" names a host of its own; joined to the origin, that host would
    // turn into a piece of the path. It gives an empty result, as does a relative target such as
    // "next".
    if (target.startsWithChar ('/') && ! target.startsWith ("//"))
        if (const auto origin = kellsmarketServiceOriginOf (from); origin.isNotEmpty())
            return origin + target;
    return {};
}

bool isKellsmarketRedirectStatus (int statusCode)
{
    // Other 3xx codes, such as 304, are no redirect here and come back as the final reply.
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 ||
           statusCode == 308;
}

// Reads the reply in chunks; a reply longer than the limit or not UTF-8 gives an empty text.
juce::String readKellsmarketServiceBody (juce::WebInputStream& stream, KellsmarketRequestCanceller* canceller)
{
    juce::MemoryBlock bytes;
    char buffer[32 * 1024];

    for (;;)
    {
        // Asked before every chunk, so a cancelled request stops between two reads of a long
        // reply.
        if (canceller != nullptr && canceller->isCancelled())
            return {};

        const int got = stream.read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            break;

        bytes.append (buffer, (size_t) got);
        // Tested after the append, so the block outgrows the limit by one chunk at most. A reply
        // of exactly maxReplyBytes is still accepted.
        if (bytes.getSize() > KellsmarketService::maxReplyBytes)
            return {};
    }

    return SafeReaders::textFromUTF8 (bytes.getData(), bytes.getSize()).value_or (juce::String());
}

// One request and the redirects it may follow. Redirects are followed here rather than by the
// network layer, which would repeat the key's headers to wherever the server points.
KellsmarketHttpResult sendKellsmarketRequest (const KellsmarketSettings& settings, juce::String url,
                                              bool post, juce::String body, int timeoutMs,
                                              KellsmarketRequestCanceller* canceller)
{
    KellsmarketHttpResult result;
    // Built once and sent again with each followed redirect, key included; that is why every new
    // target is checked against the key below.
    const auto headers = buildKellsmarketRequestHeaders (settings);
    const bool carriesKey = settings.apiKey.isNotEmpty();

    // Only a return ends the loop. With maxRedirects at 3 the rounds 0, 1 and 2 may follow a
    // redirect, so at most four requests go out; a redirect answered in round 3 is returned as the
    // result.
    for (int redirect = 0;; ++redirect)
    {
        // The query stays part of the address. Parsed into parameters, it could move into the body
        // of a POST, and the status route needs its "?route=" in the address.
        auto address = juce::URL::createWithoutParsing (url);
        if (post)
            address = address.withPOSTData (body);

        juce::WebInputStream stream (address, post);
        // These options take effect only when set before connect.
        stream.withExtraHeaders (headers).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

        // Stands before connect so that the blocking calls below are covered. Declared after the
        // stream, it is also destroyed before it and never outlives the stream it refers to.
        const KellsmarketRequestCanceller::ScopedRequest request (canceller, stream);
        // A request cancelled while connecting counts as unanswered, even if the connection came
        // about.
        if (! stream.connect (nullptr) || stream.isError() ||
            (canceller != nullptr && canceller->isCancelled()))
            return result;

        const auto status = stream.getStatusCode();
        if (isKellsmarketRedirectStatus (status) && redirect < KellsmarketService::maxRedirects)
        {
            // A missing Location header reads as empty text, which resolves to an empty target and
            // is not followed.
            const auto next = resolveKellsmarketRedirect (url, stream.getResponseHeaders()["Location"]);
            // Without a key, a resolved target is followed to whatever host it names. When the
            // target is refused, the redirect reply itself becomes the result, so a 302 ends as a
            // failure with "(HTTP 302)".
            if (next.isNotEmpty() && (! carriesKey || canSendKellsmarketKey (settings, next)))
            {
                // The next relative Location is resolved against this address, not against the
                // first one.
                url = next;
                // As browsers do: only 307 and 308 repeat a POST.
                if (status != 307 && status != 308)
                {
                    post = false;
                    body = {};
                }
                continue;
            }
        }

        // Error codes such as 404 or 500 count as an answer too; the readers judge them.
        result.responded = true;
        result.statusCode = status;
        result.body = readKellsmarketServiceBody (stream, canceller);
        return result;
    }
}

KellsmarketServiceReply makeKellsmarketInsecureReply()
{
    // succeeded keeps its default of false.
    KellsmarketServiceReply reply;
    reply.message = kellsmarketInsecureBaseUrlMessage;
    return reply;
}

KellsmarketSettings normalisedKellsmarketCopy (const KellsmarketSettings& settings)
{
    // Normalising works in place, so a copy keeps the caller's settings as they were.
    auto s = settings;
    normaliseKellsmarketSettings (s);
    return s;
}

bool mayKellsmarketRequestGo (const KellsmarketSettings& s, const juce::String& url)
{
    // Without a key there is nothing to protect, and plain http or another host is allowed.
    return s.apiKey.isEmpty() || canSendKellsmarketKey (s, url);
}
} // namespace

//==============================================================================
juce::String KellsmarketService::makeProductsUrl (const KellsmarketSettings& settings)
{
    // Normalised before the search for "?", because rewriting may add a query:
    // "/api/kavrinoAPI/products" becomes "/functions/kavrinoAPI?route=/products", and the limit
    // then has to follow with "&".
    const auto s = normalisedKellsmarketCopy (settings);
    const auto endpoint = s.productsEndpoint;
    return buildKellsmarketUrl (s, endpoint + (endpoint.containsChar ('?') ? "&" : "?") + "limit=100");
}

// An id "a/b" goes out as "a%2Fb". The route already has the form that
// normaliseKellsmarketEndpoint returns unchanged, so the encoding survives buildKellsmarketUrl.
juce::String KellsmarketService::makeProductStatusUrl (const KellsmarketSettings& settings,
                                                       const juce::String& productId)
{
    // The id comes from the server: encoded, it cannot reach another route.
    return buildKellsmarketUrl (settings, "/functions/kavrinoAPI?route=/products/" +
                                              juce::URL::addEscapeChars (productId, true) + "/control");
}

juce::String KellsmarketService::makeProductStatusBody (const juce::String& status)
{
    // The var below takes a counted reference and frees the object; no delete belongs here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("status", status);
    return juce::JSON::toString (juce::var (object));
}

juce::String KellsmarketService::makeProductOpenUrl (const KellsmarketSettings& settings,
                                                     const KellsmarketProduct& product)
{
    // Normalising leaves apiBaseUrl without a trailing slash, so exactly one slash is put in when
    // the address has none.
    const auto s = normalisedKellsmarketCopy (settings);
    auto address = product.editUrl.trim();
    if (address.isEmpty())
        address = "/ProductEditor?id=" + juce::URL::addEscapeChars (product.productId, true);

    if (isKellsmarketServiceWebAddress (address))
        return address;

    // Without the slash a relative address would run on into the base's host name.
    return s.apiBaseUrl + (address.startsWithChar ('/') ? "" : "/") + address;
}

KellsmarketServiceReply KellsmarketService::readConnectionReply (int statusCode, const juce::String& body)
{
    return readKellsmarketSimpleReply (statusCode, body, "Connected", "Connection failed");
}

KellsmarketServiceReply KellsmarketService::readProductStatusReply (int statusCode, const juce::String& body)
{
    return readKellsmarketSimpleReply (statusCode, body, "Product updated", "Product update failed");
}

KellsmarketServiceReply KellsmarketService::readProductListReply (int statusCode, const juce::String& body)
{
    const auto json = parseKellsmarketServiceJson (body);
    const bool rootIsObject = json.getDynamicObject() != nullptr && ! json.isArray();

    // list points into json, so json has to outlive the loop over the elements. The reply may be
    // the array itself or an object holding it; the first key with an array wins, even an empty
    // one.
    const juce::Array<juce::var>* list = json.getArray();
    if (list == nullptr && rootIsObject)
        for (const auto* key : { "products", "data", "items" })
            if ((list = json[key].getArray()) != nullptr)
                break;

    KellsmarketServiceReply reply;
    const juce::StringArray pluginIdKeys{ "plugin_id", "pluginId", "app_id", "appId" };

    if (list != nullptr)
    {
        for (const auto& element : *list)
        {
            if (element.getDynamicObject() == nullptr || element.isArray())
                continue;

            KellsmarketProduct product;
            product.productId =
                getFirstPresentJsonString (element, { "product_id", "productId", "id", "uuid" });
            // Without an id a product could be neither opened in the editor nor updated, so the
            // element is dropped. A numeric id is kept as its text.
            if (product.productId.isEmpty())
                continue;

            product.title = getFirstPresentJsonString (element, { "title", "name" });
            if (product.title.isEmpty())
                product.title = product.productId;
            product.status = getFirstPresentJsonString (element, { "status" });
            if (product.status.isEmpty())
                product.status = "draft";
            product.pluginId = getFirstPresentJsonString (element, pluginIdKeys);
            // May stay empty; makeProductOpenUrl then builds the editor address from the id.
            product.editUrl =
                getFirstPresentJsonString (element, { "edit_url", "editUrl", "seller_url", "sellerUrl" });
            reply.products.add (product);
        }
    }

    if (! reply.products.isEmpty())
    {
        reply.rememberedProductId = reply.products.getReference (0).productId;
        reply.rememberedPluginId = reply.products.getReference (0).pluginId;
    }

    // Only the first product is asked for its plugin id; when it has none, or the list is empty,
    // the reply's root may name one.
    if (reply.rememberedPluginId.isEmpty() && rootIsObject)
        reply.rememberedPluginId = getFirstPresentJsonString (json, pluginIdKeys);

    const auto n = reply.products.size();
    const bool successRule = isKellsmarketResponseSuccessful (json, statusCode);
    // Listed products outweigh the status code and the reply's own flags.
    reply.succeeded = n > 0 || successRule;

    // An empty list with 200 reads "Products endpoint reached", with 404 "No products returned
    // (HTTP 404)", unless the server sent words of its own.
    if (n > 0)
        reply.message = "Loaded " + juce::String (n) + " Kavrino product" + (n == 1 ? "" : "s");
    else
        reply.message = applyKellsmarketServerMessage (json, reply.succeeded, statusCode,
                                                       successRule ? "Products endpoint reached"
                                                                   : "No products returned");
    return reply;
}

//==============================================================================
KellsmarketServiceReply KellsmarketService::testConnection (const KellsmarketSettings& settings,
                                                            KellsmarketRequestCanceller* canceller)
{
    // The same normalised copy serves the URL, the key check and the headers, so all three agree
    // on base address and key.
    const auto s = normalisedKellsmarketCopy (settings);
    const auto url = buildKellsmarketUrl (s, s.connectionTestEndpoint);
    if (! mayKellsmarketRequestGo (s, url))
        return makeKellsmarketInsecureReply();

    const auto http = sendKellsmarketRequest (s, url, false, {}, connectionTimeoutMs, canceller);
    // Also the way out for a cancelled connection attempt, which gets the same message.
    if (! http.responded)
    {
        KellsmarketServiceReply reply;
        reply.message = "Could not connect";
        return reply;
    }

    return readConnectionReply (http.statusCode, http.body);
}

KellsmarketServiceReply KellsmarketService::fetchProducts (const KellsmarketSettings& settings,
                                                           KellsmarketRequestCanceller* canceller)
{
    const auto s = normalisedKellsmarketCopy (settings);
    const auto url = makeProductsUrl (s);
    if (! mayKellsmarketRequestGo (s, url))
        return makeKellsmarketInsecureReply();

    const auto http = sendKellsmarketRequest (s, url, false, {}, productsTimeoutMs, canceller);
    if (! http.responded)
    {
        KellsmarketServiceReply reply;
        reply.message = "Could not load products";
        return reply;
    }

    return readProductListReply (http.statusCode, http.body);
}

KellsmarketServiceReply KellsmarketService::updateProductStatus (const KellsmarketSettings& settings,
                                                                 const juce::String& productId,
                                                                 const juce::String& status,
                                                                 KellsmarketRequestCanceller* canceller)
{
    const auto s = normalisedKellsmarketCopy (settings);
    const auto url = makeProductStatusUrl (s, productId);
    if (! mayKellsmarketRequestGo (s, url))
        return makeKellsmarketInsecureReply();

    const auto http =
        sendKellsmarketRequest (s, url, true, makeProductStatusBody (status), statusTimeoutMs, canceller);
    // The same words as a refused update, but without a status code, since there is none to name.
    if (! http.responded)
    {
        KellsmarketServiceReply reply;
        reply.message = "Product update failed";
        return reply;
    }

    return readProductStatusReply (http.statusCode, http.body);
}
