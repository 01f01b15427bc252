/*
 * Writes small resource bundles and asset folders to disk and checks what a newly built processor,
 * or the asset look-up functions, make of them. The processor loads its state trees and images
 * while it is constructed, so a test writes the files first and builds the processor last. The
 * resources override, the assets provider and the per-user data folder outlast a single test, so
 * what is set or written there is undone at the end. Pictures are tiny PNGs of one flat colour,
 * which lets a single pixel show that the right file was decoded.
 */
#include "ExportedPluginProcessor.h"
#include "Parameters/AssetsLocation.h"
#include "ShellIdentity.h"
#include "SimpleSamplerSound.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// PNG is lossless, so tests can compare a decoded pixel with the colour for exact equality.
juce::MemoryBlock pngBytes (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Creates the parent folders as well, so callers can pass a nested path straight away.
void writeBundlePng (const juce::File& file, juce::Colour colour)
{
    file.getParentDirectory().createDirectory();
    // Both temporary blocks live until the call returns, so the data pointer stays valid while the
    // file is written.
    file.replaceWithData (pngBytes (colour).getData(), pngBytes (colour).getSize());
}

/** A bundle's resources folder and a GUI assets folder of the test's own. */
class BundleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        resources = temp.getNonexistentChildFile ("bundle-resources", "");
        assets = temp.getNonexistentChildFile ("gui-assets", "");
        resources.createDirectory();
        assets.createDirectory();
        // From here on, processors built by the test read this folder.
        setResourcesFolderOverrideForTesting (resources);

        // The provider captures a copy of the File, so it does not depend on the fixture object
        // being alive.
        const auto folder = assets;
        setGuiAssetsFolderProvider ([folder] { return folder; });
    }

    // An empty File and an empty function take the overrides away again. The per-user folder is
    // removed too, or a picture left there could be found by a later test.
    void TearDown() override
    {
        setResourcesFolderOverrideForTesting ({});
        setGuiAssetsFolderProvider ({});
        resources.deleteRecursively();
        assets.deleteRecursively();
        userAssets().deleteRecursively();
    }

    // One of the per-user places that the asset search looks in; tests that need it write their
    // files below it.
    static juce::File userAssets()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Halvorquinte/Kavrino/Assets");
    }

    void writeInstrument (const juce::ValueTree& tree) const
    {
        tree.createXml()->writeTo (resources.getChildFile ("InstrumentState.xml"));
    }

    void writeGui (const juce::ValueTree& tree) const
    {
        tree.createXml()->writeTo (resources.getChildFile ("GUIState.xml"));
    }

    // Keeps the list's order and its repeats, because several tests check exactly those.
    static juce::StringArray imageNames (const ExportedPluginProcessor& processor)
    {
        juce::StringArray names;
        for (const auto* entry : processor.getNamedImages())
            names.add (entry->name);
        return names;
    }

    juce::File resources, assets;
};

// Builds a PRESET with just the given properties, so that anything left out has to come from the
// processor's defaults.
juce::ValueTree presetWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree preset ("PRESET");
    for (const auto& [name, value] : properties)
        preset.setProperty (name, value, nullptr);
    return preset;
}
} // namespace

//==============================================================================
TEST_F (BundleFixture, ReadsBothStateTreesFromTheResourcesFolder)
{
    juce::ValueTree gui ("GUI");
    gui.setProperty ("pluginResizable", true, nullptr);
    writeGui (gui);
    juce::ValueTree instrument ("INSTRUMENT");
    // The attack serves as a marker: finding 0.3 in the envelope shows that the preset was applied
    // and not merely parsed.
    instrument.appendChild (presetWith ({ { "attack", 0.3 } }), nullptr);
    writeInstrument (instrument);

    ExportedPluginProcessor processor;
    EXPECT_TRUE (processor.getGuiState().hasType ("GUI"));
    EXPECT_TRUE ((bool) processor.getGuiState()["pluginResizable"]);
    EXPECT_TRUE (processor.getInstrumentState().hasType ("INSTRUMENT"));
    EXPECT_FLOAT_EQ (processor.getEnvelope().attack, 0.3f);
}

TEST_F (BundleFixture, MalformedOrMissingFilesLeaveTheirTreeInvalid)
{
    // The text is not well-formed XML, so it yields no tree, and that must not affect the
    // instrument file beside it.
    resources.getChildFile ("GUIState.xml").replaceWithText ("<GUI><unclosed");
    // Valid but without a preset, which is why the current index stays at -1.
    juce::ValueTree instrument ("INSTRUMENT");
    writeInstrument (instrument);

    {
        ExportedPluginProcessor processor;
        EXPECT_FALSE (processor.getGuiState().isValid());
        EXPECT_TRUE (processor.getInstrumentState().isValid());
        EXPECT_EQ (processor.getCurrentPresetIndex(), -1);
    }

    // This folder was never created; the processor must still construct, with both trees invalid
    // and no images.
    setResourcesFolderOverrideForTesting (resources.getChildFile ("missing"));
    ExportedPluginProcessor processor;
    EXPECT_FALSE (processor.getGuiState().isValid());
    EXPECT_FALSE (processor.getInstrumentState().isValid());
    EXPECT_TRUE (processor.getNamedImages().isEmpty());
}

TEST_F (BundleFixture, FirstPresetIsFoundInTheContainerOrAmongDirectChildren)
{
    // The tree comes from a function so that it is built when its row runs; what names the row in
    // a failure message.
    struct Case
    {
        const char* what;
        std::function<juce::ValueTree()> make;
        float attack;
    };

    const std::vector<Case> cases{
        { "PRESETS container",
          []
          {
              // The direct child with 0.9 stands first in the tree, yet the preset in the
              // container must win with 0.2.
              juce::ValueTree instrument ("INSTRUMENT");
              instrument.appendChild (presetWith ({ { "attack", 0.9 } }), nullptr);
              juce::ValueTree presets ("PRESETS");
              presets.appendChild (presetWith ({ { "attack", 0.2 } }), nullptr);
              instrument.appendChild (presets, nullptr);
              return instrument;
          },
          0.2f },
        { "older Presets container",
          []
          {
              // Tree type names are case-sensitive, so this spelling needs a match of its own.
              juce::ValueTree instrument ("INSTRUMENT");
              juce::ValueTree presets ("Presets");
              presets.appendChild (presetWith ({ { "attack", 0.4 } }), nullptr);
              instrument.appendChild (presets, nullptr);
              return instrument;
          },
          0.4f },
        { "empty PRESETS, direct children",
          []
          {
              // An empty container must not end the search. LAYER is passed over, FX_PRESET counts
              // as a preset, and since it stands before the PRESET with 0.7 the result is 0.6.
              juce::ValueTree instrument ("INSTRUMENT");
              instrument.appendChild (juce::ValueTree ("PRESETS"), nullptr);
              instrument.appendChild (juce::ValueTree ("LAYER"), nullptr);
              juce::ValueTree fx ("FX_PRESET");
              fx.setProperty ("attack", 0.6, nullptr);
              instrument.appendChild (fx, nullptr);
              instrument.appendChild (presetWith ({ { "attack", 0.7 } }), nullptr);
              return instrument;
          },
          0.6f },
    };

    for (const auto& c : cases)
    {
        writeInstrument (c.make());
        ExportedPluginProcessor processor;
        EXPECT_FLOAT_EQ (processor.getEnvelope().attack, c.attack) << c.what;
        EXPECT_EQ (processor.getCurrentPresetIndex(), 0) << c.what;
    }
}

// Checks which property wins when two could supply the same setting, and what applies when neither
// is there.
TEST_F (BundleFixture, FirstPresetSeedsEnvelopeModeAndGlide)
{
    struct Case
    {
        juce::ValueTree preset;
        int mode;
        float glide;
    };

    // synthMode goes before voiceMode, so 0 beats 2, and glideTime goes before glide, so 0.5 beats
    // 0.25. A preset with none of them gives mode 1 and no glide.
    for (const auto& c :
         std::vector<Case>{ { presetWith ({ { "voiceMode", 2 } }), 2, 0.0f },
                            { presetWith ({ { "synthMode", 0 }, { "voiceMode", 2 } }), 0, 0.0f },
                            { presetWith ({}), 1, 0.0f },
                            { presetWith ({ { "glide", 0.25 } }), 1, 0.25f },
                            { presetWith ({ { "glideTime", 0.5 }, { "glide", 0.25 } }), 1, 0.5f } })
    {
        juce::ValueTree instrument ("INSTRUMENT");
        instrument.appendChild (c.preset, nullptr);
        writeInstrument (instrument);

        ExportedPluginProcessor processor;
        EXPECT_EQ (processor.getSynthMode(), c.mode);
        EXPECT_FLOAT_EQ (processor.getGlideTime(), c.glide);

        // No row sets an envelope property, so these are the values a preset gets for the ones it
        // lacks.
        const auto envelope = processor.getEnvelope();
        EXPECT_FLOAT_EQ (envelope.attack, 0.01f);
        EXPECT_FLOAT_EQ (envelope.decay, 0.1f);
        EXPECT_FLOAT_EQ (envelope.sustain, 1.0f);
        EXPECT_FLOAT_EQ (envelope.release, 0.1f);
    }
}

TEST_F (BundleFixture, EmbeddedImagesAreDecodedWithTheirScale)
{
    juce::ValueTree gui ("GUI");
    juce::ValueTree images ("IMAGES");

    const auto addImage = [&] (const char* name, const juce::String& data, juce::var scale)
    {
        juce::ValueTree entry (name);
        entry.setProperty ("imageData", data, nullptr);
        // A void scale leaves the property out altogether, which is a different input from a scale
        // of 0.
        if (! scale.isVoid())
            entry.setProperty ("imageScale", scale, nullptr);
        images.appendChild (entry, nullptr);
    };

    // JUCE's own text form for a memory block: the size in bytes, a dot, then the encoded data.
    const auto red = pngBytes (juce::Colours::red).toBase64Encoding();
    addImage ("zeroScale", red, 0.0);
    addImage ("doubleScale", red, 2.0);
    addImage ("noScale", red, {});
    // Three ways to fail: text without the size and dot, bytes that decode but are no picture, and
    // no text at all. Each must be left out without disturbing the entries before it.
    addImage ("notBase64", "just text", 1.0);
    addImage ("notAnImage", juce::MemoryBlock ("abcdefgh", 8).toBase64Encoding(), 1.0);
    addImage ("empty", "", 1.0);
    gui.appendChild (images, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    const auto& entries = processor.getNamedImages();
    ASSERT_EQ (imageNames (processor), juce::StringArray ({ "zeroScale", "doubleScale", "noScale" }));
    // A scale of 0 and a missing scale both become 1.
    EXPECT_FLOAT_EQ (entries[0]->scale, 1.0f);
    EXPECT_FLOAT_EQ (entries[1]->scale, 2.0f);
    EXPECT_FLOAT_EQ (entries[2]->scale, 1.0f);
    EXPECT_EQ (entries[0]->image.getWidth(), 4);
    EXPECT_EQ (entries[0]->image.getPixelAt (1, 1), juce::Colours::red);
    // The entry carried one picture, so the second one stays invalid.
    EXPECT_FALSE (entries[0]->secondImage.isValid());
}

TEST_F (BundleFixture, ImagesEmbeddedUnderTheirKeyAreFoundByTheirName)
{
    // The program stores "3D Knob" under "_3D_Knob"; the sanitised matching alone would miss it.
    juce::ValueTree gui ("GUI");
    juce::ValueTree images ("IMAGES");
    // An XML element name can't start with a digit or contain a space, hence the altered key.
    // Other comes first so that a look-up falling back on the first entry would be caught.
    for (const auto* key : { "Other", "_3D_Knob" })
    {
        juce::ValueTree entry (key);
        entry.setProperty ("imageData", pngBytes (juce::Colours::red).toBase64Encoding(), nullptr);
        images.appendChild (entry, nullptr);
    }
    gui.appendChild (images, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    const auto* found = processor.findImage ("3D Knob");
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->name, "_3D_Knob");
    // Both spellings must lead to the same entry, which is why the pointers are compared.
    EXPECT_EQ (processor.findImage ("_3D_Knob"), found);
}

TEST_F (BundleFixture, PathPairGivesEntriesByNameAndByFileName)
{
    writeBundlePng (resources.getChildFile ("Assets/knob_big.png"), juce::Colours::blue);

    juce::ValueTree gui ("GUI");
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("stripImageName", "Big Knob", nullptr);
    // The stored folder does not exist here. The file is found by its last part, knob_big.png, in
    // the bundle's Assets folder, and the backslashes have to be understood on other platforms
    // too.
    knob.setProperty ("stripImagePath", "C:\\Art\\knob_big.png", nullptr);
    gui.appendChild (knob, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    // One reference gives two entries, first under the stored name and then under the file name
    // without its extension.
    ASSERT_EQ (imageNames (processor), juce::StringArray ({ "Big Knob", "knob_big" }));
    for (const auto* entry : processor.getNamedImages())
    {
        EXPECT_EQ (entry->image.getPixelAt (0, 0), juce::Colours::blue);
        EXPECT_FLOAT_EQ (entry->scale, 1.0f);
    }
}

TEST_F (BundleFixture, EveryReferenceIsDecodedAgainInTreeOrder)
{
    writeBundlePng (resources.getChildFile ("Assets/knob_big.png"), juce::Colours::blue);
    writeBundlePng (resources.getChildFile ("Assets/back.png"), juce::Colours::green);

    juce::ValueTree gui ("GUI");
    gui.setProperty ("bgImagePath", "/somewhere/back.png", nullptr);
    juce::ValueTree panel ("PANEL");
    // Three knobs share one file: the first hangs directly on the root, the other two inside the
    // panel.
    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree knob ("KNOB");
        knob.setProperty ("stripImagePath", "C:\\Art\\knob_big.png", nullptr);
        (i == 0 ? gui : panel).appendChild (knob, nullptr);
    }
    juce::ValueTree button ("BUTTON");
    button.setProperty ("offImageName", "Off", nullptr);
    button.setProperty ("offImagePath", "back.png", nullptr);
    button.setProperty ("onImageName", "On", nullptr);
    button.setProperty ("onImagePath", "missing.png", nullptr);
    panel.appendChild (button, nullptr);
    gui.appendChild (panel, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    // The root's own background comes first, then its knob, then the panel's two knobs and the
    // button. The knobs have no stored name and so give one entry each, with repeats kept; the
    // button's off picture gives two, and its missing on picture gives none.
    EXPECT_EQ (imageNames (processor),
               juce::StringArray ({ "back", "knob_big", "knob_big", "knob_big", "Off", "back" }));
}

TEST_F (BundleFixture, AssetFolderCopyWinsOverTheStoredAbsolutePath)
{
    // Lies outside the fixture's two folders, so the test removes it itself at the end.
    const auto elsewhere = resources.getSiblingFile (resources.getFileName() + "-elsewhere");
    const auto stored = elsewhere.getChildFile ("Art/logo.png");
    writeBundlePng (stored, juce::Colours::blue);
    writeBundlePng (assets.getChildFile ("Images/Deep/logo.png"), juce::Colours::red);

    // Both files exist, but the one of the same name anywhere below the assets folder is preferred
    // to the stored absolute path.
    EXPECT_EQ (resolveAssetFile (stored.getFullPathName()), assets.getChildFile ("Images/Deep/logo.png"));

    assets.getChildFile ("Images/Deep/logo.png").deleteFile();
    // With that copy gone, the stored path is used as it stands.
    EXPECT_EQ (resolveAssetFile (stored.getFullPathName()), stored);

    writeBundlePng (assets.getChildFile ("Images/relative.png"), juce::Colours::red);
    // A relative path is resolved against the assets folder.
    EXPECT_EQ (resolveAssetFile ("Images/relative.png"), assets.getChildFile ("Images/relative.png"));
    EXPECT_EQ (resolveAssetFile (""), juce::File());
    // A path that leads nowhere gives an empty File, the same answer as an empty path.
    EXPECT_EQ (resolveAssetFile ("C:\\nowhere\\none.png"), juce::File());
    elsewhere.deleteRecursively();
}

TEST_F (BundleFixture, PerUserAssetsAreSearchedByExactName)
{
    // Differs from the stored knob_big.png in upper and lower case alone, which is enough for the
    // search to refuse it. The fader matches exactly and is found in the subfolder.
    writeBundlePng (userAssets().getChildFile ("Sub/Knob_Big.png"), juce::Colours::red);
    writeBundlePng (userAssets().getChildFile ("Sub/fader.png"), juce::Colours::red);

    EXPECT_EQ (resolveAssetFile ("C:\\Art\\knob_big.png"), juce::File());
    EXPECT_EQ (resolveAssetFile ("C:\\Art\\fader.png"), userAssets().getChildFile ("Sub/fader.png"));

    juce::ValueTree gui ("GUI");
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("stripImageName", "Big Knob", nullptr);
    knob.setProperty ("stripImagePath", "C:\\Art\\knob_big.png", nullptr);
    gui.appendChild (knob, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    // An unresolved path adds nothing, not even an empty entry under the stored name Big Knob.
    EXPECT_TRUE (processor.getNamedImages().isEmpty());
}

TEST (ShellFindFileRecursively, ExactNamesOnly)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("find", "");
    folder.getChildFile ("a/b").createDirectory();
    folder.getChildFile ("a/b/Target.png").replaceWithText ("x");

    EXPECT_EQ (findFileRecursively (folder, "Target.png"), folder.getChildFile ("a/b/Target.png"));
    // This and the following checks must all give an empty File: other letter case, an empty name,
    // a start that is a file and not a folder, and a start that does not exist.
    EXPECT_EQ (findFileRecursively (folder, "target.png"), juce::File());
    EXPECT_EQ (findFileRecursively (folder, ""), juce::File());
    EXPECT_EQ (findFileRecursively (folder.getChildFile ("a/b/Target.png"), "Target.png"), juce::File());
    EXPECT_EQ (findFileRecursively (folder.getChildFile ("none"), "Target.png"), juce::File());
    folder.deleteRecursively();
}

// Adds candidates one at a time, from the lowest rank to the highest, and leaves the earlier ones
// in place, so each expectation also proves which folder goes first.
TEST (ShellGuiAssetsSearch, StagedModuleFindsItsBundleAssetsThenThePerUserFolders)
{
    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto staged =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("staged", "");
    // The layout of a Linux VST3 bundle: the module sits in an architecture folder beside
    // Resources, so the search has to climb from the module to reach the assets.
    const auto module = staged.getChildFile ("X.vst3/Contents/x86_64-linux/X.so");
    const auto bundleAssets = staged.getChildFile ("X.vst3/Contents/Resources/Assets");
    module.getParentDirectory().createDirectory();
    module.replaceWithText ("module");
    // The second start file does not exist, leaving the module as the way to the bundle.
    setGuiAssetsStartFiles (module, staged.getChildFile ("host/none"));

    // An empty Assets folder does not qualify, so the per-user folders decide.
    bundleAssets.createDirectory();
    // The test has not created this folder; it is the answer given when no candidate qualifies.
    EXPECT_EQ (getGuiAssetsFolder(), userData.getChildFile ("Kavrino/Assets"));

    const auto firm = userData.getChildFile ("Halvorquinte/Kavrino/Assets");
    // A picture inside Images is enough for this folder to qualify and replace the fallback.
    writeBundlePng (firm.getChildFile ("Images/default_knob.png"), juce::Colours::red);
    EXPECT_EQ (getGuiAssetsFolder(), firm);

    // The folder before it still qualifies, so this one is chosen by rank.
    writeBundlePng (userData.getChildFile ("Kavrino/GuiAssets/Backgrounds/a.png"), juce::Colours::red);
    EXPECT_EQ (getGuiAssetsFolder(), userData.getChildFile ("Kavrino/GuiAssets"));

    // The bundle's own assets win over every per-user folder.
    writeBundlePng (bundleAssets.getChildFile ("default_knob.png"), juce::Colours::red);
    EXPECT_EQ (getGuiAssetsFolder(), bundleAssets);

    // Clears the start files, which would otherwise point later searches at the deleted folder.
    setGuiAssetsStartFiles ({}, {});
    staged.deleteRecursively();
    userData.getChildFile ("Kavrino").deleteRecursively();
    userData.getChildFile ("Halvorquinte").deleteRecursively();
}

TEST_F (BundleFixture, RefusedImagesAreLeftOutAndThePluginStillPlays)
{
    const auto reproducers =
        juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("../../fuzz/reproducers/image_file");
    const auto bytesOf = [&] (const char* name)
    {
        juce::MemoryBlock block;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return a block.
        EXPECT_TRUE (reproducers.getChildFile (name).loadFileAsData (block)) << name;
        return block;
    };
    ASSERT_TRUE (resources.getChildFile ("Assets").createDirectory());
    // Reaches the decoder through a knob's path, while the pictures below are embedded in the GUI
    // tree.
    ASSERT_TRUE (reproducers.getChildFile ("truncated_scan.jpg")
                     .copyFileTo (resources.getChildFile ("Assets/bad.jpg")));

    juce::ValueTree gui ("GUI");
    juce::ValueTree images ("IMAGES");
    const auto addImage = [&] (const char* name, const juce::String& data)
    {
        juce::ValueTree entry (name);
        entry.setProperty ("imageData", data, nullptr);
        images.appendChild (entry, nullptr);
    };
    addImage ("overrun", bytesOf ("overrun_35_bytes.gif").toBase64Encoding());
    addImage ("hugeScreen", bytesOf ("huge_screen.gif").toBase64Encoding());
    // The text announces 99999999999 bytes but brings only four characters of data.
    addImage ("hugeText", "99999999999.AAAA");
    // Placed after the refused ones to show that they do not stop the rest from loading.
    addImage ("good", pngBytes (juce::Colours::red).toBase64Encoding());
    gui.appendChild (images, nullptr);
    juce::ValueTree knob ("KNOB");
    knob.setProperty ("stripImagePath", "C:\\Art\\bad.jpg", nullptr);
    gui.appendChild (knob, nullptr);
    writeGui (gui);

    ExportedPluginProcessor processor;
    EXPECT_EQ (imageNames (processor), juce::StringArray ({ "good" }));

    constexpr int blockSize = 512;
    // From here the test checks that the refused pictures have not kept the processor from making
    // sound.
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> sample (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (sample.getWritePointer (ch), 0.5f, sample.getNumSamples());
    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    processor.getSynthesiser().addSound (new SimpleSamplerSound ("test", sample, 48000.0, notes, 60));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    // Notes that arrive during the start-up mute are dropped, so the window has to pass before the
    // note is sent.
    while (processor.getMuteSamplesRemaining() > 0)
        processor.processBlock (buffer, none);

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    buffer.clear();
    processor.processBlock (buffer, note);
    // Cleared so that the sound measured below must come from the second block, where the note is
    // still held and no new MIDI arrives.
    buffer.clear();
    processor.processBlock (buffer, none);
    EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.0f);
}
