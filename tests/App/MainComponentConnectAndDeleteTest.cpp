/*
 * Drives a whole MainComponent through simulated mouse clicks, command invocations and hand-run
 * audio blocks, and checks the connect mode and the Delete All Samples command. The base fixture
 * builds the component and its window; tests open pages by clicking the navigation bar, and wait
 * for posted messages before reading state that those messages update. The derived fixture adds
 * three samples on two layers and takes the audio device's place, so that a test can play a note
 * and measure its loudness. App data and undo history are cleared around each test because both
 * outlive the component.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "Mapping/AdvancedSampleEditor.h"
#include "Mapping/MappingEditor.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = MainComponentTestAccess;

/** The main component in a window on the desktop, fed through its peer as the user would. */
class MainComponentAsUser : public ::testing::Test
{
protected:
    // The stored app data and the undo history go before MainComponent is built, so that nothing
    // left by an earlier test shapes its start. The window comes last because it takes the
    // finished component.
    MainComponentAsUser()
    {
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        window = std::make_unique<DesktopMouseWindow> (*mc, 1500, 900);
    }

    // Teardown runs in reverse: the window goes while the component it was given still exists,
    // then the component. History and app data are cleared last, which also removes whatever the
    // component's own destruction left there.
    ~MainComponentAsUser() override
    {
        window = nullptr;
        mc = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    void click (juce::Component& on) { window->click (on, on.getLocalBounds().getCentre()); }

    /** Clicks the navigation bar's button of the page and waits for the page and the dock. */
    void openPage (AppNavigation::Page page)
    {
        // Buttons are matched through getPageForButton, since a button's position in the bar need
        // not equal its page number.
        auto& navigation = *Access::navigation (*mc);
        for (int i = 0; i < navigation.getPageButtons().size(); ++i)
            if (AppNavigation::getPageForButton (i) == (int) page)
                click (*navigation.getPageButtons()[i]);

        // A fatal assertion in a helper returns from the helper alone: the calling test runs on,
        // without the settle() below.
        ASSERT_EQ (mc->getCurrentPage(), (int) page);
        settle();
    }

    /** Lets posted messages (tab changes, async updates) arrive. */
    static void settle()
    {
        // Posted messages arrive in order, so once this one has run, those posted earlier have run
        // too. The flag is shared with the callback, which may still be queued if the pump gives
        // up first.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        TestSupport::pumpUntil ([delivered] { return delivered->load(); });
    }

    // Declared before mc so that it is constructed before it and destroyed after it; the component
    // shows its alerts through this object.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<DesktopMouseWindow> window;
};
} // namespace

//==============================================================================
TEST_F (MainComponentAsUser, ConnectFromTheDesignerLinksAKnobToTheSynthRowDragged)
{
    openPage (AppNavigation::guiDesigner);
    auto& dock = *mc->getRightDockPanel();
    auto* designer = mc->getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    auto gui = designer->getGuiTree();
    designer->addKnob (300, 200, {}, {});
    // The new knob is taken to be the last child of the GUI tree; the check on compIndex below
    // confirms that a component was found.
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasProperty (IDs::compIndex));
    // Selection is cleared so that the later click on the canvas has to make it. The null undo
    // manager keeps this setup step out of the undo history.
    gui.setProperty (IDs::selectedComp, 0, nullptr);

    auto& connect = Access::navigation (*mc)->getConnectButton();
    click (connect);
    EXPECT_TRUE (connect.getToggleState());
    EXPECT_TRUE (dock.isConnectArmed());
    // Arming on the designer page already picks some target; which one depends on the dock's tab,
    // and the synth tab is chosen further down.
    EXPECT_NE (dock.getConnectTarget(), RightDockPanel::none);

    auto& canvas = *designer->getGUIView();
    // Clicks the middle of the knob, worked out from its stored position plus half its size, in
    // canvas coordinates.
    window->click (
        canvas, { (int) knob[IDs::x] + (int) knob[IDs::w] / 2, (int) knob[IDs::y] + (int) knob[IDs::h] / 2 });
    ASSERT_EQ ((int) gui[IDs::selectedComp], (int) knob[IDs::compIndex]);

    click (*dock.getTabs().getTabbedButtonBar().getTabButton (RightDockPanel::synthEditorTab));
    settle();
    ASSERT_EQ (dock.getCurrentTab(), (int) RightDockPanel::synthEditorTab);
    EXPECT_EQ (dock.getConnectTarget(), RightDockPanel::synthEditor);
    EXPECT_TRUE (dock.getSynthConnectToggle().getToggleState());

    // The tab shows the layer browser; "All Params" shows the rows. Every section but the
    // output's closed, so that its header and rows are on screen.
    click (dock.getAllParametersButton());
    auto& panel = dock.getSynthEditorPanel();
    ASSERT_TRUE (panel.isShowing());
    auto& sections = panel.getPropertyPanel();
    // indexOf gives -1 for a missing name, so the assertion stops the test before the index is
    // used and prints the names that do exist.
    const auto outputSection = sections.getSectionNames().indexOf ("OUTPUT");
    ASSERT_GE (outputSection, 0) << sections.getSectionNames().joinIntoString (", ").toStdString();
    for (int i = 0; i < sections.getSectionNames().size(); ++i)
        if (i != outputSection)
            sections.setSectionOpen (i, false);

    auto* row = findPropertyRow (panel, "Output Gain");
    ASSERT_NE (row, nullptr);
    if (! sections.isSectionOpen (outputSection))
        window->click (*row->getParentComponent(), { 8, 8 }); // the open triangle
    ASSERT_TRUE (sections.isSectionOpen (outputSection));
    auto* slider = findChildOfType<juce::Slider> (*row);
    ASSERT_NE (slider, nullptr);
    ASSERT_TRUE (slider->isShowing());

    const auto centre = slider->getLocalBounds().getCentre();
    // Twenty pixels sideways are enough to count as a change of the slider, and that change is
    // what completes the link.
    window->drag (*slider, centre, centre + juce::Point<int> (20, 0));

    // The link stores the parameter's id, "gain", not the row's caption "Output Gain".
    EXPECT_EQ (knob[IDs::linkID].toString(), "gain");
    // One link ends the mode: the navigation button and the dock both have to disarm.
    EXPECT_FALSE (connect.getToggleState());
    EXPECT_FALSE (dock.isConnectArmed());
}

TEST_F (MainComponentAsUser, AnArmedConnectFollowsTheDockTabOnlyWhereThePageHasNoEditor)
{
    struct Case
    {
        AppNavigation::Page page;
        int tab;
        RightDockPanel::ConnectMode expected;
    };

    const Case cases[] = {
        { AppNavigation::guiDesigner, RightDockPanel::fxEditorTab, RightDockPanel::fxEditor },
        { AppNavigation::guiDesigner, RightDockPanel::sampleEditorTab, RightDockPanel::sampleEditor },
        { AppNavigation::guiDesigner, RightDockPanel::synthEditorTab, RightDockPanel::synthEditor },
        { AppNavigation::guiDesigner, RightDockPanel::layersTab, RightDockPanel::synthEditor },
        { AppNavigation::guiDesigner, RightDockPanel::uiEditorTab, RightDockPanel::synthEditor },
        // A page with an editor of its own keeps it whatever tab is shown.
        { AppNavigation::fxEditor, RightDockPanel::synthEditorTab, RightDockPanel::fxEditor },
        { AppNavigation::synthEditor, RightDockPanel::fxEditorTab, RightDockPanel::synthEditor },
        { AppNavigation::sampleEditor, RightDockPanel::layersTab, RightDockPanel::sampleEditor },
    };

    auto& dock = *mc->getRightDockPanel();
    auto& connect = Access::navigation (*mc)->getConnectButton();
    auto& tabs = dock.getTabs().getTabbedButtonBar();

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("page " + std::to_string ((int) c.page) + " tab " + std::to_string (c.tab));
        openPage (c.page);

        // Armed before the tab changes, and armed afresh with the tab shown.
        click (connect);
        ASSERT_TRUE (dock.isConnectArmed());
        click (*tabs.getTabButton (c.tab));
        settle();
        EXPECT_EQ (dock.getConnectTarget(), c.expected);
        // At most one of these two toggles is on. In the sampleEditor cases both must be off.
        EXPECT_EQ (dock.getFXConnectToggle().getToggleState(), c.expected == RightDockPanel::fxEditor);
        EXPECT_EQ (dock.getSynthConnectToggle().getToggleState(), c.expected == RightDockPanel::synthEditor);

        click (connect);
        EXPECT_FALSE (dock.isConnectArmed());
        click (connect);
        EXPECT_EQ (dock.getConnectTarget(), c.expected);
        // The connect button toggles, so each case has to end disarmed; otherwise the next case's
        // first click would disarm instead of arm.
        click (connect);
        ASSERT_FALSE (dock.isConnectArmed());
    }
}

//==============================================================================
namespace
{
constexpr double deleteTestRate = 48000.0;
constexpr int deleteTestBlock = 256;

// Writes half a second of a mono 16-bit sine at half of full scale: 48000 / 2 = 24000 samples,
// which at 220 Hz is 110 cycles. An existing parent folder is fine.
juce::File writeToneFile (const juce::String& name, double frequency)
{
    auto file = TestSupport::testHome().getChildFile ("delete-all").getChildFile (name + ".wav");
    file.getParentDirectory().createDirectory();

    juce::AudioBuffer<float> data (1, (int) deleteTestRate / 2);
    for (int i = 0; i < data.getNumSamples(); ++i)
        data.setSample (
            0, i,
            0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / deleteTestRate));

    juce::WavAudioFormat wav;
    // The writer takes over the output stream. It is destroyed on return, which completes the file
    // before the caller loads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), deleteTestRate, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());

    return file;
}

/** Three samples over two layers, the engine on a fake device that only the test runs. */
class DeleteAllSamplesAsUser : public MainComponentAsUser
{
protected:
    DeleteAllSamplesAsUser()
    {
        // The real device is closed first so that its thread can't call the host alongside the
        // test; the fake one then tells the host the rate and block size.
        mc->getDeviceManager().closeAudioDevice();
        Access::audioHost (*mc).audioDeviceAboutToStart (&device);

        preset().addLayer();
        settle();
        EXPECT_EQ (preset().getNumLayers(), 2);
        // Two samples go to the first layer and one to the second, so an undo has to restore each
        // to its own layer, not merely the total of three.
        preset().getLayer (0)->addSample (writeToneFile ("low", 220.0), 60, 0, 127, 0, 127);
        preset().getLayer (0)->addSample (writeToneFile ("mid", 330.0), 60, 0, 127, 0, 127);
        preset().getLayer (1)->addSample (writeToneFile ("high", 440.0), 60, 0, 127, 0, 127);
        settle();
    }

    // Looked up on every call, so that no test holds on to a preset that has since been replaced.
    PresetParameters& preset()
    {
        return *mc->getAudioModuleManager()
                    ->getSamplerProcessor()
                    .getInstrumentParameters()
                    .getSelectedPreset();
    }

    int sampleCount()
    {
        int count = 0;
        for (int i = 0; i < preset().getNumLayers(); ++i)
            count += preset().getLayer (i)->getNumSamples();
        return count;
    }

    /** The loudest of a few device blocks after a note-on; the note is released afterwards. */
    float loudnessOfANote()
    {
        auto& host = Access::audioHost (*mc);
        const auto send = [&host] (const juce::MidiMessage& message)
        {
            auto stamped = message;
            // MIDI input time stamps are in seconds on the millisecond counter's clock, hence the
            // factor 0.001.
            stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            host.handleIncomingMidiMessage (nullptr, stamped);
        };

        juce::AudioBuffer<float> output (2, deleteTestBlock);
        const auto block = [&]
        {
            // Cleared before each callback so that the magnitude can't include the previous
            // block's samples.
            output.clear();
            host.audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), 2,
                                                   deleteTestBlock, {});
            return output.getMagnitude (0, deleteTestBlock);
        };

        send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110));
        float loudest = 0.0f;
        // Sixteen blocks of 256 are 4096 samples, about 85 ms at 48 kHz; taking the maximum allows
        // for a note that starts late or fades in.
        for (int i = 0; i < 16; ++i)
            loudest = juce::jmax (loudest, block());

        send (juce::MidiMessage::noteOff (1, 60));
        // The condition itself renders the blocks, so the body is empty. It stops at the first
        // silent block, or after 200 (about 1.07 s), to keep this note's tail out of the next
        // measurement.
        for (int i = 0; i < 200 && block() > 0.0f; ++i)
        {
        }
        return loudest;
    }

    /** Ctrl+Z as the main component's key mappings hear it once the window is active. Sent
        through the peer, it would reach them only while the window holds the X server's focus,
        which a shared display under load does not promise. */
    void pressCtrlZ()
    {
        auto* mappings = mc->getCommandManager()->getKeyMappings();
        ASSERT_NE (mappings, nullptr);
        EXPECT_TRUE (
            mappings->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), mc.get()));
    }

    FakeAudioDevice device{ deleteTestRate, deleteTestBlock };
};
} // namespace

TEST_F (DeleteAllSamplesAsUser, AsksNamingTheCountCancelKeepsDeleteEmptiesAndCtrlZBringsThemBackSounding)
{
    openPage (AppNavigation::sampleEditor);
    auto& waveform = *mc->getMappingEditor()->getAdvancedSampleEditor();
    ASSERT_EQ (sampleCount(), 3);
    ASSERT_GT (waveform.getEditBuffer().getNumSamples(), 0);
    // Proves that the samples sound before anything is deleted; without it the silence expected
    // later would mean nothing.
    ASSERT_GT (loudnessOfANote(), 0.01f);

    auto& commands = *mc->getCommandManager();
    const auto deleteAll = (juce::CommandID) MainCommands::deleteAllSamples;

    // False asks for a synchronous invocation, so the alert is already recorded when the next line
    // looks for it.
    ASSERT_TRUE (commands.invokeDirectly (deleteAll, false));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_TRUE (dialogs.alerts.back().message.contains ("3 samples")) << dialogs.alerts.back().message;
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (sampleCount(), 3);

    ASSERT_TRUE (commands.invokeDirectly (deleteAll, false));
    ASSERT_EQ (dialogs.alerts.size(), 2u);
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (sampleCount(), 0);
    // The waveform editor was showing a sample, so it has to drop its buffer, thumbnail and index
    // as well; -1 stands for no sample.
    EXPECT_EQ (waveform.getEditBuffer().getNumSamples(), 0);
    EXPECT_EQ (waveform.getThumbnail().getTotalLength(), 0.0);
    EXPECT_EQ (waveform.getSampleIndex(), -1);
    // The engine falls silent some time after the samples leave the tree, so a fresh note is
    // played on each poll until one measures exactly zero.
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return loudnessOfANote() == 0.0f; }));

    pressCtrlZ();
    EXPECT_EQ (sampleCount(), 3);
    // Names are compared per layer and in order, which a restored count of 3 alone would not
    // cover.
    EXPECT_EQ (preset().getLayer (0)->getSampleNames(), juce::StringArray ("low.wav", "mid.wav"));
    EXPECT_EQ (preset().getLayer (1)->getSampleNames(), juce::StringArray ("high.wav"));
    EXPECT_GT (loudnessOfANote(), 0.01f);

    // The sounds stay once the engine's timer has run.
    TestSupport::pumpMessages (250);
    EXPECT_GT (loudnessOfANote(), 0.01f);
}

TEST_F (DeleteAllSamplesAsUser, AQuickUndoBeforeTheEngineTimerSoundsAndDeletesAgain)
{
    auto& commands = *mc->getCommandManager();
    // Answers the coming alert in advance; 1 is the answer that confirms the deletion, as the
    // empty count below shows.
    dialogs.queuedAlertAnswers = { 1 };
    ASSERT_TRUE (commands.invokeDirectly ((juce::CommandID) MainCommands::deleteAllSamples, false));
    ASSERT_EQ (sampleCount(), 0);

    // Undone before the removal reaches the engine: the new sounds are not taken with it.
    undoLastTransaction();
    ASSERT_EQ (sampleCount(), 3);
    TestSupport::pumpMessages (250);
    EXPECT_GT (loudnessOfANote(), 0.01f);

    // The engine knows the sounds it loaded again: deleting once more silences them.
    dialogs.queuedAlertAnswers = { 1 };
    ASSERT_TRUE (commands.invokeDirectly ((juce::CommandID) MainCommands::deleteAllSamples, false));
    ASSERT_EQ (sampleCount(), 0);
    EXPECT_TRUE (TestSupport::pumpUntil ([this] { return loudnessOfANote() == 0.0f; }, 3000));
}

TEST_F (DeleteAllSamplesAsUser, NoSamplesNoQuestion)
{
    // The first deletion empties the preset and does ask. Its alert is cleared from the record so
    // that the final check sees just the second invocation, which still reports success.
    dialogs.queuedAlertAnswers = { 1 };
    ASSERT_TRUE (
        mc->getCommandManager()->invokeDirectly ((juce::CommandID) MainCommands::deleteAllSamples, false));
    dialogs.alerts.clear();
    ASSERT_EQ (sampleCount(), 0);

    ASSERT_TRUE (
        mc->getCommandManager()->invokeDirectly ((juce::CommandID) MainCommands::deleteAllSamples, false));
    EXPECT_TRUE (dialogs.alerts.empty());
}
