#include "App/ApplicationDataFolder.h"
#include "App/MainComponent.h"
#include "Canvas/CanvasDesigns.h"
#include "Common/Services/ProjectFiles.h"
#include "FakeAppDialogs.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <GUI/KButtonDesign.h>
#include <GUI/KKnobDesign.h>
#include <GUI/KPanelContainerDesign.h>
#include <GUI/KTabbedContainerDesign.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <memory>

// The four built-in templates opened with File > Open in a shown window, as a new user would.

namespace
{
const char* const builtInTemplateTitles[] = { "Kavrino Synth Showcase", "Kavrino FX Showcase",
                                              "Kavrino Drum Machine Lab", "Kavrino Pad Lab" };

/** Runs the messages posted so far (the asynchronous value updates among them). */
void builtInTemplatesRunQueuedMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    EXPECT_TRUE (TestSupport::pumpUntil ([done] { return *done; }));
}

juce::File builtInTemplateFile (const juce::String& title)
{
    return getApplicationDataFolder().getChildFile ("ProjectTemplates").getChildFile (title + ".kvrno");
}

class BuiltInTemplatesAsUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mc = nullptr;
        dialogs = FakeAppDialogs();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    void TearDown() override
    {
        if (mc != nullptr)
            window.removeChildComponent (mc.get());

        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    MainComponent& make()
    {
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window.setBounds (0, 0, 1900, 1000);
        mc->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*mc);
        window.addToDesktop (0);
        window.setVisible (true);
        // The blank start-up project, should it count as unsaved, is not kept.
        dialogs.queuedAnswers.push_back (AppDialogs::dontSave);
        return *mc;
    }

    /** File > Open of a built-in template, through to the rebuilt designer. */
    void open (const juce::String& title)
    {
        const auto file = builtInTemplateFile (title);
        ASSERT_TRUE (file.existsAsFile()) << title;
        dialogs.queuedFiles.push_back (file);
        mc->loadProject();
        ASSERT_EQ (mc->getAppParameters().getCurrentLoadedFile(), file);

        if (mc->isLoadProjectFlagSet())
            mc->timerCallback();

        ASSERT_NE (canvas(), nullptr);
    }

    GUIView* canvas() const
    {
        auto* designer = mc->getGUIDesigner();
        return designer != nullptr ? designer->getGUIView() : nullptr;
    }

    juce::ValueTree guiNode() const { return mc->getState().getChildWithName (IDs::GUI); }

    juce::ValueTree nodeWithText (const juce::Identifier& type, const juce::String& text) const
    {
        for (const auto& child : guiNode())
            if (child.hasType (type) &&
                (child[IDs::text].toString() == text || child[IDs::name].toString() == text))
                return child;

        return {};
    }

    /** A press at a component's centre, a drag up by dy and a release, through the window's peer. */
    void dragUp (juce::Component& on, float dy)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto start = window.getLocalPoint (&on, on.getLocalBounds().getCentre()).toFloat();
        eventTime += 1000;
        const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 20);
        };

        send (start, juce::ModifierKeys::leftButtonModifier);
        for (int step = 1; step <= 8; ++step)
            send (start.translated (0.0f, -dy * (float) step / 8.0f), juce::ModifierKeys::leftButtonModifier);
        send (start.translated (0.0f, -dy), {});
    }

    juce::Component window;
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

//==============================================================================
// Opening a template changes nothing in it: no "*", no question when the next one is opened,
// and every component where the file put it (the designer used to snap the drum pads and the
// tabbed container to the grid, off their painted frames).
TEST_F (BuiltInTemplatesAsUser, EachTemplateOpensUnchangedWithEveryComponentInPlace)
{
    auto& main = make();

    for (const auto* title : builtInTemplateTitles)
    {
        SCOPED_TRACE (title);
        const auto asked = dialogs.questionsAsked;
        open (title);

        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        builtInTemplatesRunQueuedMessages();
        EXPECT_FALSE (main.getAppParameters().projectDirty.load());
        EXPECT_EQ (main.getAppParameters().getTitleBarText(), "Kavrino - " + juce::String (title));

        const auto stored =
            readProjectStateFromFile (builtInTemplateFile (title)).getChildWithName (IDs::GUI);
        ASSERT_TRUE (stored.isValid());
        int compared = 0;

        for (const auto& node : stored)
        {
            if (! node.hasProperty (IDs::compIndex))
                continue;

            const auto shown = guiNode().getChildWithProperty (IDs::compIndex, node[IDs::compIndex]);
            ASSERT_TRUE (shown.isValid());

            for (const auto& property : { IDs::x, IDs::y, IDs::w, IDs::h })
                EXPECT_EQ ((int) shown[property], (int) node[property])
                    << node.getType().toString() << " #" << node[IDs::compIndex].toString() << " "
                    << property.toString();
            ++compared;
        }

        EXPECT_GE (compared, 42);

        if (juce::String (title) != builtInTemplateTitles[0])
        {
            EXPECT_EQ (dialogs.questionsAsked, asked) << "the template opened before counted as changed";
        }
    }
}

//==============================================================================
// The Drum Machine Lab's tabbed panel shows one page at a time, the pattern grid only on PATTERN;
// its text buttons read their captions.
TEST_F (BuiltInTemplatesAsUser, TheDrumMachineLabShowsOnePageAtATimeAndButtonsReadTheirCaptions)
{
    make();
    open ("Kavrino Drum Machine Lab");

    auto& designs = canvas()->getDesigns();
    ASSERT_EQ (designs.tabbedContainers.size(), 1);
    ASSERT_EQ (designs.patternGrids.size(), 1);
    auto* tabs = designs.tabbedContainers[0];
    auto* grid = designs.patternGrids[0];
    ASSERT_NE (tabs->getTabView(), nullptr);

    const auto kitHeading = designs.findComponentForNode (nodeWithText (IDs::LABEL, "RUNTIME SAMPLE PADS"));
    ASSERT_NE (kitHeading, nullptr);

    const char* const pages[] = { "KIT", "MIXER", "FX", "PATTERN", "SONG" };
    for (int page = 0; page < 5; ++page)
    {
        SCOPED_TRACE (pages[page]);
        tabs->getTabView()->setCurrentTabIndex (page);
        EXPECT_EQ (grid->isVisible(), page == 3);
        EXPECT_EQ (kitHeading->isVisible(), page == 0);

        if (page == 3)
        {
            EXPECT_GT (canvas()->getIndexOfChildComponent (grid), canvas()->getIndexOfChildComponent (tabs));
        }
    }

    for (const auto* caption : { "PLAY", "STOP", "PLAY PATTERN", "INTRO", "OUTRO" })
    {
        SCOPED_TRACE (caption);
        const auto node = nodeWithText (IDs::BUTTON, caption);
        ASSERT_TRUE (node.isValid());
        EXPECT_EQ (KButtonDesign::getCaption (node), caption);

        auto* design = dynamic_cast<KButtonDesign*> (designs.findComponentForNode (node));
        ASSERT_NE (design, nullptr);
        ASSERT_NE (design->getButton(), nullptr);
        // The plate has the button's proportions (116 x 30 or 104 x 38), not the square of ON / OFF.
        const auto& image = design->getButton()->getOnImage();
        EXPECT_GT ((float) image.getWidth() / (float) image.getHeight(), 2.0f);
    }
}

//==============================================================================
// Test Mode switched on stays on, toggle and canvas alike, when another project is opened; and
// in it the Synth Showcase's knobs, placed over its panels, turn under the mouse instead of the
// panel taking the drag.
TEST_F (BuiltInTemplatesAsUser, TestModeSurvivesOpeningATemplateAndTheShowcaseKnobsTurnInIt)
{
    auto& main = make();
    main.setPage (MainComponent::guiDesignerPage);
    open ("Kavrino FX Showcase");

    auto& navigation = *MainComponentTestAccess::navigation (main);
    navigation.getTestButton().setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (canvas()->isTestMode());
    // The outlines, on by default, switched off with the bar's toggle stay off as well.
    navigation.getOutlinesButton().setToggleState (true, juce::sendNotification);
    navigation.getOutlinesButton().setToggleState (false, juce::sendNotification);
    ASSERT_FALSE (canvas()->showConnectedOutlines());

    open ("Kavrino Synth Showcase");
    ASSERT_TRUE (navigation.getTestButton().getToggleState());
    EXPECT_TRUE (main.getGUIDesigner()->getTestModeButton().getToggleState());
    EXPECT_TRUE (canvas()->isTestMode());
    EXPECT_TRUE (canvas()->isPreviewMode());
    EXPECT_FALSE (canvas()->showConnectedOutlines());

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return canvas()->isShowing(); }));
    auto& designs = canvas()->getDesigns();
    const auto panelNode = guiNode().getChildWithProperty (IDs::panelId, "PANEL_OSC_1");
    ASSERT_TRUE (panelNode.isValid());
    const auto panelBounds =
        juce::Rectangle<int> (panelNode[IDs::x], panelNode[IDs::y], panelNode[IDs::w], panelNode[IDs::h]);

    int turned = 0, tried = 0;
    for (auto* knobDesign : designs.knobs)
    {
        const auto node = knobDesign->getNode();
        const auto centre = juce::Point<int> ((int) node[IDs::x] + (int) node[IDs::w] / 2,
                                              (int) node[IDs::y] + (int) node[IDs::h] / 2);
        if (! panelBounds.contains (centre))
            continue;

        auto* knob = knobDesign->getKnob();
        ASSERT_NE (knob, nullptr);
        // What lies under the mouse is the knob, not the panel above it.
        auto* hit = canvas()->getComponentAt (centre);
        EXPECT_TRUE (hit == knob || knob->isParentOf (hit)) << node[IDs::linkID].toString();

        const auto before = knob->getValue();
        dragUp (*knob, before > (knob->getMinimum() + knob->getMaximum()) / 2 ? -60.0f : 60.0f);
        ++tried;
        turned += knob->getValue() != before ? 1 : 0;
    }

    EXPECT_EQ (tried, 3); // WAVE, WIDTH and DETUNE
    EXPECT_EQ (turned, tried);
    EXPECT_EQ ((int) panelNode[IDs::x], panelBounds.getX());
    EXPECT_EQ ((int) panelNode[IDs::y], panelBounds.getY());
}
