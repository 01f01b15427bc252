/*
 * Tests the one-shot maker without its panel: a range of keys is rendered to files, and the
 * resulting capture list is previewed, sent to the sample editor or put into an expansion. Each
 * fixture test starts with emptied output folders and an engine that already holds a test synth.
 * Most checks compare the status text a call returns, then look at the capture list or the disk.
 * Sending needs a callback, while adding to an expansion uses a hook if one is set and otherwise
 * writes its own folder and manifest.
 */
#include "Playground/OneShotMaker.h"
#include "App/FakeAppDialogs.h"
#include "App/RuntimeExpansionBuilder.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/SampleImportQueue.h"
#include "PlaygroundTestProcessor.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
// List ids are note + 1.
constexpr int oneShotTestC3 = 61, oneShotTestB3 = 72, oneShotTestC4 = 73;

// Gives each test a prepared engine with a synth loaded, and a maker with no captures.
class OneShotMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        // The tests count files and expect exact names, and one of them plants a directory where a
        // capture should go, so leftovers would upset the next test.
        documents.getChildFile ("Kavrino One Shot Captures").deleteRecursively();
        documents.getChildFile ("Kavrino One Shot Expansions").deleteRecursively();
        engine.prepareToPlay (44100.0, 512);
        auto synth = std::make_unique<PlaygroundTestProcessor> (0, 2);
        synth->level = 0.3f;
        engine.adoptPluginInstance (std::move (synth));
    }

    // Takes list ids, not notes, and renders a quarter of a second per key to keep the tests
    // quick.
    juce::String range (int low, int high, const juce::String& preset = "Preset 1",
                        const juce::String& expansion = "Runtime Expansion")
    {
        return maker.captureRange (expansion, preset, low, high, 0.25);
    }

    // Keeps the order of the capture list, so an index here matches the same index in getCaptures.
    juce::StringArray captureFileNames() const
    {
        juce::StringArray names;
        for (const auto& capture : maker.getCaptures())
            names.add (juce::File (capture.filePath).getFileName());
        return names;
    }

    juce::File documents;
    PlaygroundEngine engine;
    // Declared after the engine it is built on, so it is constructed later and destroyed first.
    OneShotMaker maker{ engine };
};
} // namespace

// The cases pin down the naming rules: spaces and dots become underscores, runs of separators
// shrink to one, and underscores at either end go. Characters such as slashes, colons and
// exclamation marks vanish, while hyphens and non-ASCII letters stay. A name with nothing left
// becomes "Untitled", and 100 characters are cut to 80.
TEST (OneShotCaptureNames, Sanitised)
{
    const std::pair<juce::String, juce::String> cases[] = {
        { "   ", "Untitled" },
        { "", "Untitled" },
        { "Pad + Keys.Soft", "Pad_Keys_Soft" },
        { "  Preset 1  ", "Preset_1" },
        { "__a  b__", "a_b" },
        { "Lead/Bass:*?", "LeadBass" },
        { "!!!", "Untitled" },
        { "drum-kit_01", "drum-kit_01" },
        { juce::String (juce::CharPointer_UTF8 ("Cl\xc3\xa9 \xe9\x9f\xb3")),
          juce::String (juce::CharPointer_UTF8 ("Cl\xc3\xa9_\xe9\x9f\xb3")) },
        { juce::String::repeatedString ("a", 100), juce::String::repeatedString ("a", 80) },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (sanitiseCaptureName (input), expected) << input;

    // Octaves count from -2, so note 60 is 60 / 12 - 2 = 3, giving C3.
    EXPECT_EQ (oneShotNoteName (60), "C3");
    EXPECT_EQ (oneShotNoteName (0), "C-2");
    EXPECT_EQ (oneShotNoteName (61), "C#3");
}

TEST_F (OneShotMakerTest, RangeRendersEveryKeyOnceAndRerunsNumberTheirFiles)
{
    // The lists picked the wrong way round still give C3 up to C4.
    EXPECT_EQ (range (oneShotTestC4, oneShotTestC3),
               "Rendered 13 one-shots. Use Preview, Send to Sample Editor, or Add Preset to Expansion.");
    ASSERT_EQ (maker.getCaptures().size(), 13u);
    EXPECT_EQ (maker.getCaptures().front().note, 60);
    EXPECT_EQ (maker.getCaptures().back().note, 72);
    EXPECT_EQ (maker.getCaptures().front().pluginName, "Playground Test Synth");
    EXPECT_EQ (maker.getCaptures().front().lengthSeconds, 0.25);

    const auto folder = documents.getChildFile ("Kavrino One Shot Captures/Runtime_Expansion/Preset_1");
    // Counts the files on disk as well, to show that no key was rendered twice.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 13);
    EXPECT_EQ (captureFileNames()[0], "Preset_1_C3.wav");
    EXPECT_EQ (captureFileNames()[1], "Preset_1_C#3.wav");
    // The suggested number follows the captures, not the presets: 13 captures in one preset lead
    // to 14.
    EXPECT_EQ (maker.getNextPresetName(), "Preset 14");

    range (oneShotTestC3, oneShotTestC3);
    range (oneShotTestC3, oneShotTestC3);
    // The first range filled indexes 0 to 12, so the two reruns of C3 sit at 13 and 14. Their
    // files get the suffixes _2 and _3 instead of replacing the first one.
    EXPECT_EQ (captureFileNames()[13], "Preset_1_C3_2.wav");
    EXPECT_EQ (captureFileNames()[14], "Preset_1_C3_3.wav");
    // The list item carries no file suffix, so the reruns read the same as the first C3.
    EXPECT_EQ (maker.getCaptureListItems()[14], "Preset_1  C3");
    // The summary counts all 15 captures but begins with A#3, note 70, at index 10. The ten older
    // ones are left out.
    EXPECT_TRUE (maker.getSummaryText().startsWith ("15 captures: Preset_1  A#3  Preset_1_A#3.wav  |  "));
    EXPECT_TRUE (maker.getSummaryText().endsWith ("  |  Preset_1  C3  Preset_1_C3_3.wav"));

    EXPECT_EQ (maker.clearCaptures(), "One-shot capture list cleared.");
    EXPECT_EQ (maker.getSummaryText(), "No one-shots rendered yet.");
    // Clearing empties the list only; the rendered files stay on disk.
    EXPECT_TRUE (folder.getChildFile ("Preset_1_C3_3.wav").existsAsFile());
}

// C3 to B3 is notes 60 to 71, so 12 captures suggest 13. One more capture makes 13 in total and
// suggests 14. The single capture also checks the singular wording of the status.
TEST_F (OneShotMakerTest, TwelveOneShotsMakeTheNextPresetThirteen)
{
    EXPECT_EQ (range (oneShotTestC3, oneShotTestB3),
               "Rendered 12 one-shots. Use Preview, Send to Sample Editor, or Add Preset to Expansion.");
    EXPECT_EQ (maker.getNextPresetName(), "Preset 13");
    EXPECT_EQ (range (oneShotTestC3, oneShotTestC3, "Preset 13"),
               "Rendered 1 one-shot. Use Preview, Send to Sample Editor, or Add Preset to Expansion.");
    EXPECT_EQ (maker.getNextPresetName(), "Preset 14");
}

TEST_F (OneShotMakerTest, FailedRenderStopsTheRangeAndKeepsEarlierCaptures)
{
    const auto folder = OneShotMaker::getCaptureFolder ("Runtime Expansion", "Preset 1");
    // A directory with the capture's name cannot be opened as a file, which makes exactly this key
    // fail.
    folder.getChildFile ("Preset_1_D3.wav").createDirectory();

    const auto status = range (oneShotTestC3, oneShotTestC4);
    EXPECT_EQ (status, "One-shot render failed at D3: Could not create output file: " +
                           folder.getChildFile ("Preset_1_D3.wav").getFullPathName());
    // C3 and C#3 came before the failing D3 and are kept; the keys after it are not tried.
    EXPECT_EQ (maker.getCaptures().size(), 2u);
    // A failed range suggests no next preset name.
    EXPECT_TRUE (maker.getNextPresetName().isEmpty());
}

TEST_F (OneShotMakerTest, WithoutAnInstrumentNothingRenders)
{
    // Takes away the synth that SetUp loaded. The capture list therefore stays empty, and each
    // later call has to answer with its own message instead of acting.
    engine.adoptPluginInstance (nullptr);
    EXPECT_EQ (range (oneShotTestC3, oneShotTestC4),
               "Load an instrument plugin before rendering a one-shot.");
    EXPECT_TRUE (maker.getCaptures().empty());
    EXPECT_EQ (maker.sendCapturesToSampleEditor(),
               "Capture one or more one-shots before sending to Sample Editor.");
    EXPECT_EQ (maker.addCapturesToExpansion ({}),
               "Render at least one one-shot before adding to an expansion.");
    EXPECT_EQ (maker.previewCapture (0), "Select a captured one-shot to preview.");
    EXPECT_EQ (maker.openExpansionFolder(), "No expansion folder is available yet.");
}

TEST_F (OneShotMakerTest, PreviewPlaysTheCaptureStraightOut)
{
    range (oneShotTestC3, oneShotTestC3 + 1);
    // Only two captures exist, so index 7 falls back to the last one.
    EXPECT_EQ (maker.previewCapture (7), "Previewing Preset_1_C#3.wav");
    EXPECT_TRUE (engine.isSamplePlaying());
    EXPECT_TRUE (engine.isSamplePreviewDirect());
    EXPECT_EQ (maker.previewCapture (0), "Previewing Preset_1_C3.wav");

    // The captures stay in the list while their files go, so the preview has to check the disk and
    // not just the index.
    for (const auto& capture : maker.getCaptures())
        juce::File (capture.filePath).deleteFile();

    EXPECT_EQ (maker.previewCapture (0), "Select a captured one-shot to preview.");
}

TEST_F (OneShotMakerTest, SendToSampleEditorImportsTheCaptures)
{
    range (oneShotTestC4, oneShotTestC3);
    // With no callback set, the captures have nowhere to go and the call only reports that.
    EXPECT_EQ (maker.sendCapturesToSampleEditor(), "Sample Editor import is not wired in this build.");

    // The delay is a static shared with other tests in the program, so its old value is kept here
    // and put back at the end.
    const int savedDelay = SampleImportQueue::windowDelayMs.load();
    SampleImportQueue::windowDelayMs = 60000;
    KUndoManager::getInstance()->clearUndoHistory();
    juce::ValueTree instrumentTree (IDs::INSTRUMENT);
    // The import needs a preset with a layer to put its samples in.
    auto preset = createDefaultPresetState ("One");
    preset.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
    instrumentTree.appendChild (preset, nullptr);
    InstrumentParameters instrument (instrumentTree);
    juce::MidiKeyboardState keyboard;
    FakeAppDialogs dialogs;

    {
        // The inner scope ends the editor's life before the undo manager is deleted below.
        MappingEditor editor (instrument, keyboard);
        editor.setDialogs (&dialogs);
        editor.setEngineMode = [] (int) {};
        editor.reloadEngineSamples = [] {};
        juce::Array<juce::File> sent;
        // The callback holds references to the editor and to sent, both local to this scope, so it
        // is cleared before the scope closes.
        maker.onSendToSampleEditor = [&] (const juce::Array<juce::File>& files)
        {
            sent = files;
            editor.importFiles (files);
        };

        EXPECT_EQ (maker.sendCapturesToSampleEditor(),
                   "Sent 13 one-shots to the active Sample Editor preset.");
        // The range was given as C4 to C3, yet the files arrive from the lowest key upwards.
        EXPECT_EQ (sent.getFirst().getFileName(), "Preset_1_C3.wav");
        auto& layer = *instrument.getSelectedPreset()->getLayer (0);
        // The import carries on after the send has returned, so messages are pumped until all 13
        // samples are in the layer and the editor reports that it is done.
        EXPECT_TRUE (TestSupport::pumpUntil (
            [&] { return layer.getNumSamples() == 13 && ! editor.isImporting(); }, 20000))
            << layer.getNumSamples();

        // Only the files still on disk go; none left says so.
        juce::File (maker.getCaptures()[0].filePath).deleteFile();
        EXPECT_EQ (maker.sendCapturesToSampleEditor(),
                   "Sent 12 one-shots to the active Sample Editor preset.");
        // This import has to finish before the files it reads are deleted below.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! editor.isImporting(); }, 20000));

        for (const auto& capture : maker.getCaptures())
            juce::File (capture.filePath).deleteFile();

        EXPECT_EQ (maker.sendCapturesToSampleEditor(), "Captured files are missing. Render the range again.");
        maker.onSendToSampleEditor = nullptr;
    }

    KUndoManager::deleteInstance();
    SampleImportQueue::windowDelayMs = savedDelay;
}

TEST_F (OneShotMakerTest, HookWritesOneExpansionThroughTheRuntimeBuilder)
{
    // The manager scans an empty folder of the test's own, so the count of expansions checked
    // later includes nothing else.
    const auto expansionsFolder = TestSupport::freshFolder ("one-shot-expansions");
    ExpansionManager manager;
    manager.setExpansionsFolder (expansionsFolder);
    manager.scanExpansions();
    int modified = 0;
    // With this hook set, the maker leaves the writing to it and takes back the folder, the error
    // text and whether it worked.
    maker.onAddCapturesToExpansion = [&] (const juce::String& name,
                                          const std::vector<Playground::OneShotCapture>& captures,
                                          juce::File& folder, juce::String& error) {
        return createRuntimeExpansionFromCaptures (manager, name, captures, folder, error,
                                                   [&] { ++modified; });
    };

    range (oneShotTestC3, oneShotTestC3 + 1, "Bass", "Test Exp");
    range (oneShotTestC3 + 2, oneShotTestC3 + 2, "bass", "Test Exp");
    // "Bass" and "bass" count as one preset, so three captures give one. The spaces around the
    // expansion name are dropped.
    EXPECT_EQ (maker.addCapturesToExpansion ("  Test Exp "), "Added 1 preset to expansion: Test Exp");

    range (oneShotTestC4, oneShotTestC4, "Keys", "Test Exp");
    // Adding hands over the whole capture list again, so Bass is counted along with the new Keys.
    // The expansion of that name is updated, which leaves one expansion and not two.
    EXPECT_EQ (maker.addCapturesToExpansion ("Test Exp"), "Added 2 presets to expansion: Test Exp");
    EXPECT_EQ (manager.getNumExpansions(), 1);
    EXPECT_TRUE (maker.canOpenExpansionFolder());
    EXPECT_TRUE (maker.getLastExpansionFolder().isAChildOf (expansionsFolder));
    // The builder calls back once for each successful add.
    EXPECT_EQ (modified, 2);

    maker.onAddCapturesToExpansion = [] (const juce::String&, const std::vector<Playground::OneShotCapture>&,
                                         juce::File&, juce::String&) { return false; };
    EXPECT_EQ (maker.addCapturesToExpansion ("X"), "Expansion update failed: Unknown error");
    EXPECT_EQ (maker.getCaptures().size(), 4u);
    expansionsFolder.deleteRecursively();
}

TEST_F (OneShotMakerTest, WithoutTheHookAGoldenManifestIsWritten)
{
    // The second capture is rendered under the default expansion name, yet it is exported with the
    // others: the name given to addCapturesToExpansion decides the target.
    range (oneShotTestC3, oneShotTestC3, "Lead 1", "My Exp");
    range (oneShotTestC3 + 1, oneShotTestC3 + 1, "Pad");
    range (oneShotTestC3 + 2, oneShotTestC3 + 2, "lead 1");

    const auto folder = documents.getChildFile ("Kavrino One Shot Expansions/My_Exp");
    EXPECT_EQ (maker.addCapturesToExpansion (" My Exp "),
               "Exported organized one-shot expansion: " + folder.getFullPathName());
    EXPECT_TRUE (maker.canOpenExpansionFolder());
    EXPECT_EQ (maker.getLastExpansionFolder(), folder);

    const auto bytes = TestSupport::fileBytes (folder.getChildFile ("manifest.json"));
    const auto at = bytes.find ("\"createdAt\": \"");
    ASSERT_NE (at, std::string::npos);
    // The searched text, from the opening quote of the key to the opening quote of its value, is
    // 14 characters long, so start is the first character of the time.
    const auto start = at + 14;
    const auto end = bytes.find ('"', start);
    const auto createdAt = bytes.substr (start, end - start);
    // fromISO8601 gives a time of zero for text it cannot parse, so a positive value shows the
    // stamp is well formed.
    EXPECT_TRUE (juce::Time::fromISO8601 (createdAt).toMilliseconds() > 0) << createdAt;
    // The creation time changes with each run. Replacing it with "T" lets the rest of the manifest
    // be compared byte for byte, including key order and spacing.
    const auto golden = bytes.substr (0, start) + "T" + bytes.substr (end);

    // "lead 1" joins "Lead 1" under the first spelling. File numbers run through the presets in
    // the order they are written, so Lead_1 takes 001 and 002, and Pad takes 003 although it was
    // captured second.
    EXPECT_EQ (
        golden,
        "{\"format\": \"KavrinoOneShotExpansion\", \"name\": \"My_Exp\", \"version\": \"1.0\", "
        "\"createdBy\": \"Kavrino Playground One Shot Maker\", \"createdAt\": \"T\", \"presets\": "
        "[{\"name\": \"Lead_1\", \"samples\": [{\"rootNote\": 60, \"keyStart\": 60, \"keyEnd\": 60, "
        "\"sample\": \"Presets/Lead_1/Samples/001_Playground_Test_Synth_C3.wav\", \"sourcePlugin\": "
        "\"Playground Test Synth\", \"lengthSeconds\": 0.25}, {\"rootNote\": 62, \"keyStart\": 62, "
        "\"keyEnd\": 62, \"sample\": \"Presets/Lead_1/Samples/002_Playground_Test_Synth_D3.wav\", "
        "\"sourcePlugin\": \"Playground Test Synth\", \"lengthSeconds\": 0.25}]}, {\"name\": \"Pad\", "
        "\"samples\": [{\"rootNote\": 61, \"keyStart\": 61, \"keyEnd\": 61, \"sample\": "
        "\"Presets/Pad/Samples/003_Playground_Test_Synth_C#3.wav\", \"sourcePlugin\": \"Playground Test "
        "Synth\", \"lengthSeconds\": 0.25}]}]}");
    EXPECT_TRUE (
        folder.getChildFile ("Presets/Pad/Samples/003_Playground_Test_Synth_C#3.wav").existsAsFile());

    // A capture gone from disk stops the export before the manifest.
    folder.deleteRecursively();
    juce::File (maker.getCaptures()[1].filePath).deleteFile();
    EXPECT_EQ (maker.addCapturesToExpansion ("My Exp"), "Expansion export failed copying Pad_C#3.wav");
    // The first export's folder was removed above; otherwise its old manifest would still be found
    // here.
    EXPECT_FALSE (folder.getChildFile ("manifest.json").exists());
}
