#include "App/AppUpdateController.h"
#include "App/AppSettings.h"
#include "AppUpdateTestSupport.h"
#include "FakeAppDialogs.h"

namespace
{
struct AppUpdateControllerFixture : public UpdaterFixture
{
    // The dialogs and the owner are declared before the controller that is given them, so they are
    // destroyed after it. The controller sits in a unique_ptr so that a test can end it early.
    FakeAppDialogs dialogs;
    juce::Component owner;
    std::unique_ptr<AppUpdateController> controller = std::make_unique<AppUpdateController> (owner, dialogs);

    /** Runs a check to its end. */
    void check (bool silent)
    {
        controller->checkForUpdates (silent);
        // The flag has to be up as soon as the call returns. Otherwise the wait below could end
        // before the check had begun.
        EXPECT_TRUE (controller->isCheckInProgress());
        EXPECT_TRUE (TestSupport::pumpUntil ([this] { return ! controller->isCheckInProgress(); }, 20000));
    }

    // The assertion returns only from this helper; a test that calls it carries on after a
    // failure.
    void setFeed (const juce::var& feedCase)
    {
        auto* table = new juce::DynamicObject();
        table->setProperty ("/feed", feedCase);
        ASSERT_TRUE (server.setCases (juce::var (table)));
    }
};

TEST_F (AppUpdateControllerFixture, OffersANewerReleaseOnEveryCheck)
{
    offerNewerSetup();

    for (bool silent : { true, false })
    {
        // Cleared in each round, so that the count of one belongs to this check alone.
        dialogs.alerts.clear();
        check (silent);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << silent;

        const auto& alert = dialogs.alerts[0];
        EXPECT_EQ (alert.title, "Update Available");
        EXPECT_EQ (alert.icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (alert.associatedComponent, &owner);
        EXPECT_EQ (alert.message,
                   "A new version of Kavrino is available.\n\nCurrent version: 2.5.8\nLatest version: "
                   "2.6.0\n\nFaster loading.\nsha256: " +
                       updateTestDigest (installerBody));
        // The result numbers matter more than the order: 1 downloads, 2 skips the version and 0
        // does nothing. The other tests answer alerts by these numbers.
        ASSERT_EQ (alert.buttons.size(), 3u);
        EXPECT_EQ (alert.buttons[0].text, "Download && Install");
        EXPECT_EQ (alert.buttons[0].result, 1);
        EXPECT_EQ (alert.buttons[1].text, "Skip This Version");
        EXPECT_EQ (alert.buttons[1].result, 2);
        EXPECT_EQ (alert.buttons[2].text, "Later");
        EXPECT_EQ (alert.buttons[2].result, 0);
        EXPECT_EQ (alert.buttons[2].key, juce::KeyPress (juce::KeyPress::escapeKey));

        // While it shows, a second offer is not stacked on it.
        EXPECT_TRUE (controller->isUpdateDialogShowing());
        controller->showUpdateAvailableDialog ({});
        EXPECT_EQ (dialogs.alerts.size(), 1u);

        // "Later" does nothing more.
        EXPECT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (controller->isUpdateDialogShowing());
        // "Later" stores nothing, which is why the second round of the loop is offered the same
        // release again.
        EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "");
        EXPECT_FALSE (controller->hasDownloadWindow());
    }
}

TEST_F (AppUpdateControllerFixture, AManualCheckSaysHowItWentASilentOneNothing)
{
    int closedPort = 0;
    {
        // The server ends with this block, so nothing listens on the port once the checks run.
        StandInServer gone;
        closedPort = gone.getPort();
    }
    auto html = StandInServer::makeCase (200, "<!DOCTYPE html><html><body>Too many requests</body></html>");
    html.getDynamicObject()->setProperty ("html", true);
    const std::vector<std::pair<juce::String, juce::String>> setup{ { "Kavrino-Windows-Setup.exe",
                                                                      "https://h/s" } };

    struct Case
    {
        const char* what;
        juce::var feed;
        juce::String feedAddress;
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };
    const auto warning = juce::MessageBoxIconType::WarningIcon;
    const Case cases[] = {
        { "same version",
          StandInServer::makeCase (200, updateTestReleaseJson ("v2.5.8", "", setup)),
          {},
          juce::MessageBoxIconType::InfoIcon,
          "Kavrino is Up to Date",
          "You are running Kavrino 2.5.8." },
        { "404",
          StandInServer::makeCase (404),
          {},
          warning,
          "Update Check Failed",
          "GitHub release feed was not found. If the release repository is private, make the Kavrino release "
          "repository public or ship an app build that points at a public release feed." },
        { "500",
          StandInServer::makeCase (500),
          {},
          warning,
          "Update Check Failed",
          "GitHub API returned HTTP 500." },
        { "HTML",
          html,
          {},
          warning,
          "Update Check Failed",
          "GitHub release found but no installer asset matched this platform." },
        { "no server",
          {},
          "http://127.0.0.1:" + juce::String (closedPort) + "/feed",
          warning,
          "Update Check Failed",
          "Could not reach GitHub to check for updates." },
        { "plain http elsewhere",
          {},
          "http://example.com/repos/a/b/releases/latest",
          warning,
          "Update Check Failed",
          "Could not reach GitHub to check for updates." },
    };

    for (const auto& c : cases)
    {
        setFeed (c.feed);
        // Set anew for each row, or the address of the row before would still be in force.
        AppUpdateChecker::setFeedAddress (c.feedAddress.isNotEmpty() ? c.feedAddress : server.url ("/feed"));

        dialogs.alerts.clear();
        // The silent check comes first and must leave the list empty. The manual one then gets the
        // same reply and has to explain it, so the difference can only come from the flag.
        check (true);
        EXPECT_TRUE (dialogs.alerts.empty()) << c.what;

        check (false);
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ (dialogs.alerts[0].icon, c.icon) << c.what;
        EXPECT_EQ (dialogs.alerts[0].title, c.title) << c.what;
        EXPECT_EQ (dialogs.alerts[0].message, c.message) << c.what;
        EXPECT_EQ (dialogs.alerts[0].associatedComponent, &owner) << c.what;
        ASSERT_EQ (dialogs.alerts[0].buttons.size(), 1u);
        EXPECT_EQ (dialogs.alerts[0].buttons[0].text, "OK");
        // Closes the alert before the next row starts its own checks.
        dialogs.answerAlert (0);
    }
}

TEST_F (AppUpdateControllerFixture, ASkippedVersionIsNeverOfferedAgain)
{
    offerNewerSetup();
    check (false);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    // 2 is the result of "Skip This Version".
    ASSERT_TRUE (dialogs.answerAlert (2));
    EXPECT_EQ (AppUpdateChecker::getSkippedVersion(), "2.6.0");

    // Read again from the file, as the next start of the program would.
    AppSettings::closeFiles();
    dialogs.alerts.clear();
    // Even a check the user asked for stays quiet about a skipped version; it does not claim that
    // the program is up to date either.
    check (false);
    check (true);
    EXPECT_TRUE (dialogs.alerts.empty());
    // One request before the skip and two after it: the feed is still read and the skip is applied
    // to the reply. That is how a later version can be noticed at all.
    EXPECT_EQ (feedRequests(), 3);

    // A later release is offered again.
    offerRelease ("v2.6.1", "", { { "Kavrino-Windows-Setup.exe", "https://h/s" } });
    check (true);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    // The line break in the expected text makes sure that the version ends there.
    EXPECT_TRUE (dialogs.alerts[0].message.contains ("Latest version: 2.6.1\n"));
}

TEST_F (AppUpdateControllerFixture, LongNotesAreCutAndAPatchSaysSo)
{
    // 599 letters and a blank make exactly 600 characters. With "z" added the text is one too
    // long, so it is cut back to 600, and the blank now at its end goes before the dots are added:
    // 599 letters and "...". Text of exactly 600 stays whole.
    const auto notes600 = juce::String::repeatedString ("a", 599) + " ";
    EXPECT_EQ (AppUpdateController::shortenNotes (juce::String::repeatedString ("b", 600)),
               juce::String::repeatedString ("b", 600));
    EXPECT_EQ (AppUpdateController::shortenNotes (notes600 + "z"),
               juce::String::repeatedString ("a", 599) + "...");

    // One character over the limit, so the dialog shows 600 of them and the dots. Both assets fit
    // Windows, and the patch wins with its higher score, which brings in the extra sentence.
    const auto long601 = juce::String::repeatedString ("n", 601);
    offerRelease (
        "2.7.0", long601,
        { { "Kavrino-Windows-Patch.exe", "https://h/p" }, { "Kavrino-Windows-Setup.exe", "https://h/s" } });
    check (true);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].message,
               "A new version of Kavrino is available.\n\nCurrent version: 2.5.8\nLatest version: 2.7.0\n"
               "\nA patch installer will be used to update in place.\n\n" +
                   juce::String::repeatedString ("n", 600) + "...");
}

TEST_F (AppUpdateControllerFixture, ASecondCheckWhileOneRunsDoesNothing)
{
    auto stalled = StandInServer::makeCase (
        200, updateTestReleaseJson ("2.5.8", "", { { "Kavrino-Windows-Setup.exe", "https://h/s" } }));
    // Holds the reply back so that the calls below fall within the first check.
    stalled.getDynamicObject()->setProperty ("stall", 1.5);
    setFeed (stalled);

    controller->checkForUpdates (false);
    // Waits until the request has reached the server; only then is it certain that the first check
    // is really running.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return feedRequests() == 1; }, 20000));
    controller->checkForUpdates (false);
    controller->checkForUpdates (true);
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return ! controller->isCheckInProgress(); }, 20000));
    // Leaves time for a request or an alert that should not exist to turn up before the counts are
    // taken.
    TestSupport::pumpMessages (200);

    EXPECT_EQ (feedRequests(), 1);
    // The single alert belongs to the first, manual check. The silent call made meanwhile has not
    // turned it into a silent one.
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].title, "Kavrino is Up to Date");
}

TEST_F (AppUpdateControllerFixture, DownloadAndInstallLaunchesTheVerifiedInstaller)
{
    offerNewerSetup();
    check (false);
    ASSERT_TRUE (dialogs.answerAlert (1));

    ASSERT_EQ (dialogs.progressWindows.size(), 1u);
    // Keeps hold of the window's record, which is still read after the controller has let the
    // window go.
    const auto log = dialogs.progressWindows[0];
    EXPECT_EQ (log->title, "Downloading Update");
    EXPECT_TRUE (controller->hasDownloadWindow());

    // A second download while the window exists is ignored.
    controller->startUpdateDownload ({});
    EXPECT_EQ (dialogs.progressWindows.size(), 1u);

    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return quitRequests == 1; }, 20000));
    EXPECT_FALSE (controller->hasDownloadWindow());
    EXPECT_FALSE (log->open);
    {
        // The statuses are read under the record's own lock, and the block ends so that the lock
        // is released before the test goes on.
        const juce::ScopedLock sl (log->lock);
        // The first text comes from the controller itself; the other two are the checker's
        // progress, passed on in order.
        EXPECT_EQ (log->statuses,
                   juce::StringArray ({ "Preparing download...", "Downloading Kavrino-Windows-Setup.exe...",
                                        "Launching installer..." }));
    }
    ASSERT_EQ (recordedLaunches().size(), 1u);
    EXPECT_EQ (recordedLaunches()[0].arguments,
               juce::StringArray ({ "/VERYSILENT", "/CLOSEAPPLICATIONS", "/NORESTART" }));
    // Success says nothing more: the program is about to quit.
    EXPECT_EQ (dialogs.alerts.size(), 1u);
}

TEST_F (AppUpdateControllerFixture, AFailedVerificationEndsInUpdateFailed)
{
    for (bool withDigest : { true, false })
    {
        // The first round offers a digest of 64 zeros, which does not match the installer, and the
        // second offers none. Both must end the same way.
        offerNewerSetup (withDigest, juce::String::repeatedString ("0", 64));
        dialogs.alerts.clear();
        check (false);
        ASSERT_TRUE (dialogs.answerAlert (1));
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! controller->hasDownloadWindow(); }, 20000));

        // The first alert is the offer that was answered, the second the failure. It appears only
        // once the download window is gone.
        ASSERT_EQ (dialogs.alerts.size(), 2u) << withDigest;
        EXPECT_EQ (dialogs.alerts[1].title, "Update Failed");
        EXPECT_EQ (dialogs.alerts[1].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.alerts[1].message, "Downloaded installer failed SHA-256 verification.");
        EXPECT_FALSE (downloadFolder().getChildFile ("Kavrino-Windows-Setup.exe").exists());
        dialogs.answerAlert (0);
    }
    EXPECT_TRUE (recordedLaunches().empty());
    EXPECT_EQ (quitRequests, 0);
}

TEST_F (AppUpdateControllerFixture, ResultsForAControllerThatIsGoneAreDropped)
{
    auto stalled = StandInServer::makeCase (200, updateTestReleaseJson ("2.5.8", "", {}));
    stalled.getDynamicObject()->setProperty ("stall", 0.5);
    setFeed (stalled);

    controller->checkForUpdates (false);
    // Destroys the controller while its request is still held back by the server. A manual check
    // is used because it would otherwise end in an alert, so an empty list really shows that the
    // result was dropped.
    controller = nullptr;
    // The worker outlives the controller, so its end is read from the checker. The pumping that
    // follows delivers a result it may have posted; without it the test could finish before the
    // callback had its chance to run.
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return AppUpdateChecker::getRunningWorkers() == 0; }, 20000));
    TestSupport::pumpMessages (100);
    EXPECT_TRUE (dialogs.alerts.empty());
}
} // namespace
