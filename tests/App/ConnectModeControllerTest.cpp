/*
 * Checks how Connect mode turns a picked parameter into the link of the selected canvas control.
 * The fixture tests build a MainComponent on a blank project, put knobs into its GUI tree, select
 * one, arm the right dock for an editor and then report a pick, mostly by calling the callbacks
 * directly. The outcome is read from the knob's linkID, the dock's armed state and the
 * controller's pending index. The knob must be selected for a dock pick to find it. One test runs
 * the controller on a dock of its own, and the last two put the component in a desktop window.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
// Owns the program under test and the short cuts into it. The accessors look their object up
// through mc on each call, so they stay right after a test has called SetUp again and replaced mc.
class ConnectModeTest : public ::testing::Test
{
protected:
    // Runs once before each test, and again by hand in tests that loop over cases, so it must also
    // cope with an mc that already exists.
    void SetUp() override
    {
        // The earlier component goes first, so that the data file is deleted with no component of
        // this fixture alive and the next one is built without that file.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
    }

    void TearDown() override
    {
        // Destroying the component before deleting the file keeps anything it does with the file
        // on its way out from reaching the next test.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }
    RightDockPanel& dock() { return *mc->getRightDockPanel(); }
    SynthEditor& synth() { return *mc->getSynthEditor(); }
    ConnectModeController& connect() { return mc->getConnectModeController(); }

    /** A knob on the canvas; the canvas numbers it (compIndex) after the components before it. */
    juce::ValueTree addKnob (const juce::String& linkID = {})
    {
        // A ValueTree is a handle to shared data, so the returned knob shows what the canvas and
        // the controller write to the node later. The link is set before the node joins the GUI
        // tree, so it is already there when listeners hear of the new child.
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::linkID, linkID, nullptr);
        gui().appendChild (knob, nullptr);
        return knob;
    }

    static int indexOf (const juce::ValueTree& node) { return node[IDs::compIndex]; }

    // Selects by writing the GUI tree's property, without a mouse click and without calling
    // onComponentSelected; tests that need that callback call it themselves.
    void select (int compIndex) { gui().setProperty (IDs::selectedComp, compIndex, nullptr); }

    void arm (RightDockPanel::ConnectMode target)
    {
        // The target is set before the mode is switched on, because the change of mode is what
        // gets reported, together with the target of that moment.
        dock().setConnectTargetEditor (target);
        dock().setConnectMode (true);
    }

    // Declared before mc, which is given a reference to it: members are destroyed in reverse
    // order, so the dialogs outlive the component.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

//==============================================================================
TEST_F (ConnectModeTest, ModulePickGivesTheControlAGuiIdAndLinksItToTheNewConnection)
{
    // Takes the first number, so the knob under test gets 2 and its id becomes "gui_comp_2". A
    // link to the wrong control would then show.
    addKnob ("gain");
    auto knob = addKnob();
    const int index = indexOf (knob);
    ASSERT_EQ (canvas().findComponentNode (index), knob);
    const auto guiID = "gui_comp_" + juce::String (index);
    mc->setPage (MainComponent::synthEditorPage);
    arm (RightDockPanel::synthEditor);
    EXPECT_TRUE (synth().connectMode);
    EXPECT_TRUE (synth().getDockLayerBrowser().connectMode);

    // Selecting the control on the Synth Editor page makes it the pending one.
    canvas().onComponentSelected ({}, index);
    EXPECT_EQ (connect().getPendingConnectionIndex(), index);
    EXPECT_EQ (dock().getSelectedComponent(), knob);
    EXPECT_EQ (knob[IDs::connectionComponentID].toString(), guiID);
    // The same id has to reach the synth editor and both of its layer browsers, since a pick may
    // come from the dock's browser or the editor's own.
    for (const auto* field :
         { &synth().pendingConnectionComponentID, &synth().getLayerBrowser().connectTargetId,
           &synth().getDockLayerBrowser().connectTargetId })
        EXPECT_EQ (*field, guiID);

    // The layer browser reports the pick; "layer_1" names layer 1.
    synth().getDockLayerBrowser().onParameterSelected ("synthDetune", "layer_1", "OSC_layer_1_3");

    // The link is the layer, the module and the parameter joined by "_", then "|" and the
    // control's id: "layer_1" + "OSC_layer_1_3" + "synthDetune" gives
    // "layer_1_OSC_layer_1_3_synthDetune|gui_comp_2".
    const auto link = knob[IDs::linkID].toString();
    EXPECT_EQ (link, "layer_1_OSC_layer_1_3_synthDetune|" + guiID);
    EXPECT_EQ (link.fromLastOccurrenceOf ("|", false, false), guiID);

    // Reading the record back by the link text shows that the pick also registered the connection
    // with the manager, and did not just write a string on the knob.
    const auto record = synth().getConnectionManager().readParameterConnection (link);
    EXPECT_TRUE (record.active);
    EXPECT_EQ (record.parameterID, "synthDetune");
    EXPECT_EQ (record.moduleInstanceID, "OSC_layer_1_3");
    EXPECT_EQ (record.guiComponentID, guiID);

    // The link ends connect mode and the pending connection.
    EXPECT_FALSE (dock().isConnectArmed());
    // An index of -1 stands for no pending control; the node is then an invalid tree.
    EXPECT_EQ (connect().getPendingConnectionIndex(), -1);
    EXPECT_FALSE (connect().getPendingConnectionNode().isValid());
    EXPECT_FALSE (synth().connectMode);

    // A module pick without a pending control links nothing and ends connect mode.
    arm (RightDockPanel::synthEditor);
    // The pending control was cleared by the first link, so this pick has nothing to work on.
    // Unlike a dock pick without a control, it still disarms.
    synth().getLayerBrowser().onParameterSelected ("lfoRate", "2", "LFO_layer_2_4");
    EXPECT_FALSE (dock().isConnectArmed());
    EXPECT_EQ (knob[IDs::linkID].toString(), link);
}

TEST_F (ConnectModeTest, AControlIdAlreadyGivenIsKept)
{
    auto knob = addKnob();
    knob.setProperty (IDs::connectionComponentID, "mine", nullptr);
    // The index 9 is only a fallback for a control without an id, so "mine" comes back unchanged.
    EXPECT_EQ (ConnectModeController::ensureConnectionComponentID (knob, 9), "mine");

    // This node never joined a canvas and has no compIndex, so the number in the new id can only
    // come from the argument.
    juce::ValueTree unnumbered (IDs::KNOB);
    EXPECT_EQ (ConnectModeController::ensureConnectionComponentID (unnumbered, 9), "gui_comp_9");
    // An invalid tree cannot hold a property, and the answer is an empty id, not one made from the
    // 9.
    EXPECT_EQ (ConnectModeController::ensureConnectionComponentID ({}, 9), "");
}

// Arming offers the FX editor the control's own id in place of a module link, and leaves the
// control's link as it is: only a picked parameter links.
TEST_F (ConnectModeTest, ArmingForTheFXEditorOffersTheControlsOwnIdAndKeepsItsLink)
{
    struct Case
    {
        juce::String linkID, expected;
    };

    // An empty link and one with the "|" of a module connection are replaced by "comp_" and the
    // control's number. Other links are offered as they stand, even "Layer_0_x", which begins much
    // like a module link.
    const Case cases[] = { { "layer_0_global_gain|gui_comp_2", "comp_2" },
                           { "", "comp_2" },
                           { "Layer_0_x", "Layer_0_x" },
                           { "cutoff", "cutoff" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkID);
        // A fresh project for each case restarts the numbering; without it the second case's knob
        // would no longer be number 2.
        SetUp();
        addKnob ("gain");
        auto knob = addKnob (c.linkID);
        ASSERT_EQ (indexOf (knob), 2);
        // Selected before arming, because arming takes the selected control as the pending one; no
        // onComponentSelected call follows here.
        select (2);

        arm (RightDockPanel::fxEditor);
        EXPECT_TRUE (mc->getFXEditor()->connectMode);
        EXPECT_EQ (knob[IDs::linkID].toString(), c.linkID);
        EXPECT_EQ (mc->getFXEditor()->pendingLinkID, c.expected);
        EXPECT_EQ (connect().getPendingConnectionIndex(), 2);

        // Disarming empties the editor's field but keeps the pending control.
        dock().setConnectMode (false);
        EXPECT_FALSE (mc->getFXEditor()->connectMode);
        EXPECT_EQ (mc->getFXEditor()->pendingLinkID, "");
        EXPECT_EQ (connect().getPendingConnectionIndex(), 2);
    }
}

TEST_F (ConnectModeTest, SelectingOnTheFXPageNavigatesInsteadOfArming)
{
    const int index = indexOf (addKnob ("compressorRatio"));
    mc->setPage (MainComponent::fxEditorPage);
    // Nothing is selected at this point, so arming leaves no pending control and the -1 below
    // tests the selection callback alone.
    dock().setConnectTargetEditor (RightDockPanel::fxEditor);
    dock().setConnectMode (true);

    canvas().onComponentSelected ("compressorRatio", index);
    EXPECT_EQ (connect().getPendingConnectionIndex(), -1);
    EXPECT_EQ (dock().getFXEditorPanel().getNavigationTarget(), "compressorRatio");
    EXPECT_TRUE (dock().getSelectedComponent().isValid());

    // On the designer page the synth panel navigates; an unknown component clears the dock.
    mc->setPage (MainComponent::guiDesignerPage);
    // No component has the number 99, yet the link id is still passed on for navigation; only the
    // dock's selected component depends on finding the node.
    canvas().onComponentSelected ("filterCutoff", 99);
    EXPECT_EQ (dock().getSynthEditorPanel().getNavigationTarget(), "filterCutoff");
    EXPECT_FALSE (dock().getSelectedComponent().isValid());
}

TEST_F (ConnectModeTest, DockPicksLinkTheSelectedControl)
{
    struct Case
    {
        juce::String picked, expected;
    };

    // Older visual EQ ids are stored in their current form.
    const Case cases[] = { { "veq_band_3_gain", "veq:band:3:gain" },
                           { "VEQ_Spectrum_Opacity", "veq:spectrumOpacity" },
                           { "filterCutoff", "filterCutoff" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picked);
        // Each case needs a knob linked to "gain" again and a dock that is not armed, and a new
        // component gives both.
        SetUp();
        auto knob = addKnob ("gain");
        select (indexOf (knob));
        arm (RightDockPanel::synthEditor);

        // Calls the dock's own callback in place of a click on a row, so only the path from the
        // report to the link is tested.
        dock().onParameterClicked (c.picked);
        EXPECT_EQ (knob[IDs::linkID].toString(), c.expected);
        EXPECT_FALSE (dock().isConnectArmed());
        EXPECT_EQ (connect().getPendingConnectionIndex(), -1);
    }
}

TEST_F (ConnectModeTest, APickWithoutAControlChangesNothingAndStaysArmed)
{
    auto knob = addKnob ("gain");
    // The canvas numbers its knobs from 1 here, so 0 matches no control and the pick has nothing
    // to link.
    select (0);
    arm (RightDockPanel::synthEditor);

    dock().onParameterClicked ("filterCutoff");
    EXPECT_TRUE (dock().isConnectArmed());
    EXPECT_EQ (knob[IDs::linkID].toString(), "gain");

    // Not armed, or armed for no editor: a pick is no link.
    select (indexOf (knob));
    // Two separate refusals are tried with a valid control selected: first the mode is off, then
    // it is on with the target none. The link is read once after both, as either one would have
    // changed it.
    dock().setConnectMode (false);
    dock().onParameterClicked ("filterCutoff");
    dock().setConnectTargetEditor (RightDockPanel::none);
    dock().setConnectMode (true);
    dock().onParameterClicked ("filterCutoff");
    EXPECT_EQ (knob[IDs::linkID].toString(), "gain");

    // The mapping editor's pick goes the dock's way.
    dock().setConnectTargetEditor (RightDockPanel::sampleEditor);
    mc->getMappingEditor()->onPropertyPicked (IDs::rootNote);
    EXPECT_EQ (knob[IDs::linkID].toString(), "rootNote");
}

TEST_F (ConnectModeTest, PickForAMacroAddsATargetAndRewritesItsLink)
{
    // An unlinked knob in front gives the macro the number 2, which differs from the 9 in its old
    // link.
    addKnob();
    auto knob = addKnob ("MaCrO:9");
    const int index = indexOf (knob);
    ASSERT_EQ (index, 2);
    select (index);
    arm (RightDockPanel::synthEditor);

    dock().onParameterClicked ("gain");

    // The prefix is recognised in any mix of case and the link is written anew from the control's
    // own number, so "MaCrO:9" becomes "macro:2". The picked "gain" goes into the target list, not
    // into the link.
    EXPECT_EQ (knob[IDs::linkID].toString(), "macro:2");
    EXPECT_TRUE ((bool) knob[IDs::isMacroControl]);
    const auto targets = knob.getChildWithName (IDs::MacroTargets);
    ASSERT_EQ (targets.getNumChildren(), 1);
    const auto target = targets.getChild (0);
    EXPECT_EQ (target[IDs::parameterID].toString(), "gain");
    // A new target starts neutral: the full range from 0 to 1, not inverted, enabled, with a
    // linear curve and no delay or slew.
    EXPECT_DOUBLE_EQ ((double) target[IDs::minValue], 0.0);
    EXPECT_DOUBLE_EQ ((double) target[IDs::maxValue], 1.0);
    EXPECT_FALSE ((bool) target[IDs::invert]);
    EXPECT_TRUE ((bool) target[IDs::enabled]);
    EXPECT_EQ (target[IDs::curve].toString(), "Linear");
    EXPECT_DOUBLE_EQ ((double) target[IDs::delayMs], 0.0);
    EXPECT_DOUBLE_EQ ((double) target[IDs::slewMs], 0.0);
    EXPECT_FALSE (dock().isConnectArmed());

    // A control with targets stays a macro; a second pick adds a second target, one step each.
    select (index);
    arm (RightDockPanel::synthEditor);
    dock().onParameterClicked ("filterCutoff");
    // The handle taken after the first pick still names the same child, so a count of 2 also shows
    // that the list was extended and not replaced.
    EXPECT_EQ (targets.getNumChildren(), 2);

    // Had both picks shared a transaction, this single undo would leave no target instead of one.
    undoLastTransaction();
    EXPECT_EQ (targets.getNumChildren(), 1);
}

TEST_F (ConnectModeTest, MacroControlsAreKnownByLinkAutomationOrTargets)
{
    juce::ValueTree node (IDs::KNOB);
    EXPECT_FALSE (ConnectModeController::isMacroControlNode (node));
    EXPECT_FALSE (ConnectModeController::isMacroControlNode ({}));

    node.setProperty (IDs::linkID, "MACRO:1", nullptr);
    EXPECT_TRUE (ConnectModeController::isMacroControlNode (node));

    // A plain link takes the macro prefix away, so that the automation flag alone has to decide.
    node.setProperty (IDs::linkID, "gain", nullptr);
    node.setProperty (IDs::macroAutomationEnabled, true, nullptr);
    EXPECT_TRUE (ConnectModeController::isMacroControlNode (node));

    // With the flag off again and the link still plain, only the child list is left to make it a
    // macro. One target without any properties is enough.
    node.setProperty (IDs::macroAutomationEnabled, false, nullptr);
    juce::ValueTree targets (IDs::MacroTargets);
    targets.appendChild (juce::ValueTree (IDs::MacroTarget), nullptr);
    node.appendChild (targets, nullptr);
    EXPECT_TRUE (ConnectModeController::isMacroControlNode (node));

    // An empty id makes no target.
    juce::ValueTree other (IDs::KNOB);
    // Without a parameter the node is left unlinked; it must not become a macro with nothing to
    // drive.
    ConnectModeController::makeMacroTargetForNode (other, {});
    EXPECT_FALSE (other.hasProperty (IDs::linkID));
}

TEST_F (ConnectModeTest, DockTogglesMoveTheTargetAndTellOnlyArmingChanges)
{
    int calls = 0;
    bool lastArmed = false;
    auto lastTarget = RightDockPanel::none;
    // The handler counts its calls and keeps the last arguments, so that a change without a report
    // can be told from one with a report.
    dock().onConnectModeChanged = [&] (bool armed, RightDockPanel::ConnectMode target)
    {
        ++calls;
        lastArmed = armed;
        lastTarget = target;
    };

    dock().getSynthConnectToggle().triggerClick();
    // triggerClick posts the click, so messages have to run before anything can be checked. The
    // result of the wait is ignored because the expectations after it show which value was wrong.
    TestSupport::pumpUntil ([&]
                            { return calls == 1 && lastArmed && lastTarget == RightDockPanel::synthEditor; });
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (lastArmed);
    EXPECT_EQ (lastTarget, RightDockPanel::synthEditor);

    // The FX toggle takes the lit state over without a call.
    dock().getFXConnectToggle().triggerClick();
    // No call is expected here, so the wait looks at the dock's own state; waiting for the count
    // would end at once, before the click had run.
    TestSupport::pumpUntil (
        [&]
        {
            return dock().getConnectTarget() == RightDockPanel::fxEditor &&
                   dock().getFXConnectToggle().getToggleState() &&
                   ! dock().getSynthConnectToggle().getToggleState();
        });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (dock().getConnectTarget(), RightDockPanel::fxEditor);
    EXPECT_TRUE (dock().getFXConnectToggle().getToggleState());
    EXPECT_FALSE (dock().getSynthConnectToggle().getToggleState());

    // The FX toggle is lit by now, so this click switches it off. That is an arming change and is
    // reported, with the target the mode had last.
    dock().getFXConnectToggle().triggerClick();
    TestSupport::pumpUntil ([&] { return calls == 2 && ! lastArmed; });
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (lastArmed);
    EXPECT_EQ (lastTarget, RightDockPanel::fxEditor);

    // Setting the current value tells nobody.
    dock().setConnectMode (false);
    EXPECT_EQ (calls, 2);
}

//==============================================================================
// Connect mode reaches the program only through its context, so a dock of the test's own will do.
TEST (ConnectModeContext, TheNavigationToggleServesTheEditorOfThePageShown)
{
    RightDockPanel dock;
    int page = 0;

    // Both functions refer to the locals above, so a new value in page is seen by the controller
    // at its next question. The dock and the page are declared first and outlive the controller.
    ProgramContext context;
    context.rightDockPanel = [&dock] { return &dock; };
    context.currentPage = [&page] { return page; };
    ConnectModeController connect (context);

    struct Case
    {
        int page, tab;
        RightDockPanel::ConnectMode target;
    };

    // A page with an editor of its own serves it; the others serve the dock's shown tab.
    const Case cases[] = {
        { MainComponent::fxEditorPage, RightDockPanel::synthEditorTab, RightDockPanel::fxEditor },
        { MainComponent::synthEditorPage, RightDockPanel::fxEditorTab, RightDockPanel::synthEditor },
        { MainComponent::sampleEditorPage, RightDockPanel::layersTab, RightDockPanel::sampleEditor },
        { MainComponent::guiDesignerPage, RightDockPanel::fxEditorTab, RightDockPanel::fxEditor },
        { MainComponent::guiDesignerPage, RightDockPanel::sampleEditorTab, RightDockPanel::sampleEditor },
        { MainComponent::guiDesignerPage, RightDockPanel::synthEditorTab, RightDockPanel::synthEditor },
        { MainComponent::guiDesignerPage, RightDockPanel::uiEditorTab, RightDockPanel::synthEditor },
        { MainComponent::homePageNumber, RightDockPanel::layersTab, RightDockPanel::synthEditor },
    };

    for (const auto& c : cases)
    {
        page = c.page;
        // Page and tab are both set before the toggle, since the target is chosen from them when
        // it is switched on. On the designer page the FX tab gives the FX editor, while the UI
        // tab, which has no editor to serve, falls back to the synth editor.
        dock.showTab (c.tab, false);
        connect.handleNavigationConnectToggle (true);
        EXPECT_EQ (dock.getConnectTarget(), c.target) << "page " << c.page << " tab " << c.tab;
        EXPECT_TRUE (dock.isConnectArmed()) << "page " << c.page;

        // Switching off also gives the next case a disarmed dock, so its armed check cannot pass
        // on what this one left.
        connect.handleNavigationConnectToggle (false);
        EXPECT_FALSE (dock.isConnectArmed()) << "page " << c.page;
    }
}

TEST_F (ConnectModeTest, APressOnAnFXPanelRowLinksTheSelectedKnobToItsParameter)
{
    auto knob = addKnob ("gain");
    mc->setPage (MainComponent::fxEditorPage);
    select (indexOf (knob));
    arm (RightDockPanel::fxEditor);
    ASSERT_EQ (connect().getPendingConnectionIndex(), indexOf (knob));

    // The program's window as the user has it, with only REVERB open in the dock's panel.
    juce::Component window;
    // At least 1500 by 900, or larger if the component already is, to give the dock room to lay
    // out its rows.
    window.setBounds (0, 0, juce::jmax (1500, mc->getWidth()), juce::jmax (900, mc->getHeight()));
    mc->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*mc);
    // Puts the window on the desktop, which creates the peer that the mouse events below are sent
    // to.
    window.addToDesktop (0);
    window.setVisible (true);

    auto& panel = dock().getFXEditorPanel();
    // Comparing trees with == asks whether they are the same node, not whether the contents match:
    // the panel has to edit the very preset the sampler uses.
    ASSERT_EQ (panel.getFXState(), mc->getAudioModuleManager()
                                       ->getSamplerProcessor()
                                       .getInstrumentParameters()
                                       .getSelectedPreset()
                                       ->getState());
    panel.setAllSectionsOpen (false);
    panel.navigateToParameter ("reverbMix");

    auto* mix = findSectionRow (panel, "REVERB", "Mix");
    ASSERT_NE (mix, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return mix->isShowing() && window.getPeer() != nullptr; }));

    // A point 8 pixels in from the row's left edge at half its height, converted to the window's
    // coordinates because the peer expects positions relative to its own window.
    const auto at = window.getLocalPoint (mix, juce::Point<int> (8, mix->getHeight() / 2)).toFloat();
    auto* peer = window.getPeer();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now);
    // The same position with no button held is the release. It ends the press, so that the later
    // one counts as a new press and not as a drag.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 100);

    EXPECT_EQ (knob[IDs::linkID].toString(), "reverbMix");
    EXPECT_FALSE (dock().isConnectArmed());

    // Disarmed, a press reports the id all the same, and nothing is linked.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 200);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 300);
    EXPECT_EQ (knob[IDs::linkID].toString(), "reverbMix");

    // The window is a local and is destroyed at the end of the test, while mc lives on until
    // TearDown, so mc is taken out of it first.
    window.removeChildComponent (mc.get());
    window.removeFromDesktop();
}

// Every page's rows show the reset values, and none writes its own snapped version back as a
// step of its own: one undo takes the whole reset back.
TEST_F (ConnectModeTest, ResetFXOffIsOneUndoStepWithEveryPageBuilt)
{
    mc->setPage (MainComponent::fxEditorPage);
    juce::Component window;
    window.setBounds (0, 0, juce::jmax (1500, mc->getWidth()), juce::jmax (900, mc->getHeight()));
    mc->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*mc);
    window.addToDesktop (0);
    window.setVisible (true);

    auto& panel = dock().getFXEditorPanel();
    auto preset = panel.getFXState();
    ASSERT_TRUE (preset.isValid());
    auto* undoManager = KUndoManager::getInstance();

    // The rows' change messages are posted: a message posted after them runs after them.
    const auto afterThePostedChanges = []
    {
        // Handling one posted change may post another, so a single round could end too early; the
        // further rounds let such follow-up messages run as well.
        for (int round = 0; round < 3; ++round)
        {
            // The flag is shared with the posted function because that may still run after a wait
            // has timed out and this scope has gone.
            auto ran = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([ran] { *ran = true; });
            if (! TestSupport::pumpUntil ([ran] { return *ran; }))
                return false;
        }
        return true;
    };

    // The change to 91 gets a transaction of its own; in the same one as the reset, the undo would
    // go past 91 to the value before it.
    undoManager->beginNewTransaction ("Size");
    preset.setProperty (IDs::reverbSize, 91.0, undoManager);
    ASSERT_TRUE (afterThePostedChanges());

    panel.resetFXOff();
    ASSERT_TRUE (afterThePostedChanges());
    // A row that wrote its value back in a new transaction would have put that one on top, and its
    // description would be read here.
    EXPECT_EQ (undoManager->getUndoDescription(), "Reset FX Defaults Off");
    // Compares the type along with the value, so a 50 stored as an integer or as text would fail.
    EXPECT_TRUE (preset[IDs::reverbSize].equalsWithSameType (50.0));
    EXPECT_TRUE (preset[IDs::phaserRate].equalsWithSameType (0.25));

    // If a row had added a step, this undo would take back only that step and the size would still
    // be 50, not 91.
    ASSERT_TRUE (undoManager->undo());
    EXPECT_EQ ((double) preset[IDs::reverbSize], 91.0);
}
