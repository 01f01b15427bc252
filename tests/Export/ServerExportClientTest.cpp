#include "StandInServer.h"
#include "TestSupport.h"

#include "Common/Services/CredentialStore.h"
#include "Export/CloudBuildSettings.h"
#include "Export/KellsmarketSettings.h"
#include "Export/ServerExportClient.h"

#include <Parameters/KLog.h>

#include <gtest/gtest.h>

namespace
{
const juce::String cloudToken = "Cl0udT0kenAbcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";
const juce::String cloudStatusPath = "/api/v1/file/status";
const juce::String cloudResultPath = "/api/v1/file/result";

// Maps each request path to its canned answer. The returned var holds a counted reference to the
// object, so nobody has to delete it.
juce::var cloudCases (std::initializer_list<std::pair<juce::String, juce::var>> cases)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [path, answer] : cases)
        object->setProperty (path, answer);
    return juce::var (object);
}

/** A download case: these bytes, sent whole or, with stallAfter, that many first and the rest
    only after a long wait. */
juce::var cloudResultCase (const juce::MemoryBlock& bytes, int status = 200, int stallAfter = -1)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("status", status);
    object->setProperty ("body_base64", juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    if (stallAfter >= 0)
    {
        object->setProperty ("stall_after", stallAfter);
        object->setProperty ("stall", 30);
    }
    return juce::var (object);
}

// Fills the block by formula, so the expected content can be rebuilt without a data file. The
// bytes start 7, 38, 69 and wrap at 256: index 8 gives 255 and index 9 gives 286 & 0xff = 30.
juce::MemoryBlock cloudResultBytes (size_t size)
{
    juce::MemoryBlock bytes (size);
    for (size_t i = 0; i < size; ++i)
        static_cast<char*> (bytes.getData())[i] = (char) ((i * 31 + 7) & 0xff);
    return bytes;
}

// Compares names without regard to case, as HTTP requires. A missing header gives an empty string,
// which is how a test can check that a header was not sent.
juce::String cloudHeader (const juce::var& request, const juce::String& name)
{
    if (auto* headers = request["headers"].getDynamicObject())
        for (const auto& property : headers->getProperties())
            if (property.name.toString().equalsIgnoreCase (name))
                return property.value.toString();
    return {};
}

// Keeps the order in which the server lists its requests, so getFirst() is the earliest one for
// that path.
juce::Array<juce::var> cloudRequestsTo (const StandInServer& server, const juce::String& path)
{
    juce::Array<juce::var> found;
    for (const auto& request : server.getRequests())
        if (request["path"].toString() == path)
            found.add (request);
    return found;
}

struct ServerExportClientFixture : public ::testing::Test
{
    StandInServer server;
    KMemoryLog log;
    std::unique_ptr<ServerExportClient> client;
    // Read by the client through the lambda set in SetUp(), so changing it moves the client's time
    // at once. It starts well above zero, so progress comes out right only if it is measured from
    // the start of waiting and not from zero.
    double now = 5000000.0;
    juce::File downloadFile;

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, but TearDown() still runs,
        // which is why TearDown() must cope with a client that was never created.
        ASSERT_TRUE (server.isRunning());
        saveCloudBuildSettings ({ server.url ("/"), cloudToken });
        client = std::make_unique<ServerExportClient> ("OfflineUser", log);
        client->setClock ([this] { return now; });
        downloadFile = TestSupport::freshFolder ("cloud-build").getChildFile ("Result.zip");
    }

    void TearDown() override
    {
        // The client goes first, while the server, the log and the settings it works with still
        // exist. The two files lie outside the test's own folder, so leaving them would carry this
        // address and token into the next test.
        client = nullptr;
        getCloudBuildSettingsFile().deleteFile();
        FileCredentialStore::getUserFile().deleteFile();
    }

    // With no resultCase the server gets no case for the result path, which suits tests that
    // should never reach the download. The ASSERT leaves only this helper, so the calling test
    // goes on after a failure here.
    void answer (const juce::var& statusCase, const juce::var& resultCase = {})
    {
        ASSERT_TRUE (server.setCases (
            resultCase.isVoid()
                ? cloudCases ({ { cloudStatusPath, statusCase } })
                : cloudCases ({ { cloudStatusPath, statusCase }, { cloudResultPath, resultCase } })));
    }

    // The timer is left for the download phase: the waiting phase is stepped by hand.
    void startWaiting()
    {
        // 3600 * 1000 ms is an hour, so the timer cannot fire by itself during a test and each
        // status request comes from an explicit timerCallback().
        client->startWaiting ("Glass Pad", "Instrument", "Linux", downloadFile, 3600 * 1000);
    }

    bool logHas (const juce::String& line) const
    {
        // The trailing line break ties the match to the end of the logged line. Without it
        // "Download failed" would also be found in "Download failed with status: 500".
        return log.getText().contains ("<ServerExportClient> " + line + "\n");
    }

    bool waitUntilFinished()
    {
        // Pumping lets timer and other message callbacks run while the test waits. The finished
        // state covers success and failure alike, so callers must also look at hasSucceeded(). The
        // result is false if the limit passes first.
        return TestSupport::pumpUntil ([this] { return client->getState() == ServerExportClient::finished; },
                                       20000);
    }
};
} // namespace

//==============================================================================
TEST (ServerExportClient, RequestBodyAndUserIdentifier)
{
    // The quotes in the plugin name check the escaping: they must survive a round trip through the
    // JSON parser. The key order and the absence of line breaks are checked on the raw text,
    // because parsing would hide both.
    const auto body = makeCloudBuildRequestBody ({ "janedoe", "Glass \"Pad\"", "Instrument", "Linux" });
    EXPECT_FALSE (body.containsAnyOf ("\r\n"));
    EXPECT_LT (body.indexOf ("\"UserId\""), body.indexOf ("\"PluginName\""));
    EXPECT_LT (body.indexOf ("\"PluginName\""), body.indexOf ("\"PluginType\""));
    EXPECT_LT (body.indexOf ("\"PluginType\""), body.indexOf ("\"OperatingSystem\""));
    const auto parsed = juce::JSON::parse (body);
    EXPECT_EQ (parsed["PluginName"].toString(), "Glass \"Pad\"");
    EXPECT_EQ (parsed["OperatingSystem"].toString(), "Linux");

    KMemoryLog log;
    // Dots and the at sign are dropped from the given name, so a name made of nothing else ends up
    // as an empty identifier.
    const std::pair<const char*, const char*> ids[] = {
        { "jane.doe@example.com", "janedoeexamplecom" },
        { "OfflineUser", "OfflineUser" },
        { "@.@", "" },
    };
    for (const auto& [given, expected] : ids)
    {
        ServerExportClient client (given, log);
        EXPECT_EQ (client.getUserId(), expected);
        // Creating a client must start nothing; only startWaiting() sets the timer going.
        EXPECT_EQ (client.getState(), ServerExportClient::idle);
        EXPECT_FALSE (client.isTimerRunning());
    }
}

TEST (ServerExportClient, TokenGoesOnlyToTheServiceOverHttpsOrLoopback)
{
    struct Case
    {
        const char* base;
        const char* url;
        bool allowed;
    };
    // The second row is allowed because host names ignore case and 443 is the default HTTPS port.
    // A different host, port or scheme is refused. In the row with an at sign, the text before it
    // is user information and the real host is other.example.com. Plain HTTP passes only for the
    // loopback rows.
    const Case cases[] = {
        { "https://builds.example.com/", "https://builds.example.com/api/v1/file/status", true },
        { "https://builds.example.com", "https://BUILDS.example.com:443/api", true },
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123/api/v1/file/status", true },
        { "http://localhost:8123", "http://localhost:8123/x", true },
        { "http://builds.example.com", "http://builds.example.com/api/v1/file/status", false },
        { "https://builds.example.com", "https://other.example.com/api", false },
        { "https://builds.example.com", "https://builds.example.com:8443/api", false },
        { "https://builds.example.com", "http://builds.example.com/api", false },
        { "https://builds.example.com@other.example.com", "https://builds.example.com@other.example.com/a",
          false },
        { "", "/api/v1/file/status", false },
        { "builds.example.com", "builds.example.com/api", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (canSendCloudBuildToken ({ c.base, cloudToken }, c.url), c.allowed)
            << c.base << " " << c.url;

    // The function returns the message to show, and an empty string means the request may be sent.
    EXPECT_EQ (checkCloudBuildRequest ({ "", cloudToken }, "/api/v1/file/status"),
               cloudBuildNoServiceMessage);
    EXPECT_EQ (checkCloudBuildRequest ({ "http://builds.example.com", cloudToken }, "/api/v1/file/status"),
               cloudBuildInsecureUrlMessage);
    EXPECT_EQ (checkCloudBuildRequest ({ "https://builds.example.com//", cloudToken }, "/api/v1/file/status"),
               "");
    // Outer spaces and trailing slashes are trimmed from the base, so joining it to the path
    // leaves exactly one slash between them.
    EXPECT_EQ (makeCloudBuildUrl ({ " https://builds.example.com// ", {} }, "/api/v1/file/status"),
               "https://builds.example.com/api/v1/file/status");

    // A line break in the token cannot start a header of its own.
    EXPECT_EQ (makeCloudBuildRequestHeaders ({ "https://b.example.com", " ab\r\ncd \n" }),
               "Authorization: Bearer abcd\nContent-Type: application/json; charset=utf-8");
    // An empty token drops the whole Authorization line instead of sending "Bearer" with nothing
    // after it.
    EXPECT_EQ (makeCloudBuildRequestHeaders ({ "https://b.example.com", "" }),
               "Content-Type: application/json; charset=utf-8");
}

TEST_F (ServerExportClientFixture, StatusRepliesAndTheRequestThatAsksForThem)
{
    struct Case
    {
        int status;
        const char* body;
        int state;
        const char* message;
    };
    // Two kinds of failure are kept apart. A JSON object whose status is not a known word, such as
    // "Ready" with a capital or the number 1, gives "Unknown error". A reply from which no status
    // can be read gives an empty message: no such key, an array, HTML, an empty body, or a number
    // far out of range.
    const Case cases[] = {
        { 200, R"({"status": "ready"})", CloudBuildStatus::ready, "Plugin ready to download" },
        { 200, R"({"status": "missing"})", CloudBuildStatus::failed, "Request not found on server" },
        { 200, R"({"status": "expired"})", CloudBuildStatus::failed, "Download link too old" },
        { 200, R"({"status": "in progress"})", CloudBuildStatus::inProgress, "Export is in progress" },
        { 200, R"({"status": "error", "message": "Compiler stopped"})", CloudBuildStatus::failed,
          "Error during processing: Compiler stopped" },
        { 200, R"({"status": "error"})", CloudBuildStatus::failed, "Unknown error" },
        { 200, R"({"status": "Ready"})", CloudBuildStatus::failed, "Unknown error" },
        { 200, R"({"status": 1})", CloudBuildStatus::failed, "Unknown error" },
        { 200, R"({"state": "ready"})", CloudBuildStatus::failed, "" },
        { 200, R"(["status", "ready"])", CloudBuildStatus::failed, "" },
        { 502, "<html><body>Bad gateway</body></html>", CloudBuildStatus::failed, "" },
        { 200, "", CloudBuildStatus::failed, "" },
        { 200, R"({"status": 1e99999999999})", CloudBuildStatus::failed, "" },
    };

    for (const auto& c : cases)
    {
        answer (StandInServer::makeCase (c.status, c.body));
        const auto status = client->checkStatus ("OfflineUser", "Glass Pad", "Instrument", "Linux");
        EXPECT_EQ (status.state, c.state) << c.body;
        EXPECT_EQ (status.message, c.message) << c.body;
    }

    // A reply longer than any status is not read as one.
    const auto padding = juce::String::repeatedString (" ", (int) ServerExportClient::maxStatusReplyBytes);
    // The reply opens with valid JSON of 19 characters and the padding alone equals the limit, so
    // it is 19 bytes too long. The empty message therefore comes from the length and not from the
    // content.
    answer (StandInServer::makeCase (200, R"({"status": "ready"})" + padding));
    EXPECT_EQ (client->checkStatus ("u", "n", "t", "o").message, "");

    const auto requests = cloudRequestsTo (server, cloudStatusPath);
    // Stops here if nothing was recorded, since getFirst() on an empty array would only give a
    // void value and the checks below would fail without a clear cause.
    ASSERT_FALSE (requests.isEmpty());
    const auto& request = requests.getFirst();
    EXPECT_EQ (request["method"].toString(), "POST");
    EXPECT_EQ (cloudHeader (request, "Authorization"), "Bearer " + cloudToken);
    EXPECT_EQ (cloudHeader (request, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ (request["body"].toString(),
               makeCloudBuildRequestBody ({ "OfflineUser", "Glass Pad", "Instrument", "Linux" }));
}

TEST_F (ServerExportClientFixture, StatusWithoutAServerOrWithoutASafeAddressFails)
{
    // A loopback address passes the token check, so this case gets as far as connecting. No reply
    // arrives, hence the code 0 in the message.
    saveCloudBuildSettings ({ "http://127.0.0.1:9", cloudToken });
    EXPECT_EQ (client->checkStatus ("u", "n", "t", "o").message,
               "Failed to establish connection to the server during status checking, HTTP code: 0");

    // Refused before anything is sent.
    for (const auto* base : { "", "ftp://127.0.0.1:9", "http://builds.example.com" })
    {
        // The client already exists, so this also shows that it uses the settings saved last and
        // not those present when it was created. The ftp row shows that a loopback host does not
        // excuse another scheme.
        saveCloudBuildSettings ({ base, cloudToken });
        const auto status = client->checkStatus ("u", "n", "t", "o");
        EXPECT_EQ (status.state, CloudBuildStatus::failed) << base;
        EXPECT_TRUE (status.message == cloudBuildNoServiceMessage ||
                     status.message == cloudBuildInsecureUrlMessage)
            << base;
        // A refused download yields no task at all, so callers of startResultDownload() have to
        // handle null.
        EXPECT_EQ (client->startResultDownload ("u", "n", "t", "o", downloadFile), nullptr) << base;
    }
}

TEST_F (ServerExportClientFixture, WaitingProgressFollowsTheClock)
{
    answer (StandInServer::makeCase (200, R"({"status": "in progress"})"));
    startWaiting();
    EXPECT_EQ (client->getState(), ServerExportClient::waiting);
    EXPECT_TRUE (client->isTimerRunning());

    // The advances add up to 60000, 90000 and 180000. Progress is the elapsed time over 120000,
    // which gives 0.5 and 0.75, and the last step would be 1.5 but is held at 1.0. Reaching 1.0
    // does not end the waiting; only the server's reply does.
    const std::pair<double, double> steps[] = { { 60000.0, 0.5 }, { 30000.0, 0.75 }, { 90000.0, 1.0 } };
    for (const auto& [advance, expected] : steps)
    {
        now += advance;
        client->timerCallback();
        EXPECT_EQ (client->getState(), ServerExportClient::waiting);
        EXPECT_NEAR (client->getProgress(), expected, 1.0e-9);
    }

    // Waiting again starts from nothing.
    startWaiting();
    EXPECT_EQ (client->getProgress(), 0.0);
    client->cancel();
}

TEST_F (ServerExportClientFixture, ReadyBuildIsDownloadedIntoItsFileOnly)
{
    // That is 204817 bytes, an odd size, so the last block of the transfer is a partial one and
    // must be written too.
    const auto bytes = cloudResultBytes (200 * 1024 + 17);
    answer (StandInServer::makeCase (200, R"({"status": "ready"})"), cloudResultCase (bytes));
    downloadFile.replaceWithText ("an older result");

    startWaiting();
    now += 10000.0;
    client->timerCallback();
    // The transfer from a local server may already be over when the callback returns, so both
    // states are accepted.
    EXPECT_TRUE (client->getState() == ServerExportClient::downloading ||
                 client->getState() == ServerExportClient::finished);
    EXPECT_TRUE (logHas ("Downloading started"));
    // This has to match the logged text letter for letter, "Donwload" included.
    EXPECT_TRUE (logHas ("Donwload path: " + downloadFile.getFullPathName()));
    // The hour-long waiting interval is replaced by the polling one, so from here the timer
    // follows the download without manual steps.
    EXPECT_EQ (client->getTimerInterval(), ServerExportClient::downloadPollIntervalMs);

    ASSERT_TRUE (waitUntilFinished());
    EXPECT_TRUE (client->hasSucceeded());
    EXPECT_EQ (client->getStatusMessage(), "Downloading finished");
    EXPECT_TRUE (logHas ("Downloading finished"));
    EXPECT_EQ (client->getProgress(), 1.0);
    EXPECT_FALSE (client->isTimerRunning());

    juce::MemoryBlock written;
    ASSERT_TRUE (downloadFile.loadFileAsData (written));
    // Comparing the full content also shows that nothing of the older, shorter text remains.
    EXPECT_TRUE (written == bytes);
    // Nothing else appears beside it: the result is not unpacked or installed.
    EXPECT_EQ (downloadFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
               1);

    const auto results = cloudRequestsTo (server, cloudResultPath);
    // Exactly one request: polling watches the running transfer and does not ask for the result
    // again.
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]["method"].toString(), "POST");
    EXPECT_EQ (cloudHeader (results[0], "Authorization"), "Bearer " + cloudToken);
    EXPECT_EQ (results[0]["body"].toString(),
               makeCloudBuildRequestBody ({ "OfflineUser", "Glass Pad", "Instrument", "Linux" }));
}

TEST_F (ServerExportClientFixture, FailuresEndFinishedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        // A void result marks a case that fails at the status request. The loop below uses that to
        // decide whether the target file has to be checked.
        juce::var status, result;
        bool unwritableTarget;
        const char* message;
    };
    const auto ready = StandInServer::makeCase (200, R"({"status": "ready"})");
    // A failure reported by the status request gets the prefix "Export failed: " before the
    // message from checkStatus(), even when that message is empty. Failures of the transfer itself
    // begin with "Download failed".
    const Case cases[] = {
        { "error without a message",
          StandInServer::makeCase (200, R"({"status": "error"})"),
          {},
          false,
          "Export failed: Unknown error" },
        { "not JSON",
          StandInServer::makeCase (200, "<html>Service unavailable</html>"),
          {},
          false,
          "Export failed: " },
        { "expired",
          StandInServer::makeCase (200, R"({"status": "expired"})"),
          {},
          false,
          "Export failed: Download link too old" },
        { "download answered with an error", ready, StandInServer::makeCase (500, R"({"error": "gone"})"),
          false, "Download failed with status: 500" },
        { "download that cannot be written", ready, cloudResultCase (cloudResultBytes (64)), true,
          "Download failed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answer (c.status, c.result);
        auto target = downloadFile;
        if (c.unwritableTarget)
        {
            // Puts a plain file where the target's parent folder would have to be, so the target
            // cannot be created whatever the user's permissions are.
            target.replaceWithText ("a file, not a folder");
            target = target.getChildFile ("Result.zip");
        }
        else
        {
            target.deleteFile();
        }

        // The same client serves every case, which also shows that waiting can be started again
        // from the finished state.
        client->startWaiting ("Glass Pad", "Instrument", "Linux", target, 3600 * 1000);
        now += 30000.0;
        client->timerCallback();
        ASSERT_TRUE (waitUntilFinished());
        EXPECT_FALSE (client->hasSucceeded());
        EXPECT_EQ (client->getStatusMessage(), c.message);
        EXPECT_TRUE (logHas (c.message));
        EXPECT_FALSE (client->isTimerRunning());

        // An error page is not left where the result would be.
        if (! c.result.isVoid() && ! c.unwritableTarget)
        {
            EXPECT_FALSE (downloadFile.exists());
        }
        if (c.unwritableTarget)
        {
            // The clock moved by 30000, a quarter of the waiting span, yet progress reads 0
            // because it now counts the download, and nothing of that was stored.
            EXPECT_EQ (client->getProgress(), 0.0);
        }
    }
}

TEST_F (ServerExportClientFixture, CancelWhileDownloadingEndsTheTransferAndKeepsTheProgress)
{
    // A quarter is sent, then the server waits far longer than the test.
    const auto bytes = cloudResultBytes (256 * 1024);
    answer (StandInServer::makeCase (200, R"({"status": "ready"})"), cloudResultCase (bytes, 200, 64 * 1024));

    startWaiting();
    // The clock has not moved since waiting began: a ready reply starts the download however
    // little time has passed.
    client->timerCallback();
    ASSERT_EQ (client->getState(), ServerExportClient::downloading);
    // 64 KiB of 256 KiB is 0.25, so reaching it means that all the server sends before its pause
    // has arrived.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return client->getProgress() >= 0.25; }, 20000));

    // Measured in real time, not with the fixture's clock. cancel() has to break off the stalled
    // transfer and must not wait for the server to go on.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    client->cancel();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 10000.0);

    EXPECT_EQ (client->getState(), ServerExportClient::idle);
    EXPECT_EQ (client->getDownloadTask(), nullptr);
    EXPECT_FALSE (client->isTimerRunning());
    EXPECT_NEAR (client->getProgress(), 0.25, 1.0e-9);
    EXPECT_FALSE (client->hasSucceeded());
    EXPECT_TRUE (logHas ("Export cancelled"));

    // What had arrived stays; nothing more is written.
    EXPECT_EQ (downloadFile.getSize(), 64 * 1024);
    // Gives callbacks that were already queued a chance to run; none of them may move the client
    // out of idle.
    TestSupport::pumpMessages (50);
    EXPECT_EQ (client->getState(), ServerExportClient::idle);
}

TEST_F (ServerExportClientFixture, TokenIsKeptInTheCredentialStoreOnly)
{
    // A marketplace key is saved too: it never goes to the build service.
    const juce::String marketplaceKey = "km-cloud-test-key-7781";
    KellsmarketSettings marketplace;
    marketplace.apiKey = marketplaceKey;
    saveKellsmarketSettings (marketplace);

    EXPECT_FALSE (getCloudBuildSettingsFile().loadFileAsString().contains (cloudToken));
    // The address lies in the plain settings file while the token goes to the credential store,
    // and loadCloudBuildSettings() puts the two together again.
    EXPECT_TRUE (getCloudBuildSettingsFile().loadFileAsString().contains (server.url ("")));
    EXPECT_TRUE (FileCredentialStore::getUserFile().loadFileAsString().contains (cloudToken));
    EXPECT_EQ (loadCloudBuildSettings().token, cloudToken);

    answer (StandInServer::makeCase (200, R"({"status": "ready"})"),
            cloudResultCase (cloudResultBytes (1000)));
    startWaiting();
    client->timerCallback();
    ASSERT_TRUE (waitUntilFinished());
    EXPECT_TRUE (client->hasSucceeded());

    // Goes through status and result requests alike, so neither may carry the marketplace key in a
    // header or in its body.
    for (const auto& request : server.getRequests())
    {
        EXPECT_EQ (cloudHeader (request, "Authorization"), "Bearer " + cloudToken);
        EXPECT_EQ (cloudHeader (request, "X-Kellsmarket-API-Key"), "");
        EXPECT_FALSE (request["body"].toString().contains (marketplaceKey));
    }

    EXPECT_FALSE (log.getText().contains (cloudToken));
    // The search includes subfolders, so a trace file at any depth that contains the token fails
    // the test.
    for (const auto& file : getTraceFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (file.loadFileAsString().contains (cloudToken)) << file.getFullPathName();

    // Saved again without a token, the store forgets it.
    saveCloudBuildSettings ({ server.url (""), {} });
    EXPECT_FALSE (FileCredentialStore::getUserFile().loadFileAsString().contains (cloudToken));

    // TearDown() removes only the build settings and the credential store, so this test has to
    // delete the extra file itself.
    getKellsmarketSettingsFile().deleteFile();
}
