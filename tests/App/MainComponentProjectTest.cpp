/*
 * Exercises the life of a project in a real MainComponent: opening, saving, replacing, reloading
 * and undoing, with fake dialogs in place of the user. A test queues files or answers, or answers
 * a pending dialog later, then checks the recorded requests and messages, the state tree, the
 * application parameters and the trace file. Opening a project often just sets a flag, so tests
 * call timerCallback themselves to run the queued reload. Application data, trace file and
 * template folder are shared on disk between components, which is why the fixture clears them and
 * why loops over cases call SetUp again.
 */
#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "App/ProjectVersionSnapshots.h"
#include "Canvas/CanvasDesigns.h"
#include "Common/Services/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Puts the folders under project-tests, so that short names such as "old" or "gone" stay apart
// from folders that other tests request directly.
juce::File freshFolder (const juce::String& name)
{
    return TestSupport::freshFolder ("project-tests/" + name);
}

/** A project whose instrument is named, optionally with a component in its GUI and an extra
    child under the root. */
juce::File writeProject (const juce::File& file, const juce::String& instrumentName, bool guiComponent,
                         juce::ValueTree extraChild = {})
{
    // A blank root has the shape the loaders accept as a current project. Compare writeOldProject,
    // whose root tag makes them warn instead.
    auto root = createBlankProjectRoot();
    root.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, instrumentName, nullptr);
    auto gui = root.getChildWithName (IDs::GUI);
    // With the children gone, guiComponent alone decides whether the GUI node is empty. That
    // matters because a reload goes to the designer page when the GUI has children and otherwise
    // keeps the current page.
    gui.removeAllChildren (nullptr);

    if (guiComponent)
        gui.appendChild (juce::ValueTree ("KNOB"), nullptr);

    // The default argument is an invalid tree and stands for no extra child. A valid one is
    // attached itself, not copied, so it must not have a parent already.
    if (extraChild.isValid())
        root.appendChild (extraChild, nullptr);

    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is recorded
    // here and the file is returned all the same.
    EXPECT_TRUE (writeValueTreeToFile (root, file));
    return file;
}

juce::File writeOldProject (const juce::File& file)
{
    // The root tag STATE is what sets this file apart. The loaders answer it with the
    // compatibility warning, whereas a PRESET root is reported as not being a project at all.
    EXPECT_TRUE (file.replaceWithText (
        "<?xml version=\"1.0\"?>\r\n<STATE><INSTRUMENT instrumentName=\"Old\"/></STATE>"));
    return file;
}

/** The messages of the project-open trace, without their time stamps. */
Lines traceMessages (const juce::String& prefix = {})
{
    // A trace line is a time stamp, " - " and the message. Cutting at the first separator keeps
    // later ones inside the message, such as those in a file path. An absent trace file reads as
    // empty text and gives no lines, so a test can compare with an empty list without checking
    // that the file exists.
    Lines result;
    juce::StringArray lines;
    lines.addTokens (getProjectOpenTraceFile().loadFileAsString(), "\r\n", {});
    // Both characters count as separators, so a line ending in "\r\n" leaves an empty token behind
    // it that has to go.
    lines.removeEmptyStrings();

    for (const auto& line : lines)
    {
        const auto message = line.fromFirstOccurrenceOf (" - ", false, false);
        if (message.startsWith (prefix))
            result.push_back (message.toStdString());
    }

    return result;
}

int countTrace (const juce::String& message)
{
    // Compares whole messages, unlike the prefix match in traceMessages. "reloadSampler end" is
    // thus counted without picking up longer messages that begin the same way.
    int count = 0;
    for (const auto& line : traceMessages())
        count += line == message.toStdString() ? 1 : 0;
    return count;
}

juce::String instrumentNameOf (MainComponent& mc)
{
    // A missing node or property reads as an empty string here, so a broken state shows up as a
    // failed name comparison and not as a crash.
    return mc.getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString();
}

bool engineUsesStateInstrument (MainComponent& mc)
{
    // Comparing two ValueTrees asks whether they refer to the same underlying node, not whether
    // their contents match. An engine working on an identical copy would fail this, and edits made
    // there would not reach the saved project.
    return mc.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getState() ==
           mc.getState().getChildWithName (IDs::INSTRUMENT);
}

/** Makes the next start-up see the file as the project edited last. */
void rememberAsLastProject (const juce::File& file)
{
    // A temporary parameters object is enough to store the path. Call this after SetUp, which
    // deletes the application data file, and before make, whose start-up reads it.
    KavrinoAppParameters app (nullptr);
    app.setCurrentProjectFile (file);
}

// Owns one MainComponent at a time together with the dialogs it talks to. Tests that walk through
// a table call SetUp at the top of the loop, so that a case starts from empty dialogs, an empty
// trace and no remembered project, whatever the case before it did.
class MainComponentProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The component saves the application data when it goes, so it goes first.
        mc = nullptr;
        // Assigning a fresh value drops queued files and answers as well as recorded requests,
        // messages and alerts. The object itself stays in place for the next component to use.
        dialogs = FakeAppDialogs();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getProjectOpenTraceFile().deleteFile();
        // Left-over files would change results: the name proposed at quit depends on what
        // Instruments holds, and start-up writes the built-in templates into ProjectTemplates.
        getApplicationDataFolder().getChildFile ("Instruments").deleteRecursively();
        getApplicationDataFolder().getChildFile ("ProjectTemplates").deleteRecursively();
    }

    // The next test's start-up must not reopen a project of this one.
    void TearDown() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    MainComponent& make()
    {
        // Assigning the new component directly would build it while the old one still lived. The
        // old one would then save its application data after the new one had read them.
        mc = nullptr;
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Start-up's own notices (no audio device on the test machine) are not under test.
        startupMessages = dialogs.messages;
        // Cleared so that tests can expect an exact number of messages. Alerts are left alone,
        // which lets the test of old projects check that start-up itself raised none.
        dialogs.messages.clear();
        return *mc;
    }

    FakeAppDialogs dialogs;
    // Holds what start-up reported, for tests in which the start-up itself opens a file.
    std::vector<FakeAppDialogs::Message> startupMessages;
    // Declared after the dialogs it uses and therefore destroyed before them.
    std::unique_ptr<MainComponent> mc;
};

// Compared as a whole list, so a step that is missing, added or moved fails the test. The right
// dock panel is listed twice because the reload traces it twice in a row. Any change to the steps
// of reloadSampler or to their wording has to be made here too.
const Lines reloadTrace{
    "reloadSampler begin",
    "reloadSampler got instrument state valid=true",
    "reloadSampler loadPreset done",
    "reloadSampler reloadSamples done",
    "reloadSampler current preset valid=true",
    "reloadSampler checkForMissingSamples done",
    "reloadSampler mappingEditor rebuilt",
    "reloadSampler guiDesigner rebuilt",
    "reloadSampler guiDesigner preset applied",
    "reloadSampler fxEditor rebuilt",
    "reloadSampler synthEditor rebuilt",
    "reloadSampler gui callbacks wired",
    "reloadSampler homepage rebuilt",
    "reloadSampler rightDockPanel rebuilt",
    "reloadSampler rightDockPanel rebuilt",
    "reloadSampler child components reattached",
    "reloadSampler setPage done",
    "reloadSampler resized done",
    "reloadSampler end",
};
} // namespace

//==============================================================================
TEST_F (MainComponentProject, EveryOpenPathSetsItsFlagsAndTrace)
{
    enum class Path
    {
        chooser,
        recent,
        home,
        autoLoad
    };

    // One row for each way of opening a project, with the outcome expected directly after the open
    // and before any timer tick.
    struct Case
    {
        Path path;
        const char* name;
        // copiesIntoState means that the component keeps its state tree and fills it from the
        // file; otherwise getState refers to another tree afterwards. keepsRuntimeNode tells
        // whether the file's EXPANSION_RUNTIME node is still in the state. reloadQueued means that
        // the sampler reload waits for the timer, whereas auto-load leaves nothing queued.
        bool copiesIntoState, keepsRuntimeNode, justLoaded, reloadQueued;
        // The expected messages with the prefix chosen further down. An empty list is a claim as
        // well: opening that way must write no such message.
        Lines trace;
    };

    const auto folder = freshFolder ("open-paths");
    const auto file = folder.getChildFile ("Loaded.kvrno");
    const auto path = file.getFullPathName().toStdString();

    const Case cases[] = {
        { Path::chooser, "chooser", false, true, true, true, {} },
        { Path::recent,
          "recent",
          false,
          true,
          true,
          true,
          { "createOpenFileFunction begin: " + path, "createOpenFileFunction loaded tree: KAVRINO_STATE",
            "createOpenFileFunction loading instrument from disk",
            "createOpenFileFunction loaded instrument state", "createOpenFileFunction loading imported fonts",
            "createOpenFileFunction queued reload" } },
        { Path::home,
          "home",
          true,
          false,
          true,
          true,
          { "loadProjectFromFile begin: " + path, "loadProjectFromFile loaded tree: KAVRINO_STATE",
            "loadProjectFromFile loading instrument from disk", "loadProjectFromFile instrument loaded",
            "loadProjectFromFile expansion runtime applied", "loadProjectFromFile loadProjectFlag set",
            "loadProjectFromFile imported fonts loaded" } },
        { Path::autoLoad, "auto-load", true, false, false, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture's own SetUp ran once for the test as a whole. Without this call, the trace
        // and the dialog requests of one row would be counted in the next.
        SetUp();

        // The node holds an id but no base snapshot. The home path therefore removes it without
        // restoring anything, and the project still counts as unmodified below.
        juce::ValueTree runtime (IDs::EXPANSION_RUNTIME);
        runtime.setProperty (IDs::expansionUuid, "0123", nullptr);
        // Written again for each row with a newly made runtime node, because writeProject attaches
        // the node to the root it builds.
        writeProject (file, "Loaded Piano", true, runtime);

        if (c.path == Path::autoLoad)
            rememberAsLastProject (file);

        auto& main = make();
        // This is a second handle on the live tree, not a copy, so the comparison below can tell
        // filling the tree from replacing it. It is taken after start-up, which is too late to say
        // anything about auto-load.
        const auto builtWith = main.getState();

        if (c.path == Path::chooser)
        {
            // A queued file answers the chooser as soon as it opens, so the project is already
            // loaded when loadProject returns.
            dialogs.queuedFiles.push_back (file);
            main.loadProject();
            ASSERT_EQ (dialogs.requests.size(), 1u);
            EXPECT_EQ (dialogs.requests[0].title, "Choose an existing Kavrino Project");
            EXPECT_EQ (dialogs.requests[0].patterns, "*.kvrno");
            EXPECT_FALSE (dialogs.requests[0].forSaving);
        }
        else if (c.path == Path::recent)
        {
            // The first call just makes the function; the second pair of parentheses runs it.
            main.createOpenFileFunction (file.getFullPathName())();
        }
        else if (c.path == Path::home)
        {
            main.loadProjectFromFile (file.getFullPathName());
        }

        EXPECT_EQ (instrumentNameOf (main), "Loaded Piano");
        // Auto-load copies too, but into the tree the component was built with before this.
        if (c.path != Path::autoLoad)
        {
            EXPECT_EQ (main.getState() == builtWith, c.copiesIntoState);
        }
        EXPECT_EQ (main.getState().getChildWithName (IDs::EXPANSION_RUNTIME).isValid(), c.keepsRuntimeNode);
        EXPECT_EQ (main.isProjectJustLoaded(), c.justLoaded);
        EXPECT_EQ (main.isLoadProjectFlagSet(), c.reloadQueued);
        EXPECT_TRUE (main.getAppParameters().existingProjectIsLoaded());
        EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), file);
        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        EXPECT_TRUE (dialogs.messages.empty());

        // Chooser and auto-load are checked against the prefix of the recent path, where their
        // expected list is empty. The block after it rules out the home path's messages for them
        // as well, so neither kind of open trace appears.
        const auto prefix = c.path == Path::home ? "loadProjectFromFile" : "createOpenFileFunction";
        EXPECT_EQ (traceMessages (prefix), c.trace);
        if (c.path == Path::chooser || c.path == Path::autoLoad)
        {
            EXPECT_TRUE (traceMessages ("loadProjectFromFile").empty());
        }

        if (c.reloadQueued)
        {
            // Called directly, so the test does not depend on a running timer. The file's GUI
            // holds a KNOB, which is why the reload ends on the designer page.
            main.timerCallback();
            EXPECT_FALSE (main.isLoadProjectFlagSet());
            EXPECT_EQ (countTrace ("timerCallback consuming loadProjectFlag"), 1);
            EXPECT_EQ (main.getCurrentPage(), (int) MainComponent::guiDesignerPage);
        }

        // Whatever the path, the engine plays and edits the tree that is saved.
        EXPECT_TRUE (engineUsesStateInstrument (main));
        mc = nullptr;
    }
}

// The three ways in which a user opens a project give one alert and leave the blank project
// untouched. At start-up the same file is passed over silently.
TEST_F (MainComponentProject, OldProjectsWarnExceptAtAutoLoad)
{
    const auto file = writeOldProject (freshFolder ("old").getChildFile ("Old.kvrno"));

    const std::function<void (MainComponent&, FakeAppDialogs&)> opens[] = {
        [&] (MainComponent& m, FakeAppDialogs& d)
        {
            d.queuedFiles.push_back (file);
            m.loadProject();
        },
        [&] (MainComponent& m, FakeAppDialogs&) { m.createOpenFileFunction (file.getFullPathName())(); },
        [&] (MainComponent& m, FakeAppDialogs&) { m.loadProjectFromFile (file.getFullPathName()); },
    };

    for (const auto& open : opens)
    {
        SetUp();
        auto& main = make();
        // The alert comes from the open itself, so no timer tick is needed before counting it.
        open (main, dialogs);

        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts[0].title, "Project not Compatible:");
        EXPECT_EQ (dialogs.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
        EXPECT_FALSE (main.isLoadProjectFlagSet());
        EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
        mc = nullptr;
        dialogs.alerts.clear();
    }

    // SetUp deletes the trace at the top of each pass, so this sees just the last one.
    // loadProjectFromFile has to stay at the end of the list above, or the count would be 0.
    EXPECT_EQ (countTrace ("loadProjectFromFile old project warning"), 1);

    SetUp();
    rememberAsLastProject (file);
    auto& main = make();
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
}

// A failed open from the home page must both leave a trace and tell the user, and must change
// nothing in the project. The three files are opened in one component to show that a failure does
// not get in the way of the next open.
TEST_F (MainComponentProject, HomePageTracesAndReportsMissingAndForeignFiles)
{
    const auto folder = freshFolder ("foreign");
    const auto foreign = folder.getChildFile ("Preset.kvrno");
    ASSERT_TRUE (foreign.replaceWithText ("<?xml version=\"1.0\"?><PRESET/>"));
    const auto gone = folder.getChildFile ("gone.kvrno");

    auto& main = make();
    main.loadProjectFromFile (gone.getFullPathName());
    main.loadProjectFromFile (foreign.getFullPathName());
    // A bare name without a folder counts as a missing file, and the message must repeat it just
    // as it was passed.
    main.loadProjectFromFile ("relative.kvrno");

    // The two missing files give the count of 2. The foreign file is readable XML, so it gets as
    // far as the trace of its root tag and is turned down after that.
    EXPECT_EQ (countTrace ("loadProjectFromFile file missing"), 2);
    EXPECT_EQ (countTrace ("loadProjectFromFile loaded tree: PRESET"), 1);
    EXPECT_EQ (countTrace ("loadProjectFromFile invalid format"), 1);
    EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
    EXPECT_FALSE (main.isLoadProjectFlagSet());

    // Each failed open says which file and why.
    const juce::String expected[] = {
        "Could not open project: " + gone.getFullPathName() + "\nThe file does not exist.",
        "Could not open project: " + foreign.getFullPathName() + "\nThe file is not a Kavrino project.",
        "Could not open project: relative.kvrno\nThe file does not exist.",
    };
    // A wrong count has to end the test here, since the loop below indexes the messages by
    // position.
    ASSERT_EQ (dialogs.messages.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (dialogs.messages[i].title, "Open Failed");
        EXPECT_EQ (dialogs.messages[i].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (dialogs.messages[i].text, expected[i]);
    }
}

TEST_F (MainComponentProject, ADamagedFileFailsOnEveryOpenPathAndTheProjectStays)
{
    const auto file = freshFolder ("damaged").getChildFile ("Half.kvrno");
    writeProject (file, "Half Piano", true);
    const auto text = file.loadFileAsString();
    // Half of the text is XML whose root element is never closed. The file exists and begins like
    // a project, so this reaches the parser and is not caught as a missing or foreign file.
    ASSERT_TRUE (file.replaceWithText (text.substring (0, text.length() / 2)));

    const std::function<void (MainComponent&)> opens[] = {
        [&] (MainComponent& m)
        {
            dialogs.queuedFiles.push_back (file);
            m.loadProject();
        },
        [&] (MainComponent& m) { m.createOpenFileFunction (file.getFullPathName())(); },
        [&] (MainComponent& m) { m.loadProjectFromFile (file.getFullPathName()); },
    };

    // A new component for each path keeps the message count at one and shows that the blank
    // project survives that path by itself.
    for (const auto& open : opens)
    {
        SetUp();
        auto& main = make();
        open (main);
        ASSERT_EQ (dialogs.messages.size(), 1u);
        // Matches just the beginning, so that more detail may follow the word "damaged".
        EXPECT_TRUE (dialogs.messages[0].text.startsWith (
            "Could not open project: " + file.getFullPathName() + "\nThe file is damaged"))
            << dialogs.messages[0].text;
        EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
        EXPECT_FALSE (main.isLoadProjectFlagSet());
        EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
        mc = nullptr;
    }

    // At start-up too: the blank project opens, and the message says why.
    SetUp();
    rememberAsLastProject (file);
    auto& main = make();
    // make has moved the start-up messages aside. They may include notices unrelated to the file,
    // such as one about a missing audio device, so the matching ones are counted instead of
    // expecting a list of one.
    const auto failed =
        std::count_if (startupMessages.begin(), startupMessages.end(),
                       [&] (const FakeAppDialogs::Message& m)
                       { return m.title == "Open Failed" && m.text.contains (file.getFullPathName()); });
    EXPECT_EQ (failed, 1);
    EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
}

// Loading sets a flag, and a flag set twice is still one request. The first tick consumes it and
// reloads; the second tick finds nothing to do. Counting both "begin" and "end" shows that the
// single reload also ran through.
TEST_F (MainComponentProject, TwoLoadsBeforeATickGiveOneReload)
{
    const auto file = writeProject (freshFolder ("twice").getChildFile ("Twice.kvrno"), "Twice", false);
    auto& main = make();

    main.loadProjectFromFile (file.getFullPathName());
    main.loadProjectFromFile (file.getFullPathName());
    main.timerCallback();
    main.timerCallback();

    EXPECT_EQ (countTrace ("timerCallback consuming loadProjectFlag"), 1);
    EXPECT_EQ (countTrace ("reloadSampler begin"), 1);
    EXPECT_EQ (countTrace ("reloadSampler end"), 1);
}

TEST_F (MainComponentProject, ReloadTracesEveryStepAndPicksThePage)
{
    for (const bool guiHasChildren : { false, true })
    {
        SCOPED_TRACE (guiHasChildren ? "GUI with children" : "empty GUI");
        SetUp();
        auto& main = make();
        // The handle refers to the live state, so these edits are what reloadSampler reads. No
        // file is involved, which leaves the GUI's children as the one difference between the two
        // passes.
        auto gui = main.getState().getChildWithName (IDs::GUI);
        gui.removeAllChildren (nullptr);
        if (guiHasChildren)
            gui.appendChild (juce::ValueTree ("KNOB"), nullptr);

        // Starting from a page other than the designer makes both outcomes visible: an empty GUI
        // keeps the sample editor, and a GUI with a child moves to the designer.
        main.setPage (MainComponent::sampleEditorPage);
        main.reloadSampler();

        EXPECT_EQ (traceMessages ("reloadSampler"), reloadTrace);
        EXPECT_EQ (main.getCurrentPage(), guiHasChildren ? (int) MainComponent::guiDesignerPage
                                                         : (int) MainComponent::sampleEditorPage);
        EXPECT_FALSE (main.isSamplerReloadInProgress());
        mc = nullptr;
    }
}

// A reload rebuilds what the audio thread plays, so it must first shut out new blocks and then
// wait for those already inside. The test plays the part of an audio block that takes 100 ms to
// leave.
TEST_F (MainComponentProject, ReloadWaitsUntilNoBlockIsInTheEngine)
{
    auto& main = make();
    auto& inFlight = MainComponentTestAccess::engineBlocksInFlight (main);
    // Pretends that one block is in the engine. It has to be set before the reload starts, or
    // there would be nothing to wait for.
    inFlight = 1;

    // A plain bool is enough, as the thread writes it and the test reads it after join, which
    // orders the two accesses.
    bool silencedWhileWaiting = false;
    std::thread audio (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            // Checks the order inside the reload: the in-progress flag must be up already, while
            // the first step has not been traced yet. Raising the flag after the wait would let
            // another block slip in between.
            silencedWhileWaiting =
                main.isSamplerReloadInProgress() && countTrace ("reloadSampler begin") == 0;
            // Dropping the count to zero is what lets reloadSampler continue on the main thread.
            inFlight = 0;
        });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    main.reloadSampler();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    audio.join();

    // The thread starts sleeping slightly before the clock is read, so a little less than 100 ms
    // may be measured. The margin of 10 ms allows for that.
    EXPECT_GE (elapsed, 90.0);
    EXPECT_TRUE (silencedWhileWaiting);
    EXPECT_EQ (countTrace ("reloadSampler end"), 1);
    EXPECT_FALSE (main.isSamplerReloadInProgress());
}

//==============================================================================
TEST_F (MainComponentProject, SavedAndReopenedProjectSavesToTheSameBytes)
{
    // Two files are compared byte for byte: one written before a load and reload, one after.
    // Anything that the round trip adds, drops or reorders in the state makes them differ.
    const auto folder = freshFolder ("bytes");
    const auto first = folder.getChildFile ("First.kvrno");
    const auto second = folder.getChildFile ("Second.kvrno");
    auto& main = make();

    // Never saved: save goes through save-as.
    dialogs.queuedFiles.push_back (first);
    main.saveProject();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose a location to save your Kavrino Project As...");
    EXPECT_EQ (dialogs.requests[0].startFile, getApplicationDataFolder().getChildFile ("Instruments"));
    // SetUp removed this folder, so its presence shows that the program made it before offering it
    // as the place to start.
    EXPECT_TRUE (dialogs.requests[0].startFile.isDirectory());
    EXPECT_TRUE (dialogs.requests[0].forSaving);
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), first);
    EXPECT_FALSE (main.getAppParameters().projectDirty.load());

    // The save above has cleared the dirty mark, so loadProject opens the chooser without asking
    // about unsaved changes first.
    dialogs.queuedFiles.push_back (first);
    main.loadProject();
    // Runs the queued reload, so that changes it makes to the state are part of the second file.
    main.timerCallback();

    dialogs.queuedFiles.push_back (second);
    main.saveProjectAs();
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (TestSupport::fileBytes (first), TestSupport::fileBytes (second));
    EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), second);
}

// A component refers to its layer by id, so two layers with one id make the link ambiguous. Saving
// has to make the ids unique again without moving the component to the other layer.
TEST_F (MainComponentProject, SavingRepairsTheDesignersLayers)
{
    const auto file = freshFolder ("layers").getChildFile ("Layers.kvrno");
    auto& main = make();
    ASSERT_NE (main.getGUIDesigner(), nullptr);

    // Two layers with one id, as a paste can leave them, and a component on the first.
    auto gui = main.getState().getChildWithName (IDs::GUI);
    auto layers = gui.getChildWithName (IDs::LAYERS);
    ASSERT_TRUE (layers.isValid());
    const juce::String sharedId = "layer_0123456789abcdef0123456789abcdef";

    // The second name is empty on purpose, since saving must also fill in a missing name.
    for (auto name : { "Knob", "" })
    {
        juce::ValueTree layer (IDs::LAYER);
        layer.setProperty (IDs::layerID, sharedId, nullptr);
        layer.setProperty (IDs::layerName, name, nullptr);
        layers.appendChild (layer, nullptr);
    }

    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::x, 10, nullptr);
    knob.setProperty (IDs::layerID, sharedId, nullptr);
    gui.appendChild (knob, nullptr);

    // Save-as comes first because it gives the project a file. The plain save in the second pass
    // then writes to that file without asking.
    for (auto saveAs : { true, false })
    {
        SCOPED_TRACE (saveAs ? "save as" : "save");
        // The first pass may have repaired the live tree too. Putting the shared id back on the
        // last layer gives the second pass the same damage to deal with.
        layers.getChild (layers.getNumChildren() - 1).setProperty (IDs::layerID, sharedId, nullptr);

        if (saveAs)
        {
            dialogs.queuedFiles.push_back (file);
            main.saveProjectAs();
        }
        else
        {
            main.saveProject();
        }

        const auto saved = readProjectStateFromFile (file).getChildWithName (IDs::GUI);
        const auto savedLayers = saved.getChildWithName (IDs::LAYERS);
        ASSERT_EQ (savedLayers.getNumChildren(), 2);
        const auto second = savedLayers.getChild (1)[IDs::layerID].toString();
        // The first layer keeps the id, and the knob's own id stays valid with it. The second
        // layer gets a new one with the same "layer_" prefix, and its empty name becomes "Layer 2"
        // after its place in the list.
        EXPECT_EQ (savedLayers.getChild (0)[IDs::layerID].toString(), sharedId);
        EXPECT_NE (second, sharedId);
        EXPECT_TRUE (second.startsWith ("layer_"));
        EXPECT_EQ (savedLayers.getChild (1)[IDs::layerName].toString(), "Layer 2");
        EXPECT_EQ (saved.getChildWithName (IDs::KNOB)[IDs::layerID].toString(), sharedId);
    }
}

// Four saves leave three snapshots. The first creates the file and has nothing to keep, the two
// plain saves keep one each marked "-autosave", and the save-as onto the existing file keeps one
// marked "-save-as".
TEST_F (MainComponentProject, EverySaveOverAFileKeepsASnapshot)
{
    const auto file = freshFolder ("snapshots").getChildFile ("Song.kvrno");
    auto& main = make();

    dialogs.queuedFiles.push_back (file);
    main.saveProjectAs();
    main.saveProject();
    main.saveProject();
    // Still one request: the two plain saves reused the known file without opening a chooser.
    EXPECT_EQ (dialogs.requests.size(), 1u);

    // Save as onto the existing file keeps it too.
    dialogs.queuedFiles.push_back (file);
    main.saveProjectAs();

    juce::Array<juce::File> snapshots;
    getProjectVersionsFolder (file).findChildFiles (snapshots, juce::File::findFiles, false, "*.kvrno");
    ASSERT_EQ (snapshots.size(), 3);

    int autosaves = 0, saveAs = 0;
    for (const auto& s : snapshots)
    {
        autosaves += s.getFileName().contains ("-autosave") ? 1 : 0;
        saveAs += s.getFileName().contains ("-save-as") ? 1 : 0;
    }
    EXPECT_EQ (autosaves, 2);
    EXPECT_EQ (saveAs, 1);
}

// A remembered path is of no use once its folder has been deleted. The save must then ask for a
// new place and not fail or quietly recreate the folder.
TEST_F (MainComponentProject, SaveFallsBackToSaveAsWhenTheFolderIsGone)
{
    const auto folder = freshFolder ("gone");
    const auto file = folder.getChildFile ("sub").getChildFile ("Song.kvrno");
    file.getParentDirectory().createDirectory();
    auto& main = make();

    dialogs.queuedFiles.push_back (file);
    main.saveProject();
    ASSERT_TRUE (file.existsAsFile());

    file.getParentDirectory().deleteRecursively();
    main.saveProject();
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[1].title, "Choose a location to save your Kavrino Project As...");
    // The one queued file was used by the first save, so this second chooser has no answer and
    // stays open. That shows that the program is really waiting for the user.
    EXPECT_TRUE (dialogs.pendingChooser != nullptr);
}

TEST_F (MainComponentProject, FailedSaveShowsTheMessageAndChangesNothing)
{
    const auto folder = freshFolder ("fails");
    const auto blocked = folder.getChildFile ("Blocked.kvrno");
    // Creates a folder named Blocked.kvrno with a file inside. A project file cannot be written
    // over it, which gives a dependable failure without changing permissions.
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").create());
    auto& main = make();
    main.getAppParameters().projectDirty = true;

    dialogs.queuedFiles.push_back (blocked);
    main.saveProjectAs();

    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Save Failed");
    EXPECT_EQ (dialogs.messages[0].text, "Could not save project to:\n" + blocked.getFullPathName());
    EXPECT_TRUE (blocked.getChildFile ("keep.txt").existsAsFile());
    // The failed target must not become the current file, and the edits must still count as
    // unsaved. Otherwise a later close could drop them without asking.
    EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
    EXPECT_TRUE (main.getAppParameters().projectDirty.load());
}

TEST_F (MainComponentProject, TemplatesGetTheProjectExtensionAndLeaveTheProjectAlone)
{
    const auto templates = getApplicationDataFolder().getChildFile ("ProjectTemplates");

    struct Case
    {
        const char* chosen;
        const char* written;
    };

    // A missing extension is added, and one in capitals is turned into lower case, so "Loud.KVRNO"
    // becomes "Loud.kvrno". Saving a normal project differs here: it keeps "Small.KVRNO" as typed.
    const Case cases[] = { { "Plain", "Plain.kvrno" },
                           { "Loud.KVRNO", "Loud.kvrno" },
                           { "Kept.kvrno", "Kept.kvrno" } };

    auto& main = make();
    templates.createDirectory();
    // This text is no readable project, so a valid state read back from the file below proves that
    // the template was overwritten.
    templates.getChildFile ("Kept.kvrno").replaceWithText ("older");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        dialogs.queuedFiles.push_back (templates.getChildFile (c.chosen));
        main.saveProjectAsTemplate();

        EXPECT_EQ (dialogs.requests.back().title,
                   "Choose a location to save your Kavrino Project Template...");
        EXPECT_EQ (dialogs.requests.back().startFile, templates);
        EXPECT_TRUE (dialogs.requests.back().forSaving);
        EXPECT_TRUE (readProjectStateFromFile (templates.getChildFile (c.written)).isValid());
    }

    EXPECT_FALSE (templates.getChildFile ("Loud.KVRNO").existsAsFile());
    // Kept.kvrno was overwritten, yet no versions folder appears. Snapshots belong to saved
    // projects and not to templates.
    EXPECT_FALSE (templates.getChildFile ("Kavrino Versions").exists());
    // Writing a template does not turn it into the open project, so a later plain save would still
    // ask where to go.
    EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
}

//==============================================================================
TEST_F (MainComponentProject, NewAndCloseAskFirstWhenThereAreUnsavedChanges)
{
    // Tells what the save chooser gets: no file because it must not open, a real file, or an empty
    // file, which stands for the user closing it.
    enum class Chooser
    {
        none,
        file,
        dismissed
    };

    // An answer of -1 means that no answer is queued because no question is expected. replaced
    // tells whether the blank project takes over; it stays false after Cancel and also when Save
    // is chosen but its file chooser is dismissed.
    struct Case
    {
        const char* name;
        bool dirty;
        int answer;
        Chooser chooser;
        bool replaced;
    };

    const Case cases[] = {
        { "clean", false, -1, Chooser::none, true },
        { "cancel", true, AppDialogs::cancel, Chooser::none, false },
        { "don't save", true, AppDialogs::dontSave, Chooser::none, true },
        { "save", true, AppDialogs::save, Chooser::file, true },
        { "save dismissed", true, AppDialogs::save, Chooser::dismissed, false },
    };

    const auto saved = freshFolder ("ask").getChildFile ("Saved.kvrno");

    for (const bool close : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (close ? "close: " : "new: ") + c.name);
            SetUp();
            // The same path serves ten runs, so a file from an earlier run would hide that this
            // one wrote nothing.
            saved.deleteFile();

            auto& main = make();
            main.getState()
                .getChildWithName (IDs::INSTRUMENT)
                .setProperty (IDs::instrumentName, "Edited", nullptr);
            // Changing a property of the state is enough to mark the project as modified. The mark
            // is then overwritten with the value of the row, so the "clean" row carries the edit
            // without the mark and loses it unasked.
            EXPECT_TRUE (main.getAppParameters().projectDirty.load());
            main.getAppParameters().projectDirty = c.dirty;

            if (c.answer >= 0)
                dialogs.queuedAnswers.push_back (c.answer);
            if (c.chooser != Chooser::none)
                dialogs.queuedFiles.push_back (c.chooser == Chooser::file ? saved : juce::File());

            if (close)
                main.resetToUntitledProject();
            else
                main.createNewProject();

            EXPECT_EQ (dialogs.questionsAsked, c.dirty ? 1 : 0);
            EXPECT_EQ (dialogs.requests.size(), c.chooser == Chooser::none ? 0u : 1u);
            EXPECT_EQ (saved.existsAsFile(), c.chooser == Chooser::file);
            if (saved.existsAsFile())
            {
                EXPECT_EQ (readProjectStateFromFile (saved)
                               .getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName]
                               .toString(),
                           "Edited");
            }

            // The name "Edited" serves as the marker: it survives if the project was kept and
            // gives way to the default name if it was replaced.
            EXPECT_EQ (instrumentNameOf (main), c.replaced ? "DefaultInstrument" : "Edited");

            if (! c.replaced)
                continue;

            // The blank project replacing it holds nothing unsaved yet.
            EXPECT_FALSE (main.getAppParameters().existingProjectIsLoaded());
            EXPECT_FALSE (main.getAppParameters().projectDirty.load());
            EXPECT_TRUE (main.isProjectJustLoaded());
            // Both ways end in a blank project, but the title differs: Close shows "Untitled",
            // while New shows the name of the instrument.
            EXPECT_EQ (main.getAppParameters().getTitleBarText(),
                       close ? "Kavrino - Untitled" : "Kavrino - DefaultInstrument");

            // New reloads at once; Close leaves it to the timer.
            EXPECT_EQ (main.isLoadProjectFlagSet(), close);
            EXPECT_EQ (countTrace ("reloadSampler end"), close ? 0 : 1);
            // For Close this tick performs the reload. For New the flag is already down, and the
            // engine must be on the state's tree either way.
            main.timerCallback();
            EXPECT_TRUE (engineUsesStateInstrument (main));

            // The next save asks where.
            const auto before = dialogs.requests.size();
            main.saveProject();
            EXPECT_EQ (dialogs.requests.size(), before + 1);
        }
    }
}

//==============================================================================
TEST_F (MainComponentProject, ExpansionSnapshotsAreRestoredAndTheNodeRemoved)
{
    // restored covers three results that go together: the snapshot is applied, the project is
    // marked as modified and a reload is queued. nodeRemains is about the EXPANSIONS node alone,
    // since EXPANSION_RUNTIME is absent in the end for each row.
    struct Case
    {
        const char* name;
        juce::ValueTree node;
        bool restored, nodeRemains;
    };

    auto makeNode = [] (const juce::Identifier& type, std::function<void (juce::ValueTree&)> fill)
    {
        juce::ValueTree node (type);
        fill (node);
        return node;
    };

    // The first two rows carry a snapshot under either node name and get it restored. An id alone
    // still marks the node as runtime data, so it is removed with nothing to restore. The last row
    // has neither, and its node is left in place untouched.
    const Case cases[] = {
        { "EXPANSIONS with BASE_GUI",
          makeNode (IDs::EXPANSIONS,
                    [] (juce::ValueTree& n)
                    {
                        juce::ValueTree gui ("BASE_GUI");
                        gui.setProperty (IDs::bgColor, "ff123456", nullptr);
                        n.appendChild (gui, nullptr);
                    }),
          true, false },
        { "EXPANSION_RUNTIME with BASE_INSTRUMENT",
          makeNode (IDs::EXPANSION_RUNTIME,
                    [] (juce::ValueTree& n)
                    {
                        juce::ValueTree instrument ("BASE_INSTRUMENT");
                        instrument.setProperty (IDs::instrumentName, "Base", nullptr);
                        instrument.appendChild (createDefaultPresetState ("Base preset"), nullptr);
                        n.appendChild (instrument, nullptr);
                    }),
          true, false },
        { "EXPANSIONS with an id only",
          makeNode (IDs::EXPANSIONS,
                    [] (juce::ValueTree& n) { n.setProperty (IDs::expansionUuid, "42", nullptr); }),
          false, false },
        { "EXPANSIONS without anything of a runtime node",
          makeNode (IDs::EXPANSIONS, [] (juce::ValueTree& n) { n.setProperty ("other", 1, nullptr); }), false,
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        auto& main = make();
        main.getAppParameters().projectDirty = false;
        // A copy goes into the state so that the row's own node stays intact. The checks below
        // look inside it to find out which snapshot was given.
        main.getState().appendChild (c.node.createCopy(), nullptr);

        main.applyExpansionRuntimeBase();

        EXPECT_FALSE (main.getState().getChildWithName (IDs::EXPANSION_RUNTIME).isValid());
        EXPECT_EQ (main.getState().getChildWithName (IDs::EXPANSIONS).isValid(), c.nodeRemains);
        EXPECT_EQ (main.getAppParameters().projectDirty.load(), c.restored);
        EXPECT_EQ (main.isLoadProjectFlagSet(), c.restored);
        // Restoring queues the reload and must not leave the engine silenced until the timer runs
        // it.
        EXPECT_FALSE (main.isSamplerReloadInProgress());

        if (c.node.getChildWithName ("BASE_GUI").isValid())
        {
            EXPECT_EQ (main.getState().getChildWithName (IDs::GUI)[IDs::bgColor].toString(), "ff123456");
        }
        if (c.node.getChildWithName ("BASE_INSTRUMENT").isValid())
        {
            // The snapshot is stored as BASE_INSTRUMENT but takes effect as the state's INSTRUMENT
            // node. After the tick, the engine must hold its single preset.
            EXPECT_EQ (instrumentNameOf (main), "Base");
            main.timerCallback();
            EXPECT_EQ (
                main.getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getNumPresets(),
                1);
        }
        mc = nullptr;
    }
}

TEST_F (MainComponentProject, HomePageOpenRestoresAnExpansionSnapshotAndStaysModified)
{
    // The file carries a GUI snapshot in an EXPANSIONS node, so opening it changes the state as
    // compared with what is on disk.
    juce::ValueTree older (IDs::EXPANSIONS);
    juce::ValueTree gui ("BASE_GUI");
    gui.setProperty (IDs::bgColor, "ff654321", nullptr);
    older.appendChild (gui, nullptr);
    const auto file =
        writeProject (freshFolder ("restore").getChildFile ("Restore.kvrno"), "Restore", false, older);

    auto& main = make();
    main.loadProjectFromFile (file.getFullPathName());

    EXPECT_EQ (main.getState().getChildWithName (IDs::GUI)[IDs::bgColor].toString(), "ff654321");
    EXPECT_FALSE (main.getState().getChildWithName (IDs::EXPANSIONS).isValid());
    // Unusual directly after an open, but right here: the restored GUI is not in the file yet. In
    // the test of the open paths, the runtime node has just an id and the project stays
    // unmodified.
    EXPECT_TRUE (main.getAppParameters().projectDirty.load());
    EXPECT_TRUE (main.getAppParameters().existingProjectIsLoaded());
}

//==============================================================================
TEST_F (MainComponentProject, SaveAtQuitProposesAFreeNameAndWritesTheOpenProject)
{
    const auto instruments = getApplicationDataFolder().getChildFile ("Instruments");
    instruments.createDirectory();
    // With "Instrument" and "Instrument (2)" taken, the first free name is "Instrument (3)". The
    // contents do not matter, as just the names are looked at.
    instruments.getChildFile ("Instrument.kvrno").replaceWithText ("1");
    instruments.getChildFile ("Instrument (2).kvrno").replaceWithText ("2");

    auto& main = make();
    std::vector<bool> results;
    // Collects each result in order, so that the lists compared below also show that the callback
    // ran once per attempt.
    auto record = [&results] (bool written) { results.push_back (written); };

    // Dismissed: nothing written, the program stays.
    main.saveForQuit (record);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose a location to save your Kavrino instrument...");
    EXPECT_EQ (dialogs.requests[0].startFile, instruments.getChildFile ("Instrument (3).kvrno"));
    EXPECT_EQ (dialogs.requests[0].patterns, "*.kvrno");
    EXPECT_TRUE (dialogs.requests[0].forSaving);
    // No file was queued, so the chooser has been waiting until now. An empty file stands for
    // dismissing it, and the callback then gets false.
    ASSERT_TRUE (dialogs.answerChooser (juce::File()));
    EXPECT_EQ (results, std::vector<bool>{ false });

    // The project opened through the chooser is the one written, not the tree the
    // component was built with.
    const auto folder = freshFolder ("quit");
    const auto opened = writeProject (folder.getChildFile ("Opened.kvrno"), "Opened", false);
    dialogs.queuedFiles.push_back (opened);
    // Opening through the chooser replaces the state tree, which is what makes this order a real
    // test of which tree gets written.
    main.loadProject();

    const auto target = folder.getChildFile ("AtQuit.kvrno");
    dialogs.queuedFiles.push_back (target);
    main.saveForQuit (record);
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    EXPECT_EQ (results, (std::vector<bool>{ false, true }));
    EXPECT_EQ (
        readProjectStateFromFile (target).getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(),
        "Opened");

    // A write that fails keeps the program open and says so.
    const auto blocked = folder.getChildFile ("Blocked.kvrno");
    // As in the test of failed saves, a folder in the place of the file makes the write fail.
    blocked.getChildFile ("keep.txt").create();
    dialogs.queuedFiles.push_back (blocked);
    main.saveForQuit (record);
    EXPECT_EQ (results, (std::vector<bool>{ false, true, false }));
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Save Failed");
}

// The extension is added just when the name has none. "small" becomes "small.kvrno", while
// "small.song" stays as typed although it is not the project extension. Save-as and save at quit
// are run over the same names because they must agree.
TEST_F (MainComponentProject, SaveAsAndSaveAtQuitAddTheExtensionToANameWithoutOne)
{
    struct Case
    {
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        { "small", "small.kvrno" },       { "small.kvrno", "small.kvrno" },
        { "Small.KVRNO", "Small.KVRNO" }, // an extension of its own is kept
        { "small.song", "small.song" },   { "two words", "two words.kvrno" },
    };

    auto& main = make();

    for (const bool atQuit : { false, true })
    {
        for (const auto& c : cases)
        {
            // Every row asks for its folder anew, since the file count below would otherwise
            // include files from earlier rows.
            const auto folder = freshFolder (juce::String ("extension-") + (atQuit ? "quit" : "save-as"));
            const auto typed = folder.getChildFile (c.typed);
            const auto expected = folder.getChildFile (c.written);
            const auto label = juce::String (c.typed) + (atQuit ? " at quit" : " save as");

            dialogs.queuedFiles.push_back (typed);
            bool written = false;
            if (atQuit)
                main.saveForQuit ([&written] (bool ok) { written = ok; });
            else
                main.saveProjectAs();

            EXPECT_TRUE (expected.existsAsFile()) << label;
            // Exactly one file shows that nothing was left under the typed name beside the one
            // with the extension.
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << label;
            // The project has to remember the name with the extension, or the next plain save
            // would write a second file.
            EXPECT_EQ (main.getAppParameters().getCurrentLoadedFile(), expected) << label;
            EXPECT_FALSE (main.getAppParameters().projectDirty.load()) << label;
            if (atQuit)
            {
                EXPECT_TRUE (written) << label;
            }
        }
    }
}

TEST_F (MainComponentProject, OpenAsksFirstWhenThereAreUnsavedChanges)
{
    const auto file = writeProject (freshFolder ("open-asks").getChildFile ("Other.kvrno"), "Other", false);
    auto& main = make();
    const auto before = instrumentNameOf (main);
    main.getAppParameters().projectDirty = true;

    // Cancel: no chooser, the project stays as it is.
    main.loadProject();
    EXPECT_EQ (dialogs.questionsAsked, 1);
    EXPECT_TRUE (dialogs.requests.empty());
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel));
    EXPECT_TRUE (dialogs.requests.empty());
    EXPECT_EQ (instrumentNameOf (main), before);
    EXPECT_TRUE (main.getAppParameters().projectDirty.load());

    // Don't save: the chooser, then the chosen project.
    main.loadProject();
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::dontSave));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Choose an existing Kavrino Project");
    EXPECT_FALSE (dialogs.requests[0].forSaving);
    ASSERT_TRUE (dialogs.answerChooser (file));
    // The choice not to save leads on to the chooser, and the file chosen there replaces the
    // project.
    EXPECT_EQ (instrumentNameOf (main), "Other");

    // Save: the open file is saved in place first, then the chooser opens.
    main.getAppParameters().projectDirty = true;
    main.loadProject();
    // Other.kvrno is the open file by now, so it can be saved without asking for a place. The one
    // new request is therefore the open chooser, recognisable by forSaving being false.
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::save));
    EXPECT_FALSE (main.getAppParameters().projectDirty.load());
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_FALSE (dialogs.requests[1].forSaving);
    // Dismissing this chooser leaves "Other" open, which the check after the next Cancel relies
    // on.
    ASSERT_TRUE (dialogs.answerChooser (juce::File()));

    // Nothing unsaved: the chooser at once.
    const int asked = dialogs.questionsAsked;
    // This chooser is left unanswered. The recent project below does not need one, because its
    // path is already known.
    main.loadProject();
    EXPECT_EQ (dialogs.questionsAsked, asked);
    EXPECT_EQ (dialogs.requests.size(), 3u);

    // A recent project asks the same: Cancel keeps the project, Don't save opens it.
    const auto recent =
        writeProject (freshFolder ("open-asks-recent").getChildFile ("Recent.kvrno"), "Recent", false);
    // Made once and run twice, so the function must keep working after a cancelled question.
    const auto openRecent = main.createOpenFileFunction (recent.getFullPathName());
    main.getAppParameters().projectDirty = true;
    openRecent();
    EXPECT_EQ (dialogs.questionsAsked, asked + 1);
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel));
    EXPECT_EQ (instrumentNameOf (main), "Other");
    openRecent();
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::dontSave));
    EXPECT_EQ (instrumentNameOf (main), "Recent");
}

TEST_F (MainComponentProject, TheDesignerCanvasEditsTheProjectsGuiAndIsReplacedByAReload)
{
    auto& main = make();
    auto* designer = main.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    ASSERT_NE (designer->getGUIView(), nullptr);

    auto gui = main.getState().getChildWithName (IDs::GUI);
    // The same node and not an equal one: what the canvas adds goes straight into the tree that is
    // saved.
    EXPECT_EQ (designer->getGUIView()->getGuiNode(), gui);

    designer->getGUIView()->addKnob (100, 100);
    designer->getGUIView()->addVisualEQ (300, 100);
    // The knob stands for the whole design here. Its count must come out the same after the
    // reload, which would not be so if the design lived in the old canvas alone.
    ASSERT_EQ (designer->getGUIView()->getDesigns().knobs.size(), 1);

    // A reload makes a new designer whose new canvas builds the design again from the tree.
    const juce::Component::SafePointer<juce::Component> oldDesigner (designer);
    main.reloadSampler();
    EXPECT_EQ (oldDesigner.getComponent(), nullptr);
    // The earlier pointer is dangling after the reload and has to be fetched again. The same goes
    // for the canvas, which belongs to the designer.
    designer = main.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    EXPECT_EQ (designer->getParentComponent(), &main);
    EXPECT_EQ (designer->getGUIView()->getDesigns().knobs.size(), 1);
    EXPECT_EQ (countTrace ("reloadSampler guiDesigner rebuilt"), 1);

    // The rebuilt canvas was made before it was placed: its visual EQ still shows the engine's EQ.
    ASSERT_EQ (designer->getGUIView()->getDesigns().visualEQs.size(), 1);
    EXPECT_EQ (designer->getGUIView()->getDesigns().visualEQs[0]->getProcessor(),
               &main.getAudioModuleManager()->getEffectsProcessor());

    // Its page shows it; the FX and synth editors show it forced live.
    main.setPage (MainComponent::guiDesignerPage);
    EXPECT_TRUE (designer->isVisible());
    EXPECT_TRUE (designer->getGUIView()->isEditingAllowed());
    // One designer serves several pages. On the FX page it stays visible but switches to preview,
    // so the controls can be played and not edited.
    main.setPage (MainComponent::fxEditorPage);
    EXPECT_TRUE (designer->isVisible());
    EXPECT_FALSE (designer->getGUIView()->isEditingAllowed());
    EXPECT_TRUE (designer->getGUIView()->isPreviewMode());
    main.setPage (MainComponent::homePageNumber);
    EXPECT_FALSE (designer->isVisible());
}

// The project has to carry its pictures itself, because the stored paths mean nothing on another
// computer. The test saves with the files present, deletes them and opens the project from a
// different folder.
TEST_F (MainComponentProject, AProjectReopenedWithoutItsImageFilesShowsTheStoredImages)
{
    const auto folder = freshFolder ("stored-images");
    const auto art = folder.getChildFile ("art");
    ASSERT_TRUE (art.createDirectory());

    const auto writePng = [&art] (const juce::String& name, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        const auto file = art.getChildFile (name + ".png");
        // The stream closes when the function returns, so the picture is complete on disk before
        // the project is saved with it.
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        return file;
    };

    // 40 by 400 pixels with a frame height of 40 make a strip of ten frames. The background has a
    // different size, so the two pictures cannot be mistaken for each other.
    const auto strip = writePng ("reopen_strip", 40, 400);
    const auto background = writePng ("reopen_background", 64, 48);

    auto& main = make();
    auto gui = main.getState().getChildWithName (IDs::GUI);
    gui.setProperty (IDs::bgImageName, "reopen_background", nullptr);
    gui.setProperty (IDs::bgImagePath, background.getFullPathName(), nullptr);
    gui.setProperty (IDs::bgImageOnOff, true, nullptr);
    gui.appendChild (juce::ValueTree (IDs::KNOB, { { IDs::x, 10 },
                                                   { IDs::y, 10 },
                                                   { IDs::w, 40 },
                                                   { IDs::h, 40 },
                                                   { IDs::frameHeight, 40 },
                                                   { IDs::stripImageName, "reopen_strip" },
                                                   { IDs::stripImagePath, strip.getFullPathName() } }),
                     nullptr);

    const auto saved = folder.getChildFile ("Stored.kvrno");
    dialogs.queuedFiles.push_back (saved);
    main.saveProjectAs();
    ASSERT_TRUE (saved.existsAsFile());

    // On another machine: the project in another folder, the image files nowhere.
    const auto moved = freshFolder ("stored-images-elsewhere").getChildFile ("Stored.kvrno");
    // Moving the project away from its folder matters as well as deleting the pictures, since it
    // rules out finding them next to the file.
    ASSERT_TRUE (saved.moveFileTo (moved));
    ASSERT_TRUE (art.deleteRecursively());

    dialogs.queuedFiles.push_back (moved);
    main.loadProject();
    // The canvas with its pictures is rebuilt by the reload. Without this tick, the checks would
    // look at the designer from before the load.
    main.timerCallback();

    auto* canvas = main.getGUIDesigner()->getGUIView();
    ASSERT_NE (canvas, nullptr);
    ASSERT_EQ (canvas->getDesigns().knobs.size(), 1);
    const auto* knob = canvas->getDesigns().knobs[0]->getKnob();
    ASSERT_NE (knob, nullptr);
    // An invalid picture is turned into a width of 0, so a lost strip fails with a readable
    // number. The exact sizes show that the pictures came from the project file.
    EXPECT_EQ (knob->getStripImage().isValid() ? knob->getStripImage().getWidth() : 0, 40);
    EXPECT_EQ (canvas->getBackgroundImage().isValid() ? canvas->getBackgroundImage().getBounds()
                                                      : juce::Rectangle<int>(),
               juce::Rectangle<int> (64, 48));
}

// Start-up writes the built-in templates, and starting a new project must bring them up to date
// again. Three kinds of staleness are set up: a missing file, an outdated one and one that is no
// longer offered.
TEST_F (MainComponentProject, NewProjectRefreshesTheBuiltInTemplates)
{
    auto& main = make();
    const auto templates = getApplicationDataFolder().getChildFile ("ProjectTemplates");
    const auto padLab = templates.getChildFile ("Kavrino Pad Lab.kvrno");
    const auto fxShowcase = templates.getChildFile ("Kavrino FX Showcase.kvrno");
    const auto retired = templates.getChildFile ("Kavrino Power EQ Lab.kvrno");
    ASSERT_TRUE (padLab.existsAsFile());

    // Since the start: one template gone, one from an earlier version, a generated retired one.
    ASSERT_TRUE (padLab.deleteFile());
    juce::ValueTree earlier (IDs::KAVRINO_STATE);
    // One below the 42 expected afterwards, which is enough to count as outdated. The version
    // property is the one thing this tree holds.
    earlier.setProperty (IDs::professionalTemplateVersion, 41, nullptr);
    ASSERT_TRUE (writeValueTreeToFile (earlier, fxShowcase));
    ASSERT_TRUE (writeValueTreeToFile (earlier, retired));

    // Without unsaved changes no question comes up, and createNewProject runs straight through.
    main.getAppParameters().projectDirty = false;
    main.createNewProject();

    EXPECT_TRUE (padLab.existsAsFile());
    EXPECT_EQ ((int) readProjectStateFromFile (fxShowcase)[IDs::professionalTemplateVersion], 42);
    // The outdated file had no GUI node, so finding one proves that the template was written anew
    // and not just given a higher version number.
    EXPECT_TRUE (readProjectStateFromFile (fxShowcase).getChildWithName (IDs::GUI).isValid());
    EXPECT_FALSE (retired.exists());
    EXPECT_EQ (instrumentNameOf (main), "DefaultInstrument");
}

TEST_F (MainComponentProject, ANewUserOpensTheDrumMachineLabWithItsArtwork)
{
    auto& main = make();
    const auto lab =
        getApplicationDataFolder().getChildFile ("ProjectTemplates/Kavrino Drum Machine Lab.kvrno");
    // SetUp removed the template folder, so this file can only come from the start-up in make, as
    // on a first run.
    ASSERT_TRUE (lab.existsAsFile());

    dialogs.queuedFiles.push_back (lab);
    main.loadProject();
    main.timerCallback();

    auto* designer = main.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    ASSERT_NE (designer->getGUIView(), nullptr);
    const auto& designs = designer->getGUIView()->getDesigns();
    // The count starts with the visual EQs and then adds what forEachDesign visits. A template
    // with added or removed controls needs a new total below.
    int shown = designs.visualEQs.size();
    designs.forEachDesign ([&shown] (DesignWrapper&) { ++shown; });
    EXPECT_EQ (shown, 109);
    EXPECT_EQ (designs.drumPads.size(), 16);
    EXPECT_EQ (designs.patternGrids.size(), 1);

    // The painted background the layout names is there to show.
    const auto gui = main.getState().getChildWithName (IDs::GUI);
    EXPECT_TRUE ((bool) gui[IDs::bgImageOnOff]);
    const juce::File background (gui[IDs::bgImagePath].toString());
    EXPECT_EQ (background.getFileName(), "kavrino_drum_machine_lab_bg.png");
    // More than 1024 bytes is a simple sign of a real picture and not an empty placeholder file.
    EXPECT_GT (background.getSize(), 1024);

    // The title follows the opened file on the application parameters' asynchronous update.
    EXPECT_TRUE (TestSupport::pumpUntil (
        [&main] {
            return main.getAppParameters().getTitleBarText().startsWith (
                "Kavrino - Kavrino Drum Machine Lab");
        }))
        << main.getAppParameters().getTitleBarText();
}

// The undo history is reached through a shared instance and not through the project, so it does
// not vanish when the project is replaced. Six ways of replacing a project are tried, and after
// each one there must be nothing left to undo.
TEST_F (MainComponentProject, ReplacingTheProjectForgetsTheOldProjectsUndoSteps)
{
    enum class Path
    {
        chooser,
        recent,
        home,
        fromTemplate,
        newProject,
        close
    };

    struct Case
    {
        Path path;
        const char* name;
        // Tells a loaded project from a blank one. The same name is checked before and after the
        // attempted undo.
        const char* instrumentAfter;
    };

    const Case cases[] = {
        { Path::chooser, "chooser", "Loaded Piano" },     { Path::recent, "recent", "Loaded Piano" },
        { Path::home, "home", "Loaded Piano" },           { Path::fromTemplate, "template", "Loaded Piano" },
        { Path::newProject, "new", "DefaultInstrument" }, { Path::close, "close", "DefaultInstrument" },
    };

    const auto file = freshFolder ("undo-replaced").getChildFile ("Loaded.kvrno");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        writeProject (file, "Loaded Piano", false);

        auto& main = make();
        beginUndoTransaction ("Rename");
        // Passing the undo manager is what records the step; most tests here pass nullptr and
        // leave no history.
        main.getState()
            .getChildWithName (IDs::INSTRUMENT)
            .setProperty (IDs::instrumentName, "Edited", KUndoManager::getInstance());
        // Without a recorded step the checks at the end would pass for the wrong reason.
        ASSERT_TRUE (KUndoManager::getInstance()->canUndo());
        // The rename has marked the project as modified. Clearing the mark keeps the question
        // about unsaved changes out of the way on the paths that would ask it.
        main.getAppParameters().projectDirty = false;

        switch (c.path)
        {
            case Path::chooser:
                dialogs.queuedFiles.push_back (file);
                main.loadProject();
                break;
            case Path::recent:
                main.createOpenFileFunction (file.getFullPathName())();
                break;
            case Path::home:
                main.loadProjectFromFile (file.getFullPathName());
                break;
            case Path::fromTemplate:
                ASSERT_TRUE (main.createProjectFromTemplateFile (file));
                break;
            case Path::newProject:
                main.createNewProject();
                break;
            case Path::close:
                main.resetToUntitledProject();
                break;
        }

        // Runs the reload where one is queued, so that a step recorded during the reload would be
        // noticed too.
        main.timerCallback();
        ASSERT_EQ (instrumentNameOf (main), c.instrumentAfter);

        // The old step would replay onto the replaced tree, or onto the new one by position.
        EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
        // Tried in spite of the check above: an undo without history must leave the name alone. If
        // the old step were still there, the name would change or another tree would be edited.
        undoLastTransaction();
        EXPECT_EQ (instrumentNameOf (main), c.instrumentAfter);
        mc = nullptr;
    }
}
