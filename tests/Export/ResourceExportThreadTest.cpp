/*
 * Runs the resource export against real files and checks what it leaves on disk, in its log and in
 * the job. The fixture prepares a project with two samples and an ExportJob; a test changes the
 * job, runs the thread on it and then reads results back from that same job. A successful run
 * packs state, samples and screenshot into a data file, places it in the user data folder and the
 * output folder, and copies and installs a VST3 package if one was given. The remaining tests
 * cover failures, refused names and stop requests, where the job must not report an installed
 * plug-in or a finished run.
 */
#include "../TestSupport.h"
#include "SampleProjectFixtures.h"

#include "Export/PluginIdentity.h"
#include "Export/ResourceExportThread.h"
#include "Export/SamplePackEntry.h"
#include "Export/SamplePackReader.h"
#include "Export/SamplePathResolution.h"
#include <System/ZipPackageWriter.h>

#include <Parameters/ExpansionFolders.h>

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace ExportFixtures;
using namespace SamplePackEntry;

using TestSupport::readAll;

// Lies outside the fixture's own folder, so what an export installs here is kept apart by company
// and plug-in name alone.
juce::File userData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }

// .vst3 below the home folder is the per-user place where Linux hosts look for VST3 plug-ins.
juce::File installedBundle (const juce::String& name)
{
    return TestSupport::testHome().getChildFile (".vst3").getChildFile (name + ".vst3");
}

// Copies of what the thread and its log held at the end of a run, because both are local to
// runExport() and gone when it returns.
struct Outcome
{
    bool finished = false;
    double progress = 0.0;
    juce::String status, log;
};

// The job belongs to the fixture and outlives each thread that works on it, so a test can inspect
// the fields the export has changed. Path helpers read the job when called and therefore follow a
// name or folder set later in the test.
class ResourceExportTest : public ::testing::Test
{
public:
    // Also called directly by the failure test before each of its cases, so everything a case may
    // have changed has to be set afresh here.
    void SetUp() override
    {
        const auto testName =
            juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name())
                .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        folder = TestSupport::freshFolder ("ResourceExport/" + testName);
        job = ExportJob();
        // This setting is not part of the fixture and would outlast it; TearDown() clears it
        // again.
        setSampleSearchExecutableFolderForTesting (folder.getChildFile ("exe"));

        // The two files differ in every format argument, so one packed in place of the other would
        // fail the byte comparison.
        kick = writeWav (folder.getChildFile ("Samples/kick.wav"), 1, 44100.0, 400, 16, 1);
        snare = writeWav (folder.getChildFile ("Samples/snare.wav"), 2, 48000.0, 300, 24, 2);

        job.state =
            makeProject ({ { { "Kick", kick.getFullPathName() }, { "Snare", snare.getFullPathName() } } });
        job.outputFolder = folder.getChildFile ("Out").getFullPathName();
        // The first 20 characters still differ between the tests of this fixture, which keeps
        // their installations apart: the first test here becomes RxTestBuildPacksPlaces.
        job.pluginName = "Rx" + testName.substring (0, 20);
        job.companyName = "Northfold";
        job.uniqueCode = "Rxab";
    }

    void TearDown() override { setSampleSearchExecutableFolderForTesting ({}); }

    juce::File output() const { return juce::File (job.outputFolder); }
    // Uses the names exactly as the job has them. Tests with an empty company or a backslash in a
    // name expect another path and build it themselves.
    juce::File localData() const
    {
        return userData().getChildFile (job.companyName).getChildFile (job.pluginName);
    }
    juce::File portableData() const
    {
        return output().getChildFile (job.pluginName + "_Data/PluginData.rom");
    }
    juce::File outputZip() const { return output().getChildFile (job.pluginName + "_VST3.zip"); }

    /** A VST3 package as the build leaves it: a small bundle with the plug-in's identity. */
    void givePackage()
    {
        // Entry names are taken relative to this folder, so each one in the zip starts with the
        // bundle itself, as in "Name.vst3/Contents/Resources/PluginInfo.dat".
        const auto root = folder.getChildFile ("Package");
        const auto bundle = root.getChildFile (job.pluginName + ".vst3");
        const auto info = makePluginInfoFromUniqueId (job.pluginName, job.companyName, job.uniqueCode);
        const auto infoFile = bundle.getChildFile ("Contents/Resources/PluginInfo.dat");
        infoFile.getParentDirectory().createDirectory();
        // A failing ASSERT leaves this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE (infoFile.replaceWithData (info.block.getData(), info.block.getSize()));
        const auto module = bundle.getChildFile ("Contents/x86_64-linux/" + job.pluginName + ".so");
        module.getParentDirectory().createDirectory();
        ASSERT_TRUE (module.replaceWithText ("module of " + job.pluginName));

        ZipPackageWriter zip;

        for (const auto& file : bundle.findChildFiles (juce::File::findFiles, true, "*"))
            zip.addFile (file, 6, file.getRelativePathFrom (root).replaceCharacter ('\\', '/'));

        // The export takes its package from these two job fields, even though the bundle made here
        // holds a Linux module.
        job.buildWindows = true;
        job.windowsZipFile = std::make_unique<juce::TemporaryFile> (".zip");
        juce::String error;
        ASSERT_TRUE (zip.writeToFile (job.windowsZipFile->getFile(), error)) << error;
        // Read now because a successful export releases the temporary package, after which there
        // would be nothing to compare with.
        packageBytes = TestSupport::fileBytes (job.windowsZipFile->getFile());
    }

    // One whole run on its own thread. The checks before the start pin down the idle state: not
    // finished and no status text.
    Outcome runExport()
    {
        // Declared before the thread so that it is destroyed after it; the thread writes to this
        // log.
        KMemoryLog exportLog;
        ExportManager::ResourceExportThread thread (exportLog, job);
        EXPECT_EQ (thread.getThreadName(), "ResourceExportThread");
        EXPECT_FALSE (thread.isFinished());
        EXPECT_EQ (thread.getStatusText(), "");

        thread.startThread();
        // The results below are read once the thread has ended, so they cannot change in between.
        // 30 seconds is a limit for a run that hangs.
        EXPECT_TRUE (thread.waitForThreadToExit (30000));
        return { thread.isFinished(), thread.getProgress(), thread.getStatusText(), exportLog.getText() };
    }

    // The samples live below folder, and their full paths are also the keys by which they are
    // found in a data file.
    juce::File folder, kick, snare;
    ExportJob job;
    std::string packageBytes;
};

/** The data file holds the state and exactly the given samples; the screenshot when asked. */
void expectDataFile (const juce::File& pack, const juce::ValueTree& state,
                     const juce::Array<juce::File>& samples, const juce::Array<juce::File>& absentSamples,
                     bool screenshot)
{
    // Names the data file in each failure, since one test may check both the installed and the
    // portable copy.
    SCOPED_TRACE (pack.getFullPathName().toStdString());
    SamplePackReader reader (pack);
    // The entries are looked up through the index, so without it the remaining checks would mean
    // nothing.
    ASSERT_TRUE (reader.buildIndex());

    EXPECT_TRUE (reader.readState().isEquivalentTo (state));

    // An audio entry is found by an id made from the sample's full path, and its bytes must equal
    // the whole source file.
    for (const auto& sample : samples)
        EXPECT_EQ (readAll (reader.openEntry (audioKind, pathId (sample.getFullPathName()))),
                   TestSupport::fileBytes (sample));

    for (const auto& sample : absentSamples)
        EXPECT_EQ (reader.openEntry (audioKind, pathId (sample.getFullPathName())), nullptr);

    auto image = reader.openEntry (imageKind, screenshotId);
    // Checks both directions: a screenshot that was asked for must be there, and one that was not
    // must be missing.
    ASSERT_EQ (image != nullptr, screenshot);

    if (image != nullptr)
    {
        const auto decoded = juce::ImageFileFormat::loadFrom (*image);
        // 6 by 4 is the size of the image the tests put into the job.
        EXPECT_EQ (decoded.getWidth(), 6);
        EXPECT_EQ (decoded.getHeight(), 4);
    }
}
} // namespace

//==============================================================================
TEST_F (ResourceExportTest, TestBuildPacksPlacesAndInstallsEverything)
{
    givePackage();
    job.screenshot = juce::Image (juce::Image::ARGB, 6, 4, true);
    // Copies of a juce::ValueTree share their data, so a real copy is needed to notice a state
    // that the export changed while packing it.
    const auto expectedState = job.state.createCopy();

    const auto outcome = runExport();

    EXPECT_TRUE (outcome.finished);
    EXPECT_EQ (outcome.status, "Test build complete!");
    EXPECT_EQ (outcome.progress, 1.0);

    const auto local = localData().getChildFile ("PluginData.rom");
    expectDataFile (local, expectedState, { kick, snare }, {}, true);
    // Both places must hold the same bytes, so the content check of the local file covers the
    // portable one too.
    EXPECT_EQ (TestSupport::fileBytes (portableData()), TestSupport::fileBytes (local));
    EXPECT_TRUE (output().getChildFile (job.pluginName + "-SampleExportManifest.json").existsAsFile());

    EXPECT_EQ (TestSupport::fileBytes (outputZip()), packageBytes);
    const auto bundle = installedBundle (job.pluginName);
    EXPECT_EQ (job.installedPluginPath, bundle.getFullPathName());
    // The text written by givePackage() proves that the bundle was unpacked from this very
    // package.
    EXPECT_EQ (bundle.getChildFile ("Contents/x86_64-linux/" + job.pluginName + ".so").loadFileAsString(),
               "module of " + job.pluginName);

    // The build's package and the temporary data file are gone.
    EXPECT_EQ (job.windowsZipFile, nullptr);
    EXPECT_EQ (job.resourceTempFile, nullptr);

    // The plain literals are wrapped in juce::String because the elements of such a list must
    // share one type. With the prefix and the line break added, each entry has to match a complete
    // log line.
    for (const auto& line :
         { juce::String ("Starting export..."),
           "Plugin data installed for local testing: " + local.getFullPathName(),
           "Portable data bundle created: " + portableData().getParentDirectory().getFullPathName(),
           "VST3 package created: " + outputZip().getFullPathName(),
           "VST3 auto-installed to DAW folder: " + bundle.getFullPathName(),
           juce::String ("=== INSTALLER BUILD SUCCESSFUL ==="),
           "Plugin data installed to: " + localData().getFullPathName(),
           "  VST3: " + outputZip().getFullPathName(), juce::String ("INSTALLATION:") })
        EXPECT_TRUE (outcome.log.contains ("<Export> " + line + "\n")) << line;

    // Neither a .clap file nor an Installers folder lies in the output folder, so the summary must
    // not mention them. OlderFilesInTheDestinationsAreReplaced checks the opposite.
    EXPECT_FALSE (outcome.log.contains ("CLAP:"));
    EXPECT_FALSE (outcome.log.contains ("Customer installers:"));
    EXPECT_FALSE (outcome.log.contains ("Warning: "));
    EXPECT_FALSE (outcome.log.contains ("macOS:"));
}

TEST_F (ResourceExportTest, ContentFollowsTypeScreenshotCompanyAndTargets)
{
    struct Case
    {
        const char* label;
        // 1 is the effect, which is exported without samples; the other values used below pack
        // them.
        int pluginType;
        bool screenshot;
        const char* company;
        // Sets buildWindows while the job has no package to copy.
        bool windowsTargetWithoutPackage;
    };

    const Case cases[] = {
        { "effect", 1, true, "Northfold", false },
        { "no screenshot", 0, false, "Northfold", false },
        { "empty company", 3, false, "", false },
        { "macOS-only export", 2, true, "Northfold", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto caseName = juce::String (c.label).removeCharacters (" -");
        // Each case gets its own name and output folder, so files from the case before cannot
        // satisfy its checks: "no screenshot" gives RxCasenoscreenshot.
        job.pluginName = "RxCase" + caseName;
        job.outputFolder = folder.getChildFile ("Out" + caseName).getFullPathName();
        job.pluginType = c.pluginType;
        job.companyName = c.company;
        // The job is shared by all cases, so whatever an earlier one may have set is cleared
        // first.
        job.screenshot.reset();
        job.buildWindows = c.windowsTargetWithoutPackage;
        job.windowsZipFile.reset();
        job.installedPluginPath.clear();

        if (c.screenshot)
            job.screenshot = juce::Image (juce::Image::RGB, 6, 4, true);

        // A package from an earlier export stays, and only then does the summary name one.
        if (c.windowsTargetWithoutPackage)
        {
            output().createDirectory();
            ASSERT_TRUE (outputZip().replaceWithText ("older package"));
        }

        const auto expectedState = job.state.createCopy();
        const auto outcome = runExport();
        EXPECT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.status, "Test build complete!");

        const auto effect = c.pluginType == 1;
        // With an empty company the data lies directly in the plug-in's folder, without a level
        // for the company.
        const auto local =
            (juce::String (c.company).isEmpty() ? userData().getChildFile (job.pluginName) : localData())
                .getChildFile ("PluginData.rom");
        const juce::Array<juce::File> samples{ kick, snare };
        expectDataFile (local, expectedState, effect ? juce::Array<juce::File>() : samples,
                        effect ? samples : juce::Array<juce::File>(), c.screenshot);
        expectDataFile (portableData(), expectedState, effect ? juce::Array<juce::File>() : samples,
                        effect ? samples : juce::Array<juce::File>(), c.screenshot);

        // The manifest lists samples, so an effect gets none.
        EXPECT_EQ (output().getChildFile (job.pluginName + "-SampleExportManifest.json").existsAsFile(),
                   ! effect);
        EXPECT_EQ (outcome.log.contains ("FX Plugin export - skipping samples"), effect);

        // loadFileAsString() gives an empty string for a missing file, so the other cases expect
        // no zip at all.
        EXPECT_EQ (outputZip().loadFileAsString(), c.windowsTargetWithoutPackage ? "older package" : "");
        // An older zip is neither installed nor reported as created; the summary merely names it.
        EXPECT_FALSE (installedBundle (job.pluginName).exists());
        EXPECT_EQ (job.installedPluginPath, "");
        EXPECT_EQ (outcome.log.contains ("<Export>   VST3: " + outputZip().getFullPathName() + "\n"),
                   c.windowsTargetWithoutPackage);
        EXPECT_FALSE (outcome.log.contains ("VST3 package created"));
    }
}

TEST_F (ResourceExportTest, OlderFilesInTheDestinationsAreReplaced)
{
    givePackage();
    // If new content were written over the start of the old file, shorter content would leave some
    // of these characters at the end.
    const std::string old (5000, 'x');

    for (const auto& file : { localData().getChildFile ("PluginData.rom"), portableData(), outputZip() })
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (old.data(), old.size()));
    }

    // Other outputs lying in the folder are named by the summary.
    ASSERT_TRUE (output().getChildFile (job.pluginName + ".clap").replaceWithText ("clap"));
    ASSERT_TRUE (output().getChildFile ("Installers").createDirectory().wasOk());

    const auto expectedState = job.state.createCopy();
    const auto outcome = runExport();
    EXPECT_TRUE (outcome.finished);
    EXPECT_TRUE (outcome.log.contains (
        "<Export>   CLAP: " + output().getChildFile (job.pluginName + ".clap").getFullPathName() + "\n"));
    EXPECT_TRUE (outcome.log.contains (
        "<Export>   Customer installers: " + output().getChildFile ("Installers").getFullPathName() + "\n"));

    expectDataFile (portableData(), expectedState, { kick, snare }, {}, false);
    EXPECT_EQ (TestSupport::fileBytes (localData().getChildFile ("PluginData.rom")),
               TestSupport::fileBytes (portableData()));
    EXPECT_EQ (TestSupport::fileBytes (outputZip()), packageBytes);

    // A second export of the same plug-in replaces its own earlier installation.
    givePackage();
    // The bundle from the first run is still in place, so this run has to install over it.
    EXPECT_TRUE (runExport().finished);
    EXPECT_EQ (job.installedPluginPath, installedBundle (job.pluginName).getFullPathName());
}

TEST_F (ResourceExportTest, FailuresEndTheRunWithTheirMessage)
{
    struct Case
    {
        const char* label;
        // Takes the fixture as an argument and runs after SetUp(), so the paths it builds belong
        // to the current case.
        std::function<void (ResourceExportTest&)> arrange;
        // Evaluated after the run, because some messages contain a path that depends on the job as
        // arranged.
        std::function<juce::String (ResourceExportTest&)> expectedStatus;
        juce::String expectedLogStart;
    };

    // The package case has to stay last: the check behind the loop reads the output folder that
    // the final case leaves.
    const Case cases[] = {
        { "missing sample",
          [] (ResourceExportTest& t)
          {
              // One sample exists and one does not, so a single missing file must be enough to
              // fail the export.
              t.job.state = makeProject (
                  { { { "Kick", t.kick.getFullPathName() },
                      { "Ghost Pad", t.folder.getChildFile ("Samples/ghost.wav").getFullPathName() } } });
          },
          [] (ResourceExportTest& t)
          {
              return "ERROR: MISSING SAMPLE: Ghost Pad\n(Path: " +
                     t.folder.getChildFile ("Samples/ghost.wav").getFullPathName() + ")";
          },
          "Failed to add samples to monolith: ERROR: MISSING SAMPLE: Ghost Pad" },
        { "output folder below a file",
          [] (ResourceExportTest& t)
          {
              // No folder can be created below a regular file, whatever the user's rights, so this
              // case also works for root.
              const auto blocker = t.folder.getChildFile ("NotAFolder");
              blocker.replaceWithText ("x");
              t.job.outputFolder = blocker.getChildFile ("Out").getFullPathName();
          },
          [] (ResourceExportTest&) { return juce::String ("Failed to create output directory"); },
          "Failed to create output directory: " },
        { "relative output folder", [] (ResourceExportTest& t) { t.job.outputFolder = "relative/Out"; },
          [] (ResourceExportTest&) { return juce::String ("Failed to create output directory"); },
          "Failed to create output directory: " },
        { "portable data folder blocked by a file",
          [] (ResourceExportTest& t)
          {
              // With a valid package in the job, the later check for an installed bundle shows
              // that the run stopped before installing.
              t.givePackage();
              const auto blocker = t.portableData().getParentDirectory();
              blocker.getParentDirectory().createDirectory();
              blocker.replaceWithText ("x");
          },
          [] (ResourceExportTest& t)
          { return "Cannot create folder " + t.portableData().getParentDirectory().getFullPathName(); },
          "ERROR: Cannot create folder " },
        { "package missing",
          [] (ResourceExportTest& t)
          {
              t.output().createDirectory();
              t.outputZip().replaceWithText ("older package");
              t.job.buildWindows = true;
              // A TemporaryFile picks a path without creating the file, so the copy has no source.
              // The older zip must survive the failed attempt.
              t.job.windowsZipFile = std::make_unique<juce::TemporaryFile> (".zip");
          },
          [] (ResourceExportTest&)
          {
              return juce::String ("Failed to copy VST3 zip to output. Check folder permissions or choose a "
                                   "different destination.");
          },
          "ERROR: Failed to copy VST3 zip to output. Check folder permissions or choose a different "
          "destination. Path: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SetUp();
        // Has to come before arrange, which uses the name to work out paths such as the portable
        // data folder.
        job.pluginName = "RxFail" + juce::String (c.label).removeCharacters (" -");
        c.arrange (*this);

        const auto outcome = runExport();
        EXPECT_FALSE (outcome.finished);
        EXPECT_TRUE (outcome.status.startsWith (c.expectedStatus (*this))) << outcome.status;
        EXPECT_TRUE (outcome.log.contains ("<Export> " + c.expectedLogStart)) << outcome.log;
        EXPECT_FALSE (outcome.log.contains ("=== INSTALLER BUILD SUCCESSFUL ==="));
        EXPECT_EQ (job.installedPluginPath, "");
        EXPECT_FALSE (installedBundle (job.pluginName).exists());
    }

    // The older package was left as it was.
    EXPECT_EQ (outputZip().loadFileAsString(), "older package");
}

TEST_F (ResourceExportTest, UnwritableOutputParentFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the owner's permissions do not hold back root";

    const auto parent = folder.getChildFile ("Locked");
    parent.createDirectory();
    // 0500 lets the owner list and enter the folder but create nothing in it.
    ASSERT_EQ (chmod (parent.getFullPathName().toRawUTF8(), 0500), 0);
    job.outputFolder = parent.getChildFile ("Out").getFullPathName();

    const auto outcome = runExport();
    // Write permission is given back before the checks so that the folder can be cleared again
    // later.
    chmod (parent.getFullPathName().toRawUTF8(), 0755);

    EXPECT_FALSE (outcome.finished);
    EXPECT_EQ (outcome.status, "Failed to create output directory");
    EXPECT_TRUE (outcome.log.contains ("Failed to create output directory: ")) << outcome.log;
}

TEST_F (ResourceExportTest, NamesThatWouldLeaveTheirFolderAreRefusedBeforeWriting)
{
    struct Case
    {
        const char* name;
        const char* company;
    };

    // The first three rows have a bad plug-in name, the last two a good one with a bad company,
    // which decides the wording expected below.
    const Case cases[] = { { "../x", "Northfold" },
                           { "a/b", "Northfold" },
                           { "", "Northfold" },
                           { "Fine", "../Elsewhere" },
                           { "Fine", "a/b" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.company);
        // The package is built under valid names first; with "../x" the helper itself would write
        // outside its folder.
        job.pluginName = "RxNames";
        job.companyName = "Northfold";
        givePackage();
        job.pluginName = c.name;
        job.companyName = c.company;

        const auto outcome = runExport();
        EXPECT_FALSE (outcome.finished);
        EXPECT_TRUE (outcome.status.startsWith ("Invalid ")) << outcome.status;
        EXPECT_TRUE (outcome.status.contains (
            juce::String (c.name).isEmpty() || ! isPlainPathName (c.name) ? "plugin name" : "company name"))
            << outcome.status;

        // The names have to be refused before the output folder is created, not just before the
        // data is placed.
        EXPECT_FALSE (output().exists());
        EXPECT_FALSE (userData()
                          .getChildFile (c.company)
                          .getChildFile (c.name)
                          .getChildFile ("PluginData.rom")
                          .exists());
        EXPECT_EQ (job.resourceTempFile, nullptr);
    }
}

TEST_F (ResourceExportTest, ABackslashInTheNamesIsAnUnderscoreInEveryFileAndFolder)
{
    // The build's package already carries the stem.
    job.pluginName = "Rx_Back";
    givePackage();
    // On Linux a backslash is an ordinary character in a file name, so without the replacement it
    // would end up in the names on disk.
    job.pluginName = "Rx\\Back";
    job.companyName = "North\\fold";

    const auto outcome = runExport();
    ASSERT_TRUE (outcome.finished) << outcome.log;

    // The paths are spelled out because the fixture's helpers would put the backslash back in.
    EXPECT_TRUE (userData().getChildFile ("North_fold/Rx_Back/PluginData.rom").existsAsFile());
    EXPECT_TRUE (output().getChildFile ("Rx_Back_Data/PluginData.rom").existsAsFile());
    EXPECT_TRUE (output().getChildFile ("Rx_Back-SampleExportManifest.json").existsAsFile());
    EXPECT_EQ (TestSupport::fileBytes (output().getChildFile ("Rx_Back_VST3.zip")), packageBytes);
    EXPECT_EQ (job.installedPluginPath, installedBundle ("Rx_Back").getFullPathName());

    for (const auto& item : output().findChildFiles (juce::File::findFilesAndDirectories, true))
        EXPECT_FALSE (item.getFileName().containsChar ('\\')) << item.getFullPathName();
}

TEST_F (ResourceExportTest, StopRequestEndsTheRunWithoutFinishing)
{
    // A data file left by an earlier run is removed with the cancelled one.
    job.resourceTempFile = std::make_unique<juce::TemporaryFile>();
    const auto staleData = job.resourceTempFile->getFile();
    ASSERT_TRUE (staleData.replaceWithText ("stale"));

    KMemoryLog exportLog;
    ExportManager::ResourceExportThread thread (exportLog, job);
    // The request is set before run() is called directly on the test's own thread, so the export
    // meets it at its first check and no timing is involved.
    thread.signalThreadShouldExit();
    thread.run();

    EXPECT_FALSE (thread.isFinished());
    EXPECT_EQ (thread.getStatusText(), "Export cancelled");
    EXPECT_TRUE (exportLog.getText().contains ("<Export> Export cancelled\n"));
    EXPECT_EQ (job.resourceTempFile, nullptr);
    EXPECT_FALSE (staleData.exists());
    // Even the output folder must not have been created.
    EXPECT_FALSE (output().exists());
}

TEST_F (ResourceExportTest, StopWhilePackingRemovesTheDataFileAndWritesNothingFurther)
{
    std::vector<SampleSpec> samples;

    // Forty files make packing last long enough for the stop to arrive in the middle of it.
    for (int i = 0; i < 40; ++i)
    {
        const auto file =
            writeWav (folder.getChildFile ("Many/s" + juce::String (i) + ".wav"), 2, 48000.0, 48000, 24, i);
        samples.push_back ({ "S" + juce::String (i), file.getFullPathName() });
    }

    job.state = makeProject ({ samples });

    KMemoryLog exportLog;
    ExportManager::ResourceExportThread thread (exportLog, job);
    thread.startThread();

    // Asked to stop as soon as the data file is being written, as a cancel would.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // Ends when the log names the data file, when the thread has already stopped, or after 10
    // seconds, so a run that fails early cannot hang the test.
    while (! exportLog.getText().contains ("Temp monolith path: ") && thread.isThreadRunning() &&
           juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::yield();

    thread.signalThreadShouldExit();
    ASSERT_TRUE (thread.waitForThreadToExit (30000));

    // A fast machine may complete the export before the request is seen, which leaves nothing to
    // check.
    if (thread.isFinished())
        GTEST_SKIP() << "the run ended before the stop arrived";

    const auto text = exportLog.getText();
    // The path is taken from the log because the job has already let go of its temporary file.
    const auto tempPath = text.fromFirstOccurrenceOf ("Temp monolith path: ", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false);

    EXPECT_EQ (thread.getStatusText(), "Export cancelled");
    EXPECT_TRUE (text.contains ("<Export> Export cancelled\n"));
    EXPECT_EQ (job.resourceTempFile, nullptr);
    // Without a real path in the log, the check that the file is gone would pass for no reason.
    ASSERT_TRUE (juce::File::isAbsolutePath (tempPath)) << text;
    EXPECT_FALSE (juce::File (tempPath).exists());
    // The stop must take effect before the portable copy is placed in the output folder.
    EXPECT_FALSE (portableData().exists());
    EXPECT_FALSE (text.contains ("=== INSTALLER BUILD SUCCESSFUL ==="));
}
