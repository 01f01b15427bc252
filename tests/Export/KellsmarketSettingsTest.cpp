/*
 * Checks the Kellsmarket settings record from its defaults to its storage. Loose user input is
 * normalised first; endpoints are brought to one "/functions/kavrinoAPI?route=..." form and then
 * joined to the base URL, and a separate check decides whether the key may go to the joined
 * address. Saving splits the record: the key goes to a credential store, the other values to an
 * XML file, and loading puts them together again. Tests that touch these files use the fixture,
 * which deletes both before and after each test. The in-memory store takes the place of the file
 * store where a refused write has to be acted out.
 */
#include "TestPaths.h"
#include "TestSupport.h"

#include "Common/Services/CredentialStore.h"
#include "Export/KellsmarketSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Spelt out here instead of being read from the settings, so an accidental change of the default
// fails the tests. It is also what older products endpoints are migrated to.
const juce::String kellsmarketTestDefaultProducts =
    "/functions/kavrinoAPI?route=/products&owner=seller&kavrino_created=1&status=all";

// A store that keeps its entries in memory and can be made to refuse writes.
struct MemoryCredentialStore : public CredentialStore
{
    // A missing entry is nullopt, which is different from an entry that holds an empty string.
    std::optional<juce::String> read (const juce::String& name) override
    {
        const auto it = entries.find (name);
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }

    // A refused write returns false and leaves the entries as they were, so the caller can still
    // find an earlier key.
    bool write (const juce::String& name, const juce::String& value) override
    {
        ++writes;
        if (refuseWrites)
            return false;
        // Writing an empty value removes the entry, so a cleared key reads as missing afterwards.
        if (value.isEmpty())
            entries.erase (name);
        else
            entries[name] = value;
        return true;
    }

    std::map<juce::String, juce::String> entries;
    // Switched on and off in the middle of a test to show the same save failing and then
    // succeeding.
    bool refuseWrites = false;
    int writes = 0;
};

// Both files have fixed locations, so without cleaning up, what one test saved would be the input
// of the next.
struct KellsmarketSettingsFixture : public ::testing::Test
{
    void SetUp() override
    {
        getKellsmarketSettingsFile().deleteFile();
        FileCredentialStore::getUserFile().deleteFile();
    }

    // Cleans up after the test as well, so that neither a stored key nor a settings file outlives
    // the run.
    void TearDown() override { SetUp(); }

    // The ASSERT macros need a function returning void. A failure in here ends just this helper;
    // the calling test goes on.
    static void writeSettingsFile (const juce::String& text)
    {
        const auto file = getKellsmarketSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

// One list of defaults for a new record, a missing file and an unreadable file, so the three
// cannot drift apart.
void expectFreshValues (const KellsmarketSettings& s)
{
    EXPECT_EQ (s.apiKey, "");
    EXPECT_EQ (s.apiBaseUrl, kellsmarketWebsiteUrl);
    // The key is not sent over plain http to a remote host, so a default base without https would
    // make the service unusable.
    EXPECT_TRUE (s.apiBaseUrl.startsWith ("https://"));
    EXPECT_EQ (s.connectionTestEndpoint, "/functions/kavrinoAPI?route=/connection");
    EXPECT_EQ (s.productsEndpoint, kellsmarketTestDefaultProducts);
    EXPECT_EQ (s.publishEndpoint, "/functions/kavrinoAPI?route=/plugins/publish");
    EXPECT_EQ (s.pluginId, "");
    EXPECT_EQ (s.productId, "");
    EXPECT_FALSE (s.publishOnExport);
    EXPECT_FALSE (s.autoDownloadSamples);
    EXPECT_TRUE (s.cachePreviews);
    EXPECT_EQ (s.homeGalleryLimit, 4);
    EXPECT_EQ (s.homeGalleryCategory, "");
    EXPECT_EQ (s.homeGalleryKeywords, "");
    EXPECT_EQ (s.homeGalleryProductIds, "");
    EXPECT_EQ (s.homeGalleryDeveloperId, "");
    EXPECT_EQ (s.homeGallerySort, "featured");
    EXPECT_FALSE (s.homeGalleryFeaturedOnly);
    EXPECT_TRUE (s.homeGallerySpotlight);
    EXPECT_TRUE (s.homeGalleryDeveloperSpotlight);
}
} // namespace

//==============================================================================
TEST_F (KellsmarketSettingsFixture, FreshRecordAndAMissingFileGiveTheDefaults)
{
    // A record built in code and one loaded without any file have to agree.
    expectFreshValues (KellsmarketSettings());
    expectFreshValues (loadKellsmarketSettings());

    // The home page asks for 4 items by "featured" with both spotlights and no other filter.
    EXPECT_EQ (KellsmarketSettings().makeCatalogUrl(),
               juce::String (kellsmarketWebsiteUrl) +
                   "/functions/kavrinoCatalog?limit=4&sort=featured&spotlight=1&developer_spotlight=1");

    // Plain text, an element cut off before its end, and an empty file. The second one holds an
    // apiBaseUrl, which must not come through: a broken file gives all the defaults and no
    // half-read mixture.
    for (const auto* broken : { "not xml at all", "<KellsmarketSettings apiBaseUrl=\"x\"", "" })
    {
        writeSettingsFile (broken);
        expectFreshValues (loadKellsmarketSettings());
    }
}

// Normalising changes the record in place. Each case starts from a fresh record, so a value left
// over from one cannot hide a fault in the next.
TEST (KellsmarketSettings, NormalisingTrimsClampsAndFillsIn)
{
    struct Case
    {
        int limit;
        int expected;
    };
    // The limit is held between 1 and 8: 0 and -3 rise to 1, 12 drops to 8, and values inside the
    // range stay.
    for (const auto c : { Case{ 0, 1 }, Case{ -3, 1 }, Case{ 1, 1 }, Case{ 8, 8 }, Case{ 12, 8 } })
    {
        KellsmarketSettings s;
        s.homeGalleryLimit = c.limit;
        normaliseKellsmarketSettings (s);
        EXPECT_EQ (s.homeGalleryLimit, c.expected) << c.limit;
    }

    // The sort order is trimmed and lower-cased before it is compared with the known names, so "
    // NeWest " becomes "newest". Anything unknown turns into "featured". Blanks inside a word are
    // not removed, which is why "new est" is unknown.
    for (const auto& [given, expected] :
         std::vector<std::pair<juce::String, juce::String>>{ { "  NeWest ", "newest" },
                                                             { "rating", "rating" },
                                                             { "SALES", "sales" },
                                                             { "", "featured" },
                                                             { "cheapest", "featured" },
                                                             { "new est", "featured" } })
    {
        KellsmarketSettings s;
        s.homeGallerySort = given;
        normaliseKellsmarketSettings (s);
        EXPECT_EQ (s.homeGallerySort, expected) << given;
    }

    KellsmarketSettings s;
    s.apiKey = "  key \n";
    // The blanks have to go before the slashes: with the last blank still there, the three slashes
    // would not be at the end.
    s.apiBaseUrl = "  https://kellsmarket.com/// ";
    // A blank endpoint counts as not set and gets its default, just like the empty one below it.
    s.connectionTestEndpoint = "   ";
    s.productsEndpoint = "";
    // An endpoint that is set keeps its route but is rewritten from the older "/api/" spelling.
    s.publishEndpoint = " /api/kavrinoAPI/plugins/publish ";
    s.homeGalleryCategory = " synths ";
    s.homeGalleryKeywords = " warm pad ";
    s.homeGalleryProductIds = " 1,2 ";
    s.homeGalleryDeveloperId = " dev ";
    s.pluginId = " plug ";
    normaliseKellsmarketSettings (s);
    EXPECT_EQ (s.apiKey, "key");
    EXPECT_EQ (s.apiBaseUrl, "https://kellsmarket.com");
    EXPECT_EQ (s.connectionTestEndpoint, "/functions/kavrinoAPI?route=/connection");
    EXPECT_EQ (s.productsEndpoint, kellsmarketTestDefaultProducts);
    EXPECT_EQ (s.publishEndpoint, "/functions/kavrinoAPI?route=/plugins/publish");
    EXPECT_EQ (s.homeGalleryCategory, "synths");
    EXPECT_EQ (s.homeGalleryKeywords, "warm pad");
    EXPECT_EQ (s.homeGalleryProductIds, "1,2");
    EXPECT_EQ (s.homeGalleryDeveloperId, "dev");
    EXPECT_EQ (s.pluginId, "plug");

    KellsmarketSettings blankBase;
    // Nothing is left of this base after trimming, so the website's address takes its place. An
    // empty base would turn the joined URLs into bare paths.
    blankBase.apiBaseUrl = " /// ";
    normaliseKellsmarketSettings (blankBase);
    EXPECT_EQ (blankBase.apiBaseUrl, kellsmarketWebsiteUrl);

    // An older products endpoint, in either spelling, becomes the narrower default.
    for (const auto* old :
         { "/functions/kavrinoAPI?route=/products&owner=seller", "/api/kavrinoAPI/products?owner=seller" })
    {
        // The "/api/" spelling has the first one as its canonical form, so both have to end at the
        // same default.
        KellsmarketSettings migrated;
        migrated.productsEndpoint = old;
        normaliseKellsmarketSettings (migrated);
        EXPECT_EQ (migrated.productsEndpoint, kellsmarketTestDefaultProducts) << old;
    }

    // The migration compares exactly.
    KellsmarketSettings other;
    // Just the capital S differs from the old default. It counts as the user's own endpoint and is
    // kept.
    other.productsEndpoint = "/functions/kavrinoAPI?route=/products&owner=Seller";
    normaliseKellsmarketSettings (other);
    EXPECT_EQ (other.productsEndpoint, "/functions/kavrinoAPI?route=/products&owner=Seller");
}

// Two steps are tested: the first table takes an endpoint as a user might type it, the second
// takes the bare route and puts it behind the function's path.
TEST (KellsmarketSettings, EndpointsAndRoutesTakeTheirCanonicalForm)
{
    // An absolute address is merely trimmed, and an empty one stays empty so that callers can
    // apply their own fallback. Known API prefixes are matched without regard to case and
    // replaced; another path just gets its leading slash. A repeated prefix does not end up in the
    // route: "/api/kavrinoAPI/kavrinoAPI" leaves nothing behind it and so gives the plain function
    // path.
    const std::vector<std::pair<juce::String, juce::String>> endpoints{
        { "", "" },
        { "   ", "" },
        { "https://other.example.net/x?y=1", "https://other.example.net/x?y=1" },
        { "  HTTP://Host/Path ", "HTTP://Host/Path" },
        { "/api/kavrinoAPI/products?owner=seller", "/functions/kavrinoAPI?route=/products&owner=seller" },
        { "api/v1/kavrino/plugins/publish", "/functions/kavrinoAPI?route=/plugins/publish" },
        { "/API/V1/KAVRINO/plugins/publish", "/functions/kavrinoAPI?route=/plugins/publish" },
        { "/functions/kavrinoAPI/?owner=seller", "/functions/kavrinoAPI?owner=seller" },
        { "/functions/kavrinoAPI/connection", "/functions/kavrinoAPI?route=/connection" },
        { "/api/kavrinoAPI?route=/connection", "/functions/kavrinoAPI?route=/connection" },
        { "/api/kavrinoAPI", "/functions/kavrinoAPI" },
        { "/Api/KavrinoApi", "/functions/kavrinoAPI" },
        { "/functions/kavrinoAPI?route=/x", "/functions/kavrinoAPI?route=/x" },
        { "/functions/kavrinoAPI", "/functions/kavrinoAPI" },
        { "/api/kavrinoAPI/kavrinoAPI", "/functions/kavrinoAPI" },
        { "/api/kavrinoAPI/api/functions/kavrinoAPI?route=/a", "/functions/kavrinoAPI?route=/a" },
        { "/api/kavrinoAPI//products", "/functions/kavrinoAPI?route=/products" },
        { "other/path?q=1", "/other/path?q=1" },
    };
    for (const auto& [given, expected] : endpoints)
        EXPECT_EQ (normaliseKellsmarketEndpoint (given), expected) << given;

    // The path goes into "route=" and the question mark before the old query becomes "&", as in
    // "products?owner=seller". Without a path there is no "route=", so "?owner=seller" keeps its
    // question mark. A query with nothing in it, as in "x?", is dropped along with its mark.
    const std::vector<std::pair<juce::String, juce::String>> routes{
        { "", "/functions/kavrinoAPI" },
        { " //products ", "/functions/kavrinoAPI?route=/products" },
        { "products?owner=seller", "/functions/kavrinoAPI?route=/products&owner=seller" },
        { "?owner=seller", "/functions/kavrinoAPI?owner=seller" },
        { "api/functions/kavrinoAPI/v1/kavrino/plugins", "/functions/kavrinoAPI?route=/plugins" },
        // Each prefix goes once, in its order: a second "api/" stays.
        { "api/api/x", "/functions/kavrinoAPI?route=/api/x" },
        { "kavrinoapi", "/functions/kavrinoAPI" },
        { "KavrinoAPI?a=b", "/functions/kavrinoAPI?a=b" },
        { "x?", "/functions/kavrinoAPI?route=/x" },
    };
    for (const auto& [given, expected] : routes)
        EXPECT_EQ (makeKellsmarketApiRoute (given), expected) << given;
}

// Joining has to work on a record that was not normalised first, as here: the base still has its
// three slashes.
TEST (KellsmarketSettings, UrlJoinUsesTheBaseOnceAndFallsBackToPublish)
{
    KellsmarketSettings s;
    s.apiBaseUrl = "https://kellsmarket.com///";

    EXPECT_EQ (makeKellsmarketUrl (s, "/functions/kavrinoAPI?route=/connection"),
               "https://kellsmarket.com/functions/kavrinoAPI?route=/connection");
    // The endpoint is canonicalised during the join, so an older spelling works without having
    // been saved in the new form.
    EXPECT_EQ (makeKellsmarketUrl (s, "api/kavrinoAPI/products"),
               "https://kellsmarket.com/functions/kavrinoAPI?route=/products");
    // An absolute endpoint replaces the base completely.
    EXPECT_EQ (makeKellsmarketUrl (s, "https://elsewhere.example.net/up"),
               "https://elsewhere.example.net/up");
    // Blanks count as an empty endpoint and lead to the publish endpoint, here still the default.
    EXPECT_EQ (makeKellsmarketUrl (s, "  "),
               "https://kellsmarket.com/functions/kavrinoAPI?route=/plugins/publish");

    // The fallback uses the record's current publish endpoint and canonicalises it like one passed
    // in.
    s.publishEndpoint = "/api/v1/kavrino/custom/publish";
    EXPECT_EQ (makeKellsmarketUrl (s, {}),
               "https://kellsmarket.com/functions/kavrinoAPI?route=/custom/publish");
}

// These are the publishing step's headers; unlike the service's own, they have no Content-Type
// line.
TEST (KellsmarketSettings, HeadersCarryTheKeyOnlyWhenThereIsOne)
{
    KellsmarketSettings s;
    EXPECT_EQ (makeKellsmarketRequestHeaders (s),
               "Accept: application/json\r\nX-Kavrino-Client: Kavrino\r\n");

    // A key made of blanks counts as no key, so no empty Bearer header is sent.
    s.apiKey = "   ";
    EXPECT_EQ (makeKellsmarketRequestHeaders (s),
               "Accept: application/json\r\nX-Kavrino-Client: Kavrino\r\n");

    // All four spellings must come out as "abc123": breaks are removed wherever they stand, then
    // the ends are trimmed.
    for (const auto* key : { "abc123", " abc123 ", "abc\r\n123", "abc\n123\r\n" })
    {
        s.apiKey = key;
        const auto expected =
            juce::String ("Accept: application/json\r\nX-Kavrino-Client: Kavrino\r\n") +
            "Authorization: Bearer " + juce::String (key).removeCharacters ("\r\n").trim() + "\r\n" +
            "X-Kellsmarket-API-Key: " + juce::String (key).removeCharacters ("\r\n").trim() + "\r\n";
        EXPECT_EQ (makeKellsmarketRequestHeaders (s), expected) << juce::String (key).quoted();
        // A break in the key never starts a header line of its own.
        EXPECT_EQ (juce::StringArray::fromLines (makeKellsmarketRequestHeaders (s).trimEnd()).size(), 4);
    }
}

// The string lookup and the success test both go through names in a fixed order and stop at the
// first one that counts.
TEST (KellsmarketSettings, FirstPresentStringAndSuccessTest)
{
    const auto reply =
        juce::JSON::parse (R"({"a": null, "b": "", "c": 0, "d": "text", "e": true, "f": 19.5, "g": false})");
    // Missing, null and empty values are passed over, but 0 is a real value and ends the search as
    // "0".
    EXPECT_EQ (getFirstPresentJsonString (reply, { "missing", "a", "b", "c" }), "0");
    EXPECT_EQ (getFirstPresentJsonString (reply, { "a", "b", "d" }), "text");
    // JUCE writes true as "1", so a flag read as text does not come out as the word.
    EXPECT_EQ (getFirstPresentJsonString (reply, { "e" }), "1");
    EXPECT_EQ (getFirstPresentJsonString (reply, { "f" }), "19.5");
    EXPECT_EQ (getFirstPresentJsonString (reply, { "a", "b", "missing" }), "");
    // A reply that is not an object has no names to find and gives an empty string.
    EXPECT_EQ (getFirstPresentJsonString (juce::var ("not an object"), { "a" }), "");

    struct Case
    {
        const char* body;
        int status;
        bool success;
    };
    // The status is tested first: 199, 300 and 0 fail even with "ok": true, while 299 passes.
    // After that the first flag found decides. "success", "updated" and "published" count here,
    // though the service's own rule ignores "published". Arrays, plain text and objects without a
    // flag succeed on the status alone.
    const Case cases[] = {
        { R"({"success": false})", 200, false },
        { R"({"message": "made"})", 201, true },
        { R"({"ok": true})", 404, false },
        { R"({"ok": true})", 0, false },
        { R"({"ok": true})", 299, true },
        { R"({"ok": true})", 300, false },
        { R"({"ok": true})", 199, false },
        { R"({"published": false, "ok": true})", 200, true }, // "ok" is looked at first
        { R"({"updated": false})", 200, false },
        { R"({"created": 1})", 200, true },
        { R"([1, 2])", 200, true },
        { R"("text")", 200, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isKellsmarketSuccessResponse (juce::JSON::parse (c.body), c.status), c.success)
            << c.body << " " << c.status;
    // An empty var stands for a body that could not be parsed, so a 200 with an unreadable body
    // still counts as success.
    EXPECT_TRUE (isKellsmarketSuccessResponse (juce::var(), 200));
}

// The target has to match the base in scheme, host and port, and has to use https unless the host
// is this machine. Both conditions are needed: a plain-http address equal to its base is still
// refused when it is remote.
TEST (KellsmarketSettings, KeyGoesOnlyToTheBaseHostOverHttpsOrLoopback)
{
    struct Case
    {
        const char* base;
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://kellsmarket.com", "https://kellsmarket.com/functions/kavrinoAPI?route=/connection", true },
        { "https://KellsMarket.com/", "https://kellsmarket.com:443/x", true },
        { "https://kellsmarket.com", "https://other.example.net/x", false },
        { "https://kellsmarket.com", "https://kellsmarket.com.other.example.net/x", false },
        { "https://kellsmarket.com", "https://kellsmarket.com@other.example.net/x", false },
        { "https://kellsmarket.com", "https://kellsmarket.com:8443/x", false },
        { "https://kellsmarket.com", "http://kellsmarket.com/x", false },
        { "http://kellsmarket.com", "http://kellsmarket.com/x", false },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080/functions/kavrinoAPI", true },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8081/functions/kavrinoAPI", false },
        { "http://localhost:9", "http://localhost:9/x", true },
        { "http://[::1]:9", "http://[::1]:9/x", true },
        { "http://192.168.1.5", "http://192.168.1.5/x", false },
        { "ftp://kellsmarket.com", "ftp://kellsmarket.com/x", false },
        { "kellsmarket.com", "kellsmarket.com/x", false },
        { "https://kellsmarket.com", "", false },
    };
    for (const auto& c : cases)
    {
        KellsmarketSettings s;
        s.apiBaseUrl = c.base;
        EXPECT_EQ (canSendKellsmarketKey (s, c.url), c.allowed) << c.base << " -> " << c.url;
    }

    // The endpoints as joined: an absolute endpoint elsewhere gets no key.
    KellsmarketSettings s;
    // The default base and endpoint have to pass, or a fresh installation could not test its
    // connection.
    EXPECT_TRUE (canSendKellsmarketKey (s, makeKellsmarketUrl (s, s.connectionTestEndpoint)));
    s.publishEndpoint = "https://other.example.net/publish";
    // The empty endpoint takes the fallback to publish, so the check sees the foreign address set
    // just above.
    EXPECT_FALSE (canSendKellsmarketKey (s, makeKellsmarketUrl (s, {})));
    EXPECT_EQ (juce::String (kellsmarketInsecureBaseUrlMessage), "API Base URL must use https");
}

//==============================================================================
TEST_F (KellsmarketSettingsFixture, SaveWritesGoldenXmlAndTheKeyToAPrivateStore)
{
    // Several values are left untidy on purpose: the blanks around the key, the closing slash, the
    // old products endpoint, the limit of 12 and the capital in "Rating". Saving has to normalise
    // them itself, since the file must equal the golden one both now and after the cleaned values
    // are saved again.
    KellsmarketSettings s;
    s.apiKey = " sk-live-4711 ";
    s.apiBaseUrl = "https://kellsmarket.com/";
    s.productsEndpoint = "/api/kavrinoAPI/products?owner=seller";
    s.pluginId = "glass-pad";
    s.productId = "p 17";
    s.publishOnExport = true;
    s.homeGalleryLimit = 12;
    s.homeGallerySort = "Rating";
    // The ampersand has to be escaped in the XML and come back unchanged on loading.
    s.homeGalleryCategory = "Synths & Pads";
    s.homeGalleryFeaturedOnly = true;
    s.homeGallerySpotlight = false;
    saveKellsmarketSettings (s);

    const auto file = getKellsmarketSettingsFile();
    EXPECT_EQ (file.getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Kavrino/kellsmarket_settings.xml")
                   .getFullPathName());
    const auto golden = juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export/kellsmarket_settings.xml");
    // Compared as bytes, so attribute order, line ends and the XML header count too.
    EXPECT_EQ (TestSupport::fileBytes (file), TestSupport::fileBytes (golden));
    // Neither the key's text nor the attribute that once held it may be in the settings file.
    EXPECT_FALSE (file.loadFileAsString().contains ("sk-live-4711"));
    EXPECT_FALSE (file.loadFileAsString().contains ("apiKey"));

    const auto credentials = FileCredentialStore::getUserFile();
    struct stat info;
    // lstat does not follow symbolic links, so the mode and type below belong to the file itself
    // and not to something it points to. The test has to stop on failure, because info would then
    // be unset.
    ASSERT_EQ (::lstat (credentials.getFullPathName().toRawUTF8(), &info), 0);
    // Read and write for the owner and nothing for anyone else. The mask 07777 keeps the special
    // bits in the comparison as well.
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_TRUE (S_ISREG (info.st_mode));

    // Loading joins the two places again: the key comes from the credential file and the rest from
    // the XML.
    auto loaded = loadKellsmarketSettings();
    EXPECT_EQ (loaded.apiKey, "sk-live-4711");
    EXPECT_EQ (loaded.productsEndpoint, kellsmarketTestDefaultProducts);
    EXPECT_EQ (loaded.homeGalleryLimit, 8);
    EXPECT_EQ (loaded.homeGallerySort, "rating");
    EXPECT_EQ (loaded.homeGalleryCategory, "Synths & Pads");
    EXPECT_EQ (loaded.productId, "p 17");
    EXPECT_TRUE (loaded.publishOnExport);
    EXPECT_FALSE (loaded.homeGallerySpotlight);
    EXPECT_TRUE (loaded.homeGalleryFeaturedOnly);

    // Saved again as loaded, the file stays byte for byte the same; a cleared key leaves the store.
    saveKellsmarketSettings (loaded);
    EXPECT_EQ (TestSupport::fileBytes (file), TestSupport::fileBytes (golden));
    // An empty key has to be passed on to the store as a removal. If saving skipped it, the old
    // key would return at the next load.
    loaded.apiKey = {};
    saveKellsmarketSettings (loaded);
    EXPECT_EQ (loadKellsmarketSettings().apiKey, "");
    EXPECT_FALSE (credentials.loadFileAsString().contains ("sk-live-4711"));
}

// Loading is lenient about content but not about form: odd names and values are read as far as
// possible, while a file refused by the check gives plain defaults.
TEST_F (KellsmarketSettingsFixture, PartialFileKeepsTheDefaultsAndWrongKindsConvert)
{
    // The root's name does not matter and the unknown attribute is ignored. The limit "abc" reads
    // as 0 and is then raised to 1, so a present but wrong value does not give the default of 4.
    // The sort order and base come out trimmed, which shows that loading normalises too.
    writeSettingsFile (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                       "\n<SomethingElse homeGalleryLimit=\"abc\" publishOnExport=\"1\" extra=\"x\" "
                       "homeGallerySort=\" NEWEST \" apiBaseUrl=\"http://127.0.0.1:5/\"/>\n");
    const auto s = loadKellsmarketSettings();
    EXPECT_EQ (s.homeGalleryLimit, 1);
    EXPECT_TRUE (s.publishOnExport);
    EXPECT_EQ (s.homeGallerySort, "newest");
    EXPECT_EQ (s.apiBaseUrl, "http://127.0.0.1:5");
    // Attributes missing from the file keep their defaults, including the flags that are on by
    // default.
    EXPECT_EQ (s.connectionTestEndpoint, "/functions/kavrinoAPI?route=/connection");
    EXPECT_TRUE (s.cachePreviews);
    EXPECT_TRUE (s.homeGalleryDeveloperSpotlight);

    // A processing instruction inside the root is refused before JUCE's reader sees it.
    writeSettingsFile ("<KellsmarketSettings publishOnExport=\"1\"><?x y?></KellsmarketSettings>");
    // The publishOnExport of 1 in that file must not come through: the defaults have it off.
    expectFreshValues (loadKellsmarketSettings());
}

// Older files hold the key as an attribute. It is still read from there, but it moves to the store
// when the settings are saved, and at every stage of the move the key stays readable from one of
// the two places.
TEST_F (KellsmarketSettingsFixture, AnOldKeyAttributeMigratesOnceAtTheNextSave)
{
    // The blanks around the key are trimmed on loading, so the clean value is what gets moved.
    writeSettingsFile ("<KellsmarketSettings apiKey=\" old-key-99 \" homeGalleryLimit=\"6\"/>");

    MemoryCredentialStore store;
    auto loaded = loadKellsmarketSettings (store);
    EXPECT_EQ (loaded.apiKey, "old-key-99");
    EXPECT_EQ (loaded.homeGalleryLimit, 6);
    // Loading alone moves nothing; the store is first written to by a save.
    EXPECT_TRUE (store.entries.empty());

    // The store's key wins over the attribute.
    store.entries[kellsmarketApiKeyEntryName] = "stored-key";
    EXPECT_EQ (loadKellsmarketSettings (store).apiKey, "stored-key");
    // Empties the store again, so that the steps below start with the key in the file alone.
    store.entries.clear();

    // A store that cannot take the key leaves the old attribute where it was.
    store.refuseWrites = true;
    // The attribute may be dropped only after the store has accepted the key. Dropping it
    // regardless would lose the user's one copy.
    saveKellsmarketSettings (loaded, store);
    EXPECT_TRUE (getKellsmarketSettingsFile().loadFileAsString().contains ("old-key-99"));
    EXPECT_EQ (loadKellsmarketSettings (store).apiKey, "old-key-99");

    store.refuseWrites = false;
    // The same record is saved again, now with a store that accepts it: the key arrives there and
    // the attribute disappears from the file.
    saveKellsmarketSettings (loaded, store);
    EXPECT_EQ (store.entries[kellsmarketApiKeyEntryName], "old-key-99");
    EXPECT_FALSE (getKellsmarketSettingsFile().loadFileAsString().contains ("apiKey"));
    EXPECT_EQ (loadKellsmarketSettings (store).apiKey, "old-key-99");

    // Once moved, a later cleared key is not brought back from anywhere.
    auto cleared = loadKellsmarketSettings (store);
    // By now the attribute is gone, and saving the empty key removes the store's entry, so there
    // is nowhere left to read the old key from.
    cleared.apiKey = {};
    saveKellsmarketSettings (cleared, store);
    EXPECT_EQ (loadKellsmarketSettings (store).apiKey, "");

    // The same through the user's own store.
    writeSettingsFile ("<KellsmarketSettings apiKey=\"file-key\"/>");
    // The overloads without a store argument use the user's credential file, so the move has to
    // work there as well.
    saveKellsmarketSettings (loadKellsmarketSettings());
    EXPECT_FALSE (getKellsmarketSettingsFile().loadFileAsString().contains ("file-key"));
    // Read through a separate store object on the same file, which shows that the key really
    // reached the disk.
    EXPECT_EQ (FileCredentialStore (FileCredentialStore::getUserFile()).read (kellsmarketApiKeyEntryName),
               juce::String ("file-key"));
    EXPECT_EQ (loadKellsmarketSettings().apiKey, "file-key");
}
