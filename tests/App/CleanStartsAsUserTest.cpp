#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "Canvas/CanvasDesigns.h"
#include "Canvas/GUIView.h"
#include "Designer/GUIDesigner.h"
#include "Engine/EngineFixtures.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "OpenMenuWindow.h"
#include "TestSupport.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

/*
    A project the user has not touched yet is not unsaved work: right after New, after opening a
    project with a designed interface and after File > New From Template the window's title has
    no "*", and the next New asks nothing. The real main window, driven through its peer.
*/
namespace
{
// Ctrl+L and the File menu need the window's keyboard focus, which no other window may take.
[[maybe_unused]] const bool cleanStartsOnItsOwnDisplay = TestSupport::needsOwnDisplay ("CleanStartsAsUser");

/** Four knobs linked to sound parameters and a label over a mapped sample, saved as a project. */
juce::File writeDesignedProject (const juce::File& file)
{
    // Long enough for the sample editor to find a tempo in it when it shows the sample.
    const auto wav =
        EngineFixtures::writeSineWav (file.getSiblingFile ("tone.wav"), 440.0, 44100.0, 3 * 44100);
    auto root = createBlankProjectRoot();
    root.getChildWithName (IDs::INSTRUMENT)
        .getChild (0)
        .getChildWithName (IDs::LAYER)
        .appendChild (EngineFixtures::makeSample (0, wav, 3 * 44100), nullptr);

    FakeAppDialogs dialogs;
    MainComponent main (root, nullptr, dialogs);
    auto& canvas = *main.getGUIDesigner()->getGUIView();
    const char* links[] = { "filterCutoff", "gain", "reverbMix", "drive" };

    for (int i = 0; i < 4; ++i)
    {
        canvas.addKnob (60 + 110 * i, 120);
        const auto node = getComponentNodes (canvas.getGuiNode()).getLast();
        canvas.setComponentLinkID (node[IDs::compIndex], links[i]);
    }

    canvas.addLabel (60, 40);
    dialogs.queuedFiles.push_back (file);
    main.saveProjectAs();
    EXPECT_TRUE (file.existsAsFile());
    return file;
}

/** The File menu's "Simple Delay" effect (a title and four linked controls), saved as a project. */
juce::File writeSimpleDelayProject (const juce::File& file)
{
    FakeAppDialogs dialogs;
    MainComponent main (createBlankProjectRoot(), nullptr, dialogs);
    main.loadFXTemplate ("Simple Delay");
    const auto gui = main.getState().getChildWithName (IDs::GUI);
    EXPECT_TRUE (
        TestSupport::pumpUntil ([&] { return gui.getChildWithProperty (IDs::text, "DELAY").isValid(); }));
    dialogs.queuedFiles.push_back (file);
    main.saveProjectAs();
    EXPECT_TRUE (file.existsAsFile());
    return file;
}

class CleanStartsAsUser : public MainWindowAsUser
{
protected:
    bool unsavedInTheTitle() const { return window->getName().endsWith ("*"); }

    /** Until the project is loaded, its canvas built and the messages this posted have run. */
    void waitUntilSettled()
    {
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                auto* designer = mc->getGUIDesigner();
                if (mc->isLoadProjectFlagSet() || designer == nullptr)
                    return false;
                for (const auto& node : getComponentNodes (mc->getState().getChildWithName (IDs::GUI)))
                    if (designer->getGUIView()->getDesigns().findComponentForNode (node) == nullptr)
                        return false;
                return true;
            },
            20000))
            << "the project loads";

        for (int round = 0; round < 3; ++round)
            runQueuedMessages();
    }

    static void runQueuedMessages()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (TestSupport::pumpUntil ([done] { return *done; }));
    }

    /** The editing pages shown one after another with their navigation buttons, each settled. */
    void visitThePages()
    {
        auto& navigation = *MainComponentTestAccess::navigation (*mc);
        for (const auto page : { MainComponent::guiDesignerPage, MainComponent::sampleEditorPage,
                                 MainComponent::fxEditorPage, MainComponent::synthEditorPage })
        {
            for (int i = 0; i < navigation.getPageButtons().size(); ++i)
                if (AppNavigation::getPageForButton (i) == (int) page)
                    click (*navigation.getPageButtons()[i]);

            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == (int) page; }))
                << "page " << (int) page << " shows";
            ASSERT_NO_FATAL_FAILURE (waitUntilSettled());
            EXPECT_FALSE (unsavedInTheTitle()) << "showing page " << (int) page << ": " << window->getName();
        }
    }

    void clickNew()
    {
        auto* topBar = MainComponentTestAccess::topBar (*mc);
        ASSERT_NE (topBar, nullptr);
        ASSERT_TRUE (topBar->getNewButton().isShowing());
        click (topBar->getNewButton());
    }

    /** Ctrl+L and the chooser answered with the file. */
    void openWithCtrlL (const juce::File& file)
    {
        ASSERT_TRUE (press (juce::KeyPress ('l', juce::ModifierKeys::commandModifier, 0)))
            << "Ctrl+L is taken";
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingChooser != nullptr; }))
            << "Ctrl+L asks for a project";
        ASSERT_TRUE (dialogs.answerChooser (file));
        ASSERT_TRUE (
            TestSupport::pumpUntil ([&] { return mc->getAppParameters().getCurrentLoadedFile() == file; }))
            << "the project opens";
    }

    /** File > New From Template, and the template chosen in its chooser. */
    void newFromTemplate (const juce::String& title)
    {
        auto* bar = mc->getMenuBar();
        ASSERT_NE (bar, nullptr);
        const juce::Point<int> file (8, bar->getHeight() / 2);
        mouse (*bar, file, {});
        mouse (*bar, file, juce::ModifierKeys::leftButtonModifier);
        mouse (*bar, file, {});
        juce::Component* menu = nullptr;
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (menu = findOpenMenuWindow()) != nullptr; }))
            << "a click on File opens its menu";
        ASSERT_TRUE (walkMenuDownTo (*menu, "New From Template"));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingChooser != nullptr; }))
            << "New From Template asks for a template";
        EXPECT_EQ (dialogs.requests.back().title, "Choose a Kavrino project template to start from...");
        const auto chosen =
            getApplicationDataFolder().getChildFile ("ProjectTemplates").getChildFile (title + ".kvrno");
        ASSERT_TRUE (chosen.existsAsFile()) << chosen.getFullPathName();
        ASSERT_TRUE (dialogs.answerChooser (chosen));
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return mc->getAppParameters().getTitleBarText().startsWith ("Kavrino - " + title); }))
            << mc->getAppParameters().getTitleBarText();
    }
};
} // namespace

//==============================================================================
TEST_F (CleanStartsAsUser, NewOpenAndNewFromTemplateLeaveNothingUnsaved)
{
    const auto folder = TestSupport::freshFolder ("clean-starts");
    const auto designed = writeDesignedProject (folder.getChildFile ("Four Knobs.kvrno"));
    const auto delay = writeSimpleDelayProject (folder.getChildFile ("Delay.kvrno"));
    KavrinoAppParameters::locateAppDataFile().deleteFile();

    struct Start
    {
        const char* name;
        std::function<void()> run;
        juce::String title;
    };
    const Start starts[] = {
        { "New", [&] { clickNew(); }, "Kavrino - DefaultInstrument" },
        { "Open (Ctrl+L) of a designed project", [&] { openWithCtrlL (designed); }, "Kavrino - Four Knobs" },
        { "Open (Ctrl+L) of a saved effect", [&] { openWithCtrlL (delay); }, "Kavrino - Delay" },
        { "File > New From Template", [&] { newFromTemplate ("Kavrino FX Showcase"); },
          "Kavrino - Kavrino FX Showcase" },
    };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.name);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->hasKeyboardFocus (true); }, 5000))
            << "the window takes the keyboard focus";
        const auto asked = dialogs.questionsAsked;
        ASSERT_NO_FATAL_FAILURE (start.run());
        ASSERT_NO_FATAL_FAILURE (waitUntilSettled());
        EXPECT_EQ (dialogs.questionsAsked, asked) << "nothing was unsaved before";
        EXPECT_EQ (window->getName(), start.title) << "the title shows nothing unsaved";
        ASSERT_NO_FATAL_FAILURE (visitThePages());

        // The next New replaces the untouched project without a question.
        ASSERT_NO_FATAL_FAILURE (clickNew());
        EXPECT_EQ (dialogs.pendingQuestion, nullptr) << "New asks \"Save current instrument?\"";
        EXPECT_EQ (dialogs.questionsAsked, asked);
        if (dialogs.pendingQuestion != nullptr)
            std::exchange (dialogs.pendingQuestion, nullptr) (AppDialogs::dontSave);
        ASSERT_NO_FATAL_FAILURE (waitUntilSettled());
        EXPECT_FALSE (unsavedInTheTitle()) << window->getName();
    }
}
