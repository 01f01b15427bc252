#include "ExportFixtureProject.h"
#include "ExportParity.h"
#include "TestPaths.h"

#include "../TestSupport.h"
#include "ShellTestHost.h"

#include "Export/ModuleInfoJson.h"
#include "Export/SamplePackEntry.h"
#include "Export/SamplePackReader.h"
#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>

using namespace ExportFixture;
using namespace SamplePackEntry;

namespace
{
// The knob is found in the window's pixels as the screen holds them: no other window may cover it.
[[maybe_unused]] const bool filmstripOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("ExportedFixture.EditorBuildsTheStaticImageAndShowsTheFilmstripKnob");

constexpr double hostRate = 44100.0;
constexpr int hostBlock = 512;

using TestSupport::textAfter;

juce::ValueTree readTree (const juce::File& file)
{
    if (auto xml = juce::parseXML (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

/** The file name at the end of a stored path, whichever separator it uses. */
juce::String storedFileName (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

void collectSamplePaths (const juce::ValueTree& node, juce::StringArray& paths)
{
    if (node.hasType ("SAMPLE"))
        paths.add (node.getProperty ("sampleFilePath").toString());

    for (const auto& child : node)
        collectSamplePaths (child, paths);
}

juce::ValueTree findFirstOfType (const juce::ValueTree& node, const juce::Identifier& type)
{
    if (node.hasType (type))
        return node;

    for (const auto& child : node)
        if (auto found = findFirstOfType (child, type); found.isValid())
            return found;

    return {};
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

bool sameBytes (const juce::File& a, const juce::File& b)
{
    return a.existsAsFile() && b.existsAsFile() && TestSupport::fileBytes (a) == TestSupport::fileBytes (b);
}

juce::MidiBuffer noteFor (int note, int samples)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), samples);
    return midi;
}

// The host's state of an instance whose user turned the gain knob to the given position.
juce::MemoryBlock stateWithGainKnobAt (double position)
{
    juce::ValueTree control ("Control");
    control.setProperty ("id", gainLinkId, nullptr);
    control.setProperty ("value", position, nullptr);

    juce::ValueTree controls ("KavrinoControlValues");
    controls.appendChild (control, nullptr);

    return ExportParity::hostStateSelecting (0, controls);
}
} // namespace

//==============================================================================
class ExportedFixture : public testing::Test
{
protected:
    // One export per test process: JUCE keeps a loaded module by its path for the whole process.
    static void SetUpTestSuite()
    {
        project = createExportFixtureProject (files);
        if (project.isValid())
            exported = exportFixtureHeadlessly (project);
        else
            exported.error = "the fixture's files could not be written";
    }

    static void TearDownTestSuite() { project = {}; }

    void SetUp() override
    {
        ASSERT_TRUE (exported.error.isEmpty()) << exported.error;
        ASSERT_TRUE (exported.installedBundle.isDirectory());
    }

    juce::File resources() const { return exported.installedBundle.getChildFile ("Contents/Resources"); }

    /** Loads the installed bundle and renders past its silent start. */
    testing::AssertionResult start (ShellTestHost& host)
    {
        if (! host.loadBundle (exported.installedBundle, hostRate, hostBlock))
            return testing::AssertionFailure() << host.getLastError();

        host.renderPastStartMute();
        return testing::AssertionSuccess();
    }

    static inline Files files;
    static inline juce::ValueTree project;
    static inline ExportResult exported;
};

TEST_F (ExportedFixture, IsInstalledInTheUserVst3FolderWithTheModuleUnderItsName)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (".vst3")
                              .getChildFile (juce::String (pluginName) + ".vst3");
    EXPECT_EQ (exported.installedBundle, expected);
    EXPECT_TRUE (
        expected.getChildFile ("Contents/x86_64-linux/" + juce::String (pluginName) + ".so").existsAsFile());
    EXPECT_FALSE (expected.getChildFile ("Contents/x86_64-linux/Kavrino.so").exists());
}

// Both samples are named tone.wav in folders of their own: each reaches Samples under a name of
// its own, and the written instrument names the copy of its own file.
TEST_F (ExportedFixture, SamplesAndAssetsReachTheBundleUnderTheNamesTheStateFilesGive)
{
    const auto samples = resources().getChildFile ("Samples");
    EXPECT_EQ (fileNamesIn (samples).size(), 2) << fileNamesIn (samples).joinIntoString (", ");

    const auto instrument = readTree (resources().getChildFile ("InstrumentState.xml"));
    ASSERT_TRUE (instrument.isValid());

    juce::StringArray storedPaths;
    collectSamplePaths (instrument.getChildWithName ("PRESET"), storedPaths);
    ASSERT_EQ (storedPaths.size(), 2);

    const struct
    {
        int rootNote;
        juce::File source;
    } mapped[] = { { lowToneRoot, files.lowTone }, { highToneRoot, files.highTone } };

    for (const auto& entry : mapped)
    {
        SCOPED_TRACE ("root note " + juce::String (entry.rootNote).toStdString());
        juce::ValueTree sample;
        for (const auto& node : instrument.getChildWithName ("PRESET").getChildWithName ("LAYER"))
            if ((int) node.getProperty ("rootNote") == entry.rootNote)
                sample = node;

        ASSERT_TRUE (sample.isValid());
        const auto name = storedFileName (sample.getProperty ("sampleFilePath").toString());
        EXPECT_TRUE (sameBytes (samples.getChildFile (name), entry.source)) << name;
    }

    const auto gui = readTree (resources().getChildFile ("GUIState.xml"));
    ASSERT_TRUE (gui.isValid());

    const auto knob = findFirstOfType (gui, "KNOB");
    const auto stripName = storedFileName (knob.getProperty ("stripImagePath").toString());
    EXPECT_TRUE (sameBytes (resources().getChildFile ("Assets").getChildFile (stripName), files.filmstrip))
        << stripName;

    const auto logo = juce::ImageFileFormat::loadFrom (
        resources().getChildFile ("Assets").getChildFile (juce::String (embeddedImageName) + ".png"));
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_TRUE (gui.getChildWithName ("IMAGES").getChildWithName (embeddedImageName).isValid());
}

TEST_F (ExportedFixture, LoadsInAVst3HostUnderItsOwnIdentity)
{
    ShellTestHost host;
    ASSERT_TRUE (host.loadBundle (exported.installedBundle, hostRate, hostBlock)) << host.getLastError();

    EXPECT_EQ (host.getDescription().name, pluginName);
    EXPECT_EQ (host.getDescription().manufacturerName, companyName);
    EXPECT_TRUE (host.getDescription().isInstrument);

    // Its designed controls are its only settings: the one parameter a host can automate is the
    // wrapper's bypass switch (the rest are the wrapper's hidden MIDI controller slots).
    ASSERT_NE (host.getPlugin(), nullptr);
    juce::StringArray automatable;
    for (auto* parameter : host.getPlugin()->getParameters())
        if (parameter->isAutomatable())
            automatable.add (parameter->getName (100));
    EXPECT_EQ (automatable, juce::StringArray ("Bypass"));
}

// A second plug-in exported under another name is another plug-in to the host: its own class
// ids, the ones its module info lists, and both play in one process. Exported again under the
// same names it keeps them.
TEST_F (ExportedFixture, ExportsUnderOtherNamesPlaySideBySideUnderTheirOwnClassIds)
{
    auto twinProject = project.createCopy();
    twinProject.getChildWithName (IDs::INSTRUMENT)
        .setProperty (IDs::instrumentName, "Glass Harp Twin", nullptr);

    const auto twin = exportFixtureHeadlessly (twinProject);
    ASSERT_TRUE (twin.error.isEmpty()) << twin.error;
    ASSERT_EQ (twin.installedBundle.getParentDirectory(), exported.installedBundle.getParentDirectory());

    const auto moduleInfoIds = [] (const juce::File& bundle) {
        return extractClassIds (
            bundle.getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString());
    };
    const auto twinIds = moduleInfoIds (twin.installedBundle);

    // Before the twin's module is loaded: its files are replaced.
    const auto again = exportFixtureHeadlessly (twinProject);
    ASSERT_TRUE (again.error.isEmpty()) << again.error;
    EXPECT_EQ (moduleInfoIds (again.installedBundle), twinIds);

    ShellTestHost harp, harpTwin;
    ASSERT_TRUE (start (harp));
    ASSERT_TRUE (harpTwin.loadBundle (twin.installedBundle, hostRate, hostBlock)) << harpTwin.getLastError();
    harpTwin.renderPastStartMute();

    juce::StringArray reported[2];
    for (const auto& [host, ids] : { std::pair (&harp, &reported[0]), std::pair (&harpTwin, &reported[1]) })
        for (const auto& info : host->readFactoryInfo().classes)
            ids->add (info.classId);

    EXPECT_EQ (reported[0], moduleInfoIds (exported.installedBundle));
    EXPECT_EQ (reported[1], twinIds);
    ASSERT_EQ (reported[1].size(), 2);
    EXPECT_NE (reported[0][0], reported[1][0]);
    EXPECT_NE (reported[0][1], reported[1][1]);
    EXPECT_NE (harp.getDescription().uniqueId, harpTwin.getDescription().uniqueId);
    EXPECT_EQ (harpTwin.getDescription().name, "Glass Harp Twin");

    // Both instances play, one after the other in the same process.
    const auto expectedRms = lowTonePeak * juce::MathConstants<float>::sqrt2 * 0.5f;
    for (auto* host : { &harp, &harpTwin })
    {
        const auto length = (int) hostRate / 2;
        const auto out = host->render (length * 2 / hostBlock, noteFor (lowToneRoot, length));
        EXPECT_NEAR (ShellTestHost::rmsOf (out, 0, 2000, 16000), expectedRms, expectedRms * 0.1f)
            << host->getDescription().name;
    }
}

// Each note plays the sample of its key range at the pitch the sample is transposed to; the
// level tells which of the two files was played.
TEST_F (ExportedFixture, NotesPlayTheirSampleAtPitch)
{
    ShellTestHost host;
    ASSERT_TRUE (start (host));

    const struct
    {
        int note;
        double hertz;
        float peak;
    } cases[] = {
        { lowToneRoot, lowToneHz, lowTonePeak },
        { lowToneLastKey, lowToneHz * std::pow (2.0, (lowToneLastKey - lowToneRoot) / 12.0), lowTonePeak },
        { highToneFirstKey, highToneHz * std::pow (2.0, (highToneFirstKey - highToneRoot) / 12.0),
          highTonePeak },
        { 64, highToneHz * std::pow (2.0, (64 - highToneRoot) / 12.0), highTonePeak },
        { highToneRoot, highToneHz, highTonePeak },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE ("note " + juce::String (entry.note).toStdString());
        const auto length = (int) hostRate / 2;
        const auto out = host.render (length * 2 / hostBlock, noteFor (entry.note, length));

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            EXPECT_NEAR (ShellTestHost::estimateFrequency (out, ch, 2000, 16000, hostRate), entry.hertz,
                         entry.hertz * 0.01);
            const auto expectedRms = entry.peak * juce::MathConstants<float>::sqrt2 * 0.5f;
            EXPECT_NEAR (ShellTestHost::rmsOf (out, ch, 2000, 16000), expectedRms, expectedRms * 0.1f);
        }
    }
}

// The knob linked to the gain, turned down by a quarter of its travel from the middle (-12 dB),
// brings the output down by that much.
TEST_F (ExportedFixture, TurningTheGainKnobDownLowersTheLevel)
{
    ShellTestHost host;
    ASSERT_TRUE (start (host));

    const auto levelOfNote69 = [&host]
    {
        const auto length = (int) hostRate / 2;
        const auto out = host.render (length * 2 / hostBlock, noteFor (highToneRoot, length));
        return ShellTestHost::rmsOf (out, 0, 4000, 16000);
    };

    const auto before = levelOfNote69();
    ASSERT_GT (before, 0.05f);

    host.setState (stateWithGainKnobAt (0.25));
    const auto after = levelOfNote69();

    EXPECT_NEAR (after / before, juce::Decibels::decibelsToGain (-12.0f), 0.02f);
}

TEST_F (ExportedFixture, EditorBuildsTheStaticImageAndShowsTheFilmstripKnob)
{
    ShellTestHost host;
    ASSERT_TRUE (host.loadBundle (exported.installedBundle, hostRate, hostBlock)) << host.getLastError();

    const auto trace = ShellTestHost::crashTraceFile();
    const auto startOfTrace = trace.getSize();
    std::unique_ptr<juce::AudioProcessorEditor> window (host.getPlugin()->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);

    const auto lines = textAfter (trace, startOfTrace);
    const auto at = [&lines] (const char* text) { return lines.indexOf (text); };
    EXPECT_GE (at ("GUIRenderer Constructor Starting"), 0) << lines;
    EXPECT_LT (at ("GUIRenderer Constructor Starting"), at ("Creating component of type: KNOB")) << lines;
    EXPECT_LT (at ("Creating component of type: KNOB"), at ("Creating component of type: STATICIMAGE"))
        << lines;
    EXPECT_LT (at ("Creating component of type: STATICIMAGE"), at ("GUIRenderer Constructor Finished"))
        << lines;

    // On screen the knob shows one whole frame of its filmstrip: a disc in the strip's colours
    // (green 0.3, red and blue adding up to one), which nothing else in the editor uses.
    window->addToDesktop (0);
    window->setVisible (true);

    const auto isStripColour = [] (juce::Colour c)
    {
        return std::abs ((int) c.getGreen() - 77) <= 6 &&
               std::abs ((int) c.getRed() + (int) c.getBlue() - 255) <= 12;
    };

    juce::Image shot;
    juce::Rectangle<int> box;
    int matching = 0;

    // A loaded machine can take a while to paint the window: look again until the frame shows.
    for (int attempt = 0; attempt < 40 && box.getWidth() < 16; ++attempt)
    {
        TestSupport::pumpMessages (attempt == 0 ? 1500 : 250);
        shot = juce::createSnapshotOfNativeWindow (window->getWindowHandle());
        ASSERT_TRUE (shot.isValid());
        box = {};
        matching = 0;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (isStripColour (shot.getPixelAt (x, y)))
                {
                    box = matching++ == 0 ? juce::Rectangle<int> (x, y, 1, 1)
                                          : box.getUnion (juce::Rectangle<int> (x, y, 1, 1));
                }
    }

    ASSERT_GE (box.getWidth(), 16) << "no filmstrip frame on screen";
    EXPECT_NEAR (box.getWidth(), box.getHeight(), 2);
    // A whole disc fills pi/4 of its box.
    EXPECT_GE (matching, box.getWidth() * box.getHeight() * 7 / 10) << box.toString();
    EXPECT_TRUE (isStripColour (shot.getPixelAt (box.getCentreX(), box.getCentreY())));

    window.reset();
    host.unload();
}

//==============================================================================
namespace
{
using TestSupport::runProcess;

juce::File goldenFile (const juce::String& relativePath)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("export").getChildFile (relativePath);
}

std::string entryBytes (juce::ZipFile& zip, const juce::String& name)
{
    const auto index = zip.getIndexOfFileName (name);
    std::unique_ptr<juce::InputStream> stream (index >= 0 ? zip.createStreamForEntry (index) : nullptr);
    if (stream == nullptr)
        return {};

    juce::MemoryBlock block;
    stream->readIntoMemoryBlock (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

using TestSupport::readAll;
} // namespace

// The package holds the bundle and nothing else, in the layout the shell reads, and common
// unpackers accept it.
TEST_F (ExportedFixture, TheZipHoldsExactlyTheBundleAndUnpackersAcceptIt)
{
    ASSERT_TRUE (exported.zipFile.existsAsFile()) << exported.zipFile.getFullPathName();
    juce::ZipFile zip (exported.zipFile);

    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    // The filmstrip is there twice: as the knob's embedded image (by the knob's image name) and
    // as the file the knob names, which therefore gets a name of its own.
    const auto b = juce::String (pluginName) + ".vst3/Contents/";
    juce::StringArray expected{ b + "x86_64-linux/" + pluginName + ".so", b + "Resources/moduleinfo.json",
                                b + "Resources/PluginInfo.dat",           b + "Resources/ExportMetadata.json",
                                b + "Resources/PluginState.xml",          b + "Resources/GUIState.xml",
                                b + "Resources/InstrumentState.xml" };

    // The shell's installed assets come along, sorted in with the project's by path.
    std::vector<juce::String> assets{ "fixture_knob.png", "fixture_knob_2.png", "fixture_logo.png" };
    const auto shellAssets =
        juce::File (KAVRINO_PREBUILT_SHELL_DIR).getChildFile ("Kavrino.vst3/Contents/Resources/Assets");
    for (const auto& file : shellAssets.findChildFiles (juce::File::findFiles, true))
        assets.push_back (file.getRelativePathFrom (shellAssets));
    ASSERT_GT (assets.size(), 10u);
    std::sort (assets.begin(), assets.end());
    for (const auto& asset : assets)
        expected.add (b + "Resources/Assets/" + asset);

    expected.add (b + "Resources/Samples/tone.wav");
    expected.add (b + "Resources/Samples/tone_2.wav");
    EXPECT_EQ (names.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // The installed bundle is the package unpacked.
    for (const auto& name : expected)
        EXPECT_EQ (entryBytes (zip, name),
                   TestSupport::fileBytes (exported.installedBundle.getParentDirectory().getChildFile (name)))
            << name;

    const auto unzip = runProcess ({ "unzip", "-t", exported.zipFile.getFullPathName() });
    ASSERT_TRUE (unzip.started);
    EXPECT_EQ (unzip.exitCode, 0u) << unzip.output;
    EXPECT_TRUE (unzip.output.contains ("No errors detected")) << unzip.output;

    const auto python = runProcess ({ "/usr/bin/python3", "-c",
                                      "import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                      "bad = z.testzip()\n"
                                      "print(len(z.namelist()))\n"
                                      "sys.exit(1 if bad else 0)\n",
                                      exported.zipFile.getFullPathName() });
    ASSERT_TRUE (python.started);
    EXPECT_EQ (python.exitCode, 0u) << python.output;
    EXPECT_EQ (python.output.trim(), juce::String (expected.size()));
}

// The identity, module info and metadata are byte for byte the hand-written golden files (the
// metadata inside the package has LF line ends).
TEST_F (ExportedFixture, SideFilesMatchTheGoldenFiles)
{
    juce::ZipFile zip (exported.zipFile);
    const auto resources = juce::String (pluginName) + ".vst3/Contents/Resources/";

    const std::pair<const char*, const char*> cases[] = { { "PluginInfo.dat", "PluginInfo.dat" },
                                                          { "moduleinfo.json", "moduleinfo.json" },
                                                          { "ExportMetadata.json",
                                                            "zip/ExportMetadata.json" } };

    for (const auto& [entry, golden] : cases)
    {
        ASSERT_TRUE (goldenFile (golden).existsAsFile()) << golden;
        EXPECT_EQ (entryBytes (zip, resources + entry), TestSupport::fileBytes (goldenFile (golden)))
            << entry;
    }
}

// The data file, in the portable folder and in the per-user folder, holds the exported state
// and both samples' own bytes.
TEST_F (ExportedFixture, TheDataFileReadsBack)
{
    const auto portable =
        exported.outputFolder.getChildFile (juce::String (pluginName) + "_Data/PluginData.rom");
    const auto local = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile (companyName)
                           .getChildFile (pluginName)
                           .getChildFile ("PluginData.rom");

    for (const auto& pack : { portable, local })
    {
        SCOPED_TRACE (pack.getFullPathName().toStdString());
        ASSERT_TRUE (pack.existsAsFile());
        EXPECT_EQ (TestSupport::fileBytes (pack), TestSupport::fileBytes (portable));

        SamplePackReader reader (pack);
        ASSERT_TRUE (reader.buildIndex());

        const auto state = reader.readState();
        ASSERT_TRUE (state.isValid());
        const auto instrument = state.getChildWithName ("INSTRUMENT");
        EXPECT_EQ (instrument.getProperty ("instrumentName").toString(), pluginName);
        EXPECT_EQ (instrument.getProperty ("uniqueCode").toString(), uniqueCode);

        for (const auto& sample : { files.lowTone, files.highTone })
            EXPECT_EQ (readAll (reader.openEntry (audioKind, pathId (sample.getFullPathName()))),
                       TestSupport::fileBytes (sample))
                << sample.getFullPathName();
    }
}

//==============================================================================
// Each parity preset sounds as loud through the exported bundle as through the program's engine,
// unless the README lists the pair as different by design; silence on both sides proves nothing.
TEST_F (ExportedFixture, ParityPresetsPlayAsLoudAsInTheProgram)
{
    ShellTestHost host;
    ASSERT_TRUE (start (host));

    const auto instrument = project.getChildWithName ("INSTRUMENT");
    const auto& table = ExportParity::cases();

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& c = table[i];
        SCOPED_TRACE (c.name);
        const auto index = ExportParity::presetIndexOf (i);
        const auto programRender = ExportParity::renderProgram (instrument, index, c);
        const auto exportedRender = ExportParity::renderExported (host, index, c);
        const ExportParity::Row row{ c.name, ExportParity::measure (programRender),
                                     ExportParity::measure (exportedRender),
                                     ExportParity::spectralDistanceDb (programRender, exportedRender),
                                     c.differenceByDesign };
        const auto shown = ExportParity::formatRow (row);

        EXPECT_GT (row.program.rmsDb, -40.0) << shown;
        EXPECT_GT (row.exported.rmsDb, -40.0) << shown;

        if (row.differenceByDesign.isEmpty())
        {
            EXPECT_NEAR (row.levelDifferenceDb(), 0.0, 1.0) << shown;
        }
    }
}
