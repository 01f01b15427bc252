#include "StandInServer.h"
#include "TestSupport.h"

#include "Export/KellsmarketCatalog.h"

#include <GUI/SafeImageReader.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The fields are pasted in without escaping, so the caller supplies valid JSON members, quotes
// included.
juce::String kellsmarketCatalogProduct (const juce::String& fields) { return "{" + fields + "}"; }

// Puts ready-made JSON values in the "products" array, with extra as further top-level members
// before it. Products A and B with extra E give {E, "products": [A, B]}; without extra the
// separating comma is left out too, since a leading comma would make the JSON invalid.
juce::String kellsmarketCatalogReply (const juce::StringArray& products, const juce::String& extra = {})
{
    return "{" + extra + (extra.isEmpty() ? "" : ", ") + "\"products\": [" + products.joinIntoString (", ") +
           "]}";
}

// Ids and titles count from 1, so the item at index i is expected to have id i + 1.
juce::StringArray kellsmarketTitledProducts (int count)
{
    juce::StringArray products;
    for (int i = 1; i <= count; ++i)
        products.add (kellsmarketCatalogProduct ("\"id\": " + juce::String (i) + ", \"title\": \"Product " +
                                                 juce::String (i) + "\""));
    return products;
}

juce::MemoryBlock kellsmarketPng (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The CRC-32 that PNG chunks carry, worked out bit by bit with the reflected polynomial. Inverting
// on entry and on exit lets an earlier result be passed back in as crc to continue over more data.
juce::uint32 kellsmarketCrc32 (const void* data, size_t size, juce::uint32 crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<const juce::uint8*> (data)[i];
        // The subtraction turns the low bit into a mask: 1 becomes all ones and applies the
        // polynomial, 0 becomes zero and leaves only the shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A valid PNG of more than 12 MiB: private ancillary chunks of 1 MiB each between its header and
    its pixels, which decoders skip. Cut at 12 MiB it has no pixels left. */
juce::MemoryBlock kellsmarketLargePng (int megabytes)
{
    const auto small = kellsmarketPng (4, 4);
    // The IHDR chunk takes 25 bytes: 4 for length, 4 for type, 13 of data and 4 of CRC. PNG
    // requires it to come first, so the padding can start only after byte 33.
    const size_t headerEnd = 8 + 25; // signature, IHDR
    juce::MemoryOutputStream out;
    out.write (small.getData(), headerEnd);

    juce::MemoryBlock chunkData (1024 * 1024, true);
    for (int i = 0; i < megabytes; ++i)
    {
        // A chunk's length field counts its data alone, not the type or the CRC, and is
        // big-endian.
        out.writeIntBigEndian ((int) chunkData.getSize());
        // Type and data are joined in one block because the chunk's CRC covers both, though not
        // the length. The lower-case first letter marks the chunk as ancillary, which lets a
        // decoder that doesn't know it pass over it.
        juce::MemoryBlock typed ("kvPd", 4);
        typed.append (chunkData.getData(), chunkData.getSize());
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian ((int) kellsmarketCrc32 (typed.getData(), typed.getSize()));
    }

    // The pixel data and the end chunk of the small image follow the padding unchanged, so a
    // reader must get through all the padding before it finds a pixel.
    out.write (static_cast<const char*> (small.getData()) + headerEnd, small.getSize() - headerEnd);
    return out.getMemoryBlock();
}

// Image bytes travel as Base64 because the case is JSON, which can't hold raw binary. The returned
// var shares ownership of the object by reference count, so nobody deletes it by hand.
juce::var kellsmarketBytesCase (const juce::MemoryBlock& bytes, const juce::String& contentType)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("status", 200);
    object->setProperty ("content_type", contentType);
    object->setProperty ("body_base64", juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    return juce::var (object);
}

// GoogleTest builds a new fixture for each test, so the server, its cases and the settings don't
// carry over from one test to the next.
struct KellsmarketCatalogFixture : public ::testing::Test
{
    StandInServer server;
    KellsmarketSettings settings;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // server.
        ASSERT_TRUE (server.isRunning());
        settings.apiBaseUrl = server.url ("/");
    }

    // Gives the catalogue path one fixed 200 reply. The case is keyed by the path without its
    // query, so the body is the same whatever limit or filter is asked for. The function returns
    // void because the ASSERT macros need that.
    void answerCatalog (const juce::String& body, bool html = false)
    {
        auto cases = new juce::DynamicObject();
        auto answer = StandInServer::makeCase (200, body);
        if (html)
            answer.getDynamicObject()->setProperty ("html", true);
        cases->setProperty ("/functions/kavrinoCatalog", answer);
        ASSERT_TRUE (server.setCases (juce::var (cases)));
    }

    // The stop callback answers false throughout, so the fetch runs to its end. Settings are read
    // at the call, so a test changes them beforehand.
    KellsmarketCatalogResult fetch()
    {
        return fetchKellsmarketCatalog (settings, [] { return false; });
    }

    // Recorded paths include the query string, hence the prefix match. Requests for covers are
    // left out, which lets a test compare the list with the one address it expects.
    juce::StringArray catalogRequests()
    {
        juce::StringArray paths;
        for (const auto& request : server.getRequests())
            if (request["path"].toString().startsWith ("/functions/kavrinoCatalog"))
                paths.add (request["path"].toString());
        return paths;
    }
};
} // namespace

//==============================================================================
TEST (KellsmarketCatalogUrl, CarriesTheGalleryFiltersInOrderAndEncoded)
{
    // Each value shows one rule: trailing slashes of the base are dropped, 20 is clamped to 8, and
    // the sort is trimmed and lower-cased. The "&" in the category must become %26, or it would
    // end that parameter and begin another.
    KellsmarketSettings s;
    s.apiBaseUrl = "https://kellsmarket.com//";
    s.homeGalleryLimit = 20;
    s.homeGallerySort = " Sales";
    s.homeGalleryCategory = "Synths & Pads";
    s.homeGalleryKeywords = "warm pad";
    s.homeGalleryProductIds = "12,13";
    s.homeGalleryDeveloperId = "dev/7";
    s.homeGalleryFeaturedOnly = true;
    // Turning this off removes spotlight=1 from the query, while developer_spotlight=1 stays.
    s.homeGallerySpotlight = false;
    // Set to show that this endpoint has no influence on the catalogue address.
    s.productsEndpoint = "https://elsewhere.example.net/ignored";
    EXPECT_EQ (s.makeCatalogUrl(), "https://kellsmarket.com/functions/kavrinoCatalog?limit=8&sort=sales"
                                   "&category=Synths%20%26%20Pads&keywords=warm%20pad&ids=12%2C13"
                                   "&developer_id=dev%2F7&featured=1&developer_spotlight=1");
    EXPECT_EQ (s.getGalleryCount(), 8);
}

TEST_F (KellsmarketCatalogFixture, LimitFromTheFileIsClampedInTheQueryAndTheItems)
{
    const auto file = getKellsmarketSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<KellsmarketSettings homeGalleryLimit=\"20\" apiBaseUrl=\"" +
                                       server.url ("/") + "\"/>"));
    auto fromFile = loadKellsmarketSettings();
    // The file sits where the settings loader looks, so it's removed as soon as it has been read;
    // left behind, it would feed later loads.
    file.deleteFile();
    // The catalogue is anonymous: a key in the settings never reaches it.
    fromFile.apiKey = "sk-never-sent";

    // The server offers 12 products although the query says limit=8, so ending with 8 items shows
    // that the fetch itself cuts the list.
    answerCatalog (kellsmarketCatalogReply (kellsmarketTitledProducts (12)));
    const auto result = fetchKellsmarketCatalog (fromFile, [] { return false; });

    EXPECT_EQ (result.galleryCount, 8);
    EXPECT_EQ (result.items.size(), 8);
    EXPECT_EQ (result.message, "");
    EXPECT_FALSE (result.stopped);
    // Comparing the whole list also proves that exactly one catalogue request was made. Sort and
    // spotlight come from the defaults, as the file sets just the limit and the base address.
    EXPECT_EQ (catalogRequests(),
               juce::StringArray (
                   "/functions/kavrinoCatalog?limit=8&sort=featured&spotlight=1&developer_spotlight=1"));
    // Each recorded request is searched as a whole, not just its path, so the key would be found
    // in any part the server records.
    for (const auto& request : server.getRequests())
        EXPECT_FALSE (juce::JSON::toString (request).contains ("sk-never-sent"));
}

TEST_F (KellsmarketCatalogFixture, ReadsProductsByTheirLenientFieldNames)
{
    // One character over the 160 that a description may keep, so the cut shows; the first product
    // has exactly 160 and must stay whole.
    const auto longText = juce::String::repeatedString ("d", 161);
    // Seven entries for a gallery of four. The one without title or name and the plain string are
    // skipped without using up a place: Named, Second, Third and Fourth fill the gallery and Fifth
    // is dropped. Had the limit counted raw entries, only three items would remain.
    answerCatalog (kellsmarketCatalogReply (
        {
            kellsmarketCatalogProduct (
                R"("id": "a", "name": "Named", "plugin_type": "instrument", "sale_price": "9.99",
                "price": "19.99", "is_featured": false, "featured": true, "vendor": "Northfold",
                "permalink": "https://kellsmarket.com/p/a", "handle": "named", "description": ")" +
                juce::String::repeatedString ("x", 160) + "\""),
            kellsmarketCatalogProduct (
                R"("description": "neither title nor name", "title": "", "name": null)"),
            kellsmarketCatalogProduct (R"("id": 7, "title": "Second", "name": "ignored", "price": 25,
                "featured": true, "short_description": ")" +
                                       longText + "\""),
            kellsmarketCatalogProduct (
                R"("title": "Third", "price": 19.99, "sale_price": "", "is_featured": null,
                "featured": true, "description": "")"),
            R"("not an object")",
            kellsmarketCatalogProduct (R"("title": "Fourth")"),
            kellsmarketCatalogProduct (R"("title": "Fifth, over the limit")"),
        },
        R"("developer_spotlight": {"developer_name": "", "name": "Spotlit Dev"})"));

    settings.homeGalleryLimit = 4;
    const auto result = fetch();
    ASSERT_EQ (result.items.size(), 4);
    // The empty developer_name counts as absent, so the name beside it is used.
    EXPECT_EQ (result.spotlightDeveloper, "Spotlit Dev");
    EXPECT_EQ (result.message, "");

    const auto& named = result.items.getReference (0);
    EXPECT_EQ (named.title, "Named");
    EXPECT_EQ (named.id, "a");
    EXPECT_EQ (named.type, "instrument");
    // A filled sale_price goes before price.
    EXPECT_EQ (named.price, "9.99");
    // An is_featured that is present decides, even when false, over featured being true.
    EXPECT_FALSE (named.featured);
    EXPECT_EQ (named.developer, "Northfold");
    EXPECT_EQ (named.productUrl, "https://kellsmarket.com/p/a");
    EXPECT_EQ (named.slug, "named");
    EXPECT_EQ (named.description.length(), 160);
    EXPECT_FALSE (named.coverImage.isValid());

    const auto& second = result.items.getReference (1);
    EXPECT_EQ (second.title, "Second");
    // Numeric ids and prices arrive as text: 7 becomes "7" and 25 becomes "25".
    EXPECT_EQ (second.id, "7");
    EXPECT_EQ (second.price, "25");
    EXPECT_TRUE (second.featured);
    // The cut is plain, with no ellipsis added: 161 characters become the first 160.
    EXPECT_EQ (second.description, longText.substring (0, 160));

    const auto& third = result.items.getReference (2);
    // An empty sale_price falls back to price, and below a null is_featured falls back to
    // featured. An empty description gets the stock text.
    EXPECT_EQ (third.price, "19.99");
    EXPECT_TRUE (third.featured);
    EXPECT_EQ (third.description, "Kellsmarket product");

    EXPECT_EQ (result.items.getReference (3).title, "Fourth");
    EXPECT_FALSE (result.items.getReference (3).featured);
}

TEST_F (KellsmarketCatalogFixture, TwelveProductsWithAGalleryOfFourGiveTheFirstFour)
{
    answerCatalog (kellsmarketCatalogReply (kellsmarketTitledProducts (12)));
    settings.homeGalleryLimit = 4;
    const auto result = fetch();
    ASSERT_EQ (result.items.size(), 4);
    // The products kept are the first in the server's order, ids 1 to 4, with no reordering by the
    // client.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (result.items.getReference (i).id, juce::String (i + 1));
    EXPECT_EQ (result.galleryCount, 4);
}

TEST_F (KellsmarketCatalogFixture, RepliesWithoutProductsEndInTheirMessages)
{
    struct Case
    {
        juce::String body;
        bool html;
        juce::String message;
    };
    // Valid JSON without a usable product differs from JSON that can't be read as a reply. An
    // empty list, an unknown "items" key and an untitled product give the no-products message; a
    // top-level array, cut-off text and an empty body give the invalid-JSON one. The HTML page
    // starts with white space, which must not hide what it is.
    const Case cases[] = {
        { "\n  <!DOCTYPE html><html><body>Site</body></html>", true, KellsmarketCatalog::htmlMessage },
        { R"({"products": []})", false, KellsmarketCatalog::noProductsMessage },
        { R"({"items": [{"title": "not read"}]})", false, KellsmarketCatalog::noProductsMessage },
        { R"({"products": [{"description": "no title"}]})", false, KellsmarketCatalog::noProductsMessage },
        { R"([{"title": "top-level array"}])", false, KellsmarketCatalog::invalidJsonMessage },
        { R"({"products": [)", false, KellsmarketCatalog::invalidJsonMessage },
        { "", false, KellsmarketCatalog::invalidJsonMessage },
    };

    for (const auto& c : cases)
    {
        // Names the body in any failure, as the cases share the same checks.
        SCOPED_TRACE (c.body);
        answerCatalog (c.body, c.html);
        const auto result = fetch();
        EXPECT_TRUE (result.items.isEmpty());
        EXPECT_EQ (result.message, c.message);
        // A bad reply ends with a message and isn't reported as a stop.
        EXPECT_FALSE (result.stopped);
    }
}

TEST (KellsmarketCatalogServer, NoServerGivesTheUnreachableMessage)
{
    // The inner scope destroys the server before the fetch, leaving just the number of a port that
    // was really in use. The fixture isn't used here, since it would bring a running server along.
    int closedPort = 0;
    {
        const StandInServer gone;
        ASSERT_TRUE (gone.isRunning());
        closedPort = gone.getPort();
    }

    KellsmarketSettings s;
    s.apiBaseUrl = "http://127.0.0.1:" + juce::String (closedPort);
    const auto result = fetchKellsmarketCatalog (s, [] { return false; });
    EXPECT_TRUE (result.items.isEmpty());
    EXPECT_EQ (result.message, KellsmarketCatalog::unreachableMessage);
    EXPECT_FALSE (result.stopped);
}

TEST_F (KellsmarketCatalogFixture, CoversDecodeAndOneOverTwelveMebibytesIsNull)
{
    const auto large = kellsmarketLargePng (13);
    // Thirteen chunks of 1 MiB plus 12 bytes each for length, type and CRC exceed 13 MiB, which is
    // clearly past the 12 MiB limit.
    ASSERT_GT (large.getSize(), (size_t) 13 * 1024 * 1024);
    // Whole, the large cover is a good image: only the cut makes it fail.
    ASSERT_TRUE (SafeImageReader::fromMemoryBlock (large).isValid());
    const auto largeFile = TestSupport::freshFolder ("kellsmarket-covers").getChildFile ("large.png");
    ASSERT_TRUE (largeFile.replaceWithData (large.getData(), large.getSize()));

    auto* cases = new juce::DynamicObject();
    cases->setProperty ("/cover.png", kellsmarketBytesCase (kellsmarketPng (32, 20), "image/png"));
    // The var refers to a shared object, so the properties set through getDynamicObject appear in
    // the case that is stored below.
    auto largeCase = StandInServer::makeCase (200);
    largeCase.getDynamicObject()->setProperty ("body_file", largeFile.getFullPathName());
    largeCase.getDynamicObject()->setProperty ("content_type", "image/png");
    cases->setProperty ("/large.png", largeCase);
    // This download succeeds with status 200 and fails only in decoding, unlike /none.png, for
    // which no case is set.
    cases->setProperty ("/broken.png", StandInServer::makeCase (200, "not an image"));
    cases->setProperty (
        "/functions/kavrinoCatalog",
        StandInServer::makeCase (
            200, kellsmarketCatalogReply (
                     { kellsmarketCatalogProduct ("\"title\": \"Small\", \"cover_image\": \"" +
                                                  server.url ("/cover.png") + "\""),
                       kellsmarketCatalogProduct ("\"title\": \"Large\", \"image\": \"" +
                                                  server.url ("/large.png") + "\""),
                       kellsmarketCatalogProduct ("\"title\": \"Broken\", \"thumbnail\": \"" +
                                                  server.url ("/broken.png") + "\""),
                       kellsmarketCatalogProduct ("\"title\": \"Missing\", \"cover_image\": \"" +
                                                  server.url ("/none.png") + "\""),
                       // Only web addresses are fetched: a server cannot make us read a local file.
                       kellsmarketCatalogProduct ("\"title\": \"Local\", \"cover_image\": \"file://" +
                                                  largeFile.getFullPathName() + "\"") })));
    ASSERT_TRUE (server.setCases (juce::var (cases)));

    settings.homeGalleryLimit = 8;
    const auto result = fetch();
    // A cover that fails doesn't cost the product its place: all five items stay, four of them
    // with a null image. The products also name their covers under three different keys:
    // cover_image, image and thumbnail.
    ASSERT_EQ (result.items.size(), 5);
    EXPECT_TRUE (result.items.getReference (0).coverImage.isValid());
    EXPECT_EQ (result.items.getReference (0).coverImage.getWidth(), 32);
    EXPECT_EQ (result.items.getReference (0).coverImage.getHeight(), 20);
    EXPECT_FALSE (result.items.getReference (1).coverImage.isValid());
    EXPECT_FALSE (result.items.getReference (2).coverImage.isValid());
    EXPECT_FALSE (result.items.getReference (3).coverImage.isValid());
    EXPECT_FALSE (result.items.getReference (4).coverImage.isValid());
    // The address is kept even though the download gave no image.
    EXPECT_EQ (result.items.getReference (1).coverUrl, server.url ("/large.png"));

    EXPECT_TRUE (downloadCoverImage (server.url ("/cover.png")).isValid());
    // An empty address gives a null image.
    EXPECT_FALSE (downloadCoverImage ({}).isValid());
}

TEST_F (KellsmarketCatalogFixture, AStalledServerEndsPromptlyWhenCancelledAndNothingIsHandedOver)
{
    // The cover stalls in both rounds, but with a stalled catalogue the fetch never gets far
    // enough to ask for it. The flag thus chooses which of the two requests is in progress at the
    // cancel.
    const auto makeCases = [this] (bool catalogStalls)
    {
        auto* cases = new juce::DynamicObject();
        auto stalledCover = StandInServer::makeCase (200, "x");
        stalledCover.getDynamicObject()->setProperty ("stall", 120);
        cases->setProperty ("/slow-cover.png", stalledCover);
        auto catalog = StandInServer::makeCase (
            200, kellsmarketCatalogReply ({ kellsmarketCatalogProduct (
                     "\"title\": \"Slow\", \"cover_image\": \"" + server.url ("/slow-cover.png") + "\"") }));
        if (catalogStalls)
            catalog.getDynamicObject()->setProperty ("stall", 120);
        cases->setProperty ("/functions/kavrinoCatalog", catalog);
        return juce::var (cases);
    };

    // Stalled in the catalogue request, then in a cover download (whose own time-out is 15 s).
    for (const juce::String stalledPath : { "/functions/kavrinoCatalog", "/slow-cover.png" })
    {
        SCOPED_TRACE (stalledPath);
        ASSERT_TRUE (server.setCases (makeCases (stalledPath == "/functions/kavrinoCatalog")));
        // Clears what the previous round recorded, so the wait below can be satisfied only by a
        // request of this round.
        ASSERT_TRUE (server.clearRequests());

        // These three are declared before the thread because it uses them by reference and they
        // must outlive it. Its stop callback always says false, so the canceller alone can end the
        // fetch.
        KellsmarketRequestCanceller canceller;
        std::atomic<bool> finished{ false };
        KellsmarketCatalogResult result;
        std::thread worker (
            [&]
            {
                result = fetchKellsmarketCatalog (
                    settings, [] { return false; }, &canceller);
                finished = true;
            });

        // Cancelling waits until the server has seen the request; otherwise the cancel could come
        // before the request and the stall would go untested.
        const bool stalledReached = TestSupport::waitUntil (
            [&]
            {
                for (const auto& request : server.getRequests())
                    if (request["path"].toString().startsWith (stalledPath))
                        return true;
                return false;
            },
            20000);
        // EXPECT rather than ASSERT between starting and joining the thread: an early return would
        // destroy a joinable std::thread, which terminates the program.
        EXPECT_TRUE (stalledReached);

        canceller.cancel();
        // Well inside the cover's own 15 s time-out.
        EXPECT_TRUE (TestSupport::waitUntil ([&] { return finished.load(); }, 10000));
        // The result is read only after the join, when the worker can no longer be writing to it.
        worker.join();

        EXPECT_TRUE (result.stopped);
        // In the second round the catalogue had already been answered with a product, yet a
        // stopped run hands over nothing, not even that part.
        EXPECT_TRUE (result.items.isEmpty());
    }
}

TEST_F (KellsmarketCatalogFixture, AStopRequestBeforeTheReplyHandsNothingOver)
{
    answerCatalog (kellsmarketCatalogReply (kellsmarketTitledProducts (3)));
    // The callback asks for a stop from the first time it's called, so the three products on offer
    // must not appear.
    const auto result = fetchKellsmarketCatalog (settings, [] { return true; });
    EXPECT_TRUE (result.stopped);
    EXPECT_TRUE (result.items.isEmpty());

    // A canceller cancelled before the run starts stops it too.
    KellsmarketRequestCanceller canceller;
    canceller.cancel();
    // Cancelling is remembered, so it also acts on a fetch begun later. The null callback shows
    // that a canceller is enough by itself.
    EXPECT_TRUE (fetchKellsmarketCatalog (settings, nullptr, &canceller).stopped);
}
