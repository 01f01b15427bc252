#include "ExportFixtureProject.h"
#include "TestPaths.h"

#include "../TestSupport.h"
#include "ShellTestHost.h"

#include <System/ProcessRunner.h>

#include <gtest/gtest.h>

// The export's native build, as a user's export runs it: a build project written beside the
// output folder over what the program's build staged beside the program (the template's thin
// sources, the compiled libraries, the CMake helpers), configured and built with the real CMake,
// Ninja and Debian's JUCE, then loaded in a VST3 host.

namespace
{
// Every character a name may hold that a build file could take for something else.
const juce::String nativePluginName = juce::CharPointer_UTF8 ("Ana's ${HOME} Piano \xc3\xa9");

struct NativeBuildResult
{
    juce::String error; // empty on success
    juce::File bundle;  // the built bundle in the project's artefacts
    juce::File projectFolder;
    juce::String secondBuildOutput;
    double configureSeconds = 0, buildSeconds = 0;
};

/** Writes the plug-in's build project (its CMakeLists.txt and the template's Source) into
    <outputFolder>/<name>_build, configures and builds it, then builds it once more. The project's
    Resources folder is the caller's. */
NativeBuildResult buildNativeProject (const juce::File& outputFolder, const juce::String& pluginName)
{
    NativeBuildResult result;
    const auto appFolder = juce::File (KAVRINO_PROGRAM).getParentDirectory();
    const auto cores = juce::jmax (1, juce::SystemStats::getNumCpus());

    ProcessRunner::RunOptions options;
    options.timeLimitMs = 20 * 60 * 1000;
    const auto run = ProcessRunner::run (
        { KAVRINO_PYTHON3, KAVRINO_NATIVE_EXPORT_SCRIPT, "--app-folder", appFolder.getFullPathName(),
          "--output", outputFolder.getFullPathName(), "--name", pluginName, "--jobs", juce::String (cores) },
        options);
    if (! run.started || run.exitCode != 0)
    {
        result.error = "the native build failed (" + juce::String (run.exitCode) + "):\n" + run.output;
        return result;
    }

    const auto summary = juce::JSON::parse (run.output.trimEnd().fromLastOccurrenceOf ("\n", false, false));
    result.bundle = juce::File (summary["bundle"].toString());
    result.projectFolder = juce::File (summary["project"].toString());
    result.secondBuildOutput = summary["secondBuildOutput"].toString();
    result.configureSeconds = summary["configureSeconds"];
    result.buildSeconds = summary["buildSeconds"];
    return result;
}

/** Copies the four state files and the assets folder into the built bundle's resources. */
void copyEmbeddedResourcesIntoBundle (const juce::File& resources, const juce::File& bundle)
{
    const auto target = bundle.getChildFile ("Contents/Resources");
    target.createDirectory();
    for (const auto* name :
         { "ExportMetadata.json", "PluginState.xml", "GUIState.xml", "InstrumentState.xml" })
        if (resources.getChildFile (name).existsAsFile())
            resources.getChildFile (name).copyFileTo (target.getChildFile (name));

    if (resources.getChildFile ("Assets").isDirectory())
    {
        target.getChildFile ("Assets").deleteRecursively();
        resources.getChildFile ("Assets").copyDirectoryTo (target.getChildFile ("Assets"));
    }
}

/** The inside of a JSON string with the quote, the back-slash and control characters escaped and
    every other character kept. */
juce::String jsonStringKeepingLetters (const juce::String& text)
{
    juce::String out;
    for (auto c : text)
    {
        if (c == '"' || c == '\\')
            out << '\\' << juce::String::charToString (c);
        else if (c < 32)
            out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            out << juce::String::charToString (c);
    }
    return out;
}

juce::MidiBuffer nativeBuildNote (int note, int samples)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), samples);
    return midi;
}
} // namespace

TEST (NativeExportBuild, BuildsTheFixtureAsAnInstrumentUnderItsOwnNameAndPlaysIt)
{
    // The fixture project's state, exported the prebuilt way, gives the state files.
    ExportFixture::Files files;
    const auto project = ExportFixture::createExportFixtureProject (files);
    ASSERT_TRUE (project.isValid());
    const auto prebuilt = ExportFixture::exportFixtureHeadlessly (project);
    ASSERT_TRUE (prebuilt.error.isEmpty()) << prebuilt.error;

    const auto outputFolder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Exports");
    ASSERT_TRUE (outputFolder.createDirectory());
    const auto built = buildNativeProject (outputFolder, nativePluginName);
    ASSERT_TRUE (built.error.isEmpty()) << built.error;
    ASSERT_TRUE (built.bundle.isDirectory()) << built.bundle.getFullPathName();
    EXPECT_EQ (built.bundle.getFileName(), nativePluginName + ".vst3");
    EXPECT_TRUE (
        built.bundle.getChildFile ("Contents/x86_64-linux/" + nativePluginName + ".so").existsAsFile());
    std::cout << "[ native  ] configure " << built.configureSeconds << " s, build " << built.buildSeconds
              << " s\n[ native  ] second build:\n"
              << built.secondBuildOutput << std::endl;

    // A second build of an unchanged project compiles nothing and links nothing.
    EXPECT_FALSE (built.secondBuildOutput.contains ("Building CXX")) << built.secondBuildOutput;
    EXPECT_FALSE (built.secondBuildOutput.contains ("Linking")) << built.secondBuildOutput;

    // The project's Resources as the native export writes them: the prebuilt export's state files,
    // and metadata naming the plug-in. The shell shows the names as the file's text, so letters
    // outside ASCII are written as UTF-8: a host would show an escape ("\u00e9"), as JUCE's JSON
    // writer and escapeJsonString write them, as it stands.
    const auto resources = built.projectFolder.getChildFile ("Resources");
    resources.deleteRecursively();
    ASSERT_TRUE (prebuilt.installedBundle.getChildFile ("Contents/Resources").copyDirectoryTo (resources));
    const auto metadata = "{\"pluginName\": \"" + jsonStringKeepingLetters (nativePluginName) +
                          "\", \"companyName\": \"" + jsonStringKeepingLetters (ExportFixture::companyName) +
                          "\", \"pluginType\": \"instrument\"}";
    ASSERT_TRUE (resources.getChildFile ("ExportMetadata.json").replaceWithText (metadata));
    copyEmbeddedResourcesIntoBundle (resources, built.bundle);

    ShellTestHost host;
    ASSERT_TRUE (host.loadBundle (built.bundle)) << host.getLastError();
    EXPECT_TRUE (host.getDescription().isInstrument);
    EXPECT_EQ (host.getDescription().name, nativePluginName);

    const auto info = host.readFactoryInfo();
    ASSERT_FALSE (info.classes.empty());
    EXPECT_EQ (info.classes.front().name, nativePluginName);
    EXPECT_EQ (info.classes.front().subCategories, "Instrument|Synth");

    // The export's class id follows its names as the prebuilt export's does; the bare shell keeps
    // its own.
    ShellTestHost prebuiltShell;
    ASSERT_FALSE (
        prebuiltShell
            .stage (nativePluginName, { ShellTestHost::SideFile::text ("ExportMetadata.json", metadata) })
            .getFullPathName()
            .isEmpty());
    ASSERT_TRUE (prebuiltShell.load()) << prebuiltShell.getLastError();
    const auto prebuiltInfo = prebuiltShell.readFactoryInfo();
    ASSERT_FALSE (prebuiltInfo.classes.empty());
    EXPECT_EQ (info.classes.front().classId, prebuiltInfo.classes.front().classId);
    prebuiltShell.unload();

    ShellTestHost bareShell;
    ASSERT_FALSE (bareShell.stage ("Kavrino").getFullPathName().isEmpty());
    ASSERT_TRUE (bareShell.load()) << bareShell.getLastError();
    const auto bareInfo = bareShell.readFactoryInfo();
    ASSERT_FALSE (bareInfo.classes.empty());
    EXPECT_NE (info.classes.front().classId, bareInfo.classes.front().classId);

    host.renderPastStartMute();
    const auto samples = (int) host.getSampleRate() / 2;
    const auto out = host.render (samples / host.getBlockSize() + 1,
                                  nativeBuildNote (ExportFixture::lowToneRoot, samples));
    ASSERT_GT (out.getNumChannels(), 0);
    EXPECT_GT (ShellTestHost::rmsOf (out, 0, 0, out.getNumSamples()), 0.01f);
}
