/*
 * Checks that InstrumentParameters keeps its list of preset objects in step with an instrument
 * ValueTree, and which callbacks it sends in which order. Most tests edit the tree directly or
 * call the parameters, then compare the recorded events, the preset names and the undo history.
 * Adding, removing and renaming are reported at once, while a reorder or a redirected tree is
 * reported later, so those tests have to pump the message loop. The stored selection index may lie
 * outside the list and is clamped when the preset is looked up. Undo history and the release pool
 * are process-wide, so tests clear or measure them first.
 */
#include "TestSupport.h"

#include <Parameters/DefaultTrees.h>
#include <Parameters/DeferredRelease.h>
#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/LayerParameters.h>
#include <Parameters/PresetParameters.h>
#include <Parameters/SampleParameters.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Events = std::vector<std::string>;

// A ValueTree keeps the type it was built with, so the default state is copied into a new tree of
// the wanted type. The layer added here is what tests reach as child 0 of a preset.
juce::ValueTree makePreset (const juce::String& name, const juce::Identifier& type = IDs::PRESET)
{
    auto preset = createDefaultPresetState (name);
    juce::ValueTree typed (type);
    typed.copyPropertiesAndChildrenFrom (preset, nullptr);
    typed.appendChild (createDefaultLayerState (0, "Default Layer"), nullptr);
    return typed;
}

// An instrument with presets "P0", "P1", ... and selectedPresetIndex 0.
juce::ValueTree makeInstrument (int numPresets)
{
    // Everything is set with a null undo manager, so building an instrument leaves the undo
    // history empty.
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, "Keys", nullptr);
    instrument.setProperty (IDs::companyName, "Northwind", nullptr);
    instrument.setProperty (IDs::uniqueCode, "AbCd", nullptr);
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);

    for (int i = 0; i < numPresets; ++i)
        instrument.appendChild (makePreset ("P" + juce::String (i)), nullptr);

    return instrument;
}

// Turns each callback into a short text, such as "removed 2", in order of arrival. Comparing the
// whole list then catches missing, extra and swapped callbacks alike.
struct RecordingListener : public InstrumentParameters::Listener
{
    void instrumentStateReplaced() override { events.push_back ("replaced"); }
    void presetNameChanged() override { events.push_back ("name"); }
    void presetAdded (int index) override { events.push_back ("added " + std::to_string (index)); }
    void presetRemoved (int index) override { events.push_back ("removed " + std::to_string (index)); }
    void presetOrderChanged() override { events.push_back ("order"); }

    void selectedPresetChanged (int index) override
    {
        events.push_back ("selected " + std::to_string (index));

        // Runs inside the notification, after the event is stored, so a test can call back into
        // the parameters at that moment.
        if (onSelectedPresetChanged)
            onSelectedPresetChanged (index);
    }

    Events events;
    std::function<void (int)> onSelectedPresetChanged;
};

// Stands for a client of a single preset. The count shows whether it is still registered when
// numVoices changes.
struct VoiceCountCounter : public PresetParameters::Listener
{
    void voiceCountChanged() override { ++calls; }
    int calls = 0;
};

// Installs itself as the process-wide JUCE logger and puts the former one back when it goes out of
// scope. JUCE does not own the logger, so it must restore the old pointer before it is gone.
struct CapturingLogger : public juce::Logger
{
    CapturingLogger()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
    juce::StringArray lines;
};

class InstrumentParametersTest : public ::testing::Test
{
protected:
    // The undo manager is a singleton, so steps from an earlier test would otherwise make canUndo
    // true here.
    void SetUp() override { undo().clearUndoHistory(); }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    // Builds the parameters over an instrument of the given size and starts recording its callbacks.
    InstrumentParameters& attach (int numPresets)
    {
        // ValueTree copies refer to the same node, so edits made through this member reach the
        // parameters. A second call in one test replaces both, but events already recorded stay.
        instrument = makeInstrument (numPresets);
        params = std::make_unique<InstrumentParameters> (instrument);
        params->addListener (&recorder);
        return *params;
    }

    // Reads the names from the tree itself, not from the parameters, so a test can compare the two
    // and notice when the preset list has drifted away.
    juce::StringArray childNames() const
    {
        juce::StringArray names;
        for (const auto& child : instrument)
            names.add (child[IDs::presetName].toString());
        return names;
    }

    juce::ValueTree instrument;
    // Declared before params and so destroyed after it: the parameters never hold a pointer to a
    // dead listener.
    RecordingListener recorder;
    std::unique_ptr<InstrumentParameters> params;
};
} // namespace

//==============================================================================
TEST_F (InstrumentParametersTest, BuildsOnePresetPerChildAndReadsTheInstrumentProperties)
{
    auto& p = attach (3);

    EXPECT_EQ (p.getNumPresets(), 3);
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P0", "P1", "P2" }));

    const auto presets = p.getPresets();
    ASSERT_EQ (presets.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (presets[(size_t) i]->getState(), instrument.getChild (i));

    // The stored index is 0, so the selected preset is the very object that heads the list, not a
    // second one for the same tree.
    EXPECT_EQ (p.getSelectedPreset(), presets[0]);
    EXPECT_EQ (p.getInstrumentName(), "Keys");
    EXPECT_EQ (p.getCompanyName(), "Northwind");
    EXPECT_EQ (p.getUniqueCode(), "AbCd");

    // An instrument with no children and no properties is valid input: the selected preset is null
    // and the names are empty.
    InstrumentParameters bare{ juce::ValueTree (IDs::INSTRUMENT) };
    EXPECT_EQ (bare.getNumPresets(), 0);
    EXPECT_EQ (bare.getSelectedPreset(), nullptr);
    EXPECT_TRUE (bare.getInstrumentName().isEmpty());
    EXPECT_TRUE (bare.getUniqueCode().isEmpty());
}

TEST_F (InstrumentParametersTest, CountsPresetAndFxPresetChildrenInAnyCase)
{
    instrument = juce::ValueTree (IDs::INSTRUMENT);
    instrument.appendChild (makePreset ("plain"), nullptr);
    instrument.appendChild (makePreset ("fx", IDs::FX_PRESET), nullptr);
    instrument.appendChild (makePreset ("lower", "fx_preset"), nullptr);
    instrument.appendChild (makePreset ("mixed", "Preset"), nullptr);
    // This type merely begins like a preset type. The whole type name has to match, ignoring case,
    // so neither this node nor GUI enters the list.
    instrument.appendChild (juce::ValueTree ("PRESETS"), nullptr);
    instrument.appendChild (juce::ValueTree ("GUI"), nullptr);

    InstrumentParameters p (instrument);
    p.addListener (&recorder);
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "plain", "fx", "lower", "mixed" }));

    instrument.getChild (2).setProperty (IDs::presetName, "renamed", nullptr);
    // Index 4 puts the new preset right after the four existing ones and before the PRESETS node,
    // so child index and list position agree in the reported "added 4".
    instrument.addChild (makePreset ("added", "Fx_Preset"), 4, nullptr);
    instrument.removeChild (1, nullptr);

    EXPECT_EQ (recorder.events, (Events{ "name", "added 4", "removed 1" }));
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "plain", "renamed", "mixed", "added" }));

    // A node of a preset type deeper down is not one of the instrument's presets.
    recorder.events.clear();
    // This goes below the first preset's layer. The parameters hear of changes in the whole tree,
    // so they must check that the parent is the instrument itself.
    instrument.getChild (0).getChild (0).appendChild (makePreset ("nested"), nullptr);
    instrument.getChild (0).getChild (0).removeChild (0, nullptr);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (p.getNumPresets(), 4);
}

//==============================================================================
TEST_F (InstrumentParametersTest, AddPresetAppendsADefaultPresetWithoutSelectingOrRecordingIt)
{
    auto& p = attach (2);
    // Created after attach, so it holds only what addPreset logs.
    CapturingLogger log;

    p.addPreset ("Bass");

    EXPECT_EQ (recorder.events, (Events{ "added 2" }));
    EXPECT_EQ (log.lines,
               juce::StringArray ({ "InstrumentParameters::addPreset: Adding preset 'Bass' to "
                                    "instrumentState, valid=true type=INSTRUMENT",
                                    "InstrumentParameters::addPreset: After addChild, numPresets=3" }));

    ASSERT_EQ (p.getNumPresets(), 3);
    const auto added = instrument.getChild (2);
    EXPECT_EQ (p.getPresets()[2]->getState(), added);
    EXPECT_EQ (added[IDs::presetName].toString(), "Bass");
    // Adding a preset writes no presetIndex, unlike a removal, which numbers the remaining
    // children again.
    EXPECT_FALSE (added.hasProperty (IDs::presetIndex));
    ASSERT_EQ (added.getNumChildren(), 1);
    EXPECT_EQ (added.getChild (0)[IDs::layerName].toString(), "Default Layer");

    EXPECT_EQ (p.getSelectedPresetIndex(), 0);
    EXPECT_EQ (p.getSelectedPreset(), p.getPresets()[0]);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (InstrumentParametersTest, AddPresetOnAnInvalidTreeLogsAndAddsNothing)
{
    // An invalid tree has no type and accepts no children. The call still logs both of its lines,
    // with a count of 0, and the selection stays null.
    InstrumentParameters p{ juce::ValueTree() };
    CapturingLogger log;

    p.addPreset ("Lost");

    EXPECT_EQ (log.lines,
               juce::StringArray ({ "InstrumentParameters::addPreset: Adding preset 'Lost' to "
                                    "instrumentState, valid=false type=",
                                    "InstrumentParameters::addPreset: After addChild, numPresets=0" }));
    EXPECT_EQ (p.getSelectedPreset(), nullptr);
}

//==============================================================================
TEST_F (InstrumentParametersTest, RemovingTheSelectedLastPresetReclampsUnderSelectPreset)
{
    auto& p = attach (3);
    // Setting the index reports "selected 2" at once, so the events are cleared to leave those of
    // the removal alone.
    instrument.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    recorder.events.clear();

    instrument.removeChild (2, nullptr);

    // Two presets remain, so the stored 2 becomes 1. The new selection is announced before the
    // removal itself.
    EXPECT_EQ (recorder.events, (Events{ "selected 1", "removed 2" }));
    EXPECT_EQ (p.getSelectedPresetIndex(), 1);
    EXPECT_EQ ((int) instrument.getChild (0)[IDs::presetIndex], 0);
    EXPECT_EQ ((int) instrument.getChild (1)[IDs::presetIndex], 1);
    ASSERT_EQ (p.getNumPresets(), 2);
    EXPECT_EQ (p.getSelectedPreset()->getState(), instrument.getChild (1));

    // Only the re-clamp is recorded; undoing it leaves a stored index beyond the list.
    ASSERT_TRUE (undo().canUndo());
    EXPECT_EQ (undo().getUndoDescription(), "Select Preset");
    undoLastTransaction();
    // Undo brings the 2 back but not the preset. The getter gives the stored 2, while the preset
    // lookup clamps it to 1, the last child.
    EXPECT_EQ (p.getSelectedPresetIndex(), 2);
    EXPECT_EQ (p.getSelectedPreset()->getState(), instrument.getChild (1));
    // The renumbering of presetIndex left no step behind, so the history is empty after a single
    // undo.
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (InstrumentParametersTest, RemovingAPresetBeforeTheSelectedOneKeepsTheStoredIndex)
{
    auto& p = attach (3);
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    const auto third = instrument.getChild (2);
    recorder.events.clear();

    instrument.removeChild (0, nullptr);

    // Index 1 is still inside the list of two, so nothing is re-clamped and no "selected" event is
    // sent, although P2 has taken the place of P1.
    EXPECT_EQ (recorder.events, (Events{ "removed 0" }));
    EXPECT_EQ (p.getSelectedPresetIndex(), 1);
    EXPECT_EQ (p.getSelectedPreset()->getState(), third); // the index now denotes the next preset
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P1", "P2" }));
    EXPECT_EQ ((int) instrument.getChild (0)[IDs::presetIndex], 0);
    EXPECT_EQ ((int) instrument.getChild (1)[IDs::presetIndex], 1);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (InstrumentParametersTest, RemovingTheOnlyPresetLeavesNoSelection)
{
    auto& p = attach (1);

    instrument.removeChild (0, nullptr);

    // With no preset left there is no index to clamp to, so the removal is the one event and no
    // undo step is made.
    EXPECT_EQ (recorder.events, (Events{ "removed 0" }));
    EXPECT_EQ (p.getNumPresets(), 0);
    EXPECT_EQ (p.getSelectedPreset(), nullptr);
    EXPECT_TRUE (p.getPresetNames().isEmpty());
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (InstrumentParametersTest, RemovalByUndoCannotReclampAndTheSelectionStillClamps)
{
    auto& p = attach (3);

    beginUndoTransaction ("Add Preset");
    // The preset is added through the undo manager but the selection is not, so the undo below
    // removes the preset and leaves the stored index at 3.
    instrument.appendChild (makePreset ("P3"), &undo());
    instrument.setProperty (IDs::selectedPresetIndex, 3, nullptr);
    recorder.events.clear();

    undoLastTransaction();

    EXPECT_EQ (recorder.events, (Events{ "removed 3" }));
    // JUCE's undo manager performs no new action while it is undoing, so a recorded re-clamp
    // cannot take effect. The stored 3 stays, and the lookup clamps it to child 2.
    EXPECT_EQ (p.getSelectedPresetIndex(), 3);
    ASSERT_EQ (p.getNumPresets(), 3);
    EXPECT_EQ (p.getSelectedPreset()->getState(), instrument.getChild (2));
}

TEST_F (InstrumentParametersTest, RemoveSelectedPresetClampsItsIndexAndKeepsTheLastPreset)
{
    struct Case
    {
        int numPresets, storedIndex;
        juce::StringArray remaining;
    };

    // The stored index is clamped before the removal: 7 means index 2 and removes P2, while -4
    // means 0 and removes P0. In the last row the single preset is kept.
    const Case cases[] = {
        { 3, 1, { "P0", "P2" } },  { 3, 0, { "P1", "P2" } }, { 3, 7, { "P0", "P1" } },
        { 3, -4, { "P1", "P2" } }, { 2, 1, { "P0" } },       { 1, 0, { "P0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numPresets) + " presets, index " + juce::String (c.storedIndex));
        auto& p = attach (c.numPresets);
        instrument.setProperty (IDs::selectedPresetIndex, c.storedIndex, nullptr);

        p.removeSelectedPreset();

        EXPECT_EQ (childNames(), c.remaining);
        // The tree and the object list must agree after the removal, so both are checked against
        // the same names.
        EXPECT_EQ (p.getPresetNames(), c.remaining);
        ASSERT_NE (p.getSelectedPreset(), nullptr);
    }
}

TEST_F (InstrumentParametersTest, RemoveSelectedPresetClearsTheUndoHistory)
{
    auto& p = attach (3);
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    beginUndoTransaction ("Set Preset Name");
    // A recorded edit on the last preset, so there is a step in the history that depends on which
    // children exist.
    instrument.getChild (2).setProperty (IDs::presetName, "Renamed", &undo());
    recorder.events.clear();

    p.removeSelectedPreset();

    // P1 goes and index 1 now means the renamed preset. It is still in range, so no selection
    // event follows.
    EXPECT_EQ (recorder.events, (Events{ "removed 1" }));
    EXPECT_EQ (childNames(), juce::StringArray ({ "P0", "Renamed" }));
    EXPECT_FALSE (undo().canUndo()); // a replayed rename would land on the wrong child
    EXPECT_EQ ((int) instrument.getChild (1)[IDs::presetIndex], 1);

    // Down to one preset, then nothing goes and the history is not touched.
    p.removeSelectedPreset();
    ASSERT_EQ (childNames(), juce::StringArray ({ "P0" }));
    // This step is recorded after the history was cleared, so it shows whether the refused removal
    // below leaves the history alone.
    beginUndoTransaction ("Earlier Edit");
    instrument.setProperty (IDs::instrumentName, "Pads", &undo());
    p.removeSelectedPreset();
    EXPECT_EQ (childNames(), juce::StringArray ({ "P0" }));
    EXPECT_TRUE (undo().canUndo());
}

//==============================================================================
TEST_F (InstrumentParametersTest, SelectedPresetClampsTheStoredIndex)
{
    struct Case
    {
        // A var rather than an int, because a void value stands for a tree without the property,
        // which reads as index 0.
        juce::var stored;
        int expectedIndex;
        int expectedChild;
    };

    auto& p = attach (3);

    // The stored index is returned as it is, while the preset is clamped: 99 stays 99 but gives
    // child 2, and -5 stays -5 but gives child 0.
    for (const auto& c : { Case{ -5, -5, 0 }, Case{ 99, 99, 2 }, Case{ 1, 1, 1 }, Case{ juce::var(), 0, 0 } })
    {
        SCOPED_TRACE (c.stored.toString());
        if (c.stored.isVoid())
            instrument.removeProperty (IDs::selectedPresetIndex, nullptr);
        else
            instrument.setProperty (IDs::selectedPresetIndex, c.stored, nullptr);

        EXPECT_EQ (p.getSelectedPresetIndex(), c.expectedIndex);
        ASSERT_NE (p.getSelectedPreset(), nullptr);
        EXPECT_EQ (p.getSelectedPreset()->getState(), instrument.getChild (c.expectedChild));
    }
}

TEST_F (InstrumentParametersTest, SetSelectedPresetIndexRecordsOnlyIndicesInTheList)
{
    auto& p = attach (3);

    p.setSelectedPresetIndex (7);
    p.setSelectedPresetIndex (-1);
    // With three presets, 3 is the first index past the end. It is refused, not clamped to 2.
    p.setSelectedPresetIndex (3);

    EXPECT_EQ (p.getSelectedPresetIndex(), 0);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FALSE (undo().canUndo());

    // The refused selection's name is taken by the next recorded edit.
    juce::ValueTree other ("OTHER");
    other.setProperty ("x", 1, &undo());
    EXPECT_EQ (undo().getUndoDescription(), "Select Preset");
    // Drops the unrelated edit and its borrowed name, so the description checked below comes from
    // the accepted selection.
    undo().clearUndoHistory();

    p.setSelectedPresetIndex (2);
    EXPECT_EQ (recorder.events, (Events{ "selected 2" }));
    EXPECT_EQ (p.getSelectedPreset(), p.getPresets()[2]);
    EXPECT_EQ (undo().getUndoDescription(), "Select Preset");

    // Undo writes the old index back into the tree, and listeners hear that like a direct
    // selection.
    undoLastTransaction();
    EXPECT_EQ (recorder.events, (Events{ "selected 2", "selected 0" }));
    EXPECT_EQ (p.getSelectedPreset(), p.getPresets()[0]);
}

TEST_F (InstrumentParametersTest, SelectionChangeEmptiesPresetListenersBeforeTellingListeners)
{
    auto& p = attach (3);
    VoiceCountCounter first, second, reRegistered;
    p.getPresets()[0]->addListener (&first);
    // Preset 1 is the one about to be selected and preset 0 the one being left. Both must lose
    // their listeners.
    p.getPresets()[1]->addListener (&second);

    recorder.onSelectedPresetChanged = [&] (int) { p.getSelectedPreset()->addListener (&reRegistered); };
    p.setSelectedPresetIndex (1);

    // Changes the voice count on all three presets, so a listener still registered on one of them
    // would be called. The loop variable is a copy, but it refers to the same node.
    for (auto preset : instrument)
        preset.setProperty (IDs::numVoices, 8, nullptr);

    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (second.calls, 0);
    EXPECT_EQ (reRegistered.calls, 1); // registered from the callback, so it was not emptied afterwards
}

TEST_F (InstrumentParametersTest, RenamingAPresetIsReportedAndOtherChangesAreNot)
{
    attach (2);

    instrument.getChild (1).setProperty (IDs::presetName, "Lead", nullptr);
    instrument.getChild (1).setProperty (IDs::numVoices, 4, nullptr);
    instrument.getChild (1).getChild (0).setProperty (IDs::layerName, "Top", nullptr);
    instrument.setProperty (IDs::instrumentName, "Other", nullptr);
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);

    // Only the new preset name and the new selection are reported. The voice count, the layer name
    // and the instrument name change without a callback here.
    EXPECT_EQ (recorder.events, (Events{ "name", "selected 1" }));
}

//==============================================================================
TEST_F (InstrumentParametersTest, MovePresetDownSelectsTheMovedPresetAfterTheRebuild)
{
    auto& p = attach (3);
    // Refers to the node, not to a position, so it still means P1 after the move.
    const auto moved = instrument.getChild (1);

    juce::ValueTree other ("OTHER");
    beginUndoTransaction ("Earlier Edit");
    // Gives the history a step from before the move, on a tree of its own, so the test can tell
    // whether that step survives.
    other.setProperty ("x", 1, &undo());

    p.movePresetDown (moved);

    EXPECT_EQ (childNames(), juce::StringArray ({ "P0", "P2", "P1" }));
    EXPECT_TRUE (recorder.events.empty()); // the rebuild is asynchronous

    // Waits for both events, since the list is rebuilt and the selection set only once the message
    // loop runs. The checks below repeat the comparison, so a wait that gives up shows what did
    // arrive.
    TestSupport::pumpUntil ([&] { return recorder.events == Events{ "order", "selected 2" }; });

    EXPECT_EQ (recorder.events, (Events{ "order", "selected 2" }));
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P0", "P2", "P1" }));
    EXPECT_EQ (p.getSelectedPresetIndex(), 2);
    EXPECT_EQ (p.getSelectedPreset()->getState(), moved);

    // The move is not undoable and drops the steps before it; the selection is one step.
    EXPECT_EQ (undo().getUndoDescription(), "Select Preset");
    undoLastTransaction();
    EXPECT_FALSE (undo().canUndo());
    // The value is still 1: the earlier edit was dropped from the history, not undone.
    EXPECT_EQ ((int) other["x"], 1);
    EXPECT_EQ (childNames(), juce::StringArray ({ "P0", "P2", "P1" }));
}

TEST_F (InstrumentParametersTest, MovePresetUpAndSeveralMovesCollapseIntoOneRebuild)
{
    auto& p = attach (3);
    const auto last = instrument.getChild (2);
    instrument.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    recorder.events.clear();

    p.movePresetUp (last);
    // The second move comes before the message loop has run, so it works on the tree as the first
    // one left it: P2 goes from 2 to 1, then to 0. One "order" event covers both moves.
    p.movePresetUp (last);
    TestSupport::pumpUntil ([&] { return recorder.events == Events{ "order", "selected 0" }; });

    EXPECT_EQ (childNames(), juce::StringArray ({ "P2", "P0", "P1" }));
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P2", "P0", "P1" }));
    EXPECT_EQ (recorder.events, (Events{ "order", "selected 0" }));
    EXPECT_EQ (p.getSelectedPreset()->getState(), last);
}

TEST_F (InstrumentParametersTest, MovesPastTheEndsOrOfForeignTreesChangeNothing)
{
    auto& p = attach (3);
    // Has a preset type but is not a child of the instrument, so it has no position to move from.
    const juce::ValueTree foreign (IDs::PRESET);
    instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
    recorder.events.clear();

    p.movePresetUp (instrument.getChild (0));
    p.movePresetDown (instrument.getChild (2));
    p.movePresetDown (foreign);
    p.movePresetUp (foreign);
    TestSupport::pumpMessages (50); // a rebuild, if one were queued, would run in the meantime

    EXPECT_EQ (childNames(), juce::StringArray ({ "P0", "P1", "P2" }));
    EXPECT_TRUE (recorder.events.empty());
    // A refused move must also leave the selection alone, so the index set above is still there.
    EXPECT_EQ (p.getSelectedPresetIndex(), 1);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (InstrumentParametersTest, AReorderByAnyoneUsesThePendingSelection)
{
    auto& p = attach (3);
    instrument.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    recorder.events.clear();

    // Nothing moved yet: the pending selection is still 0.
    instrument.moveChild (0, 1, nullptr);
    TestSupport::pumpUntil ([&] { return recorder.events == Events{ "order", "selected 0" }; });

    EXPECT_EQ (recorder.events, (Events{ "order", "selected 0" }));
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P1", "P0", "P2" }));
}

//==============================================================================
TEST_F (InstrumentParametersTest, RedirectingTheTreeIsReportedLaterAndKeepsListening)
{
    auto& p = attach (2);
    auto replacement = makeInstrument (3);
    replacement.setProperty (IDs::selectedPresetIndex, 1, nullptr);

    // Assigning to the tree returned by reference makes the parameters' own ValueTree point at
    // another node. JUCE reports that as a redirect, not as changes to single children.
    p.getState() = replacement;

    EXPECT_TRUE (recorder.events.empty());
    TestSupport::pumpUntil ([&] { return recorder.events == Events{ "replaced" }; });
    EXPECT_EQ (recorder.events, (Events{ "replaced" }));
    EXPECT_EQ (p.getNumPresets(), 2); // the list is not rebuilt on a redirect
    // The index already comes from the new tree, which stores 1, while the preset objects still
    // belong to the old one.
    EXPECT_EQ (p.getSelectedPreset(), p.getPresets()[1]);

    recorder.events.clear();
    replacement.getChild (0).setProperty (IDs::presetName, "Renamed", nullptr);
    instrument.getChild (0).setProperty (IDs::presetName, "Old tree", nullptr);
    EXPECT_EQ (recorder.events, (Events{ "name" })); // heard once, from the new tree only
}

TEST_F (InstrumentParametersTest, SetStateRebuildsFromTheNewTreeAndNotifiesNobody)
{
    auto& p = attach (2);
    auto replacement = makeInstrument (3);
    replacement.setProperty (IDs::selectedPresetIndex, 2, nullptr);
    replacement.getChild (2).setProperty (IDs::presetName, "Pad", nullptr);

    // Unlike assigning through getState, this rebuilds the list at once, so the names and the
    // selection can be read right after the call.
    p.setState (replacement);
    TestSupport::pumpMessages (50); // a notification, if one were queued, would arrive in the meantime

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (p.getPresetNames(), juce::StringArray ({ "P0", "P1", "Pad" }));
    EXPECT_EQ (p.getSelectedPreset()->getState(), replacement.getChild (2));

    // The old tree must no longer be heard. The new one is, and with three presets already there
    // its next one is reported at index 3.
    instrument.appendChild (makePreset ("ignored"), nullptr);
    replacement.appendChild (makePreset ("heard"), nullptr);
    EXPECT_EQ (recorder.events, (Events{ "added 3" }));
}

TEST_F (InstrumentParametersTest, TwoObjectsOnOneTreeKeepTheirOwnPresets)
{
    auto& first = attach (2);
    InstrumentParameters second (instrument);

    // Each object listens to the shared tree for itself, so both lists follow the edits without
    // being told by one another.
    instrument.removeChild (0, nullptr);
    instrument.appendChild (makePreset ("P2"), nullptr);

    EXPECT_EQ (first.getPresetNames(), juce::StringArray ({ "P1", "P2" }));
    EXPECT_EQ (second.getPresetNames(), juce::StringArray ({ "P1", "P2" }));
    // The two lists describe the same trees through separate preset objects, so neither depends on
    // the lifetime of the other.
    EXPECT_NE (first.getPresets()[0], second.getPresets()[0]);
}

//==============================================================================
TEST_F (InstrumentParametersTest, GetAllSamplesListsByPresetThenLayerThenSample)
{
    instrument = makeInstrument (2);
    auto firstPreset = instrument.getChild (0);
    firstPreset.appendChild (createDefaultLayerState (1, "Second Layer"), nullptr);

    // The layer is passed by value but refers to the same node, so the sample ends up in the
    // instrument. The number of children before the call becomes the new sample's index.
    const auto addSample = [] (juce::ValueTree layer, const juce::String& name)
    {
        layer.appendChild (createSampleTree (layer.getNumChildren(), juce::File ("/samples/" + name + ".wav"),
                                             60, 0, 127, 0, 127),
                           nullptr);
    };

    addSample (firstPreset.getChild (0), "a");
    addSample (firstPreset.getChild (0), "b");
    addSample (firstPreset.getChild (1), "c");
    addSample (instrument.getChild (1).getChild (0), "d");

    InstrumentParameters p (instrument);
    juce::StringArray names;
    for (auto* sample : p.getAllSamples())
        names.add (sample->getState()[IDs::sampleName].toString());

    // The order follows the tree: both layers of the first preset come before the second preset.
    // The sample names keep the file extension.
    EXPECT_EQ (names, juce::StringArray ({ "a.wav", "b.wav", "c.wav", "d.wav" }));

    // The default preset has a layer but no samples, which gives an empty list.
    InstrumentParameters empty (makeInstrument (1));
    EXPECT_TRUE (empty.getAllSamples().empty());
}

TEST_F (InstrumentParametersTest, NameLookupsWalkUpToTheNearestInstrument)
{
    const auto sampleIn = [] (juce::ValueTree preset)
    {
        preset.getChild (0).appendChild (createSampleTree (0, juce::File ("/s/x.wav"), 60, 0, 127, 0, 127),
                                         nullptr);
    };

    // Inside a project root: the INSTRUMENT between the sample and the root answers.
    juce::ValueTree root (IDs::KAVRINO_STATE);
    // The root carries a name as well. Getting "Root" back would mean that the search had gone
    // past the nearest INSTRUMENT.
    root.setProperty (IDs::instrumentName, "Root", nullptr);
    auto named = makeInstrument (1);
    root.appendChild (named, nullptr);
    sampleIn (named.getChild (0));

    // An INSTRUMENT without the properties, and a preset container of another type.
    juce::ValueTree unnamed (IDs::INSTRUMENT);
    unnamed.appendChild (makePreset ("P"), nullptr);
    sampleIn (unnamed.getChild (0));

    juce::ValueTree loose ("CONTAINER");
    // Both names are set here, yet the lookup must give empty strings, because a node of another
    // type does not count as an instrument.
    loose.setProperty (IDs::instrumentName, "Loose", nullptr);
    loose.setProperty (IDs::companyName, "Loose", nullptr);
    loose.appendChild (makePreset ("P"), nullptr);
    sampleIn (loose.getChild (0));

    struct Case
    {
        juce::ValueTree tree;
        juce::String instrumentName, companyName;
    };

    for (const auto& c :
         { Case{ named, "Keys", "Northwind" }, Case{ unnamed, {}, {} }, Case{ loose, {}, {} } })
    {
        SCOPED_TRACE (c.tree.getType().toString());
        InstrumentParameters p (c.tree);
        const auto samples = p.getAllSamples();
        // Stops before samples[0] is used on an empty list.
        ASSERT_EQ (samples.size(), 1u);
        EXPECT_EQ (getInstrumentNameFromTree (*samples[0]), c.instrumentName);
        EXPECT_EQ (getCompanyNameFromTree (*samples[0]), c.companyName);
    }
}

//==============================================================================
TEST_F (InstrumentParametersTest, APresetLeavingTheListOutlivesTheAudioBlockThatHoldsIt)
{
    // Each row takes the selected preset out of the list in a different way while an audio block
    // still holds a pointer to it.
    struct Case
    {
        const char* name;
        std::function<void (InstrumentParameters&, juce::ValueTree&)> unlinkSelected;
    };

    const Case cases[] = {
        { "removal", [] (InstrumentParameters&, juce::ValueTree& tree) { tree.removeChild (1, nullptr); } },
        { "reorder",
          [] (InstrumentParameters& p, juce::ValueTree& tree)
          {
              // Moving alone does not replace the object. The list is rebuilt with new preset
              // objects when the message loop runs, which is why this row has to pump inside the
              // block.
              p.movePresetUp (tree.getChild (1));
              // The rebuild runs while the block still holds the preset.
              TestSupport::pumpUntil (
                  [&] {
                      return p.getPresetNames() == juce::StringArray ({ "P1", "P0", "P2" });
                  });
          } },
        { "setState", [] (InstrumentParameters& p, juce::ValueTree&) { p.setState (makeInstrument (2)); } },
    };

    auto& pool = DeferredRelease::getInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = attach (3);
        instrument.setProperty (IDs::selectedPresetIndex, 1, nullptr);
        // The pool is shared by the whole process, so the number still waiting is taken first and
        // compared later, not assumed to be zero.
        const auto sizeBefore = pool.collect();

        {
            // Stands for a running audio callback. As long as it exists, objects handed to the
            // pool must not be destroyed.
            DeferredRelease::ScopedAudioRead block;
            auto* held = p.getSelectedPreset();
            ASSERT_NE (held, nullptr);

            c.unlinkSelected (p, instrument);

            // The parameters have already moved on to another object, so the pool is what keeps
            // the held one alive from here.
            EXPECT_NE (p.getSelectedPreset(), held);
            EXPECT_GT (pool.collect(), sizeBefore); // still waiting for the block to end
            // Reads through the old pointer after the preset has left the list. Its name and layer
            // must still be intact, as a running audio block would need them.
            EXPECT_EQ (held->getPresetName(), "P1");
            EXPECT_EQ (held->getNumLayers(), 1);
        }

        // The block has ended, so collecting can now free what was waiting. Pumping gives pending
        // messages a chance to run until the count is zero.
        TestSupport::pumpUntil ([&] { return pool.collect() == 0u; });
        EXPECT_EQ (pool.collect(), 0u);
        params.reset();
    }
}
