/*
 * Exercises saving an effects chain to an .fxpreset file and using that file afterwards. The
 * fixture holds a state tree, a fake dialog service and a scratch folder, and savers read the tree
 * through a callback, so a test changes what gets written by assigning fxState. A save goes either
 * through saveCurrentFXChain, which records a chooser request and writes once answerChooser
 * supplies a path, or straight through writeFXChainPreset, which returns whether it succeeded. The
 * closing tests pass a saved file on to the effects processor and the preset drop-down.
 */
#include "FXEditor/FXChainPresetSaver.h"

#include "App/FakeAppDialogs.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <Engine/EffectsProcessor.h>
#include <GUI/KDropDown.h>
#include <GUI/KDropDownDesign.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/FXChainPreset.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/SafeReaders.h>

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
juce::File fxPresetFixture (const char* name)
{
    return juce::File (KAVRINO_FIXTURES_DIR).getChildFile ("FXEditor").getChildFile (name);
}

/** A preset with some of the chain's properties, set out of list order, and some that are not
    part of a chain preset. */
juce::ValueTree fixturePreset()
{
    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty (IDs::presetName, "Glass Lead", nullptr);
    preset.setProperty (IDs::gain, 0.8, nullptr);
    preset.setProperty (IDs::reverbMix, 35.0, nullptr);
    // Differs on purpose from the 5.0 that the round-trip test puts in its target, so a flanger
    // value slipping through save and load would show as 20.
    preset.setProperty (IDs::flangerMix, 20.0, nullptr);
    preset.setProperty (IDs::driveOnOff, true, nullptr);
    preset.setProperty (IDs::drive, 0.25, nullptr);
    preset.setProperty (IDs::filterType, 2, nullptr);
    preset.setProperty (IDs::filterCutoff, 1250.5, nullptr);
    preset.setProperty (IDs::delaySync, false, nullptr);
    preset.setProperty (IDs::delayDivision, 4.0, nullptr);
    preset.setProperty (IDs::compressorRatio, 4.0, nullptr);
    preset.setProperty (IDs::visualEQEnabled, true, nullptr);
    preset.setProperty (IDs::bitcrusherMix, 50.0, nullptr);
    juce::ValueTree state (IDs::visualEQState);
    state.setProperty (IDs::enabled, true, nullptr);
    preset.appendChild (state, nullptr);
    return preset;
}

class FXChainPresetSaverTest : public ::testing::Test
{
protected:
    // The undo manager is a singleton shared by the whole process, so steps left by another test
    // would otherwise show up in the list of undo descriptions.
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }
    void TearDown() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // An empty folder selects the constructor without a folder callback, leaving the saver on its
    // own default location. The lambdas capture the fixture and read fxState when called, so a
    // tree assigned after the saver was made is the one written.
    FXChainPresetSaver makeSaver (juce::File saveFolder = {})
    {
        if (saveFolder == juce::File())
            return FXChainPresetSaver (dialogs, [this] { return fxState; });

        return FXChainPresetSaver (
            dialogs, [this] { return fxState; }, [saveFolder] { return saveFolder; });
    }

    // GoogleTest constructs a new fixture for each test, so these initialisers run every time. The
    // file counts below rely on the folder starting out empty.
    juce::File folder = TestSupport::freshFolder ("FXPresetSaves");
    juce::ValueTree fxState = fixturePreset();
    FakeAppDialogs dialogs;
};

TEST_F (FXChainPresetSaverTest, SaveAsksForTheFileInTheFXPresetFolderAndWritesTheChoice)
{
    auto saver = makeSaver();
    saver.saveCurrentFXChain();

    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0];
    EXPECT_EQ (request.title, "Save FX Chain Preset");
    EXPECT_EQ (request.startFile, getFXPresetFolder ("Kavrino", {}).getChildFile ("NewPreset.fxpreset"));
    EXPECT_EQ (request.patterns, "*.fxpreset");
    EXPECT_TRUE (request.forSaving);
    EXPECT_FALSE (request.chooseFolder);

    // The choice has no extension, so the file must appear as Bright.fxpreset and nothing may
    // exist under the exact name chosen.
    const auto chosen = folder.getChildFile ("Bright");
    ASSERT_TRUE (dialogs.answerChooser (chosen));
    EXPECT_FALSE (chosen.exists());
    EXPECT_TRUE (folder.getChildFile ("Bright.fxpreset").existsAsFile());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (FXChainPresetSaverTest, TheWrittenTextMatchesTheGoldenFiles)
{
    auto saver = makeSaver (folder);

    const auto chain = folder.getChildFile ("Chain.fxpreset");
    ASSERT_TRUE (saver.writeFXChainPreset (chain));
    // Comparing bytes rather than parsed trees also pins attribute order, number formatting and
    // line endings.
    EXPECT_EQ (TestSupport::fileBytes (chain), TestSupport::fileBytes (fxPresetFixture ("Chain.fxpreset")));

    // A preset without any chain property: a root without attributes.
    fxState = juce::ValueTree (IDs::PRESET);
    // A name alone must leave the output equal to the empty golden file, which shows that
    // presetName is not saved.
    fxState.setProperty (IDs::presetName, "Bare", nullptr);
    const auto bare = folder.getChildFile ("Bare.fxpreset");
    ASSERT_TRUE (saver.writeFXChainPreset (bare));
    EXPECT_EQ (TestSupport::fileBytes (bare), TestSupport::fileBytes (fxPresetFixture ("Empty.fxpreset")));

    // An old file is replaced, not appended to.
    fxState = fixturePreset();
    ASSERT_TRUE (saver.writeFXChainPreset (bare));
    EXPECT_EQ (TestSupport::fileBytes (bare), TestSupport::fileBytes (fxPresetFixture ("Chain.fxpreset")));
}

TEST_F (FXChainPresetSaverTest, TheExtensionIsMadeFXPreset)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Warm", "Warm.fxpreset" },
        { "Warm.fxpreset", "Warm.fxpreset" },
        { "Warm.FXPRESET", "Warm.fxpreset" },
        { "Warm.xml", "Warm.fxpreset" },
        { "Warm.Pad.xml", "Warm.Pad.fxpreset" },
    };

    auto saver = makeSaver (folder);

    for (const auto& [chosen, written] : cases)
    {
        SCOPED_TRACE (chosen);
        // Four of the five cases end as Warm.fxpreset, so each gets its own folder to keep an
        // earlier result from satisfying a later case.
        const auto sub = TestSupport::freshFolder (juce::String ("FXPresetSaves/") + chosen + "-case");
        EXPECT_EQ (FXChainPresetSaver::withFXPresetExtension (sub.getChildFile (chosen)),
                   sub.getChildFile (written));

        ASSERT_TRUE (saver.writeFXChainPreset (sub.getChildFile (chosen)));
        const auto files = sub.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (files.size(), 1);
        // The name comes from the directory listing and is compared as a string, which catches a
        // wrong letter case even where juce::File treats such paths as equal.
        EXPECT_EQ (files[0].getFileName(), juce::String (written));
    }
}

TEST_F (FXChainPresetSaverTest, CancellingOrAnInvalidStateWritesNothing)
{
    auto saver = makeSaver (folder);
    saver.saveCurrentFXChain();
    // An empty juce::File is how the chooser reports a cancel.
    ASSERT_TRUE (dialogs.answerChooser (juce::File()));

    // A default-constructed tree is invalid. The write returns false without a message, unlike a
    // failure on disk.
    fxState = {};
    EXPECT_FALSE (saver.writeFXChainPreset (folder.getChildFile ("Invalid.fxpreset")));

    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (FXChainPresetSaverTest, AnAnswerAfterTheSaverHasGoneWritesNothing)
{
    {
        // The saver is destroyed at the closing brace while its request is still pending, so the
        // later answer reaches a callback whose owner is gone.
        auto saver = makeSaver (folder);
        saver.saveCurrentFXChain();
    }

    ASSERT_TRUE (dialogs.answerChooser (folder.getChildFile ("Late.fxpreset")));
    EXPECT_FALSE (folder.getChildFile ("Late.fxpreset").exists());
}

TEST_F (FXChainPresetSaverTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole)
{
    auto saver = makeSaver (folder);

    // A path below a regular file cannot be written, whoever runs the test.
    const auto blocker = folder.getChildFile ("Blocker.fxpreset");
    ASSERT_TRUE (saver.writeFXChainPreset (blocker));
    const auto oldBytes = TestSupport::fileBytes (blocker);

    EXPECT_FALSE (saver.writeFXChainPreset (blocker.getChildFile ("Inner.fxpreset")));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Save FX Chain Preset");
    EXPECT_TRUE (
        dialogs.messages[0].text.contains (blocker.getChildFile ("Inner.fxpreset").getFullPathName()));
    EXPECT_EQ (TestSupport::fileBytes (blocker), oldBytes);
    // Blocker.fxpreset must be the only entry, so a leftover temporary file would fail here too.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (FXChainPresetSaverTest, AFailedWriteIntoAReadOnlyFolderKeepsTheOldFile)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "folder permissions";
#else
    // Root bypasses permission bits, so the write would succeed and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";

    auto saver = makeSaver (folder);
    const auto target = folder.getChildFile ("Kept.fxpreset");
    // The old file is saved from a bare tree so that its bytes differ from what the second write
    // would produce.
    fxState = juce::ValueTree (IDs::PRESET);
    ASSERT_TRUE (saver.writeFXChainPreset (target));
    const auto oldBytes = TestSupport::fileBytes (target);

    fxState = fixturePreset();
    // Not recursive: the folder refuses new entries while Kept.fxpreset itself stays writable. The
    // expected failure therefore depends on the saver creating a file beside the target instead of
    // overwriting it in place.
    ASSERT_TRUE (folder.setReadOnly (true, false));
    const auto written = saver.writeFXChainPreset (target);
    // Restored before the expectations so the scratch folder can be cleaned again whatever they
    // report.
    folder.setReadOnly (false, false);

    EXPECT_FALSE (written);
    EXPECT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (TestSupport::fileBytes (target), oldBytes);
#endif
}

TEST_F (FXChainPresetSaverTest, ASavedChainLoadsBackAsOneUndoStep)
{
    auto saver = makeSaver (folder);
    const auto file = folder.getChildFile ("RoundTrip.fxpreset");
    ASSERT_TRUE (saver.writeFXChainPreset (file));

    auto instrument = createDefaultInstrumentState();
    EffectsProcessor processor (instrument);
    auto* selected = processor.getParameters().getSelectedPreset();
    ASSERT_NE (selected, nullptr);
    // A ValueTree is a handle to shared data, so target shows what the load changes, whereas
    // createCopy below takes an independent snapshot.
    auto target = selected->getState();
    target.setProperty (IDs::flangerMix, 5.0, nullptr);
    const auto before = target.createCopy();
    // Drops anything recorded during setup, so the single description expected later can only come
    // from the load.
    KUndoManager::getInstance()->clearUndoHistory();

    processor.loadFXPresetIntoSelectedPreset (file);

    for (const auto& property : getFXPresetPropertyNames())
    {
        // Properties present in the saved chain must arrive, and absent ones must keep the
        // target's earlier value. The casts compare numerically whatever type each var holds, so a
        // true flag counts as 1.0.
        if (fxState.hasProperty (property))
            EXPECT_EQ ((double) target[property], (double) fxState[property]) << property.toString();
        else
            EXPECT_EQ (target[property], before[property]) << property.toString();
    }

    EXPECT_EQ ((double) target[IDs::flangerMix], 5.0);
    EXPECT_EQ (target[IDs::presetName], before[IDs::presetName]);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ("Load FX Preset"));

    // One undo must restore the whole tree, which fails if the load were split over several
    // transactions.
    undoLastTransaction();
    EXPECT_TRUE (target.isEquivalentTo (before));

    // A chain saved from a bare preset changes nothing.
    fxState = juce::ValueTree (IDs::PRESET);
    ASSERT_TRUE (saver.writeFXChainPreset (file));
    processor.loadFXPresetIntoSelectedPreset (file);
    EXPECT_TRUE (target.isEquivalentTo (before));
}

TEST_F (FXChainPresetSaverTest, TheFXPresetDropDownListsTheSavedFile)
{
    // Uses the default folder because the drop-down below is given no folder of its own.
    auto saver = makeSaver();
    saver.saveCurrentFXChain();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto proposed = dialogs.requests[0].startFile;
    ASSERT_TRUE (dialogs.answerChooser (proposed.getSiblingFile ("Shimmer Wash")));

    juce::ValueTree node (IDs::DROPDOWN);
    node.setProperty (IDs::presetType, 1, nullptr);
    KDropDownDesign design (node);
    design.setTestMode (true);
    design.updateDropDown();

    auto& box = *design.getDropDown();
    juce::StringArray names;
    for (int i = 0; i < box.getNumItems(); ++i)
        names.add (box.getItemText (i));

    // The folder may hold other presets, so the test looks for the name, listed without its
    // extension, instead of comparing the whole list.
    EXPECT_TRUE (names.contains ("Shimmer Wash")) << names.joinIntoString ("|");
    // This file lies outside the scratch folder, so the test has to remove it itself.
    proposed.getSiblingFile ("Shimmer Wash.fxpreset").deleteFile();
}
} // namespace
