#include "App/MainComponent.h"
#include "Canvas/GUIView.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <GUI/ControlDialogs.h>
#include <GUI/GuiLayoutTree.h>
#include <Parameters/AppDataLocation.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A drag follows the pointer across the whole display, so it runs where no other window is.
[[maybe_unused]] const bool templateDrawerAsUserOnItsOwnDisplay =
    TestSupport::needsOwnDisplay ("TemplateDrawerAsUser.ThreeKnobsSavedAsPadsComeBackFromTheDrawer");

/** The user's answer to the template name prompt. */
struct TemplateDrawerAsUserNames : ControlDialogs
{
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override
    {
        return {};
    }

    // Messages are collected instead of shown, so the test can see that saving reported nothing.
    void showInformation (const juce::String&, const juce::String& message) override { shown.add (message); }

    std::optional<juce::String> askForText (const TextPrompt& prompt) override
    {
        // The recorded titles also tell the test when the prompt has been reached.
        titles.add (prompt.title);
        return juce::String ("Pads");
    }

    juce::StringArray titles, shown;
};

class TemplateDrawerAsUser : public ::testing::Test
{
protected:
    TemplateDrawerAsUser()
    {
        // Templates left on disk would be listed too, and the test expects exactly one row.
        resolveApplicationDataFolder().getChildFile ("Templates").deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        // Installed before the main component exists, so no real dialog can open at any point in
        // its life.
        ControlDialogs::setInstance (&names);
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window = std::make_unique<DesktopMouseWindow> (*mc, 1500, 900);
    }

    ~TemplateDrawerAsUser() override
    {
        // The window was built on the main component, so it goes first. The dialogs are unhooked
        // after both, while the names member they point to still exists.
        window = nullptr;
        mc = nullptr;
        ControlDialogs::setInstance (nullptr);
        KUndoManager::getInstance()->clearUndoHistory();
        resolveApplicationDataFolder().getChildFile ("Templates").deleteRecursively();
        TemplateDrawer::getStateFile().deleteFile();
    }

    void click (juce::Component& on) { window->click (on, on.getLocalBounds().getCentre()); }

    TemplateDrawerAsUserNames names;
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<DesktopMouseWindow> window;
};
} // namespace

TEST_F (TemplateDrawerAsUser, ThreeKnobsSavedAsPadsComeBackFromTheDrawer)
{
    auto& navigation = *MainComponentTestAccess::navigation (*mc);
    // The button is found by the page it opens, so the order of the buttons does not matter.
    for (int i = 0; i < navigation.getPageButtons().size(); ++i)
        if (AppNavigation::getPageForButton (i) == (int) AppNavigation::guiDesigner)
            click (*navigation.getPageButtons()[i]);
    ASSERT_EQ (mc->getCurrentPage(), (int) MainComponent::guiDesignerPage);

    auto& canvas = *mc->getGUIDesigner()->getGUIView();
    ASSERT_TRUE (canvas.isShowing());
    // A ValueTree is a handle to shared data, so children added to this copy appear in the
    // designer's own tree.
    auto gui = mc->getGUIDesigner()->getGuiTree();

    // Three knobs in a row on the canvas.
    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree knob (IDs::KNOB,
                              { { IDs::x, 250 + i * 90 }, { IDs::y, 100 }, { IDs::w, 60 }, { IDs::h, 60 } });
        // The index is one more than the number of components so far: 1, 2 and 3 for the three
        // knobs.
        knob.setProperty (IDs::compIndex, getComponentNodes (gui).size() + 1, nullptr);
        gui.appendChild (knob, nullptr);
    }
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas.getDesigns().knobs.size() == 3; }));

    // Selected with a band dragged around them from an empty spot.
    ASSERT_EQ (mc->getComponentAt (mc->getLocalPoint (&canvas, juce::Point<int> (220, 70))), &canvas);
    // The knobs cover x from 250 to 490 and y from 100 to 160, so the band encloses them all. It
    // has to start on the bare canvas, as a drag that starts on a knob would not draw a band.
    window->drag (canvas, { 220, 70 }, { 540, 190 }, 20);
    ASSERT_EQ (canvas.getSelection().size(), 3);

    // "Save as Template", named "Pads".
    canvas.saveSelectionAsTemplate();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return names.titles.size() == 1; }));
    EXPECT_TRUE (names.shown.isEmpty()) << names.shown.joinIntoString ("|");

    // The drawer, closed at first, opens and lists "Pads".
    auto& drawer = *mc->getTemplateDrawer();
    ASSERT_TRUE (drawer.isShowing());
    EXPECT_EQ (drawer.getHeaderButton().getButtonText(), "Templates ^");
    click (drawer.getHeaderButton());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return drawer.getHeight() == 180; }));
    EXPECT_EQ (drawer.getHeaderButton().getButtonText(), "Templates v");
    auto& browser = drawer.getBrowser();
    ASSERT_TRUE (browser.isShowing());
    ASSERT_EQ (browser.getNumRows(), 1);
    EXPECT_EQ (browser.getTemplateFiles()[0].getFileNameWithoutExtension(), "Pads");

    // "Pads" dragged onto an empty spot: three more knobs.
    auto& list = browser.getListBox();
    const auto from = list.getRowPosition (0, true).getCentre();
    // The drag takes both points in the coordinates of the list, so the spot on the canvas is
    // converted.
    const auto to = list.getLocalPoint (&canvas, juce::Point<int> (500, 300));
    window->drag (list, from, to, 100);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas.getDesigns().knobs.size() == 6; }))
        << "nothing landed on the canvas";
    const auto nodes = getComponentNodes (gui);
    ASSERT_EQ (nodes.size(), 6);
    // The group's top-left lands where it was let go, in the same row.
    for (int i = 0; i < 3; ++i)
    {
        // The first three nodes are the original knobs; the dropped ones were appended behind
        // them, at 3 to 5.
        EXPECT_TRUE (nodes[3 + i].hasType (IDs::KNOB));
        EXPECT_EQ ((int) nodes[3 + i][IDs::y], 300);
    }
    // The leftmost knob marks the group's corner, so it takes the x of the drop point, 500.
    EXPECT_EQ ((int) nodes[3][IDs::x], 500);
}
