/*
 * Checks how the synth editor page edits the preset tree: adding and deleting layers and modules,
 * giving out ids, restoring links and applying templates. Edits go straight into the engine's
 * selected preset, while the page's layer records and browser rows follow in a rebuild that is
 * often deferred to the message loop, so tests run the pending messages before reading them. The
 * page is made after the tree is prepared, and put in a window just where real clicks are needed.
 * Templates touch both the preset and the designer's GUI tree, and one undo has to bring both
 * back. One test compares new module nodes with a stored XML file, and another renders audio to
 * prove that an added oscillator sounds.
 */
#include "Designer/GUIDesigner.h"
#include "EngineRender.h"
#include "SynthEditor/SynthEditor.h"

#include "TestPaths.h"

#include <Engine/AudioModuleManager.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/TreeValues.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A blank project of one preset played by a real engine; the page is made on demand, with or
    without a designer over the project's GUI tree. */
class SynthEditorPage : public ::testing::Test
{
protected:
    // Leaves one selected preset in the instrument node before the engine is built on it. The
    // shared undo history is cleared first, so steps from an earlier test cannot be counted here.
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        root = createBlankProjectRoot();
        auto instrument = root.getChildWithName (IDs::INSTRUMENT);
        instrument.removeAllChildren (nullptr);
        instrument.appendChild (createDefaultPresetState ("One"), nullptr);
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        engine = std::make_unique<AudioModuleManager> (instrument);
        // Prepared with the same block size that render() uses, so that the engine can play notes.
        engine->prepare (48000.0, synthPageBlock);
    }

    // The page goes before the designer and the engine it borrows from. Tests that have already
    // dropped the page are allowed for by the null check.
    void TearDown() override
    {
        if (page != nullptr)
            window.removeChildComponent (page.get());
        window.removeFromDesktop();
        page = nullptr;
        designer = nullptr;
        engine = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    InstrumentParameters& parameters() { return engine->getSamplerProcessor().getInstrumentParameters(); }
    // Follows the selected preset, which stays "One" even in a test that appends a second preset.
    juce::ValueTree preset() { return engine->getSamplerProcessor().getSelectedPreset()->getState(); }

    SynthEditor& make (bool withDesigner = false)
    {
        // Created ahead of the page, which is handed its raw pointer, or null when no designer was
        // asked for.
        if (withDesigner)
            designer = std::make_unique<GUIDesigner> (root, parameters(), false, keyboardState);
        page = std::make_unique<SynthEditor> (parameters(), designer.get());
        return *page;
    }

    /** Shows the page in a window, so that its browser's buttons take real clicks. */
    void show()
    {
        // Needs a page from make(); the desktop window supplies the native peer that click() sends
        // its events to.
        window.setBounds (0, 0, 900, 900);
        page->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*page);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void click (juce::Component& on)
    {
        // A component that is not on screen cannot take a click, so this fails early with its
        // name.
        ASSERT_TRUE (on.isShowing()) << on.getName();
        // Aims at the centre of the component, translated into the window's coordinates.
        const auto point = window.getLocalPoint (&on, on.getLocalBounds().getCentre()).toFloat();
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        for (auto buttons :
             { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, buttons,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime += 300);
    }

    /** Runs the posted messages (the deferred rebuilds among them). */
    static void runMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    // Appends a layer whose index is its child position. An empty id leaves the default layer's
    // own state untouched, while an empty name removes the name property, as in a file that never
    // had one. The returned handle refers to the node inside the preset.
    juce::ValueTree appendLayer (const juce::String& layerId, const juce::String& name)
    {
        auto layer = createDefaultLayerState (preset().getNumChildren(), name);
        if (layerId.isNotEmpty())
            layer.setProperty (IDs::layerId, layerId, nullptr);
        if (name.isEmpty())
            layer.removeProperty (IDs::layerName, nullptr);
        preset().appendChild (layer, nullptr);
        return layer;
    }

    // Has a name but no audio behind it; the tests need just a node of type SAMPLE.
    static juce::ValueTree sampleNode()
    {
        juce::ValueTree sample (IDs::SAMPLE);
        sample.setProperty (IDs::sampleName, "kick.wav", nullptr);
        return sample;
    }

    // Returns the RMS level of the rendered blocks, so silence gives 0.
    float render (int blocks, bool noteOn)
    {
        return renderEngineRms (*engine, synthPageBlock, blocks, noteOn);
    }

    // Shared by prepare() and render(), so that the two cannot drift apart.
    static constexpr int synthPageBlock = 256;
    juce::ValueTree root;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<GUIDesigner> designer;
    std::unique_ptr<SynthEditor> page;
    juce::Component window;
    juce::int64 eventTime = 1000;
};

/** The GUI node without its layer list. */
juce::ValueTree synthPageComponents (const juce::ValueTree& gui)
{
    // Works on a copy, because removing the list from the live tree would change the project.
    auto copy = gui.createCopy();
    copy.removeChild (copy.getChildWithName (IDs::LAYERS), nullptr);
    return copy;
}

// A layer without an id adds an empty string, so the size of the result is still the number of
// layers.
juce::StringArray synthPageLayerIds (const juce::ValueTree& preset)
{
    juce::StringArray ids;
    for (const auto& child : preset)
        if (child.hasType (IDs::LAYER))
            ids.add (child[IDs::layerId].toString());
    return ids;
}
} // namespace

TEST_F (SynthEditorPage, LoadedIdsAreNeverGivenOutAgain)
{
    // Starts from an empty preset so that the child positions and ids below are exactly known.
    preset().removeAllChildren (nullptr);
    auto second = appendLayer ("layer_2", "Bass");
    juce::ValueTree loadedOsc (IDs::OSC);
    loadedOsc.setProperty (IDs::moduleId, "OSC_layer_2_14", nullptr);
    second.appendChild (loadedOsc, nullptr);
    appendLayer ("layer_9", "Lead");
    // Takes child position 2 without being a layer, so positions and layer records stop running in
    // step from here on.
    preset().appendChild (juce::ValueTree ("OTHER"), nullptr);
    appendLayer ({}, {}); // child position 3, no name

    // A module of another preset counts too.
    auto other = createDefaultPresetState ("Two");
    auto otherLayer = createDefaultLayerState (0, "Other");
    juce::ValueTree otherArp (IDs::ARP);
    otherArp.setProperty (IDs::moduleId, "ARP_layer_1_20", nullptr);
    otherLayer.appendChild (otherArp, nullptr);
    other.appendChild (otherLayer, nullptr);
    root.getChildWithName (IDs::INSTRUMENT).appendChild (other, nullptr);

    auto& synth = make();
    // Four children but three records: the "OTHER" node is passed over.
    ASSERT_EQ (synth.getNumLayerRecords(), 3);
    EXPECT_EQ (synth.getLayerRecord (2)->layerName, "Layer 3");
    EXPECT_EQ (synth.getLayerRecord (2)->layerId, "layer_3");
    EXPECT_EQ (synth.getDockLayerBrowser().layerItems.size(), 3);

    auto* record = synth.addLayer ("Pad");
    ASSERT_NE (record, nullptr);
    // One above the highest layer number loaded, 9, although there are just three layers.
    EXPECT_EQ (record->layerId, "layer_10");
    EXPECT_EQ (record->layerTree[IDs::layerId].toString(), "layer_10");
    // Counts layers and not children: the new one is the fourth layer, so 3, though it sits at
    // child position 4.
    EXPECT_EQ ((int) record->layerTree[IDs::layerIndex], 3);

    synth.addModuleNode (3, "LFO");
    // The id joins the type, the layer id and a running number. That number is shared by all
    // module types and presets: the highest loaded is the 20 of the other preset's ARP, so the LFO
    // gets 21.
    EXPECT_EQ (record->layerTree.getChild (record->layerTree.getNumChildren() - 1)[IDs::moduleId].toString(),
               "LFO_layer_10_21");
}

TEST_F (SynthEditorPage, DeletingALayerKeepsSamplesAndNeverLeavesThePresetWithoutALayer)
{
    preset().removeAllChildren (nullptr);
    appendLayer ("layer_1", "Only");
    auto& synth = make();
    // A module alone does not save a layer from deletion; samples do.
    synth.addModuleNode (0, "LFO");

    // A layer without samples goes; a "Sample Layer" takes its place.
    synth.deleteLayer (0);
    // The replacement gets a new number, so "layer_1" is not used twice.
    EXPECT_EQ (synthPageLayerIds (preset()), juce::StringArray ("layer_2"));
    EXPECT_EQ (preset().getChildWithName (IDs::LAYER)[IDs::layerName].toString(), "Sample Layer");
    EXPECT_EQ (synth.getNumLayerRecords(), 0) << "until the deferred rebuild";
    // Without this there would be no record 0 to fetch below.
    runMessages();
    ASSERT_EQ (synth.getNumLayerRecords(), 1);

    // A layer with samples keeps them and loses only its modules; the last OSC switches the synth off.
    auto layer = synth.getLayerRecord (0)->layerTree;
    // The children end up as sample, OSC, ARP, sample. With the modules in the middle, a removal
    // loop that skips a node after each deletion would leave one of them behind.
    layer.appendChild (sampleNode(), nullptr);
    synth.addModuleNode (0, "OSC");
    synth.addModuleNode (0, "ARP");
    layer.appendChild (sampleNode(), nullptr);
    // Switched on by hand, so that finding it off later is due to the deletion.
    preset().setProperty (IDs::synthEnabled, true, nullptr);

    synth.deleteLayer (0);
    // The same id as before shows that the layer itself was kept and not replaced by a new one.
    EXPECT_EQ (synthPageLayerIds (preset()), juce::StringArray ("layer_2"));
    ASSERT_EQ (layer.getNumChildren(), 2);
    EXPECT_TRUE (layer.getChild (0).hasType (IDs::SAMPLE) && layer.getChild (1).hasType (IDs::SAMPLE));
    EXPECT_FALSE ((bool) preset()[IDs::synthEnabled]);
    EXPECT_EQ (synth.getNumLayerRecords(), 1);

    // One index past the end and one below zero; neither may change the layer.
    synth.deleteLayer (5); // ignored
    synth.deleteLayer (-1);
    EXPECT_EQ (layer.getNumChildren(), 2);
}

TEST_F (SynthEditorPage, RemovingAModuleTakesTheFirstMatchAndSwitchesTheSynthOffWithTheLastOscillator)
{
    auto& synth = make();
    auto* record = synth.addLayer ("Lead");
    ASSERT_NE (record, nullptr);
    // Taken from the record count, so the test does not depend on how many layers the preset
    // starts with.
    const int layerIndex = synth.getNumLayerRecords() - 1;
    synth.addModuleNode (layerIndex, "OSC");
    synth.addModuleNode (layerIndex, "OSC");
    preset().setProperty (IDs::synthEnabled, true, nullptr);
    // Both ids are read before anything is removed, since positions shift afterwards.
    const auto first = record->layerTree.getChild (0)[IDs::moduleId].toString();
    const auto second = record->layerTree.getChild (1)[IDs::moduleId].toString();

    // An unknown id in a real layer, then a real id in a layer that does not exist: both leave the
    // two modules in place.
    synth.removeModuleFromLayer (layerIndex, "OSC_unknown");
    synth.removeModuleFromLayer (layerIndex + 1, first);
    EXPECT_EQ (record->layerTree.getNumChildren(), 2);

    synth.removeModuleFromLayer (layerIndex, first);
    ASSERT_EQ (record->layerTree.getNumChildren(), 1);
    EXPECT_EQ (record->layerTree.getChild (0)[IDs::moduleId].toString(), second);
    // One oscillator remains, so the synth stays on; removing that one is what switches it off.
    EXPECT_TRUE ((bool) preset()[IDs::synthEnabled]);

    synth.removeModuleFromLayer (layerIndex, second);
    EXPECT_FALSE ((bool) preset()[IDs::synthEnabled]);
}

TEST_F (SynthEditorPage, ThreeRefreshRequestsGiveOneRebuild)
{
    auto& synth = make();
    // Uses up messages left over from building the page, so they are not counted as rebuilds.
    runMessages();
    int rebuilds = 0;
    synth.getDockLayerBrowser().onLayoutChanged = [&rebuilds] { ++rebuilds; };

    synth.requestLayerRefresh();
    synth.requestLayerRefresh();
    synth.requestLayerRefresh();
    // A request only posts work; nothing is laid out until the message loop runs.
    EXPECT_EQ (rebuilds, 0);
    runMessages();
    // The three requests are merged into a single rebuild.
    EXPECT_EQ (rebuilds, 1);

    // A page gone before its message runs is not touched.
    synth.requestLayerRefresh();
    // The callback refers to a local counter, so it is taken off before the page goes.
    synth.getDockLayerBrowser().onLayoutChanged = nullptr;
    page = nullptr;
    // There is nothing to compare here: the test passes if the pending message runs without
    // touching the destroyed page.
    runMessages();
}

TEST_F (SynthEditorPage, ModuleNodesMatchTheGoldenFile)
{
    preset().removeAllChildren (nullptr);
    preset().setProperty (IDs::synthEnabled, 1.0, nullptr);
    auto& synth = make();
    auto* record = synth.addLayer ("Lead");
    ASSERT_NE (record, nullptr);

    // The last type is not one of the known modules; the stored file fixes what is written for it
    // too.
    for (const auto* type : { "OSC", "LFO", "ARP", "XYZ" })
        synth.addModuleNode (0, type);

    // Gathers copies under one root, because a node that already has a parent cannot be appended
    // to another.
    juce::ValueTree modules ("MODULES");
    for (const auto& child : record->layerTree)
        if (! child.hasType (IDs::SAMPLE))
            modules.appendChild (child.createCopy(), nullptr);

    const auto golden = juce::File (KAVRINO_FIXTURES_DIR "/SynthEditor/module_nodes.xml");
    ASSERT_TRUE (golden.existsAsFile());
    // Compares the whole text, so even a changed order of properties or a different id number
    // makes the test fail.
    EXPECT_EQ (modules.toXmlString(), golden.loadFileAsString());
}

TEST_F (SynthEditorPage, LinksToModulesAndGlobalParametersComeBackOnReopening)
{
    preset().removeAllChildren (nullptr);
    auto layer = appendLayer ("layer_1", "Lead");
    juce::ValueTree osc (IDs::OSC);
    osc.setProperty (IDs::moduleId, "OSC_layer_1_1", nullptr);
    // Starts at 0, so that the 0.5 written through the link below can be recognised.
    osc.setProperty (IDs::synthDetune, 0.0, nullptr);
    layer.appendChild (osc, nullptr);
    // This id begins with the whole of the first one, "OSC_layer_1_1". Matching by prefix alone
    // would link the control to the wrong module.
    juce::ValueTree longer (IDs::OSC);
    longer.setProperty (IDs::moduleId, "OSC_layer_1_12", nullptr);
    layer.appendChild (longer, nullptr);

    auto gui = root.getChildWithName (IDs::GUI);
    ASSERT_TRUE (gui.isValid());
    const auto addControl = [&gui] (const juce::String& linkID)
    {
        juce::ValueTree knob (IDs::KNOB);
        knob.setProperty (IDs::linkID, linkID, nullptr);
        gui.appendChild (knob, nullptr);
    };
    // A link reads as layer index, module id and parameter, then a bar and the control's id.
    // "global" takes the place of the module id for a parameter that belongs to no module.
    addControl ("layer_0_OSC_layer_1_1_synthDetune|gui_comp_1");
    addControl ("layer_0_OSC_layer_1_12_synthPan|gui_comp_2");
    addControl ("layer_0_global_gain|gui_comp_3");
    addControl ("layer_0_OSC_layer_7_3_synthPan|gui_comp_4"); // no such module
    // A bare parameter name, with no layer or module in it.
    addControl ("synthDetune");

    // The controls are already in the GUI tree, so the page has to restore their links by itself.
    auto& synth = make (true);
    auto& connections = synth.getConnectionManager();

    const auto detune = connections.readParameterConnection ("layer_0_OSC_layer_1_1_synthDetune|gui_comp_1");
    EXPECT_TRUE (detune.active);
    EXPECT_EQ (detune.moduleInstanceID, "OSC_layer_1_1");
    EXPECT_EQ (detune.parameterID, "synthDetune");
    EXPECT_EQ (
        connections.readParameterConnection ("layer_0_OSC_layer_1_12_synthPan|gui_comp_2").moduleInstanceID,
        "OSC_layer_1_12");
    EXPECT_EQ (connections.readParameterConnection ("layer_0_global_gain|gui_comp_3").parameterID, "gain");
    // Reading a link to a module that does not exist gives an inactive connection.
    EXPECT_FALSE (connections.readParameterConnection ("layer_0_OSC_layer_7_3_synthPan|gui_comp_4").active);

    // The control's writes reach the module again.
    EXPECT_TRUE (synth.setLayerModuleParameter (0, detune.parameterID, 0.5f, detune.moduleInstanceID));
    // The local handle and the preset share one node, so the page's write shows up here.
    EXPECT_DOUBLE_EQ ((double) osc[IDs::synthDetune], 0.5);

    // Rebuilding again adds no second copy.
    const int count = connections.getConnectionsTree().getNumChildren();
    synth.rebuildLayerList();
    EXPECT_EQ (connections.getConnectionsTree().getNumChildren(), count);
    // The highest module number loaded is 12, so the next one is 13.
    EXPECT_EQ (synth.getNextModuleNumber(), 13);
}

TEST_F (SynthEditorPage, AddOscByMouseSounds)
{
    preset().setProperty (IDs::synthEnabled, 1, nullptr);
    engine->engineMode.store (1);
    auto& synth = make();
    show();
    runMessages();

    auto& browser = synth.getLayerBrowser();
    click (browser.addLayerButton);
    // The click and the rebuild it asks for both need the message loop before the new row exists.
    runMessages();
    ASSERT_EQ (browser.layerItems.size(), 1);
    EXPECT_EQ (synth.getLayerRecord (0)->layerName, "New Layer");

    // The row is fetched from the browser after the rebuild, because rebuilding replaces the rows.
    click (browser.layerItems[0]->addOscButton);
    runMessages();

    const auto layer = synth.getLayerRecord (0)->layerTree;
    ASSERT_TRUE (layer.getChildWithName (IDs::OSC).isValid());
    // The module carries a synthEnabled of its own, apart from the one set on the preset above.
    EXPECT_TRUE ((bool) layer.getChildWithName (IDs::OSC)[IDs::synthEnabled]);
    ASSERT_EQ (browser.layerItems[0]->sections.size(), 1) << "the rebuilt row shows the module";
    // Twenty blocks of 256 samples are 5120 samples, about 107 ms at 48 kHz.
    EXPECT_GT (render (20, true), 0.01f);
}

TEST_F (SynthEditorPage, TemplateChooserAndButtonsReachTheTemplates)
{
    auto& synth = make();
    auto& chooser = synth.getTemplateChooser();
    ASSERT_EQ (chooser.getNumItems(), 3);
    EXPECT_EQ (chooser.getItemText (0), "Synth Template");
    EXPECT_EQ (chooser.getItemText (2), "FX Template");

    // Item ids start at 1 while item positions start at 0, so id 1 is "Synth Template" and id 3 is
    // "FX Template". The synchronous notification applies the template before the call returns.
    chooser.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (synthPageLayerIds (preset()).size(), 1);
    EXPECT_EQ (synth.getSettingsPanel().getSectionNames().size(), 0);

    chooser.setSelectedId (3, juce::sendNotificationSync);
    // The FX template leaves the preset without layers, so the button press below has something
    // visible to bring back.
    EXPECT_EQ (synthPageLayerIds (preset()).size(), 0);
    EXPECT_EQ (synth.getSettingsPanel().getSectionNames(), juce::StringArray ("COMPONENTS"));

    // triggerClick() posts the click, so it takes effect once the messages have run.
    synth.getTemplateButton (0).triggerClick();
    runMessages();
    EXPECT_EQ (synthPageLayerIds (preset()).size(), 1);
    EXPECT_EQ (synth.getTemplateButton (1).getButtonText(), "Sample Template");
}

TEST_F (SynthEditorPage, EachTemplateResetsThePresetAndOneUndoRestoresPresetAndComponents)
{
    appendLayer ("layer_1", "Drums");
    auto& synth = make (true);
    auto gui = root.getChildWithName (IDs::GUI);
    ASSERT_TRUE (gui.isValid());
    ASSERT_NE (designer->getGUIView(), nullptr);

    // A design of one control and a preset with a sampled layer.
    ASSERT_GT (synth.getNumLayerRecords(), 0);
    // A linked control that no template contains, so its loss and its return can both be seen.
    designer->addKnob (500, 500, "reverbMix", "Mix");
    const auto designBefore = gui.createCopy();
    synth.getLayerRecord (0)->layerTree.appendChild (sampleNode(), nullptr);
    // Differs from the 0.01 that the synth template sets, which proves that the value was reset.
    preset().setProperty (IDs::attack, 0.3, nullptr);
    // A real copy; a plain handle would change along with the preset and the comparison would
    // always succeed.
    const auto presetBefore = preset().createCopy();
    KUndoManager::getInstance()->clearUndoHistory();

    struct Case
    {
        // A pointer to the member function that applies the template, so one loop can run all
        // three.
        void (SynthEditor::*apply)();
        const char* step;
        bool synthOn;
        // Links and captions are expected in the order of the GUI tree's children.
        juce::StringArray links;
        juce::StringArray captions;
    };
    const Case cases[] = {
        { &SynthEditor::applySynthTemplate,
          "Apply Synth Template",
          true,
          { "synthWaveform", "attack", "decay", "sustain", "release", "filterCutoff", "gain" },
          { "Waveform", "Attack", "Decay", "Sustain", "Release", "Cutoff", "Volume" } },
        { &SynthEditor::applySampleTemplate,
          "Apply Sample Template",
          false,
          { "attack", "decay", "sustain", "release", "gain" },
          { "Attack", "Decay", "Sustain", "Release", "Volume" } },
        { &SynthEditor::applyFXTemplate,
          "Apply FX Template",
          false,
          { "drive", "filterCutoff", "gain" },
          { "Drive", "Filter", "Output" } },
    };

    // Each round ends with an undo, so each template starts from the same preset and design.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        (synth.*c.apply)();
        auto* undo = KUndoManager::getInstance();
        EXPECT_EQ (undo->getUndoDescription(), c.step);

        EXPECT_EQ ((bool) preset()[IDs::synthEnabled], c.synthOn);
        if (c.synthOn)
        {
            ASSERT_EQ (preset().getNumChildren(), 1);
            const auto layer = preset().getChild (0);
            EXPECT_EQ (layer[IDs::layerName].toString(), "Synth Layer");
            ASSERT_EQ (layer.getNumChildren(), 1);
            EXPECT_TRUE (layer.getChild (0).hasType (IDs::OSC));
            EXPECT_EQ ((int) layer.getChild (0)[IDs::synthWaveform], 1);
            EXPECT_DOUBLE_EQ ((double) preset()[IDs::attack], 0.01);
            EXPECT_DOUBLE_EQ ((double) preset()[IDs::release], 0.4);
        }
        else
        {
            EXPECT_EQ (preset().getNumChildren(), 0);
        }

        // The design holds the template's linked controls with their captions, images and
        // the layer list kept.
        juce::StringArray links, captions;
        for (const auto& child : gui)
        {
            // A label counts as a caption even if it had a link; other nodes count when they carry
            // a linkID.
            if (child.hasType (IDs::LABEL))
                captions.add (child[IDs::text].toString());
            else if (child.hasProperty (IDs::linkID))
                links.add (child[IDs::linkID].toString());

            // Bookkeeping nodes hold data and are not drawn, so no component is expected for them.
            if (! isGuiBookkeepingNode (child))
            {
                EXPECT_NE (designer->getGUIView()->getDesigns().findComponentForNode (child), nullptr)
                    << "the canvas shows " << child.getType().toString();
            }
        }
        EXPECT_EQ (links, c.links);
        EXPECT_EQ (captions, c.captions);
        EXPECT_EQ (gui.getChildWithName (IDs::IMAGES).isValid(),
                   designBefore.getChildWithName (IDs::IMAGES).isValid());
        EXPECT_EQ (gui.getChildWithName (IDs::LAYERS).isValid(),
                   designBefore.getChildWithName (IDs::LAYERS).isValid());

        // A single step has to cover the preset and the GUI tree together; two steps would leave
        // one of them changed here.
        ASSERT_TRUE (undo->undo());
        EXPECT_TRUE (preset().isEquivalentTo (presetBefore));
        // The design's components come back; the layer list stays the designer's (it may keep
        // the groups the template's controls were filed under).
        EXPECT_TRUE (synthPageComponents (gui).isEquivalentTo (synthPageComponents (designBefore)))
            << gui.toXmlString();
        // Equal trees are not enough: the canvas must also have made components again for the
        // nodes that undo brought back.
        for (const auto& child : gui)
            if (! isGuiBookkeepingNode (child))
            {
                EXPECT_NE (designer->getGUIView()->getDesigns().findComponentForNode (child), nullptr)
                    << "the canvas shows the restored " << child.getType().toString();
            }
        // The first group is looked up by its id and not by position, since the list may have
        // gained other groups.
        const auto group = designBefore.getChildWithName (IDs::LAYERS).getChild (0);
        EXPECT_TRUE (gui.getChildWithName (IDs::LAYERS)
                         .getChildWithProperty ("layerGroupID", group["layerGroupID"])
                         .isEquivalentTo (group));
        // Drops the step that could be redone, so the next template starts with an empty history.
        undo->clearUndoHistory();
    }

    // Repeated templates never repeat a module id.
    synth.applySynthTemplate();
    // Kept as text, because the second template replaces the node it was read from.
    const auto firstId = preset().getChild (0).getChild (0)[IDs::moduleId].toString();
    synth.applySynthTemplate();
    EXPECT_NE (preset().getChild (0).getChild (0)[IDs::moduleId].toString(), firstId);
}

TEST_F (SynthEditorPage, TheDesignersSelectionClearsTheSettingsPanel)
{
    auto& synth = make (true);
    auto gui = root.getChildWithName (IDs::GUI);
    synth.showSectionProperties ("COMP");
    ASSERT_EQ (synth.getSettingsPanel().getSectionNames(), juce::StringArray ("COMPONENTS"));

    // One more than the number of children, a value that selects no control here.
    gui.setProperty (IDs::selectedComp, gui.getNumChildren() + 1, nullptr);
    EXPECT_TRUE (synth.getSettingsPanel().getSectionNames().isEmpty());

    // Fills the panel again, so that the second check does not pass on the emptiness left by the
    // first.
    synth.showSectionProperties ("COMP");
    gui.setProperty (IDs::selectedComp, 0, nullptr);
    EXPECT_TRUE (synth.getSettingsPanel().getSectionNames().isEmpty()) << "\"OSC\" shows nothing";
}
