#include "App/FindButton.h"
#include "App/MainComponent.h"
#include "App/MainWindow.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "MainWindowAsUser.h"
#include "Mapping/PropertiesMenu.h"
#include "Mapping/ValidatedTextPropertyComponent.h"
#include "OpenMenuWindow.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <typeinfo>

/*
    The program as a new user meets it: the real main window on the fake audio device, driven
    by mouse and key events through the window's peer, nothing clicked before the first key.
*/
namespace
{
// The window must win the keyboard focus and keep it, which another process's window can take.
[[maybe_unused]] const bool firstUseOnItsOwnDisplay = TestSupport::needsOwnDisplay ("MainWindowFirstUse");

const auto ctrl = juce::ModifierKeys::commandModifier;

/** A slider whose middle the mouse can reach: shown and not scrolled out of its view. */
juce::Slider* findReachableSlider (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isShowing())
            continue;

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            auto* top = slider->getTopLevelComponent();
            auto* hit =
                top->getComponentAt (top->getLocalPoint (slider, slider->getLocalBounds().getCentre()));
            if (hit == slider || slider->isParentOf (hit))
                return slider;
        }

        if (auto* found = findReachableSlider (*child))
            return found;
    }

    return nullptr;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

class MainWindowFirstUse : public MainWindowAsUser
{
protected:
    /** Whether the keys the window receives reach the main component's key mappings. */
    bool keysReachTheProgram() { return mc->hasKeyboardFocus (true); }

    /** As a user brings the window back when another program took the focus: the title bar, no
        click inside a page. */
    void bringWindowBackIfNeeded()
    {
        if (keysReachTheProgram())
            return;

        window->toFront (true);
        TestSupport::pumpUntil ([this] { return keysReachTheProgram(); }, 5000);
    }

    bool press (const juce::KeyPress& key)
    {
        bringWindowBackIfNeeded();
        auto* peer = window->getPeer();
        return peer != nullptr && peer->handleKeyPress (key);
    }

    void click (juce::Component& on, juce::Point<int> at)
    {
        mouse (on, at, {});
        mouse (on, at, juce::ModifierKeys::leftButtonModifier);
        mouse (on, at, {});
    }

    void click (juce::Component& on) { click (on, on.getLocalBounds().getCentre()); }

    void drag (juce::Component& on, juce::Point<int> by)
    {
        const auto start = on.getLocalBounds().getCentre();
        mouse (on, start, {});
        mouse (on, start, juce::ModifierKeys::leftButtonModifier);
        for (int step = 1; step <= 4; ++step)
            mouse (on, start + by * step / 4, juce::ModifierKeys::leftButtonModifier);
        mouse (on, start + by, {});
    }

    /** Opens a menu of the bar with a click on its name; the open menu's window, or null. */
    juce::Component* openMenu (int index)
    {
        auto* bar = mc->getMenuBar();
        if (bar == nullptr)
            return nullptr;

        bringWindowBackIfNeeded();
        const auto names = bar->getModel()->getMenuBarNames();
        int left = 0;
        for (int i = 0; i < index; ++i)
            left += bar->getLookAndFeel().getMenuBarItemWidth (*bar, i, names[i]);

        const juce::Point<int> at (left + 8, bar->getHeight() / 2);
        mouse (*bar, at, {});
        mouse (*bar, at, juce::ModifierKeys::leftButtonModifier);
        mouse (*bar, at, {});
        return findOpenMenuWindow();
    }

    /** Walks the open menu to its n-th item with the arrow keys and chooses it. No messages run
        between: a menu closes itself when its program loses the focus to another one. */
    static void chooseWithKeys (juce::Component& menuWindow, int downs)
    {
        for (int i = 0; i < downs; ++i)
            menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    /** Saves the new project through Ctrl+S and the chooser under a name typed without extension. */
    juce::File saveAsTyped (const juce::File& folder, const juce::String& typed)
    {
        const auto before = dialogs.requests.size();
        EXPECT_TRUE (press (juce::KeyPress ('s', ctrl, 0)));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.requests.size() > before; }));
        if (dialogs.requests.size() <= before)
            return {};

        EXPECT_TRUE (dialogs.requests.back().forSaving);
        EXPECT_EQ (dialogs.requests.back().title, "Choose a location to save your Kavrino Project As...");
        EXPECT_TRUE (dialogs.answerChooser (folder.getChildFile (typed)));
        return folder.getChildFile (typed + ".kvrno");
    }

    int litPageButton()
    {
        auto* navigation = MainComponentTestAccess::navigation (*mc);
        int lit = -1;
        for (int i = 0; i < navigation->getPageButtons().size(); ++i)
            if (navigation->getPageButtons()[i]->getToggleState())
                lit = lit == -1 ? i : -2; // -2: more than one
        return lit;
    }
};
} // namespace

//==============================================================================
TEST_F (MainWindowFirstUse, CtrlSOnTheHomePageSavesUnderTheTypedNameAndOpenListsIt)
{
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return keysReachTheProgram(); }, 5000))
        << "the main component takes the focus when the window shows";
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::homePageNumber);

    const auto folder = TestSupport::freshFolder ("first-use/save");
    const auto saved = saveAsTyped (folder, "small");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("small").exists());
    EXPECT_EQ (mc->getAppParameters().getCurrentLoadedFile(), saved);

    // The open File menu shows the key beside Load Kavrino Project.
    auto* menu = openMenu (0);
    ASSERT_NE (menu, nullptr);
    auto* loadItem = findMenuItem (*menu, "Load Kavrino Project");
    ASSERT_NE (loadItem, nullptr);
    const auto shown = loadItem->createComponentSnapshot (loadItem->getLocalBounds(), false, 1.0f);
    const auto drawnWith = [&] (const juce::String& key)
    {
        juce::Image image (juce::Image::ARGB, loadItem->getWidth(), loadItem->getHeight(), true);
        juce::Graphics g (image);
        loadItem->getLookAndFeel().drawPopupMenuItem (g, loadItem->getLocalBounds(), false, true, false,
                                                      false, false, "Load Kavrino Project", key, nullptr,
                                                      nullptr);
        return image;
    };
    EXPECT_TRUE (samePixels (shown, drawnWith ("Ctrl+L")));
    EXPECT_FALSE (samePixels (shown, drawnWith ({})));

    // File > Load Kavrino Project: its chooser lists the saved file.
    const auto before = dialogs.requests.size();
    chooseWithKeys (*menu, 4);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.requests.size() > before; }));
    const auto& open = dialogs.requests.back();
    EXPECT_EQ (open.title, "Choose an existing Kavrino Project");
    EXPECT_FALSE (open.forSaving);
    const auto listed = folder.findChildFiles (juce::File::findFiles, false, open.patterns);
    EXPECT_EQ (listed, juce::Array<juce::File> ({ saved }));
    EXPECT_TRUE (dialogs.answerChooser (juce::File()));
}

TEST_F (MainWindowFirstUse, OpenAsksAboutAMovedKnobAndCancelKeepsTheProject)
{
    const auto saved = saveAsTyped (TestSupport::freshFolder ("first-use/open"), "small");
    ASSERT_TRUE (saved.existsAsFile());

    // Ctrl+L opens it again.
    ASSERT_TRUE (press (juce::KeyPress ('l', ctrl, 0)));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingChooser != nullptr; }));
    ASSERT_TRUE (dialogs.answerChooser (saved));
    auto& loadProjectFlag = MainComponentTestAccess::loadProjectFlag (*mc);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! loadProjectFlag.load(); }));

    // A knob of the synth page, moved with the mouse.
    click (*MainComponentTestAccess::navigation (*mc)->getPageButtons()[4]);
    ASSERT_EQ (mc->getCurrentPage(), MainComponent::synthEditorPage);
    auto* dock = mc->getRightDockPanel();
    ASSERT_NE (dock, nullptr);
    auto* allParams = findShowingButton (*dock, "All Params");
    ASSERT_NE (allParams, nullptr);
    click (*allParams);
    juce::Slider* knob = nullptr;
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (knob = findReachableSlider (*dock)) != nullptr; }));
    ASSERT_NE (knob, nullptr);
    const auto before = knob->getValue();
    mc->getAppParameters().projectDirty = false;
    drag (*knob, { 40, -40 });
    ASSERT_NE (knob->getValue(), before);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mc->getAppParameters().projectDirty.load(); }));

    const auto state = mc->getState();
    const auto xml = state.toXmlString();
    const auto chooserRequests = dialogs.requests.size();

    // Ctrl+L and the top bar's Open both ask first; Cancel keeps the project.
    ASSERT_TRUE (press (juce::KeyPress ('l', ctrl, 0)));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingQuestion != nullptr; }));
    EXPECT_EQ (dialogs.questionsAsked, 1);
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel));

    auto* topBar = MainComponentTestAccess::topBar (*mc);
    ASSERT_NE (topBar, nullptr);
    auto* openButton = findShowingButton (*topBar, "Open");
    ASSERT_NE (openButton, nullptr);
    click (*openButton);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialogs.pendingQuestion != nullptr; }));
    EXPECT_EQ (dialogs.questionsAsked, 2);
    ASSERT_TRUE (dialogs.answerQuestion (AppDialogs::cancel));

    TestSupport::pumpMessages (50);
    EXPECT_EQ (dialogs.requests.size(), chooserRequests) << "no chooser after Cancel";
    EXPECT_EQ (mc->getState(), state);
    EXPECT_EQ (mc->getState().toXmlString(), xml);
    EXPECT_TRUE (mc->getAppParameters().projectDirty.load());
    EXPECT_EQ (mc->getAppParameters().getCurrentLoadedFile(), saved);
}

TEST_F (MainWindowFirstUse, TheNavigationBarLightsThePageAMenuOrAKeyShows)
{
    ASSERT_EQ (litPageButton(), 0) << "Home at start";

    // Window > Open Audio Settings.
    auto* menu = openMenu (4);
    ASSERT_NE (menu, nullptr);
    ASSERT_NE (findMenuItem (*menu, "Open Audio Settings"), nullptr);
    chooseWithKeys (*menu, 2);
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == MainComponent::settingsPage; }));
    EXPECT_EQ (litPageButton(), 7) << "Settings";

    ASSERT_TRUE (press (juce::KeyPress ('2', ctrl, 0)));
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == MainComponent::guiDesignerPage; }));
    EXPECT_EQ (litPageButton(), 1) << "GUI Designer";

    // The marketplace has no button: none stays lit.
    mc->setPage (MainComponent::marketplacePage);
    EXPECT_EQ (litPageButton(), -1);
}

TEST_F (MainWindowFirstUse, ATextBoxBeingTypedInKeepsItsKeysWhenAPageIsShown)
{
    ASSERT_TRUE (press (juce::KeyPress ('1', ctrl, 0)));
    ASSERT_TRUE (
        TestSupport::pumpUntil ([&] { return mc->getCurrentPage() == MainComponent::sampleEditorPage; }));

    auto* page = mc->getMappingEditor();
    ASSERT_NE (page, nullptr);
    page->getPropertiesMenu().rebuild();
    auto* nameRow = page->getPropertiesMenu().pluginNameRow;
    ASSERT_NE (nameRow, nullptr);
    ASSERT_TRUE (nameRow->isShowing()) << "the dock shows the page's settings";
    auto& label = nameRow->getLabel();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->hasKeyboardFocus (false); }, 5000));
    editor->setText ({}, juce::dontSendNotification);

    // The page shown again, as the dock or a menu does: the box keeps the focus and its keys.
    mc->setPage (MainComponent::sampleEditorPage);
    ASSERT_EQ (label.getCurrentTextEditor(), editor);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    ASSERT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress ('x', 0, 'x')));
    EXPECT_EQ (editor->getText(), "x");
    EXPECT_EQ (mc->getCurrentPage(), MainComponent::sampleEditorPage);
    label.hideEditor (true);
}
