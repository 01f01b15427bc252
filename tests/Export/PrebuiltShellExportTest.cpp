/*
 * Checks how a VST3 shell bundle is judged current, found by the search, and packed into a zip
 * under the exported plugin's own name. The tests write small fake bundles whose module files
 * carry marker texts, point the search roots at folders of their own, run the search or the
 * export, and then compare the returned bundle, the log text and the zip entries. A shell has to
 * be complete on disk before the search or export is called, because both work from the files
 * found there. One test uses bundles produced by the build instead, so it depends on that output
 * being present.
 */
#include "Export/PrebuiltShellExport.h"
#include "Export/ExportJob.h"
#include "Export/PluginIdentity.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include <System/ZipPackageWriter.h>

#include <Parameters/Identifiers.h>
#include <Parameters/KMemoryLog.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Texts that a module needs to count as current. The order matters to the tests: moduleBytes
// leaves one out by index, makeShell drops index 2 to make a stale shell, and the byte search test
// looks for index 2. The loop in moduleBytes runs to 4, so a change in the number of entries has
// to be made there too.
const char* const markers[] = { "Fit to Screen", "Small (75%)", "KAVRINO_RUNTIME_RESOURCE_FIX_20260521",
                                "KAVRINO_RUNTIME_GRANULAR_VISUAL_FIX_20260525" };

/** Module bytes with the markers between other bytes; one marker left out when missing >= 0. */
juce::MemoryBlock moduleBytes (int missing = -1)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < 4; ++i)
    {
        // The filler is written even for the marker that is left out. With missing = 2 the third
        // text is gone but its 300 bytes stay, so the module differs from a current one by that
        // marker alone.
        out.writeRepeatedByte (0x7f, 300);

        if (i != missing)
            out.write (markers[i], strlen (markers[i]));
    }

    out.writeRepeatedByte (0, 100);
    return out.getMemoryBlock();
}

// Returns void because ASSERT_TRUE needs that. A failed write ends this helper and marks the test
// as failed, but the calling test still runs on.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// The fixed "\n" line ending and the missing header keep the bytes the same on each platform, so
// later comparisons of zip contents are not affected by where the tests run.
void writeSideFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

// Relative path of the module inside a bundle. Only the macOS module has no extension. Linux
// breaks out of the switch to the final return, which also gives the function a result for every
// path.
juce::String modulePath (BundlePlatform platform, const juce::String& stem)
{
    switch (platform)
    {
        case BundlePlatform::Windows:
            return "Contents/x86_64-win/" + stem + ".vst3";
        case BundlePlatform::MacOS:
            return "Contents/MacOS/" + stem;
        case BundlePlatform::Linux:
            break;
    }

    return "Contents/x86_64-linux/" + stem + ".so";
}

/** A shell bundle folder with its module; returns the bundle. */
juce::File makeShell (const juce::File& bundle, BundlePlatform platform, bool current = true)
{
    // The module takes its stem from the bundle, so Templates/Kavrino.vst3 on Linux gets
    // Contents/x86_64-linux/Kavrino.so. A shell that is not current lacks the marker with index 2
    // and keeps the other three.
    writeBytes (bundle.getChildFile (modulePath (platform, bundle.getFileNameWithoutExtension())),
                moduleBytes (current ? -1 : 2));
    return bundle;
}

// Both the program folder and the working folder point at the same test folder, so the search does
// not start from where the test runner happens to be. Support roots are not set here; a test that
// needs them adds its own.
ShellSearchRoots rootsAt (const juce::File& executableFolder, BundlePlatform platform = BundlePlatform::Linux)
{
    executableFolder.createDirectory();
    ShellSearchRoots roots;
    roots.executableFolder = executableFolder;
    roots.workingFolder = executableFolder;
    roots.platform = platform;
    return roots;
}

juce::StringArray zipEntryNames (const juce::File& zip)
{
    juce::ZipFile archive (zip);
    juce::StringArray names;

    for (int i = 0; i < archive.getNumEntries(); ++i)
        names.add (archive.getEntry (i)->filename);

    return names;
}

// Gives a bracketed word instead of failing when the entry is absent or cannot be opened, so a
// comparison in the test then shows which of the two happened.
juce::String zipEntryText (const juce::File& zip, const juce::String& name)
{
    juce::ZipFile archive (zip);
    const auto index = archive.getIndexOfFileName (name);

    if (index < 0)
        return "<missing>";

    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
    return in != nullptr ? in->readEntireStreamAsString() : "<unreadable>";
}

// Has the system's unzip tool check the archive, so the zip is proved readable by something other
// than the JUCE reader used in the other helpers. A machine without the tool gets false, which
// fails the tests that call this.
bool unzipAccepts (const juce::File& zip)
{
    juce::ChildProcess unzip;

    if (! unzip.start (juce::StringArray{ "unzip", "-t", zip.getFullPathName() }))
        return false;

    // The output is read to its end before the exit code is asked for, so the process is not held
    // up by a full pipe and has finished writing by then.
    const auto output = unzip.readAllProcessOutput();
    return unzip.getExitCode() == 0 && output.contains ("No errors detected");
}

/** True when no export left its staging folder behind. */
bool noStagingLeft()
{
    // Looks only at direct children of the temp folder. That folder is shared, so an export
    // running at the same time in another process would be counted as well.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .findChildFiles (juce::File::findDirectories, false, "KavrinoShellExport*")
        .isEmpty();
}

bool logHas (const KMemoryLog& log, const juce::String& text) { return log.getText().contains (text); }

/** A job with ten controls on one image and two samples that share a file name. */
struct ShellExportFixture
{
    // Writes the media files below the given folder and fills in a job that refers to them by full
    // path, so the files must stay in place until the export has run.
    explicit ShellExportFixture (const juce::File& folder)
    {
        const auto image = folder.getChildFile ("art/knob.png");
        writeSideFile (image, "image bytes");
        const auto sample = folder.getChildFile ("audio/kick.wav");
        writeSideFile (sample, "kick bytes");
        const auto otherSample = folder.getChildFile ("audio2/kick.wav");
        writeSideFile (otherSample, "other kick bytes");

        job.state = juce::ValueTree ("KAVRINO");
        juce::ValueTree gui (IDs::GUI);

        // All ten controls name the same image. The Windows package test expects a single
        // Assets/knob.png from them, which shows that a repeated path is packed once.
        for (int i = 0; i < 10; ++i)
        {
            juce::ValueTree knob ("KNOB");
            knob.setProperty (IDs::stripImagePath, image.getFullPathName(), nullptr);
            gui.appendChild (knob, nullptr);
        }

        juce::ValueTree instrument (IDs::INSTRUMENT);
        juce::ValueTree zone ("ZONE");
        zone.setProperty (IDs::sampleFilePath, sample.getFullPathName(), nullptr);
        instrument.appendChild (zone, nullptr);
        // A different file with the same name as the first sample. Both must survive in the
        // package, so the second is expected there as kick_2.wav.
        juce::ValueTree otherZone ("ZONE");
        otherZone.setProperty (IDs::sampleFilePath, otherSample.getFullPathName(), nullptr);
        instrument.appendChild (otherZone, nullptr);
        job.state.appendChild (gui, nullptr);
        job.state.appendChild (instrument, nullptr);

        job.pluginName = "Glass Harp";
        job.companyName = "Quenlark";
        job.uniqueCode = "GlHp";
        // Derived from the three job fields set just above, so a test that changes one of them
        // afterwards has to build the identity again.
        identity = makePluginInfoFromUniqueId (job.pluginName, job.companyName, job.uniqueCode);
        zip = folder.getChildFile ("out/package.zip");
        // Only the parent folder is made here. The export does not create a missing parent, as the
        // unwritable target test shows, and the zip itself must not exist yet for tests that
        // expect a refusal.
        zip.getParentDirectory().createDirectory();
    }

    ExportJob job;
    KavrinoPluginInfo::Data identity;
    juce::File zip;
    KMemoryLog log;
};
} // namespace

// Places a 37-character marker around multiples of 65536 to show that a match is found wherever it
// falls. In the split case it starts at 65529, so 7 bytes lie before the boundary and 30 after it.
TEST (PrebuiltShellBytes, MarkerSearchAcrossBlocks)
{
    const auto folder = TestSupport::freshFolder ("prebuilt/bytes");
    const juce::String marker (markers[2]);

    struct Case
    {
        const char* what;
        juce::int64 offset; // where the marker starts; -1 for not at all
        juce::String text;
        bool expected;
    };

    const Case cases[] = {
        { "split across the block boundary", 65536 - 7, marker, true },
        { "ends exactly at the boundary", 65536 - marker.length(), marker, true },
        { "starts the second block", 65536, marker, true },
        { "in the third block", 2 * 65536 + 11, marker, true },
        { "at the start", 0, marker, true },
        { "absent", -1, marker, false },
        { "empty text", 10, {}, false },
        { "only a prefix at the end", 3 * 65536 - 5, marker, false },
    };

    for (const auto& c : cases)
    {
        // Three times 65536 bytes of lower-case filler. The marker has no lower-case letters, so
        // the filler cannot complete a cut-off marker by chance.
        juce::MemoryBlock bytes (3 * 65536, true);
        bytes.fillWith ('x');

        if (c.offset >= 0)
        {
            // Cuts the marker at the end of the buffer. For the last case the offset is 196603,
            // leaving 5 bytes, so only the first five characters are written and no match may be
            // reported.
            const auto length =
                juce::jmin ((juce::int64) marker.length(), (juce::int64) bytes.getSize() - c.offset);
            bytes.copyFrom (marker.toRawUTF8(), (int) c.offset, (size_t) length);
        }

        const auto file = folder.getChildFile ("module.bin");
        writeBytes (file, bytes);
        EXPECT_EQ (fileContainsBytes (file, c.text), c.expected) << c.what;
    }

    // A file that does not exist counts as not containing the text.
    EXPECT_FALSE (fileContainsBytes (folder.getChildFile ("missing.bin"), marker));
}

// Shows which files decide whether a bundle is current. A module in the folder of the requested
// platform decides alone; when there is none, any file below the bundle can qualify it. In both
// cases a single file has to hold all the markers.
TEST (PrebuiltShellBytes, CurrentTemplateNeedsAllMarkersInOneModule)
{
    const auto folder = TestSupport::freshFolder ("prebuilt/current");

    struct Case
    {
        const char* what;
        BundlePlatform platform;
        // Fills the bundle folder it is given; the loop below passes a new one for each case.
        std::function<void (const juce::File&)> build;
        bool expected;
    };

    const Case cases[] = {
        { "Linux module with every marker", BundlePlatform::Linux,
          [] (const juce::File& b)
          { writeBytes (b.getChildFile ("Contents/x86_64-linux/S.so"), moduleBytes()); },
          true },
        { "Linux module missing one marker", BundlePlatform::Linux,
          [] (const juce::File& b)
          { writeBytes (b.getChildFile ("Contents/x86_64-linux/S.so"), moduleBytes (3)); },
          false },
        { "Windows module with every marker", BundlePlatform::Windows,
          [] (const juce::File& b)
          { writeBytes (b.getChildFile ("Contents/x86_64-win/S.vst3"), moduleBytes()); },
          true },
        { "Windows module missing the first marker", BundlePlatform::Windows,
          [] (const juce::File& b)
          { writeBytes (b.getChildFile ("Contents/x86_64-win/S.vst3"), moduleBytes (0)); },
          false },
        { "markers split over two modules", BundlePlatform::Linux,
          [] (const juce::File& b)
          {
              // The first file lacks marker 0 and the second lacks marker 1. Together they hold
              // all four, yet the result must be false, because markers are not added up across
              // files.
              writeBytes (b.getChildFile ("Contents/x86_64-linux/A.so"), moduleBytes (0));
              writeBytes (b.getChildFile ("Contents/x86_64-linux/B.so"), moduleBytes (1));
          },
          false },
        { "no module folder: any file below counts", BundlePlatform::Linux,
          [] (const juce::File& b) { writeBytes (b.getChildFile ("Contents/lib/other.bin"), moduleBytes()); },
          true },
        { "a stale module hides other files", BundlePlatform::Linux,
          [] (const juce::File& b)
          {
              // The complete file in Resources must not rescue the bundle, since a module for the
              // requested platform exists and lacks a marker.
              writeBytes (b.getChildFile ("Contents/x86_64-linux/S.so"), moduleBytes (1));
              writeBytes (b.getChildFile ("Contents/Resources/notes.bin"), moduleBytes());
          },
          false },
        { "another platform's module only", BundlePlatform::Windows,
          [] (const juce::File& b)
          { writeBytes (b.getChildFile ("Contents/x86_64-linux/S.so"), moduleBytes()); },
          true },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        // A separate name per case, S0.vst3, S1.vst3 and so on, keeps the files of one case out of
        // the next. The modules inside are called S, A or B, so a module need not share the
        // bundle's name to be recognised.
        const auto bundle = folder.getChildFile ("S" + juce::String (n++) + ".vst3");
        c.build (bundle);
        EXPECT_EQ (isCurrentShellTemplate (bundle, c.platform), c.expected) << c.what;
    }

    // A plain file is judged by its own bytes, as Linux and Windows modules may be passed without
    // a bundle around them, and a path that does not exist is not current.
    const auto single = folder.getChildFile ("single.so");
    writeBytes (single, moduleBytes());
    EXPECT_TRUE (isCurrentShellTemplate (single, BundlePlatform::Linux));
    EXPECT_FALSE (isCurrentShellTemplate (folder.getChildFile ("nothing.vst3"), BundlePlatform::Linux));
}

// All three shells are current, so only the search order can decide. Templates directly under the
// program folder comes before the platform folders under Resources.
TEST (PrebuiltShellSearch, TemplatesFolderUnderTheProgramWins)
{
    const auto base = TestSupport::freshFolder ("prebuilt/wins");
    const auto exe = base.getChildFile ("app/bin");
    const auto preferred = makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), BundlePlatform::Linux);
    makeShell (exe.getChildFile ("Resources/Templates/Linux/VST3/Kavrino.vst3"), BundlePlatform::Linux);
    makeShell (base.getChildFile ("app/Resources/Templates/Linux/VST3/Kavrino.vst3"), BundlePlatform::Linux);

    KMemoryLog log;
    EXPECT_EQ (findShellTemplate (0, rootsAt (exe), log), preferred);
    EXPECT_TRUE (logHas (log, "Scanning launch bay for Instrument shell"));
    EXPECT_TRUE (logHas (log, "Current template capsule acquired"));
}

TEST (PrebuiltShellSearch, StaleCandidateIsLoggedAndSkipped)
{
    const auto base = TestSupport::freshFolder ("prebuilt/stale");
    const auto exe = base.getChildFile ("app/bin");
    const auto stale =
        makeShell (exe.getChildFile ("Templates/KavrinoFX.vst3"), BundlePlatform::Windows, false);
    // The stale shell lies in the preferred place, so the search has to go on past it. The next
    // two are both current, and the one nearer to the program folder must win over the one a level
    // further up.
    const auto current = makeShell (base.getChildFile ("app/Resources/Templates/Windows/VST3/KavrinoFX.vst3"),
                                    BundlePlatform::Windows);
    makeShell (base.getChildFile ("Resources/Templates/Windows/VST3/KavrinoFX.vst3"),
               BundlePlatform::Windows);

    KMemoryLog log;
    EXPECT_EQ (findShellTemplate (1, rootsAt (exe, BundlePlatform::Windows), log), current);
    EXPECT_TRUE (logHas (log, "Scanning launch bay for FX shell"));
    EXPECT_TRUE (logHas (log, "Skipping stale template capsule: " + stale.getFullPathName()));
}

// The shell lies under the second support root while the first is never created, so a missing root
// must not end the search. Plugin type 2 is found under the same bundle name as the instrument,
// type 0.
TEST (PrebuiltShellSearch, SupportRootsAreSearched)
{
    const auto base = TestSupport::freshFolder ("prebuilt/support");
    auto roots = rootsAt (base.getChildFile ("app/bin"));
    roots.supportRoots.add (base.getChildFile ("common/Kavrino"));
    roots.supportRoots.add (base.getChildFile ("data/Kavrino"));
    const auto shell =
        makeShell (base.getChildFile ("data/Kavrino/Templates/Kavrino.vst3"), BundlePlatform::Linux);

    KMemoryLog log;
    EXPECT_EQ (findShellTemplate (2, roots, log), shell);
}

// Covers the build output folders, which differ by platform and plugin type; types 0 and 3 lead to
// the instrument shell and type 1 to the FX one. Bundles there are chosen by modification time and
// not by name, as Older and Newer show.
TEST (PrebuiltShellSearch, NewestBuildOutputBundleWins)
{
    struct Case
    {
        BundlePlatform platform;
        int pluginType;
        const char* outputPath;
        // Age of the newer bundle. Ages of 0.2 and 0.5 hours expect no warning while 2 and 3 hours
        // do, so the limit lies somewhere between 0.5 and 2.
        double newerAgeHours;
        bool headsUp;
    };

    const Case cases[] = {
        { BundlePlatform::Linux, 0, "Shell/KavrinoPlugin_artefacts/Release/VST3", 0.2, false },
        { BundlePlatform::Linux, 1, "Shell/KavrinoFXPlugin_artefacts/Release/VST3", 3.0, true },
        { BundlePlatform::Windows, 1, "KavrinoFXPlugin2/KavrinoFXPlugin2_artefacts/Release/VST3", 0.5,
          false },
        { BundlePlatform::Windows, 3, "KavrinoPlugin/KavrinoPlugin_artefacts/Release/VST3", 2.0, true },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        const auto base = TestSupport::freshFolder ("prebuilt/bay" + juce::String (n++));
        const auto buildFolder = base.getChildFile ("build");
        const auto exe = buildFolder.getChildFile ("bin");
        const auto bay = buildFolder.getChildFile (c.outputPath);
        const auto older = makeShell (bay.getChildFile ("Older.vst3"), c.platform);
        const auto newer = makeShell (bay.getChildFile ("Newer.vst3"), c.platform);

        const auto now = juce::Time::getCurrentTime();
        // Times are set only once both bundles are complete, because adding a folder inside a
        // bundle would renew its time. The older one is always 5 hours behind: in the first case
        // the ages are 5.2 and 0.2 hours, and the absent warning shows that only the chosen
        // bundle's age is judged.
        ASSERT_TRUE (older.setLastModificationTime (now - juce::RelativeTime::hours (c.newerAgeHours + 5.0)));
        ASSERT_TRUE (newer.setLastModificationTime (now - juce::RelativeTime::hours (c.newerAgeHours)));

        KMemoryLog log;
        EXPECT_EQ (findShellTemplate (c.pluginType, rootsAt (exe, c.platform), log), newer) << c.outputPath;
        EXPECT_TRUE (logHas (log, "Fresh VST3 capsule acquired"));
        EXPECT_EQ (logHas (log, "Heads up: launch capsule looks older than expected"), c.headsUp)
            << c.outputPath;
    }
}

// An empty output folder and one with only a stale bundle both give an empty File, and the log
// tells the two apart. Each search has its own log, so a line from the first cannot satisfy the
// second check.
TEST (PrebuiltShellSearch, StaleOrEmptyBuildOutput)
{
    const auto base = TestSupport::freshFolder ("prebuilt/emptybay");
    const auto exe = base.getChildFile ("build/bin");
    const auto bay = base.getChildFile ("build/Shell/KavrinoPlugin_artefacts/Release/VST3");
    bay.createDirectory();

    KMemoryLog emptyLog;
    EXPECT_EQ (findShellTemplate (0, rootsAt (exe), emptyLog), juce::File());
    EXPECT_TRUE (logHas (emptyLog, "Launch bay is present but empty"));

    const auto stale = makeShell (bay.getChildFile ("Kavrino.vst3"), BundlePlatform::Linux, false);
    KMemoryLog staleLog;
    EXPECT_EQ (findShellTemplate (0, rootsAt (exe), staleLog), juce::File());
    EXPECT_TRUE (logHas (staleLog, "Skipping stale VST3 capsule: " + stale.getFullPathName()));
}

// The message names the build target, which depends on platform and type: the FX shell is
// KavrinoFXPlugin2 on Windows. On macOS the text is about a missing Windows shell instead of a
// build step.
TEST (PrebuiltShellSearch, NoTemplateFailsWithThePlatformsMessage)
{
    struct Case
    {
        BundlePlatform platform;
        int pluginType;
        const char* message;
    };

    const Case cases[] = {
        { BundlePlatform::Linux, 0,
          "ERROR: Could not find freshly built VST3 for Instrument Plugin (KavrinoPlugin). Please build the "
          "Instrument Plugin (KavrinoPlugin) target first." },
        { BundlePlatform::Windows, 1,
          "ERROR: Could not find freshly built VST3 for FX Plugin (KavrinoFXPlugin2). Please build the FX "
          "Plugin "
          "(KavrinoFXPlugin2) target first." },
        { BundlePlatform::MacOS, 1,
          "ERROR: Windows FX Plugin (KavrinoFXPlugin2) shell is not installed in this macOS build." },
    };

    const auto base = TestSupport::freshFolder ("prebuilt/none");

    for (const auto& c : cases)
    {
        // The cases share one base folder and so one zip path. That works because each export must
        // fail without writing, and a zip left by one case would make the next fail its last
        // check.
        ShellExportFixture fixture (base);
        fixture.job.pluginType = c.pluginType;

        EXPECT_FALSE (exportWindowsVST3PluginLegacy (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                                     rootsAt (base.getChildFile ("bin"), c.platform)));
        EXPECT_TRUE (logHas (fixture.log, "Summoning legacy VST3 shell"));
        EXPECT_TRUE (logHas (fixture.log, c.message)) << fixture.log.getText();
        EXPECT_FALSE (fixture.zip.exists());
    }
}

// Follows a whole Windows export: shell files are copied under the new bundle name, the main
// module is renamed, and the generated files come after them.
TEST (PrebuiltShellExport, WindowsPackageRenamesTheModuleAndKeepsOtherFiles)
{
    const auto base = TestSupport::freshFolder ("prebuilt/windows");
    const auto exe = base.getChildFile ("bin");
    const auto shell = makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), BundlePlatform::Windows);
    writeSideFile (shell.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Name\": \"Kavrino\" }");
    // Neither moduleinfo.json of the shell is expected in the package, wherever it lies. The only
    // one there is the generated file in Resources, which would otherwise clash with the shell's
    // copy.
    writeSideFile (shell.getChildFile ("Contents/Helpers/moduleinfo.json"), "{}");
    // Has the module's extension but lies elsewhere, so it must keep its name; only the module in
    // x86_64-win becomes Glass Harp.vst3.
    writeSideFile (shell.getChildFile ("Contents/Resources/Extras/Helper.vst3"), "helper");
    writeSideFile (shell.getChildFile ("desktop.ini"), "ini");

    ShellExportFixture fixture (base);
    ASSERT_TRUE (exportWindowsVST3PluginLegacy (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                                rootsAt (exe, BundlePlatform::Windows)))
        << fixture.log.getText();

    EXPECT_TRUE (logHas (fixture.log, "Generated moduleinfo.json for: Glass Harp"));
    EXPECT_TRUE (logHas (fixture.log, "Exported VST3 successfully: " + fixture.zip.getFullPathName()));

    const juce::String b ("Glass Harp.vst3/");
    const auto names = zipEntryNames (fixture.zip);
    const juce::StringArray generated{
        b + "Contents/Resources/moduleinfo.json",     b + "Contents/Resources/PluginInfo.dat",
        b + "Contents/Resources/ExportMetadata.json", b + "Contents/Resources/PluginState.xml",
        b + "Contents/Resources/GUIState.xml",        b + "Contents/Resources/InstrumentState.xml",
        b + "Contents/Resources/Assets/knob.png",     b + "Contents/Resources/Samples/kick.wav",
        b + "Contents/Resources/Samples/kick_2.wav"
    };

    // The three shell files in any order, then the generated ones in the package's order.
    ASSERT_EQ (names.size(), 3 + generated.size()) << names.joinIntoString ("\n");
    // The size assertion above has to come first, since taking three names and then reading from
    // the fourth would run past the end of a shorter list. Sorting removes the folder order of the
    // file system from the comparison.
    juce::StringArray shellEntries (names.begin(), 3);
    shellEntries.sort (false);
    EXPECT_EQ (shellEntries,
               (juce::StringArray{ b + "Contents/Resources/Extras/Helper.vst3",
                                   b + "Contents/x86_64-win/Glass Harp.vst3", b + "desktop.ini" }));
    EXPECT_EQ (juce::StringArray (names.begin() + 3, generated.size()), generated);

    const auto metadata = zipEntryText (fixture.zip, b + "Contents/Resources/ExportMetadata.json");
    EXPECT_TRUE (metadata.contains ("\"pluginName\": \"Glass Harp\"")) << metadata;
    // Generated text must use plain "\n" endings on each platform, so a carriage return counts as
    // an error here and in moduleinfo.json.
    EXPECT_FALSE (metadata.containsChar ('\r'));
    EXPECT_FALSE (zipEntryText (fixture.zip, b + "Contents/Resources/moduleinfo.json").containsChar ('\r'));
    // The renamed entry must hold the second sample's bytes, and the packed state must refer to
    // the new name, or both zones would lead to the same kick.wav.
    EXPECT_EQ (zipEntryText (fixture.zip, b + "Contents/Resources/Samples/kick_2.wav"), "other kick bytes");
    EXPECT_TRUE (
        zipEntryText (fixture.zip, b + "Contents/Resources/PluginState.xml").contains ("kick_2.wav"));

    juce::ZipFile archive (fixture.zip);
    std::unique_ptr<juce::InputStream> info (
        archive.createStreamForEntry (archive.getIndexOfFileName (b + "Contents/Resources/PluginInfo.dat")));
    ASSERT_NE (info, nullptr);
    juce::MemoryBlock infoBytes;
    info->readIntoMemoryBlock (infoBytes);
    // The identity block has to arrive byte for byte, so it is compared as raw memory and not as
    // text.
    EXPECT_EQ (infoBytes, fixture.identity.block);

    EXPECT_TRUE (unzipAccepts (fixture.zip));
}

// Checks the renamed module and the Unix permissions stored in the zip, which decide whether the
// unpacked module is executable.
TEST (PrebuiltShellExport, LinuxPackageHasTheRenamedExecutableModule)
{
    const auto base = TestSupport::freshFolder ("prebuilt/linux");
    const auto exe = base.getChildFile ("bin");
    makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), BundlePlatform::Linux);

    ShellExportFixture fixture (base);
    ASSERT_TRUE (exportWindowsVST3PluginLegacy (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                                rootsAt (exe)))
        << fixture.log.getText();

    juce::ZipFile archive (fixture.zip);
    const auto module = archive.getIndexOfFileName ("Glass Harp.vst3/Contents/x86_64-linux/Glass Harp.so");
    // Stops here if the module is absent, because the index is used for getEntry next and a
    // negative one gives no entry to read.
    ASSERT_GE (module, 0) << zipEntryNames (fixture.zip).joinIntoString ("\n");
    // The upper 16 bits of the attributes hold the Unix mode. The comparison is exact: the module
    // has 0755 and the state file 0644, with no further bits such as a file type set.
    EXPECT_EQ (archive.getEntry (module)->externalFileAttributes >> 16, 0755u);
    EXPECT_EQ (
        archive.getEntry (archive.getIndexOfFileName ("Glass Harp.vst3/Contents/Resources/PluginState.xml"))
                ->externalFileAttributes >>
            16,
        0644u);
    // A negative index means that no entry has the name, so the module was renamed and not copied
    // twice.
    EXPECT_LT (archive.getIndexOfFileName ("Glass Harp.vst3/Contents/x86_64-linux/Kavrino.so"), 0);
    EXPECT_TRUE (unzipAccepts (fixture.zip));
    EXPECT_TRUE (noStagingLeft());
}

// Runs against bundles from the real build, which ties the search paths and the markers to what
// the build actually produces.
TEST (PrebuiltShellExport, TheRepositorysBuiltShellsAreFoundAndPackaged)
{
    const juce::File shellDir (KAVRINO_PREBUILT_SHELL_DIR);
    // Climbs four levels, so a path shaped like build/A/B/C/D gives build. The tests folder below
    // it then plays the program folder, and the search must find its way from there to the shells.
    const auto buildFolder =
        shellDir.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory();
    const auto exe = buildFolder.getChildFile ("tests");
    ASSERT_TRUE (exe.isDirectory());

    for (const int type : { 0, 1 })
    {
        KMemoryLog log;
        const auto found = findShellTemplate (type, rootsAt (exe), log);
        EXPECT_EQ (found, shellDir.getChildFile (getShellBundleName (type))) << log.getText();
        EXPECT_TRUE (isCurrentShellTemplate (found, BundlePlatform::Linux));
    }

    const auto base = TestSupport::freshFolder ("prebuilt/real");
    ShellExportFixture fixture (base);
    // Packs the FX shell, whose own name differs from the instrument's, yet the module must again
    // end up as Glass Harp.so.
    fixture.job.pluginType = 1;
    ASSERT_TRUE (exportWindowsVST3PluginLegacy (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                                rootsAt (exe)))
        << fixture.log.getText();
    EXPECT_TRUE (
        zipEntryNames (fixture.zip).contains ("Glass Harp.vst3/Contents/x86_64-linux/Glass Harp.so"));
    EXPECT_TRUE (unzipAccepts (fixture.zip));
}

// Both targets fail at the last step, after a shell was found and staged, so the test also shows
// that the staging folder is removed on failure.
TEST (PrebuiltShellExport, UnwritableTargetFailsAndLeavesItAlone)
{
    const auto base = TestSupport::freshFolder ("prebuilt/unwritable");
    const auto exe = base.getChildFile ("bin");
    makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), BundlePlatform::Linux);

    // A folder where the zip should go, with a file in it; and a target in a missing folder.
    const auto inTheWay = base.getChildFile ("taken.zip");
    writeSideFile (inTheWay.getChildFile ("keep.txt"), "keep me");
    const auto missingParent = base.getChildFile ("no/such/folder/package.zip");

    for (const auto& target : { inTheWay, missingParent })
    {
        // A new fixture for each target gives an empty log, so the failure line must come from
        // this export. The fixture's own zip path is not used here.
        ShellExportFixture fixture (base);
        EXPECT_FALSE (exportWindowsVST3PluginLegacy (fixture.job, target, fixture.identity, fixture.log,
                                                     rootsAt (exe)));
        EXPECT_TRUE (logHas (fixture.log, "Failed to write zip: " + target.getFullPathName()));
        EXPECT_FALSE (logHas (fixture.log, "Exported VST3 successfully"));
        EXPECT_TRUE (noStagingLeft());
    }

    // The folder in the way keeps its file, and the missing folders are not created as a side
    // effect of the failed export.
    EXPECT_EQ (inTheWay.getChildFile ("keep.txt").loadFileAsString(), "keep me");
    EXPECT_FALSE (missingParent.getParentDirectory().exists());
}

// A name with a path separator could place files outside the intended folder. The export must
// refuse it although a current shell is available, leaving no zip, no bundle beside it and no
// staging folder.
TEST (PrebuiltShellExport, UnusableNameIsRefusedBeforeWriting)
{
    const auto base = TestSupport::freshFolder ("prebuilt/refused");
    const auto exe = base.getChildFile ("bin");
    makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), BundlePlatform::Linux);

    ShellExportFixture fixture (base);
    fixture.job.pluginName = "../Escape";
    // Rebuilt for the new name, as the fixture made its identity from the old one. Job and
    // identity then agree, so the refusal is due to the name itself.
    fixture.identity = makePluginInfoFromUniqueId (fixture.job.pluginName, fixture.job.companyName, "GlHp");

    EXPECT_FALSE (exportWindowsVST3PluginLegacy (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                                 rootsAt (exe)));
    EXPECT_TRUE (logHas (fixture.log, "cannot be used as a file name")) << fixture.log.getText();
    EXPECT_FALSE (fixture.zip.exists());
    EXPECT_FALSE (base.getChildFile ("Escape.vst3").exists());
    EXPECT_TRUE (noStagingLeft());
}

// Checks the order in which the dispatcher tries its ways to export, read from the log lines.
TEST (PrebuiltShellExport, DispatcherFallsBackBetweenPaths)
{
    struct Case
    {
        BundlePlatform platform;
        bool installer;
        bool withShell;
        bool expected;
        juce::StringArray lines; // in this order
        juce::StringArray absent;
    };

    // A normal build with a shell packs it at once. An installer build on Windows tries the native
    // way first and uses the shell after that fails. On Linux without a shell the fast way, the
    // native way and the legacy shell all fail in turn. The macOS case never reports a native
    // attempt and ends with its own message.
    const Case cases[] = {
        { BundlePlatform::Linux,
          false,
          true,
          true,
          { "Packing Windows VST3 capsule", "Summoning legacy VST3 shell", "Exported VST3 successfully" },
          { "Fast VST3 shell unavailable", "Native Windows export failed" } },
        { BundlePlatform::Windows,
          true,
          true,
          true,
          { "Packing Windows VST3 capsule", "Native Windows export failed; trying legacy template shell",
            "Summoning legacy VST3 shell", "Exported VST3 successfully" },
          { "Fast VST3 shell unavailable" } },
        { BundlePlatform::Linux,
          false,
          false,
          false,
          { "Packing Windows VST3 capsule",
            "Fast VST3 shell unavailable; falling back to native Windows compile",
            "Native Windows export failed; trying legacy template shell" },
          { "Exported VST3 successfully" } },
        { BundlePlatform::MacOS,
          true,
          false,
          false,
          { "Packing Windows VST3 capsule", "Summoning legacy VST3 shell",
            "Windows VST3 export requires Kavrino running on Windows, or a bundled prebuilt Windows VST3 "
            "shell." },
          { "Native Windows export failed" } },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        // The counter is raised here, before any check, so the folder dispatch0 belongs to the
        // case that a failure message calls case 1.
        const auto base = TestSupport::freshFolder ("prebuilt/dispatch" + juce::String (n++));
        const auto exe = base.getChildFile ("bin");

        if (c.withShell)
            makeShell (exe.getChildFile ("Templates/Kavrino.vst3"), c.platform);

        ShellExportFixture fixture (base);
        fixture.job.installerBuild = c.installer;
        EXPECT_EQ (exportWindowsVST3Plugin (fixture.job, fixture.zip, fixture.identity, fixture.log,
                                            rootsAt (exe, c.platform)),
                   c.expected);

        const auto text = fixture.log.getText();
        int position = -1;

        for (const auto& line : c.lines)
        {
            // Searches only after the start of the previous match, which enforces the order of the
            // lines. A missing line gives -1 and fails the check, since position is never below
            // -1.
            const auto found = text.indexOf (position + 1, line);
            EXPECT_GT (found, position) << "case " << n << ": " << line << "\n" << text;
            // Keeps the last good position when a line was not found, so the remaining lines are
            // still checked from there and not from the start.
            position = juce::jmax (position, found);
        }

        for (const auto& line : c.absent)
            EXPECT_FALSE (text.contains (line)) << "case " << n << ": " << line;
    }
}

// Covers the three kinds of source: a folder, a single file and a path that does not exist.
TEST (PrebuiltShellZip, AddPathToZipCountsFiles)
{
    const auto base = TestSupport::freshFolder ("prebuilt/addpath");
    const auto folder = base.getChildFile ("bundle");
    writeSideFile (folder.getChildFile ("a.txt"), "a");
    writeSideFile (folder.getChildFile ("sub/b.txt"), "b");
    writeSideFile (folder.getChildFile ("sub/deeper/c.txt"), "c");
    const auto single = base.getChildFile ("single.txt");
    writeSideFile (single, "single");

    ZipPackageWriter writer;
    // Starts above zero to show that files are added to the caller's count. The folder with three
    // files takes it from 5 to 8, the single file to 9, and the missing path leaves it at 9.
    int counter = 5;
    // For a folder the given path is a prefix and subfolders are kept below it. The backslash must
    // come out as a forward slash, giving Publish/Plugin/a.txt.
    addPathToZip (writer, folder, "Publish\\Plugin", counter);
    EXPECT_EQ (counter, 8);
    // For a single file the given path is the whole entry name, so single.txt is stored as
    // readme.txt.
    addPathToZip (writer, single, "Publish/readme.txt", counter);
    EXPECT_EQ (counter, 9);
    addPathToZip (writer, base.getChildFile ("missing"), "Publish/missing", counter);
    EXPECT_EQ (counter, 9);

    const auto zip = base.getChildFile ("publish.zip");
    juce::String error;
    ASSERT_TRUE (writer.writeToFile (zip, error)) << error;

    auto names = zipEntryNames (zip);
    // Sorted because the test does not depend on the order in which a folder's files are added.
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray{ "Publish/Plugin/a.txt", "Publish/Plugin/sub/b.txt",
                                          "Publish/Plugin/sub/deeper/c.txt", "Publish/readme.txt" }));
    EXPECT_EQ (zipEntryText (zip, "Publish/Plugin/sub/deeper/c.txt"), "c");
}
