/*
 * Pins down how plug-in names are cleaned and chosen, which VST3 bundles a scan lists, and how
 * that list outlives an engine. The name and path helpers are checked as plain functions. The scan
 * tests stage bundles in folders of the test home, run an engine's scan over them and read the
 * list back through one sorted helper. A scan also writes its list to a cache file that a newly
 * made engine starts from, so that file is state shared between the engines of a test.
 */
#include "PlaygroundFixturePlugins.h"
#include "TestSupport.h"

#include "Playground/PlaygroundEngine.h"
#include "Playground/PlaygroundPluginNames.h"
#include "Playground/PlaygroundPluginScanner.h"
#include "Playground/PlaygroundScanCache.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace PlaygroundPluginNames;

namespace
{
// Walks the indices until the engine answers with an empty string, which is how it marks an index
// past the end.
juce::StringArray playgroundScanKnownFiles (const PlaygroundEngine& engine)
{
    juce::StringArray files;
    for (int i = 0; engine.getKnownPluginFile (i).isNotEmpty(); ++i)
        files.add (engine.getKnownPluginFile (i));

    // Sorted with case counting, so a comparison does not depend on the order in which the scan
    // met the bundles.
    files.sort (false);
    return files;
}

// The call fails when the link's name is already taken. A fatal assertion in a helper leaves only
// the helper, so the calling test runs on after a failure here.
void playgroundScanLink (const juce::File& target, const juce::File& link)
{
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}
} // namespace

TEST (PlaygroundPluginNames, CleansNamesAsShown)
{
    // A lone dash or an empty pair of brackets counts as no name, and spaces are trimmed first: "
    // - " becomes "-" and then nothing. Brackets around text stay. Blanks inside square or round
    // brackets still count as empty, but "{ }" is kept as it is.
    const struct
    {
        const char* name;
        const char* cleaned;
    } cases[] = {
        { "  Glass Pad  ", "Glass Pad" },
        { "-", "" },
        { " - ", "" },
        { "[]", "" },
        { "()", "" },
        { "{}", "" },
        { "[   ]", "" },
        { "(  )", "" },
        { "[Pad]", "[Pad]" },
        { "(x) y", "(x) y" },
        { "[a] [b]", "[a] [b]" },
        { "x", "x" },
        { "", "" },
        { "{ }", "{ }" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cleanPluginName (c.name), juce::String (c.cleaned)) << "\"" << c.name << "\"";
}

TEST (PlaygroundPluginNames, DisplayNameFallsBackToTheFileThenUnknown)
{
    juce::PluginDescription d;
    // Both names clean to nothing, so the stem of the description's own path is used and the path
    // passed in is ignored.
    d.name = "[ ]";
    d.descriptiveName = "-";
    d.fileOrIdentifier = "/home/u/.vst3/Tape Deck.vst3";
    EXPECT_EQ (pluginDisplayName (d, "/ignored/Other.vst3"), "Tape Deck");

    // Without a path of its own the description falls back to the one passed in. The stem "()"
    // also cleans to nothing, which leaves the fixed text.
    d.fileOrIdentifier = {};
    EXPECT_EQ (pluginDisplayName (d, "/x/Other.vst3"), "Other");
    EXPECT_EQ (pluginDisplayName (d, "/x/()"), "Unknown Plugin");

    // A usable descriptive name beats the file's stem, even though the plain name is still blank.
    d.descriptiveName = "Deck (Stereo)";
    EXPECT_EQ (pluginDisplayName (d, "/x/Other.vst3"), "Deck (Stereo)");
}

TEST (PlaygroundPluginNames, ModulesResolveToTheirOutermostBundle)
{
    EXPECT_EQ (resolveVST3BundlePath ("/p/A.vst3/Contents/x86_64-linux/A.so"), "/p/A.vst3");
    EXPECT_EQ (resolveVST3BundlePath ("/p/A.vst3"), "/p/A.vst3");
    // The extension matches in any case and the outermost bundle wins, so the inner one resolves
    // to Outer.VST3. A path with no bundle in it comes back unchanged.
    EXPECT_EQ (resolveVST3BundlePath ("/p/Outer.VST3/Contents/Resources/Inner.vst3"), "/p/Outer.VST3");
    EXPECT_EQ (resolveVST3BundlePath ("/p/plain/file.so"), "/p/plain/file.so");
    // The user's VST3 folder is named like a bundle without a stem.
    EXPECT_EQ (resolveVST3BundlePath ("/home/u/.vst3/A.vst3"), "/home/u/.vst3/A.vst3");
    EXPECT_EQ (resolveVST3BundlePath ("/home/u/.vst3"), "/home/u/.vst3");
    EXPECT_EQ (pluginPathHash (""), 0);
    // Each step multiplies the hash by 31 and adds the next byte: 'a' is 97 and 'b' is 98, so 31 *
    // 97 + 98 = 3105.
    EXPECT_EQ (pluginPathHash ("ab"), 31 * 97 + 98);
    // Wraps at 32 bits.
    EXPECT_EQ (pluginPathHash ("/home/user/.vst3/A Rather Long Plugin Name.vst3"),
               []
               {
                   // Unsigned, because overflow then wraps by definition; in a signed int it would
                   // be undefined. The conversion to int comes only at the end.
                   std::uint32_t h = 0;
                   for (auto c : std::string ("/home/user/.vst3/A Rather Long Plugin Name.vst3"))
                       h = 31u * h + static_cast<unsigned char> (c);
                   return static_cast<int> (h);
               }());
}

TEST (PlaygroundScan, ListsNestedAndDuplicateBundlesOnceWithoutOpeningThem)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    // The scan never opens a module: a plug-in that crashes on loading is listed all the same.
    PlaygroundFixturePlugins::stage (vst3, "Crasher", true, "crash-on-load");
    PlaygroundFixturePlugins::stageFakeModule (vst3.getChildFile ("Sub"), "Deep", "not a module");
    // A bundle inside a bundle is part of the outer one.
    PlaygroundFixturePlugins::stageFakeModule (vst3, "Outer", "x");
    PlaygroundFixturePlugins::stageFakeModule (vst3.getChildFile ("Outer.vst3/Contents/Resources"), "Inner",
                                               "x");
    // A link to a folder already scanned, and a link that makes a cycle.
    playgroundScanLink (vst3.getChildFile ("Sub"), vst3.getChildFile ("Alias"));
    playgroundScanLink (vst3, vst3.getChildFile ("Sub/Loop"));
    // A second folder that is the first through a link, and one that does not exist.
    const auto other = TestSupport::testHome().getChildFile ("vst3-link");
    // Removes a link left by an earlier run, as making it again under the same name would fail.
    other.deleteFile();
    playgroundScanLink (vst3, other);

    PlaygroundEngine engine;
    juce::Array<int> progress;
    int finished = -1;
    engine.onScanProgress = [&] (int percent) { progress.add (percent); };
    engine.onScanFinished = [&] (int count) { finished = count; };
    // The callbacks are set before this call, and the list and counts are read straight after it,
    // so the scan must be complete when it returns.
    engine.scanForPlugins ({ vst3.getFullPathName(), other.getFullPathName(),
                             TestSupport::testHome().getChildFile ("missing").getFullPathName() });

    EXPECT_EQ (playgroundScanKnownFiles (engine),
               juce::StringArray (vst3.getChildFile ("Crasher.vst3").getFullPathName(),
                                  vst3.getChildFile ("Outer.vst3").getFullPathName(),
                                  vst3.getChildFile ("Sub/Deep.vst3").getFullPathName()));
    EXPECT_EQ (finished, 3);
    // The linked folder is the first one: one folder scanned.
    EXPECT_EQ (progress, juce::Array<int> (100));

    // A copy of the list, kept in a local because the iterator found below points into it.
    const auto types = engine.getKnownPlugins().getTypes();
    const auto crasher =
        std::find_if (types.begin(), types.end(), [] (auto& t) { return t.name == "Crasher"; });
    ASSERT_NE (crasher, types.end());
    EXPECT_EQ (crasher->descriptiveName, "Crasher");
    EXPECT_EQ (crasher->pluginFormatName, "VST3");
    EXPECT_EQ (crasher->manufacturerName, "VST3");
    EXPECT_EQ (crasher->category, "External");
    // The module is not opened, so the id is derived from the bundle's path, and the other fields
    // hold fixed values such as two channels each way.
    EXPECT_EQ (crasher->uniqueId, pluginPathHash (crasher->fileOrIdentifier));
    EXPECT_EQ (crasher->deprecatedUid, crasher->uniqueId);
    EXPECT_FALSE (crasher->isInstrument);
    EXPECT_EQ (crasher->numInputChannels, 2);
    EXPECT_EQ (crasher->numOutputChannels, 2);
}

TEST (PlaygroundScan, ProgressCountsFoldersAndTheDefaultFoldersAreTheSystemOnes)
{
    const auto a = TestSupport::freshFolder ("scan-a");
    const auto b = TestSupport::freshFolder ("scan-b");
    const auto c = TestSupport::freshFolder ("scan-c");
    PlaygroundFixturePlugins::stageFakeModule (b, "One", "x");

    PlaygroundEngine engine;
    juce::Array<int> progress;
    engine.onScanProgress = [&] (int percent) { progress.add (percent); };
    engine.scanForPlugins ({ a.getFullPathName(), b.getFullPathName(), c.getFullPathName() });
    // Percentages are cut, not rounded: 100 / 3 gives 33, 200 / 3 gives 66, and the last folder
    // gives 100. The two empty folders count as much as the one with a bundle.
    EXPECT_EQ (progress, juce::Array<int> (33, 66, 100));
    EXPECT_EQ (engine.getKnownPlugins().getNumTypes(), 1);

    EXPECT_EQ (PlaygroundPluginScanner::defaultFolders(),
               juce::StringArray (TestSupport::testHome().getChildFile (".vst3").getFullPathName(),
                                  "/usr/local/lib/vst3", "/usr/lib/vst3"));
}

TEST (PlaygroundScanCache, RoundTripsIntoANewEngineAndIgnoresADamagedFile)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    PlaygroundFixturePlugins::stageFakeModule (vst3, "Alpha", "x");
    PlaygroundFixturePlugins::stageFakeModule (vst3, "Beta", "x");

    juce::StringArray scanned;
    {
        // This engine is gone before the next one is made, so what the second one lists can only
        // come from the cache file.
        PlaygroundEngine engine;
        engine.scanForPlugins ({ vst3.getFullPathName() });
        scanned = playgroundScanKnownFiles (engine);
        ASSERT_EQ (scanned.size(), 2);
    }

    const auto cache = PlaygroundScanCache::cacheFile();
    EXPECT_EQ (cache, TestSupport::testHome().getChildFile (".config/Kavrino/playground_vst3_scan.xml"));
    ASSERT_TRUE (cache.existsAsFile());
    {
        PlaygroundEngine reopened;
        EXPECT_EQ (playgroundScanKnownFiles (reopened), scanned);
        EXPECT_EQ (reopened.getKnownPlugins().getTypes()[0].manufacturerName, "VST3");
    }

    // The first text breaks off inside a tag and the second is well formed but has another root
    // element. In each case the engine starts with an empty list.
    for (const char* damaged : { "<KNOWNPLUGINS><PLUGIN", "<?xml version=\"1.0\"?><OTHER/>", "\xff\xfe<K/>" })
    {
        cache.replaceWithText (damaged);
        PlaygroundEngine reopened;
        EXPECT_EQ (reopened.getKnownPlugins().getNumTypes(), 0) << damaged;
    }

    // A cache file that does not exist gives an empty list as well.
    cache.deleteFile();
    PlaygroundEngine fresh;
    EXPECT_EQ (fresh.getKnownPlugins().getNumTypes(), 0);
}

TEST (PlaygroundScan, FlushDropsMissingFilesAndCountsThem)
{
    const auto vst3 = PlaygroundFixturePlugins::freshUserVST3Folder();
    const auto keep = PlaygroundFixturePlugins::stageFakeModule (vst3, "Keep", "x");
    const auto goneA = PlaygroundFixturePlugins::stageFakeModule (vst3, "GoneA", "x");
    const auto goneB = PlaygroundFixturePlugins::stageFakeModule (vst3, "GoneB", "x");

    PlaygroundEngine engine;
    engine.scanForPlugins ({ vst3.getFullPathName() });
    ASSERT_EQ (engine.getKnownPlugins().getNumTypes(), 3);
    // With three entries the valid indices are 0 to 2. Either side of them gives an empty string,
    // which the loop in playgroundScanKnownFiles needs in order to end.
    EXPECT_EQ (engine.getKnownPluginFile (-1), "");
    EXPECT_EQ (engine.getKnownPluginFile (3), "");

    // Nothing missing: nothing removed and the cache is not written again.
    const auto cache = PlaygroundScanCache::cacheFile();
    // With the file deleted, a write by the flush would show as the file being back.
    cache.deleteFile();
    EXPECT_EQ (engine.flushMissingPlugins(), 0);
    EXPECT_FALSE (cache.exists());

    goneA.deleteRecursively();
    goneB.deleteRecursively();
    EXPECT_EQ (engine.flushMissingPlugins(), 2);
    EXPECT_EQ (playgroundScanKnownFiles (engine), juce::StringArray (keep.getFullPathName()));
    EXPECT_TRUE (cache.existsAsFile());
    EXPECT_EQ (engine.flushMissingPlugins(), 0);

    // Lists only the surviving bundle, so the flush that removed the others also saved the
    // shortened list.
    PlaygroundEngine reopened;
    EXPECT_EQ (reopened.getKnownPlugins().getNumTypes(), 1);

    // Removing by a module inside the bundle removes the bundle's entry.
    reopened.removeKnownTypesForFile (keep.getChildFile ("Contents/x86_64-linux/Keep.so").getFullPathName());
    EXPECT_EQ (reopened.getKnownPlugins().getNumTypes(), 0);
}
