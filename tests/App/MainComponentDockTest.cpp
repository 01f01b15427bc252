#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "SynthEditor/MacroBuilderComponent.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/ParameterTables.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
using DockAccess = MainComponentTestAccess;

/** Visible with every parent up to the root (the window is not on screen in the tests). */
bool shownWithin (const juce::Component& component, const juce::Component& root)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (c == &root)
            return true;
        if (! c->isVisible())
            return false;
    }
    return false;
}

class MainComponentDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // The tab bar's first change message is delivered before a test starts: a message posted
        // after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    void TearDown() override
    {
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    RightDockPanel& dock() { return *mc->getRightDockPanel(); }
    InstrumentParameters& instrument()
    {
        return mc->getAudioModuleManager()->getSamplerProcessor().getInstrumentParameters();
    }
    juce::ValueTree presetTree() { return instrument().getSelectedPreset()->getState(); }
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }

    /** Opens the page and lets the dock's tab change arrive. */
    void open (int page)
    {
        mc->setPage (page);

        // The tab change is a posted message; one posted after it marks its delivery.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

//==============================================================================
TEST_F (MainComponentDock, EachEditorPageShowsTheDockAtTheRightWithItsTab)
{
    struct Case
    {
        int page;
        bool shown;
        int tab; // the tab selected before opening the page
        int expectedTab;
    };

    const Case cases[] = {
        { 3, true, 0, RightDockPanel::fxEditorTab },
        { 4, true, 1, RightDockPanel::synthEditorTab },
        { 2, true, 4, RightDockPanel::sampleEditorTab },
        // The designer page keeps the Layers tab and its own; any other tab gives way to its own.
        { 1, true, 0, RightDockPanel::layersTab },
        { 1, true, 1, RightDockPanel::uiEditorTab },
        { 1, true, 3, RightDockPanel::uiEditorTab },
        { 1, true, 4, RightDockPanel::uiEditorTab },
        { 0, false, 3, 3 },
        { 5, false, 3, 3 },
        { 6, false, 3, 3 },
        { 7, false, 3, 3 },
        { 8, false, 3, 3 },
    };

    std::vector<int> tabChanges;
    dock().onTabChanged = [&tabChanges] (int index) { tabChanges.push_back (index); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("page " + std::to_string (c.page) + " from tab " + std::to_string (c.tab));
        open (MainComponent::homePageNumber);
        dock().showTab (c.tab, false);
        tabChanges.clear();

        open (c.page);
        EXPECT_EQ (dock().isVisible(), c.shown);
        EXPECT_EQ (dock().getCurrentTab(), c.expectedTab);

        if (c.shown)
        {
            // 460 wide at the right edge, below the bars; the page title ends where it starts.
            EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (1040, 118, 460, 782));
            EXPECT_EQ (DockAccess::pageTitle (*mc).getRight(), 1040);
            // The selection is told like the user's.
            EXPECT_EQ (tabChanges,
                       c.expectedTab == c.tab ? std::vector<int>() : std::vector<int> ({ c.expectedTab }));
        }
    }
}

TEST_F (MainComponentDock, TheFXAndSynthPagesHandTheDockTheSelectedPreset)
{
    dock().setFXState ({});
    dock().setSynthState ({});

    open (MainComponent::fxEditorPage);
    EXPECT_EQ (dock().getFXEditorPanel().getFXState(), presetTree());
    EXPECT_FALSE (dock().getSynthState().isValid());

    // On screen: the FX page's panel over the dock's page colour, the tab bar above it.
    // The panel's own colour shows between its "Expand All" and "Collapse All" buttons.
    const auto image = mc->createComponentSnapshot (mc->getLocalBounds(), true, 1.0f);
    const auto gap = mc->getLocalPoint (&dock().getFXEditorPanel(), juce::Point<int> (107, 14));
    EXPECT_GT (gap.x, 1040);
    EXPECT_EQ (image.getPixelAt (gap.x, gap.y).getARGB(), 0xff1a1a1au);
    EXPECT_NE (image.getPixelAt (1250, 130).getARGB(), 0xff1a1a1au);

    open (MainComponent::synthEditorPage);
    EXPECT_EQ (dock().getSynthState(), presetTree());
    EXPECT_EQ (dock().getSynthEditorPanel().getSynthState(), presetTree());
    EXPECT_TRUE (dock().getSynthEnabledToggle().isEnabled());
}

TEST_F (MainComponentDock, ASelectedPresetReachesBothParameterPagesOfTheDock)
{
    instrument().addPreset ("Second");
    ASSERT_EQ (instrument().getNumPresets(), 2);
    open (MainComponent::guiDesignerPage);

    for (int index : { 1, 0, 1 })
    {
        SCOPED_TRACE (index);
        instrument().setSelectedPresetIndex (index);
        auto selected = instrument().getPresets()[(size_t) index]->getState();
        EXPECT_EQ (dock().getSynthState(), selected);
        EXPECT_EQ (dock().getFXEditorPanel().getFXState(), selected);

        // The "Synth Enabled" toggle follows the preset now selected.
        selected.setProperty (IDs::synthEnabled, 1.0, nullptr);
        EXPECT_TRUE (dock().getSynthEnabledToggle().getToggleState());
        selected.setProperty (IDs::synthEnabled, 0.0, nullptr);
        EXPECT_FALSE (dock().getSynthEnabledToggle().getToggleState());
    }
}

TEST_F (MainComponentDock, TheDesignerPageGivesTheDockItsPresetBarAndInspector)
{
    auto& designer = *mc->getGUIDesigner();
    dock().showTab (RightDockPanel::synthEditorTab, false);
    open (MainComponent::guiDesignerPage);

    EXPECT_EQ (dock().getPanelMode(), 2);
    EXPECT_FALSE (designer.sidePanelShown);

    auto& column = dock().getDesignerColumn();
    EXPECT_EQ (column.getTop(), &designer.getPresetManager());
    EXPECT_EQ (column.getFill(), &designer.getPropertyInspector());
    EXPECT_EQ (column.getSecond(), nullptr);
    EXPECT_EQ (column.getBottom(), nullptr);
    EXPECT_EQ (column.getParentComponent(), &dock().getPage (RightDockPanel::uiEditorTab));
    EXPECT_TRUE (column.isVisible());
    EXPECT_TRUE (shownWithin (column, *mc));

    const auto page = dock().getPage (RightDockPanel::uiEditorTab).getLocalBounds();
    EXPECT_EQ (designer.getPresetManager().getBounds(), page.withHeight (75));
    EXPECT_EQ (designer.getPropertyInspector().getBounds(), page.withTrimmedTop (75));
    EXPECT_TRUE (shownWithin (designer.getPropertyInspector(), *mc));
    // The workspace's own column stays hidden: the canvas has the whole page.
    EXPECT_FALSE (designer.getPreviewButton().isVisible());
    EXPECT_EQ (designer.getCanvasArea(), designer.getLocalBounds());

    // On the other editor pages the column stays on its tab, out of sight.
    open (MainComponent::synthEditorPage);
    EXPECT_EQ (column.getFill(), &designer.getPropertyInspector());
    EXPECT_FALSE (shownWithin (designer.getPropertyInspector(), *mc));

    // A reload takes them back before their designer goes; the new designer's go to the new dock.
    mc->reloadSampler();
    open (MainComponent::guiDesignerPage);
    EXPECT_EQ (mc->getRightDockPanel()->getDesignerColumn().getFill(),
               &mc->getGUIDesigner()->getPropertyInspector());
}

TEST_F (MainComponentDock, HidingTheDockFreesItsColumnAndItsOwnCollapseLeaves28Pixels)
{
    open (MainComponent::synthEditorPage);
    ASSERT_TRUE (dock().isVisible());

    // Its Hide button hides it through the main component; "Props" brings it back.
    dock().getHideButton().triggerClick();
    TestSupport::pumpUntil (
        [&]
        {
            return ! dock().isVisible() && ! dock().isCollapsed() &&
                   DockAccess::showPropertiesButton (*mc).isVisible() &&
                   DockAccess::pageTitle (*mc).getRight() == 1500;
        });
    EXPECT_FALSE (dock().isVisible());
    EXPECT_FALSE (dock().isCollapsed());
    EXPECT_TRUE (DockAccess::showPropertiesButton (*mc).isVisible());
    EXPECT_EQ (DockAccess::pageTitle (*mc).getRight(), 1500);

    // A hidden dock stays hidden on every editor page and is not handed anything.
    dock().setSynthState ({});
    open (MainComponent::synthEditorPage);
    EXPECT_FALSE (dock().isVisible());
    EXPECT_FALSE (dock().getSynthState().isValid());

    DockAccess::showPropertiesButton (*mc).triggerClick();
    TestSupport::pumpUntil (
        [&]
        { return dock().isVisible() && dock().getBounds() == juce::Rectangle<int> (1040, 118, 460, 782); });
    EXPECT_TRUE (dock().isVisible());
    EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (1040, 118, 460, 782));

    // Left to itself the dock collapses to its button column, and the window makes room.
    dock().onToggleVisibility = nullptr;
    dock().getHideButton().triggerClick();
    TestSupport::pumpUntil (
        [&]
        {
            return dock().isCollapsed() && dock().isVisible() &&
                   dock().getBounds() == juce::Rectangle<int> (1472, 118, 28, 782) &&
                   DockAccess::pageTitle (*mc).getRight() == 1472;
        });
    EXPECT_TRUE (dock().isCollapsed());
    EXPECT_TRUE (dock().isVisible());
    EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (1472, 118, 28, 782));
    EXPECT_EQ (DockAccess::pageTitle (*mc).getRight(), 1472);

    dock().getHideButton().triggerClick();
    TestSupport::pumpUntil ([&] { return dock().getBounds() == juce::Rectangle<int> (1040, 118, 460, 782); });
    EXPECT_EQ (dock().getBounds(), juce::Rectangle<int> (1040, 118, 460, 782));
}

TEST_F (MainComponentDock, TheLayersPageShowsTheLayerManagerMadeWithEachDesigner)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto* manager = mc->getLayerManager();
        ASSERT_NE (manager, nullptr);
        EXPECT_EQ (dock().getLayerManager(), manager);
        EXPECT_EQ (manager->getParentComponent(), &dock().getPage (RightDockPanel::layersTab));

        open (MainComponent::guiDesignerPage);
        dock().showTab (RightDockPanel::layersTab, true);
        TestSupport::pumpUntil (
            [&]
            {
                return shownWithin (*manager, *mc) &&
                       manager->getBounds() == dock().getPage (RightDockPanel::layersTab).getLocalBounds();
            });
        EXPECT_TRUE (shownWithin (*manager, *mc));
        EXPECT_EQ (manager->getBounds(), dock().getPage (RightDockPanel::layersTab).getLocalBounds());

        // The reload deletes it with its designer; the new dock holds the new one.
        const juce::Component::SafePointer<juce::Component> former (manager);
        mc->reloadSampler();
        EXPECT_EQ (former.getComponent(), nullptr);
        EXPECT_NE (mc->getLayerManager(), nullptr);
    }

    // The new dock has the engine and the new synth editor's second layer browser too.
    EXPECT_EQ (dock().getAudioModuleManager(), mc->getAudioModuleManager());
    EXPECT_EQ (dock().getLayerBrowser(), &mc->getSynthEditor()->getDockLayerBrowser());
    EXPECT_EQ (dock().getSynthEditorPanel().getAudioModuleManager(), mc->getAudioModuleManager());
}

//==============================================================================
TEST_F (MainComponentDock, AConnectModeLinkStillDrivesItsModuleAfterSaveAndReopen)
{
    auto& synth = *mc->getSynthEditor();
    synth.addModuleNode (0, "OSC");
    const auto moduleID = presetTree().getChild (0).getChildWithName (IDs::OSC)[IDs::moduleId].toString();
    ASSERT_TRUE (moduleID.startsWith ("OSC_layer_"));

    canvas().addKnob (100, 100);
    auto knob = mc->getState().getChildWithName (IDs::GUI).getChildWithName (IDs::KNOB);
    ASSERT_TRUE (knob.isValid());
    const int index = knob[IDs::compIndex];
    ASSERT_GT (index, 0);

    // Armed from the navigation bar on the Synth Editor page, the selected knob waits for a pick
    // in the dock's layer browser.
    open (MainComponent::synthEditorPage);
    auto& connectButton = DockAccess::navigation (*mc)->getConnectButton();
    connectButton.triggerClick();
    TestSupport::pumpUntil (
        [&]
        {
            return dock().isConnectArmed() && dock().getConnectTarget() == RightDockPanel::synthEditor &&
                   synth.getDockLayerBrowser().connectMode;
        });
    ASSERT_TRUE (dock().isConnectArmed());
    EXPECT_EQ (dock().getConnectTarget(), RightDockPanel::synthEditor);
    EXPECT_TRUE (synth.getDockLayerBrowser().connectMode);

    canvas().onComponentSelected ({}, index);
    const auto guiID = "gui_comp_" + juce::String (index);
    EXPECT_EQ (synth.getDockLayerBrowser().connectTargetId, guiID);
    synth.getDockLayerBrowser().onParameterSelected ("synthDetune", "layer_0", moduleID);

    const auto link = knob[IDs::linkID].toString();
    EXPECT_EQ (link, "layer_0_" + moduleID + "_synthDetune|" + guiID);
    EXPECT_FALSE (dock().isConnectArmed());
    EXPECT_FALSE (connectButton.getToggleState());

    const auto file = TestSupport::freshFolder ("dock-tests/link").getChildFile ("Linked.kvrno");
    dialogs.queuedFiles.push_back (file);
    mc->saveProject();
    ASSERT_TRUE (file.existsAsFile());

    const juce::Component::SafePointer<juce::Component> formerSynth (&synth);
    dialogs.queuedFiles.push_back (file);
    mc->loadProject();
    mc->timerCallback();
    ASSERT_EQ (formerSynth.getComponent(), nullptr);

    // The reopened project's knob keeps its link, and moving it sets the module's detune.
    knob = mc->getState().getChildWithName (IDs::GUI).getChildWithName (IDs::KNOB);
    ASSERT_EQ (knob[IDs::linkID].toString(), link);
    EXPECT_TRUE (mc->getSynthEditor()->getConnectionManager().readParameterConnection (link).active);

    auto osc = presetTree().getChild (0).getChildWithName (IDs::OSC);
    ASSERT_EQ (osc[IDs::moduleId].toString(), moduleID);
    const auto expected = denormaliseParameterValue ("synthDetune", 0.75f);
    ASSERT_NE ((double) osc[IDs::synthDetune], (double) expected);

    // The module takes the value, not the preset's own detune.
    const auto presetDetune = presetTree()[IDs::synthDetune];
    canvas().onKnobValueChanged (link, 0.75f);
    EXPECT_DOUBLE_EQ ((double) osc[IDs::synthDetune], (double) expected);
    EXPECT_EQ (presetTree()[IDs::synthDetune], presetDetune);
}

TEST_F (MainComponentDock, AKnobsAutomateMovementOpensTheMacroBuilder)
{
    canvas().addKnob (100, 100);
    ASSERT_EQ (canvas().getDesigns().knobs.size(), 1);
    auto knob = mc->getState().getChildWithName (IDs::GUI).getChildWithName (IDs::KNOB);

    canvas().getDesigns().knobs[0]->handleMenuResult (DesignWrapper::automateResult);

    juce::DialogWindow* window = nullptr;
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (w->getName() == "Automate Knob Movement")
                window = w;

    ASSERT_NE (window, nullptr);
    auto* builder = dynamic_cast<MacroBuilderComponent*> (window->getContentComponent());
    ASSERT_NE (builder, nullptr);
    EXPECT_EQ (builder->getControlNode(), knob);
    EXPECT_TRUE ((bool) knob[IDs::macroAutomationEnabled]);

    const juce::Component::SafePointer<juce::Component> safeBuilder (builder);
    builder->getButton (6).triggerClick();
    TestSupport::pumpUntil ([&] { return safeBuilder.getComponent() == nullptr; });
    EXPECT_EQ (safeBuilder.getComponent(), nullptr);
}
