#include "App/FindButton.h"
#include "App/MainWindowAsUser.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include "App/HomePage.h"
#include "Canvas/GUIView.h"
#include "Common/Services/AppNavigation.h"
#include "Common/Services/ProjectFiles.h"
#include "Designer/GUIDesigner.h"
#include "Mapping/MappingEditor.h"
#include "Mapping/MissingSampleDialog.h"
#include "Mapping/SampleLibrary.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

/*
    What a new user meets in the program's window, following the README: an SFZ brought in
    through the sample browser's Import button, a failed import that says why, a damaged project
    that says so, a start-up whose samples were moved, and the home page's recent projects and
    links. The real main window on the fake audio device, driven by mouse and key events through
    its peer; the choosers and questions are answered as the user would answer them.
*/
namespace
{
// Keys go to the focused window, and a stray pointer would close a menu: the display is ours.
[[maybe_unused]] const bool newUserOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("NewUserMeets") && TestSupport::needsOwnDisplay ("NewUserMeetsHome") &&
    TestSupport::needsOwnDisplay ("NewUserMeetsMovedSamples");

/** A short tone of the given pitch in the format, as a piano sample would be. */
juce::File writeNewUserSample (juce::AudioFormat& format, const juce::File& file, double hertz)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> audio (1, 4096);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i,
                         0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * i / rate));

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        out->openedOk() ? format.createWriterFor (out.get(), rate, 1, 16, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }
    out.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** A project file as the program writes it; its instrument named, with a knob on its GUI. */
juce::File writeNewUserProject (const juce::File& file, const juce::String& name,
                                const std::function<void (juce::ValueTree&)>& change = {})
{
    auto root = createBlankProjectRoot();
    root.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
    root.getChildWithName (IDs::GUI).appendChild (juce::ValueTree (IDs::KNOB), nullptr);
    if (change != nullptr)
        change (root);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (writeValueTreeToFile (root, file));
    return file;
}

class NewUserMeets : public MainWindowAsUser
{
protected:
    void TearDown() override
    {
        // A missing-sample dialog holds the engine's samples: it goes before the window.
        dialogs.windowContents.clear();
        MainWindowAsUser::TearDown();
        SampleLibrary::getDefaultRoot().deleteRecursively();
    }

    void click (juce::Component& on, juce::Point<int> at, int times = 1)
    {
        mouse (on, at, {});
        for (int i = 0; i < times; ++i)
        {
            mouse (on, at, juce::ModifierKeys::leftButtonModifier);
            mouse (on, at, {});
        }
    }

    using MainWindowAsUser::click;

    /** Shows the page with its button of the navigation bar. */
    void showPage (AppNavigation::Page page, int shownPage)
    {
        auto& navigation = *MainComponentTestAccess::navigation (*mc);
        juce::Button* button = nullptr;
        for (int i = 0; i < navigation.getPageButtons().size(); ++i)
            if (AppNavigation::getPageForButton (i) == (int) page)
                button = navigation.getPageButtons()[i];
        ASSERT_NE (button, nullptr);
        click (*button);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == shownPage; }));
    }

    int totalSamples()
    {
        auto* preset =
            mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters().getSelectedPreset();
        int samples = 0;
        for (int layer = 0; preset != nullptr && layer < preset->getNumLayers(); ++layer)
            samples += preset->getLayer (layer)->getNumSamples();
        return samples;
    }

    juce::String instrumentName() const
    {
        return mc->getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString();
    }

    HomePageLandingContent& landing()
    {
        auto* home = MainComponentTestAccess::homePage (*mc);
        EXPECT_NE (home, nullptr);
        return home->getLandingContent();
    }

    /** Turns the mouse wheel over the home page until the area of its content is in view. */
    bool scrollHomeTo (juce::Rectangle<int> area)
    {
        auto* home = MainComponentTestAccess::homePage (*mc);
        if (home == nullptr)
            return false;

        // Over the margin left of the cards, where no list takes the wheel.
        const juce::Point<int> over (5, home->getHeight() / 2);
        for (int step = 0; step < 60; ++step)
        {
            auto& content = landing();
            const auto visible = content.getLocalArea (home, home->getLocalBounds());
            if (visible.contains (area))
                return true;

            juce::MouseWheelDetails wheel{};
            wheel.deltaY = visible.getY() < area.getY() ? -0.25f : 0.25f;
            if (auto* peer = window->getPeer())
                peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                        window->getLocalPoint (home, over).toFloat(), eventTime += 100,
                                        wheel);
            TestSupport::pumpMessages (20);
        }
        return false;
    }

    /** Waits for the reload of a project that was opened. */
    bool projectOpens (const juce::File& file)
    {
        return TestSupport::pumpUntil (
            [&]
            {
                return ! MainComponentTestAccess::loadProjectFlag (*mc).load() &&
                       mc->getAppParameters().getCurrentLoadedFile() == file;
            },
            20000);
    }
};

/** With a project saved where the home page finds it. */
class NewUserMeetsHome : public NewUserMeets
{
protected:
    void beforeWindowOpens() override
    {
        song = writeNewUserProject (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                        .getChildFile ("KavrinoProjects/Song.kvrno"),
                                    "Song Piano");
    }

    void TearDown() override
    {
        NewUserMeets::TearDown();
        song.getParentDirectory().deleteRecursively();
    }

    int entryOf (const juce::File& file)
    {
        const auto& entries = landing().getRecentProjects();
        for (int i = 0; i < entries.size(); ++i)
            if (entries.getReference (i).path == file.getFullPathName())
                return i;
        return -1;
    }

    /** "New Project" on the home page, a knob placed in the designer, and Home again: a project
        with changes not saved. */
    void startANewProject()
    {
        auto* button = findShowingButton (*mc, "New Project");
        ASSERT_NE (button, nullptr);
        click (*button);
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] {
                return ! MainComponentTestAccess::loadProjectFlag (*mc).load() &&
                       instrumentName() != "Song Piano";
            },
            20000));
        ASSERT_FALSE (mc->getAppParameters().projectDirty.load()) << "a new project has nothing to save";

        ASSERT_NO_FATAL_FAILURE (showPage (AppNavigation::guiDesigner, MainComponent::guiDesignerPage));
        auto& canvas = *mc->getGUIDesigner()->getGUIView();
        canvas.addKnob (260, 110);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas.getDesigns().knobs.size() == 1; }));
        ASSERT_TRUE (mc->getAppParameters().projectDirty.load());
        ASSERT_NO_FATAL_FAILURE (showPage (AppNavigation::home, MainComponent::homePageNumber));
    }

    juce::File song;
};

/** With the project edited last, whose samples folder was moved since, as the start-up finds it. */
class NewUserMeetsMovedSamples : public NewUserMeets
{
protected:
    void beforeWindowOpens() override
    {
        const auto folder = TestSupport::freshFolder ("new-user/moved");
        const auto samples = folder.getChildFile ("Samples");
        juce::WavAudioFormat wav;
        project = writeNewUserProject (
            folder.getChildFile ("Keys.kvrno"), "Keys",
            [&] (juce::ValueTree& root)
            {
                auto layer = root.getChildWithName (IDs::INSTRUMENT)
                                 .getChildWithName (IDs::PRESET)
                                 .getChildWithName (IDs::LAYER);
                int id = 0;
                for (const auto* name : { "C4.wav", "G4.wav" })
                {
                    const auto file =
                        writeNewUserSample (wav, samples.getChildFile (name), 261.6 + 130.8 * id);
                    auto sample = createSampleTree (id, file, 60 + 7 * id, 60 + 7 * id, 60 + 7 * id, 0, 127);
                    sample.setProperty (IDs::sampleFilePath, file.getFullPathName(), nullptr);
                    layer.appendChild (sample, nullptr);
                    ++id;
                }
            });
        ASSERT_TRUE (samples.moveFileTo (folder.getChildFile ("Samples (moved)")));

        KavrinoAppParameters app (nullptr);
        app.setCurrentProjectFile (project);
    }

    juce::File project;
};
} // namespace

//==============================================================================
TEST_F (NewUserMeets, AnSfzThroughTheBrowsersImportComesInWithEveryRegionAndAFailedOneSaysWhy)
{
    // The SFZ as it was downloaded: beside it the samples in their folders.
    const auto download = TestSupport::freshFolder ("new-user/download/TinyRhodes");
    const auto sfz = download.getChildFile ("TinyRhodes-mono.sfz");
    ASSERT_TRUE (juce::File (KAVRINO_FIXTURES_DIR)
                     .getChildFile ("Mapping/TinyRhodes/TinyRhodes-mono.sfz")
                     .copyFileTo (sfz));
    juce::FlacAudioFormat flac;
    juce::WavAudioFormat wav;
    const auto samples = download.getChildFile ("samples");
    writeNewUserSample (flac, samples.getChildFile ("soft/A1.flac"), 55.0);
    writeNewUserSample (flac, samples.getChildFile ("soft/A3.flac"), 220.0);
    writeNewUserSample (wav, samples.getChildFile ("soft/A5.wav"), 880.0);
    writeNewUserSample (flac, samples.getChildFile ("hard/A1.flac"), 55.0);
    writeNewUserSample (flac, samples.getChildFile ("hard/A3.flac"), 220.0);
    writeNewUserSample (wav, samples.getChildFile ("hard/A5 bright.wav"), 880.0);

    ASSERT_NO_FATAL_FAILURE (showPage (AppNavigation::sampleEditor, MainComponent::sampleEditorPage));
    auto* import = findShowingButton (*mc, "Import");
    ASSERT_NE (import, nullptr) << "the Sample Editor page shows the sample browser's \"Import\" button";
    dialogs.queuedFiles.push_back (sfz);
    click (*import);

    ASSERT_TRUE (TestSupport::pumpUntil (
        [&]
        {
            auto* page = mc->getMappingEditor();
            return page != nullptr && ! page->isImporting() && page->getSampleList().getNumRows() == 6;
        },
        20000))
        << "the sample list shows the SFZ's six regions, not "
        << mc->getMappingEditor()->getSampleList().getNumRows();
    EXPECT_EQ (dialogs.requests.back().title, "Import samples, SFZ, SF2, or SF3 files");
    EXPECT_EQ (totalSamples(), 6);
    EXPECT_TRUE (dialogs.messages.empty()) << dialogs.messages.front().text;

    // Every region plays a copy in the user's library, where the SFZ's copy finds it again.
    const auto library = SampleLibrary::getDefaultRoot();
    for (auto* sample : mc->getAudioModuleManager()->getSamplerProcessor().getAllSamples())
    {
        const juce::File file (sample->getSampleFilePath());
        EXPECT_TRUE (file.existsAsFile() && file.isAChildOf (library)) << file.getFullPathName();
    }
    EXPECT_EQ (library.findChildFiles (juce::File::findFiles, true, "TinyRhodes-mono.sfz").size(), 1);

    // An SFZ whose samples stayed behind: the warning names the file and why.
    const auto lonely = TestSupport::freshFolder ("new-user/lonely").getChildFile ("Lonely.sfz");
    ASSERT_TRUE (lonely.replaceWithText ("<region> sample=samples/C4.flac"));
    dialogs.queuedFiles.push_back (lonely);
    click (*findShowingButton (*mc, "Import"));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.messages.empty(); }, 20000));
    EXPECT_EQ (dialogs.messages[0].title, "Import warning");
    EXPECT_TRUE (dialogs.messages[0].text.contains (
        "- Lonely.sfz: sample not found: " +
        lonely.getParentDirectory().getChildFile ("samples/C4.flac").getFullPathName()))
        << dialogs.messages[0].text;
    EXPECT_EQ (totalSamples(), 6);
    EXPECT_TRUE (library.findChildFiles (juce::File::findFiles, true, "Lonely.sfz").isEmpty())
        << "no copy that leads nowhere is left in the library";
}

TEST_F (NewUserMeets, AHalfProjectFileSaysSoAndTheOpenProjectStays)
{
    const auto folder = TestSupport::freshFolder ("new-user/half");
    const auto good = writeNewUserProject (folder.getChildFile ("Good.kvrno"), "Good Piano");
    const auto half = writeNewUserProject (folder.getChildFile ("Half.kvrno"), "Half Piano");
    const auto text = half.loadFileAsString();
    ASSERT_TRUE (half.replaceWithText (text.substring (0, text.length() / 2)));

    // Ctrl+L, as the File menu says; should it ask about unsaved changes, they are not saved.
    const juce::KeyPress open ('l', juce::ModifierKeys::commandModifier, 0);
    dialogs.queuedAnswers = { AppDialogs::dontSave, AppDialogs::dontSave };
    dialogs.queuedFiles.push_back (good);
    ASSERT_TRUE (press (open));
    ASSERT_TRUE (projectOpens (good));
    ASSERT_EQ (instrumentName(), "Good Piano");

    dialogs.queuedFiles.push_back (half);
    ASSERT_TRUE (press (open));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.messages.empty(); }));
    EXPECT_EQ (dialogs.messages[0].title, "Open Failed");
    EXPECT_TRUE (dialogs.messages[0].text.startsWith ("Could not open project: " + half.getFullPathName() +
                                                      "\nThe file is damaged"))
        << dialogs.messages[0].text;

    TestSupport::pumpMessages (100);
    EXPECT_EQ (instrumentName(), "Good Piano");
    EXPECT_EQ (mc->getAppParameters().getCurrentLoadedFile(), good);
    EXPECT_TRUE (mc->getState().getChildWithName (IDs::GUI).getChildWithName (IDs::KNOB).isValid());
}

TEST_F (NewUserMeetsMovedSamples, AStartUpLoadShowsTheMissingSampleDialogWithoutHoldingTheWindow)
{
    ASSERT_EQ (instrumentName(), "Keys");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! dialogs.windowRequests.empty(); }))
        << "the missing-sample dialog shows after the start-up load";
    EXPECT_EQ (dialogs.windowRequests[0].title, "Missing Samples found");
    auto* dialog = dynamic_cast<MissingSampleDialog*> (dialogs.windowContents[0].get());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMissingSamples().size(), 2u);
    EXPECT_TRUE (dialogs.okCancelQuestions.empty()) << "start-up asks no question that waits";

    // The window is the user's meanwhile.
    ASSERT_NO_FATAL_FAILURE (showPage (AppNavigation::sampleEditor, MainComponent::sampleEditorPage));
    EXPECT_EQ (totalSamples(), 2);
}

TEST_F (NewUserMeetsHome, ARecentProjectCardOpensAfterTheSaveQuestionAndALinkWithoutABrowserShowsItsAddress)
{
    ASSERT_NO_FATAL_FAILURE (startANewProject());

    // The user's project leads the list; the templates the program wrote follow it.
    const int row = entryOf (song);
    ASSERT_EQ (row, 0);

    // Its card in Recent Projects, clicked once: the unsaved project is asked about first.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return landing().getTileRectangles().size() > row; }))
        << "the Recent Projects section shows a card per project";
    const auto card = landing().getTileRectangles()[row].toNearestInt();
    ASSERT_TRUE (scrollHomeTo (card));
    const int asked = dialogs.questionsAsked;
    click (landing(), card.getCentre());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.questionsAsked == asked + 1; }))
        << "the card asks the save question";
    EXPECT_NE (instrumentName(), "Song Piano") << "nothing opens before the answer";
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::dontSave));
    ASSERT_TRUE (projectOpens (song));
    EXPECT_EQ (instrumentName(), "Song Piano");
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::guiDesignerPage) << "a design opens in the designer";

    // Home again, a new project, and a double click on the project's row: asked too, and Cancel
    // keeps the new project.
    ASSERT_NO_FATAL_FAILURE (showPage (AppNavigation::home, MainComponent::homePageNumber));
    ASSERT_NO_FATAL_FAILURE (startANewProject());
    auto& list = landing().projectList;
    ASSERT_TRUE (scrollHomeTo (landing().getLocalArea (&list, list.getLocalBounds())));
    list.scrollToEnsureRowIsOnscreen (entryOf (song));
    TestSupport::pumpMessages (50);
    const auto rowArea = list.getRowPosition (entryOf (song), true);
    click (list, rowArea.getCentre(), 2);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingQuestion != nullptr; }))
        << "the row's double click asks the save question";
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel));
    TestSupport::pumpMessages (100);
    EXPECT_NE (instrumentName(), "Song Piano");
    EXPECT_NE (mc->getAppParameters().getCurrentLoadedFile(), song);

    // "Login" on a machine without a program to open web pages: the address is shown.
    const auto noPrograms = TestSupport::freshFolder ("new-user/no-programs");
    const juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", noPrograms.getFullPathName().toRawUTF8(), 1);
    auto& login = landing().loginButton;
    ASSERT_TRUE (scrollHomeTo (landing().getLocalArea (&login, login.getLocalBounds())));
    dialogs.messages.clear();
    click (login);
    ::setenv ("PATH", path.toRawUTF8(), 1);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Kellsmarket");
    EXPECT_TRUE (
        dialogs.messages[0].text.startsWith ("The page could not be opened in a browser. Its address is:\n"));
    EXPECT_TRUE (dialogs.messages[0].text.endsWith ("/login")) << dialogs.messages[0].text;
}
