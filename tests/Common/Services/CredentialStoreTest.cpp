/*
 * Checks a store that keeps named secrets as JSON in one file of the user's. The first test
 * follows entries through writing, replacing and removing, and looks at the file's mode and at
 * what is left in its folder. The second puts things in the file's place that the store must not
 * accept, and expects a read to give no value. The helpers ask the file system directly, so the
 * checks don't depend on the store's own view.
 */
#include "TestSupport.h"

#include "Common/Services/CredentialStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Gives the permission bits of the path itself, without following a link. On failure it returns
// all bits set, so a missing file can't pass as 0600.
mode_t credentialStoreTestMode (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 07777;
}

// lstat is needed because stat would follow the link and describe its target.
bool credentialStoreTestIsLink (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}
} // namespace

TEST (CredentialStore, KeepsEntriesByNameInAFileOnlyTheUserCanRead)
{
    const auto folder = TestSupport::freshFolder ("credentials/by-name");
    const auto file = folder.getChildFile ("store/credentials.json");
    FileCredentialStore store (file);
    EXPECT_FALSE (store.read ("kellsmarket.apiKey").has_value());

    // Even with a permissive umask the file is never readable by others.
    const auto oldMask = ::umask (0);
    EXPECT_TRUE (store.write ("kellsmarket.apiKey", "key-1"));
    ::umask (oldMask);
    // A umask of 0 takes no bits away, so the 0600 must come from the store itself.
    EXPECT_EQ (credentialStoreTestMode (file), 0600u);

    EXPECT_TRUE (store.write ("cloud.token", "token-2"));
    EXPECT_EQ (store.read ("kellsmarket.apiKey"), juce::String ("key-1"));
    // A second store on the same path shows that the entry is in the file and not just in the
    // first object's memory.
    EXPECT_EQ (FileCredentialStore (file).read ("cloud.token"), juce::String ("token-2"));

    EXPECT_TRUE (store.write ("kellsmarket.apiKey", "key-3"));
    EXPECT_EQ (store.read ("kellsmarket.apiKey"), juce::String ("key-3"));
    // Replacing an entry writes the file again, and that must not loosen its mode.
    EXPECT_EQ (credentialStoreTestMode (file), 0600u);

    // An empty value removes only its own entry.
    EXPECT_TRUE (store.write ("kellsmarket.apiKey", {}));
    EXPECT_FALSE (store.read ("kellsmarket.apiKey").has_value());
    EXPECT_EQ (store.read ("cloud.token"), juce::String ("token-2"));

    // The temporary files are gone.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    EXPECT_EQ (CredentialStore::createForUser()->read ("none"), std::nullopt);
    EXPECT_EQ (FileCredentialStore::getUserFile(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Kavrino/credentials.json"));
}

TEST (CredentialStore, RefusesLinksForeignFilesAndDamagedText)
{
    const auto folder = TestSupport::freshFolder ("credentials/refused");
    const auto file = folder.getChildFile ("credentials.json");

    // A link in the file's place is never read, and a write replaces the link, not its target.
    const auto elsewhere = folder.getChildFile ("elsewhere.json");
    // The target is valid JSON with the very key asked for, so an empty read can only mean that
    // the link was refused.
    ASSERT_TRUE (elsewhere.replaceWithText (R"({"kellsmarket.apiKey": "planted"})"));
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    FileCredentialStore store (file);
    EXPECT_FALSE (store.read ("kellsmarket.apiKey").has_value());
    EXPECT_TRUE (store.write ("kellsmarket.apiKey", "mine"));
    EXPECT_FALSE (credentialStoreTestIsLink (file));
    EXPECT_EQ (elsewhere.loadFileAsString(), R"({"kellsmarket.apiKey": "planted"})");
    EXPECT_EQ (store.read ("kellsmarket.apiKey"), juce::String ("mine"));

    // Damaged text counts as empty.
    for (const std::string damaged : { "not json", "[\"kellsmarket.apiKey\"]", "{\"kellsmarket.apiKey\": 5}",
                                       "{\"kellsmarket.apiKey\": \"\xff\xfe\"}" })
    {
        // The four texts are no JSON, an array instead of an object, a number instead of a string,
        // and bytes that are not valid UTF-8. They are written as raw data so that those bytes
        // reach the file unchanged.
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        EXPECT_FALSE (store.read ("kellsmarket.apiKey").has_value()) << damaged;
    }

    // A file another user owns (only root can make one here).
    if (::geteuid() == 0)
    {
        // Writes a good entry first, so the changed owner is the only reason left for the read to
        // give nothing.
        ASSERT_TRUE (store.write ("kellsmarket.apiKey", "mine"));
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_FALSE (store.read ("kellsmarket.apiKey").has_value());
    }
}
