/*
 * Drives a whole GUIDesigner over an in-memory project tree and checks what reaches the GUI node,
 * the canvas and the link handler of the selected preset. Each test builds its own designer on the
 * fixture's tree and keyboard state, then acts through the designer's methods or by writing to the
 * tree, which the canvas follows. Tests that need presets first append them to the INSTRUMENT node
 * and then build a second InstrumentParameters over it. The undo manager is a singleton that
 * outlives a test, so the test that inspects the history clears it before it starts.
 */
#include "Designer/GUIDesigner.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

namespace
{
struct GUIDesignerTest : ::testing::Test
{
    // Declared first so that JUCE is initialised before the other members are built and shut down
    // only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::MidiKeyboardState keyboard;
    juce::ValueTree root = createBlankProjectRoot();
    // The initialiser reads root, so root must stay declared above this member.
    InstrumentParameters instrument{ root.getChildWithName (IDs::INSTRUMENT) };
    // A ValueTree refers to shared data, so a property set through this handle changes root as
    // well and is seen by a designer built on it.
    juce::ValueTree guiNode = root.getChildWithName (IDs::GUI);
};
} // namespace

TEST_F (GUIDesignerTest, KeepsItsCanvasAtTheDesignSizeAndShowsZoomAsATransform)
{
    // Set before the designer exists, so the first bounds check covers a size read at
    // construction; the change to 1200 further down covers a live update.
    guiNode.setProperty (IDs::guiW, 800, nullptr);
    guiNode.setProperty (IDs::guiH, 500, nullptr);

    GUIDesigner designer (root, instrument, false, keyboard);
    // Smaller than the 800 x 500 design, which shows that the canvas is not shrunk to the
    // workspace.
    designer.setSize (600, 400);
    auto* canvas = designer.getGUIView();
    ASSERT_NE (canvas, nullptr);
    EXPECT_EQ (canvas->getBounds(), juce::Rectangle<int> (0, 0, 800, 500));

    designer.setZoom (0.5f);
    EXPECT_EQ (canvas->getWidth(), 800);
    // getBoundsInParent includes the transform while getWidth does not: 800 x 0.5 = 400 on screen.
    EXPECT_EQ (canvas->getBoundsInParent().getWidth(), 400);

    guiNode.setProperty (IDs::guiW, 1200, nullptr);
    // The zoom is still 0.5 here, yet the untransformed width is the full new design width.
    EXPECT_EQ (canvas->getWidth(), 1200);
}

TEST_F (GUIDesignerTest, ForcedLiveModeTurnsEditingOffAndBothModesOn)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    auto* canvas = designer.getGUIView();

    designer.setForcedLiveMode (true);
    EXPECT_FALSE (canvas->isEditingAllowed());
    EXPECT_TRUE (canvas->isPreviewMode());
    EXPECT_TRUE (canvas->isTestMode());
    EXPECT_TRUE (designer.isLiveMode());
    // Forcing live mode switches the canvas but leaves the user's toggle alone, so the toggles can
    // decide again once the force is lifted.
    EXPECT_FALSE (designer.getPreviewButton().getToggleState());

    // Toggled while live mode is forced. After the force ends, preview stays on because of this
    // toggle, and test mode falls back to off because its own toggle was never set.
    designer.setPreviewToggle (true);
    designer.setForcedLiveMode (false);
    EXPECT_TRUE (canvas->isEditingAllowed());
    EXPECT_TRUE (canvas->isPreviewMode());
    EXPECT_FALSE (canvas->isTestMode());
    EXPECT_TRUE (designer.isLiveMode());

    designer.setPreviewToggle (false);
    EXPECT_FALSE (designer.isLiveMode());
}

TEST_F (GUIDesignerTest, TheToggleClicksSetTheLiveStateFromBothToggles)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    auto& test = designer.getTestModeButton();

    // The notification runs the button's click callback synchronously, so the results can be
    // checked at once without running the message loop.
    test.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (designer.isLiveMode());
    EXPECT_TRUE (designer.getGUIView()->isTestMode());
    EXPECT_FALSE (designer.getGUIView()->isPreviewMode());
    EXPECT_EQ (test.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff008000));

    test.setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (designer.isLiveMode());
    EXPECT_NE (test.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff008000));
}

TEST_F (GUIDesignerTest, TemplateBuildersLinkTheControlAndCaptionItBelow)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    // The child count is also the index that the next appended child gets, so getChild (before) is
    // the new knob.
    const auto before = guiNode.getNumChildren();

    // An empty caption adds the control alone, hence one new child; with a caption there are two.
    designer.addKnob (100, 100, "filterCutoff", {});
    ASSERT_EQ (guiNode.getNumChildren(), before + 1);
    auto knob = guiNode.getChild (before);
    EXPECT_TRUE (knob.hasType (IDs::KNOB));
    EXPECT_EQ (knob[IDs::linkID].toString(), "filterCutoff");

    struct Case
    {
        int kind; // 0 knob, 1 fader, 2 button
        // offset is the distance from the control's y to the caption's y, and width is the
        // caption's expected width.
        int offset, width;
    };

    // With the control at y = 150, the captions are expected at 206 for the knob, 272 for the
    // fader and 182 for the button.
    for (const auto& c : { Case{ 0, 56, 54 }, Case{ 1, 122, 40 }, Case{ 2, 32, 50 } })
    {
        SCOPED_TRACE (c.kind);
        const auto count = guiNode.getNumChildren();

        if (c.kind == 0)
            designer.addKnob (200, 150, "filterCutoff", "Cutoff");
        else if (c.kind == 1)
            designer.addFader (200, 150, "filterCutoff", "Cutoff");
        else
            designer.addButton (200, 150, "filterCutoff", "Cutoff");

        // The control is appended before its caption, so it sits at count and the label at count +
        // 1.
        ASSERT_EQ (guiNode.getNumChildren(), count + 2);
        EXPECT_EQ (guiNode.getChild (count)[IDs::linkID].toString(), "filterCutoff");
        auto label = guiNode.getChild (count + 1);
        ASSERT_TRUE (label.hasType (IDs::LABEL));
        EXPECT_EQ (label[IDs::text].toString(), "Cutoff");
        EXPECT_EQ ((int) label[IDs::y], 150 + c.offset);
        EXPECT_EQ ((int) label[IDs::x], 200);
        EXPECT_EQ ((int) label[IDs::w], c.width);
        EXPECT_EQ ((int) label[IDs::h], 14);
        EXPECT_DOUBLE_EQ ((double) label[IDs::fontHeight], 9.0);
        EXPECT_GT ((int) label[IDs::compIndex], 0);
    }

    designer.addLabel (10, 10, "Title");
    auto title = guiNode.getChild (guiNode.getNumChildren() - 1);
    EXPECT_EQ (title[IDs::text].toString(), "Title");
    // A label added on its own gets a font height of 18, twice that of a control's caption.
    EXPECT_DOUBLE_EQ ((double) title[IDs::fontHeight], 18.0);
}

TEST_F (GUIDesignerTest, ResetToBlankGUIKeepsTheNodeClearsTheUndoHistoryAndTheZoom)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    auto* undo = KUndoManager::getInstance();
    undo->clearUndoHistory();

    struct Counter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    } counter;
    guiNode.addListener (&counter);

    undo->beginNewTransaction ("Move");
    // Written through the undo manager so that there is a step for the reset to discard; with
    // nullptr the canUndo check below would prove nothing.
    guiNode.setProperty (IDs::guiW, 1300, undo);
    designer.setZoom (2.0f);

    designer.resetToBlankGUI();
    // A deep copy taken right after the reset. If undo could still bring back the old width of
    // 1300, the comparison below would fail.
    const auto blank = guiNode.createCopy();
    EXPECT_TRUE (blank.getChildWithName (IDs::IMAGES).isValid());
    EXPECT_FLOAT_EQ (designer.getZoom(), 1.0f);
    ASSERT_NE (designer.getGUIView(), nullptr);
    // The canvas must again hang four levels below the designer, so it is part of the visible
    // hierarchy and not left detached by the reset.
    EXPECT_EQ (designer.getGUIView()
                   ->getParentComponent()
                   ->getParentComponent()
                   ->getParentComponent()
                   ->getParentComponent(),
               &designer);

    EXPECT_FALSE (undo->canUndo());
    undo->undo();
    EXPECT_TRUE (guiNode.isEquivalentTo (blank));

    const auto seen = counter.changes;
    guiNode.setProperty (IDs::guiH, 700, nullptr);
    EXPECT_GT (counter.changes, seen);
    // The tree does not own its listeners and guiNode outlives this local counter, so the counter
    // has to be taken off before it goes out of scope.
    guiNode.removeListener (&counter);
}

TEST_F (GUIDesignerTest, CanvasControlValuesReachOnlyAValidDesign)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    designer.addKnob (100, 100, "filterCutoff", {});
    auto knob = guiNode.getChild (guiNode.getNumChildren() - 1);
    auto& knobs = designer.getGUIView()->getDesigns().knobs;
    ASSERT_EQ (knobs.size(), 1);

    ASSERT_NE (knobs[0]->getKnob(), nullptr);
    knobs[0]->setSliderValue (0.25f);
    // Copies are detached from the project tree, so altering their index leaves the placed knob's
    // own node as it was.
    auto noIndex = knob.createCopy();
    noIndex.removeProperty (IDs::knobIndex, nullptr);
    designer.setCanvasControlValue (noIndex, 0.9f);
    auto outOfRange = knob.createCopy();
    // Only one knob has been added, so index 0 is the only one with a design behind it.
    outOfRange.setProperty (IDs::knobIndex, 5, nullptr);
    designer.setCanvasControlValue (outOfRange, 0.9f);
    auto label = juce::ValueTree (IDs::LABEL);
    // The index alone would match the knob; it is the node's type that differs.
    label.setProperty (IDs::knobIndex, 0, nullptr);
    designer.setCanvasControlValue (label, 0.9f);
    const auto untouched = knobs[0]->getKnob()->getValue();

    designer.setCanvasControlValue (knob, 0.75f);
    EXPECT_NE (knobs[0]->getKnob()->getValue(), untouched);
}

TEST_F (GUIDesignerTest, TheOwnColumnIsLaidOutOnlyWhenTheSidePanelIsShown)
{
    GUIDesigner designer (root, instrument, false, keyboard);
    designer.setSize (1400, 800);
    auto& inspector = designer.getPropertyInspector();
    EXPECT_FALSE (inspector.isVisible());
    EXPECT_FALSE (designer.getPreviewButton().isVisible());

    designer.sidePanelShown = true;
    // Setting sidePanelShown is a plain assignment, so the layout has to be run by hand for it to
    // take effect.
    designer.resized();
    EXPECT_TRUE (inspector.isVisible());
    // The column is 460 wide at the right edge: 1400 - 460 = 940. Its parts stack downwards from
    // 0, and the inspector takes what is left below 180: 800 - 180 = 620.
    EXPECT_EQ (designer.getPresetManager().getBounds(), juce::Rectangle<int> (940, 0, 460, 75));
    EXPECT_EQ (designer.getPreviewButton().getBounds(), juce::Rectangle<int> (940, 75, 460, 35));
    EXPECT_EQ (designer.getSendToPlaygroundButton().getBounds(), juce::Rectangle<int> (940, 145, 460, 35));
    EXPECT_EQ (inspector.getBounds(), juce::Rectangle<int> (940, 180, 460, 620));
}

TEST_F (GUIDesignerTest, SendToPlaygroundHandsOverACopyOfTheSelectedPresetOnlyWhenPlaced)
{
    auto instrumentNode = root.getChildWithName (IDs::INSTRUMENT);
    instrumentNode.appendChild (createDefaultPresetState ("Keys"), nullptr);
    instrumentNode.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    // Built after the preset was appended and selected, unlike the fixture's instrument, which was
    // created while the node was still blank.
    InstrumentParameters withPreset (instrumentNode);
    ASSERT_NE (withPreset.getSelectedPreset(), nullptr);

    GUIDesigner designer (root, withPreset, false, keyboard);
    int handed = 0;
    juce::ValueTree copy;
    juce::String name;
    designer.onSendToPlayground = [&] (const juce::ValueTree& presetCopy, const juce::String& presetName)
    {
        ++handed;
        copy = presetCopy;
        name = presetName;
    };

    designer.getSendToPlaygroundButton().triggerClick();
    // triggerClick only posts a message, so the click arrives while this loop runs; without it the
    // count would be 0 whatever the button does.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (handed, 0); // no parent and grandparent yet

    // Two levels are needed because the hand-over requires a grandparent: page becomes the parent
    // and holder the grandparent.
    juce::Component page, holder;
    holder.addAndMakeVisible (page);
    page.addAndMakeVisible (designer);
    designer.getSendToPlaygroundButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (handed, 1);
    EXPECT_TRUE (copy.isEquivalentTo (withPreset.getSelectedPreset()->getState()));
    // Comparing two ValueTrees with != asks whether they refer to the same node. Equal content on
    // a different node means that a real copy was handed over.
    EXPECT_NE (copy, withPreset.getSelectedPreset()->getState());
    EXPECT_FALSE (name.isEmpty());
    page.removeChildComponent (&designer);
}

TEST_F (GUIDesignerTest, EachPresetGetsALinkHandlerWiredWithTheLiveStateAndTheCallbacks)
{
    auto instrumentNode = root.getChildWithName (IDs::INSTRUMENT);
    instrumentNode.appendChild (createDefaultPresetState ("One"), nullptr);
    instrumentNode.appendChild (createDefaultPresetState ("Two"), nullptr);
    instrumentNode.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    InstrumentParameters withPresets (instrumentNode);

    GUIDesigner designer (root, withPresets, false, keyboard);
    auto* first = designer.getLinkHandler();
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (first->isLiveMode());

    juce::String drumID;
    // Set after the first handler was made, so it has to be passed on to that existing handler.
    designer.setDrumControlCallback ([&drumID] (const juce::String& id, float) { drumID = id; });
    ASSERT_NE (first->drumControlCallback, nullptr);
    first->drumControlCallback ("drumSteps", 0.5f);
    EXPECT_EQ (drumID, "drumSteps");

    designer.setTestModeToggle (true);
    EXPECT_TRUE (first->isLiveMode());

    withPresets.setSelectedPresetIndex (1);
    // Selecting index 1 changes the instrument only; the designer is given the newly selected
    // preset here and makes a handler for it.
    designer.setPresetParameters (withPresets.getSelectedPreset());
    auto* second = designer.getLinkHandler();
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isLiveMode()) << "a handler made while live starts live";
    EXPECT_NE (second->drumControlCallback, nullptr);
    EXPECT_NE (second->componentValueCallback, nullptr);

    designer.setPresetParameters (nullptr);
    EXPECT_EQ (designer.getLinkHandler(), second) << "no preset keeps the handler";

    // The handler kept through the null preset must still follow the toggles.
    designer.setTestModeToggle (false);
    EXPECT_FALSE (second->isLiveMode());

    // The handler's value callback moves the canvas control.
    designer.addKnob (100, 100, "filterCutoff", {});
    auto knob = guiNode.getChild (guiNode.getNumChildren() - 1);
    auto* design = designer.getGUIView()->getDesigns().knobs[0];
    ASSERT_NE (design->getKnob(), nullptr);
    // Starts at the bottom so that the value 1.0 sent below has to move the knob.
    design->setSliderValue (0.0f);
    const auto before = design->getKnob()->getValue();
    second->componentValueCallback (knob, 1.0f);
    EXPECT_NE (design->getKnob()->getValue(), before);
}
