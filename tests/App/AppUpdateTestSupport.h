#pragma once

#include "App/AppUpdateChecker.h"
#include "StandInServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <vector>

/** A release reply as the feed gives it: tag, notes and assets (name, address). */
inline juce::String updateTestReleaseJson (const juce::String& tag, const juce::String& body,
                                           const std::vector<std::pair<juce::String, juce::String>>& assets)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("tag_name", tag);
    root->setProperty ("body", body);
    juce::Array<juce::var> list;
    for (const auto& [name, address] : assets)
    {
        auto* asset = new juce::DynamicObject();
        asset->setProperty ("name", name);
        asset->setProperty ("browser_download_url", address);
        list.add (juce::var (asset));
    }
    root->setProperty ("assets", list);
    return juce::JSON::toString (juce::var (root));
}

/** The hex SHA-256 of a text's UTF-8 bytes. */
inline juce::String updateTestDigest (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

/**
    A stand-in release feed at "/feed" with its installers, the updater pointed at it, Windows
    installers chosen, and the installer launch and the quit request recorded instead of done.
    Everything is put back afterwards.
*/
struct UpdaterFixture : public ::testing::Test
{
    struct Launch
    {
        juce::File installer;
        juce::StringArray arguments;
    };

    StandInServer server;
    std::vector<Launch> launches;
    int quitRequests = 0;
    bool launchSucceeds = true;

    UpdaterFixture()
    {
        AppUpdateChecker::setFeedAddress (server.url ("/feed"));
        AppUpdateChecker::setPlatform (BundlePlatform::Windows);
        AppUpdateChecker::setLauncher (
            [this] (const juce::File& installer, const juce::StringArray& arguments)
            {
                // Called on the download's thread; the test reads it after the finished callback.
                const juce::ScopedLock sl (launchLock);
                launches.push_back ({ installer, arguments });
                return launchSucceeds;
            });
        AppUpdateChecker::setQuitRequest ([this] { ++quitRequests; });
        // Nothing skipped from an earlier test of this process.
        AppUpdateChecker::setSkippedVersion ({});
    }

    ~UpdaterFixture() override
    {
        // The workers post to this test's callbacks: they end first.
        EXPECT_TRUE (
            TestSupport::pumpUntil ([] { return AppUpdateChecker::getRunningWorkers() == 0; }, 20000));
        TestSupport::pumpMessages (50);
        AppUpdateChecker::setFeedAddress ({});
        AppUpdateChecker::setPlatform (getCurrentBundlePlatform());
        AppUpdateChecker::setLauncher (nullptr);
        AppUpdateChecker::setQuitRequest (nullptr);
        AppUpdateChecker::setDownloadFolderParent ({});
    }

    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    /** The feed answers with this release; "/Kavrino-Windows-Setup.exe" serves installerBody. */
    void offerRelease (const juce::String& tag, const juce::String& notes,
                       const std::vector<std::pair<juce::String, juce::String>>& assets, int status = 200)
    {
        auto* cases = new juce::DynamicObject();
        cases->setProperty ("/feed",
                            StandInServer::makeCase (status, updateTestReleaseJson (tag, notes, assets)));
        cases->setProperty ("/Kavrino-Windows-Setup.exe", StandInServer::makeCase (200, installerBody));
        ASSERT_TRUE (server.setCases (juce::var (cases)));
    }

    /** The usual offer: version 2.6.0 with a setup whose digest the notes carry (or not). */
    void offerNewerSetup (bool withDigest = true, const juce::String& digest = {})
    {
        const auto line = digest.isNotEmpty() ? digest : updateTestDigest (installerBody);
        offerRelease ("v2.6.0", "Faster loading.\n" + (withDigest ? "sha256: " + line : juce::String()),
                      { { "Kavrino-Windows-Setup.exe", server.url ("/Kavrino-Windows-Setup.exe") } });
    }

    int feedRequests() const
    {
        int count = 0;
        for (const auto& request : server.getRequests())
            if (request["path"].toString() == "/feed")
                ++count;
        return count;
    }

    std::vector<Launch> recordedLaunches()
    {
        const juce::ScopedLock sl (launchLock);
        return launches;
    }

    juce::File downloadFolder() const { return AppUpdateChecker::getDownloadFolder(); }

    const juce::String installerBody{ "MZ stand-in installer bytes" };
    juce::CriticalSection launchLock;
};
