/*
 * Imports an expansion's presets and skin into a project tree, through hooks that count how often
 * the import marks the project modified and reloads the sampler. Each test writes its files into a
 * fresh folder, loads that folder as an expansion and runs the import, then reads the outcome from
 * the tree or from the instrument parameters over it. Both views share one INSTRUMENT node, so a
 * change to the tree shows in the parameters too. Files have to be written before the expansion is
 * loaded.
 */
#include "App/ExpansionProjectImport.h"
#include "ExpansionTestFiles.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <gtest/gtest.h>

namespace
{
using namespace ExpansionTestFiles;

/** A project tree with its instrument's parameters, an installed expansion folder and the
    import over both, counting the program steps it asks for. */
class ExpansionProjectImportTest : public ::testing::Test
{
protected:
    // Also called by hand from the last test, so it resets the counters and rebuilds the folder,
    // tree, parameters and import itself. The expansion member keeps its old content until load()
    // runs.
    void SetUp() override
    {
        modified = reloads = 0;
        root = TestSupport::freshFolder ("project-import");
        folder = root.getChildFile ("Expansions/Warm Keys");
        writeTree (folder.getChildFile ("expansion.xml"),
                   juce::ValueTree ("EXPANSION").setProperty ("expansionName", "Warm Keys", nullptr));

        state = createBlankProjectRoot();
        // A ValueTree is a shared reference, so the parameters work on the project's own
        // INSTRUMENT node and see the presets that addProjectPreset() appends to it.
        parameters = std::make_unique<InstrumentParameters> (state.getChildWithName (IDs::INSTRUMENT));

        ExpansionProjectImport::Hooks hooks;
        // Handed out by reference, so the import works on the fixture's own tree, and looked up at
        // each call.
        hooks.state = [this]() -> juce::ValueTree& { return state; };
        hooks.instrument = [this] { return parameters.get(); };
        hooks.markProjectModified = [this] { ++modified; };
        hooks.reloadSampler = [this] { ++reloads; };
        import = std::make_unique<ExpansionProjectImport> (std::move (hooks));
    }

    // The import goes before the parameters, because its instrument hook hands out a raw pointer
    // to them.
    void TearDown() override
    {
        import = nullptr;
        parameters = nullptr;
        root.deleteRecursively();
    }

    // Reads the folder at each call, so it belongs after the last file is written. Later steps of
    // a test can pass the expansion member again without another load.
    const Expansion& load()
    {
        EXPECT_TRUE (expansion.loadFromFolder (folder));
        return expansion;
    }

    // Goes straight to the tree and past the import, so the modified and reload counters stay at
    // 0.
    void addProjectPreset (const juce::String& name)
    {
        state.getChildWithName (IDs::INSTRUMENT).appendChild (createDefaultPresetState (name), nullptr);
    }

    juce::StringArray projectPresetNames() const { return parameters->getPresetNames(); }

    // Without a preset of that name this gives an invalid tree, whose children and properties read
    // as empty.
    juce::ValueTree projectPreset (const juce::String& name) const
    {
        return state.getChildWithName (IDs::INSTRUMENT).getChildWithProperty (IDs::presetName, name);
    }

    juce::String inside (const juce::String& relative) const
    {
        return folder.getChildFile (relative).getFullPathName();
    }

    juce::File root, folder;
    juce::ValueTree state;
    std::unique_ptr<InstrumentParameters> parameters;
    std::unique_ptr<ExpansionProjectImport> import;
    Expansion expansion;
    int modified = 0, reloads = 0;
};
} // namespace

TEST_F (ExpansionProjectImportTest, PresetsTakeFreeNamesAndTheFirstOneIsSelected)
{
    // These take "Lead" and "Lead 2" ahead of the import, so an imported "Lead" has to go on to
    // "Lead 3".
    addProjectPreset ("Lead");
    addProjectPreset ("Lead 2");

    // Preset files are read in path order; the folder names keep the table's order.
    struct Case
    {
        const char* stored;
        const char* imported;
    };
    const Case cases[] = {
        { "Lead", "Lead 3" },       // the next free number
        { "", "Expansion Preset" }, // a blank name
        { "lead", "lead" },         // names compare exactly
        { "Pad", "Pad" },           //
        { "Pad", "Pad 2" },         // a name this import took already
    };

    // The index becomes the folder name, so Presets/0 to Presets/4 sort in table order and ahead
    // of the folders 8 and 9 below.
    for (int i = 0; i < (int) std::size (cases); ++i)
        writeTree (folder.getChildFile ("Presets/" + juce::String (i) + "/preset.xml"),
                   presetWithSamples (cases[i].stored));

    // An instrument file gives its first preset; another root gives none.
    juce::ValueTree instrumentFile ("INSTRUMENT");
    instrumentFile.appendChild (presetWithSamples ("First"), nullptr);
    instrumentFile.appendChild (presetWithSamples ("Second"), nullptr);
    writeTree (folder.getChildFile ("Presets/8/instrument.xml"), instrumentFile);
    // It has a presetName of its own, so a missing name is not what keeps it out.
    writeTree (folder.getChildFile ("Presets/9/knob.xml"),
               juce::ValueTree ("KNOB").setProperty ("presetName", "Knob", nullptr));

    const auto before = parameters->getNumPresets();
    // The blank project's "Preset 1" and the two added above, so the first imported preset lands
    // at index 3.
    ASSERT_EQ (before, 3);

    EXPECT_TRUE (import->importIntoProject (load(), false));

    juce::StringArray expected{ "Preset 1", "Lead", "Lead 2" };
    for (const auto& c : cases)
        expected.add (c.imported);
    expected.add ("First");
    EXPECT_EQ (projectPresetNames(), expected);

    // Each imported preset numbers its place in the instrument.
    for (int i = before; i < expected.size(); ++i)
        EXPECT_EQ ((int) state.getChildWithName (IDs::INSTRUMENT).getChild (i)[IDs::presetIndex], i) << i;

    EXPECT_EQ (parameters->getSelectedPresetIndex(), before);
    ASSERT_NE (parameters->getSelectedPreset(), nullptr);
    EXPECT_EQ (parameters->getSelectedPreset()->getPresetName(), "Lead 3");
    // Six presets came in, yet the project is marked and the sampler reloaded once for the whole
    // import, not once per preset.
    EXPECT_EQ (modified, 1);
    EXPECT_EQ (reloads, 1);
}

TEST_F (ExpansionProjectImportTest, SamplePathsEndInsideTheExpansionOrAreCleared)
{
    writeWav (folder.getChildFile ("Samples/kick.wav"));
    writeWav (folder.getChildFile ("Presets/Drums/Samples/snare.wav"));
    // Exists on disk, but no file in the expansion has its name. From Expansions/Warm Keys,
    // "../../" leads up to root, so the relative case below names this same file.
    const auto usersOwn = writeWav (root.getChildFile ("Private/secret.wav"));
    // Shares its name with the expansion's kick.wav, so the path is readable as stored and still
    // has to be replaced.
    const auto usersKick = writeWav (root.getChildFile ("Private/kick.wav"));

    struct Case
    {
        juce::String stored, expected;
    };
    const Case cases[] = {
        { "C:\\Users\\ann\\Drums\\kick.wav", inside ("Samples/kick.wav") }, // another machine's folder
        { "Presets/Drums/Samples/snare.wav", inside ("Presets/Drums/Samples/snare.wav") }, // relative
        { "/Volumes/Old/SNARE.WAV", inside ("Presets/Drums/Samples/snare.wav") },          // found by name
        { usersKick.getFullPathName(), inside ("Samples/kick.wav") }, // the expansion's own file
        { usersOwn.getFullPathName(), "" },                           // a foreign file is not taken
        { "../../Private/secret.wav", "" },                           // nor reached by climbing
        { "/gone/missing.wav", "" },
    };

    juce::StringArray stored;
    for (const auto& c : cases)
        stored.add (c.stored);

    writeTree (folder.getChildFile ("Presets/Drums/preset.xml"), presetWithSamples ("Drums", stored));

    ASSERT_TRUE (import->importIntoProject (load(), false));

    const auto layer = projectPreset ("Drums").getChildWithName (IDs::LAYER);
    // A sample whose path is cleared stays in its layer, so the children still line up with the
    // table.
    ASSERT_EQ (layer.getNumChildren(), (int) std::size (cases));

    for (int i = 0; i < layer.getNumChildren(); ++i)
        EXPECT_EQ (layer.getChild (i)[IDs::sampleFilePath].toString(), cases[i].expected) << cases[i].stored;
}

TEST_F (ExpansionProjectImportTest, TheSkinReplacesTheGuiWithItsPathsReanchored)
{
    // The content is XML text and no picture: the paths are matched without an image being
    // decoded.
    writeTree (folder.getChildFile ("GUI/Images/bg.png"), juce::ValueTree ("x"));
    writeTree (folder.getChildFile ("GUI/Images/knob.png"), juce::ValueTree ("x"));
    writeWav (folder.getChildFile ("Samples/clap.wav"));
    // An existing file whose name is missing from GUI/Images, so keeping the path would tie the
    // project to a file outside the expansion.
    const auto usersFader = writeTree (root.getChildFile ("Private/fader.png"), juce::ValueTree ("x"));

    juce::ValueTree skin ("GUI");
    skin.setProperty (IDs::bgImagePath, "D:\\Other Machine\\Art\\bg.png", nullptr);
    skin.setProperty ("skinName", "Night", nullptr);
    juce::ValueTree knob ("KNOB");
    knob.setProperty (IDs::stripImagePath, "/home/maker/Art/knob.png", nullptr);
    knob.setProperty (IDs::faderImagePath, usersFader.getFullPathName(), nullptr);
    // The pad sits inside the knob, so its sample path is reached only if the import goes below
    // the skin's direct children. It is matched against the expansion's samples, not its images.
    juce::ValueTree pad ("DRUMPAD");
    pad.setProperty (IDs::sampleFilePath, "C:\\Kits\\clap.wav", nullptr);
    skin.appendChild (knob, nullptr);
    knob.appendChild (pad, nullptr);
    writeTree (folder.getChildFile ("GUI/skin.xml"), skin);

    // gui refers to the project's own node, and == on value trees compares nodes, not contents, so
    // the check after the import fails if the node is swapped for another.
    auto gui = state.getChildWithName (IDs::GUI);
    // The skin has no such property, so its absence afterwards shows that the old content is
    // dropped and not merged.
    gui.setProperty ("oldProperty", 1, nullptr);

    EXPECT_TRUE (import->replaceGUI (load()));

    // The project's GUI node stays and takes the skin's properties and children.
    EXPECT_EQ (state.getChildWithName (IDs::GUI), gui);
    EXPECT_FALSE (gui.hasProperty ("oldProperty"));
    EXPECT_EQ (gui["skinName"].toString(), "Night");
    EXPECT_EQ (gui[IDs::bgImagePath].toString(), inside ("GUI/Images/bg.png"));

    const auto importedKnob = gui.getChildWithName ("KNOB");
    EXPECT_EQ (importedKnob[IDs::stripImagePath].toString(), inside ("GUI/Images/knob.png"));
    // Here an image path without a match is cleared, whereas rebindExpansionImagePaths() by itself
    // leaves it as stored.
    EXPECT_EQ (importedKnob[IDs::faderImagePath].toString(), "");
    EXPECT_EQ (importedKnob.getChildWithName ("DRUMPAD")[IDs::sampleFilePath].toString(),
               inside ("Samples/clap.wav"));

    // A project without a GUI gets the skin as its GUI.
    state.removeChild (gui, nullptr);
    EXPECT_TRUE (import->replaceGUI (expansion));
    EXPECT_EQ (state.getChildWithName (IDs::GUI)["skinName"].toString(), "Night");
}

TEST_F (ExpansionProjectImportTest, AnExpansionWithoutPresetsImportsOnlyItsSkin)
{
    for (const bool withSkin : { true, false })
    {
        SCOPED_TRACE (withSkin ? "with a skin" : "without a skin");
        // SetUp() has already run for this test, so each round first clears that state away. The
        // second round then starts with counters at 0 and without the skin file of the first.
        TearDown();
        SetUp();

        if (withSkin)
            writeTree (folder.getChildFile ("GUI/skin.xml"),
                       juce::ValueTree ("GUI").setProperty ("skinName", "Night", nullptr));

        // The result tells whether anything came in: with no presets in the folder, it hangs on
        // the skin alone.
        EXPECT_EQ (import->importIntoProject (load(), true), withSkin);
        EXPECT_EQ (state.getChildWithName (IDs::GUI)["skinName"].toString(), withSkin ? "Night" : "");
        EXPECT_EQ (projectPresetNames(), juce::StringArray{ "Preset 1" });
        EXPECT_EQ (modified, withSkin ? 1 : 0);
        EXPECT_EQ (reloads, withSkin ? 1 : 0);

        // Without the skin asked for, there is nothing to import.
        EXPECT_FALSE (import->importIntoProject (expansion, false));
        // An expansion that was never loaded has no skin to give.
        EXPECT_FALSE (import->replaceGUI (Expansion()));
    }
}
