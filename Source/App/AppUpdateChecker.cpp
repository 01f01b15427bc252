/*
 * Fetches the newest release from a GitHub-style feed, decides whether it is newer than this
 * program, and downloads, verifies and starts its installer. A check runs from the feed address
 * through the request, the size-limited reply and the JSON parser to a version comparison; a
 * download runs from a private folder through the SHA-256 test to the launcher and then the quit
 * request. Both do their slow work on a launched thread and post the outcome to the message
 * thread, while an atomic count tracks the threads still working. Replaceable settings live in one
 * lock-guarded struct that is read before or after the slow work, so the lock is not held during
 * network or disk access.
 */
#include "App/AppUpdateChecker.h"

#include "App/AppSettings.h"

#include <Parameters/SafeReaders.h>
#include <System/ProcessRunner.h>

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The feed the build names; the build passes both.
#ifndef KAVRINO_UPDATE_API_BASE
#define KAVRINO_UPDATE_API_BASE "https://api.github.com"
#endif
#ifndef KAVRINO_UPDATE_REPOSITORY
#define KAVRINO_UPDATE_REPOSITORY "halvorquinte/kavrino-releases"
#endif

namespace
{
constexpr const char* updaterUserAgent = "Kavrino-App-Updater";
constexpr const char* skippedVersionKey = "skippedUpdateVersion";
// More than any release reply holds; a longer reply is not read as a release.
constexpr size_t maxFeedReplyBytes = 8 * 1024 * 1024;

// Replacements for the built-in feed, platform, folder, launcher and quit request. The lock covers
// every field, since setters and readers may run on different threads. An empty address, a default
// File or an empty function means "use the default"; the platform needs its own flag because its
// field always holds a real value.
struct UpdaterOverrides
{
    juce::CriticalSection lock;
    juce::String feedAddress;
    bool platformSet = false;
    BundlePlatform platform = getCurrentBundlePlatform();
    juce::File downloadParent;
    AppUpdateChecker::Launcher launcher;
    std::function<void()> quit;
};

UpdaterOverrides& updaterOverrides()
{
    // Built on first use, so no other static object can reach it before its construction, and C++
    // lets just one thread construct it.
    static UpdaterOverrides overrides;
    return overrides;
}

// Worker threads from their start until they have posted their results.
std::atomic<int> updaterRunningWorkers{ 0 };

// Normalising first means a tag and a bare number split alike: "v2.5.9" gives "2", "5" and "9".
juce::StringArray updaterVersionPieces (const juce::String& version)
{
    auto pieces = juce::StringArray::fromTokens (AppUpdateChecker::normaliseVersion (version), ".", "");
    pieces.removeEmptyStrings (false);
    return pieces;
}

// The leading digits of a piece without leading zeros ("" for none), compared as numbers
// without a limit on their size.
juce::String updaterLeadingNumber (const juce::String& piece)
{
    // "9-beta" gives "9", "007" gives "7", and both "0" and "beta" give "". Zero and no number are
    // thus the same text, which lets a missing piece count as zero in the comparison.
    int end = 0;
    while (end < piece.length() && juce::CharacterFunctions::isDigit (piece[end]))
        ++end;

    auto digits = piece.substring (0, end);
    int start = 0;
    while (start < digits.length() && digits[start] == '0')
        ++start;
    return digits.substring (start);
}

// Expects digits without leading zeros, so the longer text is the larger number: "10" beats "9" by
// length alone. Only for equal lengths does text order decide, and it then agrees with numeric
// order. The result is brought to -1, 0 or 1 because String::compare promises only a sign.
int updaterCompareNumbers (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    const auto order = a.compare (b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A name that can only ever be a file in the download folder.
bool updaterIsPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\") &&
           ! name.containsChar (0);
}

// The folder, created with mode 0700 when missing; false unless it is a real folder of this
// user that nobody else can write into.
bool updaterMakeOwnFolder (const juce::File& folder)
{
    // The pointer refers to text owned by the folder object, so it stays valid only as long as
    // that object is unchanged.
    const auto* path = folder.getFullPathName().toRawUTF8();
    struct stat info
    {
    };

    // lstat looks at a symbolic link itself rather than at its target, so a link placed under this
    // name fails the folder test below. EEXIST is accepted because another process may create the
    // folder between the two calls; the second lstat then examines whatever is there now. mkdir
    // creates one level only, so the parent must exist.
    if (::lstat (path, &info) != 0)
    {
        if (errno != ENOENT || (::mkdir (path, 0700) != 0 && errno != EEXIST) || ::lstat (path, &info) != 0)
            return false;
    }

    // An existing folder is not repaired, only judged. The mask refuses every permission for group
    // and others, reading included: mode 0755 leaves 055 and is refused, 0700 leaves 0 and passes.
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// An unreadable file gives an empty text, which matches no expected digest because the caller
// refuses an empty one beforehand.
juce::String updaterFileDigest (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString();
}

std::unique_ptr<juce::InputStream> updaterOpen (const juce::String& address, int timeoutMs, int redirects,
                                                const juce::String& headers, int* status)
{
    // Returns null for a refused address just as for a failed connection, so callers report both
    // with the same message.
    if (! AppUpdateChecker::isAllowedAddress (address))
        return nullptr;

    return juce::URL (address).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
            .withConnectionTimeoutMs (timeoutMs)
            .withNumRedirectsToFollow (redirects)
            .withExtraHeaders (headers)
            .withStatusCode (status));
}

juce::String updaterReadReply (juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    char buffer[16384];
    for (;;)
    {
        const auto got = stream.read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            break;
        // Tested before appending, so the block never grows past the limit. An oversized reply
        // becomes an empty text, as does one that is not valid UTF-8, and the parser then finds no
        // release in it.
        if (bytes.getSize() + (size_t) got > maxFeedReplyBytes)
            return {};
        bytes.append (buffer, (size_t) got);
    }

    return SafeReaders::textFromUTF8 (bytes.getData(), bytes.getSize()).value_or (juce::String());
}

// Fills the three results, which the caller must pass in with their defaults. They end in one of
// three states: available with a release, not available with an error, or not available with an
// empty error, which means that this version is already new enough.
void updaterRunCheck (const juce::String& feed, BundlePlatform platform, bool& available,
                      AppUpdateRelease& release, juce::String& error)
{
    int status = 0;
    auto stream = updaterOpen (
        feed, 8000, 3,
        juce::String ("Accept: application/vnd.github+json\r\nUser-Agent: ") + updaterUserAgent, &status);

    if (stream == nullptr)
    {
        error = "Could not reach GitHub to check for updates.";
        return;
    }

    const auto reply = updaterReadReply (*stream);

    if (status == 200)
    {
        release = AppUpdateChecker::parseRelease (reply, platform);
        if (release.isAvailable())
        {
            // With 2.5.8 running, "2.5.9" compares as -1 and is kept, while "2.5.8" gives 0 and is
            // cleared. A reply without a tag has an empty version, which counts as zero and is
            // cleared too. Clearing leaves the error empty, so this is not reported as a failure.
            if (AppUpdateChecker::compareVersions (AppUpdateChecker::currentVersion, release.version) >= 0)
                release = {};
            available = release.isAvailable();
        }
        else
        {
            error = "GitHub release found but no installer asset matched this platform.";
        }
    }
    else if (status == 404)
    {
        error = "GitHub release feed was not found. If the release repository is private, make the Kavrino "
                "release repository public or ship an app build that points at a public release feed.";
    }
    else
    {
        error = "GitHub API returned HTTP " + juce::String (status) + ".";
    }
}

// The program is asked to quit right after a successful launch, so the installer must be able to
// outlive it; hence the detached start.
bool updaterDefaultLaunch (const juce::File& installer, const juce::StringArray& arguments)
{
    juce::StringArray command (installer.getFullPathName());
    command.addArray (arguments);
    return ProcessRunner::startDetached (command);
}

void updaterDefaultQuit()
{
    // Without a running JUCE application object there is nothing to ask, and the call does
    // nothing.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// Returns false with the failure text, or true once the installer runs.
bool updaterRunDownload (const AppUpdateRelease& release, const juce::File& folder,
                         const AppUpdateChecker::Launcher& launch,
                         const std::function<void (const juce::String&)>& progress, juce::String& message)
{
    progress ("Downloading " + release.assetName + "...");

    const juce::String writeFailed ("Could not write the downloaded installer to disk.");
    // The asset name comes from the feed and becomes part of a path, so it is checked before the
    // disk is touched; a separator or ".." could otherwise lead out of the download folder.
    if (! updaterIsPlainFileName (release.assetName) || ! updaterMakeOwnFolder (folder))
    {
        message = writeFailed;
        return false;
    }

    const auto target = folder.getChildFile (release.assetName);
    // FileOutputStream continues at the end of an existing file, so a leftover of an earlier
    // download would stay in front of the new bytes and spoil the digest.
    target.deleteFile();

    int status = 0;
    auto stream = updaterOpen (release.downloadUrl, 15000, 5,
                               juce::String ("User-Agent: ") + updaterUserAgent, &status);
    if (stream == nullptr)
    {
        message = "Download failed. Check your internet connection and try again.";
        return false;
    }

    {
        // The inner scope closes the file before it is hashed and launched.
        juce::FileOutputStream out (target, 16384);
        if (! out.openedOk())
        {
            message = writeFailed;
            return false;
        }
        // -1 copies until the stream ends. A transfer that stops early is caught by the digest
        // below, as is an error page sent in place of the installer.
        out.writeFromInputStream (*stream, -1);
        out.flush();
    }
    stream = nullptr;

    // The digest is mandatory: a release whose notes carry none is refused here, after the
    // download. Upper or lower case in the hex digits makes no difference. A file that fails is
    // deleted so that it does not stay behind in the download folder.
    const auto expected = release.sha256.trim();
    if (expected.isEmpty() || ! updaterFileDigest (target).equalsIgnoreCase (expected))
    {
        target.deleteFile();
        message = "Downloaded installer failed SHA-256 verification.";
        return false;
    }

    progress ("Launching installer...");
    // A newly written file has no execute permission on POSIX systems, and starting it directly
    // would fail without this.
    target.setExecutePermission (true);
    if (! launch (target, { "/VERYSILENT", "/CLOSEAPPLICATIONS", "/NORESTART" }))
    {
        message = "Could not launch the downloaded installer.";
        return false;
    }

    message = "Installer launched. Kavrino will close so the update can finish.";
    return true;
}
} // namespace

//==============================================================================
void AppUpdateChecker::checkForUpdatesAsync (CheckCallback callback)
{
    if (callback == nullptr)
        return;

    // Both are read on the calling thread, so a later change of feed or platform affects the next
    // check and not this one.
    const auto feed = getFeedAddress();
    const auto platform = getPlatform();

    // Counted before the thread exists, so the count cannot read zero while a new worker is
    // starting. The failure branch below takes the count back.
    ++updaterRunningWorkers;
    const bool started = juce::Thread::launch (
        [feed, platform, callback]
        {
            bool available = false;
            AppUpdateRelease release;
            juce::String error;
            updaterRunCheck (feed, platform, available, release, error);

            // The results are copied into the message because the worker's locals are gone by the
            // time it is delivered. The count drops only after posting, so a count of zero means
            // that the results are queued, not that the callback has run.
            juce::MessageManager::callAsync ([callback, available, release, error]
                                             { callback (available, release, error); });
            --updaterRunningWorkers;
        });

    // The callback still comes exactly once.
    if (! started)
    {
        --updaterRunningWorkers;
        juce::MessageManager::callAsync (
            [callback] { callback (false, {}, "Could not reach GitHub to check for updates."); });
    }
}

void AppUpdateChecker::downloadAndInstall (const AppUpdateRelease& release, ProgressCallback onProgress,
                                           FinishedCallback onFinished)
{
    // This is the one path that calls onFinished before the function returns, so callers must have
    // their own state ready before calling.
    if (! release.isAvailable())
    {
        if (onFinished != nullptr)
            onFinished (false, "Update package is missing a download URL.");
        return;
    }

    // The folder and launcher are fixed here for the whole download. The quit request is instead
    // looked up when it is needed, so a replacement made during the download still takes effect.
    const auto folder = getDownloadFolder();
    Launcher launch;
    {
        const juce::ScopedLock sl (updaterOverrides().lock);
        launch = updaterOverrides().launcher;
    }
    if (launch == nullptr)
        launch = updaterDefaultLaunch;

    ++updaterRunningWorkers;
    const bool started = juce::Thread::launch (
        [release, folder, launch, onProgress, onFinished]
        {
            // Holds onProgress by reference, which works because it is used only while the
            // worker's function runs. The posted message takes its own copies, as it may outlive
            // the worker.
            const auto progress = [&onProgress] (const juce::String& text)
            {
                if (onProgress != nullptr)
                    juce::MessageManager::callAsync ([onProgress, text] { onProgress (text); });
            };

            juce::String message;
            const bool launched = updaterRunDownload (release, folder, launch, progress, message);

            if (onFinished != nullptr)
                juce::MessageManager::callAsync ([onFinished, launched, message]
                                                 { onFinished (launched, message); });
            // Posted after onFinished, so the caller hears of the success before the program is
            // asked to quit. A failed download never gets here.
            if (launched)
                juce::MessageManager::callAsync (
                    []
                    {
                        std::function<void()> quit;
                        {
                            const juce::ScopedLock sl (updaterOverrides().lock);
                            quit = updaterOverrides().quit;
                        }
                        // Called once the lock is released, so a quit request that takes long, for
                        // instance by asking the user to save, does not block other threads using
                        // the settings.
                        if (quit != nullptr)
                            quit();
                        else
                            updaterDefaultQuit();
                    });
            --updaterRunningWorkers;
        });

    if (! started)
    {
        --updaterRunningWorkers;
        if (onFinished != nullptr)
            juce::MessageManager::callAsync (
                [onFinished]
                { onFinished (false, "Download failed. Check your internet connection and try again."); });
    }
}

//==============================================================================
juce::String AppUpdateChecker::normaliseVersion (const juce::String& tag)
{
    // Trimming comes first so that a space before the "v" does not hide it. Only one such letter
    // is dropped, and suffixes such as "-beta" stay in the text.
    auto text = tag.trim();
    if (text.startsWithChar ('v') || text.startsWithChar ('V'))
        text = text.substring (1);

    auto pieces = juce::StringArray::fromTokens (text, ".", "");
    pieces.removeEmptyStrings (false);
    return pieces.joinIntoString (".");
}

int AppUpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto piecesA = updaterVersionPieces (a);
    const auto piecesB = updaterVersionPieces (b);

    // StringArray gives an empty text for an index past its end, so the shorter version is padded
    // with zeros. The first differing piece decides: "2.5.10" against "2.5.9" ties twice, then 10
    // beats 9 and the result is 1. Text after a piece's digits is not compared, so "2.5.9-beta"
    // equals "2.5.9".
    for (int i = 0; i < juce::jmax (piecesA.size(), piecesB.size()); ++i)
        if (const auto order =
                updaterCompareNumbers (updaterLeadingNumber (piecesA[i]), updaterLeadingNumber (piecesB[i]));
            order != 0)
            return order;

    return 0;
}

juce::String AppUpdateChecker::findDigest (const juce::String& notes)
{
    // The first matching line ends the search even when nothing follows its colon. The result is
    // then empty, and the download is refused for lack of a digest.
    for (const auto& line : juce::StringArray::fromLines (notes))
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWithIgnoreCase ("windows-sha256:") || trimmed.startsWithIgnoreCase ("sha256:"))
            return trimmed.fromFirstOccurrenceOf (":", false, false).trim();
    }

    return {};
}

int AppUpdateChecker::scoreAsset (const juce::String& name, BundlePlatform platform, bool& isPatch)
{
    isPatch = false;

    // Only Windows installers are published; a file name is all a name may be.
    if (platform != BundlePlatform::Windows || ! updaterIsPlainFileName (name))
        return 0;

    const auto n = name.toLowerCase();
    const bool exe = n.endsWith (".exe");

    // The patch test comes before the setup test, so a name holding both "patch" and "setup"
    // scores 100 and not 80.
    if (n.contains ("windows") && n.contains ("patch") && exe)
    {
        isPatch = true;
        return 100;
    }
    if (n.contains ("windows") && (n.contains ("setup") || n.contains ("installer")) && exe)
        return 80;
    if (exe && n.contains ("kavrino"))
        return 10;
    return 0;
}

AppUpdateRelease AppUpdateChecker::parseRelease (const juce::String& replyText, BundlePlatform platform)
{
    AppUpdateRelease release;
    const auto json = SafeReaders::parseJson (replyText);
    if (! json.has_value() || ! json->isObject())
        return release;

    // Missing fields turn into empty texts rather than errors. The digest is searched in the
    // untrimmed notes, which is harmless as each line is trimmed there.
    const auto body = (*json)["body"].toString();
    release.version = normaliseVersion ((*json)["tag_name"].toString());
    release.notes = body.trim();
    release.sha256 = findDigest (body);

    struct Candidate
    {
        int score;
        bool patch;
        juce::String name, url;
    };
    std::vector<Candidate> candidates;

    if (const auto* assets = (*json)["assets"].getArray())
        for (const auto& asset : *assets)
        {
            // An entry that is not an object, or lacks a name or address, is passed over without
            // giving up the rest of the list.
            if (! asset.isObject())
                continue;
            const auto name = asset["name"].toString();
            const auto url = asset["browser_download_url"].toString();
            if (name.isEmpty() || url.isEmpty())
                continue;

            bool patch = false;
            if (const auto score = scoreAsset (name, platform, patch); score > 0)
                candidates.push_back ({ score, patch, name, url });
        }

    // The highest score comes first, and the stable sort keeps the feed's order among equals. A
    // setup (80), a patch (100) and a second setup (80) put the patch in front; without the patch,
    // the first setup listed would win.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const Candidate& a, const Candidate& b) { return a.score > b.score; });

    // With no candidate, the version and notes stay filled in but no download address is set.
    if (! candidates.empty())
    {
        release.downloadUrl = candidates.front().url;
        release.assetName = candidates.front().name;
        release.isPatch = candidates.front().patch;
    }

    return release;
}

bool AppUpdateChecker::isAllowedAddress (const juce::String& address)
{
    // No white space, controls or backslashes, which URL parsers read in different ways.
    for (auto c : address)
        if (c <= ' ' || c == 0x7f || c == '\\')
            return false;

    const auto lower = address.toLowerCase();
    const bool https = lower.startsWith ("https://");
    if (! https && ! lower.startsWith ("http://"))
        return false;

    // Cuts at whichever of the three characters comes first, so a path, query or fragment cannot
    // be mistaken for part of the host.
    auto authority = lower.fromFirstOccurrenceOf ("://", false, false);
    for (auto stop : { '/', '?', '#' })
        authority = authority.upToFirstOccurrenceOf (juce::String::charToString (stop), false, false);
    // Everything before the last "@" is user information and not the host. An address with
    // "localhost" before the "@" and another name after it is judged by the other name.
    const auto host = authority.fromLastOccurrenceOf ("@", false, false);

    if (host.isEmpty())
        return false;
    if (https)
        return true;

    // Plain http only to this machine: the stand-in servers of the tests.
    const auto name = host.startsWithChar ('[') ? host.upToFirstOccurrenceOf ("]", true, false)
                                                : host.upToFirstOccurrenceOf (":", false, false);
    // Compared whole and not by prefix, so a longer name that merely begins with "localhost" is
    // refused. The port is already gone: "localhost:8080" became "localhost". A bracketed IPv6
    // host is cut after its "]" instead, since its own colons would end it too early.
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool AppUpdateChecker::isSkipped (const AppUpdateRelease& release)
{
    const auto skipped = getSkippedVersion();
    // Compares numerically, so skipping "2.5" also covers "2.5.0". Both texts must be non-empty
    // because an empty version counts as zero: with nothing skipped, a release without a version
    // would otherwise look skipped.
    return release.version.isNotEmpty() && skipped.isNotEmpty() &&
           compareVersions (release.version, skipped) == 0;
}

juce::String AppUpdateChecker::getSkippedVersion()
{
    return AppSettings::getUserSettings().getValue (skippedVersionKey);
}

void AppUpdateChecker::setSkippedVersion (const juce::String& version)
{
    auto& settings = AppSettings::getUserSettings();
    if (settings.getValue (skippedVersionKey) == version)
        return;

    settings.setValue (skippedVersionKey, version);
    settings.saveIfNeeded();
}

//==============================================================================
juce::String AppUpdateChecker::getFeedAddress()
{
    {
        // The override wins over the environment variable, which wins over the build's address.
        // The returned copy is made while the lock is still held.
        const juce::ScopedLock sl (updaterOverrides().lock);
        if (updaterOverrides().feedAddress.isNotEmpty())
            return updaterOverrides().feedAddress;
    }

    // Test runs point every program they start at a closed port on this machine.
    if (const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KAVRINO_UPDATE_FEED", {});
        fromEnvironment.isNotEmpty())
        return fromEnvironment;

    return juce::String (KAVRINO_UPDATE_API_BASE) + "/repos/" + KAVRINO_UPDATE_REPOSITORY +
           "/releases/latest";
}

void AppUpdateChecker::setFeedAddress (const juce::String& address)
{
    const juce::ScopedLock sl (updaterOverrides().lock);
    updaterOverrides().feedAddress = address;
}

BundlePlatform AppUpdateChecker::getPlatform()
{
    const juce::ScopedLock sl (updaterOverrides().lock);
    // The flag decides, not the stored value. The setter only ever turns it on, so a platform once
    // set stays in force until another is set.
    return updaterOverrides().platformSet ? updaterOverrides().platform : getCurrentBundlePlatform();
}

void AppUpdateChecker::setPlatform (BundlePlatform platform)
{
    const juce::ScopedLock sl (updaterOverrides().lock);
    updaterOverrides().platformSet = true;
    updaterOverrides().platform = platform;
}

juce::File AppUpdateChecker::getDownloadFolder()
{
    juce::File parent;
    {
        const juce::ScopedLock sl (updaterOverrides().lock);
        parent = updaterOverrides().downloadParent;
    }
    // A default File marks an unset parent. The path is only put together here; the download
    // creates the folder, inside a parent that must already exist.
    if (parent == juce::File())
        parent = juce::File::getSpecialLocation (juce::File::tempDirectory);
    return parent.getChildFile ("KavrinoUpdates");
}

void AppUpdateChecker::setDownloadFolderParent (const juce::File& parent)
{
    const juce::ScopedLock sl (updaterOverrides().lock);
    updaterOverrides().downloadParent = parent;
}

void AppUpdateChecker::setLauncher (Launcher launcher)
{
    // A download already under way keeps the launcher it copied at its start.
    const juce::ScopedLock sl (updaterOverrides().lock);
    updaterOverrides().launcher = std::move (launcher);
}

void AppUpdateChecker::setQuitRequest (std::function<void()> quit)
{
    const juce::ScopedLock sl (updaterOverrides().lock);
    updaterOverrides().quit = std::move (quit);
}

int AppUpdateChecker::getRunningWorkers() noexcept { return updaterRunningWorkers.load(); }
