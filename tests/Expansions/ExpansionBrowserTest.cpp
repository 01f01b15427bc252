/*
 * Drives the ExpansionBrowser page and its two dialogs against a real ExpansionManager working in
 * a fresh temporary folder. Tests create expansions, select a card by a simulated press, call a
 * button's handler and then check files on disk, the manager's records and the cards. Choosers,
 * alerts, menus and dialog windows go to a fake that records them; an answer is either queued
 * beforehand or given afterwards, which runs the rest of the action. A rescan replaces the
 * manager's records, so tests fetch an expansion again by index after one. Selection callbacks and
 * the folder opener finish later, so these tests wait for them.
 */
#include "Expansions/ExpansionBrowser.h"
#include "App/FakeAppDialogs.h"
#include "Expansions/AddPresetsDialog.h"
#include "Expansions/CreateExpansionDialog.h"
#include "GUI/ControlTestHelpers.h"
#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <gtest/gtest.h>

namespace
{
// Captions of the buttons that act on the selected expansion; they are enabled and disabled
// together.
const juce::StringArray selectionButtons{ "Export Pack", "Save Pack",   "Edit Info", "Import To Project",
                                          "Add Current", "Open Folder", "Delete" };

// Creates missing parent folders first, since writing a file does not create them. Returning the
// file lets a call stand inside a sample list.
juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

/** Waits until every message posted before the call has been handled. */
void drainMessages()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    TestSupport::pumpUntil ([&done] { return done; });
}

// Holds a project, a manager and a page that work on real files under one folder. The dialogs are
// faked, so no test waits for a user.
class ExpansionBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is set before the page is built, so the page starts on an empty test folder
        // and not on the user's own expansions.
        manager.setExpansionsFolder (root.getChildFile ("Expansions"));
        manager.getExpansionsFolder().createDirectory();
        // Empties the instrument so that the first preset a test adds has index 0.
        project.getChildWithName (IDs::INSTRUMENT).removeAllChildren (nullptr);
        parameters.rebuildPresets();

        page = std::make_unique<ExpansionBrowser> (manager, parameters);
        page->setDialogs (&dialogs);
        page->setSize (900, 600);
    }

    // The reference points to a record owned by the manager, and a scan frees those records. Copy
    // what is needed from it, such as a file path, before anything rescans.
    Expansion& makeExpansion (const juce::String& name)
    {
        auto* made = manager.createExpansion (name, "Ann", "1.0", "Kicks and snares", "", "", "");
        EXPECT_NE (made, nullptr) << name;
        return *made;
    }

    /** A preset with one layer mapping the files. */
    void addPreset (const juce::String& name, const juce::Array<juce::File>& samples)
    {
        auto preset = createDefaultPresetState (name);
        auto layer = createDefaultLayerState (0, "Layer");
        for (int i = 0; i < samples.size(); ++i)
            layer.appendChild (createSampleTree (i, samples[i], 60, 0, 127, 0, 127), nullptr);
        // The preset is completed before it joins the instrument, and the list is rebuilt last, so
        // the parameters see the preset with its layer and samples.
        preset.appendChild (layer, nullptr);
        project.getChildWithName (IDs::INSTRUMENT).appendChild (preset, nullptr);
        parameters.rebuildPresets();
    }

    /** Three presets: two different kick.wav in the first, a missing file in the third. */
    void addFixturePresets()
    {
        // The two files share a name but not their contents, which forces the copy to pick a
        // second name instead of reusing the first file.
        addPreset ("Kit A", { writeText (root.getChildFile ("one/kick.wav"), "first kick"),
                              writeText (root.getChildFile ("two/kick.wav"), "second kick") });
        addPreset ("Kit B", { writeText (root.getChildFile ("one/snare.wav"), "snare") });
        addPreset ("Kit C", { root.getChildFile ("gone/missing.wav") });
    }

    // Returns the content of the window opened last, cast to the expected dialog. The fake keeps
    // ownership, so the reference holds while the content stays in its list.
    template <typename Dialog> Dialog& lastWindow()
    {
        auto* dialog = dynamic_cast<Dialog*> (dialogs.windowContents.back().get());
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    // Looks the button up through the page by caption, so a renamed button fails here with its
    // name in the message.
    juce::TextButton& button (const juce::String& caption)
    {
        auto* found = page->findButton (caption);
        EXPECT_NE (found, nullptr) << caption;
        return *found;
    }

    // Presses the card at a point in its own coordinates, which selects it the way a user's click
    // does.
    void clickCard (int index)
    {
        auto* card = page->getCard (index);
        ASSERT_NE (card, nullptr);
        card->mouseDown (pressAt (*card, { 20.0f, 20.0f }));
    }

    // Members are destroyed in reverse order, so the page goes first, before the dialogs, the
    // manager and the parameters it refers to. Keep it last.
    juce::File root{ TestSupport::freshFolder ("expansion-browser") };
    juce::ValueTree project{ createBlankProjectRoot() };
    InstrumentParameters parameters{ project.getChildWithName (IDs::INSTRUMENT) };
    ExpansionManager manager;
    FakeAppDialogs dialogs;
    std::unique_ptr<ExpansionBrowser> page;
};
} // namespace

// Checks both guards: the buttons are disabled without a selection, and their handlers do nothing
// even when called.
TEST_F (ExpansionBrowserTest, SelectionButtonsAndTheirActionsNeedASelection)
{
    addFixturePresets();
    makeExpansion ("Drums");
    ASSERT_EQ (page->getNumCards(), 1);
    // Records requests to open a folder instead of starting a file manager.
    StandInXdgOpen opener ("expansion-browser-opener");

    for (const auto& caption : selectionButtons)
        EXPECT_FALSE (button (caption).isEnabled()) << caption;
    for (const auto* caption : { "New Expansion", "Import Pack", "Refresh" })
        EXPECT_TRUE (button (caption).isEnabled()) << caption;

    // Called directly, as a late callback would, they still do nothing without a selection.
    page->onImportIntoProject = [] (Expansion*, bool) { FAIL(); };
    // Calling onClick directly bypasses the enabled state, so this tests the check inside each
    // handler.
    for (const auto& caption : selectionButtons)
        button (caption).onClick();

    EXPECT_TRUE (dialogs.requests.empty());
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_TRUE (dialogs.menus.empty());
    EXPECT_TRUE (dialogs.windowContents.empty());
    // Save Pack and Add Current would have written presets here, so an empty list shows that
    // neither did.
    EXPECT_TRUE (manager.getExpansion (0)->getPresetFiles().isEmpty());

    clickCard (0);
    for (const auto& caption : selectionButtons)
        EXPECT_TRUE (button (caption).isEnabled()) << caption;

    // There is one card, so index 5 is out of range and clears the selection instead of keeping
    // card 0.
    page->selectExpansion (5);
    for (const auto& caption : selectionButtons)
        EXPECT_FALSE (button (caption).isEnabled()) << caption;

    // A posted action could still be waiting, so the queue is emptied before the opener's record
    // is checked.
    drainMessages();
    EXPECT_TRUE (opener.runs().empty());
}

// Selection has to agree in three places: the card's highlight, the manager's index and the
// callback.
TEST_F (ExpansionBrowserTest, ClickingACardSelectsItAndTheSameCardAgainCallsNothing)
{
    makeExpansion ("Bass");
    makeExpansion ("Drums");
    std::vector<Expansion*> heard;
    page->onExpansionSelected = [&heard] (Expansion* e) { heard.push_back (e); };

    clickCard (1);
    EXPECT_TRUE (page->getCard (1)->isSelected());
    EXPECT_FALSE (page->getCard (0)->isSelected());
    EXPECT_EQ (manager.getSelectedIndex(), 1);
    // The callback arrives through the message queue, so it is not expected right after the click.
    ASSERT_TRUE (TestSupport::pumpUntil ([&heard] { return ! heard.empty(); }));
    EXPECT_EQ (heard.front(), manager.getExpansion (1));

    clickCard (1);
    // Gives a wrongly posted second callback the chance to arrive; without the wait the count
    // would be 1 in either case.
    drainMessages();
    EXPECT_EQ (heard.size(), 1u);

    // A rebuild keeps the page's selection and shows it on its card.
    page->rebuildCards();
    EXPECT_EQ (page->getSelectedIndex(), 1);
    EXPECT_TRUE (page->getCard (1)->isSelected());
    EXPECT_FALSE (page->getCard (0)->isSelected());
}

// Follows a new expansion from the dialog's fields to the folder on disk and the new card.
TEST_F (ExpansionBrowserTest, CreateDialogCreatesAnExpansionWithItsBanner)
{
    page->showCreateDialog();
    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Create New Expansion");
    EXPECT_FALSE (dialogs.windowRequests[0].resizable);
    EXPECT_EQ (dialogs.windowRequests[0].background, juce::Colour (0xff2a2a2a));

    auto& dialog = lastWindow<CreateExpansionDialog>();
    EXPECT_EQ (dialog.getWidth(), 520);
    EXPECT_EQ (dialog.getHeight(), 430);
    EXPECT_EQ (dialog.getFieldText (CreateExpansionDialog::version), "1.0");

    const auto bannerFile = writePng (root.getChildFile ("art/cover.png"), juce::Colours::red, 40, 20);
    // The queued file answers the next chooser at once, so the banner is already chosen when
    // onClick returns.
    dialogs.queuedFiles.push_back (bannerFile);
    dialog.getBannerButton().onClick();
    EXPECT_EQ (dialogs.requests.back().title, "Select banner image");
    EXPECT_EQ (dialogs.requests.back().patterns, "*.png;*.jpg;*.jpeg");
    EXPECT_EQ (dialog.getBannerButton().getButtonText(), "cover.png");

    dialog.setFieldText (CreateExpansionDialog::name, "Drums Vol 1");
    dialog.setFieldText (CreateExpansionDialog::author, "Ann");
    dialog.setFieldText (CreateExpansionDialog::productId, "kit-1");
    dialog.getCreateButton().onClick();

    ASSERT_EQ (manager.getNumExpansions(), 1);
    auto* made = manager.getExpansion (0);
    EXPECT_EQ (made->name, "Drums Vol 1");
    EXPECT_EQ (made->author, "Ann");
    EXPECT_TRUE (made->banner.isValid());
    // The picture was chosen as cover.png but is stored under the fixed name banner.png.
    EXPECT_TRUE (made->folder.getChildFile ("banner.png").existsAsFile());
    EXPECT_EQ (page->getNumCards(), 1);
    // Creating an expansion adds its card without selecting it.
    EXPECT_EQ (page->getSelectedIndex(), -1);
    EXPECT_EQ (page->getCard (0)->getContentsLine(), "0 presets  |  Kellsmarket");
}

// The name becomes a folder name, so names that a path would interpret have to be refused: ".."
// means the parent folder, "." the folder itself, and on Linux a leading '~' makes juce::File
// treat the text as an absolute path.
TEST_F (ExpansionBrowserTest, TypedNamesThatWouldBePathsAreRefused)
{
    for (const auto* name : { "..", ".", "~x" })
    {
        page->showCreateDialog();
        auto& dialog = lastWindow<CreateExpansionDialog>();
        dialog.setFieldText (CreateExpansionDialog::name, name);
        // Messages pile up over the loop, so the count is compared with its value before the
        // click.
        const auto messagesBefore = dialogs.messages.size();
        dialog.getCreateButton().onClick();

        ASSERT_EQ (dialogs.messages.size(), messagesBefore + 1) << name;
        EXPECT_EQ (dialogs.messages.back().icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.messages.back().text, checkExpansionFileName (name));
        EXPECT_EQ (manager.getNumExpansions(), 0) << name;
    }

    // Counts folders as well as files, to show that no refused name left anything behind.
    EXPECT_EQ (manager.getExpansionsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Saving has to update the existing metadata file. Writing a new one from the dialog's fields
// would lose attributes that the program does not know.
TEST_F (ExpansionBrowserTest, EditDialogSavesTheFieldsAndKeepsUnknownAttributes)
{
    auto& made = makeExpansion ("Drums");
    // This copy of the path stays usable after the scan below, which frees the record it was taken
    // from.
    const auto metadataFile = made.folder.getChildFile ("expansion.xml");
    auto xml = juce::parseXML (metadataFile);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("studioNote", "keep me");
    ASSERT_TRUE (xml->writeTo (metadataFile));
    writePng (made.folder.getChildFile ("banner.png"), juce::Colours::blue);
    // The attribute and the banner were written behind the manager's back, so it has to read the
    // folder again before the dialog opens.
    manager.scanExpansions();

    clickCard (0);
    page->showEditDialog();
    EXPECT_EQ (dialogs.windowRequests.back().title, "Edit Expansion");
    auto& dialog = lastWindow<CreateExpansionDialog>();
    EXPECT_EQ (dialog.getFieldText (CreateExpansionDialog::name), "Drums");
    EXPECT_EQ (dialog.getFieldText (CreateExpansionDialog::description), "Kicks and snares");
    EXPECT_EQ (dialog.getCreateButton().getButtonText(), "Save Expansion");
    EXPECT_EQ (dialog.getBannerButton().getButtonText(), "banner.png");

    dialog.setFieldText (CreateExpansionDialog::description, "Only kicks");
    dialog.setFieldText (CreateExpansionDialog::version, "2.0");
    dialog.getCreateButton().onClick();

    const auto saved = juce::parseXML (metadataFile);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("studioNote"), "keep me");
    EXPECT_EQ (manager.getExpansion (0)->description, "Only kicks");
    EXPECT_EQ (manager.getExpansion (0)->version, "2.0");
    EXPECT_EQ (page->getNumCards(), 1);
}

// Samples are copied to Presets/<preset>/Samples and the written presets point to the copies. A
// second run recognises the files already there.
TEST_F (ExpansionBrowserTest, AddAllPresetsCopiesSamplesOnceAndReusesThemNextTime)
{
    addFixturePresets();
    makeExpansion ("Drums");
    clickCard (0);
    page->showAddPresetsDialog();
    EXPECT_EQ (dialogs.windowRequests.back().title, "Add Presets to Expansion");

    auto& dialog = lastWindow<AddPresetsDialog>();
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Add presets to: Drums");
    ASSERT_EQ (dialog.getNumPresetToggles(), 3);
    EXPECT_FALSE (dialog.getPresetToggle (0).getToggleState());
    EXPECT_TRUE (dialog.getSkinToggle().getToggleState());
    // The skin option starts switched on; turning it off is what makes the later hasSkin check
    // false.
    dialog.getSkinToggle().setToggleState (false, juce::dontSendNotification);
    dialog.getAddAllButton().onClick();

    const auto& expansion = *manager.getExpansion (0);
    const auto samples = expansion.folder.getChildFile ("Presets")
                             .getChildFile (sanitisePresetFileName ("Kit A"))
                             .getChildFile ("Samples");
    // Lists the sample folder as one string. It is sorted because the order in which a folder is
    // read is not fixed.
    const auto listing = [&samples]
    {
        juce::StringArray names;
        for (const auto& f : samples.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names.joinIntoString (",");
    };

    // Both samples are called kick.wav but differ in content, so the second becomes kick_2.wav.
    EXPECT_EQ (listing(), "kick.wav,kick_2.wav");
    EXPECT_EQ (samples.getChildFile ("kick_2.wav").loadFileAsString(), "second kick");
    EXPECT_EQ (expansion.getPresetFiles().size(), 3);
    EXPECT_FALSE (expansion.hasSkin());
    EXPECT_TRUE (dialogs.messages.empty());

    // Walks preset, layer and sample, and gathers the stored paths. Copied samples have a path
    // relative to the expansion, which keeps the pack movable; the missing file of Kit C keeps its
    // absolute path, and its preset is still written.
    juce::StringArray paths;
    for (const auto& preset : expansion.loadPresetTrees())
        for (const auto& layer : preset)
            for (const auto& sample : layer)
                paths.add (preset[IDs::presetName].toString() + ": " +
                           sample[IDs::sampleFilePath].toString());
    paths.sort (false);
    const auto kitA = "Presets/" + sanitisePresetFileName ("Kit A") + "/Samples/";
    const auto kitB = "Presets/" + sanitisePresetFileName ("Kit B") + "/Samples/";
    EXPECT_EQ (paths.joinIntoString ("\n"),
               "Kit A: " + kitA + "kick.wav\nKit A: " + kitA + "kick_2.wav\nKit B: " + kitB +
                   "snare.wav\nKit C: " + root.getChildFile ("gone/missing.wav").getFullPathName());

    // The project's own tree is not touched by the copies.
    EXPECT_EQ (
        parameters.getPresets()[0]->getState().getChild (0).getChild (0)[IDs::sampleFilePath].toString(),
        root.getChildFile ("one/kick.wav").getFullPathName());

    // Adding the same presets again finds files with equal content, so there is no kick_3.wav, and
    // the three preset files are replaced instead of doubled.
    page->addPresetsToExpansion (*manager.getExpansion (0), { 0, 1, 2 }, false);
    EXPECT_EQ (listing(), "kick.wav,kick_2.wav");
    EXPECT_EQ (manager.getExpansion (0)->getPresetFiles().size(), 3);
}

// Presets are passed on in the order of the list and not in the order of ticking: 2 is ticked
// before 0, yet the result is 0, 2.
TEST_F (ExpansionBrowserTest, AddSelectedPassesTheTickedPresetsInListOrder)
{
    addFixturePresets();
    makeExpansion ("Drums");
    clickCard (0);
    page->showAddPresetsDialog();
    auto& dialog = lastWindow<AddPresetsDialog>();

    juce::Array<int> chosen;
    bool skin = false;
    // Replacing the page's handler lets the test see the raw choice, and nothing is written to the
    // expansion.
    dialog.onAdd = [&] (const juce::Array<int>& indices, bool includeSkin)
    {
        chosen = indices;
        skin = includeSkin;
    };
    dialog.getPresetToggle (2).setToggleState (true, juce::dontSendNotification);
    dialog.getPresetToggle (0).setToggleState (true, juce::dontSendNotification);
    dialog.getAddSelectedButton().onClick();

    EXPECT_EQ (chosen, juce::Array<int> ({ 0, 2 }));
    // The skin option was left alone, so its default of on is passed on.
    EXPECT_TRUE (skin);
}

// A copy that fails drops that one preset, and the rest are still written. This differs from a
// sample missing at its source, where the preset is written with the old path.
TEST_F (ExpansionBrowserTest, APresetWhoseSampleCannotBeCopiedIsNotWritten)
{
    addFixturePresets();
    auto& made = makeExpansion ("Drums");
    // A file where the samples folder belongs makes the copy fail.
    writeText (made.folder.getChildFile ("Presets")
                   .getChildFile (sanitisePresetFileName ("Kit A"))
                   .getChildFile ("Samples"),
               "in the way");

    page->addPresetsToExpansion (made, { 0, 1 }, false);

    const auto presets = manager.getExpansion (0)->loadPresetTrees();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0][IDs::presetName].toString(), "Kit B");
    // One message reports the failure and names just the preset that was left out.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (dialogs.messages[0].text.contains ("Kit A"));
    EXPECT_FALSE (dialogs.messages[0].text.contains ("Kit B"));
}

// Images follow the rule of the samples: equal names with different content get a number, and a
// file used twice is copied once.
TEST_F (ExpansionBrowserTest, SkinImagesAreCopiedWithTheSamplesNamingRule)
{
    addFixturePresets();
    auto gui = project.getChildWithName (IDs::GUI);
    const auto first = writePng (root.getChildFile ("one/knob.png"), juce::Colours::green);
    const auto second = writePng (root.getChildFile ("two/knob.png"), juce::Colours::yellow);
    // The first image is used by the GUI node and again by the child, the second has the same file
    // name, and the last path points to no file. These are the three cases of the naming rule.
    gui.setProperty (IDs::bgImagePath, first.getFullPathName(), nullptr);
    juce::ValueTree knob ("KNOB");
    knob.setProperty (IDs::stripImagePath, second.getFullPathName(), nullptr);
    knob.setProperty (IDs::onImagePath, first.getFullPathName(), nullptr);
    knob.setProperty (IDs::offImagePath, root.getChildFile ("gone.png").getFullPathName(), nullptr);
    gui.appendChild (knob, nullptr);

    makeExpansion ("Drums");
    clickCard (0);
    page->showImportToProjectMenu(); // nobody listens yet: no menu
    EXPECT_TRUE (dialogs.menus.empty());

    page->onImportIntoProject = [] (Expansion*, bool) {};
    // Opens a new menu for each question, because an item's enabled state is fixed when the menu
    // is built. Item 2 is the import that includes the skin.
    const auto skinItemEnabled = [this]
    {
        page->showImportToProjectMenu();
        for (juce::PopupMenu::MenuItemIterator it (dialogs.menus.back()); it.next();)
            if (it.getItem().itemID == 2)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no item 2";
        return false;
    };
    // The expansion has no skin yet, so that item is shown but disabled.
    EXPECT_FALSE (skinItemEnabled());

    // Save Pack writes the project's three presets and its skin into the selected expansion in one
    // step.
    button ("Save Pack").onClick();

    auto& expansion = *manager.getExpansion (0);
    ASSERT_TRUE (expansion.hasSkin());
    EXPECT_EQ (expansion.getPresetFiles().size(), 3);
    const auto images = expansion.folder.getChildFile ("GUI/Images");
    // Loaded from XML without the page's help. Here the copied images are stored with full paths,
    // unlike the relative sample paths of the presets.
    const auto skin =
        juce::ValueTree::fromXml (expansion.folder.getChildFile ("GUI/skin.xml").loadFileAsString());
    ASSERT_TRUE (skin.isValid());
    EXPECT_EQ (skin[IDs::bgImagePath].toString(), images.getChildFile ("knob.png").getFullPathName());
    const auto copiedKnob = skin.getChildWithName ("KNOB");
    EXPECT_EQ (copiedKnob[IDs::stripImagePath].toString(),
               images.getChildFile ("knob_2.png").getFullPathName());
    // This is the same source as the background, so it points to the same copy, knob.png.
    EXPECT_EQ (copiedKnob[IDs::onImagePath].toString(), images.getChildFile ("knob.png").getFullPathName());
    // The file does not exist, so its path is left as it was.
    EXPECT_EQ (copiedKnob[IDs::offImagePath].toString(), root.getChildFile ("gone.png").getFullPathName());
    // Four image paths result in two files: one is shared and one is missing at its source.
    EXPECT_EQ (images.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (TestSupport::fileBytes (images.getChildFile ("knob_2.png")), TestSupport::fileBytes (second));
    EXPECT_TRUE (skinItemEnabled());

    std::vector<std::pair<Expansion*, bool>> imports;
    page->onImportIntoProject = [&imports] (Expansion* e, bool withSkin)
    { imports.emplace_back (e, withSkin); };
    // Item 0 stands for a menu closed without a choice, so three rounds give two calls: without
    // the skin, then with it.
    for (const int item : { 0, 1, 2 })
    {
        page->showImportToProjectMenu();
        dialogs.chooseMenuItem (item);
    }
    ASSERT_EQ (imports.size(), 2u);
    EXPECT_EQ (imports[0], std::make_pair (manager.getExpansion (0), false));
    EXPECT_EQ (imports[1], std::make_pair (manager.getExpansion (0), true));
}

// The export runs in two steps: the click records a file request, and the answer writes the
// package and raises the alert.
TEST_F (ExpansionBrowserTest, ExportProposesTheDesktopFileAndOffersToOpenItsFolder)
{
    makeExpansion ("Drums: Vol/1");
    clickCard (0);
    StandInXdgOpen opener ("expansion-browser-opener");

    button ("Export Pack").onClick();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0];
    EXPECT_EQ (request.title, "Export Kavrino Expansion");
    EXPECT_EQ (request.patterns, "*.kvexp");
    EXPECT_TRUE (request.forSaving);
    // The colon, the space and the slash of "Drums: Vol/1" each become an underscore, which gives
    // "Drums__Vol_1".
    EXPECT_EQ (request.startFile, juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                      .getChildFile ("Drums__Vol_1.kvexp"));

    // The answer names a file in the test's folder instead of the proposed one, so nothing is
    // written to the real desktop.
    const auto target = root.getChildFile ("out/Drums__Vol_1.kvexp");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (dialogs.answerChooser (target));
    EXPECT_TRUE (target.existsAsFile());

    ASSERT_EQ (dialogs.alerts.size(), 1u);
    const auto& alert = dialogs.alerts[0];
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (alert.title, "Expansion Exported");
    EXPECT_EQ (alert.message, "Expansion package created:\n" + target.getFullPathName());
    ASSERT_EQ (alert.buttons.size(), 2u);
    EXPECT_EQ (alert.buttons[0].text, "Open Folder");
    EXPECT_EQ (alert.buttons[1].text, "OK");

    // Passes the button's own result value, so the test does not depend on how results are
    // numbered.
    ASSERT_TRUE (dialogs.answerAlert (alert.buttons[0].result));
    // The opener runs as a separate process, so its record has to be waited for.
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    // The folder around the package is opened, not the package file.
    EXPECT_EQ (runs[0].arguments, juce::StringArray (target.getParentDirectory().getFullPathName()));

    // "Open Folder" on the page opens the expansion's own folder.
    button ("Open Folder").onClick();
    const auto both = opener.waitForRuns (2);
    ASSERT_EQ (both.size(), 2u);
    // The two runs are separate processes and may be recorded in either order, so both are
    // searched.
    EXPECT_TRUE (both[0].arguments.contains (manager.getExpansion (0)->folder.getFullPathName()) ||
                 both[1].arguments.contains (manager.getExpansion (0)->folder.getFullPathName()));
}

// Checks the proposed name for characters that file systems reject and for an empty name, without
// building a page selection.
TEST_F (ExpansionBrowserTest, ExportProposesAFileNameForEveryName)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // Characters are replaced one for one and the ends are not trimmed: the leading space becomes
    // the first underscore, and the closing backslash and space become the last two. An empty name
    // falls back to "Expansion".
    const std::vector<std::pair<const char*, const char*>> cases{
        { "Drums: Vol/1", "Drums__Vol_1.kvexp" },
        { " a*b?c\"d<e>f|g\\ ", "_a_b_c_d_e_f_g__.kvexp" },
        { "", "Expansion.kvexp" },
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ (ExpansionBrowser::getProposedPackageFile (name), desktop.getChildFile (file)) << name;
}

// A failed export shows a warning and not the alert that offers to open the folder.
TEST_F (ExpansionBrowserTest, AFailedExportShowsTheWarning)
{
    makeExpansion ("Drums");
    clickCard (0);
    // A file stands where the target's parent folder would have to be, so the package cannot be
    // created there.
    writeText (root.getChildFile ("blocker"), "a file, not a folder");
    dialogs.queuedFiles.push_back (root.getChildFile ("blocker/out.kvexp"));
    button ("Export Pack").onClick();

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Export Failed");
    EXPECT_TRUE (dialogs.messages[0].text.isNotEmpty());
    EXPECT_TRUE (dialogs.alerts.empty());
}

// Goes through the three outcomes of the chooser in turn: cancelled, a good package and an
// unreadable one.
TEST_F (ExpansionBrowserTest, ImportReportsSuccessAndFailure)
{
    makeExpansion ("Bass");
    makeExpansion ("Drums Vol 1");
    const auto package = root.getChildFile ("Drums_Vol_1.kvexp");
    // The package is exported and its expansion deleted, so the import has to bring it back from
    // the file alone.
    ASSERT_TRUE (manager.exportExpansionPackage (1, package));
    manager.deleteExpansion (1);
    const auto broken = writeText (root.getChildFile ("broken.kvexp"), "not a zip at all");

    page->importExpansionPackage();
    EXPECT_EQ (dialogs.requests.back().title, "Import Kavrino Expansion");
    EXPECT_EQ (dialogs.requests.back().patterns, "*.kvexp;*.zip");
    // An empty file is how the chooser reports that the user cancelled, and it ends the import
    // without a message.
    ASSERT_TRUE (dialogs.answerChooser ({})); // cancelled
    EXPECT_TRUE (dialogs.messages.empty());

    page->importExpansionPackage();
    ASSERT_TRUE (dialogs.answerChooser (package));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Expansion Imported");
    EXPECT_EQ (dialogs.messages[0].text, "\"Drums Vol 1\" is ready to use.");
    EXPECT_EQ (page->getNumCards(), 2);
    // Unlike creating, importing selects the new expansion. It comes after Bass, so its index is 1
    // on the page and in the manager.
    EXPECT_EQ (page->getSelectedIndex(), 1);
    EXPECT_EQ (manager.getSelectedIndex(), 1);
    ASSERT_NE (manager.getSelectedExpansion(), nullptr);
    // The folder name has underscores where the displayed name keeps its spaces.
    EXPECT_EQ (manager.getSelectedExpansion()->folder.getFileName(), "Drums_Vol_1");
    EXPECT_TRUE (page->getCard (page->getSelectedIndex())->isSelected());

    page->importExpansionPackage();
    ASSERT_TRUE (dialogs.answerChooser (broken));
    ASSERT_EQ (dialogs.messages.size(), 2u);
    EXPECT_EQ (dialogs.messages[1].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.messages[1].title, "Import Failed");
    EXPECT_TRUE (dialogs.messages[1].text.isNotEmpty());
    // A failed import leaves the existing cards as they were.
    EXPECT_EQ (page->getNumCards(), 2);
}

// Nothing is removed until the alert is answered with its first button.
TEST_F (ExpansionBrowserTest, DeleteAsksFirstAndThenRemovesTheFolder)
{
    makeExpansion ("Drums");
    // Copied now because the record disappears with the expansion, and the path is still needed to
    // check the disk.
    const auto folder = manager.getExpansion (0)->folder;
    clickCard (0);

    button ("Delete").onClick();
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs.alerts[0].title, "Delete Expansion");
    EXPECT_EQ (dialogs.alerts[0].message, "Delete \"Drums\" and all its files?\nThis cannot be undone.");
    // Escape counts as a refusal, so the folder must still be there.
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (folder.isDirectory());

    button ("Delete").onClick();
    // This is the second alert, so the last entry is used; its first button confirms the deletion.
    ASSERT_TRUE (dialogs.answerAlert (dialogs.alerts.back().buttons[0].result));
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (manager.getNumExpansions(), 0);
    EXPECT_EQ (page->getNumCards(), 0);
    // The index pointed to the deleted card, so it is cleared, and that disables the selection
    // buttons again.
    EXPECT_EQ (page->getSelectedIndex(), -1);
    EXPECT_FALSE (button ("Delete").isEnabled());
}

// Covers the rebuild that Refresh has to do by itself when the manager sends no notification.
TEST_F (ExpansionBrowserTest, RefreshAfterTheFolderWentAwayPaintsNoStaleCards)
{
    makeExpansion ("Bass");
    makeExpansion ("Drums");
    page->resized();
    ASSERT_EQ (page->getNumCards(), 2);

    // The scan clears its records and, with no folder, tells no listener: the page must not keep
    // cards over the freed records.
    ASSERT_TRUE (manager.getExpansionsFolder().deleteRecursively());
    button ("Refresh").onClick();

    EXPECT_EQ (manager.getNumExpansions(), 0);
    EXPECT_EQ (page->getNumCards(), 0);
    // Painting visits the children of the page, so a card left over from before would read a freed
    // record here.
    const auto snapshot = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (snapshot.isValid());

    // A folder made again is picked up by the next Refresh.
    makeExpansion ("Keys");
    // The page has to recover from the empty state without being built anew.
    button ("Refresh").onClick();
    EXPECT_EQ (manager.getNumExpansions(), 1);
    EXPECT_EQ (page->getNumCards(), 1);
}

// Compares single pixels of card and page snapshots with the current theme, so a changed colour
// scheme does not break the test.
TEST_F (ExpansionBrowserTest, CardsAndPagePaintInTheThemeColours)
{
    makeExpansion ("Bass");
    makeExpansion ("Drums");
    page->resized();
    const auto& colours = ThemeManager::getInstance().currentColours;

    auto* card = page->getCard (1);
    ASSERT_NE (card, nullptr);
    // Cards are 90 high and 4 apart, so the second starts at y = 94. The page is 900 wide, which
    // leaves 900 - 24 - 10 = 866 for a card.
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (0, 94, page->getWidth() - 24 - 10, 90));

    // Allows a difference of 3 in each channel, since blending and rounding can shift a colour
    // slightly.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3 &&
               std::abs (a.getBlue() - b.getBlue()) <= 3 && std::abs (a.getAlpha() - b.getAlpha()) <= 3;
    };
    const int w = card->getWidth();

    auto plain = card->createComponentSnapshot (card->getLocalBounds(), true, 1.0f);
    // This point near the lower right corner shows the card's plain fill.
    EXPECT_TRUE (near (plain.getPixelAt (w - 12, 85), colours.surface));
    // The 1-pixel outline lies across two pixel rows; the inner one is lighter than the fill.
    EXPECT_GT (plain.getPixelAt (w / 2, 2).getPerceivedBrightness(),
               colours.surface.getPerceivedBrightness());
    EXPECT_TRUE (near (plain.getPixelAt (14, 14), colours.surface.brighter (0.05f)));

    card->setSelected (true);
    auto chosen = card->createComponentSnapshot (card->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (near (chosen.getPixelAt (w / 2, 2), colours.accent));
    // A selected card is filled with a translucent colour. The snapshot has a transparent
    // background, so the fill's alpha of about 0.15 can be read directly.
    EXPECT_NEAR (chosen.getPixelAt (w - 12, 85).getFloatAlpha(), 0.15f, 0.02f);

    auto whole = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
    // The controls start 12 pixels in, so the corner shows the page's background.
    EXPECT_TRUE (near (whole.getPixelAt (4, 4), colours.background));
}

// A double click selects the card and opens the dialog in one step, so no single click is needed
// first.
TEST_F (ExpansionBrowserTest, DoubleClickingACardOpensTheAddPresetsDialogForIt)
{
    addFixturePresets();
    makeExpansion ("Bass");
    makeExpansion ("Drums");
    auto* card = page->getCard (1);
    card->mouseDoubleClick (pressAt (*card, { 20.0f, 20.0f }));

    EXPECT_EQ (page->getSelectedIndex(), 1);
    ASSERT_EQ (dialogs.windowRequests.size(), 1u);
    EXPECT_EQ (dialogs.windowRequests[0].title, "Add Presets to Expansion");
    auto& dialog = lastWindow<AddPresetsDialog>();
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Add presets to: Drums");

    // The dialog writes into the expansion it was made for, even after a rescan.
    manager.scanExpansions();
    // The skin option is left on, so one click writes three presets and the skin, and Bass must
    // stay empty.
    dialog.getAddAllButton().onClick();
    EXPECT_EQ (manager.getExpansion (1)->getPresetFiles().size(), 3);
    EXPECT_TRUE (manager.getExpansion (1)->hasSkin());
    EXPECT_TRUE (manager.getExpansion (0)->getPresetFiles().isEmpty());
}

// The dialogs close themselves by ending the modal state of the window that holds them, so each is
// placed in a real window here.
TEST_F (ExpansionBrowserTest, DialogButtonsCloseTheWindowAroundThem)
{
    addFixturePresets();
    makeExpansion ("Drums");
    clickCard (0);

    // Pairs a way to open a dialog with the button that should close it. The press functions cast
    // by reference, so a wrong dialog type throws instead of passing quietly.
    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<void (juce::Component&)> press;
    };
    const std::vector<Case> cases{
        { "create, cancel", [this] { page->showCreateDialog(); },
          [] (juce::Component& c) { dynamic_cast<CreateExpansionDialog&> (c).getCancelButton().onClick(); } },
        { "edit, cancel", [this] { page->showEditDialog(); },
          [] (juce::Component& c) { dynamic_cast<CreateExpansionDialog&> (c).getCancelButton().onClick(); } },
        { "edit, save", [this] { page->showEditDialog(); },
          [] (juce::Component& c) { dynamic_cast<CreateExpansionDialog&> (c).getCreateButton().onClick(); } },
        { "add, close", [this] { page->showAddPresetsDialog(); },
          [] (juce::Component& c) { dynamic_cast<AddPresetsDialog&> (c).getCloseButton().onClick(); } },
        { "add, add all", [this] { page->showAddPresetsDialog(); },
          [] (juce::Component& c) { dynamic_cast<AddPresetsDialog&> (c).getAddAllButton().onClick(); } },
    };

    for (const auto& c : cases)
    {
        c.open();
        // Takes the content away from the fake. It is declared before the window, so it is
        // destroyed after it.
        auto content = std::move (dialogs.windowContents.back());
        juce::DialogWindow window ("dialog", juce::Colour (0xff2a2a2a), true, false);
        // The window does not own the content; the true makes it take the content's size.
        window.setContentNonOwned (content.get(), true);
        // Starts the modal state without waiting in a loop, so the test can go on and press the
        // button.
        window.enterModalState (false);
        ASSERT_TRUE (window.isCurrentlyModal (false)) << c.what;

        c.press (*content);
        EXPECT_FALSE (window.isCurrentlyModal (false)) << c.what;
        // Detaches the content while both objects are still alive.
        window.clearContentComponent();
    }
}

// Pins the exact positions, so a change of margins or row heights shows up here first.
TEST_F (ExpansionBrowserTest, PageAndDialogsLayOutTheirControls)
{
    addFixturePresets();
    makeExpansion ("Drums");
    clickCard (0);
    page->showCreateDialog();
    auto& create = lastWindow<CreateExpansionDialog>();
    page->showAddPresetsDialog();
    auto& add = lastWindow<AddPresetsDialog>();

    using R = juce::Rectangle<int>;
    // The create dialog is 520 wide with rows 34 apart: an editor from 96 with width 408 ends at
    // 504, leaving a margin of 16, and row 6 starts at 16 + 6 * 34 = 220. Page buttons are 6
    // apart, so 12 + 120 + 6 = 138 is the x of the second. Preset rows are 26 apart, so the third
    // starts at 52.
    const std::vector<std::pair<juce::Component*, R>> cases{
        { &button ("New Expansion"), R (12, 52, 120, 30) },
        { &button ("Import Pack"), R (138, 52, 100, 30) },
        { &button ("Refresh"), R (532, 52, 80, 30) },
        { &button ("Import To Project"), R (12, 86, 140, 30) },
        { &button ("Delete"), R (370, 86, 70, 30) },
        { page->getCard (0), R (0, 0, 900 - 24 - 10, 90) },
        { &create.getEditor (CreateExpansionDialog::name), R (96, 16, 408, 28) },
        { &create.getEditor (CreateExpansionDialog::storeUrl), R (96, 16 + 6 * 34, 408, 28) },
        { &create.getBannerButton(), R (96, 16 + 7 * 34, 408, 28) },
        { &create.getCancelButton(), R (404, 294, 100, 32) },
        { &create.getCreateButton(), R (254, 294, 140, 32) },
        { &add.getCloseButton(), R (304, 344, 80, 40) },
        { &add.getAddAllButton(), R (176, 344, 120, 40) },
        { &add.getAddSelectedButton(), R (48, 344, 120, 40) },
        { &add.getSkinToggle(), R (16, 316, 368, 28) },
        { &add.getPresetToggle (2), R (0, 52, 358, 24) },
    };

    // Prints the name and the real bounds, because a failure in this shared loop would not tell
    // which control moved.
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds)
            << component->getName() << " " << component->getBounds().toString();

    // A narrow page shrinks the rows instead of pushing buttons past the edge.
    page->setSize (300, 400);
    // The page is 300 wide with a margin of 12, so 288 is the last allowed right edge. At full
    // width this button ends at 532 + 80 = 612.
    EXPECT_LE (button ("Refresh").getRight(), 288);
}
