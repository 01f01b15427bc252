/*
 * Cleans the marketplace settings, builds URLs and request headers from them, judges JSON replies,
 * and loads and saves the settings. normaliseKellsmarketSettings is the centre: the functions that
 * take settings run it on a copy before using them, and the loaders run it last, so half-typed
 * input gets one form everywhere. canSendKellsmarketKey compares the origin of a URL with that of
 * the base address to decide whether the key may go there. One field list,
 * forEachKellsmarketField, drives both reading and writing of the XML file, while the key itself
 * goes to a CredentialStore.
 */
#include "Export/KellsmarketSettings.h"

#include "Common/Services/CredentialStore.h"

#include <Parameters/SafeReaders.h>

#include <cstring>

namespace
{
// The form that the differently written API addresses are brought to; the part behind the name
// travels as a query.
const juce::String kellsmarketApiPrefix = "/functions/kavrinoAPI";
const juce::String kellsmarketOldProductsEndpoint = "/functions/kavrinoAPI?route=/products&owner=seller";

bool kellsmarketStartsWith (const juce::String& text, const juce::String& prefix)
{
    return text.startsWithIgnoreCase (prefix);
}

bool isKellsmarketAbsoluteAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

// Removes all of them, so "host//" becomes "host" and a path beginning with a slash can be
// appended directly.
juce::String kellsmarketWithoutTrailingSlashes (juce::String text)
{
    while (text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String kellsmarketWithoutLeadingSlashes (juce::String text)
{
    while (text.startsWithChar ('/'))
        text = text.substring (1);
    return text;
}

// Only empty text counts as missing, so callers trim first; blanks alone would otherwise block the
// default.
juce::String kellsmarketEndpointOrDefault (const juce::String& endpoint, const char* fallback)
{
    return endpoint.isEmpty() ? juce::String (fallback) : endpoint;
}

// The parameter form of escaping also covers "&" and "=", so a value cannot split the query: "a&b"
// becomes "a%26b".
juce::String kellsmarketEncode (const juce::String& text) { return juce::URL::addEscapeChars (text, true); }

// The parts of an address that decide where a request goes.
struct KellsmarketOrigin
{
    // Lower case and without a final dot once valid is set, so that origins can be compared as
    // plain text. An IPv6 host keeps its brackets.
    juce::String scheme, host;
    int port = 0;
    // Set only at the very end of the parsing. An early return leaves it false while other fields
    // may already be filled, so it has to be tested first.
    bool valid = false;
};

KellsmarketOrigin kellsmarketOriginOf (const juce::String& url)
{
    KellsmarketOrigin origin;
    const int schemeEnd = url.indexOf ("://");
    // Zero is refused as well: the address would have an empty scheme.
    if (schemeEnd <= 0)
        return origin;

    origin.scheme = url.substring (0, schemeEnd).toLowerCase();
    auto rest = url.substring (schemeEnd + 3);
    const int authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    // User information could make one host look like another; such addresses get nothing.
    if (authority.isEmpty() || authority.containsAnyOf ("@\\ \t\r\n%"))
        return origin;

    juce::String portText;
    // An IPv6 address contains colons itself, so its host ends at the bracket: "[::1]:8080" gives
    // the host "[::1]" and the port text ":8080".
    if (authority.startsWithChar ('['))
    {
        const int close = authority.indexOfChar (']');
        if (close < 0)
            return origin;
        origin.host = authority.substring (0, close + 1);
        portText = authority.substring (close + 1);
    }
    else
    {
        const int colon = authority.indexOfChar (':');
        origin.host = colon < 0 ? authority : authority.substring (0, colon);
        // The colon stays in the port text, which tells "host:" with its missing number apart from
        // "host" without a port.
        portText = colon < 0 ? juce::String() : authority.substring (colon);
    }

    // "Host." and "host" name the same machine and must compare equal.
    origin.host = origin.host.toLowerCase();
    if (origin.host.endsWithChar ('.'))
        origin.host = origin.host.dropLastCharacters (1);

    if (portText.isNotEmpty())
    {
        // The length includes the colon, so one to five digits pass. That keeps the number within
        // an int; 99999 still gets through here and fails the range check below. Text behind a
        // closing bracket that does not start with a colon is refused too.
        if (! portText.startsWithChar (':') || portText.length() < 2 ||
            ! portText.substring (1).containsOnly ("0123456789") || portText.length() > 6)
            return origin;
        origin.port = portText.substring (1).getIntValue();
    }
    else
    {
        // Filling in the usual port makes an https address without a port equal to the same host
        // with ":443". Schemes other than http and https also get 80, but
        // isKellsmarketSafeTransport turns them away.
        origin.port = origin.scheme == "https" ? 443 : 80;
    }

    origin.valid = origin.host.isNotEmpty() && origin.port > 0 && origin.port < 65536;
    return origin;
}

bool isKellsmarketLoopbackHost (const juce::String& host)
{
    // Expects a host from kellsmarketOriginOf: the first two comparisons are exact and rely on its
    // lower case and kept brackets.
    return host == "localhost" || host == "[::1]" || host.matchesWildcard ("127.*", true);
}

bool isKellsmarketSafeTransport (const KellsmarketOrigin& origin)
{
    // Plain http passes only for a loopback host, where the request does not leave the machine.
    return origin.valid &&
           (origin.scheme == "https" || (origin.scheme == "http" && isKellsmarketLoopbackHost (origin.host)));
}
} // namespace

//==============================================================================
int KellsmarketSettings::getGalleryCount() const noexcept
{
    // Clamped here as well, so the count is in range even for settings that were never normalised.
    return juce::jlimit (1, maxGalleryItems, homeGalleryLimit);
}

juce::String KellsmarketSettings::makeCatalogUrl() const
{
    auto settings = *this;
    normaliseKellsmarketSettings (settings);

    juce::StringArray query;
    // Encodes name and value one by one; the "=" between them and the "&" put in by the final join
    // stay as separators.
    const auto add = [&query] (const juce::String& name, const juce::String& value)
    { query.add (kellsmarketEncode (name) + "=" + kellsmarketEncode (value)); };

    // Limit and sort are always sent, the rest only when set. With a limit of 0 and no filters the
    // query is "limit=1&sort=featured", provided the sort is empty or unknown.
    add ("limit", juce::String (settings.getGalleryCount()));
    add ("sort", settings.homeGallerySort);
    if (settings.homeGalleryCategory.isNotEmpty())
        add ("category", settings.homeGalleryCategory);
    if (settings.homeGalleryKeywords.isNotEmpty())
        add ("keywords", settings.homeGalleryKeywords);
    if (settings.homeGalleryProductIds.isNotEmpty())
        add ("ids", settings.homeGalleryProductIds);
    if (settings.homeGalleryDeveloperId.isNotEmpty())
        add ("developer_id", settings.homeGalleryDeveloperId);
    if (settings.homeGalleryFeaturedOnly)
        add ("featured", "1");
    if (settings.homeGallerySpotlight)
        add ("spotlight", "1");
    if (settings.homeGalleryDeveloperSpotlight)
        add ("developer_spotlight", "1");

    return settings.apiBaseUrl + "/functions/kavrinoCatalog?" + query.joinIntoString ("&");
}

//==============================================================================
juce::String makeKellsmarketApiRoute (const juce::String& remainder)
{
    auto rest = kellsmarketWithoutLeadingSlashes (remainder.trim());

    // Each prefix is tried once, from the outermost inwards, so the order matters:
    // "api/v1/kavrino/products" first loses "api/", then "v1/kavrino/", and leaves "products".
    for (const auto* prefix : { "api/", "functions/", "kavrinoAPI/", "v1/kavrino/" })
        if (kellsmarketStartsWith (rest, prefix))
            rest = rest.substring ((int) strlen (prefix));

    // The bare API name stands for no route at all. With a query behind it, only the query from
    // its "?" on is kept, which the next step appends unchanged.
    if (rest.equalsIgnoreCase ("kavrinoAPI"))
        rest = {};
    else if (kellsmarketStartsWith (rest, "kavrinoAPI?"))
        rest = rest.fromFirstOccurrenceOf ("?", true, false);

    if (rest.startsWithChar ('?'))
        return kellsmarketApiPrefix + rest;

    // The path moves into the route parameter, so its own query has to continue with "&":
    // "products?owner=seller" becomes "/functions/kavrinoAPI?route=/products&owner=seller".
    const int question = rest.indexOfChar ('?');
    // Stripped again because "?route=/" already brings the slash.
    const auto path = kellsmarketWithoutLeadingSlashes (question < 0 ? rest : rest.substring (0, question));
    const auto query = question < 0 ? juce::String() : rest.substring (question + 1);

    auto result = kellsmarketApiPrefix;
    if (path.isNotEmpty())
        result << "?route=/" << path;
    // Without a path there is no route parameter, and the query opens with "?" itself.
    if (query.isNotEmpty())
        result << (path.isNotEmpty() ? "&" : "?") << query;
    return result;
}

juce::String normaliseKellsmarketEndpoint (const juce::String& endpoint)
{
    auto text = endpoint.trim();
    // Empty text stays empty so that it does not turn into "/"; an absolute address is taken as
    // typed, with its own host and path.
    if (text.isEmpty() || isKellsmarketAbsoluteAddress (text))
        return text;

    // The prefix tests below expect the slash, and so does the joining with apiBaseUrl, which ends
    // without one.
    if (! text.startsWithChar ('/'))
        text = "/" + text;

    // Sees text by reference, including the slash just added. Valid only after the same prefix has
    // matched, since it cuts by length without looking.
    const auto after = [&text] (const char* prefix) { return text.substring ((int) strlen (prefix)); };

    if (kellsmarketStartsWith (text, "/api/kavrinoAPI/"))
        return makeKellsmarketApiRoute (after ("/api/kavrinoAPI/"));
    // Already in query form, so only the front is exchanged: "/api/kavrinoAPI?route=/x" becomes
    // "/functions/kavrinoAPI?route=/x".
    if (kellsmarketStartsWith (text, "/api/kavrinoAPI?"))
        return kellsmarketApiPrefix + text.fromFirstOccurrenceOf ("?", true, false);
    if (text.equalsIgnoreCase ("/api/kavrinoAPI"))
        return kellsmarketApiPrefix;
    if (kellsmarketStartsWith (text, "/functions/kavrinoAPI/"))
        return makeKellsmarketApiRoute (after ("/functions/kavrinoAPI/"));
    // Already in the wanted form; it is returned as written, letter case included.
    if (kellsmarketStartsWith (text, "/functions/kavrinoAPI?") ||
        text.equalsIgnoreCase (kellsmarketApiPrefix))
        return text;
    if (kellsmarketStartsWith (text, "/api/v1/kavrino/"))
        return makeKellsmarketApiRoute (after ("/api/v1/kavrino/"));
    // A path that matches none of the known forms is kept and gets nothing but the leading slash.
    return text;
}

void normaliseKellsmarketSettings (KellsmarketSettings& s)
{
    // The order of the steps counts: trimming comes before the tests for empty text, and defaults
    // are filled in before the endpoints are rewritten. A base address of blanks or slashes alone
    // ends up empty and gets the website address further down.
    s.apiBaseUrl = kellsmarketWithoutTrailingSlashes (s.apiBaseUrl.trim());
    s.connectionTestEndpoint = s.connectionTestEndpoint.trim();
    s.productsEndpoint = s.productsEndpoint.trim();
    s.publishEndpoint = s.publishEndpoint.trim();
    s.apiKey = s.apiKey.trim();
    s.pluginId = s.pluginId.trim();
    s.productId = s.productId.trim();

    if (s.homeGalleryLimit <= 0)
        s.homeGalleryLimit = 1;
    else if (s.homeGalleryLimit > KellsmarketSettings::maxGalleryItems)
        s.homeGalleryLimit = KellsmarketSettings::maxGalleryItems;

    s.homeGalleryCategory = s.homeGalleryCategory.trim();
    s.homeGalleryKeywords = s.homeGalleryKeywords.trim();
    s.homeGalleryProductIds = s.homeGalleryProductIds.trim();
    s.homeGalleryDeveloperId = s.homeGalleryDeveloperId.trim();
    // Lower case because the list of known sort names below is compared with exact case.
    s.homeGallerySort = s.homeGallerySort.trim().toLowerCase();

    if (s.apiBaseUrl.isEmpty())
        s.apiBaseUrl = kellsmarketWebsiteUrl;

    // The default passes through the same rewriting as a typed endpoint, so both end in one form.
    s.connectionTestEndpoint = normaliseKellsmarketEndpoint (kellsmarketEndpointOrDefault (
        s.connectionTestEndpoint, KellsmarketSettings::defaultConnectionTestEndpoint));
    s.productsEndpoint = normaliseKellsmarketEndpoint (
        kellsmarketEndpointOrDefault (s.productsEndpoint, KellsmarketSettings::defaultProductsEndpoint));
    s.publishEndpoint = normaliseKellsmarketEndpoint (
        kellsmarketEndpointOrDefault (s.publishEndpoint, KellsmarketSettings::defaultPublishEndpoint));

    // Older programs listed every product of the seller; the default now narrows it.
    if (s.productsEndpoint == kellsmarketOldProductsEndpoint)
        s.productsEndpoint = KellsmarketSettings::defaultProductsEndpoint;

    // An unknown or empty sort name falls back to "featured", so no other text reaches the
    // catalogue query.
    if (! juce::StringArray{ "featured", "newest", "rating", "sales" }.contains (s.homeGallerySort))
        s.homeGallerySort = "featured";
}

juce::String makeKellsmarketUrl (const KellsmarketSettings& settings, const juce::String& endpoint)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    auto chosen = endpoint.trim();
    // An empty endpoint means the publish endpoint here, whereas buildKellsmarketUrl falls back to
    // the connection test.
    if (chosen.isEmpty())
        chosen = s.publishEndpoint.trim();
    if (chosen.isEmpty())
        chosen = s.connectionTestEndpoint.trim();
    chosen = normaliseKellsmarketEndpoint (chosen);

    // An absolute endpoint ignores apiBaseUrl and may lead to another host; whether the key may
    // follow is for canSendKellsmarketKey to say.
    return isKellsmarketAbsoluteAddress (chosen) ? chosen : s.apiBaseUrl + chosen;
}

juce::String makeKellsmarketRequestHeaders (const KellsmarketSettings& settings)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    juce::String headers = "Accept: application/json\r\nX-Kavrino-Client: Kavrino\r\n";
    if (s.apiKey.isNotEmpty())
    {
        // A line break inside the key would end its header line and start a new one, so breaks are
        // removed from the middle too, not just trimmed at the ends.
        const auto key = s.apiKey.removeCharacters ("\r\n").trim();
        headers << "Authorization: Bearer " << key << "\r\n"
                << "X-Kellsmarket-API-Key: " << key << "\r\n";
    }
    return headers;
}

bool canSendKellsmarketKey (const KellsmarketSettings& settings, const juce::String& url)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    // Scheme, host and port must all match. With an https base on the standard port, the same host
    // with ":443" is accepted, while port 8443, plain http or a subdomain is refused. An invalid
    // address on either side refuses as well.
    const auto base = kellsmarketOriginOf (s.apiBaseUrl);
    const auto target = kellsmarketOriginOf (url.trim());
    return isKellsmarketSafeTransport (base) && isKellsmarketSafeTransport (target) &&
           base.scheme == target.scheme && base.host == target.host && base.port == target.port;
}

juce::String getFirstPresentJsonString (const juce::var& object, const juce::StringArray& keys)
{
    auto* dynamicObject = object.getDynamicObject();
    if (dynamicObject == nullptr)
        return {};

    // Looks for the first key with text, not merely the first one present: {"title":"","name":"X"}
    // asked for title and name gives "X". The order of the keys is the order of preference.
    for (const auto& key : keys)
    {
        const juce::Identifier name (key);
        if (! dynamicObject->hasProperty (name))
            continue;

        const auto& value = dynamicObject->getProperty (name);
        // A JSON null arrives as a void var and is passed over like a missing key.
        if (value.isVoid() || value.isUndefined())
            continue;

        // Numbers become text too, so an id of 42 gives "42".
        const auto text = value.toString();
        if (text.isNotEmpty())
            return text;
    }

    return {};
}

bool isKellsmarketSuccessResponse (const juce::var& reply, int statusCode)
{
    if (statusCode < 200 || statusCode > 299)
        return false;

    auto* object = reply.getDynamicObject();
    // Without an object there are no flags to read, and the 2xx status alone makes it a success.
    if (object == nullptr || reply.isArray())
        return true;

    // The first name found decides and later ones are not looked at: {"ok":false,"success":true}
    // is a failure. A flag that is null converts to false.
    for (const auto* name : { "ok", "success", "published", "created", "updated" })
        if (object->hasProperty (name))
            return (bool) object->getProperty (name);

    return true;
}

//==============================================================================
juce::File getKellsmarketSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("kellsmarket_settings.xml");
}

namespace
{
/** Calls visit (attribute name, field) for every field of the record in the file's order; the key
    first, which the file no longer holds but an older one may. */
template <typename Settings, typename Visitor> void forEachKellsmarketField (Settings& s, Visitor&& visit)
{
    // A new field needs one line here to be both read and written; its type selects the matching
    // overload of the visitor. The attribute names are the file format, so renaming one loses the
    // value saved under the old name.
    visit ("apiKey", s.apiKey);
    visit ("apiBaseUrl", s.apiBaseUrl);
    visit ("connectionTestEndpoint", s.connectionTestEndpoint);
    visit ("productsEndpoint", s.productsEndpoint);
    visit ("publishEndpoint", s.publishEndpoint);
    visit ("pluginId", s.pluginId);
    visit ("productId", s.productId);
    visit ("publishOnExport", s.publishOnExport);
    visit ("autoDownloadSamples", s.autoDownloadSamples);
    visit ("cachePreviews", s.cachePreviews);
    visit ("homeGalleryLimit", s.homeGalleryLimit);
    visit ("homeGalleryCategory", s.homeGalleryCategory);
    visit ("homeGalleryKeywords", s.homeGalleryKeywords);
    visit ("homeGalleryProductIds", s.homeGalleryProductIds);
    visit ("homeGalleryDeveloperId", s.homeGalleryDeveloperId);
    visit ("homeGallerySort", s.homeGallerySort);
    visit ("homeGalleryFeaturedOnly", s.homeGalleryFeaturedOnly);
    visit ("homeGallerySpotlight", s.homeGallerySpotlight);
    visit ("homeGalleryDeveloperSpotlight", s.homeGalleryDeveloperSpotlight);
}

struct KellsmarketAttributeReader
{
    const juce::XmlElement& xml;

    void operator() (const char* name, juce::String& field) const
    {
        // A missing attribute leaves the field alone, so settings missing from an older file keep
        // their defaults.
        if (xml.hasAttribute (name))
            field = xml.getStringAttribute (name);
    }
    void operator() (const char* name, bool& field) const
    {
        if (xml.hasAttribute (name))
            field = xml.getBoolAttribute (name);
    }
    void operator() (const char* name, int& field) const
    {
        if (xml.hasAttribute (name))
            field = xml.getIntAttribute (name);
    }
};

void readKellsmarketAttributes (const juce::XmlElement& xml, KellsmarketSettings& s)
{
    // Fills in raw values only; the callers normalise afterwards.
    forEachKellsmarketField (s, KellsmarketAttributeReader{ xml });
}

struct KellsmarketAttributeWriter
{
    juce::XmlElement& xml;

    void operator() (const char* name, const juce::String& field) const
    {
        // The key lives in the credential store, never in the file.
        if (juce::String (name) != "apiKey")
            xml.setAttribute (name, field);
    }
    // Written as 1 or 0, which getBoolAttribute reads back as true or false.
    void operator() (const char* name, bool field) const { xml.setAttribute (name, field ? 1 : 0); }
    void operator() (const char* name, int field) const { xml.setAttribute (name, field); }
};

std::unique_ptr<juce::XmlElement> readKellsmarketSettingsFile()
{
    const auto file = getKellsmarketSettingsFile();
    // A missing file gives null, and the callers then go on without it.
    return file.existsAsFile() ? SafeReaders::parseXmlFile (file) : nullptr;
}
} // namespace

KellsmarketSettings parseKellsmarketSettings (const void* data, size_t numBytes)
{
    // Works on the given bytes alone and asks no credential store, so the key is filled only if
    // the data carries the attribute. Data that does not parse gives the normalised defaults.
    KellsmarketSettings settings;
    if (auto xml = SafeReaders::parseXml (data, numBytes))
        readKellsmarketAttributes (*xml, settings);

    normaliseKellsmarketSettings (settings);
    return settings;
}

KellsmarketSettings loadKellsmarketSettings()
{
    auto store = CredentialStore::createForUser();
    return loadKellsmarketSettings (*store);
}

KellsmarketSettings loadKellsmarketSettings (CredentialStore& store)
{
    KellsmarketSettings settings;
    if (auto xml = readKellsmarketSettingsFile())
        readKellsmarketAttributes (*xml, settings);

    // The store's key wins; an older file's attribute stands in until the next save moves it.
    if (const auto key = store.read (kellsmarketApiKeyEntryName))
        settings.apiKey = *key;

    // Runs after both sources have been read, so a key from the store is trimmed as well.
    normaliseKellsmarketSettings (settings);
    return settings;
}

std::unique_ptr<juce::XmlElement> makeKellsmarketSettingsXml (const KellsmarketSettings& settings)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    auto xml = std::make_unique<juce::XmlElement> ("KellsmarketSettings");
    // The writer leaves out the key, so the element can be handed on without it.
    forEachKellsmarketField (s, KellsmarketAttributeWriter{ *xml });
    return xml;
}

void saveKellsmarketSettings (const KellsmarketSettings& settings)
{
    auto store = CredentialStore::createForUser();
    saveKellsmarketSettings (settings, *store);
}

void saveKellsmarketSettings (const KellsmarketSettings& settings, CredentialStore& store)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    // Carries no key, so writing it over an older file also removes the key kept there, once the
    // store has taken it.
    auto xml = makeKellsmarketSettingsXml (s);

    // When the store cannot take the key, an older file's key stays where it was rather than
    // being lost; the move is tried again at the next save.
    if (! store.write (kellsmarketApiKeyEntryName, s.apiKey))
        if (auto old = readKellsmarketSettingsFile())
            if (old->hasAttribute ("apiKey"))
                xml->setAttribute ("apiKey", old->getStringAttribute ("apiKey"));

    // The old file has to be read before this point, because writing replaces it and a key still
    // held there would be gone.
    const auto file = getKellsmarketSettingsFile();
    // An existing folder counts as success. Without a folder the file is not written, though the
    // key may already be in the store.
    if (! file.getParentDirectory().createDirectory())
        return;

    // writeTo writes a temporary file and moves it over the old one.
    (void) xml->writeTo (file);
}

//==============================================================================
juce::String buildKellsmarketUrl (const KellsmarketSettings& settings, const juce::String& endpoint)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    auto chosen = endpoint.trim();
    // The stored endpoint has already been normalised along with s, so only a passed one may still
    // need the rewriting below.
    if (chosen.isEmpty())
        chosen = s.connectionTestEndpoint;
    chosen = normaliseKellsmarketEndpoint (chosen);

    return isKellsmarketAbsoluteAddress (chosen) ? chosen : s.apiBaseUrl + chosen;
}

juce::String buildKellsmarketRequestHeaders (const KellsmarketSettings& settings)
{
    auto s = settings;
    normaliseKellsmarketSettings (s);

    // Unlike makeKellsmarketRequestHeaders this names a content type, which the JSON body of a
    // status change needs; requests without a body send it too.
    juce::String headers = "Accept: application/json\r\nContent-Type: application/json\r\n"
                           "X-Kavrino-Client: Kavrino\r\n";
    if (s.apiKey.isNotEmpty())
    {
        const auto key = s.apiKey.removeCharacters ("\r\n").trim();
        headers << "Authorization: Bearer " << key << "\r\n"
                << "X-Kellsmarket-API-Key: " << key << "\r\n";
    }
    return headers;
}

bool isKellsmarketResponseSuccessful (const juce::var& json, int statusCode)
{
    if (statusCode < 200 || statusCode > 299)
        return false;

    auto* object = json.getDynamicObject();
    if (object == nullptr || json.isArray())
        return true;

    // Differs from isKellsmarketSuccessResponse in the names it accepts after "ok" and "success":
    // a 200 with {"connected":false} is a failure here, while {"published":false} does not count.
    for (const auto* name : { "ok", "success", "connected", "authenticated", "valid" })
        if (object->hasProperty (name))
            return (bool) object->getProperty (name);

    return true;
}
