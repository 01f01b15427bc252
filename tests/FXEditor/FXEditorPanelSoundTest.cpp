#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "FXEditor/FXEditorPanel.h"

#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Engine/EffectsProcessor.h>
#include <Parameters/DefaultTrees.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/VisualEQState.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** A quiet 50 Hz sine run block by block through the effect chain, its phase kept across blocks. */
class SineThroughChain
{
public:
    explicit SineThroughChain (EffectsProcessor& chainToFeed)
        : chain (chainToFeed)
    {
    }

    void runBlock()
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto value =
                (float) (0.05 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * sample / sampleRate));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        chain.processBlock (buffer);
    }

    /** The level in dB of the output's last half second, after half a second for the filters to settle;
        both spans hold whole periods. */
    double levelDecibels()
    {
        for (int i = 0; i < 50; ++i)
            runBlock();

        double sum = 0.0;
        int count = 0;

        for (int i = 0; i < 50; ++i)
        {
            runBlock();

            for (int j = 0; j < blockSize; ++j, ++count)
                sum += juce::square ((double) buffer.getSample (0, j));
        }

        return 10.0 * std::log10 (sum / count + 1.0e-20);
    }

private:
    EffectsProcessor& chain;
    juce::AudioBuffer<float> buffer{ 2, blockSize };
    juce::int64 sample = 0;
};

juce::PropertyComponent& rowLabelled (FXEditorPanel& panel, const juce::String& label)
{
    auto* row = findPropertyRow (panel.getPropertyPanel(), label);
    EXPECT_NE (row, nullptr) << label;
    return *row;
}

juce::PropertyComponent& rowOfSection (FXEditorPanel& panel, const juce::String& section,
                                       const juce::String& label)
{
    auto* row = findSectionRow (panel.getPropertyPanel(), section, label);
    EXPECT_NE (row, nullptr) << section << " " << label;
    return *row;
}

// A clean undo history and no section state file before and after, also when an assertion ends a test early.
class FXEditorPanelSound : public ::testing::Test
{
protected:
    FXEditorPanelSound() { clean(); }
    ~FXEditorPanelSound() override { clean(); }

    static void clean()
    {
        KUndoManager::getInstance()->clearUndoHistory();
        FXEditorPanel::getSectionStateFile().deleteFile();
    }
};
} // namespace

//==============================================================================
TEST_F (FXEditorPanelSound, BandSwitchClickedInTheDockIsHeardAndUndone)
{
    auto instrument = createDefaultInstrumentState();
    auto preset = instrument.getChild (0);

    EffectsProcessor chain (instrument);
    chain.prepare (sampleRate, blockSize, 2, 2);
    chain.setGainOverride (true);
    SineThroughChain sine (chain);

    {
        FXEditorPanel panel;
        DesktopMouseWindow window (panel, 420, 900);
        panel.setFXState (preset);
        panel.setAllSectionsOpen (false);
        auto& sections = panel.getPropertyPanel();
        sections.setSectionOpen (sections.getSectionNames().indexOf ("PARAMETRIC EQ"), true);

        // The visual EQ switched on with the section's own "Enabled" row, in a visual EQ state the
        // dock built itself: the preset's switch and the state's own both turn on.
        const auto state = preset.getChildWithName (IDs::visualEQState);
        ASSERT_TRUE (state.isValid());
        ASSERT_FALSE ((bool) state[IDs::enabled]);
        auto* visualEQSwitch =
            findChildOfType<juce::ToggleButton> (rowOfSection (panel, "PARAMETRIC EQ", "Enabled"));
        ASSERT_NE (visualEQSwitch, nullptr);
        // Scrolled to, as a user scrolls the dock to the row.
        auto& viewport = sections.getViewport();
        viewport.setViewPosition (
            0, viewport.getViewedComponent()->getLocalPoint (visualEQSwitch, juce::Point<int>()).y - 40);
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                return visualEQSwitch->isShowing() && panel.getLocalBounds().contains (panel.getLocalArea (
                                                          visualEQSwitch, visualEQSwitch->getLocalBounds()));
            }));
        window.click (*visualEQSwitch, visualEQSwitch->getLocalBounds().getCentre());
        viewport.setViewPosition (0, 0);
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return (bool) preset[IDs::visualEQEnabled] && (bool) state[IDs::enabled]; }));

        const auto band = state.getChildWithName (IDs::ParametricEQ).getChild (0);
        ASSERT_TRUE (band.hasType (IDs::Band));
        ASSERT_EQ ((int) band[IDs::bandType], 1); // the low shelf at 80 Hz
        ASSERT_FALSE ((bool) band[IDs::bandEnabled]);

        auto* gainRow = dynamic_cast<ThumbSliderPropertyComponent*> (&rowLabelled (panel, "Band 1 Gain"));
        auto* toggle = findChildOfType<juce::ToggleButton> (rowLabelled (panel, "Band 1 Enabled"));
        ASSERT_NE (gainRow, nullptr);
        ASSERT_NE (toggle, nullptr);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return toggle->isShowing(); }));

        gainRow->getSlider().setValue (12.0, juce::sendNotificationSync);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (double) band[IDs::gain] == 12.0; }));

        // The engine has the +12 dB band, still switched off.
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                sine.runBlock();
                const auto bands = chain.getVisualEQ().getParametricBandsSnapshot();
                return chain.getVisualEQ().isEnabled() && ! bands.isEmpty() && bands[0].gain == 12.0f;
            }));
        ASSERT_FALSE (chain.getVisualEQ().getParametricBandsSnapshot()[0].enabled);
        const auto levelOff = sine.levelDecibels();

        window.click (*toggle, toggle->getLocalBounds().getCentre());
        ASSERT_TRUE (TestSupport::pumpUntil (
            [&] { return (bool) band[IDs::enabled] && (bool) band[IDs::bandEnabled]; }));
        EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:0:enabled"), 1.0f);

        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                sine.runBlock();
                return chain.getVisualEQ().getParametricBandsSnapshot()[0].enabled;
            }));
        const auto levelOn = sine.levelDecibels();
        // The shelf lifts 50 Hz by most of its 12 dB, and only once.
        EXPECT_GE (levelOn - levelOff, 6.0);
        EXPECT_LE (levelOn - levelOff, 12.5);

        // One undo takes the click back: both switches, and the sound; the gain stays.
        undoLastTransaction();
        EXPECT_FALSE ((bool) band[IDs::enabled]);
        EXPECT_FALSE ((bool) band[IDs::bandEnabled]);
        EXPECT_EQ ((double) band[IDs::gain], 12.0);
        EXPECT_FLOAT_EQ (getVisualEQControlValue (preset, "veq:band:0:enabled"), 0.0f);
        EXPECT_FALSE (toggle->getToggleState());

        ASSERT_TRUE (TestSupport::pumpUntil (
            [&]
            {
                sine.runBlock();
                return ! chain.getVisualEQ().getParametricBandsSnapshot()[0].enabled;
            }));
        EXPECT_NEAR (sine.levelDecibels(), levelOff, 0.5);
    }
}
