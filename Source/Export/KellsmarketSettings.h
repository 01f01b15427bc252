#pragma once

#include <juce_core/juce_core.h>

class CredentialStore;

/** The marketplace's web site: the built-in base address of its service and the address the
    home page's link buttons open. */
inline constexpr const char* kellsmarketWebsiteUrl = "https://kellsmarket.com";

/** The credential store's entry that holds the marketplace API key. */
inline constexpr const char* kellsmarketApiKeyEntryName = "kellsmarket.apiKey";

/** Shown (in red) where a request with the key is refused because of its address. */
inline constexpr const char* kellsmarketInsecureBaseUrlMessage = "API Base URL must use https";

/**
    The user's marketplace settings: where the service is, the developer key, publishing after an
    installer build and the home gallery's filters.

    A plain value: every user loads or copies its own record and normalises it before use. The key
    is kept in the credential store, the other fields in "kellsmarket_settings.xml".
*/
struct KellsmarketSettings
{
    juce::String apiKey;
    juce::String apiBaseUrl = kellsmarketWebsiteUrl;
    juce::String connectionTestEndpoint = defaultConnectionTestEndpoint;
    juce::String productsEndpoint = defaultProductsEndpoint;
    juce::String publishEndpoint = defaultPublishEndpoint;
    juce::String pluginId;
    juce::String productId;
    bool publishOnExport = false;
    bool autoDownloadSamples = false;
    bool cachePreviews = true;
    int homeGalleryLimit = 4;
    juce::String homeGalleryCategory;
    juce::String homeGalleryKeywords;
    juce::String homeGalleryProductIds;
    juce::String homeGalleryDeveloperId;
    juce::String homeGallerySort = "featured";
    bool homeGalleryFeaturedOnly = false;
    bool homeGallerySpotlight = true;
    bool homeGalleryDeveloperSpotlight = true;

    static constexpr const char* defaultConnectionTestEndpoint = "/functions/kavrinoAPI?route=/connection";
    static constexpr const char* defaultProductsEndpoint =
        "/functions/kavrinoAPI?route=/products&owner=seller&kavrino_created=1&status=all";
    static constexpr const char* defaultPublishEndpoint = "/functions/kavrinoAPI?route=/plugins/publish";

    /** Most gallery items the home page shows. */
    static constexpr int maxGalleryItems = 8;

    /** homeGalleryLimit clamped to 1..maxGalleryItems. */
    int getGalleryCount() const noexcept;

    /** The catalogue request's URL: the base address, "/functions/kavrinoCatalog" and the gallery's
        filters as query parameters (on a normalised copy). */
    juce::String makeCatalogUrl() const;
};

/** The settings file: "Kavrino/kellsmarket_settings.xml" in the user application data folder. */
juce::File getKellsmarketSettingsFile();

/** The saved settings, normalised; the key from the user's credential store, or else from an
    older file's apiKey attribute. A missing or unreadable file gives the defaults. */
KellsmarketSettings loadKellsmarketSettings();

/** As above, with the key from this store. */
KellsmarketSettings loadKellsmarketSettings (CredentialStore& store);

/** Reads the fields present in a settings file's bytes over the defaults, normalised (the key
    only from an apiKey attribute). Bytes that are not accepted XML give the defaults. */
KellsmarketSettings parseKellsmarketSettings (const void* data, size_t numBytes);

/** Writes a normalised copy: the key into the user's credential store, the rest into the file,
    replaced whole. Failures are not reported. */
void saveKellsmarketSettings (const KellsmarketSettings& settings);

/** As above, with this store. */
void saveKellsmarketSettings (const KellsmarketSettings& settings, CredentialStore& store);

/** The settings file's XML for a record (normalised first; never the key). */
std::unique_ptr<juce::XmlElement> makeKellsmarketSettingsXml (const KellsmarketSettings& settings);

/** Trims, clamps and fills in defaults in place. */
void normaliseKellsmarketSettings (KellsmarketSettings& settings);

/** An endpoint in its canonical "/functions/kavrinoAPI?..." form; empty texts and absolute
    addresses are returned as they are. */
juce::String normaliseKellsmarketEndpoint (const juce::String& endpoint);

/** Rebuilds the rest of an API path ("products?owner=seller") into the route form. */
juce::String makeKellsmarketApiRoute (const juce::String& remainder);

/** The request URL for an endpoint (an empty one means the publish endpoint). */
juce::String makeKellsmarketUrl (const KellsmarketSettings& settings, const juce::String& endpoint);

/** The header block of an authenticated request, each line ended by CR LF; the key lines only
    when there is a key. Send it only where canSendKellsmarketKey allows. */
juce::String makeKellsmarketRequestHeaders (const KellsmarketSettings& settings);

/** Whether a request to this URL may carry the key: only to the host (and port) of apiBaseUrl,
    and only over https or over http to this machine's loopback address. */
bool canSendKellsmarketKey (const KellsmarketSettings& settings, const juce::String& url);

/** The text of the first key the object holds with a value that is neither null nor void and
    whose text is not empty; empty when none does. */
juce::String getFirstPresentJsonString (const juce::var& object, const juce::StringArray& keys);

/** Whether a reply reports success: a status in 200..299, and for a JSON object the first of
    "ok", "success", "published", "created", "updated" that it holds (true when none). */
bool isKellsmarketSuccessResponse (const juce::var& reply, int statusCode);

//==============================================================================
// The settings tab's own requests (connection test, product list, product status) use the three
// functions below. They differ from the publishing ones above on purpose: the fallback endpoint
// is the connection test, the headers also declare a JSON body, and success is read from other
// properties.

/** The URL for an endpoint of the settings tab (an empty one means the connection test). */
juce::String buildKellsmarketUrl (const KellsmarketSettings& settings, const juce::String& endpoint);

/** The settings tab's header block, each line ended by CR LF; the key lines only when there is a
    key. Send it only where canSendKellsmarketKey allows. */
juce::String buildKellsmarketRequestHeaders (const KellsmarketSettings& settings);

/** Whether a settings tab reply reports success: a status in 200..299, and for a JSON object the
    first of "ok", "success", "connected", "authenticated", "valid" that it holds (true when none). */
bool isKellsmarketResponseSuccessful (const juce::var& json, int statusCode);
