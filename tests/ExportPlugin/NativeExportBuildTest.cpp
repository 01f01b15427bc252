#include "ExportFixtureProject.h"
#include "TestPaths.h"

#include "../App/FakeAppDialogs.h"
#include "../PlaygroundHost/HostProcess.h"
#include "../PlaygroundHost/HostTraceLines.h"
#include "../TestSupport.h"
#include "ShellTestHost.h"

#include "App/MainComponent.h"
#include "Export/ExportManager.h"
#include "HostedPluginComponent.h"

#include <Parameters/SafeReaders.h>

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <map>

// The export's native build as a user meets it: the program's export command, "Build Installer",
// a generated build project over what the program's build staged beside the program, the real
// CMake, Ninja and Debian's JUCE; then the installed bundle loaded in a VST3 host and played.

namespace
{
// Every character a name may hold that a build file, a C string or a shell could take for
// something else. The one-line name field holds the line break as a space, as it does a typed one.
// The files and folders carry the name's stem, the backslash as "_".
const juce::String nativeProjectName =
    juce::CharPointer_UTF8 ("Ana's \\\"${HOME}\"; Piano\\ \xc3\xa9\nGrand");
const juce::String nativePluginName = juce::CharPointer_UTF8 ("Ana's \\\"${HOME}\"; Piano\\ \xc3\xa9 Grand");
const juce::String nativePluginStem = juce::CharPointer_UTF8 ("Ana's _\"${HOME}\"; Piano_ \xc3\xa9 Grand");
const juce::String nativeCompanyName = "Quen\"lark; Au\\dio";

/** Clicks the button as a user would and lets the window's answer arrive. */
void clickNativeExportButton (juce::Component& window, const juce::String& text)
{
    juce::Button* found = nullptr;
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        if (auto* button = dynamic_cast<juce::Button*> (&c);
            button != nullptr && button->getButtonText() == text)
            found = button;
        for (auto* child : c.getChildren())
            if (found == nullptr)
                search (*child);
    };
    search (window);
    ASSERT_NE (found, nullptr) << text;
    found->triggerClick();

    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

/** Closes the status window of an export that has ended with its second button, "Cancel". */
void closeStatusWindowWithCancel (ExportManager& manager)
{
    auto* status = manager.getStatusWindow();
    if (status == nullptr || ! status->isCurrentlyModal())
        return;

    if (manager.getState() != ExportManager::Succeeded)
    {
        clickNativeExportButton (*status, "Ok");
        return;
    }

    EXPECT_EQ (status->getSecondButton().getButtonText(), "Cancel");
    EXPECT_TRUE (status->getSecondButton().isEnabled());
    clickNativeExportButton (*status, "Cancel");
    EXPECT_FALSE (status->isCurrentlyModal());
    EXPECT_EQ (manager.getState(), ExportManager::Idle);
}

struct NativeExportRun
{
    std::vector<double> shownFractions;
    juce::String log;
    bool succeeded = false;
};

/** Runs the export command's "Build Installer" into the chosen folder and waits for its end,
    noting every fraction the status window shows. */
NativeExportRun runInstallerBuild (MainComponent& mc, const juce::File& chosen)
{
    NativeExportRun run;
    auto& manager = *mc.getExportManager();

    // The native build finds its tools and resources beside the program, as the installed
    // program does; no prebuilt shell is involved in an installer build.
    auto roots = ShellSearchRoots::forThisProcess();
    roots.nativeBuild.applicationFile = juce::File (KAVRINO_PROGRAM);
    roots.nativeBuild.applicationFolder = roots.nativeBuild.applicationFile.getParentDirectory();
    manager.setShellSearchRoots (roots);
    manager.setFolderChooser ([chosen] (const juce::String&, std::function<void (const juce::File&)> done)
                              { done (chosen); });

    mc.exportPlugin();
    if (manager.getSettingsWindow() == nullptr)
        return run;
    clickNativeExportButton (*manager.getSettingsWindow(), "Build Installer");

    TestSupport::pumpUntil (
        [&]
        {
            if (auto* status = manager.getStatusWindow())
                if (run.shownFractions.empty() || status->progress != run.shownFractions.back())
                    run.shownFractions.push_back (status->progress);

            const auto state = manager.getState();
            return (state == ExportManager::Succeeded || state == ExportManager::Failed) &&
                   manager.getExportLog().getText().contains ("Export process ended");
        },
        25 * 60 * 1000);

    run.log = manager.getExportLog().getText();
    run.succeeded = manager.getState() == ExportManager::Succeeded;
    closeStatusWindowWithCancel (manager);
    return run;
}

/** Runs the export command's "Test" under the given plug-in name and waits for its end. */
bool runTestBuild (MainComponent& mc, const juce::String& pluginName, juce::String& log)
{
    auto& manager = *mc.getExportManager();
    mc.exportPlugin();
    if (manager.getSettingsWindow() == nullptr || manager.getState() != ExportManager::Configuring)
        return false;

    manager.getSettingsWindow()->getTextEditor ("Plugin Name")->setText (pluginName);
    clickNativeExportButton (*manager.getSettingsWindow(), "Test");
    TestSupport::pumpUntil (
        [&]
        {
            const auto state = manager.getState();
            return (state == ExportManager::Succeeded || state == ExportManager::Failed) &&
                   manager.getExportLog().getText().contains ("Export process ended");
        },
        5 * 60 * 1000);

    log = manager.getExportLog().getText();
    const auto succeeded = manager.getState() == ExportManager::Succeeded;
    closeStatusWindowWithCancel (manager);
    return succeeded;
}

/** Every sample file the bundle's instrument maps, by the file name it looks for in Samples. */
juce::StringArray mappedSampleNames (const juce::File& bundle)
{
    juce::StringArray names;
    const auto xml = juce::parseXML (bundle.getChildFile ("Contents/Resources/InstrumentState.xml"));
    if (xml == nullptr)
        return names;

    std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& e)
    {
        if (e.hasTagName (IDs::SAMPLE.toString()) && e.getStringAttribute (IDs::sampleFilePath).isNotEmpty())
            names.addIfNotAlreadyThere (e.getStringAttribute (IDs::sampleFilePath)
                                            .replaceCharacter ('\\', '/')
                                            .fromLastOccurrenceOf ("/", false, false));
        for (auto* child : e.getChildIterator())
            collect (*child);
    };
    collect (*xml);
    return names;
}

/** A note through the plug-in as a host's audio callback would play it; the RMS of its first channel. */
float rmsOfANoteThrough (juce::AudioPluginInstance& plugin, int note)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (rate, block);
    plugin.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (
        juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), block);
    double sum = 0.0;
    int counted = 0;

    // The shell keeps its first 100 ms silent; the note starts after them and lasts half a second.
    const int muteBlocks = (int) std::ceil (rate * 0.1 / block);
    const int noteBlocks = (int) (rate / 2 / block);

    for (int i = 0; i < muteBlocks + noteBlocks; ++i)
    {
        juce::MidiBuffer midi;
        if (i == muteBlocks)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);

        if (i >= muteBlocks && buffer.getNumChannels() > 0)
        {
            for (int n = 0; n < block; ++n)
                sum += (double) buffer.getSample (0, n) * buffer.getSample (0, n);
            counted += block;
        }
    }

    plugin.releaseResources();
    return counted > 0 ? (float) std::sqrt (sum / counted) : 0.0f;
}

/** Loads the bundle as the program's host does and plays a note through it. */
float rmsInThePlaygroundHost (const juce::File& bundle, int note, juce::String& status)
{
    HostedPluginComponent component (bundle);
    status = component.getStatusText();
    auto* plugin = component.getPluginInstance();
    if (plugin == nullptr)
        return 0.0f;

    // The note goes through here, not through an audio device the machine may lack.
    component.getPlayer().setProcessor (nullptr);
    return rmsOfANoteThrough (*plugin, note);
}

/** The generated project's folder, as the build's diagnostics name it. */
juce::File projectFolderOf (const juce::String& log)
{
    const auto line = log.fromFirstOccurrenceOf ("  Generated project directory: ", false, false)
                          .upToFirstOccurrenceOf (" [exists=", false, false);
    return juce::File (line);
}

/** The modification times of the project's generated files. */
std::map<juce::String, juce::int64> generatedFileTimes (const juce::File& project)
{
    std::map<juce::String, juce::int64> times;
    times["CMakeLists.txt"] =
        project.getChildFile ("CMakeLists.txt").getLastModificationTime().toMilliseconds();
    for (const auto& file : project.getChildFile ("Source").findChildFiles (juce::File::findFiles, false))
        times["Source/" + file.getFileName()] = file.getLastModificationTime().toMilliseconds();
    return times;
}

juce::MidiBuffer nativeBuildNote (int note, int samples)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), samples);
    return midi;
}
} // namespace

TEST (NativeExportBuild, AnInstallerBuildCompilesThePluginUnderItsOwnNameAndItPlays)
{
    ExportFixture::Files files;
    auto project = ExportFixture::createExportFixtureProject (files);
    ASSERT_TRUE (project.isValid());
    project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, nativeProjectName, nullptr);
    project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::companyName, nativeCompanyName, nullptr);

    FakeAppDialogs dialogs;
    auto mc = std::make_unique<MainComponent> (project, nullptr, dialogs);
    const auto chosen =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Exports");
    ASSERT_TRUE (chosen.createDirectory());

    const auto first = runInstallerBuild (*mc, chosen);
    ASSERT_TRUE (first.succeeded) << first.log;
    // Compiled, not a fallback to the prebuilt shell.
    ASSERT_FALSE (first.log.contains ("Native Windows export failed")) << first.log;
    EXPECT_TRUE (first.log.contains ("<Export> [100%] Launch sequence complete. Plugin cleared for orbit."))
        << first.log;
    EXPECT_TRUE (first.log.contains (
        "<Export> Native export diagnostic: Generated CMake target: Anas_HOME_Piano__Grand"))
        << first.log;

    // The build project lies in the user's own cache, not in the shared temporary folder.
    const auto project1 = projectFolderOf (first.log);
    ASSERT_TRUE (project1.isDirectory()) << first.log;
    EXPECT_TRUE (project1.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                          .getChildFile (".cache/Kavrino/NativeBuild")))
        << project1.getFullPathName();

    // The status window's bar never goes back, and ends full.
    ASSERT_FALSE (first.shownFractions.empty());
    for (size_t i = 1; i < first.shownFractions.size(); ++i)
        EXPECT_GE (first.shownFractions[i], first.shownFractions[i - 1]) << i;
    EXPECT_EQ (first.shownFractions.back(), 1.0);
    std::cout << "[ native  ] " << first.shownFractions.size() << " fractions shown" << std::endl;

    // The installer's manifest and texts lie beside the export; the installers that cannot be
    // built here say so.
    const auto output = juce::File (mc->getExportManager()->getJob().outputFolder);
    EXPECT_EQ (output.getParentDirectory(), chosen);
    const auto base = juce::File::createLegalFileName (nativePluginName);
    EXPECT_EQ (output.getFileName(), nativePluginStem);
    EXPECT_TRUE (output.getChildFile (nativePluginStem + "_VST3.zip").existsAsFile());
    EXPECT_TRUE (output.getChildFile (nativePluginStem + "_Data/PluginData.rom").existsAsFile());
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                     .getChildFile ("Quen\"lark; Au_dio")
                     .getChildFile (nativePluginStem)
                     .getChildFile ("PluginData.rom")
                     .existsAsFile());
    EXPECT_TRUE (output.getChildFile (base + "-PluginInstaller.json").existsAsFile()) << first.log;
    EXPECT_TRUE (output.getChildFile (base + "-EULA.txt").existsAsFile());
    EXPECT_TRUE (output.getChildFile (base + "-Install-Notes.txt").existsAsFile());
    EXPECT_TRUE (first.log.contains (
        "Windows .exe installer must be built from Kavrino on Windows with Inno Setup 6 installed."))
        << first.log;

    // The installed bundle is the compiled one, under the plug-in's name as a file can carry it.
    const auto installed = juce::File (mc->getExportManager()->getJob().installedPluginPath);
    ASSERT_TRUE (installed.isDirectory()) << first.log;
    EXPECT_EQ (installed.getFileName(), nativePluginStem + ".vst3");
    EXPECT_TRUE (installed.getChildFile ("Contents/x86_64-linux/" + nativePluginStem + ".so").existsAsFile());
    EXPECT_EQ (SafeReaders::findChildFiles (installed.getParentDirectory(), juce::File::findDirectories,
                                            false, "*.vst3")
                   .size(),
               1)
        << "one installed copy";

    // A rerun reuses the build project and rewrites none of its sources.
    const auto before = generatedFileTimes (project1);
    const auto second = runInstallerBuild (*mc, chosen);
    ASSERT_TRUE (second.succeeded) << second.log;
    ASSERT_FALSE (second.log.contains ("Native Windows export failed")) << second.log;
    EXPECT_EQ (second.log.indexOf ("Export process initiated"),
               second.log.lastIndexOf ("Export process initiated"))
        << "a run of its own";
    EXPECT_TRUE (second.log.contains ("<Export> Native export diagnostic:   Build cache mode: reusing " +
                                      project1.getFullPathName()))
        << second.log;
    EXPECT_EQ (projectFolderOf (second.log), project1);
    EXPECT_EQ (generatedFileTimes (project1), before);

    // A Test build of the same project, under a name of its own, unpacked in another folder.
    const juce::String testName = nativePluginName + " Test";
    juce::String testLog;
    ASSERT_TRUE (runTestBuild (*mc, testName, testLog)) << testLog;
    const auto testStem = nativePluginStem + " Test";
    const auto testZip = ExportManager::getTestBuildFolder().getChildFile (testStem + "_VST3.zip");
    ASSERT_TRUE (testZip.existsAsFile()) << testLog;
    const auto elsewhere = TestSupport::freshFolder ("native-export/elsewhere");
    ASSERT_TRUE (juce::ZipFile (testZip).uncompressTo (elsewhere).wasOk());
    const auto unpacked = elsewhere.getChildFile (testStem + ".vst3");
    ASSERT_TRUE (unpacked.isDirectory());

    // Every folder the samples came from is moved away: the plug-ins play from their bundles.
    const auto moved = files.folder.getSiblingFile (files.folder.getFileName() + " moved");
    ASSERT_TRUE (files.folder.moveFileTo (moved));
    ASSERT_FALSE (files.lowTone.exists());
    ASSERT_FALSE (files.highTone.exists());

    for (const auto& bundle : { installed, unpacked })
    {
        SCOPED_TRACE (bundle.getFullPathName());
        const auto mapped = mappedSampleNames (bundle);
        EXPECT_GE (mapped.size(), 2);
        for (const auto& name : mapped)
            EXPECT_TRUE (
                bundle.getChildFile ("Contents/Resources/Samples").getChildFile (name).existsAsFile())
                << name;

        ShellTestHost host;
        ASSERT_TRUE (host.loadBundle (bundle)) << host.getLastError();
        EXPECT_TRUE (host.getDescription().isInstrument);
        EXPECT_EQ (host.getDescription().name, bundle == installed ? nativePluginName : testName);
        host.renderPastStartMute();
        const auto samples = (int) host.getSampleRate() / 2;
        const auto out = host.render (samples / host.getBlockSize() + 1,
                                      nativeBuildNote (ExportFixture::lowToneRoot, samples));
        ASSERT_GT (out.getNumChannels(), 0);
        EXPECT_GT (ShellTestHost::rmsOf (out, 0, 0, out.getNumSamples()), 0.01f);
        host.unload();

        juce::String status;
        EXPECT_GT (rmsInThePlaygroundHost (bundle, ExportFixture::lowToneRoot, status), 0.01f) << status;
    }

    ShellTestHost host;
    ASSERT_TRUE (host.loadBundle (installed)) << host.getLastError();
    EXPECT_EQ (host.getDescription().name, nativePluginName);
    const auto info = host.readFactoryInfo();
    ASSERT_FALSE (info.classes.empty());
    EXPECT_EQ (info.classes.front().name, nativePluginName);
    EXPECT_EQ (info.classes.front().vendor, nativeCompanyName);
    EXPECT_EQ (info.classes.front().subCategories, "Instrument|Synth");
    host.unload();

    ShellTestHost bareShell;
    ASSERT_FALSE (bareShell.stage ("Kavrino").getFullPathName().isEmpty());
    ASSERT_TRUE (bareShell.load()) << bareShell.getLastError();
    const auto bareInfo = bareShell.readFactoryInfo();
    ASSERT_FALSE (bareInfo.classes.empty());
    EXPECT_NE (info.classes.front().classId, bareInfo.classes.front().classId);
    bareShell.unload();

    // The program's own test host loads it as it loads the bare shell.
    {
        HostTraceLines::clear();
        const auto hostOutput = TestSupport::testHome().getChildFile ("host-output.txt");
        HostProcess hostProgram;
        ASSERT_TRUE (
            hostProgram.start ({ installed.getFullPathName() }, TestSupport::testHome(), hostOutput));
        const auto loaded = TestSupport::waitUntil (
            [&] { return HostTraceLines::texts().contains ("load complete") || ! hostProgram.isRunning(); },
            60000);
        EXPECT_TRUE (loaded);
        const auto trace = HostTraceLines::texts().joinIntoString ("\n");
        EXPECT_TRUE (trace.contains (HostTraceLines::loadedStatus)) << trace << "\n"
                                                                    << hostOutput.loadFileAsString();
        EXPECT_TRUE (trace.contains ("find types complete: 1")) << trace;
        EXPECT_EQ (hostProgram.interruptAndWait (20000), 0) << hostOutput.loadFileAsString();
    }
}
