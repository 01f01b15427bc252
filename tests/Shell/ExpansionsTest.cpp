/*
 * Checks expansion packs, folders that bring their own presets, samples and skin, from loading one
 * to restoring it out of a saved session. Each processor test writes a bundle and some packs to
 * disk, builds the processor and then loads a pack by its index, because construction and loading
 * are when the files are read. Loading replaces the list of presets, applies the first one and
 * tells the listeners. A second theme is containment: presets and samples that lie outside the
 * pack, whether reached by a path or by a link, must not be used. The sample lookup is also tested
 * on its own against a fixed folder tree.
 */
#include "ExportedPluginProcessor.h"
#include "ExportedPluginProcessorSamples.h"
#include "ShellFixtures.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ShellFixtures::samplerSounds;
// Creates the missing parent folders and hands the file back, so a caller can keep its path or
// step up to its folder in the same expression.
juce::File writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (tree.toXmlString());
    return file;
}

juce::File writeWav (const juce::File& file, int frames = 2000)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();

    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    // ASSERT cannot be used in a function that returns a value, hence the EXPECT followed by an
    // explicit null check.
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    // The writer is destroyed as the function returns, which completes the header, so the caller
    // gets a finished file.
    return file;
}

juce::ValueTree expansionPresetNamed (const juce::String& name, const juce::String& samplePath = {},
                                      int rootNote = 60)
{
    juce::ValueTree preset ("PRESET");
    preset.setProperty ("presetName", name, nullptr);

    // Without a sample path the preset has no LAYER at all. With one, the nesting is PRESET,
    // LAYER, SAMPLE.
    if (samplePath.isNotEmpty())
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleFilePath", samplePath, nullptr);
        sample.setProperty ("rootNote", rootNote, nullptr);
        juce::ValueTree layer ("LAYER");
        layer.appendChild (sample, nullptr);
        preset.appendChild (layer, nullptr);
    }

    return preset;
}

// An empty containerType puts the presets directly under INSTRUMENT. Otherwise they go into one
// child of that type.
juce::ValueTree instrumentWith (const juce::String& containerType,
                                std::initializer_list<juce::ValueTree> presets)
{
    juce::ValueTree instrument ("INSTRUMENT");
    // A ValueTree is a handle to a shared node, so adding to target adds to instrument. Assigning
    // a new container to target moves the handle alone and leaves instrument as it was.
    auto target = instrument;

    if (containerType.isNotEmpty())
    {
        target = juce::ValueTree (containerType);
        instrument.appendChild (target, nullptr);
    }

    for (const auto& p : presets)
        target.appendChild (p, nullptr);

    return instrument;
}

// Records each callback in order, so a test can see how often it was told as well as which index.
// It must be removed from the manager before it goes out of scope, because the fixture's processor
// outlives the test body.
struct SelectionListener : public ExpansionManager::Listener
{
    void expansionSelected (int index) override { selections.add (index); }
    juce::Array<int> selections;
};

/** A bundle of the test's own and an empty expansions folder where the processor looks. */
class ShellExpansions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("expansions-bundle", "");
        resources.createDirectory();
        // Must be in force before a test builds its processor, which reads the bundle while it is
        // constructed.
        setResourcesFolderOverrideForTesting (resources);

        expansionsFolder = ShellFixtures::installedExpansionsFolder();
        // Packs left by another run would shift the indexes that the tests rely on, so the folder
        // starts out empty.
        expansionsFolder.deleteRecursively();
        expansionsFolder.createDirectory();
    }

    void TearDown() override
    {
        // The processor goes first, while its bundle and expansion files still exist and the
        // override still points at them.
        processor.reset();
        setResourcesFolderOverrideForTesting ({});
        resources.deleteRecursively();
        expansionsFolder.deleteRecursively();
    }

    void writeInstrument (const juce::ValueTree& tree) const
    {
        writeTree (resources.getChildFile ("InstrumentState.xml"), tree);
    }

    // Returns the pack's folder, not the expansion.xml written into it, so that callers can add
    // presets, samples and a skin. Packs have to be made before the processor, since the tests do
    // not ask for a new scan.
    juce::File makeExpansion (const juce::String& folderName) const
    {
        juce::ValueTree meta ("EXPANSION");
        meta.setProperty ("expansionName", folderName, nullptr);
        return writeTree (expansionsFolder.getChildFile (folderName).getChildFile ("expansion.xml"), meta)
            .getParentDirectory();
    }

    // Each call replaces the previous processor, so references from an earlier call are dead
    // afterwards. The new one is fully built before the old one is destroyed.
    ExportedPluginProcessor& make()
    {
        processor = std::make_unique<ExportedPluginProcessor>();
        return *processor;
    }

    juce::File resources, expansionsFolder;
    std::unique_ptr<ExportedPluginProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (ShellExpansions, ExpansionPresetsReplaceTheBuiltInListAndTheFirstApplies)
{
    writeInstrument (
        instrumentWith ("PRESETS", { expansionPresetNamed ("Built A"), expansionPresetNamed ("Built B") }));
    const auto pack = makeExpansion ("Pack");
    const auto bass =
        writeTree (pack.getChildFile ("Presets/Bass/preset.xml"), expansionPresetNamed ("Bass"));
    const auto lead =
        writeTree (pack.getChildFile ("Presets/Lead/preset.xml"), expansionPresetNamed ("Lead"));
    pack.getChildFile ("Presets/Lead/readme.txt").replaceWithText ("x");
    makeExpansion ("Other");

    auto& p = make();
    ASSERT_EQ (p.getExpansionManager().getNumExpansions(), 2);
    // Pack was made first but Other comes first: the order goes by name, not by creation, so Pack
    // has index 1 below.
    EXPECT_EQ (p.getExpansionManager().getExpansion (0)->name, "Other");
    EXPECT_EQ (p.getCurrentExpansionIndex(), -1);
    // Finding packs does not change the preset list. That takes loadExpansion.
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Built A", "Built B" }));

    SelectionListener listener;
    p.getExpansionManager().addListener (&listener);

    p.loadExpansion (1);
    EXPECT_EQ (p.getCurrentExpansionIndex(), 1);
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 1 }));
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Bass", "Lead" }));

    const auto& working = p.getWorkingPreset();
    EXPECT_EQ (working.getProperty ("presetName").toString(), "Bass");
    EXPECT_EQ (working.getProperty ("presetSource").toString(), "EXPANSION");
    // The default of -9 cannot be mistaken for a real index or for -1, so a missing property fails
    // the check instead of passing as 0.
    EXPECT_EQ ((int) working.getProperty ("presetExpansionIndex", -9), 1);
    EXPECT_EQ ((int) working.getProperty ("presetExpansionPresetIndex", -9), 0);
    EXPECT_EQ (working.getProperty ("presetSourceFile").toString(), bass.getFullPathName());
    // The working preset is no longer one of the built-in list, so that list has no current entry.
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);

    EXPECT_TRUE (p.loadExpansionPreset (1));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Lead");
    EXPECT_EQ ((int) p.getWorkingPreset().getProperty ("presetExpansionPresetIndex", -9), 1);
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetSourceFile").toString(), lead.getFullPathName());
    // The pack has two presets, at 0 and 1. Indexes on either side are refused, and Lead stays the
    // working preset.
    EXPECT_FALSE (p.loadExpansionPreset (2));
    EXPECT_FALSE (p.loadExpansionPreset (-1));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Lead");

    // The same expansion again: read afresh, first preset again, nobody told.
    writeTree (pack.getChildFile ("Presets/Arp/preset.xml"), expansionPresetNamed ("Arp"));
    juce::ValueTree skin ("GUI");
    skin.setProperty ("skinMark", 2, nullptr);
    writeTree (pack.getChildFile ("GUI/skin.xml"), skin);

    p.loadExpansion (1);
    // Still one entry: the listener is told when the selection changes, and 1 to 1 is not a
    // change.
    EXPECT_EQ (listener.selections, juce::Array<int> ({ 1 }));
    // Arp was added after the processor was built and sorts ahead of Bass, so it shows both the
    // fresh read and the new first preset.
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Arp", "Bass", "Lead" }));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Arp");
    EXPECT_EQ ((int) p.getGuiState().getProperty ("skinMark"), 2);

    // The processor lives on until TearDown, while the listener ends with this body.
    p.getExpansionManager().removeListener (&listener);
}

TEST_F (ShellExpansions, PresetsWithoutAContainerAreReplacedInPlace)
{
    auto instrument =
        instrumentWith ({}, { expansionPresetNamed ("Loose A"), expansionPresetNamed ("Loose B") });
    // The instrument now has four children: two loose presets, an FX_PRESET and a LAYOUT.
    instrument.appendChild (juce::ValueTree ("FX_PRESET"), nullptr);
    instrument.appendChild (juce::ValueTree ("LAYOUT"), nullptr);
    writeInstrument (instrument);
    const auto pack = makeExpansion ("Pack");
    writeTree (pack.getChildFile ("Presets/one.xml"), expansionPresetNamed ("One"));

    auto& p = make();
    p.loadExpansion (0);

    const auto& state = p.getInstrumentState();
    // Both loose presets and the FX_PRESET are gone, LAYOUT is kept, and the pack's preset is
    // added after it.
    ASSERT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ (state.getChild (0).getType().toString(), "LAYOUT");
    EXPECT_EQ (state.getChild (1).getProperty ("presetName").toString(), "One");
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "One" }));
}

TEST_F (ShellExpansions, BundleWithoutInstrumentStillListsTheExpansionPresets)
{
    const auto pack = makeExpansion ("Pack");
    writeTree (pack.getChildFile ("Presets/one.xml"), expansionPresetNamed ("One"));

    auto& p = make();
    // No InstrumentState.xml was written, so the pack's list has no instrument tree to go into
    // beforehand.
    EXPECT_FALSE (p.getInstrumentState().isValid());
    p.loadExpansion (0);
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "One" }));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "One");
}

TEST_F (ShellExpansions, IndexPastTheEndIsStoredAndChangesNothingElse)
{
    writeInstrument (instrumentWith ("PRESETS", { expansionPresetNamed ("Built A") }));
    writeTree (makeExpansion ("Pack").getChildFile ("Presets/one.xml"), expansionPresetNamed ("One"));

    auto& p = make();
    SelectionListener listener;
    p.getExpansionManager().addListener (&listener);

    // With a single pack just index 0 is valid. The index is remembered all the same, but no
    // listener is told and the presets stay.
    p.loadExpansion (5);
    EXPECT_EQ (p.getCurrentExpansionIndex(), 5);
    EXPECT_TRUE (listener.selections.isEmpty());
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Built A" }));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Built A");
    // The stored index 5 leads to no pack, so there is no preset 0 to load, although Pack itself
    // has one.
    EXPECT_FALSE (p.loadExpansionPreset (0));

    p.getExpansionManager().removeListener (&listener);
}

TEST_F (ShellExpansions, SkinOnlyExpansionKeepsThePresetsAndAppliesItsSkin)
{
    writeInstrument (instrumentWith ("PRESETS", { expansionPresetNamed ("Built A") }));
    const auto pack = makeExpansion ("Skin");
    pack.getChildFile ("GUI/Images").createDirectory();
    // Plain text is enough here because the test compares paths and never shows the image.
    pack.getChildFile ("GUI/Images/knob.png").replaceWithText ("png");
    juce::ValueTree skin ("GUI");
    juce::ValueTree knob ("KNOB");
    // Both paths point to a folder outside the pack. knob.png also exists in GUI/Images and is
    // matched by its file name, while strip.png does not, so its path is left as written.
    knob.setProperty ("bgImagePath", "/Users/author/art/knob.png", nullptr);
    knob.setProperty ("stripImagePath", "/Users/author/art/strip.png", nullptr);
    skin.appendChild (knob, nullptr);
    writeTree (pack.getChildFile ("GUI/skin.xml"), skin);
    // Presets that do not parse count as none.
    pack.getChildFile ("Presets/broken.xml").replaceWithText ("not xml at all");

    auto& p = make();
    const auto counter = p.getStateChangeCounter();
    p.loadExpansion (0);

    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Built A" }));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Built A");
    // Loading just a skin does not count as a change of state.
    EXPECT_EQ (p.getStateChangeCounter(), counter);
    ASSERT_TRUE (p.getGuiState().hasType ("GUI"));
    const auto readKnob = p.getGuiState().getChild (0);
    EXPECT_EQ (readKnob.getProperty ("bgImagePath").toString(),
               pack.getChildFile ("GUI/Images/knob.png").getFullPathName());
    EXPECT_EQ (readKnob.getProperty ("stripImagePath").toString(), "/Users/author/art/strip.png");

    // Its unreadable preset file is still addressed by its place.
    EXPECT_FALSE (p.loadExpansionPreset (0));
}

TEST_F (ShellExpansions, PresetLinkOutOfTheExpansionIsNotRead)
{
    const auto pack = makeExpansion ("Pack");
    writeTree (pack.getChildFile ("Presets/a.xml"), expansionPresetNamed ("Inside"));
    const auto secret =
        writeTree (resources.getChildFile ("private/secret.xml"), expansionPresetNamed ("Secret"));
    // The name sorts ahead of a.xml, so if the link were followed, Secret would be the first
    // preset and the one applied on loading.
    ASSERT_TRUE (secret.createSymbolicLink (pack.getChildFile ("Presets/0-link.xml"), true));

    auto& p = make();
    p.loadExpansion (0);
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "Inside" }));
    EXPECT_EQ (p.getWorkingPreset().getProperty ("presetName").toString(), "Inside");
    // The link takes up no place either. If it did, a.xml would sit at index 1 and this call would
    // succeed.
    EXPECT_FALSE (p.loadExpansionPreset (1));
}

//==============================================================================
struct SampleFileCase
{
    const char* label;
    juce::String storedPath; // "<pack>" and "<out>" stand for the folders' full paths
    const char* expected;    // path below the pack, or "" for no file
};

class ExpansionSampleFiles : public ::testing::TestWithParam<SampleFileCase>
{
};

TEST_P (ExpansionSampleFiles, FindsOnlyFilesInsideTheExpansion)
{
    const auto root = TestSupport::testHome().getChildFile ("expansion-samples");
    // The first case to run in a process writes the tree and the later ones share it. The flag is
    // set at the very end, so if an ASSERT stops the set-up halfway, the next case deletes the
    // remains and starts again.
    static bool written = false;
    const auto pack = root.getChildFile ("Pack");
    const auto out = root.getChildFile ("Out");

    if (! written)
    {
        root.deleteRecursively();
        // create makes empty files together with their folders, which is enough for a search that
        // goes by path. pad.wav exists twice so that the order of the fallback can be seen.
        for (const auto* path : { "Samples/pad.wav", "Presets/Warm/Samples/warm.wav",
                                  "Presets/Warm/Samples/pad.wav", "Deep/a/b/lost.wav" })
            pack.getChildFile (path).create();
        writeTree (pack.getChildFile ("expansion.xml"), juce::ValueTree ("EXPANSION"));
        for (const auto* path : { "secret.wav", "linked/hidden.wav" })
            out.getChildFile (path).create();
        // Two ways out of the pack: a link to a folder below Deep, and a link to a single file in
        // Samples.
        ASSERT_TRUE (out.getChildFile ("linked").createSymbolicLink (pack.getChildFile ("Deep/link"), true));
        ASSERT_TRUE (
            out.getChildFile ("secret.wav").createSymbolicLink (pack.getChildFile ("Samples/s.wav"), true));
        written = true;
    }

    Expansion expansion;
    ASSERT_TRUE (expansion.loadFromFolder (pack));

    const auto stored = GetParam()
                            .storedPath.replace ("<pack>", pack.getFullPathName())
                            .replace ("<out>", out.getFullPathName());
    const auto found = findExpansionSampleFile (expansion, stored);
    const juce::String expected (GetParam().expected);

    // A default File stands for nothing found.
    if (expected.isEmpty())
        EXPECT_EQ (found, juce::File()) << found.getFullPathName();
    else
        EXPECT_EQ (found, pack.getChildFile (expected)) << found.getFullPathName();
}

// Stored paths are trimmed and backslashes count as separators. A path that does not lead to a
// file in the pack is tried by its file name, with Samples first: pad.wav from another machine
// gives Samples/pad.wav, not the copy in Presets/Warm/Samples. secret.wav has no namesake in the
// pack, so the climbing paths and the absolute one end with nothing.
INSTANTIATE_TEST_SUITE_P (
    StoredPaths, ExpansionSampleFiles,
    testing::Values (SampleFileCase{ "RelativeInside", "Presets/Warm/Samples/warm.wav",
                                     "Presets/Warm/Samples/warm.wav" },
                     SampleFileCase{ "RelativeWithBackslashes", " Presets\\Warm\\Samples\\pad.wav ",
                                     "Presets/Warm/Samples/pad.wav" },
                     SampleFileCase{ "AbsoluteInside", "<pack>/Deep/a/b/lost.wav", "Deep/a/b/lost.wav" },
                     SampleFileCase{ "AuthorsMachineFallsBackToSamples", "C:\\Users\\ann\\Pads\\pad.wav",
                                     "Samples/pad.wav" },
                     SampleFileCase{ "NameFoundDeeper", "/home/ann/lost.wav", "Deep/a/b/lost.wav" },
                     SampleFileCase{ "RelativeClimbingOut", "../Out/secret.wav", "" },
                     SampleFileCase{ "RelativeClimbingFarOut", "Samples/../../Out/secret.wav", "" },
                     SampleFileCase{ "AbsoluteOutside", "<out>/secret.wav", "" },
                     SampleFileCase{ "LinkOutByPath", "Samples/s.wav", "" },
                     SampleFileCase{ "LinkedFolderNotSearched", "hidden.wav", "" },
                     SampleFileCase{ "DotDotName", "Samples/..", "" }, SampleFileCase{ "Empty", "  ", "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST_F (ShellExpansions, ExpansionPresetPlaysItsSamplesFromTheExpansion)
{
    writeInstrument (instrumentWith ("PRESETS", { expansionPresetNamed ("Built A") }));
    const auto pack = makeExpansion ("Pack");
    writeWav (pack.getChildFile ("Samples/tone.wav"));
    writeWav (pack.getChildFile ("Presets/Keys/Samples/keys.wav"));
    // A real file directly beside the pack, so preset c is refused for where the file lies and not
    // because it is missing.
    writeWav (expansionsFolder.getChildFile ("outside.wav"));
    writeTree (pack.getChildFile ("Presets/a.xml"),
               expansionPresetNamed ("Tone", "D:\\Author\\Samples\\tone.wav", 57));
    writeTree (pack.getChildFile ("Presets/b.xml"),
               expansionPresetNamed ("Keys", "Presets/Keys/Samples/keys.wav", 64));
    writeTree (pack.getChildFile ("Presets/c.xml"), expansionPresetNamed ("Out", "../outside.wav", 60));

    auto& p = make();
    p.loadExpansion (0);

    auto sounds = samplerSounds (p);
    // The first preset names a path on another machine. tone.wav is found by name in the pack's
    // Samples folder and keeps the preset's root note of 57.
    ASSERT_EQ (sounds.size(), 1);
    EXPECT_EQ (sounds[0]->getName(), "tone");
    EXPECT_EQ (sounds[0]->getRootNote(), 57);

    ASSERT_TRUE (p.loadExpansionPreset (1));
    sounds = samplerSounds (p);
    ASSERT_EQ (sounds.size(), 1);
    EXPECT_EQ (sounds[0]->getName(), "keys");

    // The preset loads even though its sample is refused. The empty list also shows that the sound
    // of Keys was cleared and did not stay behind.
    ASSERT_TRUE (p.loadExpansionPreset (2));
    EXPECT_TRUE (samplerSounds (p).isEmpty());
}

//==============================================================================
TEST_F (ShellExpansions, SavedSessionRestoresTheExpansionPresetAndItsControls)
{
    writeInstrument (
        instrumentWith ("PRESETS", { expansionPresetNamed ("Built A"), expansionPresetNamed ("Built B") }));
    const auto pack = makeExpansion ("Pack");
    writeTree (pack.getChildFile ("Presets/a.xml"), expansionPresetNamed ("One"));
    writeTree (pack.getChildFile ("Presets/b.xml"), expansionPresetNamed ("Two"));

    juce::MemoryBlock saved;
    {
        auto& first = make();
        first.loadExpansion (0);
        // Moves off preset 0, which loading the pack applies by itself, so the restored index
        // proves that it came from the chunk.
        ASSERT_TRUE (first.loadExpansionPreset (1));
        first.setControlValue ("myKnob", 0.4f);
        first.getStateInformation (saved);
    }

    auto& second = make();
    // A new instance starts with the built-in presets. What follows therefore comes from the chunk
    // alone.
    EXPECT_EQ (second.getWorkingPreset().getProperty ("presetName").toString(), "Built A");
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (second.getCurrentExpansionIndex(), 0);
    EXPECT_EQ (second.getPresetNames(), juce::StringArray ({ "One", "Two" }));
    const auto& working = second.getWorkingPreset();
    EXPECT_EQ (working.getProperty ("presetName").toString(), "Two");
    EXPECT_EQ (working.getProperty ("presetSource").toString(), "EXPANSION");
    EXPECT_EQ ((int) working.getProperty ("presetExpansionPresetIndex", -9), 1);
    // As after a direct load, a preset from a pack leaves the built-in list without a current
    // entry.
    EXPECT_EQ (second.getCurrentPresetIndex(), -1);
    EXPECT_FLOAT_EQ (second.getControlValue ("myKnob"), 0.4f);

    // An expansion that is gone leaves the instance as it was.
    pack.deleteRecursively();
    // Built after the pack was deleted, so the index stored in the same chunk has nothing to refer
    // to.
    auto& third = make();
    third.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (third.getWorkingPreset().getProperty ("presetName").toString(), "Built A");
    EXPECT_EQ (third.getPresetNames(), juce::StringArray ({ "Built A", "Built B" }));
}
