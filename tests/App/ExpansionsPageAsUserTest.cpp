/*
 * Works the Expansions page of a whole main component through its buttons, cards and dialogs,
 * while a fake stands in for file choosers, alerts, menus and windows. A click leaves a request in
 * the fake, the test answers it, and the page then carries on, so each answer has to follow its
 * click. One test takes an expansion from creation through export, deletion and re-import into the
 * project; the others cover an empty expansion, refused packages and leaving an applied runtime
 * expansion. App data and undo history outlive the component, so they are cleared before and after
 * each test.
 */
#include "App/MainComponent.h"
#include "Engine/EngineFixtures.h"
#include "ExpansionPackageMaker.h"
#include "Expansions/AddPresetsDialog.h"
#include "Expansions/CreateExpansionDialog.h"
#include "Expansions/ExpansionCard.h"
#include "FakeAppDialogs.h"
#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
/** The main component on the Expansions page, its manager on a folder of the test's own. */
class ExpansionsPageAsUser : public ::testing::Test
{
protected:
    ExpansionsPageAsUser()
    {
        // The app data file and the undo manager are not owned by the fixture, so what an earlier
        // test left in them would otherwise reach this one.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();

        // Two presets, each playing a WAV of its own.
        auto root = createBlankProjectRoot();
        auto instrument = root.getChildWithName (IDs::INSTRUMENT);
        // Drops the blank project's own preset, so the instrument holds just Kick at index 0 and
        // Snare at index 1.
        instrument.removeAllChildren (nullptr);
        for (const auto* name : { "Kick", "Snare" })
        {
            auto preset = createDefaultPresetState (name);
            auto layer = createDefaultLayerState (0, "Layer");
            const auto wav = EngineFixtures::writeSineWav (folder.getChildFile (juce::String (name) + ".wav"),
                                                           220.0, 44100.0, 4410);
            layer.appendChild (createSampleTree (0, wav, 60, 0, 127, 0, 127), nullptr);
            preset.appendChild (layer, nullptr);
            instrument.appendChild (preset, nullptr);
        }

        mc = std::make_unique<MainComponent> (root, nullptr, dialogs);
        mc->setSize (1500, 900);
        // Set before the scan, so the manager lists the test's own folder, which holds no
        // expansions yet, and before the page is opened on that list.
        mc->getExpansionManager().setExpansionsFolder (folder.getChildFile ("Expansions"));
        mc->getExpansionManager().scanExpansions();
        mc->setPage (MainComponent::expansionsPageNumber);
    }

    ~ExpansionsPageAsUser() override
    {
        // The component goes first, so that anything it still records or saves while closing is
        // cleared by the two lines after it.
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    ExpansionBrowser& page() { return *mc->getExpansionBrowser(); }

    // Looks the button up by its caption at each use, so a test keeps no reference while the page
    // changes.
    juce::TextButton& button (const juce::String& caption)
    {
        auto* found = page().findButton (caption);
        EXPECT_NE (found, nullptr) << caption;
        return *found;
    }

    // Gives the newest window the page has opened, so call it right after the click that opens
    // one. The cast checks that it is the expected kind of dialog.
    template <typename Dialog> Dialog& lastWindow()
    {
        auto* dialog = dynamic_cast<Dialog*> (dialogs.windowContents.back().get());
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    // ASSERT_NE in a helper returns from the helper alone, so a missing card is reported but the
    // calling test runs on.
    void clickCard (int index)
    {
        auto* card = page().getCard (index);
        ASSERT_NE (card, nullptr);
        card->onClick (index);
    }

    // The order matters: the constructor builds mc from folder and dialogs, and members are
    // destroyed in reverse, so dialogs outlives the component that was given it.
    juce::File folder{ TestSupport::freshFolder ("expansions-as-user") };
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (ExpansionsPageAsUser, AnExpansionMadeFromTheProjectTravelsAsAPackageAndComesBackIntoTheProject)
{
    ASSERT_TRUE (page().isShowing() || page().isVisible());
    EXPECT_EQ (page().getBounds().getWidth(), mc->getWidth());

    // New Expansion "Drums Vol 1".
    button ("New Expansion").onClick();
    auto& create = lastWindow<CreateExpansionDialog>();
    create.setFieldText (CreateExpansionDialog::name, "Drums Vol 1");
    create.getCreateButton().onClick();
    ASSERT_EQ (page().getNumCards(), 1);
    clickCard (0);

    // Add Current: all presets and the skin.
    button ("Add Current").onClick();
    auto& add = lastWindow<AddPresetsDialog>();
    // One toggle for each project preset, Kick and Snare.
    ASSERT_EQ (add.getNumPresetToggles(), 2);
    ASSERT_TRUE (add.getSkinToggle().getToggleState());
    add.getAddAllButton().onClick();
    auto* expansion = mc->getExpansionManager().getExpansion (0);
    ASSERT_NE (expansion, nullptr);
    EXPECT_EQ (expansion->getPresetFiles().size(), 2);
    EXPECT_TRUE (expansion->hasSkin());

    // Export Pack: the file is written, "Open Folder" reaches the opener.
    StandInXdgOpen opener ("expansions-as-user-opener");
    button ("Export Pack").onClick();
    // The suggested file name is the expansion's name with its spaces turned into underscores.
    EXPECT_EQ (dialogs.requests.back().startFile.getFileName(), "Drums_Vol_1.kvexp");
    const auto package = folder.getChildFile ("out/Drums_Vol_1.kvexp");
    package.getParentDirectory().createDirectory();
    ASSERT_TRUE (dialogs.answerChooser (package));
    EXPECT_TRUE (package.existsAsFile());
    ASSERT_FALSE (dialogs.alerts.empty());
    EXPECT_EQ (dialogs.alerts.back().title, "Expansion Exported");
    // The button's own result value is sent back, so the test need not know which number the alert
    // uses for it.
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    // The opener is given the folder that holds the package, not the package itself.
    EXPECT_EQ (runs[0].arguments, juce::StringArray (package.getParentDirectory().getFullPathName()));

    // Delete, then Import Pack of that file: the card is back.
    const auto installed = expansion->folder;
    // The folder path was copied above because the expansion pointer must not be used once the
    // manager has deleted the expansion.
    button ("Delete").onClick();
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    EXPECT_FALSE (installed.exists());
    EXPECT_EQ (page().getNumCards(), 0);

    button ("Import Pack").onClick();
    ASSERT_TRUE (dialogs.answerChooser (package));
    ASSERT_FALSE (dialogs.messages.empty());
    EXPECT_EQ (dialogs.messages.back().title, "Expansion Imported");
    ASSERT_EQ (page().getNumCards(), 1);
    // The imported expansion is selected at once, so Import To Project below acts on it without a
    // click on its card.
    EXPECT_EQ (page().getSelectedIndex(), 0);

    // Import To Project, "Import presets and GUI skin".
    auto& instrument = mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
    // The project still has its own Kick and Snare, so both names are taken when the expansion's
    // presets arrive.
    ASSERT_EQ (instrument.getNumPresets(), 2);
    button ("Import To Project").onClick();
    ASSERT_FALSE (dialogs.menus.empty());
    dialogs.chooseMenuItem (2);
    ASSERT_FALSE (dialogs.messages.empty());
    EXPECT_EQ (dialogs.messages.back().title, "Expansion Imported");
    EXPECT_EQ (dialogs.messages.back().text, "\"Drums Vol 1\" was imported into the current project.");

    // The presets join the project under free names, their samples inside the installed expansion.
    EXPECT_EQ (instrument.getNumPresets(), 4);
    // Asked for again, since the expansion now installed came from the package and is not the one
    // deleted above.
    const auto imported = mc->getExpansionManager().getExpansion (0)->folder;
    const auto presets = instrument.getPresets();
    // Indices 0 and 1 are the project's own presets; the imported ones follow as "Kick 2" and
    // "Snare 2".
    for (size_t i = 2; i < presets.size(); ++i)
    {
        auto* preset = presets[i];
        ASSERT_NE (preset, nullptr);
        EXPECT_TRUE (preset->getPresetName().endsWith (" 2")) << preset->getPresetName();
        const auto sample = preset->getState()
                                .getChildWithName (IDs::LAYER)
                                .getChildWithName (IDs::SAMPLE)[IDs::sampleFilePath]
                                .toString();
        // The WAVs the fixture wrote lie beside the Expansions folder and not in it, so a sample
        // still bound to its original file fails here.
        EXPECT_TRUE (juce::File (sample).isAChildOf (imported)) << sample;
    }
}

TEST_F (ExpansionsPageAsUser, ImportingAnExpansionWithNothingToGiveSaysSo)
{
    // Created with metadata but no presets or skin, so the import finds nothing to take.
    auto* made = mc->getExpansionManager().createExpansion ("Empty", "", "1.0", "", "", "", "");
    ASSERT_NE (made, nullptr);
    clickCard (0);

    button ("Import To Project").onClick();
    ASSERT_FALSE (dialogs.menus.empty());
    dialogs.chooseMenuItem (1);
    ASSERT_FALSE (dialogs.messages.empty());
    EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages.back().title, "Expansion Import Failed");
    EXPECT_EQ (dialogs.messages.back().text, "Kavrino could not import presets from this expansion.");
}

TEST_F (ExpansionsPageAsUser, HostilePackagesImportedFromThePageShowWhyAndWriteNothing)
{
    using ExpansionPackageMaker::Entry;
    // Each package below starts with this metadata, so what gets it refused is the further entry
    // or the cut-off end.
    const Entry meta{ "Bad/expansion.xml", ExpansionPackageMaker::metadataText ("Bad") };
    const auto escaped = folder.getChildFile ("escaped.txt");

    struct Case
    {
        const char* label;
        std::vector<Entry> entries;
        bool truncated;
        const char* message;
    };
    // In the link case the second string is the link's target and not file text. In the climbing
    // case the first ".." only undoes "Bad"; the second one leaves the folder being unpacked into.
    const std::vector<Case> cases{
        { "link", { meta, { "Bad/Presets/p.xml", "/etc/passwd", true } }, false, "symbolic link" },
        { "climbing", { meta, { "Bad/../../escaped.txt", "x" } }, false, "outside its folder" },
        { "truncated",
          { meta,
            { "Bad/Presets/p.xml",
              juce::String::repeatedString (ExpansionPackageMaker::presetText ("P"), 50) } },
          true,
          "The package does not contain a Kavrino expansion." },
    };

    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Counts the import's unpacking folders by their name pattern, so one left behind by a refused
    // package shows as a higher count.
    const auto importFolders = [&temporary] {
        return temporary.findChildFiles (juce::File::findDirectories, false, "KavrinoExpansionImport_*")
            .size();
    };
    // The temporary folder is shared with other programs and runs, so the count is compared with
    // this one and not with zero.
    const auto foldersBefore = importFolders();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto package = ExpansionPackageMaker::write (
            folder.getChildFile (juce::String (c.label) + ".kvexp"), c.entries, c.truncated);
        ASSERT_TRUE (package.existsAsFile());
        // Messages pile up over the cases. Comparing with this count shows that the import gave
        // exactly one message and that back() belongs to this case.
        const auto messagesBefore = dialogs.messages.size();

        button ("Import Pack").onClick();
        ASSERT_TRUE (dialogs.answerChooser (package));
        ASSERT_EQ (dialogs.messages.size(), messagesBefore + 1);
        EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.messages.back().title, "Import Failed");
        EXPECT_TRUE (dialogs.messages.back().text.contains (c.message)) << dialogs.messages.back().text;
        EXPECT_EQ (page().getNumCards(), 0);
        EXPECT_FALSE (escaped.exists());
        // Files and folders are both listed, so even an empty folder left for the refused
        // expansion would fail the check.
        EXPECT_TRUE (folder.getChildFile ("Expansions")
                         .findChildFiles (juce::File::findFilesAndDirectories, false)
                         .isEmpty());
        EXPECT_EQ (importFolders(), foldersBefore);
    }
}

TEST_F (ExpansionsPageAsUser, ChoosingACardLeavesAnAppliedRuntimeExpansion)
{
    ASSERT_NE (mc->getExpansionManager().createExpansion ("Pads", "", "1.0", "", "", "", ""), nullptr);

    // The project as an applied runtime expansion left it: its base instrument under the node.
    auto& state = mc->getState();
    auto instrument = state.getChildWithName (IDs::INSTRUMENT);
    juce::ValueTree runtime (IDs::EXPANSION_RUNTIME);
    // createCopy() is deep, so renaming the first preset here leaves the project's own "Kick" as
    // it is. The two names tell the base instrument from the applied one.
    auto base = instrument.createCopy();
    base.getChild (0).setProperty (IDs::presetName, "Base Kick", nullptr);
    juce::ValueTree baseInstrument ("BASE_INSTRUMENT");
    // A value tree's type is fixed when it is made, so the content is copied into a node of the
    // other type.
    baseInstrument.copyPropertiesAndChildrenFrom (base, nullptr);
    runtime.appendChild (baseInstrument, nullptr);
    state.appendChild (runtime, nullptr);

    auto& appParameters = mc->getAppParameters();
    // Reset after the tree changes above, so a set flag at the end comes from choosing the card
    // and not from this setup.
    appParameters.projectDirty = false;

    clickCard (0);
    // The runtime node need not be gone when the click returns, so messages are pumped until it
    // is.
    EXPECT_TRUE (TestSupport::pumpUntil (
        [&state] { return ! state.getChildWithName (IDs::EXPANSION_RUNTIME).isValid(); }));
    // The INSTRUMENT node is looked up again, as the earlier handle would miss a node put in its
    // place.
    EXPECT_EQ (state.getChildWithName (IDs::INSTRUMENT).getChild (0)[IDs::presetName].toString(),
               "Base Kick");
    EXPECT_TRUE (appParameters.projectDirty);
}
