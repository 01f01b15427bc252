#include "App/MainComponent.h"
#include "AppUpdateTestSupport.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"

#include <Parameters/DefaultTrees.h>

namespace
{
// The program as a new user meets it, with the feed offering a newer release that has only
// Windows installers.
struct UpdaterAsUser : public UpdaterFixture
{
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    juce::uint32 startedAt = 0;

    void SetUp() override
    {
        UpdaterFixture::SetUp();
        offerRelease ("v2.6.0", "Faster loading.\nsha256: " + updateTestDigest (installerBody),
                      { { "Kavrino-Windows-Setup.exe", server.url ("/Kavrino-Windows-Setup.exe") },
                        { "Kavrino-Windows-Patch.zip", server.url ("/patch.zip") } });
        startedAt = juce::Time::getMillisecondCounter();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        dialogs.alerts.clear();
    }

    void TearDown() override { mc = nullptr; }

    /** Picks Help > "Check for Updates" as a click on the menu bar would, and waits for the check. */
    void chooseCheckForUpdates()
    {
        bool found = false;
        const auto help = mc->getMenuForMenuName ("Help");
        for (juce::PopupMenu::MenuItemIterator it (help); it.next();)
        {
            auto& item = it.getItem();
            if (item.text != "Check for Updates")
                continue;
            found = true;
            ASSERT_NE (item.commandManager, nullptr);
            EXPECT_TRUE (item.commandManager->invokeDirectly (item.itemID, false));
        }
        ASSERT_TRUE (found);

        auto* updates = MainComponentTestAccess::updateController (*mc);
        ASSERT_NE (updates, nullptr);
        EXPECT_TRUE (TestSupport::pumpUntil ([updates] { return ! updates->isCheckInProgress(); }, 20000));
    }
};

TEST_F (UpdaterAsUser, ChecksAtStartUpAndFromTheHelpMenuAndSkipsAVersion)
{
    // This build runs on Linux: the Windows installers are no use to it. The start-up check runs
    // 8 s after the program came up and, silent, says nothing.
    AppUpdateChecker::setPlatform (BundlePlatform::Linux);
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return feedRequests() == 1; }, 30000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - startedAt, 7900u);
    auto* updates = MainComponentTestAccess::updateController (*mc);
    ASSERT_NE (updates, nullptr);
    EXPECT_TRUE (TestSupport::pumpUntil ([updates] { return ! updates->isCheckInProgress(); }, 20000));
    TestSupport::pumpMessages (100);
    EXPECT_TRUE (dialogs.alerts.empty());

    // Asked for, the same check says why nothing is offered.
    chooseCheckForUpdates();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].title, "Update Check Failed");
    EXPECT_EQ (dialogs.alerts[0].message,
               "GitHub release found but no installer asset matched this platform.");
    EXPECT_EQ (dialogs.alerts[0].associatedComponent, mc.get());
    ASSERT_TRUE (dialogs.answerAlert (0));

    // As a Windows build: the offer, with both versions and the notes.
    AppUpdateChecker::setPlatform (BundlePlatform::Windows);
    chooseCheckForUpdates();
    ASSERT_EQ (dialogs.alerts.size(), 2u);
    const auto& offer = dialogs.alerts[1];
    EXPECT_EQ (offer.title, "Update Available");
    EXPECT_TRUE (offer.message.contains ("Current version: 2.5.8\n")) << offer.message;
    EXPECT_TRUE (offer.message.contains ("Latest version: 2.6.0\n")) << offer.message;
    EXPECT_TRUE (offer.message.contains ("Faster loading.")) << offer.message;
    EXPECT_FALSE (offer.message.contains ("patch installer"));
    ASSERT_EQ (offer.buttons.size(), 3u);
    EXPECT_EQ (offer.buttons[1].text, "Skip This Version");
    ASSERT_TRUE (dialogs.answerAlert (offer.buttons[1].result));

    // The skipped version is not offered again, and a manual check then shows nothing at all.
    chooseCheckForUpdates();
    EXPECT_EQ (dialogs.alerts.size(), 2u);
    EXPECT_EQ (feedRequests(), 4);
    EXPECT_TRUE (recordedLaunches().empty());
}
} // namespace
