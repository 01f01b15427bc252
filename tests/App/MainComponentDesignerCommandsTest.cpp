#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
struct MainComponentDesignerCommandsTest : public ::testing::Test
{
    bool appDataReset = (KavrinoAppParameters::locateAppDataFile().deleteFile(), true);
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc =
        std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);

    ~MainComponentDesignerCommandsTest() override
    {
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }
};
} // namespace

TEST_F (MainComponentDesignerCommandsTest, TheDesignerIsTheNextTargetAndItsCommandsAreRegistered)
{
    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    EXPECT_EQ (mc->getNextCommandTarget(), designer);

    auto& manager = *mc->getCommandManager();

    // Registered over this table's own entries: undo and redo stay active.
    for (juce::CommandID id : { 21, 22 })
    {
        const auto* registered = manager.getCommandForID (id);
        ASSERT_NE (registered, nullptr) << id;
        EXPECT_EQ (registered->flags & juce::ApplicationCommandInfo::isDisabled, 0) << id;
    }

    EXPECT_EQ (manager.getNameOfCommand (29), "NudgeUp");

    // A registered id keeps its key mappings: the arrow keys stay with the canvas, so they never
    // move a designer component from another page.
    auto* keys = manager.getKeyMappings();
    for (int code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                      juce::KeyPress::rightKey })
        EXPECT_EQ (keys->findCommandForKeyPress (juce::KeyPress (code)), 0) << code;
    EXPECT_EQ (keys->findCommandForKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)),
               21);

    // Without a designer there is no next target.
    MainComponentTestAccess::dropPages (*mc);
    EXPECT_EQ (mc->getNextCommandTarget(), nullptr);
}

TEST_F (MainComponentDesignerCommandsTest, CtrlZThroughTheWindowsKeyMappingsUndoesADesignerEdit)
{
    juce::Component window;
    window.setBounds (0, 0, 1500, 900);
    mc->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*mc);
    window.addToDesktop (0);
    window.setVisible (true);
    mc->setPage (MainComponent::guiDesignerPage);
    TestSupport::pumpUntil ([&] { return mc->getGUIDesigner() != nullptr; });

    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    auto gui = designer->getGuiTree();
    designer->addKnob (100, 50, {}, {});
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    gui.setProperty (IDs::selectedComp, knob[IDs::compIndex], nullptr);
    KUndoManager::getInstance()->clearUndoHistory();

    // The designer's own nudge, through its command target.
    ASSERT_TRUE (designer->invoke (juce::ApplicationCommandTarget::InvocationInfo (29), false));
    ASSERT_EQ ((int) knob[IDs::y], 49);

    // The keys go to the focused designer first, which leaves them to the main component's key
    // mappings; when another window took the focus they reach the main component directly.
    designer->grabKeyboardFocus();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto ctrl = juce::ModifierKeys::commandModifier;

    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_EQ ((int) knob[IDs::y], 50);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ ((int) knob[IDs::y], 49);

    // The designer's zoom key is taken by the designer itself when it has the focus, and by the
    // main component's Zoom to Fit otherwise: either fits the design.
    designer->setZoom (2.0f);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('0', ctrl, 0)));
    const auto area = designer->getCanvasArea();
    EXPECT_NEAR (designer->getZoom(), juce::jmin (area.getWidth() / 1000.0f, area.getHeight() / 600.0f),
                 1.0e-5f);

    window.removeChildComponent (mc.get());
}
