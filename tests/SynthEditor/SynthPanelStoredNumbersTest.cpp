#include "Common/PropertyRows/NumericSliderRow.h"
#include "SynthEditor/SynthEditorPanel.h"

#include "EngineRender.h"
#include "SynthPanelTestSupport.h"

#include <Engine/AudioModuleManager.h>
#include <Engine/DadiSynthVoice.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/StoredFractions.h>

#include <gtest/gtest.h>

namespace
{
constexpr int storedNumbersBlock = 256;

/** The panel over the selected preset of a running synth engine, as the dock shows it. */
class SynthPanelStoredNumbers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SynthEditorPanel::getSectionStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
        instrumentTree.appendChild (createDefaultPresetState ("One"), nullptr);
        instrumentTree.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        engine = std::make_unique<AudioModuleManager> (instrumentTree);
        engine->prepare (48000.0, storedNumbersBlock);
        preset().setProperty (IDs::synthEnabled, 1, nullptr);
        engine->engineMode.store (1);

        panel = std::make_unique<SynthEditorPanel>();
        panel->setSize (420, 900);
        panel->setSynthState (preset());
        panel->setAllSectionsOpen (true);
    }

    void TearDown() override
    {
        panel = nullptr;
        engine = nullptr;
        KUndoManager::getInstance()->clearUndoHistory();
        SynthEditorPanel::getSectionStateFile().deleteFile();
    }

    juce::ValueTree preset() { return engine->getSamplerProcessor().getSelectedPreset()->getState(); }

    juce::ComboBox& comboOf (const juce::String& label) { return comboOfRow (*panel, label); }

    juce::Slider& sliderOf (const juce::String& label)
    {
        auto* row = dynamic_cast<NumericSliderRow*> (findPropertyRow (*panel, label));
        EXPECT_NE (row, nullptr) << label;
        return row->getSlider();
    }

    /** Stores the value and waits, bounded, until the row shows what it should. */
    bool storeAndWait (const juce::Identifier& property, const juce::var& stored,
                       const std::function<bool()>& shown)
    {
        preset().setProperty (property, stored, nullptr);
        return TestSupport::pumpUntil (shown);
    }

    DadiSynthVoice& voiceAfterABlock()
    {
        renderEngineRms (*engine, storedNumbersBlock, 1, false);
        return *dynamic_cast<DadiSynthVoice*> (engine->getSynthEngine().getVoice (0));
    }

    juce::ValueTree instrumentTree{ IDs::INSTRUMENT };
    std::unique_ptr<AudioModuleManager> engine;
    std::unique_ptr<SynthEditorPanel> panel;
};
} // namespace

//==============================================================================
// Files hold numbers as text, and older ones as doubles: the choice holding the same number is
// shown, whatever its type; a number no choice holds, or no number, shows none.
TEST_F (SynthPanelStoredNumbers, ChoiceRowsSelectTheChoiceHoldingTheStoredNumber)
{
    struct Case
    {
        juce::var stored;
        const char* pitchBend;  // "Pitch Bend Range" stores the choice's index
        const char* voiceCount; // "Number of Voices" stores the index + 1
    };
    const Case cases[] = {
        { 2, "2", "2" },     { 2.0, "2", "2" },      { "2.0", "2", "2" },
        { "4.0", "4", "4" }, { "0.0", "0", "" },     { "2.5", "", "" },
        { "x", "", "" },     { " 12 ", "12", "12" }, { juce::var(), "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stored " + c.stored.toString());

        // From a choice other than the expected one, so that each case waits for its own update.
        ASSERT_TRUE (storeAndWait (IDs::pitchBendRange, 7,
                                   [&] { return comboOf ("Pitch Bend Range").getText() == "7"; }));
        ASSERT_TRUE (
            storeAndWait (IDs::numVoices, 7, [&] { return comboOf ("Number of Voices").getText() == "7"; }));

        storeAndWait (IDs::pitchBendRange, c.stored,
                      [&] { return comboOf ("Pitch Bend Range").getText() == c.pitchBend; });
        storeAndWait (IDs::numVoices, c.stored,
                      [&] { return comboOf ("Number of Voices").getText() == c.voiceCount; });
        EXPECT_EQ (comboOf ("Pitch Bend Range").getText(), c.pitchBend);
        EXPECT_EQ (comboOf ("Number of Voices").getText(), c.voiceCount);
    }

    // A pick writes the choice's own value, as an int.
    ASSERT_TRUE (storeAndWait (IDs::pitchBendRange, "2.0",
                               [&] { return comboOf ("Pitch Bend Range").getText() == "2"; }));
    auto& bend = comboOf ("Pitch Bend Range");
    bend.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_TRUE (preset()[IDs::pitchBendRange].isInt());
    EXPECT_EQ ((int) preset()[IDs::pitchBendRange], 5);
}

// Pulse width, spread and pan are shown in percent and the phase in degrees, as the engine plays
// the stored value: up to 1 it is the fraction, above 1 it is in the unit. A move of the row
// stores the fraction.
TEST_F (SynthPanelStoredNumbers, FractionRowsShowTheUnitTheEnginePlaysAndStoreTheFraction)
{
    struct Row
    {
        const char* label;
        const juce::Identifier& property;
        FractionUnit unit;
    };
    const Row rows[] = {
        { "Pulse Width", IDs::synthPulseWidth, FractionUnit::percent },
        { "Unison Spread", IDs::synthSpread, FractionUnit::percent },
        { "Phase / Morph", IDs::synthPhase, FractionUnit::degrees },
        { "Pan", IDs::synthPan, FractionUnit::signedPercent },
    };
    struct Case
    {
        double stored, percentShown, degreesShown;
    };
    const Case cases[] = {
        { 0.5, 50.0, 180.0 }, { 1.0, 100.0, 360.0 }, { 1.5, 1.5, 1.5 },
        { 50.0, 50.0, 50.0 }, { 0.0, 0.0, 0.0 },
    };

    // More than one unison voice, so that the spread reaches the voice.
    preset().setProperty (IDs::synthUnison, 2, nullptr);

    for (const auto& row : rows)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (row.label) + " stored " + juce::String (c.stored));
            const auto shown = row.unit == FractionUnit::degrees ? c.degreesShown : c.percentShown;
            const auto whole = unitsPerWhole<double> (row.unit);
            auto& slider = sliderOf (row.label);

            ASSERT_TRUE (storeAndWait (row.property, 0.1,
                                       [&] { return std::abs (slider.getValue() - 0.1 * whole) < 1.0e-6; }));
            EXPECT_TRUE (storeAndWait (row.property, c.stored,
                                       [&] { return std::abs (slider.getValue() - shown) < 1.0e-6; }))
                << slider.getValue();
            // Shown, nothing was written back.
            EXPECT_EQ ((double) preset()[row.property], c.stored);

            // The engine plays the fraction the row shows.
            const auto fraction = (float) (shown / whole);
            auto& voice = voiceAfterABlock();
            ASSERT_GT (voice.getNumOscillators(), 0);
            if (row.property == IDs::synthPulseWidth)
                EXPECT_NEAR (voice.getOscillator (0).pulseWidth, juce::jlimit (0.01f, 0.99f, fraction),
                             1.0e-5f);
            else if (row.property == IDs::synthSpread)
                EXPECT_NEAR (voice.getUnisonSpread(), fraction, 1.0e-5f);
            else if (row.property == IDs::synthPhase)
                EXPECT_NEAR (voice.getOscillator (0).shapeOffset, fraction, 1.0e-5f);
            else
                EXPECT_NEAR (voice.getPanTarget(), fraction, 1.0e-5f);
        }

        // The slider runs one way: its ends store the fraction's ends.
        SCOPED_TRACE (row.label);
        auto& slider = sliderOf (row.label);
        slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
        EXPECT_NEAR ((double) preset()[row.property], 1.0, 1.0e-9);
        slider.setValue (slider.getMinimum(), juce::sendNotificationSync);
        EXPECT_NEAR ((double) preset()[row.property], row.unit == FractionUnit::signedPercent ? -1.0 : 0.0,
                     1.0e-9);
        slider.setValue (0.25 * slider.getMaximum(), juce::sendNotificationSync);
        EXPECT_NEAR ((double) preset()[row.property], 0.25, 1.0e-6);
        EXPECT_NEAR (slider.getValue(), 0.25 * slider.getMaximum(), 1.0e-4);
    }
}
