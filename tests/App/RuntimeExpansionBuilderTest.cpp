/*
 * Runs createRuntimeExpansionFromCaptures against real folders and reads back what it wrote. The
 * fixture points an ExpansionManager at an empty Expansions folder, capture() writes a wave file
 * and describes it, and run() makes the call and keeps its outputs. Tests then inspect the
 * manager's selected expansion, the preset.xml files and the copied samples. The manager lives
 * through all runs of one test, so a second run sees the expansion the first one made.
 */
#include "App/RuntimeExpansionBuilder.h"
#include "ExpansionTestFiles.h"
#include "TestSupport.h"

#include <Parameters/ExpansionFolders.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

namespace
{
using namespace ExpansionTestFiles;
using Capture = Playground::OneShotCapture;

class RuntimeExpansionBuilderTest : public ::testing::Test
{
protected:
    // The folder has to exist and be set on the manager before the scan. The scan finds no packs,
    // so index 0 later means the first pack a test makes.
    void SetUp() override
    {
        root = TestSupport::freshFolder ("runtime-expansions");
        expansionsFolder = root.getChildFile ("Expansions");
        expansionsFolder.createDirectory();
        manager.setExpansionsFolder (expansionsFolder);
        manager.scanExpansions();
    }

    void TearDown() override { root.deleteRecursively(); }

    // Writes the wave file at once, so the path is valid unless a test deletes the file
    // afterwards. The frequency changes the contents, which is how two renders of one file name
    // can differ.
    Capture capture (const juce::String& presetName, int note, const juce::String& fileName,
                     float frequency = 440.0f)
    {
        const auto file = writeWav (root.getChildFile ("Renders/" + fileName), frequency);
        return { presetName, "Test Synth", file.getFullPathName(), note, 1.5 };
    }

    // Clears folder and error first, so a value left by an earlier call cannot pass for a result
    // of this one. modified is not cleared and adds up over the whole test.
    bool run (const juce::String& name, const std::vector<Capture>& captures)
    {
        folder = juce::File();
        error.clear();
        return createRuntimeExpansionFromCaptures (manager, name, captures, folder, error,
                                                   [this] { ++modified; });
    }

    juce::ValueTree readPreset (const juce::String& folderName) const
    {
        return Expansion::readPresetFile (folder.getChildFile ("Presets/" + folderName + "/preset.xml"));
    }

    juce::File root, expansionsFolder, folder;
    ExpansionManager manager;
    juce::String error;
    int modified = 0;
};
} // namespace

TEST_F (RuntimeExpansionBuilderTest, CapturesBecomeOnePresetPerNameWithEachSampleOnItsNote)
{
    // Pad, pad and Pad differ only in letter case and become one preset under the first spelling.
    // The blank name gets the default One Shot Preset. Indices follow first appearance: Pad 0, the
    // blank one 1.
    const std::vector<Capture> captures{
        capture ("Pad", 48, "pad_48.wav", 220.0f),
        capture ("  ", 62, "blank.wav"),
        capture ("pad", 60, "pad_60.wav", 330.0f),
        capture ("Pad", 72, "pad_72.wav", 440.0f),
    };

    ASSERT_TRUE (run ("  Keys Lab  ", captures)) << error;

    ASSERT_NE (manager.getSelectedExpansion(), nullptr);
    EXPECT_EQ (manager.getSelectedExpansion()->name, "Keys Lab");
    EXPECT_EQ (manager.getSelectedExpansion()->author, "Kavrino User");
    EXPECT_EQ (manager.getSelectedExpansion()->description, "Created with the Playground One Shot Maker.");
    EXPECT_EQ (folder, manager.getSelectedExpansion()->folder);
    EXPECT_EQ (folder.getParentDirectory(), expansionsFolder);
    EXPECT_EQ (modified, 1);

    const auto pad = readPreset ("Pad");
    ASSERT_TRUE (pad.isValid());
    EXPECT_EQ (pad[IDs::presetName].toString(), "Pad");
    EXPECT_EQ ((int) pad[IDs::presetIndex], 0);
    EXPECT_TRUE ((bool) pad[IDs::runtimeExpansionAuthoring]);
    EXPECT_EQ (pad[IDs::source].toString(), "Playground One Shot Maker");

    const auto layer = pad.getChildWithName (IDs::LAYER);
    // The layer spans its lowest to its highest note, 48 to 72, while each sample covers just the
    // note it was rendered at.
    EXPECT_EQ ((int) layer[IDs::keyStart], 48);
    EXPECT_EQ ((int) layer[IDs::keyEnd], 72);
    ASSERT_EQ (layer.getNumChildren(), 3);

    const std::pair<int, const char*> expected[] = { { 48, "pad_48.wav" },
                                                     { 60, "pad_60.wav" },
                                                     { 72, "pad_72.wav" } };
    for (int i = 0; i < 3; ++i)
    {
        const auto sample = layer.getChild (i);
        const auto [note, fileName] = expected[i];
        SCOPED_TRACE (fileName);
        EXPECT_EQ ((int) sample[IDs::rootNote], note);
        EXPECT_EQ ((int) sample[IDs::keyStart], note);
        EXPECT_EQ ((int) sample[IDs::keyEnd], note);
        // Stored relative to the expansion folder, so the path still resolves after the pack is
        // moved.
        EXPECT_EQ (sample[IDs::sampleFilePath].toString(), juce::String ("Presets/Pad/Samples/") + fileName);
        EXPECT_TRUE (folder.getChildFile (sample[IDs::sampleFilePath].toString()).existsAsFile());
        EXPECT_EQ (sample[IDs::sourcePlugin].toString(), "Test Synth");
        EXPECT_DOUBLE_EQ ((double) sample[IDs::captureLengthSeconds], 1.5);
    }

    const auto blank = readPreset ("One_Shot_Preset");
    ASSERT_TRUE (blank.isValid());
    EXPECT_EQ (blank[IDs::presetName].toString(), "One Shot Preset");
    EXPECT_EQ ((int) blank[IDs::presetIndex], 1);
    EXPECT_EQ (blank.getChildWithName (IDs::LAYER).getNumChildren(), 1);
}

TEST_F (RuntimeExpansionBuilderTest, ASecondRunAddsToTheSameExpansion)
{
    const auto first = capture ("Pad", 60, "pad.wav", 220.0f);
    ASSERT_TRUE (run ({}, { first })) << error;
    const auto firstFolder = folder;
    // An empty name does not fail: the pack gets a default one, which the second run matches in
    // lower case.
    EXPECT_EQ (firstFolder.getFileName(), "Runtime_Expansion");

    // The same name in another case, the same render again and a different file of that name.
    const auto changed = capture ("Pad", 62, "other/pad.wav", 550.0f);
    ASSERT_TRUE (run ("runtime expansion", { capture ("Keys", 64, "keys.wav"), first, changed })) << error;

    EXPECT_EQ (folder, firstFolder);
    EXPECT_EQ (manager.getNumExpansions(), 1);
    EXPECT_EQ (manager.getSelectedIndex(), 0);
    EXPECT_EQ ((int) readPreset ("Keys")[IDs::presetIndex], 1);
    // Numbering goes on after the Pad at 0 from the first run: Keys takes 1, and Pad, written
    // again, moves to 2.
    EXPECT_EQ ((int) readPreset ("Pad")[IDs::presetIndex], 2);

    const auto samples = readPreset ("Pad").getChildWithName (IDs::LAYER);
    ASSERT_EQ (samples.getNumChildren(), 2);
    EXPECT_EQ (samples.getChild (0)[IDs::sampleFilePath].toString(), "Presets/Pad/Samples/pad.wav");
    EXPECT_EQ (samples.getChild (1)[IDs::sampleFilePath].toString(), "Presets/Pad/Samples/pad_2.wav");
    // The repeated render reuses pad.wav, while the 550 Hz one has other contents and becomes
    // pad_2.wav. A third file would mean the repeat was copied again.
    EXPECT_EQ (folder.getChildFile ("Presets/Pad/Samples").getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (RuntimeExpansionBuilderTest, EachFailureSaysWhy)
{
    // An expansion whose samples cannot be copied: its Presets folder is a file.
    ASSERT_NE (manager.createExpansion ("Blocked", "a", "1", "", "", "", ""), nullptr);
    const auto presets = manager.getExpansion (0)->folder.getChildFile ("Presets");
    presets.deleteRecursively();
    presets.replaceWithText ("not a folder");

    auto missing = capture ("Pad", 60, "gone.wav");
    juce::File (missing.filePath).deleteFile();
    auto relative = capture ("Pad", 60, "relative.wav");
    // This render exists on disk, but a path that is not absolute counts as missing too.
    relative.filePath = "Renders/relative.wav";

    struct Case
    {
        const char* name;
        std::vector<Capture> captures;
        const char* message;
    };
    const Case cases[] = {
        { "Any", {}, "No captures were supplied." },
        { "..", { capture ("Pad", 60, "pad.wav") }, "Kavrino could not create the expansion pack." },
        { "Any", { missing, relative }, "All captured sample files are missing. Render the preset again." },
        { "blocked", { capture ("Pad", 60, "pad.wav") }, "No presets could be written to the expansion." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        EXPECT_FALSE (run (c.name, c.captures));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (folder, juce::File());
    }

    EXPECT_EQ (modified, 0);
    // Nothing was written beside the expansions folder.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (RuntimeExpansionBuilderTest, AManagerWithoutAFolderUsesTheProgramsExpansionsFolder)
{
    ExpansionManager unset;
    juce::File made;
    // A nullptr callback is accepted, and the call itself gives the manager a folder.
    ASSERT_TRUE (createRuntimeExpansionFromCaptures (unset, "Fresh", { capture ("Pad", 60, "pad.wav") }, made,
                                                     error, nullptr))
        << error;

    EXPECT_EQ (unset.getExpansionsFolder(), getExpansionsFolder ("Kavrino", {}));
    EXPECT_EQ (made.getParentDirectory(), unset.getExpansionsFolder());
    ASSERT_NE (unset.getSelectedExpansion(), nullptr);
    EXPECT_EQ (unset.getSelectedExpansion()->name, "Fresh");
    // TearDown clears root alone, and this pack lies in the program's expansions folder, so the
    // test removes it itself.
    made.deleteRecursively();
}
