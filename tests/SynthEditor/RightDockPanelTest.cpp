/*
 * Drives a RightDockPanel with no window around it and checks its toggles, pages, tabs and
 * modulation matrix. A fixture gives each test a new dock of fixed size, a small preset tree and a
 * record of the connect mode reports. Button clicks and some updates travel through the message
 * queue, so the tests pump messages before they look at the result. The undo history is shared by
 * the whole process, which is why the fixture empties it on both sides of a test.
 */
#include "SynthEditor/RightDockPanel.h"

#include "SynthPanelTestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
// Builds a single left-button event in the component's own coordinates. The given position also
// serves as the mouse-down position, so each event reports a drag distance of zero; a view under
// test has to remember where the drag began from its own mouseDown.
juce::MouseEvent rightDockMouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, position, now, 1, false);
}

/** A click as the button's own message delivers it. */
void rightDockClick (juce::Button& button)
{
    // triggerClick only posts the click, so nothing has changed yet when it returns.
    button.triggerClick();

    // A message posted after the click marks its delivery.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // The lambda holds its own share of the flag, so it can still write to it if it runs after
    // this function has returned.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    TestSupport::pumpUntil ([delivered] { return delivered->load(); });
}

class RightDockPanelTest : public ::testing::Test
{
protected:
    RightDockPanelTest()
    {
        // Removes section state left on disk by an earlier run.
        SynthEditorPanel::getSectionStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        // The tree has the shape PRESET > LAYER > OSC, which the oscillator test walks through
        // getChild (0). It is built with a null undo manager, so the history stays empty.
        juce::ValueTree layer (IDs::LAYER);
        layer.appendChild (juce::ValueTree (IDs::OSC), nullptr);
        preset.appendChild (layer, nullptr);
        // The layout numbers in the tests depend on this size: the 400 pixel tabs and the hide
        // button at x 404 both follow from the width of 460.
        dock.setSize (460, 800);
        dock.onConnectModeChanged = [this] (bool armed, RightDockPanel::ConnectMode target) {
            calls.push_back ({ armed, target });
        };
    }

    ~RightDockPanelTest() override { KUndoManager::getInstance()->clearUndoHistory(); }

    juce::ValueTree preset{ IDs::PRESET };
    RightDockPanel dock;
    std::vector<std::pair<bool, RightDockPanel::ConnectMode>> calls;
};
} // namespace

// Follows the number of reports through the test: arming makes it 1, switching the target leaves
// it at 1, disarming makes it 2, a repeated disarm leaves it at 2, and a further on and off pair
// makes it 4.
TEST_F (RightDockPanelTest, ConnectTogglesMoveTheTargetAndReportOnlyArmingChanges)
{
    auto& fx = dock.getFXConnectToggle();
    auto& synth = dock.getSynthConnectToggle();

    rightDockClick (synth);
    // Has to stop the test on failure, because back() on an empty vector is undefined.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls.back(), std::make_pair (true, RightDockPanel::synthEditor));
    EXPECT_TRUE (synth.getToggleState());

    // Switching the target while armed moves the lit toggle and tells nobody.
    rightDockClick (fx);
    EXPECT_EQ (calls.size(), 1u);
    EXPECT_EQ (dock.getConnectTarget(), RightDockPanel::fxEditor);
    EXPECT_TRUE (fx.getToggleState());
    EXPECT_FALSE (synth.getToggleState());
    EXPECT_TRUE (dock.isConnectArmed());

    // A click on the toggle that is already lit disarms, and the report names the target that was
    // current at that moment.
    rightDockClick (fx);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls.back(), std::make_pair (false, RightDockPanel::fxEditor));
    EXPECT_FALSE (fx.getToggleState());

    // Connect mode is already off, so asking for it again must not report a second time.
    dock.setConnectMode (false);
    EXPECT_EQ (calls.size(), 2u);

    // The themed toggles show their state: a lit one paints its highlight.
    const auto paintOf = [] (juce::Component& c)
    {
        // Renders at scale 1 and collects each pixel's ARGB value in a memory block, so that two
        // paintings can be compared by content with a plain equality.
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        juce::MemoryOutputStream pixels;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels.writeInt ((int) image.getPixelAt (x, y).getARGB());
        return pixels.getMemoryBlock();
    };
    // A toggle without an area would paint no pixels, and the comparisons below would say nothing
    // about its look.
    ASSERT_FALSE (fx.getBounds().isEmpty());
    const auto unlit = paintOf (fx);
    rightDockClick (fx);
    EXPECT_TRUE (fx.getToggleState());
    EXPECT_NE (paintOf (fx), unlit);
    rightDockClick (fx);
    EXPECT_EQ (paintOf (fx), unlit);
    ASSERT_EQ (calls.size(), 4u);

    // The sample editor's connect mode lights no toggle.
    dock.setConnectTargetEditor (RightDockPanel::sampleEditor);
    dock.setConnectMode (true);
    EXPECT_EQ (calls.back(), std::make_pair (true, RightDockPanel::sampleEditor));
    EXPECT_FALSE (fx.getToggleState() || synth.getToggleState());
}

// The toggle mirrors synthEnabled of the preset it was given. A click writes that property and the
// one on the layer's OSC child, and also turns on the arpeggiator when the preset has steps.
TEST_F (RightDockPanelTest, SynthEnabledToggleFollowsItsPresetAndSwitchesTheOscillators)
{
    auto& toggle = dock.getSynthEnabledToggle();
    // Before a preset is set the toggle is disabled, and the click below must leave it unlit.
    EXPECT_FALSE (toggle.isEnabled());
    EXPECT_FALSE (toggle.getToggleState());
    rightDockClick (toggle);
    EXPECT_FALSE (toggle.getToggleState());

    dock.setSynthState (preset);
    EXPECT_TRUE (toggle.isEnabled());
    EXPECT_FALSE (toggle.getToggleState());

    // A change on another tree does not reach it; one on its own preset does.
    juce::ValueTree other (IDs::PRESET);
    other.setProperty (IDs::synthEnabled, 1.0, nullptr);
    EXPECT_FALSE (toggle.getToggleState());
    // A value of 0.8 lights the toggle although clicks write 1.0 or 0.0, so the state must not be
    // tested by equality with 1.0.
    preset.setProperty (IDs::synthEnabled, 0.8, nullptr);
    EXPECT_TRUE (toggle.getToggleState());
    // Back to off, so that the next click switches on.
    preset.setProperty (IDs::synthEnabled, 0.0, nullptr);

    // Empty steps: the arpeggiator stays as it is.
    rightDockClick (toggle);
    EXPECT_DOUBLE_EQ ((double) preset[IDs::synthEnabled], 1.0);
    EXPECT_FALSE (preset.hasProperty (IDs::arpEnabled));
    EXPECT_TRUE ((bool) preset.getChild (0).getChildWithName (IDs::OSC)[IDs::synthEnabled]);

    rightDockClick (toggle);
    EXPECT_DOUBLE_EQ ((double) preset[IDs::synthEnabled], 0.0);
    EXPECT_FALSE ((bool) preset.getChild (0).getChildWithName (IDs::OSC)[IDs::synthEnabled]);

    // With steps present, the same click that enables the synth must also set arpEnabled.
    preset.setProperty (IDs::arpPitch_steps, "0,7", nullptr);
    rightDockClick (toggle);
    EXPECT_DOUBLE_EQ ((double) preset[IDs::arpEnabled], 1.0);

    // One step, undone as one.
    KUndoManager::getInstance()->undo();
    // The undo takes back both writes of the click. arpEnabled did not exist before it, so it
    // disappears again instead of becoming 0. The steps were set without an undo manager and are
    // not part of the undone step.
    EXPECT_DOUBLE_EQ ((double) preset[IDs::synthEnabled], 0.0);
    EXPECT_FALSE (preset.hasProperty (IDs::arpEnabled));
    EXPECT_FALSE (toggle.getToggleState());

    // An invalid tree detaches the preset and disables the toggle again.
    dock.setSynthState ({});
    EXPECT_FALSE (toggle.isEnabled());
}

TEST_F (RightDockPanelTest, SamplePageShowsTheHintUntilComponentsArrive)
{
    // Both components belong to the test; the dock only places them on its page.
    juce::Component bar, menu;
    dock.setSamplePageComponents (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_FALSE (dock.getSampleColumn().isVisible());
    EXPECT_TRUE (dock.getSampleHint().isVisible());
    EXPECT_EQ (dock.getSampleHint().getText(), "SELECT A SAMPLE TO EDIT PROPERTIES");

    // The bar comes with a height of 40 and takes the top of the column. The menu comes without
    // one and fills the rest, from y 40 down to the column's bottom.
    dock.setSamplePageComponents (&bar, 40, nullptr, 0, &menu, nullptr, 0);
    EXPECT_TRUE (dock.getSampleColumn().isVisible());
    EXPECT_FALSE (dock.getSampleHint().isVisible());
    EXPECT_EQ (bar.getParentComponent(), &dock.getSampleColumn());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, dock.getSampleColumn().getWidth(), 40));
    EXPECT_EQ (menu.getY(), 40);
    EXPECT_EQ (menu.getBottom(), dock.getSampleColumn().getHeight());

    // Passing only nulls takes the earlier components off the page and brings the hint back.
    dock.setSamplePageComponents (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    EXPECT_EQ (bar.getParentComponent(), nullptr);
    EXPECT_TRUE (dock.getSampleHint().isVisible());
}

TEST_F (RightDockPanelTest, ASelectedControlShowsItsLinkAndMacroRowsOnBothPages)
{
    juce::ValueTree knob ("KNOB");
    knob.setProperty (IDs::linkID, "filterCutoff", nullptr);
    // Measured before anything is selected, as the reference for the space the selected control
    // panel takes and gives back.
    const auto freeHeight = dock.getFXEditorPanel().getHeight();

    dock.setSelectedComponent (knob);

    for (auto* panel : { &dock.getFXSelectedControlPanel(), &dock.getSynthSelectedControlPanel() })
    {
        EXPECT_TRUE (panel->isVisible());
        // The section title begins with the type of the selected tree, here KNOB.
        EXPECT_EQ (panel->getSectionNames(), juce::StringArray ("KNOB Control"));
        EXPECT_NE (findPropertyRow (*panel, "Control Link"), nullptr);
        EXPECT_NE (findPropertyRow (*panel, "Macro Targets"), nullptr);
    }
    // The selected control panel costs the FX editor exactly 128 pixels of height while it is
    // shown.
    EXPECT_EQ (dock.getFXEditorPanel().getHeight(), freeHeight - 128);

    dock.clearSelectedComponent();
    EXPECT_FALSE (dock.getFXSelectedControlPanel().isVisible());
    EXPECT_FALSE (dock.getSynthSelectedControlPanel().isVisible());
    EXPECT_EQ (dock.getFXEditorPanel().getHeight(), freeHeight);
}

// The button is labelled with the view it leads to: "All Params" while the browser shows, "Layers"
// while the parameters show.
TEST_F (RightDockPanelTest, TheSynthPageSwitchesBetweenLayerBrowserAndAllParameters)
{
    juce::Component browser;
    dock.setLayerBrowser (&browser);
    EXPECT_EQ (browser.getParentComponent(), &dock.getPage (RightDockPanel::synthEditorTab));
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (dock.getSynthEditorPanel().isVisible());
    EXPECT_EQ (dock.getAllParametersButton().getButtonText(), "All Params");

    rightDockClick (dock.getAllParametersButton());
    EXPECT_TRUE (dock.getSynthEditorPanel().isVisible());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (dock.getAllParametersButton().getButtonText(), "Layers");
    EXPECT_EQ (dock.getSynthEditorPanel().getY(), 34);

    // Returns to the browser first, so that removing it has to bring the parameter panel back
    // without a click.
    rightDockClick (dock.getAllParametersButton());
    dock.setLayerBrowser (nullptr);
    EXPECT_EQ (browser.getParentComponent(), nullptr);
    EXPECT_TRUE (dock.getSynthEditorPanel().isVisible());
}

TEST_F (RightDockPanelTest, TabsHideButtonAndDesignerColumn)
{
    ASSERT_EQ (dock.getTabs().getNumTabs(), 5);
    EXPECT_EQ (dock.getTabs().getTabNames(),
               juce::StringArray ({ "Layers", "UI Editor", "Sample Editor", "FX Editor", "Synth Editor" }));
    // The dock's 460 pixels leave 60 beside the tabs: the 52 pixel button with a gap of 4 on
    // either side.
    EXPECT_EQ (dock.getTabs().getWidth(), 400);
    EXPECT_EQ (dock.getHideButton().getBounds(), juce::Rectangle<int> (404, 4, 52, 20));

    std::vector<int> changes;
    dock.onTabChanged = [&] (int index) { changes.push_back (index); };

    juce::Component inspector;
    dock.setDesignerPageComponents (nullptr, 0, nullptr, 0, &inspector, nullptr, 0);
    // In this mode the designer column has no parent until the UI editor tab is shown.
    dock.setPanelMode (2);
    EXPECT_EQ (dock.getDesignerColumn().getParentComponent(), nullptr);

    // Passing false asks for a silent switch. Pumping afterwards gives a late report the chance to
    // arrive, without which the empty list would prove little.
    dock.showTab (RightDockPanel::synthEditorTab, false);
    TestSupport::pumpMessages (30);
    EXPECT_TRUE (changes.empty());

    dock.showTab (RightDockPanel::uiEditorTab, true);
    // Waits for both effects, the report and the column's move to the page; the same conditions
    // are then checked one by one so that a failure shows which is missing.
    TestSupport::pumpUntil (
        [&]
        {
            return changes == std::vector<int> ({ RightDockPanel::uiEditorTab }) &&
                   dock.getDesignerColumn().getParentComponent() ==
                       &dock.getPage (RightDockPanel::uiEditorTab);
        });
    EXPECT_EQ (changes, std::vector<int> ({ RightDockPanel::uiEditorTab }));
    EXPECT_EQ (dock.getDesignerColumn().getParentComponent(), &dock.getPage (RightDockPanel::uiEditorTab));
    EXPECT_TRUE (dock.getDesignerColumn().isVisible());
    // The inspector is the only component given, so it gets the whole page.
    EXPECT_EQ (inspector.getBounds(), dock.getPage (RightDockPanel::uiEditorTab).getLocalBounds());

    juce::Component manager;
    dock.setLayerManager (&manager);
    EXPECT_EQ (manager.getBounds(), dock.getPage (RightDockPanel::layersTab).getLocalBounds());

    // Without a visibility callback the dock collapses itself.
    int collapsedCalls = 0;
    dock.onCollapsedChanged = [&] { ++collapsedCalls; };
    rightDockClick (dock.getHideButton());
    EXPECT_TRUE (dock.isCollapsed());
    EXPECT_FALSE (dock.getTabs().isVisible());
    EXPECT_EQ (dock.getHideButton().getButtonText(), "Show");
    EXPECT_EQ (dock.getHideButton().getBounds(), juce::Rectangle<int> (2, 2, 24, 24));
    EXPECT_EQ (collapsedCalls, 1);

    int hideCalls = 0;
    // Once this callback is set, a click is handed to it and the dock leaves its own collapsed
    // state alone.
    dock.onToggleVisibility = [&] { ++hideCalls; };
    rightDockClick (dock.getHideButton());
    EXPECT_EQ (hideCalls, 1);
    EXPECT_TRUE (dock.isCollapsed());

    // The inspector and the manager are locals that end before the fixture's dock, so they are
    // taken out of it first.
    dock.setDesignerPageComponents (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
    dock.setLayerManager (nullptr);
    dock.getPage (RightDockPanel::layersTab).removeChildComponent (&manager);
}

TEST_F (RightDockPanelTest, AMatrixDragFromLFO1ToFilterCutoffAddsAGreenCable)
{
    auto& view = dock.getModulationMatrixComponent();
    // The matrix view is not inside the dock, so the test has to give it a size before its tiles
    // have usable bounds.
    EXPECT_EQ (view.getParentComponent(), nullptr);
    view.setSize (800, 400);

    const auto from = view.getSourceTileBounds (0).toFloat().getCentre();
    const auto to = view.getDestinationTileBounds (4).toFloat().getCentre();
    // Ties the indices 0 and 4 to their names, so a reordered list fails here and not as a
    // puzzling route below.
    ASSERT_EQ (ModulationMatrixComponent::getSourceName (0), "LFO 1");
    ASSERT_EQ (ModulationMatrixComponent::getDestinationName (4), "FLT CUT");

    // Press on the source, one move to the halfway point, release on the destination: the route is
    // made from where the drag starts and ends.
    view.mouseDown (rightDockMouseAt (view, from));
    view.mouseDrag (rightDockMouseAt (view, (from + to) * 0.5f));
    view.mouseUp (rightDockMouseAt (view, to));

    const auto& routes = dock.getModulationMatrix().routes;
    ASSERT_EQ (routes.size(), 1u);
    EXPECT_EQ (routes[0].sourceRow, 0);
    EXPECT_EQ (routes[0].sourceColumn, 0);
    EXPECT_EQ (routes[0].destination, 4);
    // A new route starts at an amount of 0.5, which the cable label later shows as "0.50".
    EXPECT_FLOAT_EQ (routes[0].amount, 0.5f);
    EXPECT_FALSE (routes[0].flag);

    // The cables follow the routes with a delay, so messages are pumped until one appears.
    TestSupport::pumpUntil ([&] { return ! view.getCables().empty(); });
    ASSERT_EQ (view.getCables().size(), 1u);
    EXPECT_EQ (view.getCables()[0].colour, 0xff008000u);
    EXPECT_EQ (ModulationMatrixComponent::getCableLabel (view.getCables()[0].amount), "0.50");
}
