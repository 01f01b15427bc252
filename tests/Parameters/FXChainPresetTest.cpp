/*
 * Checks how a folder of FX presets is chosen on disk, and how an FX chain preset is cut out of a
 * full preset and recognised by its root name. The folder tests work on real directories: a start
 * folder standing in for the program's place, and a Documents folder under the test home. The
 * search may create folders, so one case can change the result of the next; freshProgramFolder()
 * therefore wipes both places and has to run before each independent case. The preset tests work
 * on value trees in memory and need no such reset.
 */
#include "Parameters/FXChainPreset.h"
#include "Parameters/Identifiers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Order matters: the tests take a name's position as its rank within one folder, so "FX Presets"
// beats the other three there.
const char* const nearProgramFolders[] = { "FX Presets", "Presets/FX Chains", "Presets/FX",
                                           "Assets/FX Presets" };

juce::File documents() { return TestSupport::testHome().getChildFile ("Documents"); }

/** A program folder three levels deep in an empty tree, and no documents folders. */
juce::File freshProgramFolder()
{
    // The documents folder is the fallback of the search and may be created by it, so a leftover
    // would change what the next case finds.
    documents().deleteRecursively();
    // Three levels let a test climb two parents, from bin over app to root, and still be inside
    // the fresh folder.
    const auto start = TestSupport::freshFolder ("FXPresetSearch").getChildFile ("root/app/bin");
    start.createDirectory();
    return start;
}

TEST (FXChainPresetFolderTest, TheFourFoldersAreTriedInOrderInEachFolderUpwards)
{
    // With all four in one folder, removing the winner each time walks the order.
    for (const auto levelsUp : { 0, 2 })
    {
        SCOPED_TRACE (levelsUp);
        const auto start = freshProgramFolder();
        // With levelsUp 2, base goes from root/app/bin to root, while the search still starts in
        // bin.
        auto base = start;
        for (int i = 0; i < levelsUp; ++i)
            base = base.getParentDirectory();

        for (const auto* name : nearProgramFolders)
            ASSERT_TRUE (base.getChildFile (name).createDirectory().wasOk());

        for (const auto* name : nearProgramFolders)
        {
            // The first pass expects "FX Presets"; with that deleted, the second expects
            // "Presets/FX Chains", and so on down the list.
            EXPECT_EQ (getFXPresetFolderFrom ("Kavrino", {}, start), base.getChildFile (name)) << name;
            // Deletes the leaf alone, so an emptied "Presets" parent stays behind and must not
            // count as a match.
            base.getChildFile (name).deleteRecursively();
        }
    }
}

TEST (FXChainPresetFolderTest, AFolderNearerTheProgramWinsAndAFileDoesNotCount)
{
    const auto start = freshProgramFolder();
    const auto above = start.getParentDirectory();
    above.getChildFile ("FX Presets").createDirectory();
    start.getChildFile ("Assets/FX Presets").createDirectory();
    // Distance beats rank: the last name of the list in the start folder wins over the first name
    // one level up.
    EXPECT_EQ (getFXPresetFolderFrom ("Kavrino", {}, start), start.getChildFile ("Assets/FX Presets"));

    start.getChildFile ("Assets/FX Presets").deleteRecursively();
    // A plain file now bears the best-ranked name in the nearest folder, so a test for mere
    // existence would stop here instead of going on to the parent.
    start.getChildFile ("FX Presets").replaceWithText ("not a folder");
    EXPECT_EQ (getFXPresetFolderFrom ("Kavrino", {}, start), above.getChildFile ("FX Presets"));
}

TEST (FXChainPresetFolderTest, AnyFolderBesideTheProgramWinsOverTheDocumentsFolder)
{
    for (const auto* name : nearProgramFolders)
    {
        SCOPED_TRACE (name);
        const auto start = freshProgramFolder();
        const auto shared = documents().getChildFile ("Kavrino/Presets/FX Chains");
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ASSERT_TRUE (start.getChildFile (name).createDirectory().wasOk());

        EXPECT_EQ (getFXPresetFolderFrom ("Kavrino", {}, start), start.getChildFile (name));
    }
}

TEST (FXChainPresetFolderTest, TheDocumentsFolderIsFoundOrCreated)
{
    // Nothing anywhere: the program's own folder in the documents folder is created.
    auto start = freshProgramFolder();
    const auto shared = documents().getChildFile ("Kavrino/Presets/FX Chains");
    // Guards the next check: had the folder been there already, its creation by the search would
    // prove nothing.
    ASSERT_FALSE (shared.exists());
    EXPECT_EQ (getFXPresetFolderFrom ("Kavrino", {}, start), shared);
    EXPECT_TRUE (shared.isDirectory());

    // A company and plug-in folder that exists wins; one that does not falls back to the shared one.
    const auto own = documents().getChildFile ("Acme/Wide/Presets/FX Chains");
    // The shared folder exists since the first call, so it is returned and the missing company
    // folder is not created.
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", "Wide", start), shared);
    EXPECT_FALSE (own.exists());
    ASSERT_TRUE (own.createDirectory().wasOk());
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", "Wide", start), own);

    // Without the shared one, the company's is created; without a plug-in name it has no such level.
    start = freshProgramFolder();
    // The reset also removed the shared folder, which leaves the company's path as the one to
    // create.
    EXPECT_EQ (getFXPresetFolderFrom ("Acme", {}, start),
               documents().getChildFile ("Acme/Presets/FX Chains"));
    EXPECT_TRUE (documents().getChildFile ("Acme/Presets/FX Chains").isDirectory());

    // Names that would leave the documents folder give nothing and create nothing.
    start = freshProgramFolder();
    // Three ways out: climbing with "..", a separator inside a name, and an absolute path, which
    // getChildFile would take as it stands.
    for (const auto& [company, plugin] :
         { std::pair<juce::String, juce::String>{ "..", "" }, { "Acme", "a/b" }, { "/tmp", "" } })
    {
        EXPECT_EQ (getFXPresetFolderFrom (company, plugin, start), juce::File()) << company << " " << plugin;
    }
    // The reset deleted the documents folder itself, so this also catches a parent folder created
    // before a name was turned down.
    EXPECT_FALSE (documents().exists());
}

TEST (FXChainPresetTest, OnlyTheListedPropertiesAreCopiedInListOrder)
{
    // The properties are set in another order than they are expected back: driveOnOff goes in last
    // and comes out first. presetName, flangerMix and the child node must be dropped.
    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty (IDs::gain, 0.8, nullptr);
    preset.setProperty (IDs::presetName, "Lead", nullptr);
    preset.setProperty (IDs::flangerMix, 20.0, nullptr);
    preset.setProperty (IDs::reverbMix, 35.0, nullptr);
    preset.setProperty (IDs::driveOnOff, true, nullptr);
    preset.appendChild (juce::ValueTree (IDs::visualEQState), nullptr);

    const auto fx = createFXChainPreset (preset);
    ASSERT_TRUE (fx.hasType (IDs::FX_PRESET));
    EXPECT_EQ (fx.getNumChildren(), 0);
    ASSERT_EQ (fx.getNumProperties(), 3);
    EXPECT_EQ (fx.getPropertyName (0), IDs::driveOnOff);
    EXPECT_EQ (fx.getPropertyName (1), IDs::reverbMix);
    EXPECT_EQ (fx.getPropertyName (2), IDs::gain);
    EXPECT_EQ (fx[IDs::reverbMix], juce::var (35.0));

    // A preset without listed properties yields none, while an invalid tree yields an invalid
    // tree, not an empty FX_PRESET.
    EXPECT_EQ (createFXChainPreset (juce::ValueTree (IDs::PRESET)).getNumProperties(), 0);
    EXPECT_FALSE (createFXChainPreset ({}).isValid());
}

TEST (FXChainPresetTest, TheRootIsRecognisedWithoutCase)
{
    // Letter case is ignored but the underscore is not, so "FXPRESET" fails, as does an empty
    // name.
    for (const auto& [name, matches] : { std::pair<const char*, bool>{ "FX_PRESET", true },
                                         { "fx_preset", true },
                                         { "Fx_Preset", true },
                                         { "PRESET", false },
                                         { "FXPRESET", false },
                                         { "", false } })
        EXPECT_EQ (isFXChainPresetRoot (name), matches) << name;
}
} // namespace
