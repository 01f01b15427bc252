#include "App/FakeAppDialogs.h"
#include "Common/Services/ProjectFiles.h"
#include "Mapping/MappingEditor.h"
#include "SampleImportFixtures.h"
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

namespace
{
/** A preset of two layers ("Keys" with five samples, a nameless one with two) under a real
    instrument, the page over it with recorded owner hooks and fake dialogs. */
class MappingEditorPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        juce::ModifierKeys::currentModifiers = {};
        folder = TestSupport::freshFolder ("mapping-page");

        instrumentTree = juce::ValueTree (IDs::INSTRUMENT);
        auto preset = SampleImportFixtures::keysOnlyPreset ("One");
        auto nameless = createDefaultLayerState (1, "");
        nameless.removeProperty (IDs::layerName, nullptr);
        preset.appendChild (nameless, nullptr);
        instrumentTree.appendChild (preset, nullptr);
        instrument = std::make_unique<InstrumentParameters> (instrumentTree);

        for (int i = 0; i < 5; ++i)
            layer (0).addSample (folder.getChildFile ("s" + juce::String (i) + ".wav"), 40 + i, 40 + i,
                                 40 + i, 0, 127);
        layer (1).addSample (folder.getChildFile ("t0.wav"), 60, 60, 60, 0, 127);
        layer (1).addSample (folder.getChildFile ("t1.wav"), 61, 61, 61, 0, 127);
    }

    void TearDown() override
    {
        editorHolder = nullptr;
        instrument = nullptr;
        juce::ModifierKeys::currentModifiers = {};
        KUndoManager::getInstance()->clearUndoHistory();
    }

    MappingEditor& make()
    {
        editorHolder = std::make_unique<MappingEditor> (*instrument, keyboard);
        auto& editor = *editorHolder;
        editor.setDialogs (&dialogs);
        editor.setEngineMode = [this] (int mode) { modes.push_back (mode); };
        editor.reloadEngineSamples = [this] { ++reloads; };
        editor.playSamplePreview = [this] (const juce::File& file)
        { previews.push_back (file.getFileName()); };
        editor.stopSamplePreview = [this] { ++stops; };
        editor.setBounds (0, 0, 1200, 800);
        return editor;
    }

    PresetParameters& preset() { return *instrument->getSelectedPreset(); }
    LayerParameters& layer (int index) { return *preset().getLayer (index); }
    juce::ValueTree sample (int layerIndex, int index)
    {
        return layer (layerIndex).getSample (index)->getState();
    }

    juce::TextButton& button (const juce::String& text)
    {
        for (auto* child : editorHolder->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return *b;

        ADD_FAILURE() << "no button " << text;
        static juce::TextButton none;
        return none;
    }

    void press (const juce::String& text) { button (text).onClick(); }

    std::vector<bool> rowFlags()
    {
        std::vector<bool> flags;
        for (int i = 0; i < editorHolder->getSampleList().getNumRows(); ++i)
            flags.push_back (editorHolder->getSampleList().getRow (i)->selected);
        return flags;
    }

    /** The names in tree order: a reorder reaches the layer objects only with the next rebuild. */
    juce::StringArray sampleNames (int layerIndex)
    {
        juce::StringArray names;
        for (const auto& child : layer (layerIndex).getState())
            if (child.hasType (IDs::SAMPLE))
                names.add (child[IDs::sampleName].toString());
        return names;
    }

    /** Stores a key range without going through the setters, from a full range so that no
        intermediate pair is reversed. */
    static void storeKeys (juce::ValueTree s, int low, int high)
    {
        s.setProperty (IDs::keyStart, 0, nullptr);
        s.setProperty (IDs::keyEnd, 127, nullptr);
        s.setProperty (IDs::keyStart, low, nullptr);
        s.setProperty (IDs::keyEnd, high, nullptr);
    }

    juce::File folder;
    juce::ValueTree instrumentTree;
    std::unique_ptr<InstrumentParameters> instrument;
    juce::MidiKeyboardState keyboard;
    FakeAppDialogs dialogs;
    std::unique_ptr<MappingEditor> editorHolder;
    std::vector<int> modes;
    int reloads = 0;
    std::vector<juce::String> previews;
    int stops = 0;
};

using MappingPageIndices = std::vector<int>;
} // namespace

TEST_F (MappingEditorPage, ConstructionAndDestructionWriteTheirTraceLines)
{
    getProjectOpenTraceFile().deleteFile();
    make();
    editorHolder = nullptr;

    juce::StringArray lines;
    getProjectOpenTraceFile().readLines (lines);
    std::vector<std::string> messages;
    for (const auto& line : lines)
        if (const auto message = line.fromFirstOccurrenceOf (" - ", false, false);
            message.startsWith ("MappingEditor"))
            messages.push_back (message.toStdString());

    const std::vector<std::string> expected{
        "MappingEditor ctor begin",
        "MappingEditor ctor advancedSampleEditor created",
        "MappingEditor ctor currentPreset found layers=2",
        "MappingEditor ctor initLayerActionsMenu done",
        "MappingEditor ctor refreshSampleComponents done",
        "MappingEditor ctor loadLayerTabs done",
        "MappingEditor ctor initial selectLayer done",
        "MappingEditor ctor tab callbacks wired",
        "MappingEditor ctor child comps added",
        "MappingEditor ctor sample/key listeners added",
        "MappingEditor ctor instrument listener added",
        "MappingEditor ctor advancedSampleEditor added",
        "MappingEditor ctor preset listener added",
        "MappingEditor ctor end",
        "MappingEditor dtor begin",
        "MappingEditor dtor instrument listener removed",
        "MappingEditor dtor preset listener removed",
        "MappingEditor dtor end",
    };
    EXPECT_EQ (messages, expected);

    // Without a preset the constructor says so.
    getProjectOpenTraceFile().deleteFile();
    juce::ValueTree empty (IDs::INSTRUMENT);
    InstrumentParameters none (empty);
    {
        MappingEditor bare (none, keyboard);
        EXPECT_EQ (bare.getLayerTabs().getNumTabs(), 0);
    }
    lines.clear();
    getProjectOpenTraceFile().readLines (lines);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("MappingEditor ctor currentPreset null"));
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("MappingEditor dtor preset listener removed"));
}

TEST_F (MappingEditorPage, TabsNameTheLayersAndSelectThem)
{
    auto& page = make();
    auto& tabs = page.getLayerTabs();

    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Keys", "Layer 2" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (page.getSelectedLayerIndex(), 0);
    // Each layer with samples starts on its first one.
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0 }));
    EXPECT_EQ (page.getSampleList().getNumRows(), 5);

    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (page.getSelectedLayerIndex(), 1);
    EXPECT_EQ (page.getKeyRange().getLayerIndex(), 1);
    EXPECT_EQ (page.getSampleList().getNumRows(), 2);
    EXPECT_EQ (page.getPropertiesMenu().previousLayerIndex, 0);
    EXPECT_EQ (page.getPropertiesMenu().layerIndex, 1);
    EXPECT_EQ (page.getAdvancedSampleEditor()->getLayerIndex(), 1);

    page.selectLayer (7); // clamped to the last layer
    EXPECT_EQ (page.getSelectedLayerIndex(), 1);

    // A renamed layer renames its tab; a new layer without a name gets no tab until the next load.
    layer (0).getState().setProperty (IDs::layerName, "Piano", nullptr);
    EXPECT_EQ (tabs.getTabNames()[0], "Piano");

    auto added = createDefaultLayerState (2, "");
    added.removeProperty (IDs::layerName, nullptr);
    preset().getState().appendChild (added, nullptr);
    EXPECT_EQ (tabs.getNumTabs(), 2);
    page.loadLayerTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Piano", "Layer 2", "Layer 3" }));

    // A structure change loads the tabs again: layer 0 becomes current, whatever was before.
    page.selectLayer (1);
    preset().getState().moveChild (0, 2, nullptr);
    TestSupport::pumpUntil (
        [&]
        {
            return tabs.getTabNames() == juce::StringArray ({ "Layer 1", "Layer 2", "Piano" }) &&
                   page.getSelectedLayerIndex() == 0 && tabs.getCurrentTabIndex() == 0;
        });
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Layer 1", "Layer 2", "Piano" }));
    EXPECT_EQ (page.getSelectedLayerIndex(), 0);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
}

TEST_F (MappingEditorPage, LayerActionsMoveDeleteAndAddThroughTheMenu)
{
    auto& page = make();
    auto& tabs = page.getLayerTabs();

    tabs.popupMenuClickOnTab (0, "Keys");
    ASSERT_EQ (dialogs.menus.size(), 1u);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (dialogs.menus.back()); it.next();)
        items.add (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]"
                   : it.getItem().isSeparator   ? juce::String ("---")
                                              : juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "[Layer Actions]", "1 Move layer to left", "2 Move layer to right",
                                           "---", "3 Delete layer", "4 Add layer" }));

    // Left on the first layer does nothing; right moves it behind the second.
    ASSERT_TRUE (dialogs.chooseMenuItem (1));
    EXPECT_EQ (layer (0).getLayerName(), "Keys");
    tabs.popupMenuClickOnTab (0, "Keys");
    ASSERT_TRUE (dialogs.chooseMenuItem (2));
    EXPECT_EQ (preset().getState().getChild (1)[IDs::layerName].toString(), "Keys");
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Move Layer Up");
    TestSupport::pumpUntil ([&] { return tabs.getTabNames() == juce::StringArray ({ "Layer 1", "Keys" }); });
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Layer 1", "Keys" }));

    tabs.popupMenuClickOnTab (1, "Keys");
    ASSERT_TRUE (dialogs.chooseMenuItem (4));
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Layer 1", "Keys", "Default Layer" }));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Add Layer");

    page.selectLayer (2);
    tabs.popupMenuClickOnTab (2, "Default Layer");
    ASSERT_TRUE (dialogs.chooseMenuItem (3));
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Layer 1", "Keys" }));
    EXPECT_EQ (page.getSelectedLayerIndex(), 1);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Remove Layer");

    // A dismissed menu changes nothing.
    tabs.popupMenuClickOnTab (0, "Layer 1");
    ASSERT_TRUE (dialogs.chooseMenuItem (0));
    EXPECT_EQ (tabs.getNumTabs(), 2);
}

TEST_F (MappingEditorPage, ZoomButtonsStepAndStopAtTheirLimits)
{
    auto& page = make();

    for (int i = 0; i < 7; ++i)
        press ("+");
    EXPECT_FLOAT_EQ (page.getMapZoom(), 2.75f);
    press ("+");
    press ("+");
    EXPECT_FLOAT_EQ (page.getMapZoom(), 3.0f);
    EXPECT_FLOAT_EQ (page.getKeyRange().getZoom(), 3.0f);

    press ("Reset");
    EXPECT_FLOAT_EQ (page.getMapZoom(), 1.0f);
    for (int i = 0; i < 4; ++i)
        press ("-");
    EXPECT_FLOAT_EQ (page.getMapZoom(), 0.5f);
}

TEST_F (MappingEditorPage, TransposeClampsEachBoundAndRecordsOneStepPerSample)
{
    auto& page = make();
    auto* undo = KUndoManager::getInstance();

    struct Case
    {
        int root, low, high;
        const char* buttonText;
        int root2, low2, high2;
    };
    const Case cases[] = {
        { 120, 110, 127, "+12", 127, 122, 127 },
        { 5, 0, 10, "-12", 0, 0, 0 },
        { 60, 58, 62, "+2", 62, 60, 64 },
        { 60, 58, 62, "-1", 59, 57, 61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.buttonText);
        auto s = sample (0, 0);
        s.setProperty (IDs::rootNote, c.root, nullptr);
        storeKeys (s, c.low, c.high);
        undo->clearUndoHistory();

        page.selectSample (0);
        press (c.buttonText);
        EXPECT_EQ ((int) s[IDs::rootNote], c.root2);
        EXPECT_EQ ((int) s[IDs::keyStart], c.low2);
        EXPECT_EQ ((int) s[IDs::keyEnd], c.high2);
        EXPECT_EQ (undo->getUndoDescription(), "Set Root Note");

        ASSERT_TRUE (undo->undo());
        EXPECT_EQ ((int) s[IDs::rootNote], c.root);
        EXPECT_EQ ((int) s[IDs::keyStart], c.low);
        EXPECT_EQ ((int) s[IDs::keyEnd], c.high);
        EXPECT_FALSE (undo->canUndo());
    }

    // Without a selection nothing moves.
    press ("Deselect");
    const auto before = sample (0, 1).createCopy();
    press ("+1");
    EXPECT_TRUE (sample (0, 1).isEquivalentTo (before));
}

TEST_F (MappingEditorPage, SelectAllDeselectAndDeleteFromTheHighestIndexDown)
{
    auto& page = make();

    press ("Select All");
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0, 1, 2, 3, 4 }));
    EXPECT_EQ (rowFlags(), std::vector<bool> (5, true));
    EXPECT_EQ (page.getKeyRange().getSelectedSamples(), MappingPageIndices ({ 0, 1, 2, 3, 4 }));

    press ("Deselect");
    EXPECT_TRUE (page.getEffectiveSelection().empty());
    EXPECT_EQ (rowFlags(), std::vector<bool> (5, false));
    EXPECT_EQ (page.getPropertiesMenu().selectedSampleIndex, -1);

    // Deleting samples 1 and 3 of five leaves 0, 2 and 4 in order.
    page.getKeyRange().sendSampleToggled (1);
    page.getKeyRange().sendSampleToggled (3);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1, 3 }));
    press ("Delete");
    EXPECT_EQ (sampleNames (0), juce::StringArray ({ "s0.wav", "s2.wav", "s4.wav" }));
    EXPECT_TRUE (page.getEffectiveSelection().empty());
    EXPECT_EQ (page.getSampleList().getNumRows(), 3);

    // With nothing selected Delete removes nothing.
    press ("Delete");
    EXPECT_EQ (layer (0).getNumSamples(), 3);
}

TEST_F (MappingEditorPage, DeleteInAPresetWithoutLayersAddsOneFirst)
{
    preset().getState().removeAllChildren (nullptr);
    auto& page = make();
    EXPECT_EQ (page.getLayerTabs().getNumTabs(), 0);
    EXPECT_EQ (page.getSampleList().getNumRows(), 0);
    EXPECT_EQ (page.getKeyRange().getNumOverlays(), 0);

    KUndoManager::getInstance()->clearUndoHistory();
    press ("Delete");
    EXPECT_EQ (preset().getNumLayers(), 1);
    EXPECT_EQ (page.getLayerTabs().getNumTabs(), 1);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Add Layer");
}

TEST_F (MappingEditorPage, RowClicksWithModifiersBuildTheMultiSelection)
{
    auto& page = make();
    SampleList::Listener& rows = page;

    // Plain click selects and previews; a second plain click deselects and stops the preview.
    rows.sampleRowClicked (2);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 2 }));
    EXPECT_EQ (rowFlags(), std::vector<bool> ({ false, false, true, false, false }));
    EXPECT_EQ (page.getAdvancedSampleEditor()->getSampleIndex(), 2);
    rows.sampleRowClicked (2);
    EXPECT_TRUE (page.getEffectiveSelection().empty());
    EXPECT_EQ (stops, 1);

    // The files do not exist, so nothing is previewed; one that exists is.
    EXPECT_TRUE (previews.empty());
    ASSERT_TRUE (folder.getChildFile ("s4.wav").replaceWithText ("x"));
    rows.sampleRowClicked (4);
    EXPECT_EQ (previews, std::vector<juce::String> ({ "s4.wav" }));

    // Shift extends from the stored selection; Ctrl toggles, and a removal does not preview.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    rows.sampleRowClicked (1);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1, 2, 3, 4 }));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    previews.clear();
    rows.sampleRowClicked (4);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1, 2, 3 }));
    EXPECT_TRUE (previews.empty());
    rows.sampleRowClicked (4);
    EXPECT_EQ (previews, std::vector<juce::String> ({ "s4.wav" }));

    // Shift again: anchored on the last entry of the multi-selection (4).
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    rows.sampleRowClicked (0);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0, 1, 2, 3, 4 }));
    rows.sampleRowClicked (9); // outside the rows
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0, 1, 2, 3, 4 }));
    juce::ModifierKeys::currentModifiers = {};

    // A plain click empties the multi-selection.
    rows.sampleRowClicked (3);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 3 }));

    // The range request and the lasso.
    rows.sampleRangeRequested (1);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1, 2, 3 }));
    rows.samplesLassoed ({ 4, 0, 4, 7 }, true);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0, 1, 2, 3, 4 }));
    rows.samplesLassoed ({ 2 }, false);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 2 }));

    // The key map: a click selects without preview; an empty lasso without add deselects.
    previews.clear();
    page.getKeyRange().sendSampleClicked (1);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1 }));
    EXPECT_TRUE (previews.empty());
    page.getKeyRange().sendLassoSelection ({}, false);
    EXPECT_TRUE (page.getEffectiveSelection().empty());
    page.getKeyRange().sendLassoSelection ({ 3, 1 }, false);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1, 3 }));
    EXPECT_EQ (page.getPropertiesMenu().selectedSampleIndex, 1);
}

TEST_F (MappingEditorPage, DraggingAMultiSelectionKeepsEachWidthAndStopsAtTheEdge)
{
    auto& page = make();
    auto& map = page.getKeyRange();

    auto wide = sample (0, 0);
    storeKeys (wide, 120, 127);
    auto other = sample (0, 1);
    storeKeys (other, 10, 20);
    other.setProperty (IDs::velStart, 100, nullptr);
    other.setProperty (IDs::velEnd, 120, nullptr);

    // A single selection is the map's own business.
    page.selectSample (0);
    EXPECT_FALSE (map.sendMoveSelectedSamples (0, 5, 0));

    map.sendSampleToggled (0);
    map.sendSampleToggled (1);
    EXPECT_FALSE (map.sendMoveSelectedSamples (3, 5, 0)); // not a member
    EXPECT_TRUE (map.sendMoveSelectedSamples (0, 0, 0));

    EXPECT_TRUE (map.sendMoveSelectedSamples (1, 5, 10));
    EXPECT_EQ ((int) wide[IDs::keyStart], 120);
    EXPECT_EQ ((int) wide[IDs::keyEnd], 127);
    EXPECT_EQ ((int) other[IDs::keyStart], 15);
    EXPECT_EQ ((int) other[IDs::keyEnd], 25);
    EXPECT_EQ ((int) other[IDs::velStart], 107);
    EXPECT_EQ ((int) other[IDs::velEnd], 127);
}

TEST_F (MappingEditorPage, PasteAsksFirstAndCopiesOnPaste)
{
    auto& page = make();
    SampleList::Listener& rows = page;
    layer (0).getSample (0)->setGain (-6.0f);
    layer (0).getSample (0)->setPan (0.5f);

    // Nothing copied yet: no dialog.
    rows.pasteSampleSettingsRequested (1);
    EXPECT_TRUE (dialogs.alerts.empty());

    rows.copySampleSettingsRequested (0);
    rows.pasteSampleSettingsRequested (1);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    const auto& alert = dialogs.alerts.back();
    EXPECT_EQ (alert.title, "Paste  \"s0.wav\" settings to \"s1.wav\"?");
    EXPECT_EQ (alert.message, "Warning: this step cannot be undone");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert.associatedComponent, &page);
    ASSERT_EQ (alert.buttons.size(), 2u);
    EXPECT_EQ (alert.buttons[0].text, "Cancel");
    EXPECT_EQ (alert.buttons[0].result, 0);
    EXPECT_EQ (alert.buttons[0].key, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (alert.buttons[1].text, "Paste");
    EXPECT_EQ (alert.buttons[1].result, 1);
    EXPECT_EQ (alert.buttons[1].key, juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ ((double) sample (0, 1)[IDs::sampleGain], 0.0);

    rows.pasteSampleSettingsRequested (1);
    ASSERT_TRUE (dialogs.pressAlertKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ ((double) sample (0, 1)[IDs::sampleGain], -6.0);
    EXPECT_EQ ((double) sample (0, 1)[IDs::samplePan], 0.5);

    // A later paste replaces the open one; onto itself still asks.
    rows.pasteSampleSettingsRequested (2);
    rows.pasteSampleSettingsRequested (0);
    EXPECT_EQ (dialogs.alerts.back().title, "Paste  \"s0.wav\" settings to \"s0.wav\"?");
    ASSERT_TRUE (dialogs.answerAlert (1));
    EXPECT_EQ ((double) sample (0, 2)[IDs::sampleGain], 0.0);

    // Another layer forgets the copied sample.
    const auto shown = dialogs.alerts.size();
    page.selectLayer (1);
    page.selectLayer (0);
    rows.pasteSampleSettingsRequested (3);
    EXPECT_EQ (dialogs.alerts.size(), shown);
}

TEST_F (MappingEditorPage, RowCommandsMoveRemoveAndResetSamples)
{
    auto& page = make();
    SampleList::Listener& rows = page;

    rows.moveSampleDownRequested (0);
    EXPECT_EQ (sampleNames (0), juce::StringArray ({ "s1.wav", "s0.wav", "s2.wav", "s3.wav", "s4.wav" }));
    TestSupport::pumpMessages (50);
    rows.moveSampleUpRequested (0);
    rows.moveSampleDownRequested (4);
    EXPECT_EQ (sampleNames (0), juce::StringArray ({ "s1.wav", "s0.wav", "s2.wav", "s3.wav", "s4.wav" }));
    TestSupport::pumpMessages (50);

    page.selectSample (4);
    rows.removeSampleRequested (4);
    EXPECT_EQ (layer (0).getNumSamples(), 4);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 3 })); // the previous selection, clamped

    // A file that cannot be found falls back to the built-in defaults.
    auto* s = layer (0).getSample (1);
    s->setGain (-12.0f);
    s->setTune (3.0f);
    s->setLoopMode (1);
    s->setDecayPercentage (40.0f);
    s->setSustainPercentage (50.0f);
    rows.resetSampleRequested (1);
    EXPECT_EQ (s->getGain(), 0.0f);
    EXPECT_EQ (s->getTune(), 0.0f);
    EXPECT_EQ (s->getLoopMode(), 0);
    EXPECT_EQ (s->getDecayPercentage(), 100.0f);
    EXPECT_EQ (s->getSustainPercentage(), 100.0f);
    EXPECT_EQ (s->getPlaybackRange(), juce::Range<int> (0, 1024));
    EXPECT_EQ (reloads, 1);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 1 }));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Set Sustain percentage");
}

TEST_F (MappingEditorPage, AutoMapAndTheDryResetButtons)
{
    auto& page = make();
    page.selectLayer (1);
    layer (1).addSample (folder.getChildFile ("Snare.wav"), 30, 0, 127, 0, 127);
    sample (1, 0).setProperty (IDs::rootNote, 48, nullptr);
    sample (1, 1).setProperty (IDs::rootNote, 200, nullptr); // treated as 127

    press ("Auto Map");
    EXPECT_EQ ((int) sample (1, 0)[IDs::keyStart], 0);
    EXPECT_EQ ((int) sample (1, 0)[IDs::keyEnd], 87);
    EXPECT_EQ ((int) sample (1, 1)[IDs::rootNote], 127);
    EXPECT_EQ ((int) sample (1, 1)[IDs::keyStart], 88);
    EXPECT_EQ ((int) sample (1, 1)[IDs::keyEnd], 127);
    EXPECT_EQ ((int) sample (1, 2)[IDs::keyStart], 30);
    EXPECT_EQ ((int) sample (1, 2)[IDs::keyEnd], 30);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Set Root Note");
    EXPECT_EQ (page.getKeyRange().getNumOverlays(), 3);

    auto tree = preset().getState();
    tree.setProperty (IDs::reverbMix, 0.7, nullptr);
    tree.setProperty (IDs::toggleHybridMode, true, nullptr);
    page.getPropertiesMenu().needsRebuild = false;

    press ("Reset FX / Dry");
    EXPECT_EQ ((double) tree[IDs::reverbMix], 0.0);
    EXPECT_FALSE ((bool) tree[IDs::toggleHybridMode]);
    EXPECT_EQ (modes, MappingPageIndices ({ 0 }));
    EXPECT_EQ (reloads, 1);
    EXPECT_TRUE (page.getPropertiesMenu().needsRebuild.load());
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Reset Sample Mapper FX");

    ASSERT_TRUE (KUndoManager::getInstance()->undo());
    EXPECT_EQ ((double) tree[IDs::reverbMix], 0.7);
    EXPECT_TRUE ((bool) tree[IDs::toggleHybridMode]);

    // The settings panel's reset does the same; the import's reset without undo records nothing.
    page.getPropertiesMenu().onResetFX();
    EXPECT_EQ ((double) tree[IDs::reverbMix], 0.0);
    ASSERT_TRUE (KUndoManager::getInstance()->undo());
    KUndoManager::getInstance()->clearUndoHistory();
    page.resetSampleMapperFX (nullptr);
    EXPECT_EQ ((double) tree[IDs::reverbMix], 0.0);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_EQ (modes, MappingPageIndices ({ 0, 0, 0 }));
}

TEST_F (MappingEditorPage, DropsAreFilteredHighlightedAndImported)
{
    auto& page = make();

    struct Case
    {
        juce::StringArray paths;
        bool wanted;
    };
    const Case cases[] = {
        { { "/a/notes.txt" }, false },
        { { "/a/folder" }, false },
        { { "/a/notes.txt", "/a/Kick.WAV" }, true },
        { { "/a/x.aif" }, true },
        { { "/a/x.sfz" }, true },
        { { "/a/x.SF3" }, true },
        { { "/a/x.mp3" }, true },
        { { "/a/x.wave" }, true },
        { { "/a/x.sf2.bak" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (page.isInterestedInFileDrag (c.paths), c.wanted) << c.paths.joinIntoString (",");

    // The highlight: a frame in the accent colour over the children while a drag hovers.
    page.setBounds (0, 0, 900, 600);
    const juce::Colour accent (0xff00807d);
    const auto frameAt = [&page]
    {
        const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        return std::make_pair (image.getPixelAt (2, 2), image.getPixelAt (450, 3));
    };
    EXPECT_NE (frameAt().first, accent);

    page.fileDragEnter ({ "/a/x.wav" }, 10, 10);
    EXPECT_TRUE (page.isDropHighlighted());
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (2, 2), accent);
    EXPECT_EQ (image.getPixelAt (450, 597), accent);
    EXPECT_EQ (image.getPixelAt (897, 300), accent);
    int textPixels = 0;
    for (int x = 200; x < 700; ++x)
        for (int y = 280; y < 320; ++y)
            textPixels += image.getPixelAt (x, y) == accent ? 1 : 0;
    EXPECT_GT (textPixels, 100);

    page.fileDragExit ({ "/a/x.wav" });
    EXPECT_FALSE (page.isDropHighlighted());
    EXPECT_NE (frameAt().first, accent);

    // A dropped audio file lands in the current layer; the rest of the drop is skipped by the import.
    juce::AudioBuffer<float> silence (1, 256);
    silence.clear();
    const auto wav = folder.getChildFile ("Dropped.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("no audio"));

    page.fileDragEnter ({ wav.getFullPathName() }, 0, 0);
    page.filesDropped ({ text.getFullPathName(), wav.getFullPathName() }, 5, 5);
    // A slow import would end on a later turn of the message loop.
    TestSupport::pumpUntil ([&] { return ! page.isImporting(); });
    EXPECT_FALSE (page.isDropHighlighted());
    EXPECT_EQ (sampleNames (0)[5], "Dropped.wav");
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 5 }));

    // A path that is not absolute names no file of ours.
    page.filesDropped ({ "Dropped.wav" }, 0, 0);
    EXPECT_EQ (layer (0).getNumSamples(), 6);

    // The sample browser's drag: the header line and one path per line.
    juce::Component source;
    using Details = juce::DragAndDropTarget::SourceDetails;
    const Details foreign (juce::var ("SomethingElse\n" + wav.getFullPathName()), &source, {});
    EXPECT_FALSE (page.isInterestedInDragSource (foreign));
    page.itemDragEnter (foreign);
    EXPECT_FALSE (page.isDropHighlighted());

    const Details headerOnly (juce::var ("KavrinoSampleFiles"), &source, {});
    EXPECT_TRUE (page.isInterestedInDragSource (headerOnly));
    page.itemDragEnter (headerOnly);
    EXPECT_TRUE (page.isDropHighlighted());
    page.itemDropped (headerOnly);
    EXPECT_FALSE (page.isDropHighlighted());
    EXPECT_EQ (layer (0).getNumSamples(), 6);

    const Details withPaths (juce::var ("KavrinoSampleFiles\n\n" + wav.getFullPathName()), &source, {});
    page.itemDragEnter (withPaths);
    page.itemDragExit (withPaths);
    EXPECT_FALSE (page.isDropHighlighted());
    page.itemDropped (withPaths);
    EXPECT_EQ (layer (0).getNumSamples(), 7);
}

TEST_F (MappingEditorPage, SidePanelsTakeARightColumnOnlyWhenAsked)
{
    auto& page = make();
    page.setBounds (0, 0, 1000, 700);
    page.resized();

    EXPECT_EQ (page.getPresetManager().getBounds(), juce::Rectangle<int> (650, 0, 350, 75));
    EXPECT_EQ (page.getPropertiesMenu().getBounds(), juce::Rectangle<int> (650, 75, 350, 625));
    EXPECT_EQ (page.getLayerTabs().getBounds(), juce::Rectangle<int> (0, 0, 650, 28));
    EXPECT_EQ (button ("Reset").getBounds(), juce::Rectangle<int> (70, 53, 50, 30));
    EXPECT_EQ (page.getKeyRange().getBounds(), juce::Rectangle<int> (2, 85, 646, 381));
    EXPECT_EQ (button ("Reset FX / Dry").getBounds(), juce::Rectangle<int> (456, 468, 108, 30));
    EXPECT_FALSE (page.getSampleList().isVisible());
    EXPECT_EQ (page.getAdvancedSampleEditor()->getBounds(), juce::Rectangle<int> (0, 498, 650, 202));

    page.showSidePanels = false;
    page.resized();
    EXPECT_FALSE (page.getPresetManager().isVisible());
    EXPECT_FALSE (page.getPropertiesMenu().isVisible());
    EXPECT_EQ (page.getPresetManager().getParentComponent(), &page);
    EXPECT_EQ (page.getLayerTabs().getWidth(), 1000);

    // Taken by another parent, they stay there and visible.
    juce::Component dock;
    dock.addAndMakeVisible (page.getPresetManager());
    page.resized();
    EXPECT_EQ (page.getPresetManager().getParentComponent(), &dock);
    EXPECT_TRUE (page.getPresetManager().isVisible());
    dock.removeChildComponent (&page.getPresetManager());
}

TEST_F (MappingEditorPage, AnotherSelectedPresetBringsItsLayersAndListensToThem)
{
    auto& page = make();
    page.selectLayer (1);
    instrument->addPreset ("Two");
    instrument->setSelectedPresetIndex (1);
    TestSupport::pumpUntil (
        [&]
        {
            return instrument->getSelectedPreset()->getPresetName() == "Two" &&
                   page.getLayerTabs().getNumTabs() == preset().getNumLayers() &&
                   page.getLayerTabs().getTabNames()[0] == "Default Layer" &&
                   page.getSelectedLayerIndex() == 0;
        });

    ASSERT_EQ (instrument->getSelectedPreset()->getPresetName(), "Two");
    EXPECT_EQ (page.getLayerTabs().getNumTabs(), preset().getNumLayers());
    EXPECT_EQ (page.getLayerTabs().getTabNames()[0], "Default Layer");
    EXPECT_EQ (page.getSelectedLayerIndex(), 0);
    EXPECT_EQ (page.getSampleList().getNumRows(), 0);

    // The page follows the preset it now shows.
    layer (0).getState().setProperty (IDs::layerName, "Pads", nullptr);
    EXPECT_EQ (page.getLayerTabs().getTabNames()[0], "Pads");
    layer (0).addSample (folder.getChildFile ("pad.wav"), 50, 0, 127, 0, 127);
    EXPECT_EQ (page.getSampleList().getNumRows(), 1);
    EXPECT_EQ (page.getEffectiveSelection(), MappingPageIndices ({ 0 }));
}
