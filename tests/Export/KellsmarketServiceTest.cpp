/*
 * Exercises the client for the Kellsmarket HTTP service in two ways. The URL, header and
 * reply-reading functions are called directly with fixed settings, status codes and JSON text, so
 * these tests need no network. The request functions run against a StandInServer, which answers by
 * path and records what arrives, so a test can compare method, path, headers and body with the
 * expected ones. The server has to be running before its address is put into the settings, and its
 * records are read after the calls they describe. Replies carry a success flag, a message, the
 * products found and the ids to remember.
 */
#include "StandInServer.h"
#include "TestSupport.h"

#include "Export/KellsmarketService.h"

#include <gtest/gtest.h>

namespace
{
// The endpoints stay at their defaults, so a test overrides just the one it is about.
KellsmarketSettings serviceSettingsFor (const StandInServer& server, const juce::String& key = "km_test")
{
    KellsmarketSettings s;
    s.apiBaseUrl = server.url ("");
    s.apiKey = key;
    return s;
}

/** A recorded request's header, found without regard to the name's case. */
juce::String serviceHeader (const juce::var& request, const juce::String& name)
{
    // A request without a headers object gives a null pointer here and falls through to the empty
    // result. HTTP header names do not depend on case, and the sending side may spell them
    // differently.
    if (auto* headers = request["headers"].getDynamicObject())
        for (const auto& property : headers->getProperties())
            if (property.name.toString().equalsIgnoreCase (name))
                return property.value.toString();
    // A missing header reads as an empty string, which fails the comparisons with non-empty values
    // below.
    return {};
}

// Builds the path-to-answer object the server takes as its cases. A path given twice would keep
// the later answer, since setProperty replaces.
juce::var serviceCases (std::initializer_list<std::pair<const char*, juce::var>> cases)
{
    // DynamicObject is reference counted: the var returned at the end takes hold of it, so it
    // needs no delete.
    auto* object = new juce::DynamicObject();
    for (const auto& [path, answer] : cases)
        object->setProperty (path, answer);
    return juce::var (object);
}
} // namespace

// The connection test and product calls differ from the publishing step in three ways checked
// here: which endpoint an empty one falls back to, an extra Content-Type header, and which reply
// fields decide success.
TEST (KellsmarketService, TabUrlHeadersAndSuccessRuleAreItsOwn)
{
    KellsmarketSettings s;
    s.apiBaseUrl = "https://api.example.com/";
    // Blanks around it, no leading slash and the older "api/kavrinoAPI" prefix: all of it has to
    // be cleaned up to give "/functions/kavrinoAPI?route=/connection".
    s.connectionTestEndpoint = " api/kavrinoAPI/connection ";
    // Set to something recognisable, so that a wrong fall back to the publish endpoint would show
    // in the URL.
    s.publishEndpoint = "/somewhere/else";

    // An empty endpoint means the connection test (the publishing join falls back to publish).
    EXPECT_EQ (buildKellsmarketUrl (s, {}), "https://api.example.com/functions/kavrinoAPI?route=/connection");
    // The route takes the only question mark, so the endpoint's own "?x=1" has to become "&x=1".
    EXPECT_EQ (buildKellsmarketUrl (s, " /api/v1/kavrino/products?x=1 "),
               "https://api.example.com/functions/kavrinoAPI?route=/products&x=1");
    // An absolute address passes unchanged, even to another host. Whether the key may go there is
    // decided separately, before sending.
    EXPECT_EQ (buildKellsmarketUrl (s, "https://other.example.com/x"), "https://other.example.com/x");

    // Without a key both key headers are left out altogether rather than sent empty.
    EXPECT_EQ (buildKellsmarketRequestHeaders (s),
               "Accept: application/json\r\nContent-Type: application/json\r\nX-Kavrino-Client: Kavrino\r\n");
    // The line break inside the key is removed and the ends are trimmed, giving "km_secret". Left
    // in, the break would end the Authorization line early and let the rest of the key start a
    // header of its own.
    s.apiKey = "  km_\r\nsecret \n";
    EXPECT_EQ (buildKellsmarketRequestHeaders (s),
               "Accept: application/json\r\nContent-Type: application/json\r\nX-Kavrino-Client: Kavrino\r\n"
               "Authorization: Bearer km_secret\r\nX-Kellsmarket-API-Key: km_secret\r\n");

    struct Case
    {
        const char* body;
        int status;
        bool success;
    };
    // The status has to be 200 to 299 before the body matters. Then a flag decides, and "ok" goes
    // before "connected", so the second row succeeds. A number works as a flag too:
    // "authenticated": 0 fails even with 204. A body with no known flag, an array or text that is
    // not JSON leaves the decision to the status.
    const Case cases[] = {
        { R"({"ok": false})", 200, false },
        { R"({"connected": false, "ok": true})", 200, true },
        { R"({"connected": false})", 200, false },
        { R"({"authenticated": 0})", 204, false },
        { R"({"valid": true})", 200, true },
        // The publishing step's names decide nothing here.
        { R"({"published": false})", 200, true },
        { R"({"message": "hi"})", 299, true },
        { R"([false])", 200, true },
        { "not json", 200, true },
        { R"({"ok": true})", 401, false },
        { R"({"ok": true})", 300, false },
        { "", 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isKellsmarketResponseSuccessful (juce::JSON::parse (c.body), c.status), c.success)
            << c.body << " " << c.status;
}

// The three readers share one signature, so a single table can drive them through a function
// pointer. They work on a status code and a body alone.
TEST (KellsmarketService, MessagesAndSuccessOfTheThreeReplies)
{
    using Reader = KellsmarketServiceReply (*) (int, const juce::String&);
    const Reader connection = KellsmarketService::readConnectionReply;
    const Reader list = KellsmarketService::readProductListReply;
    const Reader status = KellsmarketService::readProductStatusReply;

    struct Case
    {
        Reader reader;
        int code;
        const char* body;
        bool succeeded;
        const char* message;
    };
    // A server text is looked for under "message", "status", "detail" or "error", skipping empty
    // and null values; without one the reader uses its own wording. Failures get the status
    // appended, so "Forbidden" becomes "Forbidden (HTTP 403)", but a text already holding "HTTP
    // 401" does not get it twice. For the product list, a count of loaded products replaces the
    // server's text: two products with the message "x" still give "Loaded 2 Kavrino products".
    const Case cases[] = {
        { connection, 200, R"({"ok": false})", false, "Connection failed (HTTP 200)" },
        { connection, 200, "<html>not json</html>", true, "Connected" },
        { connection, 401, R"({"ok": true})", false, "Connection failed (HTTP 401)" },
        { connection, 401, R"({"error": "HTTP 401: key revoked"})", false, "HTTP 401: key revoked" },
        { connection, 403, R"({"detail": "Forbidden"})", false, "Forbidden (HTTP 403)" },
        { connection, 200, R"({"status": "ok"})", true, "ok" },
        { connection, 200, R"({"message": "", "status": null, "error": "Fine"})", true, "Fine" },
        { connection, 200, R"(["message"])", true, "Connected" },
        { list, 200, R"({"products": []})", true, "Products endpoint reached" },
        { list, 404, "", false, "No products returned (HTTP 404)" },
        { list, 200, R"({"success": false, "message": "Denied"})", false, "Denied (HTTP 200)" },
        { list, 200, R"([{"id": "a"}])", true, "Loaded 1 Kavrino product" },
        { list, 200, R"({"data": [{"id": "a"}, {"id": "b"}], "message": "x"})", true,
          "Loaded 2 Kavrino products" },
        // A product that came counts, whatever the status says.
        { list, 500, R"({"ok": false, "items": [{"id": "a"}]})", true, "Loaded 1 Kavrino product" },
        { status, 200, "{}", true, "Product updated" },
        { status, 200, R"({"message": "Now published"})", true, "Now published" },
        { status, 500, "", false, "Product update failed (HTTP 500)" },
        { status, 200, R"({"valid": false})", false, "Product update failed (HTTP 200)" },
    };

    for (const auto& c : cases)
    {
        const auto reply = c.reader (c.code, c.body);
        EXPECT_EQ (reply.succeeded, c.succeeded) << c.code << " " << c.body;
        EXPECT_EQ (reply.message, c.message) << c.code << " " << c.body;
    }
}

// Follows one untidy reply through list selection, field fallbacks and the choice of the ids to
// remember.
TEST (KellsmarketService, ProductsAreReadFromTheFirstListWithTheirFallbacks)
{
    // "products" is a string and is passed over, so "data" is the first real list; "items" is not
    // added to it. Of the six entries in "data" three survive: the one without an id, the string
    // and the nested array are dropped.
    const auto reply = KellsmarketService::readProductListReply (200, R"({
        "plugin_id": "root-plugin",
        "products": "not a list",
        "data": [
            {"product_id": "p1", "id": "ignored", "title": "", "name": "Warm Keys", "status": "published",
             "plugin_id": "", "appId": "app-1", "edit_url": "", "sellerUrl": "https://x.example/s/p1"},
            {"title": "no id at all", "status": "draft"},
            {"productId": "", "uuid": "u2"},
            "a string",
            [1, 2],
            {"productId": 42, "title": "Numbers", "pluginId": "plug-42", "editUrl": "/edit/42"}
        ],
        "items": [{"id": "never"}]
    })");

    // Has to stop the test on a wrong count, because getReference below needs these indexes to
    // exist.
    ASSERT_EQ (reply.products.size(), 3);
    const auto& first = reply.products.getReference (0);
    // "product_id" goes before "id". An empty string counts as absent, so the title comes from
    // "name", the plugin id from "appId" and the edit address from "sellerUrl".
    EXPECT_EQ (first.productId, "p1");
    EXPECT_EQ (first.title, "Warm Keys");
    EXPECT_EQ (first.status, "published");
    EXPECT_EQ (first.pluginId, "app-1");
    EXPECT_EQ (first.editUrl, "https://x.example/s/p1");

    // Without title or status: listed under its id, as a draft.
    const auto& second = reply.products.getReference (1);
    // The empty "productId" does not count as an id, so the search goes on to "uuid".
    EXPECT_EQ (second.productId, "u2");
    EXPECT_EQ (second.title, "u2");
    EXPECT_EQ (second.status, "draft");
    EXPECT_EQ (second.pluginId, "");

    const auto& third = reply.products.getReference (2);
    // A numeric id is turned into text. The relative edit address stays as received; it is joined
    // to the base when the product is opened.
    EXPECT_EQ (third.productId, "42");
    EXPECT_EQ (third.pluginId, "plug-42");
    EXPECT_EQ (third.editUrl, "/edit/42");

    // The remembered pair comes from the first product. Its own "app-1" wins over the
    // "root-plugin" at the top of the reply.
    EXPECT_EQ (reply.rememberedProductId, "p1");
    EXPECT_EQ (reply.rememberedPluginId, "app-1");

    // The first product has no plugin id: the root's stands in; none without an object root.
    const auto fromRoot = KellsmarketService::readProductListReply (
        200, R"({"appId": "root-app", "items": [{"id": "a"}, {"id": "b", "plugin_id": "b-plugin"}]})");
    // The second product's "b-plugin" is not used: the search goes from the first product straight
    // to the root.
    EXPECT_EQ (fromRoot.rememberedPluginId, "root-app");
    EXPECT_EQ (fromRoot.rememberedProductId, "a");
    const auto arrayRoot = KellsmarketService::readProductListReply (200, R"([{"id": "a"}])");
    EXPECT_EQ (arrayRoot.rememberedPluginId, "");
    // With no products at all the root's plugin id is still remembered, while the product id stays
    // empty.
    const auto noProducts = KellsmarketService::readProductListReply (200, R"({"pluginId": "only-root"})");
    EXPECT_TRUE (noProducts.products.isEmpty());
    EXPECT_EQ (noProducts.rememberedPluginId, "only-root");
    EXPECT_EQ (noProducts.rememberedProductId, "");
}

// An absolute edit address is opened as it is, a relative one is joined to the base, and a missing
// one leads to the editor page with the product's id.
TEST (KellsmarketService, OpenAddressesFollowTheirThreeRules)
{
    KellsmarketSettings s;
    // Blanks and a closing slash on the base must not reach the result, or the join would give a
    // double slash.
    s.apiBaseUrl = " https://api.example.com/ ";

    const auto open = [&s] (const char* editUrl, const char* id) {
        return KellsmarketService::makeProductOpenUrl (s, { id, "t", "draft", "", editUrl });
    };

    EXPECT_EQ (open ("https://edit.example.org/p/1", "1"), "https://edit.example.org/p/1");
    // The scheme is recognised in capitals too, and the address keeps its spelling.
    EXPECT_EQ (open ("HTTP://edit.example.org/p/1", "1"), "HTTP://edit.example.org/p/1");
    EXPECT_EQ (open ("/seller/p/1", "1"), "https://api.example.com/seller/p/1");
    // Without its slash the path would become part of the host name.
    EXPECT_EQ (open ("seller/p/1", "1"), "https://api.example.com/seller/p/1");
    // The id is escaped as a query value. Unescaped, "p 1&x=2" would end at the ampersand and add
    // a parameter x of its own.
    EXPECT_EQ (open ("", "p 1&x=2"), "https://api.example.com/ProductEditor?id=p%201%26x%3D2");
}

TEST (KellsmarketService, TheThreeRequestsAsTheServerRecordsThem)
{
    // One "*" case answers all the paths used here, so the calls can be compared by what they
    // sent.
    StandInServer server (
        serviceCases ({ { "*", StandInServer::makeCase (200, R"({"message": "Hello seller"})") } }));
    ASSERT_TRUE (server.isRunning());
    auto s = serviceSettingsFor (server);

    const auto connection = KellsmarketService::testConnection (s);
    EXPECT_TRUE (connection.succeeded);
    EXPECT_EQ (connection.message, "Hello seller");

    // The default endpoint carries a query already; a bare path gets one.
    (void) KellsmarketService::fetchProducts (s);
    s.productsEndpoint = "/seller/products";
    (void) KellsmarketService::fetchProducts (s);

    // The slash, blank and question mark in this id would each change the route if sent as they
    // are.
    const auto update = KellsmarketService::updateProductStatus (s, "a/b c?d", "published");
    EXPECT_TRUE (update.succeeded);
    EXPECT_EQ (update.message, "Hello seller");

    const auto requests = server.getRequests();
    // Requests are listed in the order they arrived: 0 is the connection test, 1 and 2 are the
    // product lists, 3 is the status update.
    ASSERT_EQ (requests.size(), 4);
    EXPECT_EQ (requests[0]["method"].toString(), "GET");
    EXPECT_EQ (requests[0]["path"].toString(), "/functions/kavrinoAPI?route=/connection");
    EXPECT_EQ (requests[1]["path"].toString(),
               "/functions/kavrinoAPI?route=/products&owner=seller&kavrino_created=1&status=all&limit=100");
    EXPECT_EQ (requests[2]["path"].toString(), "/seller/products?limit=100");
    EXPECT_EQ (requests[3]["method"].toString(), "POST");
    EXPECT_EQ (requests[3]["path"].toString(), "/functions/kavrinoAPI?route=/products/a%2Fb%20c%3Fd/control");
    // Comparing with JUCE's own printing of the same object keeps its spacing out of the test.
    EXPECT_EQ (requests[3]["body"].toString(),
               juce::JSON::toString (juce::JSON::parse (R"({"status": "published"})")));
    EXPECT_EQ (juce::JSON::parse (requests[3]["body"].toString())["status"].toString(), "published");

    // The GET requests carry the same five headers as the POST, Content-Type included.
    for (const auto& request : requests)
    {
        EXPECT_EQ (serviceHeader (request, "Accept"), "application/json");
        EXPECT_EQ (serviceHeader (request, "Content-Type"), "application/json");
        EXPECT_EQ (serviceHeader (request, "X-Kavrino-Client"), "Kavrino");
        EXPECT_EQ (serviceHeader (request, "Authorization"), "Bearer km_test");
        EXPECT_EQ (serviceHeader (request, "X-Kellsmarket-API-Key"), "km_test");
    }
}

// Covers the places a request could carry the key away from the base: an absolute endpoint, a
// plain-http base and a redirect.
TEST (KellsmarketService, TheKeyGoesNowhereButTheBaseHost)
{
    const auto ok = StandInServer::makeCase (200, R"({"ok": true})");
    auto away = StandInServer::makeCase (302);
    auto home = StandInServer::makeCase (307);
    // Started without cases, because the redirect target contains the port and the port is read
    // from the running server. The cases follow through setCases.
    StandInServer server;
    ASSERT_TRUE (server.isRunning());
    const auto elsewhere = "http://localhost:" + juce::String (server.getPort());
    auto* awayHeaders = new juce::DynamicObject();
    awayHeaders->setProperty ("Location", elsewhere + "/landing");
    away.getDynamicObject()->setProperty ("headers", juce::var (awayHeaders));
    auto* homeHeaders = new juce::DynamicObject();
    // A relative Location stays on the host that sent it, unlike the absolute one above.
    homeHeaders->setProperty ("Location", "/landing");
    home.getDynamicObject()->setProperty ("headers", juce::var (homeHeaders));
    ASSERT_TRUE (
        server.setCases (serviceCases ({ { "/away", away }, { "/home", home }, { "/landing", ok } })));

    auto s = serviceSettingsFor (server);

    // The same server under another name is another host: nothing is sent.
    s.connectionTestEndpoint = elsewhere + "/landing";
    auto reply = KellsmarketService::testConnection (s);
    EXPECT_FALSE (reply.succeeded);
    EXPECT_EQ (reply.message, "API Base URL must use https");
    // The message alone would not prove that nothing went out; the empty record does.
    EXPECT_EQ (server.getRequests().size(), 0);

    // A plain-http base that is not this machine gets nothing either.
    auto remote = s;
    // The .invalid domain is reserved and does not resolve, so this could not reach a real host
    // even if the check failed.
    remote.apiBaseUrl = "http://kellsmarket.invalid";
    EXPECT_EQ (KellsmarketService::fetchProducts (remote).message, "API Base URL must use https");
    EXPECT_EQ (KellsmarketService::updateProductStatus (remote, "p", "draft").message,
               "API Base URL must use https");

    // A redirect to another host is not followed; one on the base host is.
    s.connectionTestEndpoint = "/away";
    reply = KellsmarketService::testConnection (s);
    EXPECT_FALSE (reply.succeeded);
    // The 302 itself becomes the result. It lies outside 200 to 299, so the call fails with that
    // status in its message.
    EXPECT_EQ (reply.message, "Connection failed (HTTP 302)");
    s.connectionTestEndpoint = "/home";
    reply = KellsmarketService::testConnection (s);
    EXPECT_TRUE (reply.succeeded);
    EXPECT_EQ (reply.message, "Connected");

    const auto requests = server.getRequests();
    // Three requests, not more: a followed "/away" would have added another "/landing", and the
    // refused calls above left no trace.
    ASSERT_EQ (requests.size(), 3);
    EXPECT_EQ (requests[0]["path"].toString(), "/away");
    EXPECT_EQ (requests[1]["path"].toString(), "/home");
    EXPECT_EQ (requests[2]["path"].toString(), "/landing");
    // The key goes along when a redirect stays on the base host.
    EXPECT_EQ (serviceHeader (requests[2], "Authorization"), "Bearer km_test");
}

// With no answer there is no status code, so the messages come without the "(HTTP ...)" ending.
TEST (KellsmarketService, NoServerGivesTheNoResponseMessages)
{
    KellsmarketSettings s;
    {
        // The server lives just long enough to give its address. Once the block ends nothing
        // should be listening on that port, while the settings copied out of it still point there.
        const StandInServer gone;
        ASSERT_TRUE (gone.isRunning());
        s = serviceSettingsFor (gone);
    }

    struct Case
    {
        KellsmarketServiceReply reply;
        const char* message;
    };
    // The three calls run while this table is being filled, so the loop below only checks their
    // finished replies.
    const Case cases[] = {
        { KellsmarketService::testConnection (s), "Could not connect" },
        { KellsmarketService::fetchProducts (s), "Could not load products" },
        { KellsmarketService::updateProductStatus (s, "p", "draft"), "Product update failed" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.reply.succeeded);
        EXPECT_EQ (c.reply.message, c.message);
        EXPECT_TRUE (c.reply.products.isEmpty());
    }
}
