/*
 * Drives a main component by command number, key press and menu, then checks what can be observed:
 * the current page, the state tree, the ticks, and the messages and requests recorded by fake
 * dialogs. The fixture tests start from deleted application data and a blank project; the plain
 * tests that need their own settings, files or window do that setup themselves. Menus are
 * flattened to text and compared with listings kept as constants. The theme and tutorial managers
 * are reached through getInstance, so their state is not tied to one main component.
 */
#include "App/MainCommands.h"
#include "App/MainComponent.h"
#include "App/ProjectVersionSnapshots.h"
#include "App/TutorialMode.h"
#include "Common/Services/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "Mapping/PropertiesMenu.h"
#include "Mapping/ValidatedTextPropertyComponent.h"
#include "StandInXdgOpen.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LayerParameters.h>
#include <Parameters/PresetParameters.h>
#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// Each main component starts from the same application data: no recent projects, no settings.
void mainCommandsTestResetAppData() { KavrinoAppParameters::locateAppDataFile().deleteFile(); }

// Member order matters here, since C++ initialises members in declaration order: the data file
// goes first, then the dialogs come up, then the component that uses both. Destruction runs the
// other way, so the component is gone before the dialogs it was given.
struct MainCommandsFixture : public ::testing::Test
{
    // Before the main component, which reads the application data when it is built.
    bool appDataReset = (mainCommandsTestResetAppData(), true);
    // Collects messages, file requests and open questions in place of real dialogs. A test answers
    // a question itself, so nothing blocks while waiting for a user.
    FakeAppDialogs dialogs;
    // The second argument is the owning window; null here, while the windowed tests at the end
    // pass a real one.
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    // What construction reported (no audio device here) is not the commands' doing.
    MainCommandsFixture() { dialogs.messages.clear(); }

    juce::ApplicationCommandManager& manager() { return *mc->getCommandManager(); }

    // Calls perform directly, past the key mappings and the command manager. The result tells
    // whether the component handled the id, not whether anything changed: 42 gives true without an
    // effect, 99 is not tried here but 66 gives false.
    bool invoke (juce::CommandID id)
    {
        return mc->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    }

    // Looks the preset up afresh at each call instead of caching it. The result may be null, so
    // tests that depend on it check it first.
    PresetParameters* preset()
    {
        return mc->getAudioModuleManager()
            ->getSamplerProcessor()
            .getInstrumentParameters()
            .getSelectedPreset();
    }

    // Starts from an info that holds just the id and lets the component fill in the rest. An id it
    // does not describe, such as 99, therefore comes back with an empty name.
    juce::ApplicationCommandInfo info (juce::CommandID id)
    {
        juce::ApplicationCommandInfo result (id);
        mc->getCommandInfo (id, result);
        return result;
    }

    // Asks for fresh command info at each call, so the answer follows the current mode rather than
    // the one at construction.
    bool ticked (juce::CommandID id)
    {
        return (info (id).flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }
};

// One line per item: text, [key], (ticked), (disabled); submenus indented below their line. A
// command item shows the first key its command manager maps to it.
juce::String mainCommandsListing (const juce::PopupMenu& menu, int depth = 0)
{
    juce::String out;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Two spaces per level: an item at depth 1, such as "Import Sample" below "Import", starts
        // with two spaces, and a top-level item with none.
        auto line = juce::String::repeatedString ("  ", depth);

        // Separators leave the loop early because they have no text, key or state to print.
        if (item.isSeparator)
        {
            out << line << "---\n";
            continue;
        }

        line << item.text;

        // A description set on the item itself wins. The key mappings are asked only when it is
        // empty and the item belongs to a command manager, so a plain item without a description
        // shows no bracket.
        auto key = item.shortcutKeyDescription;
        if (key.isEmpty() && item.commandManager != nullptr)
            if (const auto keys =
                    item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID);
                ! keys.isEmpty())
                key = keys[0].getTextDescription();
        if (key.isNotEmpty())
            line << " [" << key << "]";
        if (item.isTicked)
            line << " (ticked)";
        if (! item.isEnabled)
            line << " (disabled)";

        out << line << "\n";

        // The parent's line is already written, so the children follow directly below it. The
        // parent's own disabled mark is printed apart from those of its children, as "Align /
        // Order (disabled)" shows.
        if (item.subMenu != nullptr)
            out << mainCommandsListing (*item.subMenu, depth + 1);
    }

    return out;
}

// The raw string opens right after the parenthesis and ends with a line break, because the listing
// ends each line with one and the comparison is exact. It describes the menu without recent
// projects; the recent-projects test inserts its extra lines into this text.
const char* const mainCommandsGoldenFile = R"(New Kavrino Project [Ctrl+N]
New Blank Project [Ctrl+Shift+N]
New From Template
Load Kavrino Project [Ctrl+L]
Close Project [Ctrl+W]
---
Save Kavrino Project [Ctrl+S]
Save As [Ctrl+Shift+S]
Save Template
---
Import
  Import Sample [Ctrl+I]
  Import Font
Export
  Export Kavrino plug-In [Ctrl+E]
---
FX Templates
  Simple Reverb
  Simple Delay
  Chorus Flanger
  Compressor
  3-Band EQ
  Distortion
  Phaser
  Tremolo
  Bit Crusher
  Gate
---
Quit
)";

// Holds for a page other than the designer. The menu test also derives the designer-page listing
// from it by removing " (disabled)", so that mark may stand only on lines that become enabled
// there.
const char* const mainCommandsGoldenEditOffPage = R"(Undo [Ctrl+Z]
Redo [Ctrl+Shift+Z]
---
Clear GUI
Duplicate GUI Asset [Ctrl+D]
---
Nudge
  Nudge Up
  Nudge Down
  Nudge Left
  Nudge Right
---
Align / Order (disabled)
  Align Left (disabled)
  Align Center Horizontally (disabled)
  Align Right (disabled)
  ---
  Align Top (disabled)
  Align Center Vertically (disabled)
  Align Bottom (disabled)
  ---
  Distribute Horizontally (disabled)
  Distribute Vertically (disabled)
  ---
  Bring to Front (disabled)
  Bring Forward (disabled)
  Send Backward (disabled)
  Send to Back (disabled)
)";

// The tick sits on the sample editor because the test selects page 2 before it lists this menu.
const char* const mainCommandsGoldenView = R"(Open GUI Designer
Open Sample Editor (ticked)
Open FX Editor
Open Synth Editor
Open Expansions
Open Settings
)";

const char* const mainCommandsGoldenTrack = R"(Add Sample Layer [Ctrl+G]
Delete all samples
)";

// The keys come from the command table: Ctrl+2 leads to page 1 and Ctrl+3 to page 8. The dark
// theme carries the tick because that is the state the fixture starts in.
const char* const mainCommandsGoldenWindow = R"(Open FX Editor [Ctrl+2]
Open Audio Settings [Ctrl+3]
---
Theme
  Light Theme
  Dark Theme (ticked)
)";

const char* const mainCommandsGoldenHelp = R"(Open Masterclass Manual
Tutorial Mode
---
About
Check for Updates
---
Show Debug Info [Ctrl+Shift+D]
)";
} // namespace

//==============================================================================
TEST_F (MainCommandsFixture, ListsTheCommandsInTableOrderWithTheirRows)
{
    juce::Array<juce::CommandID> ids;
    mc->getAllCommands (ids);

    // Array comparison is sensitive to order, so this pins the sequence as well as the set. The
    // ranges give 13 + 7 + 31 + 12 = 63 ids; 54 and 55 are absent, while 11 to 13 are listed
    // although they have no name.
    juce::Array<juce::CommandID> expected;
    for (int id = 1; id <= 13; ++id)
        expected.add (id);
    expected.addArray ({ 18, 19, 14, 15, 16, 17, 20 });
    for (int id = 21; id <= 51; ++id)
        expected.add (id);
    expected.addArray ({ 64, 65, 52, 53, 56, 57, 58, 59, 60, 61, 62, 63 });
    EXPECT_EQ (ids, expected);

    // One expected table entry. A default-made key is not valid and stands for a command without a
    // default key, as for 42.
    struct Row
    {
        juce::CommandID id;
        const char *name, *description, *category;
        juce::KeyPress key;
    };
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
    // A sample of the table rather than the whole of it, with entries from the Menu, Edit, View
    // and Track categories, with and without keys.
    const Row rows[] = {
        { 1, "Load Kavrino Project", "Load Existing Project", "Menu", juce::KeyPress ('l', ctrl, 0) },
        { 3, "Save As", "Save Project As", "Menu", juce::KeyPress ('s', ctrlShift, 0) },
        { 10, "Export Kavrino plug-In", "Export Plug-In", "Menu", juce::KeyPress ('e', ctrl, 0) },
        { 26, "Delete", "Delete selected components", "Edit", juce::KeyPress (juce::KeyPress::deleteKey) },
        { 34, "Zoom Out", "Zoom out of the canvas", "View", juce::KeyPress ('-', ctrl, 0) },
        { 42, "Add Audio Track", "", "Track", {} },
        { 53, "Check for Updates", "Check GitHub for a newer Kavrino release", "Menu", {} },
        { 65, "Tutorial Mode", "Show teaching tips at the cursor (green badge when on)", "Menu", {} },
    };

    for (const auto& row : rows)
    {
        const auto i = info (row.id);
        EXPECT_EQ (i.shortName, row.name) << row.id;
        EXPECT_EQ (i.description, row.description) << row.id;
        EXPECT_EQ (i.categoryName, row.category) << row.id;
        // The tick is masked out because it depends on the current mode. What remains must be
        // zero, so a disabled flag on one of these commands would fail the test.
        EXPECT_EQ (i.flags & ~juce::ApplicationCommandInfo::isTicked, 0) << row.id;

        if (row.key.isValid())
            EXPECT_EQ (i.defaultKeypresses, juce::Array<juce::KeyPress> ({ row.key })) << row.id;
        else
            EXPECT_TRUE (i.defaultKeypresses.isEmpty()) << row.id;
    }

    // The placeholders carry nothing; both duplicate commands carry Ctrl+D.
    for (int id : { 11, 12, 13, 54, 99 })
        EXPECT_TRUE (info (id).shortName.isEmpty()) << id;
    EXPECT_EQ (info (28).defaultKeypresses, info (59).defaultKeypresses);
    EXPECT_EQ (info (28).defaultKeypresses[0], juce::KeyPress ('d', ctrl, 0));
}

TEST_F (MainCommandsFixture, CommandsWithoutAnActionReportHandledAndChangeNothing)
{
    // The whole state as XML text serves as the snapshot, so a change to a property or child
    // anywhere in the tree shows up in the comparison below.
    const auto before = mc->getState().createXml()->toString();
    const int page = mc->getCurrentPage();

    // These ids belong to the table and count as handled, even though nothing observable follows
    // from them.
    for (int id : { 8, 14, 15, 18, 19, 29, 30, 31, 32, 36, 37, 38, 39, 42, 43, 44, 45, 46, 47 })
        EXPECT_TRUE (invoke (id)) << id;

    // Two kinds of id are refused: 11 to 13, which are listed but carry nothing, and 54, 55, 66
    // and 0, which are not listed at all.
    for (int id : { 11, 12, 13, 54, 55, 66, 0 })
        EXPECT_FALSE (invoke (id)) << id;

    EXPECT_EQ (mc->getState().createXml()->toString(), before);
    EXPECT_EQ (mc->getCurrentPage(), page);
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_TRUE (dialogs.requests.empty());
}

TEST_F (MainCommandsFixture, PageCommandsShowTheirPages)
{
    // "Open FX Editor" of the command table shows the GUI designer page.
    const std::pair<juce::CommandID, int> cases[] = { { 48, 2 }, { 49, 1 }, { 50, 8 }, { 51, 6 }, { 48, 2 } };

    for (const auto& [id, page] : cases)
    {
        EXPECT_TRUE (invoke (id));
        EXPECT_EQ (mc->getCurrentPage(), page) << id;
    }
}

TEST_F (MainCommandsFixture, ThemeCommandsTickAndNotifyOnlyOnChange)
{
    // Counts notifications, which lets the test tell a real switch from a command that repeats the
    // current theme.
    struct Counter : ThemeChangeListener
    {
        int calls = 0;
        void themeChanged() override { ++calls; }
    } counter;
    auto& themes = ThemeManager::getInstance();
    themes.addListener (&counter);

    EXPECT_TRUE (ticked (63));
    EXPECT_FALSE (ticked (62));

    EXPECT_TRUE (invoke (63)); // already dark
    EXPECT_EQ (counter.calls, 0);

    // The home page takes the window background of the look-and-feel at every switch.
    auto* home = MainComponentTestAccess::homePage (*mc);
    ASSERT_NE (home, nullptr);
    // Red is a marker: if the switch did not reach the home page, the colour would still be red
    // and differ from the look-and-feel's background below.
    home->setBackgroundColour (juce::Colours::red);

    EXPECT_TRUE (invoke (62));
    EXPECT_EQ (counter.calls, 1);
    EXPECT_FALSE (mc->isDarkMode());
    EXPECT_EQ (home->getBackgroundColour(),
               mc->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The manager's number follows the mode: 0 after the switch to light, and 1 after the switch
    // back to dark further down.
    EXPECT_EQ (themes.currentTheme, 0);
    EXPECT_TRUE (ticked (62));
    EXPECT_FALSE (ticked (63));

    EXPECT_TRUE (invoke (62)); // light again: nothing
    EXPECT_EQ (counter.calls, 1);

    // Switching through the setter instead of a command must notify and move the tick just the
    // same. It also leaves the shared theme manager dark again.
    mc->setDarkMode (true);
    EXPECT_EQ (counter.calls, 2);
    EXPECT_EQ (themes.currentTheme, 1);
    EXPECT_TRUE (ticked (63));

    // The counter lives on this test's stack while the manager is shared, so it has to be taken
    // off the list before the function returns.
    themes.removeListener (&counter);
}

TEST_F (MainCommandsFixture, TutorialToggleFlipsTheModeTheManagerAndTheTick)
{
    struct Watcher : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    };

    ASSERT_FALSE (mc->isTutorialMode());
    EXPECT_FALSE (ticked (65));

    // Three views of one mode have to agree after the toggle: the component's flag, the shared
    // manager and the tick in the command info.
    EXPECT_TRUE (invoke (65));
    EXPECT_TRUE (mc->isTutorialMode());
    EXPECT_TRUE (TutorialModeManager::getInstance().isEnabled());
    EXPECT_TRUE (ticked (65));

    // The second toggle checks the way back and also leaves the shared manager switched off.
    EXPECT_TRUE (invoke (65));
    EXPECT_FALSE (mc->isTutorialMode());
    EXPECT_FALSE (TutorialModeManager::getInstance().isEnabled());
    EXPECT_FALSE (ticked (65));
}

TEST_F (MainCommandsFixture, LayerCommandsActOnTheSelectedPreset)
{
    auto* p = preset();
    ASSERT_NE (p, nullptr);
    // Remembered as a base, so the test works whatever number of layers the blank project brings
    // along.
    const int layers = p->getNumLayers();

    EXPECT_TRUE (invoke (57));
    ASSERT_EQ (p->getNumLayers(), layers + 1);

    // Two samples go into each layer, the new one included. Deleting just the first sample of a
    // layer, or only the samples of one layer, would leave something for the check below to find.
    // The null undo manager keeps this setup out of the undo history.
    for (int i = 0; i < p->getNumLayers(); ++i)
        for (int n = 0; n < 2; ++n)
            p->getLayer (i)->getState().appendChild (juce::ValueTree (IDs::SAMPLE), nullptr);

    // The samples go once the question is answered with Delete.
    EXPECT_TRUE (invoke (60));
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey)));

    // The lookup by type returns the first matching child, so an invalid result means that no
    // sample is left in that layer.
    for (int i = 0; i < p->getNumLayers(); ++i)
        EXPECT_FALSE (p->getLayer (i)->getState().getChildWithName (IDs::SAMPLE).isValid()) << i;
    EXPECT_EQ (p->getNumLayers(), layers + 1) << "the layers stay";
}

TEST_F (MainCommandsFixture, SampleImportShowsTheSampleEditor)
{
    ASSERT_NE (preset(), nullptr);
    EXPECT_TRUE (invoke (16));
    EXPECT_EQ (mc->getCurrentPage(), 2);
}

TEST_F (MainCommandsFixture, InspectorToggleCollapsesAndReopensTheDock)
{
    mc->setPage (1);
    // Bound as a reference, so the checks after each command read the current value without asking
    // again. The button that brings the panel back is visible exactly while the panel is
    // collapsed.
    auto& collapsed = MainComponentTestAccess::rightPanelCollapsed (*mc);
    ASSERT_FALSE (collapsed);

    EXPECT_TRUE (invoke (40));
    EXPECT_TRUE (collapsed);
    EXPECT_TRUE (MainComponentTestAccess::showPropertiesButton (*mc).isVisible());

    EXPECT_TRUE (invoke (40));
    EXPECT_FALSE (collapsed);
    EXPECT_FALSE (MainComponentTestAccess::showPropertiesButton (*mc).isVisible());
}

TEST_F (MainCommandsFixture, ProjectReplacingCommandsAskAboutUnsavedChangesFirst)
{
    for (int id : { 1, 5, 6, 7, 9 })
    {
        // Set again for each id, so that every command meets a project with unsaved changes
        // regardless of what the previous round did.
        mc->getAppParameters().projectDirty = true;
        // Comparing with the count from just before the command shows that it asked once, not
        // merely that some question was asked earlier.
        const int asked = dialogs.questionsAsked;

        EXPECT_TRUE (invoke (id));
        EXPECT_EQ (dialogs.questionsAsked, asked + 1) << id;
        // The answer arrives after the command has returned, which is why the command already
        // reports handled while the question is still open.
        ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel)) << id;
        EXPECT_TRUE (mc->getAppParameters().projectDirty.load()) << "Cancel keeps the project, " << id;
        EXPECT_TRUE (dialogs.requests.empty()) << "no chooser after Cancel, " << id;
    }
}

TEST_F (MainCommandsFixture, DebugInformationGoesToAnInformationBox)
{
    EXPECT_TRUE (invoke (56));
    // The constructor of the fixture emptied the list, so a size of one means that this command
    // alone reported something.
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (dialogs.messages[0].title, "Debug Information");
    EXPECT_EQ (dialogs.messages[0].text, mc->getAudioDebugInfo());
}

TEST_F (MainCommandsFixture, ExportHandsThePictureOfTheCanvasOrNone)
{
    auto* canvas = mc->getGUIDesigner()->getGUIView();
    ASSERT_NE (canvas, nullptr);
    // A reference to the manager's own job, so it shows the second export further down without
    // being fetched again.
    auto& job = mc->getExportManager()->getJob();

    EXPECT_TRUE (invoke (10));
    // The picture is optional. With a canvas it must cover the canvas bounds and have an alpha
    // channel, which the ARGB format provides.
    ASSERT_TRUE (job.screenshot.has_value());
    EXPECT_EQ (job.screenshot->getBounds(), canvas->getLocalBounds());
    EXPECT_EQ (job.screenshot->getFormat(), juce::Image::ARGB);
    // Result 0 ends the settings step and brings the manager back to Idle, so the second export
    // starts from the same state as the first.
    mc->getExportManager()->handleSettingsResult (0);
    ASSERT_EQ (mc->getExportManager()->getState(), ExportManager::Idle);

    // Without pages there is no canvas to draw. The screenshot function then returns an invalid
    // image, and the job must hold no value at all instead of that empty image or the picture from
    // the first export.
    MainComponentTestAccess::dropPages (*mc);
    mc->exportPlugin();
    EXPECT_NE (mc->getExportManager()->getState(), ExportManager::Idle) << "the window opens all the same";
    EXPECT_FALSE (job.screenshot.has_value());
    EXPECT_FALSE (MainComponentTestAccess::commands (*mc).getExportScreenshot().isValid());
    mc->getExportManager()->handleSettingsResult (0);
}

TEST_F (MainCommandsFixture, CanvasCommandsWithoutADesignerDoNothingButAreHandled)
{
    MainComponentTestAccess::dropPages (*mc);
    // Taken after the pages are dropped, so a change made by dropping them cannot be mistaken for
    // an effect of the commands.
    const auto before = mc->getState().createXml()->toString();

    for (int id : { 23, 24, 25, 26, 27, 28, 33, 34, 35, 59 })
        EXPECT_TRUE (invoke (id)) << id;

    EXPECT_EQ (mc->getState().createXml()->toString(), before);
}

TEST_F (MainCommandsFixture, ZoomCommandsReachTheDesigner)
{
    auto* designer = mc->getGUIDesigner();
    mc->setPage (1);

    // One step in takes the zoom from 1.0 to 1.1 and one step out brings it back. The comparison
    // allows a small tolerance because the factors are floats.
    EXPECT_TRUE (invoke (33));
    EXPECT_NEAR (designer->getZoom(), 1.1f, 1.0e-5f);
    EXPECT_TRUE (invoke (34));
    EXPECT_NEAR (designer->getZoom(), 1.0f, 1.0e-5f);

    // A square canvas of 4000 makes the smaller side of the visible area decide the fitted zoom.
    // An area of 1000 by 800, for example, would give 800 / 4000 = 0.2.
    designer->getGuiTree().setProperty (IDs::guiW, 4000, nullptr);
    designer->getGuiTree().setProperty (IDs::guiH, 4000, nullptr);
    EXPECT_TRUE (invoke (35));
    const auto area = designer->getCanvasArea();
    EXPECT_NEAR (designer->getZoom(), juce::jmin (area.getWidth(), area.getHeight()) / 4000.0f, 1.0e-5f);
}

TEST_F (MainCommandsFixture, UndoAndRedoGoThroughTheSharedUndoManager)
{
    auto* undo = KUndoManager::getInstance();
    auto node = mc->getState().getChildWithName (IDs::GUI);
    // Opens a transaction of its own, so that undo takes back just the probe property. Without it
    // the change could join an earlier transaction and be undone together with that.
    beginUndoTransaction ("Test");
    // Passing the shared undo manager is what records the change; with a null pointer the undo
    // command below would have nothing of this test to take back.
    node.setProperty ("undoProbe", 1, undo);

    EXPECT_TRUE (invoke (21));
    EXPECT_FALSE (node.hasProperty ("undoProbe"));
    EXPECT_TRUE (invoke (22));
    EXPECT_TRUE (node.hasProperty ("undoProbe"));
}

//==============================================================================
TEST_F (MainCommandsFixture, DefaultKeysReachTheirCommands)
{
    auto* keys = manager().getKeyMappings();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // Every default key of the table finds its command; Ctrl+D goes to a duplicate.
    juce::Array<juce::CommandID> ids;
    mc->getAllCommands (ids);
    // Goes from the table to the mapping: a key that two commands claim would resolve to one of
    // them and fail for the other. Ids 28 and 59 share Ctrl+D on purpose, so either is accepted
    // for both.
    for (auto id : ids)
        for (const auto& key : info (id).defaultKeypresses)
        {
            const auto found = keys->findCommandForKeyPress (key);
            if (id == 28 || id == 59)
                EXPECT_TRUE (found == 28 || found == 59) << id;
            else
                EXPECT_EQ (found, id) << key.getTextDescription();
        }

    // Presses that show in the program.
    const std::pair<juce::KeyPress, int> pages[] = {
        { juce::KeyPress ('1', ctrl, 0), 2 },
        { juce::KeyPress ('2', ctrl, 0), 1 },
        { juce::KeyPress ('3', ctrl, 0), 8 },
        { juce::KeyPress ('4', ctrl, 0), 6 },
    };
    // Unlike invoke, this runs the whole way from key press through mapping and command manager to
    // the component. Ctrl+1 to Ctrl+4 lead to pages 2, 1, 8 and 6, the same pages as ids 48 to 51.
    for (const auto& [key, page] : pages)
    {
        EXPECT_TRUE (keys->keyPressed (key, mc.get())) << key.getTextDescription();
        EXPECT_EQ (mc->getCurrentPage(), page) << key.getTextDescription();
    }

    auto* p = preset();
    const int layers = p->getNumLayers();
    EXPECT_TRUE (keys->keyPressed (juce::KeyPress ('g', ctrl, 0), mc.get()));
    EXPECT_EQ (p->getNumLayers(), layers + 1);

    // Upper-case codes, as a press with Shift held gives them, still match.
    EXPECT_TRUE (keys->keyPressed (juce::KeyPress ('D', ctrl | shift, 0), mc.get()));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Debug Information");

    mc->setPage (1);
    EXPECT_TRUE (keys->keyPressed (juce::KeyPress ('=', ctrl, 0), mc.get()));
    EXPECT_NEAR (mc->getGUIDesigner()->getZoom(), 1.1f, 1.0e-5f);

    // The blank project has no file yet, so saving has to ask for one. The request must be for
    // saving, not for opening.
    EXPECT_TRUE (keys->keyPressed (juce::KeyPress ('s', ctrl, 0), mc.get()));
    ASSERT_EQ (dialogs.requests.size(), 1u) << "an unsaved project saves through the chooser";
    EXPECT_TRUE (dialogs.requests[0].forSaving);
}

//==============================================================================
TEST_F (MainCommandsFixture, MenusMatchTheirListings)
{
    auto* model = MainComponentTestAccess::commands (*mc).getMenuModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getMenuBarNames(),
               juce::StringArray ({ "File", "Edit", "View", "Track", "Window", "Help" }));

    // The page has to be set before the listings are made: it puts the tick on the sample editor
    // in View and keeps the alignment entries in Edit disabled.
    mc->setPage (2);
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("File")), juce::String (mainCommandsGoldenFile));
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("Edit")),
               juce::String (mainCommandsGoldenEditOffPage));
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("View")), juce::String (mainCommandsGoldenView));
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("Track")),
               juce::String (mainCommandsGoldenTrack));
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("Window")),
               juce::String (mainCommandsGoldenWindow));
    EXPECT_EQ (mainCommandsListing (mc->getMenuForMenuName ("Help")), juce::String (mainCommandsGoldenHelp));
    // The menu bar asks by index and name, the component by name alone. Both ways must give the
    // same menu; index 5 is "Help" when counting from zero.
    EXPECT_EQ (mainCommandsListing (model->getMenuForIndex (5, "Help")),
               juce::String (mainCommandsGoldenHelp));

    // Names match exactly, including case, and an unknown or empty name yields an empty menu.
    for (const auto* name : { "file", "Tools", "" })
        EXPECT_EQ (mc->getMenuForMenuName (name).getNumItems(), 0) << name;

    // On the designer page the alignment is enabled; ticks follow the modes.
    mc->setPage (1);
    mc->setDarkMode (false);
    invoke (65);
    const auto edit = mainCommandsListing (mc->getMenuForMenuName ("Edit"));
    // Reuses the off-page listing with its disabled marks removed, so the two pages may differ in
    // nothing but the enabled state.
    EXPECT_EQ (edit, juce::String (mainCommandsGoldenEditOffPage).replace (" (disabled)", ""));
    EXPECT_TRUE (
        mainCommandsListing (mc->getMenuForMenuName ("View")).startsWith ("Open GUI Designer (ticked)\n"));
    EXPECT_TRUE (mainCommandsListing (mc->getMenuForMenuName ("Window"))
                     .endsWith ("  Light Theme (ticked)\n  Dark Theme\n"));
    EXPECT_TRUE (
        mainCommandsListing (mc->getMenuForMenuName ("Help")).contains ("\nTutorial Mode (ticked)\n"));
    // Turns the tutorial mode off again, since its manager is shared beyond this main component.
    invoke (65);
}

TEST (MainCommandsMenus, RecentProjectsGetTheirSubmenuNewestFirst)
{
    mainCommandsTestResetAppData();
    const auto folder = TestSupport::freshFolder ("MainCommandsRecent");
    const auto older = folder.getChildFile ("Older.kvrno");
    const auto newer = folder.getChildFile ("Newer.kvrno");
    ASSERT_TRUE (older.replaceWithText ("x"));
    ASSERT_TRUE (newer.replaceWithText ("x"));

    FakeAppDialogs dialogs;
    MainComponent mc (createBlankProjectRoot(), nullptr, dialogs);
    mc.getAppParameters().addRecentProject (older);
    // A wait of 1.1 seconds carries the second entry into a later whole second, so the two times
    // cannot be equal and the order is settled.
    juce::Thread::sleep (1100); // the stored times have whole seconds
    mc.getAppParameters().addRecentProject (newer);

    const auto listing = mainCommandsListing (mc.getMenuForMenuName ("File"));
    // Builds the expected text from the plain File listing by adding a separator, the "Open
    // Recent..." line and the two projects right after the export entry. The rest of the menu must
    // stay as it was.
    const juce::String expected = juce::String (mainCommandsGoldenFile)
                                      .replace ("  Export Kavrino plug-In [Ctrl+E]\n",
                                                "  Export Kavrino plug-In [Ctrl+E]\n---\nOpen Recent...\n"
                                                "  Newer.kvrno\n  Older.kvrno\n");
    EXPECT_EQ (listing, expected);

    // The item opens its project.
    const auto recentEntries = mc.getAppParameters().getRecentProjects();
    // The size is asserted first because the next line reads entry 0, which must be the newer
    // project.
    ASSERT_EQ (recentEntries.size(), 2);
    EXPECT_EQ (KavrinoAppParameters::getRecentProjectPath (recentEntries[0]), newer.getFullPathName());
}

TEST_F (MainCommandsFixture, FXTemplatesEachReachLoadFXTemplate)
{
    // Each template names the project after itself.
    juce::StringArray loaded;

    const juce::StringArray names{ "Simple Reverb", "Simple Delay", "Chorus Flanger", "Compressor",
                                   "3-Band EQ",     "Distortion",   "Phaser",         "Tremolo",
                                   "Bit Crusher",   "Gate" };

    juce::StringArray shown;
    const auto menu = mc->createFXTemplatesMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        shown.add (item.text);
        EXPECT_TRUE (item.isEnabled);
        // The action is called directly a few lines below, and calling an empty one would throw,
        // so a missing action ends the test here.
        ASSERT_NE (item.action, nullptr) << item.text;
        // Cleared before each template, so that no question about unsaved changes comes between
        // the action and the load.
        mc->getAppParameters().projectDirty = false;
        item.action();
        // Drops the " FX" ending to get the template's name back: "Simple Reverb FX" becomes
        // "Simple Reverb". A name without that ending passes through whole.
        loaded.add (mc->getState()[IDs::projectName].toString().upToLastOccurrenceOf (" FX", false, false));
    }

    EXPECT_EQ (shown, names);
    EXPECT_EQ (loaded, names);
}

//==============================================================================
TEST_F (MainCommandsFixture, ManualPageOpensTheSiteAddressAndPath)
{
    // Has to be in place before the command runs, as it takes the role of the system's page opener
    // and records the arguments it is started with.
    StandInXdgOpen opener ("MainCommandsManual");
    EXPECT_TRUE (invoke (64));
    // The opener is a separate process, so its run has to be waited for rather than read right
    // after the command.
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    // The fixture deleted the stored settings, so the default site address applies. The whole
    // address must arrive as a single argument.
    EXPECT_EQ (runs[0].arguments, juce::StringArray (juce::String (KavrinoAppParameters::defaultSiteAddress) +
                                                     "/masterclass/Kavrino_Masterclass_Manual.html"));
    EXPECT_TRUE (dialogs.messages.empty()) << "an opened page needs no message";
}

TEST_F (MainCommandsFixture, ManualPageShowsItsAddressWhenNothingCanOpenIt)
{
    // A PATH of one empty folder: no opener to start.
    const auto emptyBin = TestSupport::freshFolder ("MainCommandsNoOpener");
    // Kept so that the search path can be put back right after the command. That happens before
    // the first check, so a failing assertion cannot leave later tests with an empty path.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);
    const bool handled = invoke (64);
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);

    EXPECT_TRUE (handled);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Masterclass Manual");
    // The address must stand on a line of its own at the end of the message, where the user can
    // read it and open the page by hand.
    EXPECT_TRUE (dialogs.messages[0].text.endsWith ("\n" +
                                                    juce::String (KavrinoAppParameters::defaultSiteAddress) +
                                                    "/masterclass/Kavrino_Masterclass_Manual.html"))
        << dialogs.messages[0].text;
}

TEST (MainCommandsKeys, KeysReadAsTheMenusShowThem)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Letters appear in upper case whichever code the key was made with: 'l' reads "Ctrl+L" and
    // 'D' with Shift reads "Ctrl+Shift+D". Modifiers come first, Ctrl before Shift.
    const std::pair<juce::KeyPress, const char*> cases[] = {
        { juce::KeyPress ('l', ctrl, 0), "Ctrl+L" },
        { juce::KeyPress ('s', ctrl | shift, 0), "Ctrl+Shift+S" },
        { juce::KeyPress ('D', ctrl | shift, 0), "Ctrl+Shift+D" },
        { juce::KeyPress ('=', ctrl, 0), "Ctrl+=" },
        { juce::KeyPress ('0', ctrl, 0), "Ctrl+0" },
        { juce::KeyPress (juce::KeyPress::deleteKey), "Delete" },
        { juce::KeyPress (juce::KeyPress::F1Key, juce::ModifierKeys::altModifier, 0), "Alt+F1" },
    };

    for (const auto& [key, text] : cases)
        EXPECT_EQ (MainCommands::describeKey (key), text);
}

TEST (MainCommandsManual, TheSiteAddressIsASettingAndOnlyWebAddressesOpen)
{
    struct Case
    {
        const char* setting;
        const char* opened; // nullptr: nothing opens
    };
    // The first address ends with a slash and the second does not, yet both results have a single
    // slash before "masterclass"; the port is kept. A file address and a bare path are refused.
    const Case cases[] = {
        { "https://example.test/", "https://example.test/masterclass/Kavrino_Masterclass_Manual.html" },
        { "http://example.test:8080",
          "http://example.test:8080/masterclass/Kavrino_Masterclass_Manual.html" },
        { "file:///etc", nullptr },
        { "/usr/bin", nullptr },
    };

    for (const auto& c : cases)
    {
        // The setting is written to the data file before the component is built, because the
        // component reads that file during construction.
        juce::ValueTree appState (IDs::KAVRINO_APP_STATE);
        appState.setProperty (IDs::siteAddress, c.setting, nullptr);
        const auto file = KavrinoAppParameters::locateAppDataFile();
        // The folder may not exist yet, and writing the file would then fail.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (appState.toXmlString()));

        StandInXdgOpen opener ("MainCommandsSite");
        {
            // The inner scope ends the component before the opener's record is checked. The
            // command reports handled even for an address that is refused.
            FakeAppDialogs dialogs;
            MainComponent mc (createBlankProjectRoot(), nullptr, dialogs);
            EXPECT_TRUE (mc.perform (juce::ApplicationCommandTarget::InvocationInfo (64)));
        }

        if (c.opened == nullptr)
        {
            EXPECT_TRUE (opener.staysUnused()) << c.setting;
        }
        else
        {
            const auto runs = opener.waitForRuns (1);
            ASSERT_EQ (runs.size(), 1u) << c.setting;
            EXPECT_EQ (runs[0].arguments, juce::StringArray (c.opened));
        }
    }

    // Removes the file with the last test address, so that later tests do not pick it up as their
    // setting.
    mainCommandsTestResetAppData();
}

//==============================================================================
namespace
{
struct MainCommandsWindow : public juce::DocumentWindow
{
    MainCommandsWindow()
        : juce::DocumentWindow ("Kavrino", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
    }

    // Counts the request instead of closing, so the window and its content stay alive for the
    // checks.
    void closeButtonPressed() override { ++closeRequests; }

    int closeRequests = 0;
};
} // namespace

TEST (MainCommandsWindowed, QuitRunsTheWindowsCloseAction)
{
    mainCommandsTestResetAppData();
    FakeAppDialogs dialogs;
    MainCommandsWindow window;
    // Created with plain new because the window takes ownership in the next statement and deletes
    // the component with itself. The dialogs are declared before the window and therefore outlive
    // both.
    auto* mc = new MainComponent (createBlankProjectRoot(), &window, dialogs);
    window.setContentOwned (mc, true);

    EXPECT_TRUE (mc->perform (juce::ApplicationCommandTarget::InvocationInfo (20)));
    EXPECT_EQ (window.closeRequests, 1);
}

TEST (MainCommandsWindowed, ACommandChosenInTheMenuBarRunsOnce)
{
    mainCommandsTestResetAppData();
    const auto folder = TestSupport::freshFolder ("MainCommandsMenuBar");
    const auto project = folder.getChildFile ("Song.kvrno");

    FakeAppDialogs dialogs;
    MainCommandsWindow window;
    auto* mc = new MainComponent (createBlankProjectRoot(), &window, dialogs);
    window.setContentOwned (mc, true);
    window.setVisible (true);
    TestSupport::pumpMessages (100);

    // The project gets a file and becomes the current one, so the save can write to it without a
    // chooser. The empty request list at the end confirms that.
    ASSERT_TRUE (writeValueTreeToFile (mc->getState(), project));
    mc->getAppParameters().setCurrentProjectFile (project);
    const auto versions = getProjectVersionsFolder (project);
    // Starting from no snapshots lets their number stand for the number of saves.
    ASSERT_EQ (versions.getNumberOfChildFiles (juce::File::findFiles, "*.kvrno"), 0);

    auto* bar = mc->getMenuBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, mc->getWidth(), 28));
    // The open File menu is a window of its own; keys walk it to "Save Kavrino Project". No
    // messages run in between: a menu whose program lost the focus to another one closes itself.
    bar->showMenu (0);
    juce::Component* menuWindow = nullptr;
    // The menu's window class is internal to JUCE, so it is found among the desktop's top-level
    // components by its type name. The mangled name still contains "MenuWindow", hence the search
    // for a part of it.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i);
            juce::String (typeid (*c).name()).contains ("MenuWindow"))
            menuWindow = c;
    ASSERT_NE (menuWindow, nullptr);

    // The first press selects the first entry and separators are skipped: New Kavrino Project, New
    // Blank Project, New From Template, Load, Close, Save makes six. A change to the order of the
    // File menu needs a new count here.
    for (int i = 0; i < 6; ++i)
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The chosen command arrives through the message loop, so messages must run before the
    // snapshot can appear.
    TestSupport::pumpUntil (
        [&] { return versions.getNumberOfChildFiles (juce::File::findFiles, "*.kvrno") == 1; });

    EXPECT_EQ (versions.getNumberOfChildFiles (juce::File::findFiles, "*.kvrno"), 1)
        << "one save, one snapshot";
    EXPECT_TRUE (dialogs.requests.empty());
}

TEST_F (MainCommandsFixture, ExportDropsAPlugInNameStillBeingTyped)
{
    auto* page = mc->getMappingEditor();
    ASSERT_NE (page, nullptr);
    auto& menu = page->getPropertiesMenu();
    // The row pointer is read after the rebuild, so that it belongs to the rows now in the menu.
    menu.rebuild();
    auto* nameRow = menu.pluginNameRow;
    ASSERT_NE (nameRow, nullptr);
    auto& instrumentTree = menu.getInstrument().getState();
    const auto before = instrumentTree[IDs::instrumentName].toString();

    auto& label = nameRow->getLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Text set without a notification stays inside the open editor, just like typing that has not
    // been confirmed with Return.
    editor->setText ("Half typed", juce::dontSendNotification);

    mc->exportPlugin();
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "the edit is closed before the settings open";
    // Closing the edit must discard the text: both the tree and the row still show the old name,
    // so "Half typed" cannot end up as the exported name.
    EXPECT_EQ (instrumentTree[IDs::instrumentName].toString(), before);
    EXPECT_EQ (nameRow->getText(), before);
    mc->getExportManager()->handleSettingsResult (0);
}
