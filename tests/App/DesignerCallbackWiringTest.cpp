/*
 * Checks that the callbacks joining the designer canvas, the dock and the editors to the audio
 * engine are bound and have the right effect. The tests call the callback members directly, as the
 * controls would, and then read the result from the engine, the preset tree or the fake dialogs. A
 * fresh main component on a blank project is built for each test, and the accessors fetch engine,
 * preset and canvas anew because a reload replaces the pages. The audio tests at the end add a
 * fake device and render blocks, on the test's thread or on a second one.
 */
#include "App/MainComponent.h"
#include "FakeAppDialogs.h"
#include "FakeAudioDevice.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Writes a mono 16-bit tone of 2000 samples at 44.1 kHz, about 45 ms, with a peak of 0.25. The
// step of 0.05 radians per sample gives roughly 351 Hz.
juce::File writeWiringWav (const juce::String& name)
{
    auto file = TestSupport::testHome().getChildFile ("wiring-samples").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to a file that exists, so a leftover from an earlier run has to
    // go first.
    file.deleteFile();

    juce::AudioBuffer<float> data (1, 2000);
    for (int i = 0; i < data.getNumSamples(); ++i)
        data.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));

    juce::WavAudioFormat wav;
    // The writer takes over the stream. It is destroyed as the function returns, which completes
    // the header, so the caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());

    return file;
}

// Builds the main component without a window and gives it fake dialogs, so that choosers and
// messages are recorded and answered by the test.
class DesignerCallbackWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mc = nullptr;
        // Removed before the component is built, so that settings stored by another test cannot
        // shape this one.
        KavrinoAppParameters::locateAppDataFile().deleteFile();
        mc = std::make_unique<MainComponent> (createBlankProjectRoot(), nullptr, dialogs);
        // Drops whatever was reported during construction, leaving only the test's own messages.
        dialogs.messages.clear();
    }

    void TearDown() override
    {
        // The component goes before its settings file is deleted, so anything it stores while
        // closing is removed as well.
        mc = nullptr;
        KavrinoAppParameters::locateAppDataFile().deleteFile();
    }

    AudioModuleManager& engine() { return *mc->getAudioModuleManager(); }
    // This is the instrument the engine plays. It is normally the project's INSTRUMENT node, but
    // playing an instrument file makes the two differ.
    InstrumentParameters& instrument() { return engine().getSamplerProcessor().getInstrumentParameters(); }
    PresetParameters& preset() { return *instrument().getSelectedPreset(); }
    GUIView& canvas() { return *mc->getGUIDesigner()->getGUIView(); }
    juce::ValueTree gui() { return mc->getState().getChildWithName (IDs::GUI); }

    // Adds layers until the index exists, so merely calling it can change the preset: layer (1) on
    // a preset with one layer adds a second.
    LayerParameters& layer (int index)
    {
        while (preset().getNumLayers() <= index)
            preset().addLayer();
        return *preset().getLayer (index);
    }

    // Root note of the sample added last, or -1 for a layer without samples.
    int lastRootNote (int layerIndex)
    {
        auto& l = layer (layerIndex);
        return l.getNumSamples() == 0 ? -1
                                      : (int) l.getSample (l.getNumSamples() - 1)->getState()[IDs::rootNote];
    }

    /** A direct GUI child of the type with the properties given; the canvas numbers it
        (compIndex) after the components before it. */
    juce::ValueTree addNode (const juce::Identifier& type, const juce::NamedValueSet& properties = {})
    {
        juce::ValueTree node (type);
        // The properties are set before the node joins the tree, so listeners see it complete. No
        // undo manager is passed, so the node leaves no undo step.
        for (const auto& p : properties)
            node.setProperty (p.name, p.value, nullptr);
        gui().appendChild (node, nullptr);
        // A ValueTree is a handle to shared data, so the caller can read the compIndex that the
        // canvas wrote on appending.
        return node;
    }

    // Declared before the main component that uses it, and therefore destroyed after it.
    FakeAppDialogs dialogs;
    std::unique_ptr<MainComponent> mc;
};

/** Every callback member the wiring fills, on the pages the main component has now. */
void expectEveryCallbackBound (MainComponent& mc)
{
    auto* designer = mc.getGUIDesigner();
    ASSERT_NE (designer, nullptr);
    EXPECT_TRUE (designer->getDrumControlCallback() != nullptr);
    EXPECT_TRUE (designer->getLaneValueCallback() != nullptr);

    auto& c = *designer->getGUIView();
    // Collected as plain flags so that one loop can report every gap by position: index 0 is
    // currentStepProvider and index 4 is onDrumTransport. New members belong at the end to keep
    // those positions.
    const bool bound[] = { c.currentStepProvider != nullptr,      c.onLinkTargetAnnounced != nullptr,
                           c.onPatternGridCreated != nullptr,     c.onPatternGridEdited != nullptr,
                           c.onDrumTransport != nullptr,          c.onDrumPadSampleRequested != nullptr,
                           c.onPatternGridFileDropped != nullptr, c.onFXPresetFileChosen != nullptr,
                           c.onPresetSelected != nullptr,         c.onPresetFileChosen != nullptr,
                           c.onParameterToggled != nullptr,       c.onKnobValueChanged != nullptr,
                           c.onFaderValueChanged != nullptr,      c.meterLevelProvider != nullptr,
                           c.linkValueReader != nullptr,          c.onComponentSelected != nullptr };
    for (size_t i = 0; i < std::size (bound); ++i)
        EXPECT_TRUE (bound[i]) << "canvas callback " << i;

    ASSERT_NE (mc.getRightDockPanel(), nullptr);
    auto& dock = *mc.getRightDockPanel();
    EXPECT_TRUE (dock.onParameterClicked != nullptr);
    EXPECT_TRUE (dock.onConnectModeChanged != nullptr);
    EXPECT_TRUE (dock.onShowEditorPage != nullptr);
    // Compares addresses, so a dock still pointing at the browser of a replaced synth editor fails
    // here.
    EXPECT_EQ (dock.getLayerBrowser(), &mc.getSynthEditor()->getDockLayerBrowser());
    EXPECT_EQ (dock.getAudioModuleManager(), mc.getAudioModuleManager());
    EXPECT_TRUE (mc.getMappingEditor()->onPropertyPicked != nullptr);
    EXPECT_TRUE (mc.getSynthEditor()->getLayerBrowser().onParameterSelected != nullptr);
    EXPECT_TRUE (mc.getSynthEditor()->getDockLayerBrowser().onParameterSelected != nullptr);
    // The preview keeps its own effects, so that the engine's chain never runs twice a block.
    EXPECT_TRUE ((bool) mc.getSamplePreview().onProcessPreviewBlock);
}
} // namespace

//==============================================================================
TEST_F (DesignerCallbackWiringTest, EveryCallbackIsBoundAgainOnThePagesAReloadMakes)
{
    // The same check runs before and after the reload, so a failure in the second run alone points
    // to the rebinding.
    expectEveryCallbackBound (*mc);
    EXPECT_EQ (mc->getGUIDesigner()->getPresetParameters(), &preset());

    // The second preset gives the new canvas something to switch to after the reload.
    instrument().addPreset ("Second");
    ASSERT_EQ (instrument().getNumPresets(), 2);

    // The reload makes every page anew; the old ones go, with their bindings.
    juce::Component::SafePointer<juce::Component> oldPages[] = { mc->getGUIDesigner(),
                                                                 mc->getRightDockPanel(),
                                                                 mc->getSynthEditor(), mc->getFXEditor(),
                                                                 mc->getMappingEditor() };
    mc->reloadSampler();

    // A SafePointer turns null when its component is deleted, so an old page kept alive would show
    // up here.
    for (auto& page : oldPages)
        EXPECT_EQ (page.getComponent(), nullptr);
    expectEveryCallbackBound (*mc);

    // The new canvas's callbacks reach the engine and the new designer.
    canvas().onPresetSelected (1);
    EXPECT_EQ (instrument().getSelectedPresetIndex(), 1);
    EXPECT_EQ (mc->getGUIDesigner()->getPresetParameters(), instrument().getSelectedPreset());
    // Comparing two ValueTrees asks whether they are the same node, not whether their contents
    // match. The engine must work on the project's own tree, or edits would miss it.
    EXPECT_EQ (instrument().getState(), mc->getState().getChildWithName (IDs::INSTRUMENT));

    // The new dock's pick reaches connect mode: armed without a control it stays armed.
    mc->getRightDockPanel()->setConnectTargetEditor (RightDockPanel::synthEditor);
    mc->getRightDockPanel()->setConnectMode (true);
    mc->getRightDockPanel()->onParameterClicked ("gain");
    EXPECT_TRUE (mc->getRightDockPanel()->isConnectArmed());
}

TEST_F (DesignerCallbackWiringTest, DrumPadRequestTitlesTheChooserAndMapsThePadsNote)
{
    struct Case
    {
        int pad;
        const char* title;
        int note;
    };

    // The title counts pads from 1 and uses the number as given, while the note is 36 plus the pad
    // limited to 0 to 15. Pad 3 gives 39; pad 20 is titled 21 but plays 36 + 15 = 51; pad -1 is
    // titled 0 and plays 36.
    const Case cases[] = { { 3, "Load sample for drum pad 4", 39 },
                           { 20, "Load sample for drum pad 21", 51 },
                           { -1, "Load sample for drum pad 0", 36 },
                           { 0, "Load sample for drum pad 1", 36 },
                           { 15, "Load sample for drum pad 16", 51 } };

    const auto wav = writeWiringWav ("pad.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pad);
        // The samples pile up in the same layer from case to case, so each case checks for exactly
        // one more.
        const int samplesBefore = layer (0).getNumSamples();

        canvas().onDrumPadSampleRequested (c.pad);
        ASSERT_FALSE (dialogs.requests.empty());
        EXPECT_EQ (dialogs.requests.back().title, c.title);
        EXPECT_EQ (dialogs.requests.back().patterns, "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg");
        EXPECT_FALSE (dialogs.requests.back().forSaving);
        EXPECT_EQ (dialogs.requests.back().startFile, juce::File());

        // The import happens inside the answer to the chooser, so the new sample can be checked
        // straight away.
        ASSERT_TRUE (dialogs.answerChooser (wav));
        ASSERT_EQ (layer (0).getNumSamples(), samplesBefore + 1);
        EXPECT_EQ (lastRootNote (0), c.note);

        // The pad's note plays the sample.
        auto sample = layer (0).getSample (layer (0).getNumSamples() - 1)->getState();
        // The key range is a single note, so a pad's sample does not sound on its neighbours'
        // keys.
        EXPECT_EQ ((int) sample[IDs::keyStart], c.note);
        EXPECT_EQ ((int) sample[IDs::keyEnd], c.note);
    }

    // The engine holds a sound for every sample of the layer.
    const int layerID = layer (0).getState()[IDs::layerID];
    // A sound is looked up by layer ID and sample ID together, which ties each sample in the tree
    // to one the sampler can play.
    for (int i = 0; i < layer (0).getNumSamples(); ++i)
        EXPECT_NE (engine().getSamplerProcessor().findSound (
                       { layerID, (int) layer (0).getSample (i)->getState()[IDs::sampleID] }),
                   nullptr)
            << i;

    // A dismissed chooser or a file that is gone imports nothing.
    const int count = layer (0).getNumSamples();
    canvas().onDrumPadSampleRequested (2);
    // An empty file stands for a chooser closed without a choice.
    ASSERT_TRUE (dialogs.answerChooser ({}));
    canvas().onDrumPadSampleRequested (2);
    ASSERT_TRUE (dialogs.answerChooser (wav.getSiblingFile ("missing.wav")));
    EXPECT_EQ (layer (0).getNumSamples(), count);
}

TEST_F (DesignerCallbackWiringTest, DrumPadFileGoesToTheMappingEditorsLayerWithTheImportsRootNote)
{
    // Called for its side effect: the second layer must exist before the mapping editor can select
    // it.
    layer (1);
    mc->getMappingEditor()->setSelectedLayerIndex (1);

    mc->loadDrumPadSampleFile (writeWiringWav ("other-layer.wav"), 39);
    // A slow import would end on a later turn of the message loop.
    TestSupport::pumpUntil ([&] { return ! mc->getMappingEditor()->isImporting(); });

    EXPECT_EQ (layer (0).getNumSamples(), 0);
    ASSERT_EQ (layer (1).getNumSamples(), 1);
    // The sample keeps root note 60 and not the 39 that was passed. With the selection left alone,
    // the same call ends in layer 0 with root note 39, as the audio test below expects.
    EXPECT_EQ (lastRootNote (1), 60);
}

TEST_F (DesignerCallbackWiringTest, LaneDropPlaysTheLanesDrumPad)
{
    struct Case
    {
        juce::String laneLink;
        int note;
    };

    // A link of the form drum:N, in upper or lower case, plays 36 + N with N limited to 15: DRUM:5
    // gives 41 and drum:40 gives 51. With no link, or one to something else, the lane's own number
    // counts, so lane 2 gives 36 + 2 = 38.
    const Case cases[] = {
        { "DRUM:5", 41 }, { "drum:0", 36 }, { "", 38 }, { "cutoff", 38 }, { "drum:40", 51 }
    };
    const auto wav = writeWiringWav ("lane.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.laneLink);
        auto grid = addNode (IDs::PatternGrid, { { "lane2_linkID", c.laneLink } });
        // The callback below addresses the grid by this index, so the number must be known to be 1
        // first.
        ASSERT_EQ ((int) grid[IDs::compIndex], 1);

        canvas().onPatternGridFileDropped (1, 2, wav);
        EXPECT_EQ (lastRootNote (0), c.note);

        // Removing the grid lets the next case's grid get index 1 again.
        gui().removeChild (grid, nullptr);
    }

    // Only sequencer nodes carry lanes; a knob with that index takes nothing.
    const int count = layer (0).getNumSamples();
    // The knob carries a valid drum link, so only its type can be the reason that nothing is
    // imported.
    const int knob = addNode (IDs::KNOB, { { "lane2_linkID", "drum:3" } })[IDs::compIndex];
    canvas().onPatternGridFileDropped (knob, 2, wav);
    addNode (IDs::PatternGrid, { { "lane2_linkID", "drum:3" } });
    // The grid added after the knob has the next index. Here node and link are fine and only the
    // file is missing.
    canvas().onPatternGridFileDropped (knob + 1, 2, wav.getSiblingFile ("missing.wav"));
    EXPECT_EQ (layer (0).getNumSamples(), count);
}

TEST_F (DesignerCallbackWiringTest, MeterReadsTheRightLevelOnlyForExactlyROut)
{
    // The two levels differ, so each reading shows which side it came from.
    engine().leftLevel = -12.0f;
    engine().rightLevel = -3.0f;

    EXPECT_FLOAT_EQ (canvas().meterLevelProvider ("R Out"), -3.0f);
    // The match is exact, including case; the other names tried here, the empty one among them,
    // read the left level.
    EXPECT_FLOAT_EQ (canvas().meterLevelProvider ("r out"), -12.0f);
    EXPECT_FLOAT_EQ (canvas().meterLevelProvider ("L Out"), -12.0f);
    EXPECT_FLOAT_EQ (canvas().meterLevelProvider (""), -12.0f);
}

TEST_F (DesignerCallbackWiringTest, SelectPresetByIndexIgnoresIndicesOutsideThePresets)
{
    instrument().addPreset ("Second");
    instrument().addPreset ("Third");
    ASSERT_EQ (instrument().getNumPresets(), 3);
    instrument().setSelectedPresetIndex (1);
    // Kept as a pointer, to show that a refused index also leaves the selected preset object as it
    // was.
    auto* selected = instrument().getSelectedPreset();

    // With three presets the valid indices are 0 to 2, so 3 is the first one past the end.
    for (const int index : { -1, 3, 100 })
    {
        mc->selectPresetByIndex (index);
        EXPECT_EQ (instrument().getSelectedPresetIndex(), 1) << index;
        EXPECT_EQ (instrument().getSelectedPreset(), selected) << index;
    }

    mc->selectPresetByIndex (2);
    EXPECT_EQ (instrument().getSelectedPresetIndex(), 2);
    EXPECT_EQ (mc->getGUIDesigner()->getPresetParameters(), instrument().getSelectedPreset());
    // Sampler and effects stay on the project's whole instrument, and the reload handshake let go.
    EXPECT_EQ (instrument().getState(), mc->getState().getChildWithName (IDs::INSTRUMENT));
    // The effects must share the very same node as the sampler; a copy with equal contents would
    // fail this comparison.
    EXPECT_EQ (engine().getEffectsProcessor().getParameters().getState(), instrument().getState());
    EXPECT_FALSE (mc->isSamplerReloadInProgress());
}

TEST_F (DesignerCallbackWiringTest, InstrumentFilePlaysWithoutBecomingTheProject)
{
    auto root = createBlankProjectRoot();
    // This is a handle into root and not a copy, so renaming it changes the text written to the
    // file.
    auto other = root.getChildWithName (IDs::INSTRUMENT);
    other.setProperty (IDs::instrumentName, "Other", nullptr);
    const auto file = TestSupport::freshFolder ("wiring-instrument").getChildFile ("Other.kvrno");
    ASSERT_TRUE (file.replaceWithText (root.toXmlString()));

    // A deep copy is needed: a handle to the live tree would change along with it and always
    // compare equal.
    const auto projectInstrument = mc->getState().getChildWithName (IDs::INSTRUMENT).createCopy();
    // The instrument from the file goes to the engine and the designer, while the project's own
    // tree has to stay as it was, so that a save would not store the foreign instrument.
    canvas().onPresetFileChosen (file);

    EXPECT_EQ (instrument().getState()[IDs::instrumentName].toString(), "Other");
    EXPECT_TRUE (mc->getState().getChildWithName (IDs::INSTRUMENT).isEquivalentTo (projectInstrument));
    EXPECT_EQ (mc->getGUIDesigner()->getPresetParameters(), instrument().getSelectedPreset());
    EXPECT_FALSE (mc->isSamplerReloadInProgress());

    // A file that is no project changes nothing.
    const auto notAProject = file.getSiblingFile ("preset.xml");
    // Well-formed XML with another root element, so it is the content that is refused and not the
    // parsing.
    ASSERT_TRUE (notAProject.replaceWithText ("<PRESET/>"));
    auto* played = &instrument();
    // Holding the tree lets the check below compare identity: even a reload of an equal instrument
    // would count as a change.
    const auto playedTree = played->getState();
    canvas().onPresetFileChosen (notAProject);
    EXPECT_EQ (instrument().getState(), playedTree);
}

TEST_F (DesignerCallbackWiringTest, SequencerAndTransportSwitchTheArpAndRaiseTheEngineRequests)
{
    // Creating a grid switches on both arpeggiator and synth in the preset, though neither was set
    // by the test.
    canvas().onPatternGridCreated();
    EXPECT_TRUE ((bool) preset().getState()[IDs::arpEnabled]);
    EXPECT_TRUE ((bool) preset().getState()[IDs::synthEnabled]);
    // The synth editor adds the arpeggiator module to layer 0.
    EXPECT_TRUE (layer (0).getState().getChildWithName (IDs::ARP).isValid());

    canvas().onDrumTransport (true);
    // The requests are left in atomics for the audio side. No device runs in this test, so they
    // can still be read here.
    EXPECT_EQ (engine().noteOnRequest.load(), 1);
    EXPECT_EQ (engine().transportPlaying.load(), 1);
    EXPECT_TRUE (engine().getDrumSequencer().isRunning());
    EXPECT_EQ (canvas().currentStepProvider(), engine().getDrumSequencer().getCurrentStep());

    canvas().onDrumTransport (false);
    EXPECT_EQ (engine().noteOffRequest.load(), 1);
    EXPECT_EQ (engine().transportPlaying.load(), 0);
    EXPECT_FALSE (engine().getDrumSequencer().isRunning());
    // A stopped sequencer reports -1 as its step, which is different from standing on step 0.
    EXPECT_EQ (canvas().currentStepProvider(), -1);

    // The lane callback refreshes the addressed design; other or broken ids refresh nothing.
    addNode (IDs::StepSequencer);
    // There is nothing to compare in this loop: it passes when the valid ids, the ids of absent
    // nodes and the malformed ones are all taken without a crash.
    for (const auto* id :
         { "seqLane:1", "seqLane:1:step:3", "patternLane:7:2", "seqLane:", "patternLane:x", "gain" })
        mc->getGUIDesigner()->getLaneValueCallback() (id);

    // Drum link values reach the engine's sequencer through the designer's callback.
    mc->getGUIDesigner()->getDrumControlCallback() ("drumSteps", 0.5f);
    // The callback takes a control value and not a count: the 0.5 sent for drumSteps arrives as 8
    // steps.
    EXPECT_EQ (engine().getDrumSequencer().getStepCount(), 8);
}

TEST_F (DesignerCallbackWiringTest, PatternLaneEditCopiesTheLaneToItsTargetAndMarksModified)
{
    // Only step 2 of four is set. Steps count from 0 and unset ones read as 0, so the lane becomes
    // 0,0,1,0, stored under the link name followed by _steps.
    const int grid =
        addNode (IDs::PatternGrid,
                 { { "lane1_linkID", "cutoff" }, { "numSteps", 4 }, { "lane1_step2", 1 } })[IDs::compIndex];
    // Adding the node is itself a design edit, so the flag is cleared to leave only the lane edit
    // to be seen.
    mc->getAppParameters().projectDirty = false;

    canvas().onPatternGridEdited (grid, 1);
    EXPECT_EQ (preset().getState()["cutoff_steps"].toString(), "0,0,1,0");
    EXPECT_TRUE (mc->getAppParameters().projectDirty.load());

    // A step sequencer with that index is no pattern grid. (Adding it is a design edit.)
    const int sequencer = addNode (IDs::StepSequencer, { { "lane1_linkID", "gain" } })[IDs::compIndex];
    mc->getAppParameters().projectDirty = false;
    // The sequencer has a linked lane too, so its type alone keeps the lane from being copied and
    // the project from being marked.
    canvas().onPatternGridEdited (sequencer, 1);
    EXPECT_FALSE (preset().getState().hasProperty ("gain_steps"));
    EXPECT_FALSE (mc->getAppParameters().projectDirty.load());
}

TEST_F (DesignerCallbackWiringTest, DockPageRequestsSwitchPageInspectorAndNavigationButton)
{
    // The dock's request type, followed by the page, inspector panel and navigation button
    // expected from it.
    struct Case
    {
        int type, page, panel, button;
    };

    // Types 0 and 1 share page 1, and type 5 alone goes to panel 2. The unknown types 9 and -1
    // come after it and expect page 6 with no button chosen. As the page carries over from row to
    // row, the order matters.
    const Case cases[] = { { 0, 1, 1, 1 }, { 1, 1, 1, 1 }, { 2, 2, 1, 2 },  { 3, 3, 1, 3 },
                           { 4, 4, 1, 4 }, { 5, 6, 2, 6 }, { 9, 6, 1, -1 }, { -1, 6, 1, -1 } };

    int button = -1;
    // Takes the place of the navigation bar's handler and records the button. With the variable
    // reset before each case, -1 means that no button was selected.
    mc->getCallbackWiring().selectNavigationButton = [&button] (int b) { button = b; };
    auto& inspector = mc->getGUIDesigner()->getPropertyInspector();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        button = -1;
        // Cleared for each case, so that a true value afterwards comes from this request; only
        // type 5 may raise it.
        inspector.rebuildRequested = false;

        mc->getRightDockPanel()->onShowEditorPage (c.type);
        EXPECT_EQ (mc->getCurrentPage(), c.page);
        EXPECT_EQ (inspector.getShownPropertyPanel(), c.panel);
        EXPECT_EQ (inspector.rebuildRequested.load(), c.type == 5);
        EXPECT_EQ (button, c.button);
    }
}

TEST_F (DesignerCallbackWiringTest, TestToggleSwitchesDesignerTogglesOrTheSampleEnginesMode)
{
    auto& designer = *mc->getGUIDesigner();
    // The same toggle does different things depending on the page, so the page has to be set
    // before each half of the test.
    mc->setPage (MainComponent::guiDesignerPage);

    mc->handleNavigationTestToggle (true);
    EXPECT_TRUE (designer.getPreviewButton().getToggleState());
    EXPECT_TRUE (designer.getTestModeButton().getToggleState());
    EXPECT_TRUE (canvas().isPreviewMode());
    EXPECT_TRUE (canvas().isTestMode());

    mc->handleNavigationTestToggle (false);
    EXPECT_FALSE (canvas().isPreviewMode());
    EXPECT_FALSE (canvas().isTestMode());

    // On the Sample Editor page the toggles stay; the engine follows the preset's hybrid switch.
    mc->setPage (MainComponent::sampleEditorPage);
    // Starts from a mode that neither expectation below uses, so reaching 0 shows that the toggle
    // really set it.
    engine().engineMode = 1;
    mc->handleNavigationTestToggle (true);
    EXPECT_EQ (engine().engineMode.load(), 0);
    EXPECT_FALSE (designer.getPreviewButton().getToggleState());
    EXPECT_FALSE (mc->isSamplerReloadInProgress());

    preset().getState().setProperty (IDs::toggleHybridMode, true, nullptr);
    // The toggle goes off here, yet the expected mode is 2 with an even mix, because the preset's
    // hybrid switch is now on.
    mc->handleNavigationTestToggle (false);
    EXPECT_EQ (engine().engineMode.load(), 2);
    EXPECT_FLOAT_EQ (engine().synthMix.load(), 0.5f);
    EXPECT_FLOAT_EQ (engine().samplerMix.load(), 0.5f);
}

//==============================================================================
namespace
{
/** The main component driven by a fake device on a thread of the test's own. */
struct DesignerCallbackWiringAudio : public DesignerCallbackWiringTest
{
    // Any real device is closed before the fake one is announced, so blocks are rendered only when
    // the test asks for them.
    void SetUp() override
    {
        DesignerCallbackWiringTest::SetUp();
        mc->getDeviceManager().closeAudioDevice();
        MainComponentTestAccess::audioHost (*mc).audioDeviceAboutToStart (&device);
    }

    // Plays the given number of blocks on the calling thread and returns the highest level on
    // either channel. Four blocks of 256 are 1024 samples, about 23 ms, which is shorter than the
    // 45 ms test tone at its own pitch.
    float renderPeak (int blocks)
    {
        juce::AudioBuffer<float> output (2, 256);
        float peak = 0.0f;

        for (int i = 0; i < blocks; ++i)
        {
            // The buffer is reused, so it is cleared to keep the last block's audio out of the
            // next measurement.
            output.clear();
            MainComponentTestAccess::audioHost (*mc).audioDeviceIOCallbackWithContext (
                nullptr, 0, output.getArrayOfWritePointers(), 2, 256, {});
            peak = juce::jmax (peak, output.getMagnitude (0, 256));
        }

        return peak;
    }

    // Outlives its use by the main component, because TearDown drops that before the fixture's
    // members are destroyed.
    FakeAudioDevice device{ 44100.0, 256 };
};
} // namespace

TEST_F (DesignerCallbackWiringAudio, DrumPadSampleSoundsOnThePadsNote)
{
    mc->loadDrumPadSampleFile (writeWiringWav ("pad-tone.wav"), 39);
    TestSupport::pumpUntil ([&] { return ! mc->getMappingEditor()->isImporting(); });
    ASSERT_EQ (lastRootNote (0), 39);

    // Note 60 lies outside the sample's single-key range, so silence here shows that the pad
    // answers to its own note only.
    mc->getKeyboardState().noteOn (1, 60, 1.0f);
    EXPECT_LT (renderPeak (4), 1.0e-4f);
    mc->getKeyboardState().noteOff (1, 60, 0.0f);

    mc->getKeyboardState().noteOn (1, 39, 1.0f);
    // The tone peaks at 0.25 in the file; the low limit leaves room for gain and envelopes while
    // still ruling out silence.
    EXPECT_GT (renderPeak (4), 0.01f);
}

TEST_F (DesignerCallbackWiringAudio, RebindsWaitForTheDeviceBlocksAndLetGo)
{
    // Two presets are needed so that the loop below really changes the selection each time.
    instrument().addPreset ("Second");
    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };

    // Renders without pause while the main thread switches presets and modes. No fatal assertion
    // may stand between here and the join, because destroying a thread that is still joinable ends
    // the program.
    std::thread deviceThread (
        [this, &running, &blocks]
        {
            juce::AudioBuffer<float> output (2, 256);
            while (running.load())
            {
                MainComponentTestAccess::audioHost (*mc).audioDeviceIOCallbackWithContext (
                    nullptr, 0, output.getArrayOfWritePointers(), 2, 256, {});
                ++blocks;
            }
        });

    // On this page the toggle changes the engine's mode, which is the path that has to wait for
    // running blocks.
    mc->setPage (MainComponent::sampleEditorPage);
    for (int i = 0; i < 40; ++i)
    {
        // The preset alternates every round and the toggle is on in every third, so the two
        // changes meet in varying combinations. The last round is 39, and 39 % 2 leaves preset 1
        // selected, as checked below.
        mc->selectPresetByIndex (i % 2);
        mc->handleNavigationTestToggle (i % 3 == 0);
    }

    running = false;
    // The join comes before the checks, so that no block is still running when the counters are
    // read.
    deviceThread.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (instrument().getSelectedPresetIndex(), 1);
    EXPECT_FALSE (mc->isSamplerReloadInProgress());
    // Every block entered must also have been left; a count stuck above zero would keep the next
    // rebind waiting.
    EXPECT_EQ (MainComponentTestAccess::engineBlocksInFlight (*mc).load(), 0);
}
