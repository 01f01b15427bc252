/*
 * Drives the FX editor page with mouse clicks and drags on a real MainComponent in a 1500 by 900
 * window. The fixture closes the audio device and hands the audio host a fake one, so sound
 * advances a block at a time when a test calls renderBlock(). The tests click through the
 * navigation and the asset panel, then check the result in the engine output, the designer's tree
 * or the project state. Effects that arrive later are polled with pumpUntil, and a predicate that
 * waits for sound has to render blocks itself.
 */
#include "App/MainComponent.h"
#include "Canvas/GUIView.h"
#include "Engine/EngineFixtures.h"
#include "FXEditor/DraggableComponentItem.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Engine/EngineMode.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = MainComponentTestAccess;

// A drag follows the pointer across the whole display, so it runs where no other window is.
[[maybe_unused]] const bool fxPageDragOnItsOwnDisplay = TestSupport::needsOwnDisplay (
    "FXEditorPageAsUser.AControlDraggedFromTheAssetPanelLandsOnTheDesignerCanvas");

// At this rate a block of 256 samples lasts about 5.3 ms.
constexpr double loopRate = 48000.0;
constexpr int loopBlock = 256;

/** The main component in a window, its engine on a fake device that only the test runs. */
class FXEditorPageAsUser : public ::testing::Test
{
protected:
    // The settings file and the undo history go first, so that the component cannot start from
    // what an earlier test left. The real device is closed before the host is started on the fake
    // one; otherwise its callback could pull blocks between those of the test.
    FXEditorPageAsUser()
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window = std::make_unique<DesktopMouseWindow> (*mc, 1500, 900);
        mc->getDeviceManager().closeAudioDevice();
        Access::audioHost (*mc).audioDeviceAboutToStart (&device);
    }

    // The window goes before the component it shows. The history and the file are cleared last, so
    // that anything the component's destruction adds to them is removed too.
    ~FXEditorPageAsUser() override
    {
        window = nullptr;
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    void click (juce::Component& on) { window->click (on, on.getLocalBounds().getCentre()); }

    // Looks the button up through getPageForButton(), because a button's index need not be its
    // page number. A failed ASSERT_EQ ends this helper alone, and the calling test carries on.
    void openFXEditorPage()
    {
        auto& navigation = *Access::navigation (*mc);
        for (int i = 0; i < navigation.getPageButtons().size(); ++i)
            if (AppNavigation::getPageForButton (i) == (int) AppNavigation::fxEditor)
                click (*navigation.getPageButtons()[i]);

        ASSERT_EQ (mc->getCurrentPage(), (int) MainComponent::fxEditorPage);
    }

    /** The loudest sample of one device block. */
    float renderBlock()
    {
        // The block is cleared before the callback, so that samples the host leaves unwritten
        // count as silence instead of random memory. The result is the absolute peak over both
        // channels.
        juce::AudioBuffer<float> output (2, loopBlock);
        output.clear();
        Access::audioHost (*mc).audioDeviceIOCallbackWithContext (
            nullptr, 0, output.getArrayOfWritePointers(), 2, loopBlock, {});
        return output.getMagnitude (0, loopBlock);
    }

    /** The loudest of many blocks: longer than the loop, so every part of it is heard. */
    float loudnessOverBlocks (int blocks = 200)
    {
        // The default of 200 blocks is 51200 samples, a little over a second. A loop of 4800
        // samples passes more than ten times in that span, so the peak does not depend on where in
        // the loop the measurement starts.
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
            loudest = juce::jmax (loudest, renderBlock());
        return loudest;
    }

    // The dialogs and the device are declared before the component that is given them, so they are
    // destroyed after it.
    FakeAppDialogs dialogs;
    FakeAudioDevice device{ loopRate, loopBlock };
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<DesktopMouseWindow> window;
};
} // namespace

TEST_F (FXEditorPageAsUser, ShowOpensTheAssetPanelWhoseLoopPlaysThroughTheEffectsUntilStop)
{
    openFXEditorPage();
    auto* panel = mc->getFXAssetPanel();
    ASSERT_NE (panel, nullptr);
    // The page opens with the left panel collapsed.
    EXPECT_FALSE (panel->isShowing());

    auto& show = Access::showAssetBrowserButton (*mc);
    ASSERT_TRUE (show.isShowing());
    click (show);
    ASSERT_TRUE (panel->isShowing());
    EXPECT_GT (panel->getWidth(), 0);
    EXPECT_EQ (panel->getX(), 0);

    auto& bar = panel->loopPreviewBar;
    auto& engine = *mc->getAudioModuleManager();

    // Play and Stop before any drop change nothing.
    click (bar.playButton);
    click (bar.stopButton);
    EXPECT_FALSE (mc->getSamplePreview().isPlaying());
    EXPECT_EQ (renderBlock(), 0.0f);

    const auto folder = TestSupport::freshFolder ("fx-loop-as-user");
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ folder.getFullPathName() }));
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ folder.getChildFile ("notes.txt").getFullPathName() }));

    // The upper-case extension checks that a drop is accepted whatever the case. At 48000 Hz a 480
    // Hz sine has a period of 100 samples, so 4800 samples hold 48 whole cycles and the loop
    // repeats without a jump.
    const auto loop = EngineFixtures::writeSineWav (folder.getChildFile ("Loop.WAV"), 480.0, loopRate, 4800);
    const auto missing = folder.getChildFile ("gone.wav");
    // The missing file comes first, so the drop has to pass over it and take the second entry,
    // which the label's text then confirms.
    const juce::StringArray dropped{ missing.getFullPathName(), loop.getFullPathName() };
    ASSERT_TRUE (bar.isInterestedInFileDrag (dropped));
    bar.filesDropped (dropped, 10, 10);

    EXPECT_EQ (bar.statusLabel.getText(), "Loop.WAV");
    EXPECT_EQ (engine.engineMode.load(), (int) EngineMode::effects);
    EXPECT_TRUE (mc->getSamplePreview().isPlaying());
    // Each try renders one more block. Without that the engine would stand still, since no device
    // thread runs here, and the wait would time out.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return renderBlock() > 0.05f; }))
        << "the dropped loop never reached the output";

    // REVERB's Mix in the dock reaches the loop.
    auto& dockPanel = mc->getRightDockPanel()->getFXEditorPanel();
    auto* mixRow = findSectionRow (dockPanel.getPropertyPanel(), "REVERB", "Mix");
    ASSERT_NE (mixRow, nullptr);
    auto* mix = findChildOfType<juce::Slider> (*mixRow);
    ASSERT_NE (mix, nullptr);

    // Sent synchronously, so that the slider's listeners have run before the next line measures.
    mix->setValue (0.0, juce::sendNotificationSync);
    const auto dry = loudnessOverBlocks();
    mix->setValue (100.0, juce::sendNotificationSync);
    // The peak may rise or fall with the mix, so the difference is taken either way and measured
    // against the dry level: with dry at 0.5 it must go above 0.55 or below 0.45.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return std::abs (loudnessOverBlocks() - dry) > 0.1f * dry; }))
        << "a full reverb mix left the loop as it was (" << dry << ")";

    click (bar.stopButton);
    EXPECT_FALSE (mc->getSamplePreview().isPlaying());
    // The preview reports stopped at once, but the effects may still ring with the mix at 100. The
    // wait ends when 20 blocks in a row, 5120 samples, are exactly zero.
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return loudnessOverBlocks (20) == 0.0f; }));

    // Play starts the remembered loop again.
    click (bar.playButton);
    EXPECT_TRUE (mc->getSamplePreview().isPlaying());
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return renderBlock() > 0.0f; }));
    click (bar.stopButton);
}

TEST_F (FXEditorPageAsUser, AControlDraggedFromTheAssetPanelLandsOnTheDesignerCanvas)
{
    openFXEditorPage();
    click (Access::showAssetBrowserButton (*mc));
    auto* panel = mc->getFXAssetPanel();
    ASSERT_TRUE (panel != nullptr && panel->isShowing());

    // The items are held by a more general type, so the cast is needed for the drag. It gives null
    // for an entry of another class, which the assertion below catches.
    DraggableComponentItem* flangerMix = nullptr;
    for (auto* item : panel->componentsTab.items)
        if (item->getName() == "Flanger Mix")
            flangerMix = dynamic_cast<DraggableComponentItem*> (item);
    ASSERT_NE (flangerMix, nullptr);

    // Scrolled into view, as the user would.
    panel->componentsTab.viewport.setViewPosition (0, flangerMix->getY() - 40);
    ASSERT_TRUE (flangerMix->isShowing());

    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    auto& canvas = *designer->getGUIView();
    ASSERT_TRUE (canvas.isShowing());
    // A ValueTree is a handle to a shared node, so this copy sees children added later and needs
    // no second fetch.
    auto gui = designer->getGuiTree();
    const auto before = gui.getNumChildren();

    const auto from = flangerMix->getLocalBounds().getCentre();
    // The drag takes both points in the coordinates of the dragged item, so the canvas centre is
    // converted to them.
    const auto to = flangerMix->getLocalPoint (&canvas, canvas.getLocalBounds().getCentre());
    window->drag (*flangerMix, from, to, 8);

    // The knob brings a caption along, so the test waits for more children than before instead of
    // exactly one more.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return gui.getNumChildren() > before; }))
        << "nothing landed on the canvas";
    // The knob comes linked to the entry's parameter, with its caption beside it.
    EXPECT_TRUE (gui.getChildWithProperty (IDs::linkID, "flangerMix").isValid());
}

TEST_F (FXEditorPageAsUser, ATemplateCardLoadsTheTemplateByName)
{
    openFXEditorPage();
    click (Access::showAssetBrowserButton (*mc));
    auto& panel = *mc->getFXAssetPanel();
    click (*panel.tabButtons[1]);
    ASSERT_TRUE (panel.templatesTab.isShowing());

    // With unsaved changes the load may ask first. No answer is queued in the fake dialogs, so
    // such a question would stay pending and the template would not load.
    mc->getAppParameters().projectDirty = false;

    auto* gate = panel.templatesTab.cards.getLast();
    ASSERT_NE (gate, nullptr);
    panel.templatesTab.viewport.setViewPosition (0, gate->getY());
    click (*gate);
    // The project takes the template's name with " FX" added.
    EXPECT_EQ (mc->getState()[IDs::projectName].toString(), "Gate FX");
}

TEST_F (FXEditorPageAsUser, TheAlignmentToolbarStandsAboveTheDesignerOnItsPageOnly)
{
    auto* toolbar = mc->getAlignmentToolbar();
    ASSERT_NE (toolbar, nullptr);
    EXPECT_FALSE (toolbar->isVisible());

    mc->setPage (MainComponent::guiDesignerPage);
    ASSERT_TRUE (toolbar->isShowing());
    EXPECT_EQ (toolbar->getHeight(), 36);
    EXPECT_EQ (toolbar->getBottom(), mc->getGUIDesigner()->getY());
    EXPECT_EQ (toolbar->getWidth(), mc->getGUIDesigner()->getWidth());

    // The FX editor page shows the designer as well, so the toolbar has to follow the page and not
    // the designer's visibility.
    for (const auto page : { MainComponent::fxEditorPage, MainComponent::homePageNumber })
    {
        mc->setPage (page);
        EXPECT_FALSE (toolbar->isVisible()) << page;
    }
}
