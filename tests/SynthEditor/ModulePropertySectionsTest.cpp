/*
 * Tests the rows that edit synth modules, from the list a row shows to the sound it changes. Rows
 * are built on OSC, LFO or ARP tree nodes, edited through their combo boxes, buttons and sliders,
 * and checked by reading the node and the row again. Some edits and updates only arrive with the
 * message loop, so those tests pump messages before they compare. The last fixture puts the rows
 * on a module that a real engine plays and measures the rendered audio.
 */
#include "SynthEditor/ModulePropertySections.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "EngineRender.h"
#include "PropertyRowWindow.h"
#include "SynthEditor/SynthEditor.h"
#include "TestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Engine/DadiSynthVoice.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
/** Rows a test owns, as the property panel would. */
struct ModuleRowsOwner
{
    // Takes ownership: the rows are deleted with this object, so they must not also be handed to a
    // panel. Each row is then sized and refreshed by hand, since no panel is there to do it.
    explicit ModuleRowsOwner (const juce::Array<juce::PropertyComponent*>& made)
    {
        for (auto* row : made)
            rows.add (row);

        for (auto* row : rows)
        {
            row->setBounds (0, 0, 400, row->getPreferredHeight());
            row->refresh();
        }
    }

    juce::PropertyComponent& byName (const juce::String& name)
    {
        for (auto* row : rows)
            if (row->getName() == name)
                return *row;

        // The function returns a reference, so after reporting the failure it has to hand back
        // some row; the list must therefore not be empty.
        ADD_FAILURE() << "no row " << name;
        return *rows.getFirst();
    }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (auto* row : rows)
            result.add (row->getName());
        return result;
    }

    juce::OwnedArray<juce::PropertyComponent> rows;
};

template <typename Child> Child* moduleRowsChildOf (juce::Component& row)
{
    for (auto* child : row.getChildren())
        if (auto* found = dynamic_cast<Child*> (child))
            return found;

    return nullptr;
}

/** What a row shows: the choice's text, the toggle's state or the slider's value. */
juce::String moduleRowShown (juce::PropertyComponent& row)
{
    if (auto* combo = moduleRowsChildOf<juce::ComboBox> (row))
        return combo->getText();

    if (auto* toggle = moduleRowsChildOf<juce::Button> (row))
        return toggle->getToggleState() ? "on" : "off";

    if (auto* slider = dynamic_cast<NumericSliderRow*> (&row))
        return juce::String (slider->getSlider().getValue());

    return "?";
}

// ASSERT_NE needs a void function and leaves only this one: the calling test goes on after a row
// without a combo box.
void moduleRowChoose (juce::PropertyComponent& row, int position)
{
    auto* combo = moduleRowsChildOf<juce::ComboBox> (row);
    ASSERT_NE (combo, nullptr) << row.getName();
    // The synchronous notification runs the row's handler before this returns, so callers can read
    // the node at once.
    combo->setSelectedItemIndex (position, juce::sendNotificationSync);
}

class ModulePropertySectionsTest : public ::testing::Test
{
protected:
    // The undo manager is shared between tests, and some here check the whole step list, so each
    // test starts and ends with an empty history.
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }
    void TearDown() override { KUndoManager::getInstance()->clearUndoHistory(); }
};
} // namespace

//==============================================================================
TEST_F (ModulePropertySectionsTest, EachModuleHasItsRowsInOrderWithTheirListsAndUnits)
{
    juce::ValueTree osc (IDs::OSC), lfo (IDs::LFO), arp (IDs::ARP);
    ModuleRowsOwner oscRows (SynthEditor::createOscillatorModuleProperties (osc));
    ModuleRowsOwner lfoRows (SynthEditor::createLFOModuleProperties (lfo));
    ModuleRowsOwner arpRows (SynthEditor::createArpModuleProperties (arp));

    EXPECT_EQ (oscRows.names().joinIntoString ("|"),
               "Synth Enabled|Waveform|Pulse Width|Detune|Unison|Spread|Morph|Pan");
    EXPECT_EQ (lfoRows.names().joinIntoString ("|"), "LFO Type|LFO Rate|LFO Depth|LFO Routing");
    EXPECT_EQ (arpRows.names().joinIntoString ("|"),
               "Arp Enabled|Arp Mode|Arp Speed|Arp Octaves|Arp Gate|Arp Swing|Arp Steps|Arp Pattern");

    // A node stores the position in these lists, not the text, so moving an entry would change the
    // meaning of stored values. In the unison list, for example, position 4 means "8".
    EXPECT_EQ (ModuleChoiceLists::waveform(), juce::StringArray ({ "Sine", "Saw", "Square", "Triangle" }));
    EXPECT_EQ (ModuleChoiceLists::unison(), juce::StringArray ({ "1", "2", "3", "4", "8" }));
    EXPECT_EQ (ModuleChoiceLists::lfoType(),
               juce::StringArray ({ "Sine", "Saw", "Square", "Triangle", "Random", "Noise", "Sample & Hold",
                                    "Sine & Saw" }));
    EXPECT_EQ (
        ModuleChoiceLists::lfoRouting(),
        juce::StringArray ({ "None", "Pitch", "Pan", "Filter", "Volume", "PWM", "Osc Mix", "Ring Mod" }));
    EXPECT_EQ (ModuleChoiceLists::arpMode(),
               juce::StringArray ({ "Up", "Down", "Up/Down", "Down/Up", "Random" }));
    EXPECT_EQ (ModuleChoiceLists::arpOctaves(), juce::StringArray ({ "1", "2", "3", "4" }));
    EXPECT_EQ (ModuleChoiceLists::arpGate(), juce::StringArray ({ "25%", "50%", "75%", "90%", "100%" }));
    EXPECT_EQ (ModuleChoiceLists::arpSteps(),
               juce::StringArray ({ "1", "2", "4", "8", "16", "32", "64", "128" }));
    EXPECT_EQ (ModuleChoiceLists::arpPattern(),
               juce::StringArray ({ "Forward", "Reverse", "Alternate", "Random" }));

    struct SliderCase
    {
        ModuleRowsOwner* rows;
        const char* name;
        double minimum, maximum, interval;
        const char* suffix;
    };
    const SliderCase sliders[] = {
        { &oscRows, "Pulse Width", 0, 100, 0.1, "%" }, { &oscRows, "Detune", -100, 100, 0.1, " cents" },
        { &oscRows, "Spread", 0, 100, 0.1, "%" },      { &oscRows, "Morph", 0, 360, 1, "" },
        { &oscRows, "Pan", -100, 100, 0.1, "" },       { &lfoRows, "LFO Rate", 0.001, 20, 0.001, "Hz" },
        { &lfoRows, "LFO Depth", 0, 100, 0.1, "%" },   { &arpRows, "Arp Speed", 0, 20, 0.001, "Hz" },
        { &arpRows, "Arp Swing", 0, 100, 0.1, "%" },
    };

    for (const auto& c : sliders)
    {
        SCOPED_TRACE (c.name);
        auto* row = dynamic_cast<ThumbSliderPropertyComponent*> (&c.rows->byName (c.name));
        ASSERT_NE (row, nullptr);
        EXPECT_DOUBLE_EQ (row->getSlider().getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (row->getSlider().getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (row->getSlider().getInterval(), c.interval);
        EXPECT_EQ (row->getSlider().getTextValueSuffix(), c.suffix);
    }

    auto& rate = dynamic_cast<ThumbSliderPropertyComponent&> (lfoRows.byName ("LFO Rate"));
    // A skew below 1 gives low values more of the travel: halfway along, the rate is 0.001 +
    // 19.999 * 0.5^(1/0.4), about 3.5 Hz instead of 10.
    EXPECT_DOUBLE_EQ (rate.getSlider().getSkewFactor(), 0.4);
    EXPECT_NE (dynamic_cast<juce::BooleanPropertyComponent*> (&oscRows.byName ("Synth Enabled")), nullptr);
    EXPECT_EQ (moduleRowsChildOf<juce::Button> (arpRows.byName ("Arp Enabled"))->getButtonText(), "On");
}

TEST_F (ModulePropertySectionsTest, ChoicesShowAndStoreTheirPositionAsAnInt)
{
    juce::ValueTree lfo (IDs::LFO), arp (IDs::ARP);
    lfo.setProperty (IDs::lfoRouting, 1, nullptr);
    // 8 is taken as a position here: the list has eight entries, at 0 to 7, so nothing is
    // selected. The entry with the text "8" is at position 3.
    arp.setProperty (IDs::arpSteps, 8, nullptr);
    arp.setProperty (IDs::arpOctaves, 1, nullptr);
    ModuleRowsOwner lfoRows (SynthEditor::createLFOModuleProperties (lfo));
    ModuleRowsOwner arpRows (SynthEditor::createArpModuleProperties (arp));

    EXPECT_EQ (moduleRowShown (lfoRows.byName ("LFO Routing")), "Pitch");
    EXPECT_EQ (moduleRowShown (arpRows.byName ("Arp Steps")), "") << "8 is beyond the list's positions 0..7";
    EXPECT_EQ (moduleRowShown (arpRows.byName ("Arp Octaves")), "2");

    struct ChoiceCase
    {
        ModuleRowsOwner* rows;
        juce::ValueTree node;
        const char* row;
        const juce::Identifier& property;
        int position;
        const char* text;
    };
    // Position 0 on a node without the property is the edge case: an absent value converts to 0,
    // yet the choice must still be written.
    const ChoiceCase cases[] = {
        { &lfoRows, lfo, "LFO Routing", IDs::lfoRouting, 7, "Ring Mod" },
        { &arpRows, arp, "Arp Steps", IDs::arpSteps, 3, "8" },
        { &arpRows, arp, "Arp Gate", IDs::arpGate, 4, "100%" },
        { &arpRows, arp, "Arp Pattern", IDs::arpPattern, 0, "Forward" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        moduleRowChoose (c.rows->byName (c.row), c.position);
        const auto stored = c.node[c.property];
        // The cast below would also accept the text "3" or 3.0, so the type is checked apart.
        EXPECT_TRUE (stored.isInt());
        EXPECT_EQ ((int) stored, c.position);
        EXPECT_EQ (moduleRowShown (c.rows->byName (c.row)), c.text);
    }

    // The rows follow a change made elsewhere.
    lfo.setProperty (IDs::lfoRouting, 2, nullptr);
    // The node changes at once but the row may follow only when messages run, hence the wait. The
    // check after it reports the outcome.
    TestSupport::pumpUntil ([&] { return moduleRowShown (lfoRows.byName ("LFO Routing")) == "Pan"; });
    EXPECT_EQ (moduleRowShown (lfoRows.byName ("LFO Routing")), "Pan");
}

TEST_F (ModulePropertySectionsTest, MissingPropertiesReadEmptyAndTheFirstEditCreatesThem)
{
    juce::ValueTree osc (IDs::OSC);
    ModuleRowsOwner rows (SynthEditor::createOscillatorModuleProperties (osc));

    EXPECT_EQ (moduleRowShown (rows.byName ("Synth Enabled")), "off");
    EXPECT_EQ (moduleRowShown (rows.byName ("Waveform")), "");
    EXPECT_EQ (moduleRowShown (rows.byName ("Pulse Width")), "0");
    EXPECT_EQ (osc.getNumProperties(), 0) << "showing the rows writes nothing";

    // triggerClick only posts the click, so the node changes when messages are pumped.
    moduleRowsChildOf<juce::Button> (rows.byName ("Synth Enabled"))->triggerClick();
    TestSupport::pumpUntil ([&] { return (bool) osc[IDs::synthEnabled] && osc.getNumProperties() == 1; });
    EXPECT_TRUE ((bool) osc[IDs::synthEnabled]);
    EXPECT_EQ (osc.getNumProperties(), 1);
}

TEST_F (ModulePropertySectionsTest, TypedDetuneIsClampedToItsRange)
{
    juce::ValueTree osc (IDs::OSC);
    ModuleRowsOwner rows (SynthEditor::createOscillatorModuleProperties (osc));
    auto& detune = dynamic_cast<NumericSliderRow&> (rows.byName ("Detune"));

    for (const auto& [typed, stored] : { std::pair<const char*, double>{ "250", 100.0 }, { "-250", -100.0 } })
    {
        // With false the box sends no change message, which leaves commitTypedValue as the one
        // that stores the number.
        detune.getTypedValueBox().setText (typed, false);
        detune.commitTypedValue();
        EXPECT_DOUBLE_EQ ((double) osc[IDs::synthDetune], stored) << typed;
    }
}

TEST_F (ModulePropertySectionsTest, ADragOfPanIsUndoneInOneStep)
{
    juce::ValueTree osc (IDs::OSC);
    // Set without the undo manager, so the drag's step is the only one in the history.
    osc.setProperty (IDs::synthPan, -20.0, nullptr);
    ModuleRowsOwner rows (SynthEditor::createOscillatorModuleProperties (osc));
    auto& pan = dynamic_cast<NumericSliderRow&> (rows.byName ("Pan"));
    // The window has to exist before the positions are taken, as getPositionOfValue depends on the
    // slider's size.
    PropertyRowWindow window (pan, 500);
    auto& slider = pan.getSlider();
    const auto y = slider.getHeight() / 2;

    window.drag (slider, { juce::roundToInt (slider.getPositionOfValue (-20.0)), y },
                 { juce::roundToInt (slider.getPositionOfValue (60.0)), y }, 6);
    // Pixels are rounded, so the drag ends near 60 and not exactly on it; 40 is a loose lower
    // bound well above the start of -20.
    TestSupport::pumpUntil ([&] { return (double) osc[IDs::synthPan] > 40.0; });
    ASSERT_GT ((double) osc[IDs::synthPan], 40.0);
    EXPECT_EQ (undoStepNames(), juce::StringArray ("Pan"));

    KUndoManager::getInstance()->undo();
    // Undo changes the node, and the slider catches up through messages, so both are waited for.
    TestSupport::pumpUntil ([&]
                            { return (double) osc[IDs::synthPan] == -20.0 && slider.getValue() == -20.0; });
    EXPECT_DOUBLE_EQ ((double) osc[IDs::synthPan], -20.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), -20.0);
}

TEST_F (ModulePropertySectionsTest, ComponentsListHasNineteenRowsOnANodeOfItsOwn)
{
    juce::String shownBefore;

    // The second pass builds the list anew after the first has edited it, and must show what the
    // first showed before its edits.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The 19 are four LFO, seven arp and eight oscillator rows. Unlike the arp module's own
        // rows, these have no Arp Enabled.
        ModuleRowsOwner rows (SynthEditor::createSynthComponentsProperties());
        EXPECT_EQ (
            rows.names().joinIntoString ("|"),
            "LFO Type|LFO Rate|LFO Depth|LFO Routing|Arp Mode|Arp Speed|Arp Octaves|Arp Gate|Arp Swing|"
            "Arp Steps|Arp Pattern|Synth Enabled|Waveform|Pulse Width|Detune|Unison|Spread|Morph|Pan");
        EXPECT_EQ (
            dynamic_cast<NumericSliderRow&> (rows.byName ("LFO Depth")).getSlider().getTextValueSuffix(), "");

        juce::StringArray shown;
        for (auto* row : rows.rows)
            shown.add (moduleRowShown (*row));

        // Reopened, every row is empty again.
        if (pass == 1)
        {
            EXPECT_EQ (shown.joinIntoString ("|"), shownBefore);
        }

        // Noted before the edits, so the next pass compares with an untouched list.
        shownBefore = shown.joinIntoString ("|");
        moduleRowChoose (rows.byName ("Waveform"), 2);
        moduleRowsChildOf<juce::Button> (rows.byName ("Synth Enabled"))->triggerClick();
        dynamic_cast<NumericSliderRow&> (rows.byName ("Pan")).getSlider().setValue (50.0);
        TestSupport::pumpMessages (30);
        // Shows that the edits took hold; otherwise an unchanged second pass would prove nothing.
        EXPECT_EQ (moduleRowShown (rows.byName ("Waveform")), "Square");
    }

    EXPECT_FALSE (KUndoManager::getInstance()->canUndo()) << "edits of the list are no steps";
}

TEST_F (ModulePropertySectionsTest, LayerPanelHasASectionPerModuleNumberedOverAllChildren)
{
    juce::ValueTree layer (IDs::LAYER);
    // The two samples get no section but still count, so the oscillator, third child of the layer,
    // is "OSC 3".
    for (const auto& type : { IDs::SAMPLE, IDs::SAMPLE, IDs::OSC, IDs::LFO })
        layer.appendChild (juce::ValueTree (type), nullptr);

    juce::PropertyPanel panel;
    // Put there to show that filling clears the panel first. The panel owns and deletes the row.
    panel.addSection ("old", { new juce::TextPropertyComponent (juce::Value(), "stale", 10, false) });
    ModulePropertySections::fillLayerModulePanel (panel, layer);
    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ({ "OSC 3", "LFO 4" }));

    layer.appendChild (juce::ValueTree (IDs::ARP), nullptr);
    ModulePropertySections::fillLayerModulePanel (panel, layer);
    EXPECT_EQ (panel.getSectionNames(), juce::StringArray ({ "OSC 3", "LFO 4", "ARP 5" }));
    EXPECT_TRUE (panel.isSectionOpen (2));

    ModulePropertySections::fillLayerModulePanel (panel, juce::ValueTree (IDs::LAYER));
    EXPECT_TRUE (panel.isEmpty());
}

//==============================================================================
namespace
{
constexpr int moduleRowsBlock = 256;

/** A blank project played by the real engine in Synth mode, with one OSC module on one layer. */
class ModuleRowsHeard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        instrumentTree.appendChild (createDefaultPresetState ("One"), nullptr);
        instrumentTree.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        engine = std::make_unique<AudioModuleManager> (instrumentTree);
        engine->prepare (48000.0, moduleRowsBlock);
        preset().setProperty (IDs::synthEnabled, 1, nullptr);
        engine->engineMode.store (1);

        // The editor works on the engine's own parameters, so the layer and module it adds land in
        // the preset that is being played.
        editor =
            std::make_unique<SynthEditor> (engine->getSamplerProcessor().getInstrumentParameters(), nullptr);
        editor->addLayer ("Lead");
        editor->addModuleNode (0, "OSC");
        osc = preset().getChildWithName (IDs::LAYER).getChildWithName (IDs::OSC);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid osc.
        ASSERT_TRUE (osc.isValid());
        osc.setProperty (IDs::synthEnabled, true, nullptr);
        rows = std::make_unique<ModuleRowsOwner> (SynthEditor::createOscillatorModuleProperties (osc));
    }

    void TearDown() override
    {
        // Rows and editor go first, as they work on the engine's preset. The history is cleared
        // last, since its actions still hold nodes of this tree.
        rows = nullptr;
        editor = nullptr;
        engine = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
    }

    juce::ValueTree preset() { return engine->getSamplerProcessor().getSelectedPreset()->getState(); }

    DadiSynthVoice* firstVoice()
    {
        // Null when the synth has no voice 0 or it is of another type, so callers check first.
        return dynamic_cast<DadiSynthVoice*> (engine->getSynthEngine().getVoice (0));
    }

    /** The RMS of the left channel over the blocks. */
    float render (int blocks, bool noteOn = false)
    {
        // Without noteOn, a held note sounds on. At 48 kHz, 20 blocks of 256 samples are about 107
        // ms.
        return renderEngineRms (*engine, moduleRowsBlock, blocks, noteOn);
    }

    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<SynthEditor> editor;
    std::unique_ptr<ModuleRowsOwner> rows;
    juce::ValueTree osc;
};
} // namespace

TEST_F (ModuleRowsHeard, ADetuneDragKeepsTheHeldNoteSounding)
{
    ASSERT_GT (render (20, true), 0.01f);
    auto* voice = firstVoice();
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (voice->isVoiceActive());

    auto& detune = dynamic_cast<NumericSliderRow&> (rows->byName ("Detune"));
    PropertyRowWindow window (detune, 500);
    auto& slider = detune.getSlider();
    const auto y = slider.getHeight() / 2;
    const auto x0 = juce::roundToInt (slider.getPositionOfValue (0.0));
    const auto x1 = juce::roundToInt (slider.getPositionOfValue (60.0));

    // The drag in pieces, with audio rendered between its moves.
    for (int piece = 0; piece < 3; ++piece)
    {
        // Multiplying before dividing keeps the pieces joined and ends on x1: for a way of 100
        // pixels they run 0 to 33, 33 to 66 and 66 to 100.
        window.drag (slider, { x0 + (x1 - x0) * piece / 3, y }, { x0 + (x1 - x0) * (piece + 1) / 3, y }, 3);
        EXPECT_GT (render (4), 0.01f) << "piece " << piece;
        // Detune must reach the running voice in place. A restart or a rebuild of the oscillators
        // could show as silence, an inactive voice or another note.
        EXPECT_TRUE (voice->isVoiceActive());
        EXPECT_EQ (voice->getCurrentlyPlayingNote(), 60);
    }

    EXPECT_GT ((double) osc[IDs::synthDetune], 40.0);
    ASSERT_GT (voice->getNumOscillators(), 0);
    EXPECT_NEAR (voice->getOscillator (0).detune, (float) (double) osc[IDs::synthDetune], 0.5f)
        << "the engine plays the dragged detune";
}

TEST_F (ModuleRowsHeard, UnisonEightGivesEightOscillators)
{
    // A note is started first, so the change of unison meets a playing voice.
    render (2, true);
    moduleRowChoose (rows->byName ("Unison"), 4);
    EXPECT_EQ ((int) osc[IDs::synthUnison], 4) << "the index into 1, 2, 3, 4, 8";

    // The engine silences the voices while it rebuilds their oscillators; the next note sounds.
    EXPECT_GT (render (8, true), 0.01f);
    // All voices are checked, as the next note may take any of them. The reference cast throws,
    // and so fails the test, if a voice is of another type.
    for (int v = 0; v < engine->getSynthEngine().getNumVoices(); ++v)
        EXPECT_EQ (dynamic_cast<DadiSynthVoice&> (*engine->getSynthEngine().getVoice (v)).getNumOscillators(),
                   8)
            << v;
}
