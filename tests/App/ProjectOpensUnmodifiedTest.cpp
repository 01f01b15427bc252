/*
 * Checks that opening a project writes nothing into it. The first test writes three projects,
 * opens each in four ways, then hangs a ChangeLog on the state, runs the pending reload by hand
 * and expects an empty log and a clear dirty flag. The second saves a project, opens it by mouse
 * clicks in a window on the desktop and reads the texts of the parameter rows. The app data file
 * is deleted between runs, so a component does not start with the project of an earlier one, and
 * files are queued in the fake dialogs before the call that asks for them.
 */
#include "App/MainComponent.h"
#include "Common/Services/ProjectFiles.h"
#include "Engine/EngineFixtures.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <SynthEditor/RightDockPanel.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
/** Every change under a tree, as "NODE.property" or "+NODE" / "-NODE". */
struct ChangeLog : juce::ValueTree::Listener
{
    // JUCE keeps listeners on the ValueTree object, not on the node it refers to. The log
    // therefore registers on its own member copy, which lives as long as the log does; registering
    // on a temporary would end with that temporary.
    explicit ChangeLog (juce::ValueTree treeToWatch)
        : tree (std::move (treeToWatch))
    {
        tree.addListener (this);
    }

    ~ChangeLog() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        // The new value is logged too: setting x to 10 on a KNOB gives "KNOB.x=10". A change
        // deeper in the tree also arrives here, with the node that changed.
        changes.push_back (node.getType().toString().toStdString() + "." + property.toString().toStdString() +
                           "=" + node[property].toString().toStdString());
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
    {
        changes.push_back ("+" + child.getType().toString().toStdString());
    }

    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override
    {
        changes.push_back ("-" + child.getType().toString().toStdString());
    }

    juce::ValueTree tree;
    std::vector<std::string> changes;
};

/** Runs the messages posted so far (the rows' asynchronous value updates among them). */
void runQueuedMessages()
{
    // Shared with the posted lambda, so the flag still exists if the wait gives up before the
    // message has run.
    auto done = std::make_shared<bool> (false);
    // Messages run in the order they were posted, so once this one has set the flag, those queued
    // before it have run.
    juce::MessageManager::callAsync ([done] { *done = true; });
    EXPECT_TRUE (TestSupport::pumpUntil ([done] { return *done; }));
}

std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// The first three open a file in a component that already exists. For autoLoad the file has to be
// on record before the component is built.
enum class OpenPath
{
    chooser,
    recent,
    home,
    autoLoad
};

struct Project
{
    const char* name;
    // Called anew for each way of opening, so no round sees a file that an earlier round may have
    // touched.
    std::function<juce::File (const juce::File& folder)> write;
};

// A blank tree with a sample mapped, written as it is: a file of an older version, which lacks
// what the engine adds to its presets.
juce::File writeBlankTreeWithASample (const juce::File& folder)
{
    // The same 4410 goes to the WAV writer and to makeSample below; change both together.
    const auto wav = EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 440.0, 44100.0, 4410);
    auto root = createBlankProjectRoot();
    auto layer = root.getChildWithName (IDs::INSTRUMENT).getChild (0).getChildWithName (IDs::LAYER);
    // A ValueTree is a handle to a shared node, so appending to layer changes root as well. The
    // null means that no undo manager records it.
    layer.appendChild (EngineFixtures::makeSample (0, wav, 4410), nullptr);

    const auto file = folder.getChildFile ("Older.kvrno");
    EXPECT_TRUE (writeValueTreeToFile (root, file));
    return file;
}

// A new project with a sample mapped, saved through Save As.
juce::File writeSavedNewProject (const juce::File& folder)
{
    const auto wav = EngineFixtures::writeSineWav (folder.getChildFile ("sine.wav"), 440.0, 44100.0, 4410);
    const auto file = folder.getChildFile ("New.kvrno");

    // Declared before the component that uses it, so it is destroyed after it.
    FakeAppDialogs dialogs;
    MainComponent main (createBlankProjectRoot(), nullptr, dialogs);
    auto layer =
        main.getState().getChildWithName (IDs::INSTRUMENT).getChild (0).getChildWithName (IDs::LAYER);
    layer.appendChild (EngineFixtures::makeSample (0, wav, 4410), nullptr);

    // Queued before the call, because saveProjectAs takes its target from the dialogs.
    dialogs.queuedFiles.push_back (file);
    main.saveProjectAs();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (main.getAppParameters().projectDirty.load());
    return file;
}

// Works on a copy, so a test that saves cannot change the fixture. "BlankProject.xml" becomes
// "BlankProject.kvrno" in the folder.
juce::File copyFixture (const juce::File& folder, const char* fixture)
{
    const auto file = folder.getChildFile (juce::File (fixture).getFileNameWithoutExtension() + ".kvrno");
    EXPECT_TRUE (juce::File (KAVRINO_FIXTURES_DIR).getChildFile (fixture).copyFileTo (file));
    return file;
}

class ProjectOpensUnmodified : public ::testing::Test
{
protected:
    // The component goes first, while the dialogs it was built with are still as it left them.
    // Deleting the app data file last means the next component finds no remembered project. The
    // first test also calls this itself, once per round.
    void SetUp() override
    {
        mc = nullptr;
        dialogs = FakeAppDialogs();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    void TearDown() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    // Must stay above mc: members are destroyed in reverse order, so the component goes before the
    // dialogs it refers to.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

//==============================================================================
// Opening writes nothing into the project: the flag stays clear and a listener on the root hears
// no change through the reload that follows, whichever way the file is opened.
TEST_F (ProjectOpensUnmodified, EveryOpenPathLeavesTheProjectClean)
{
    const Project projects[] = {
        { "saved new project", writeSavedNewProject },
        { "older blank tree with a sample", writeBlankTreeWithASample },
        { "BlankProject.xml", [] (const juce::File& f) { return copyFixture (f, "BlankProject.xml"); } },
    };
    const std::pair<OpenPath, const char*> paths[] = { { OpenPath::chooser, "chooser" },
                                                       { OpenPath::recent, "recent" },
                                                       { OpenPath::home, "home" },
                                                       { OpenPath::autoLoad, "auto-load" } };

    for (const auto& project : projects)
    {
        for (const auto& [path, pathName] : paths)
        {
            SCOPED_TRACE (std::string (project.name) + " via " + pathName);
            SetUp();
            const auto file = project.write (TestSupport::freshFolder ("opens-unmodified"));

            // Written through a temporary parameters object, and before the constructor below,
            // since no later call opens the file in this case.
            if (path == OpenPath::autoLoad)
                KavrinoAppParameters (nullptr).setCurrentProjectFile (file);

            mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
            auto& main = *mc;

            if (path == OpenPath::chooser)
            {
                dialogs.queuedFiles.push_back (file);
                main.loadProject();
            }
            else if (path == OpenPath::recent)
            {
                main.createOpenFileFunction (file.getFullPathName())();
            }
            else if (path == OpenPath::home)
            {
                main.loadProjectFromFile (file.getFullPathName());
            }

            // An assertion, because the untouched blank project would pass the checks below even
            // if the file had not been opened.
            ASSERT_EQ (main.getAppParameters().getCurrentLoadedFile(), file);
            EXPECT_FALSE (main.getAppParameters().projectDirty.load());

            // Attached after the opening, to the state now in use, so the log holds what the
            // reload and the messages after it change, not the replacing of the project itself.
            ChangeLog log (main.getState());

            // Runs a waiting reload at once instead of waiting for the timer.
            if (main.isLoadProjectFlagSet())
                main.timerCallback();

            EXPECT_FALSE (main.isLoadProjectFlagSet());
            // Value updates posted by the reload would otherwise arrive after the log had been
            // read.
            runQueuedMessages();

            EXPECT_TRUE (log.changes.empty()) << joined (log.changes);
            EXPECT_FALSE (main.getAppParameters().projectDirty.load());
            EXPECT_FALSE (main.getAppParameters().getTitleBarText().endsWith ("*"));
            mc = nullptr;
        }
    }
}

//==============================================================================
// As a new user would: a project saved as "small" and opened with the top bar's Open shows no
// "*", and the dock's All Params shows its choice rows filled.
TEST_F (ProjectOpensUnmodified, SmallOpensCleanAndAllParamsShowsItsChoices)
{
    const auto folder = TestSupport::freshFolder ("opens-unmodified-small");
    const auto file = folder.getChildFile ("small.kvrno");

    {
        FakeAppDialogs saving;
        MainComponent main (createBlankProjectRoot(), nullptr, saving);
        saving.queuedFiles.push_back (file);
        main.saveProjectAs();
        ASSERT_TRUE (file.existsAsFile());
    }
    // Saving may have left small.kvrno as the remembered project. If the next component loaded it
    // by itself, the click on Open would prove nothing.
    KavrinoAppParameters::locateAppDataFile().deleteFile();

    mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    auto& main = *mc;
    main.getDeviceManager().closeAudioDevice();
    FakeAudioDevice device{ 48000.0, 256 };
    MainComponentTestAccess::audioHost (main).audioDeviceAboutToStart (&device);

    // Being on the desktop gives this component a native peer, and the clicks below enter through
    // that peer, so they are routed by position as a user's are.
    juce::Component window;
    window.setBounds (0, 0, 1500, 900);
    main.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (main);
    window.addToDesktop (0);
    window.setVisible (true);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    auto eventTime = juce::Time::currentTimeMillis();
    // Presses and releases at the centre of the component, converted to window coordinates: a 40
    // by 20 button at (100, 10) is hit at (120, 20). The release follows 50 ms after the press.
    const auto click = [&] (juce::Component& on)
    {
        const auto at = window.getLocalPoint (&on, on.getLocalBounds().getCentre()).toFloat();
        eventTime += 1000; // no two clicks make a double click
        peer->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime + 50);
    };

    // The top bar's Open; should the blank start-up project count as unsaved, it is not kept.
    dialogs.queuedAnswers.push_back (AppDialogs::dontSave);
    dialogs.queuedFiles.push_back (file);
    auto* topBar = MainComponentTestAccess::topBar (main);
    ASSERT_NE (topBar, nullptr);
    // A click goes to whatever lies at the point, so the button has to be on screen first.
    ASSERT_TRUE (topBar->getOpenButton().isShowing());
    click (topBar->getOpenButton());
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return main.getAppParameters().getCurrentLoadedFile() == file; }));
    // Here the reload is left to the running message loop, unlike in the test above; the rows are
    // read after it is done.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! main.isLoadProjectFlagSet(); }));
    EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - small");

    main.setPage (MainComponent::synthEditorPage);
    auto* dock = main.getRightDockPanel();
    ASSERT_NE (dock, nullptr);
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return dock->getCurrentTab() == RightDockPanel::synthEditorTab; }));

    auto& button = dock->getAllParametersButton();
    ASSERT_TRUE (button.isShowing());
    click (button);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dock->getSynthEditorPanel().isShowing(); }));

    auto& panel = dock->getSynthEditorPanel();
    panel.setAllSectionsOpen (true);
    // Searches the panel depth first for the choice row of that name and returns the text of its
    // box. A missing row and an empty box both give an empty string, so either fails the
    // comparison.
    const auto textOf = [&panel] (const juce::String& label)
    {
        // A named std::function, because the lambda has to call itself.
        std::function<juce::String (juce::Component&)> find = [&] (juce::Component& c) -> juce::String
        {
            for (auto* child : c.getChildren())
            {
                if (auto* choice = dynamic_cast<juce::ChoicePropertyComponent*> (child);
                    choice != nullptr && choice->getName() == label)
                    if (auto* box = dynamic_cast<juce::ComboBox*> (choice->getChildComponent (0)))
                        return box->getText();
                if (auto text = find (*child); text.isNotEmpty())
                    return text;
            }
            return {};
        };
        return find (panel);
    };

    // The rows whose numbers a saved file holds as decimal text, and their neighbours.
    EXPECT_EQ (textOf ("Pitch Bend Range"), "2");
    EXPECT_EQ (textOf ("Number of Voices"), "32");
    EXPECT_EQ (textOf ("Waveform"), "Sine");
    EXPECT_EQ (textOf ("Delay Division"), "1/4");
    EXPECT_EQ (textOf ("Convolution IR"), "Plate");

    // Checked again here, since building and showing the rows could have written values back into
    // the project.
    EXPECT_FALSE (main.getAppParameters().projectDirty.load());
    EXPECT_FALSE (main.getAppParameters().getTitleBarText().endsWith ("*"));

    // The window does not own main; it is taken out before mc destroys it.
    window.removeChildComponent (&main);
    mc = nullptr;
}
