/*
 * Drives a MainComponent built on a blank project through the import of an expansion folder, then
 * reads the result back from the sampler's own InstrumentParameters. The fixture writes the folder
 * with just an expansion.xml; a test adds what files it needs, loads the folder into the expansion
 * and only then imports it. Reloads are seen through the project-open trace file, so a test
 * compares the count before and after its calls.
 */
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "ExpansionTestFiles.h"
#include "FakeAppDialogs.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/SampleParameters.h>
#include <gtest/gtest.h>

namespace
{
using namespace ExpansionTestFiles;

// Each finished reload leaves this line in the project-open trace.
int countFinishedReloads()
{
    // A missing trace file loads as an empty string, which gives a count of 0.
    juce::StringArray lines;
    lines.addLines (getProjectOpenTraceFile().loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        count += line.endsWith (" - reloadSampler end") ? 1 : 0;
    return count;
}

class MainComponentExpansionImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must go before the MainComponent is built, so that it does not start from data an
        // earlier test left behind.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        root = TestSupport::freshFolder ("main-expansion-import");
        folder = root.getChildFile ("Warm Keys");
        writeTree (folder.getChildFile ("expansion.xml"),
                   juce::ValueTree ("EXPANSION").setProperty ("expansionName", "Warm Keys", nullptr));
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Cleared after construction, so a flag found set later was set by the calls under test.
        mc->getAppParameters().projectDirty = false;
    }

    void TearDown() override
    {
        // The component is destroyed first, so nothing it does on the way out can bring back files
        // deleted below.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        root.deleteRecursively();
    }

    // Looked up on every call, so no reference is held across the reload that an import runs.
    InstrumentParameters& engineInstrument()
    {
        return mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
    }

    // Declared before mc and so destroyed after it, since mc is built with this object.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    juce::File root, folder;
    Expansion expansion;
};
} // namespace

TEST_F (MainComponentExpansionImport, ImportedPresetsAreSelectedAndPlayedAfterAReload)
{
    const auto kick = writeWav (folder.getChildFile ("Samples/kick.wav"));
    // The stored path names another folder than the one kick.wav is in; only the file name agrees.
    writeTree (folder.getChildFile ("Presets/Lead/preset.xml"),
               presetWithSamples ("Lead", { "C:\\Kits\\kick.wav" }));
    writeTree (folder.getChildFile ("Presets/Pad/preset.xml"), presetWithSamples ("Pad"));
    ASSERT_TRUE (expansion.loadFromFolder (folder));

    const auto reloadsBefore = countFinishedReloads();
    EXPECT_TRUE (mc->importExpansionIntoCurrentProject (expansion, false));

    // Two presets come in, yet just one reload may run.
    EXPECT_EQ (countFinishedReloads(), reloadsBefore + 1);
    EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
    EXPECT_EQ (engineInstrument().getPresetNames(), (juce::StringArray{ "Preset 1", "Lead", "Pad" }));
    ASSERT_NE (engineInstrument().getSelectedPreset(), nullptr);
    EXPECT_EQ (engineInstrument().getSelectedPreset()->getPresetName(), "Lead");

    juce::StringArray enginePaths;
    for (const auto* sample : engineInstrument().getAllSamples())
        enginePaths.add (sample->getSampleFilePath());
    // The engine must hold the path of the file in the expansion folder, not the C: path stored in
    // the preset.
    EXPECT_TRUE (enginePaths.contains (kick.getFullPathName())) << enginePaths.joinIntoString ("\n");
}

TEST_F (MainComponentExpansionImport, NothingToImportLeavesTheProjectAlone)
{
    // The folder loads although it holds no presets, so the calls below fail for want of content,
    // not for want of an expansion.
    ASSERT_TRUE (expansion.loadFromFolder (folder));
    const auto reloadsBefore = countFinishedReloads();

    EXPECT_FALSE (mc->importExpansionIntoCurrentProject (expansion, true));
    EXPECT_FALSE (mc->replaceGUIFromExpansion (expansion));

    EXPECT_EQ (countFinishedReloads(), reloadsBefore);
    EXPECT_FALSE (mc->getAppParameters().projectDirty.load());
    EXPECT_EQ (engineInstrument().getPresetNames(), juce::StringArray{ "Preset 1" });
}
