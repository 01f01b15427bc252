/*
 * Drives the real main window from its home page by sending mouse events through the window's
 * peer, then checks which page is shown and what project state results. The fixture puts the
 * server's answer, the settings and two dated project files in place before it builds the window,
 * so that start-up finds them. Clicks take effect through the message loop, so the test pumps
 * messages after a click until the expected change appears. Tear-down destroys the window first
 * and then removes the files it worked on.
 */
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "StandInServer.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

/*
    The home page as a new user meets it: the real main window on the fake audio device, two
    projects saved in the home folder, the marketplace address in the settings pointing at the
    stand-in server, and every click sent through the window's peer.
*/
namespace
{
// The KNOB child marks the project as a saved one: homeUserHasKnob looks for it later to tell this
// project from a blank one.
juce::File homeUserWriteProject (const juce::File& file, const juce::String& name, juce::int64 ageDays)
{
    auto root = createBlankProjectRoot();
    root.setProperty (IDs::name, name, nullptr);
    root.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
    root.getChildWithName (IDs::GUI).appendChild (juce::ValueTree ("KNOB"), nullptr);
    EXPECT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_TRUE (file.replaceWithText (root.toXmlString()));
    // Has to follow the write, which would itself stamp the file with the present time. With ages
    // of 3 and 1 days, "Newer Song" sorts ahead of "Older Song".
    EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() -
                                               juce::RelativeTime::days ((double) ageDays)));
    return file;
}

// A missing GUI child gives an invalid tree, and a lookup in an invalid tree gives an invalid one
// again, so such a state reads as false.
bool homeUserHasKnob (const juce::ValueTree& state)
{
    return state.getChildWithName (IDs::GUI).getChildWithName ("KNOB").isValid();
}

class HomePageAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        // Reference counted: the juce::var made from it below takes it over, so nothing deletes it
        // here.
        auto* cases = new juce::DynamicObject();
        cases->setProperty ("/functions/kavrinoCatalog",
                            StandInServer::makeCase (
                                200, "{\"products\": [{\"title\": \"Tape Echo\", \"slug\": \"tape-echo\"}, "
                                     "{\"title\": \"Glass Keys\"}, {\"title\": \"Drum Rack\"}]}"));
        ASSERT_TRUE (server.setCases (juce::var (cases)));

        KellsmarketSettings settings;
        settings.apiBaseUrl = server.url ("/");
        saveKellsmarketSettings (settings);

        KavrinoAppParameters::locateAppDataFile().deleteFile();
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("KavrinoProjects");
        older = homeUserWriteProject (folder.getChildFile ("Older Song.kvrno"), "Older Song", 3);
        newer = homeUserWriteProject (folder.getChildFile ("Newer Song.kvrno"), "Newer Song", 1);

        window = std::make_unique<MainWindow> ("Kavrino", createBlankProjectRoot(), dialogs);
        mc = window->getMainComponent();
        ASSERT_NE (mc, nullptr);
        // The real device is closed first, so that the audio host is prepared by the fake one
        // alone.
        mc->getDeviceManager().closeAudioDevice();
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
        // Messages from start-up are dropped, so the later check for an empty list covers the
        // test's own actions.
        dialogs.messages.clear();
    }

    void TearDown() override
    {
        window = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        getKellsmarketSettingsFile().deleteFile();
        // The whole folder goes, not just the two projects, so a later test finds no leftovers in
        // its recent list.
        older.getParentDirectory().deleteRecursively();
    }

    void mouse (juce::Component& on, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        if (auto* peer = window->getPeer())
        {
            // Event times are made up rather than measured, so a slow machine cannot spoil a
            // double click: a press, a release and the next press put the two presses 200 ms
            // apart.
            eventTime += 100;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window->getLocalPoint (&on, at).toFloat(), buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    void click (juce::Component& on, juce::Point<int> at, int times = 1)
    {
        // A move without buttons comes first, so the pointer is already over the component when
        // the press arrives.
        mouse (on, at, {});
        for (int i = 0; i < times; ++i)
        {
            mouse (on, at, juce::ModifierKeys::leftButtonModifier);
            mouse (on, at, {});
        }
    }

    HomePage& home()
    {
        auto* page = MainComponentTestAccess::homePage (*mc);
        EXPECT_NE (page, nullptr);
        return *page;
    }

    // The index in the recent list is also the row number in the list box. A file that is not
    // listed gives -1, which fails the row assertions.
    int rowOf (const juce::File& file)
    {
        const auto& entries = home().getLandingContent().getRecentProjects();
        for (int i = 0; i < entries.size(); ++i)
            if (entries.getReference (i).path == file.getFullPathName())
                return i;
        return -1;
    }

    // Declared ahead of the window, which uses them: members are destroyed in reverse order, so
    // the window goes first.
    StandInServer server;
    FakeAppDialogs dialogs;
    FakeAudioDevice device{ 48000.0, 256 };
    std::unique_ptr<MainWindow> window;
    MainComponent* mc = nullptr;
    juce::File older, newer;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

//==============================================================================
TEST_F (HomePageAsUser, ListsSavedProjectsShowsTheGalleryOpensARowAndStartsANewProject)
{
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber);
    ASSERT_TRUE (home().isShowing());

    // Both projects, the newer first; the start-up's own templates, written just now, follow.
    const int newerRow = rowOf (newer);
    const int olderRow = rowOf (older);
    ASSERT_EQ (newerRow, 0);
    ASSERT_EQ (olderRow, 1);
    EXPECT_EQ (home().getLandingContent().getRecentProjects()[newerRow].name, "Newer Song");

    // Three products from the stand-in, the fourth card a placeholder.
    auto& content = home().getLandingContent();
    // The catalogue arrives in the background, so messages are pumped until it has been shown. An
    // empty rectangle stands for a placeholder and is not counted as live.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            const auto& cards = content.getCardRectangles();
            int live = 0;
            for (const auto& card : cards)
                live += card.isEmpty() ? 0 : 1;
            return live == 3;
        },
        20000));
    EXPECT_EQ (content.getCardRectangles().size(), 4);

    // "Open Project" asks for a file with the open chooser; cancelled, nothing changes.
    const auto requestsBefore = dialogs.requests.size();
    click (content.openProjectButton, content.openProjectButton.getLocalBounds().getCentre());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.requests.size() > requestsBefore; }));
    EXPECT_FALSE (dialogs.requests.back().forSaving);
    EXPECT_TRUE (dialogs.answerChooser ({}));
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber);

    // A double click on the newer project's row opens it on the designer.
    auto& list = content.projectList;
    // A row outside the visible part has no point to click, so it is scrolled into view and the
    // list gets time to settle before its position is read.
    list.scrollToEnsureRowIsOnscreen (newerRow);
    TestSupport::pumpMessages (50);
    const auto rowArea = list.getRowPosition (newerRow, true);
    ASSERT_FALSE (rowArea.isEmpty());
    click (list, rowArea.getCentre(), 2);

    // Waits for the page and the loaded file together, since either alone could change before the
    // open is complete.
    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            return mc->getCurrentPage() == MainComponent::guiDesignerPage &&
                   mc->getAppParameters().getCurrentLoadedFile() == newer;
        },
        20000));
    // The window began with a blank root, so the knob can only have come from the file.
    EXPECT_TRUE (homeUserHasKnob (mc->getState()));
    EXPECT_TRUE (dialogs.messages.empty());

    // Back home, "New Project" gives a blank one.
    auto* navigation = MainComponentTestAccess::navigation (*mc);
    auto& homeButton = *navigation->getPageButtons()[MainComponent::homePageNumber];
    click (homeButton, homeButton.getLocalBounds().getCentre());
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == MainComponent::homePageNumber; }));
    ASSERT_TRUE (home().isShowing());

    auto& newButton = home().getLandingContent().newProjectButton;
    click (newButton, newButton.getLocalBounds().getCentre());
    // The loss of the knob is the sign that the blank state has replaced the opened project.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! homeUserHasKnob (mc->getState()); }, 20000));
    // Compared with a freshly made blank root instead of a fixed number, so a change to the
    // default tree does not break the test.
    EXPECT_EQ (mc->getState().getChildWithName (IDs::GUI).getNumChildren(),
               createBlankProjectRoot().getChildWithName (IDs::GUI).getNumChildren());
    EXPECT_NE (MainComponentTestAccess::homePage (*mc), nullptr);
}
