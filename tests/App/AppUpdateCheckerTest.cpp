#include "App/AppUpdateChecker.h"
#include "App/KavrnoApplication.h"
#include "AppUpdateTestSupport.h"

#include <sys/stat.h>

namespace
{
TEST (AppUpdateChecker, NormalisesAndComparesVersions)
{
    EXPECT_STREQ (AppUpdateChecker::currentVersion, KavrnoApplication::versionText);

    // One leading v of either case and the blanks around the text are dropped, and so are empty
    // pieces: ".2..5." splits into "", "2", "", "5", "" and joins up again as "2.5". Text with no
    // piece left gives an empty string, not "0".
    const std::vector<std::pair<juce::String, juce::String>> normalised{
        { "v2.5.9", "2.5.9" }, { ".2..5.", "2.5" }, { "  V3.0 ", "3.0" },
        { "2.5.8", "2.5.8" },  { "", "" },          { "v", "" },
    };
    for (const auto& [tag, expected] : normalised)
        EXPECT_EQ (AppUpdateChecker::normaliseVersion (tag), expected) << tag;

    struct Comparison
    {
        const char *a, *b;
        int expected;
    };
    const Comparison comparisons[] = {
        { "2.5", "2.5.0", 0 },     { "2.10", "2.9", 1 },
        { "2.5.8.1", "2.5.8", 1 }, { "2.5.7", "2.5.8", -1 },
        { "v2.5.8", "2.5.8", 0 },  { "2.5rc1", "2.5", 0 },
        { "x.y", "0.0", 0 },       { "3", "2.99.99", 1 },
        { "02.5", "2.5", 0 },      { "99999999999999999999", "9999999999999999999", 1 }, // beyond 64 bits
    };
    for (const auto& c : comparisons)
    {
        EXPECT_EQ (AppUpdateChecker::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // The swapped call must give the opposite sign, which catches a comparison that walks only
        // the pieces of its first argument. Equal pairs stay at 0.
        EXPECT_EQ (AppUpdateChecker::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (AppUpdateChecker, FindsTheFirstDigestLine)
{
    // The key has to open its line, after leading blanks, and may be in any case. Both "sha256:"
    // and "windows-sha256:" count and the earlier line wins, whichever key it has. The value loses
    // its blanks and the carriage return but keeps its case, so whoever compares it has to ignore
    // case.
    const std::vector<std::pair<juce::String, juce::String>> cases{
        { "Notes\nsha256: abc123\n", "abc123" },
        { "  SHA256:  ABCDEF  \r\nmore", "ABCDEF" },
        { "Windows-SHA256: win\nsha256: other", "win" },
        { "sha256: first\nwindows-sha256: second", "first" },
        { "the sha256: is not at the start", "" },
        { "sha-256: no", "" },
        { "sha256:", "" },
        { "", "" },
    };
    for (const auto& [notes, expected] : cases)
        EXPECT_EQ (AppUpdateChecker::findDigest (notes), expected) << notes;
}

TEST (AppUpdateChecker, ScoresAssetsForWindowsOnly)
{
    struct Score
    {
        const char* name;
        int score;
        bool patch;
    };
    // A patch scores 100, a setup or installer 80 and another Kavrino .exe 10; 0 means the asset
    // is never chosen. The extension and the product name are both required. A name with a slash
    // or a backslash scores 0 even where its last part alone would score 80, because the asset
    // name later becomes a file name in the download folder.
    const Score scores[] = {
        { "Kavrino-Windows-Patch.exe", 100, true },
        { "kavrino-windows-setup.EXE", 80, false },
        { "Kavrino-Windows-Installer.exe", 80, false },
        { "Kavrino.exe", 10, false },
        { "Kavrino-Windows-Patch.zip", 0, false },
        { "Kavrino-macOS.dmg", 0, false },
        { "Other-Windows.exe", 0, false },
        { "../x.exe", 0, false },
        { "..\\Kavrino-Windows-Setup.exe", 0, false },
        { "sub/Kavrino-Windows-Setup.exe", 0, false },
        { "..", 0, false },
        { ".", 0, false },
    };
    for (const auto& s : scores)
    {
        // Starting from the opposite of the expected value shows that scoreAsset writes the flag
        // for each name, also when the score is 0. With a fixed start value, a flag left untouched
        // could pass by chance.
        bool patch = ! s.patch;
        EXPECT_EQ (AppUpdateChecker::scoreAsset (s.name, BundlePlatform::Windows, patch), s.score) << s.name;
        EXPECT_EQ (patch, s.patch) << s.name;
    }

    for (auto platform : { BundlePlatform::Linux, BundlePlatform::MacOS })
    {
        // This name scores 100 and sets the flag on Windows, so only the platform can account for
        // the 0 and the cleared flag here.
        bool patch = true;
        EXPECT_EQ (AppUpdateChecker::scoreAsset ("Kavrino-Windows-Patch.exe", platform, patch), 0);
        EXPECT_FALSE (patch);
    }
}

TEST (AppUpdateChecker, ReadsAReleaseAndChoosesItsAsset)
{
    // The best asset stands third, after ones that score 80 and 10, so taking the first or the
    // last match would fail. The fourth is a patch as well and checks how a tie is settled.
    const auto reply = updateTestReleaseJson ("v2.6.0", "  Notes\nsha256: ab12  \n",
                                              { { "Kavrino-Windows-Setup.exe", "https://h/setup" },
                                                { "Kavrino.exe", "https://h/plain" },
                                                { "Kavrino-Windows-Patch.exe", "https://h/patch" },
                                                { "Kavrino-Windows-Patch-2.exe", "https://h/patch2" } });
    const auto release = AppUpdateChecker::parseRelease (reply, BundlePlatform::Windows);
    EXPECT_EQ (release.version, "2.6.0");
    // Only the outer blanks go. The digest line stays in the notes, so it also shows up in the
    // text offered to the user.
    EXPECT_EQ (release.notes, "Notes\nsha256: ab12");
    EXPECT_EQ (release.sha256, "ab12");
    // The patch wins, and of two patches the first in the feed.
    EXPECT_EQ (release.assetName, "Kavrino-Windows-Patch.exe");
    EXPECT_EQ (release.downloadUrl, "https://h/patch");
    EXPECT_TRUE (release.isPatch);
    EXPECT_TRUE (release.isAvailable());

    // A Linux build finds no installer; the version and notes are still read.
    const auto onLinux = AppUpdateChecker::parseRelease (reply, BundlePlatform::Linux);
    EXPECT_EQ (onLinux.version, "2.6.0");
    EXPECT_TRUE (onLinux.downloadUrl.isEmpty() && onLinux.assetName.isEmpty());
    // A version alone does not make a release available: here it is 2.6.0, but there is no address
    // to download from.
    EXPECT_FALSE (onLinux.isAvailable());

    // A name that would leave the download folder is passed over for the next one.
    const auto escaping = AppUpdateChecker::parseRelease (
        updateTestReleaseJson ("2.6", "",
                               { { "../Kavrino-Windows-Patch.exe", "https://h/evil" },
                                 { "Kavrino-Windows-Setup.exe", "https://h/setup" } }),
        BundlePlatform::Windows);
    // Had only the last part of the name been scored, the first asset would have won as a patch
    // with 100 against 80.
    EXPECT_EQ (escaping.assetName, "Kavrino-Windows-Setup.exe");

    // An empty reply, JSON that is not an object, a web page and JSON cut off in the middle all
    // have to end in an empty release, since a feed can answer with any of them.
    for (const auto* text :
         { "", "[1,2]", "\"text\"", "<html><body>Rate limited</body></html>", "{\"tag_name\":" })
    {
        const auto empty = AppUpdateChecker::parseRelease (text, BundlePlatform::Windows);
        EXPECT_TRUE (empty.version.isEmpty() && empty.notes.isEmpty() && empty.downloadUrl.isEmpty()) << text;
    }

    // Assets that are not objects or lack a field are skipped.
    const auto odd = AppUpdateChecker::parseRelease (
        "{\"tag_name\":\"2.7\",\"assets\":[1,\"x\",{\"name\":\"Kavrino.exe\"},"
        "{\"browser_download_url\":\"https://h/"
        "a\"},{\"name\":\"Kavrino.exe\",\"browser_download_url\":\"https://h/b\"}]}",
        BundlePlatform::Windows);
    // Of the five entries only the last has both a name and an address. The third has the same
    // name and comes earlier, so it would win the tie if the missing address were not noticed.
    EXPECT_EQ (odd.downloadUrl, "https://h/b");
}

TEST (AppUpdateChecker, RequestsOnlyHttpsOrThisMachine)
{
    const std::vector<std::pair<juce::String, bool>> addresses{
        { "https://api.github.com/repos/a/b/releases/latest", true },
        { "HTTPS://example.com/x", true },
        { "http://127.0.0.1:8080/feed", true },
        { "http://localhost/feed", true },
        { "http://[::1]:99/feed", true },
        { "http://example.com/feed", false },
        { "http://127.0.0.1.example.com/feed", false },
        { "http://127.0.0.1@example.com/feed", false },
        { "http://127.0.0.1\\@example.com/feed", false },
        { "file:///etc/passwd", false },
        { "ftp://127.0.0.1/x", false },
        { "https://", false },
        { "https://exa mple.com/", false },
        { "", false },
    };
    for (const auto& [address, allowed] : addresses)
        EXPECT_EQ (AppUpdateChecker::isAllowedAddress (address), allowed) << address;
}

//==============================================================================
struct AppUpdateCheckerFeed : public UpdaterFixture
{
    struct Result
    {
        bool called = false, available = false;
        AppUpdateRelease release;
        juce::String error;
    };

    // Runs one check to its end and returns a copy of what the callback received. The callback
    // shares ownership of the result, so a reply that arrives after the wait has given up still
    // writes into live memory. In that case the test fails, but the caller goes on with a blank
    // result.
    Result check()
    {
        auto result = std::make_shared<Result>();
        AppUpdateChecker::checkForUpdatesAsync (
            [result] (bool available, const AppUpdateRelease& release, const juce::String& error)
            {
                // The flag is still false on the first call, so a second call of the callback
                // fails here.
                EXPECT_FALSE (result->called);
                *result = { true, available, release, error };
            });
        EXPECT_TRUE (TestSupport::pumpUntil ([result] { return result->called; }, 20000));
        return *result;
    }
};

TEST_F (AppUpdateCheckerFeed, AnswersEachReply)
{
    const juce::String noAsset ("GitHub release found but no installer asset matched this platform.");
    const juce::String notFound (
        "GitHub release feed was not found. If the release repository is private, make the Kavrino release "
        "repository public or ship an app build that points at a public release feed.");
    const std::vector<std::pair<juce::String, juce::String>> setup{ { "Kavrino-Windows-Setup.exe",
                                                                      "https://h/setup.exe" } };

    struct Case
    {
        const char* what;
        juce::var feed;
        bool available;
        juce::String version, error;
    };
    auto html = StandInServer::makeCase (200, "<html><body>Sign in</body></html>");
    // Options beyond status and body are set as properties on the object inside the var that
    // makeCase returns.
    html.getDynamicObject()->setProperty ("html", true);

    // A release that is not newer comes back blank and without an error, so "same" and "older"
    // expect an empty version. The macOS row is different: version 9 is newer and is reported,
    // together with the error that nothing fits this platform. The HTML row has status 200, so it
    // gets past the status check, parses to an empty release and ends in the same error. A 404 has
    // a text of its own, while 500 gets the general one with its number.
    const Case cases[] = {
        { "newer",
          StandInServer::makeCase (200, updateTestReleaseJson ("v2.6.0", "n", setup)),
          true,
          "2.6.0",
          {} },
        { "fourth piece",
          StandInServer::makeCase (200, updateTestReleaseJson ("2.5.8.1", "", setup)),
          true,
          "2.5.8.1",
          {} },
        { "same", StandInServer::makeCase (200, updateTestReleaseJson ("v2.5.8", "", setup)), false, {}, {} },
        { "older", StandInServer::makeCase (200, updateTestReleaseJson ("2.4", "", setup)), false, {}, {} },
        { "macOS only",
          StandInServer::makeCase (200,
                                   updateTestReleaseJson ("v9", "", { { "Kavrino.dmg", "https://h/d" } })),
          false, "9", noAsset },
        { "HTML", html, false, {}, noAsset },
        { "404", StandInServer::makeCase (404, "{\"message\":\"Not Found\"}"), false, {}, notFound },
        { "500", StandInServer::makeCase (500, "oops"), false, {}, "GitHub API returned HTTP 500." },
    };

    for (const auto& c : cases)
    {
        // The var made from this pointer below takes over the reference-counted object, so there
        // is nothing to delete.
        auto* table = new juce::DynamicObject();
        table->setProperty ("/feed", c.feed);
        ASSERT_TRUE (server.setCases (juce::var (table)));

        const auto result = check();
        EXPECT_EQ (result.available, c.available) << c.what;
        EXPECT_EQ (result.release.version, c.version) << c.what;
        EXPECT_EQ (result.error, c.error) << c.what;
    }

    // Every request asked for the API's JSON as the updater.
    const auto requests = server.getRequests();
    // Exactly one request per row: a retry after the 404 or the 500 would raise the count. The
    // server's log runs on across setCases, so it is read once, after the loop.
    ASSERT_EQ (requests.size(), (int) std::size (cases));
    for (const auto& request : requests)
    {
        EXPECT_EQ (request["method"].toString(), "GET");
        EXPECT_EQ (request["headers"]["Accept"].toString(), "application/vnd.github+json");
        EXPECT_EQ (request["headers"]["User-Agent"].toString(), "Kavrino-App-Updater");
    }
}

TEST_F (AppUpdateCheckerFeed, FailsAsUnreachableWithoutAServerOrOverPlainHttp)
{
    // A port nobody listens on: the one a server had.
    int closedPort = 0;
    {
        // The server ends with this block and gives its port back. The port is read while it still
        // runs, and the assertion makes sure there is one.
        StandInServer gone;
        ASSERT_TRUE (gone.isRunning());
        closedPort = gone.getPort();
    }

    // A refused connection, plain http to another host and a file address all have to end in the
    // same message. The first entry is a juce::String, so the others are wrapped to give the list
    // a single type.
    for (const auto& feed : { "http://127.0.0.1:" + juce::String (closedPort) + "/feed",
                              juce::String ("http://example.com/repos/a/b/releases/latest"),
                              juce::String ("file:///etc/passwd") })
    {
        AppUpdateChecker::setFeedAddress (feed);
        const auto result = check();
        EXPECT_FALSE (result.available) << feed;
        EXPECT_EQ (result.error, "Could not reach GitHub to check for updates.") << feed;
    }
}

TEST_F (AppUpdateCheckerFeed, FollowsARedirect)
{
    auto* table = new juce::DynamicObject();
    auto moved = StandInServer::makeCase (302);
    auto* headers = new juce::DynamicObject();
    headers->setProperty ("Location", server.url ("/moved"));
    moved.getDynamicObject()->setProperty ("headers", juce::var (headers));
    table->setProperty ("/feed", moved);
    table->setProperty ("/moved",
                        StandInServer::makeCase (
                            200, updateTestReleaseJson ("3.0", "", { { "Kavrino.exe", "https://h/k" } })));
    ASSERT_TRUE (server.setCases (juce::var (table)));

    const auto result = check();
    EXPECT_TRUE (result.available);
    EXPECT_EQ (result.release.version, "3.0");
}

//==============================================================================
struct AppUpdateCheckerDownload : public UpdaterFixture
{
    struct Result
    {
        bool called = false, success = false;
        juce::String message;
        juce::StringArray progress;
    };

    // Runs one download to its end. Both callbacks share ownership of the result, so progress
    // texts gather in the order they arrive and the result outlives a wait that timed out.
    std::shared_ptr<Result> download (const AppUpdateRelease& release)
    {
        auto result = std::make_shared<Result>();
        AppUpdateChecker::downloadAndInstall (
            release, [result] (const juce::String& text) { result->progress.add (text); },
            [result] (bool success, const juce::String& message)
            {
                result->called = true;
                result->success = success;
                result->message = message;
            });
        EXPECT_TRUE (TestSupport::pumpUntil ([result] { return result->called; }, 20000));
        return result;
    }

    // Builds the release by hand, so no feed is read and each test picks the digest. Name and
    // address fit the installer that SetUp puts on the server.
    AppUpdateRelease setupRelease (const juce::String& digest)
    {
        AppUpdateRelease release;
        release.version = "2.6.0";
        release.assetName = "Kavrino-Windows-Setup.exe";
        release.downloadUrl = server.url ("/Kavrino-Windows-Setup.exe");
        release.sha256 = digest;
        return release;
    }

    void SetUp() override
    {
        UpdaterFixture::SetUp();
        offerNewerSetup();
    }
};

TEST_F (AppUpdateCheckerDownload, AVerifiedInstallerIsLaunchedAndTheProgramAskedToQuit)
{
    // The digest line may be in upper case.
    const auto result = download (setupRelease (updateTestDigest (installerBody).toUpperCase()));
    EXPECT_TRUE (result->success);
    EXPECT_EQ (result->message, "Installer launched. Kavrino will close so the update can finish.");
    // The whole list is compared, so an extra, missing or reordered progress text fails.
    EXPECT_EQ (result->progress,
               juce::StringArray ({ "Downloading Kavrino-Windows-Setup.exe...", "Launching installer..." }));

    const auto launched = recordedLaunches();
    // This has to be an assertion that stops the test, because the next lines read element 0.
    ASSERT_EQ (launched.size(), 1u);
    const auto installer = downloadFolder().getChildFile ("Kavrino-Windows-Setup.exe");
    EXPECT_EQ (launched[0].installer, installer);
    EXPECT_EQ (launched[0].arguments,
               juce::StringArray ({ "/VERYSILENT", "/CLOSEAPPLICATIONS", "/NORESTART" }));
    EXPECT_EQ (installer.loadFileAsString(), installerBody);
    // The quit request may arrive after the finish callback that ended download(), so it is waited
    // for rather than checked at once.
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return quitRequests == 1; }, 20000));

    // The folder is the user's alone.
    struct stat info
    {
    };
    // lstat describes the path itself, so a link would not pass on the strength of its target. The
    // mask leaves the nine permission bits, and 0700 means that only the owner has access.
    ASSERT_EQ (::lstat (downloadFolder().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    const auto request = server.getRequests().getLast();
    EXPECT_EQ (request["headers"]["User-Agent"].toString(), "Kavrino-App-Updater");
}

TEST_F (AppUpdateCheckerDownload, AnUnverifiedInstallerIsDeletedAndNeverStarted)
{
    // No digest counts as a failure, not as leave to skip the check. The second value is the right
    // digest with its first two characters replaced by "00", so installerBody must not be changed
    // to text whose digest really begins that way.
    for (const auto& digest :
         { juce::String(), juce::String ("00") + updateTestDigest (installerBody).substring (2) })
    {
        const auto result = download (setupRelease (digest));
        EXPECT_FALSE (result->success) << digest;
        EXPECT_EQ (result->message, "Downloaded installer failed SHA-256 verification.");
        EXPECT_FALSE (downloadFolder().getChildFile ("Kavrino-Windows-Setup.exe").exists());
    }
    EXPECT_TRUE (recordedLaunches().empty());
    // Gives a late quit request time to be delivered; without it the count could be 0 only because
    // the message was still waiting.
    TestSupport::pumpMessages (100);
    EXPECT_EQ (quitRequests, 0);
}

TEST_F (AppUpdateCheckerDownload, ReportsEachOtherFailure)
{
    const auto good = updateTestDigest (installerBody);

    // No release address at all: at once, on this thread.
    {
        // Captured by reference, which works only because the callback runs before
        // downloadAndInstall returns. The check after the call, with no pumping in between, holds
        // it to that.
        bool finished = false;
        AppUpdateChecker::downloadAndInstall ({}, nullptr,
                                              [&finished] (bool success, const juce::String& message)
                                              {
                                                  finished = true;
                                                  EXPECT_FALSE (success);
                                                  EXPECT_EQ (message,
                                                             "Update package is missing a download URL.");
                                              });
        EXPECT_TRUE (finished);
    }

    // A release handed over with a name that leaves the folder writes nothing.
    auto escaping = setupRelease (good);
    // The digest is right, so only the name can make this download fail. From inside the download
    // folder the name would lead to a sibling of that folder, which is where the test looks for
    // the file.
    escaping.assetName = "../x.exe";
    EXPECT_EQ (download (escaping)->message, "Could not write the downloaded installer to disk.");
    EXPECT_FALSE (downloadFolder().getSiblingFile ("x.exe").exists());

    // An installer address that is neither https nor this machine is not requested.
    auto plain = setupRelease (good);
    plain.downloadUrl = "http://example.com/Kavrino-Windows-Setup.exe";
    EXPECT_EQ (download (plain)->message, "Download failed. Check your internet connection and try again.");

    // The launcher refuses.
    launchSucceeds = false;
    EXPECT_EQ (download (setupRelease (good))->message, "Could not launch the downloaded installer.");
    // The cases before this one started nothing, so the single entry is the refused launch: the
    // installer was verified and handed over, and only the launcher said no.
    EXPECT_EQ (recordedLaunches().size(), 1u);
    launchSucceeds = true;
}

TEST_F (AppUpdateCheckerDownload, WritesOnlyIntoAFolderOfItsOwn)
{
    const auto parent = TestSupport::freshFolder ("updates-parent");
    AppUpdateChecker::setDownloadFolderParent (parent);
    const auto folder = parent.getChildFile ("KavrinoUpdates");
    // Its mode is set to 0700 so that the link's target would pass a check of permissions. The
    // link itself is then the only reason left to refuse.
    const auto elsewhere = TestSupport::freshFolder ("elsewhere");
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0700);

    // A link to another folder, and a folder others may write into.
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
    auto result = download (setupRelease (updateTestDigest (installerBody)));
    EXPECT_EQ (result->message, "Could not write the downloaded installer to disk.");
    EXPECT_FALSE (elsewhere.getChildFile ("Kavrino-Windows-Setup.exe").exists());

    // Removes the link, so that createDirectory makes a real folder under that name.
    folder.deleteFile();
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    result = download (setupRelease (updateTestDigest (installerBody)));
    EXPECT_EQ (result->message, "Could not write the downloaded installer to disk.");
    EXPECT_TRUE (recordedLaunches().empty());

    // Once it is ours again the same download goes through.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    // Only the mode has changed since the refusal before, which shows that it was the cause and
    // that a refusal leaves nothing behind to block a later try.
    EXPECT_TRUE (download (setupRelease (updateTestDigest (installerBody)))->success);
}
} // namespace
