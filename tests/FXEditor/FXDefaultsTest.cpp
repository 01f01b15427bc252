/*
 * Checks what happens to a preset tree when its effects are reset and when its visual EQ state is
 * filled in. The tests call FXDefaults on small trees, then go through the reset button of a real
 * FXEditorPanel. A reset must land in the shared KUndoManager as one step, while filling must
 * leave that history alone, so the history is checked along with the values. The manager and the
 * section state file outlive a test, so the fixture clears both before and after.
 */
#include "FXEditor/FXDefaults.h"
#include "FXEditor/FXEditorPanel.h"

#include "TestSupport.h"

#include <Parameters/CreativeControlRanges.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>
#include <Parameters/VisualEQState.h>

#include <gtest/gtest.h>

namespace
{
class FXDefaultsTest : public ::testing::Test
{
protected:
    FXDefaultsTest()
    {
        FXEditorPanel::getSectionStateFile().deleteFile();
        KUndoManager::getInstance()->clearUndoHistory();
    }

    ~FXDefaultsTest() override
    {
        KUndoManager::getInstance()->clearUndoHistory();
        FXEditorPanel::getSectionStateFile().deleteFile();
    }

    /** A preset with every effect doing something, its visual EQ complete and switched on. */
    static juce::ValueTree busyPreset()
    {
        juce::ValueTree preset (IDs::PRESET);
        // Passing no undo manager keeps the set-up out of the history, so the reset is the only
        // step found there later.
        preset.setProperty (IDs::driveOnOff, true, nullptr);
        preset.setProperty (IDs::filterType, 2, nullptr);
        preset.setProperty (IDs::delayDivision, 9, nullptr);
        preset.setProperty (IDs::eqLowQ, 3.0, nullptr);
        preset.setProperty (IDs::compressorKnee, 0.1, nullptr);
        preset.setProperty (IDs::reverbMix, 40.0, nullptr);
        preset.setProperty (IDs::visualEQEnabled, true, nullptr);

        // A ValueTree is a handle on a shared node, so the writes through state and band below
        // change the preset itself.
        auto state = getVisualEQState (preset);
        state.setProperty (IDs::enabled, true, nullptr);
        state.setProperty (IDs::displayMode, 1, nullptr);
        state.setProperty (IDs::showSpectrum, false, nullptr);
        auto band = state.getChildWithName (IDs::ParametricEQ).getChild (2);
        band.setProperty (IDs::enabled, true, nullptr);
        band.setProperty (IDs::bandEnabled, true, nullptr);
        band.setProperty (IDs::gain, 6.0, nullptr);
        band.setProperty (IDs::frequency, 777.0, nullptr);
        state.getChildWithName (IDs::MultibandDynamics)
            .getChild (4)
            .setProperty (IDs::makeupGain, 3.0, nullptr);
        state.getChildWithName (IDs::GraphicEQ).setProperty ("gain4", 5.0, nullptr);
        state.getChildWithName (IDs::TransientShaper).setProperty (IDs::attackAmount, 50.0, nullptr);
        return preset;
    }
};
} // namespace

TEST_F (FXDefaultsTest, ResetWritesTypedValuesAsOneUndoStep)
{
    auto preset = busyPreset();
    // A deep copy is needed: a second handle would follow the reset, and the check after the undo
    // would compare the tree with itself.
    const auto before = preset.createCopy();

    FXDefaults::resetFXOff (preset);
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Reset FX Defaults Off");

    const auto state = preset.getChildWithName (IDs::visualEQState);
    const auto band = state.getChildWithName (IDs::ParametricEQ).getChild (2);
    const auto graphic = state.getChildWithName (IDs::GraphicEQ);

    // The rows mix properties busyPreset() changed, such as filterType going from 2 to 0,
    // properties it did not set, such as filterCutoff, and values that must survive, such as the
    // band's 777 Hz.
    const struct
    {
        juce::ValueTree tree;
        juce::Identifier property;
        juce::var expected; // compared with its type
    } cases[] = {
        { preset, IDs::driveOnOff, false },
        { preset, IDs::filterType, 0 },
        { preset, IDs::delayDivision, 4 },
        { preset, IDs::filterCutoff, 20000.0 },
        { preset, IDs::eqLowQ, 0.7070000171661377 },
        { preset, IDs::compressorKnee, 0.6000000238418579 },
        { preset, IDs::granularMotionRate, 0.3499999940395355 },
        { preset, IDs::granularSizeMs, (double) defaultGranularSizeMs }, // the table's, as every road's
        { preset, IDs::bitcrusherBits, 16.0 },
        { preset, IDs::flangerDelay, 2.5 },
        { preset, IDs::stereoWidth, 100.0 },
        { preset, IDs::visualEQEnabled, false },
        { state, IDs::enabled, false },
        { state, IDs::displayMode, 2 },
        { state, IDs::showPostEQ, true },
        { state, IDs::showSpectrum, false }, // not named by the reset: kept
        { band, IDs::enabled, false },
        { band, IDs::bandEnabled, false },
        { band, IDs::gain, 0.0 },
        { band, IDs::frequency, 777.0 },
        { state.getChildWithName (IDs::MultibandDynamics).getChild (4), IDs::makeupGain, 0.0 },
        { graphic, IDs::gains, "0,0,0,0,0,0,0,0,0,0" },
        { graphic, "gain4", 0.0 },
        { graphic, "gain30", 0.0 },
        { state.getChildWithName (IDs::TransientShaper), IDs::attackAmount, 0.0 },
        { state.getChildWithName (IDs::TransientShaper), IDs::attackTime, 5.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString());
        // The type counts as well as the value: an int 0 where 0.0 is expected fails, and so does
        // a missing property, which reads as void. The long decimals are floats widened to double:
        // 0.707f becomes 0.7070000171661377, which a plain 0.707 would not match.
        EXPECT_TRUE (c.tree[c.property].equalsWithSameType (c.expected)) << c.tree[c.property].toString();
    }

    // One undo restores all of it, and it was the only step.
    undoLastTransaction();
    // The comparison covers properties and children at every depth, so a value written outside the
    // undo step would show here.
    EXPECT_TRUE (preset.isEquivalentTo (before));
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());

    // An invalid tree: nothing at all.
    FXDefaults::resetFXOff ({});
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

// The preset has no children, so the nodes must be built before the reset can write into them.
// Both stages leave a trace: numBands is the builder's, displayMode 2 the reset's.
TEST_F (FXDefaultsTest, AMissingVisualEQStateComesFromItsBuilderBeforeTheReset)
{
    juce::ValueTree preset (IDs::PRESET);
    FXDefaults::resetFXOff (preset);

    const auto state = preset.getChildWithName (IDs::visualEQState);
    ASSERT_TRUE (state.isValid());
    EXPECT_TRUE ((bool) state[IDs::useOpenGL]);
    EXPECT_EQ ((int) state.getChildWithName (IDs::MultibandDynamics)[IDs::numBands], 3); // the builder's
    EXPECT_TRUE (state.getChildWithName (IDs::ParametricEQ).getChild (0).hasProperty ("type"));
    EXPECT_EQ ((int) state[IDs::displayMode], 2);

    // The undo takes back the values; the nodes the builder made stay.
    undoLastTransaction();
    // The undo removes the property altogether, since the preset had none before the reset.
    EXPECT_FALSE (preset.hasProperty (IDs::driveOnOff));
    EXPECT_TRUE (preset.getChildWithName (IDs::visualEQState).isValid());
}

// Starts from a half-finished state: one band with only a frequency, a second child that is no
// band, and a multiband node with nothing in it.
TEST_F (FXDefaultsTest, EnsureFillsOnlyWhatIsMissingOutsideTheUndoHistory)
{
    juce::ValueTree preset (IDs::PRESET);
    juce::ValueTree state (IDs::visualEQState);
    state.setProperty (IDs::displayMode, 2, nullptr);
    juce::ValueTree parametric (IDs::ParametricEQ);
    juce::ValueTree first (IDs::Band);
    first.setProperty (IDs::frequency, 123.0, nullptr);
    parametric.appendChild (first, nullptr);
    parametric.appendChild (juce::ValueTree ("Note"), nullptr);
    state.appendChild (parametric, nullptr);
    state.appendChild (juce::ValueTree (IDs::MultibandDynamics), nullptr);
    preset.appendChild (state, nullptr);

    // Trees are equal only if they refer to the same node, so this proves the existing state is
    // returned and not a copy.
    EXPECT_EQ (FXDefaults::ensureVisualEQState (preset), state);
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
    EXPECT_TRUE (preset[IDs::visualEQEnabled].equalsWithSameType (false));

    // An existing state keeps its display mode and gets none of a new state's defaults.
    EXPECT_EQ ((int) state[IDs::displayMode], 2);
    EXPECT_FALSE (state.hasProperty (IDs::useOpenGL));

    // Two children become five, each filled for its position; nothing is overwritten.
    ASSERT_EQ (parametric.getNumChildren(), 5);
    EXPECT_DOUBLE_EQ ((double) first[IDs::frequency], 123.0);
    EXPECT_EQ ((int) first[IDs::bandType], 1);
    EXPECT_TRUE (parametric.getChild (1).hasType ("Note"));
    // Position 1 gets its 250 Hz although the child is a Note: the defaults go by index, and the
    // type is left alone.
    EXPECT_DOUBLE_EQ ((double) parametric.getChild (1)[IDs::frequency], 250.0);
    EXPECT_EQ ((int) parametric.getChild (4)[IDs::bandType], 2);
    EXPECT_TRUE (parametric.getChild (4)[IDs::q].equalsWithSameType (0.699999988079071));
    // Bands added by the filling carry no type property, unlike the builder's first band in the
    // test above.
    EXPECT_FALSE (parametric.getChild (4).hasProperty ("type"));

    // An empty multiband node: three crossovers, then four bands.
    const auto multiband = state.getChildWithName (IDs::MultibandDynamics);
    juce::StringArray types;
    juce::Array<double> frequencies;

    for (const auto& child : multiband)
    {
        types.add (child.getType().toString());
        if (child.hasType (IDs::crossover))
            frequencies.add (child[IDs::crossoverFreq]);
    }

    EXPECT_EQ (types.joinIntoString (","), "crossover,crossover,crossover,Band,Band,Band,Band");
    EXPECT_EQ (frequencies, juce::Array<double> ({ 200.0, 2000.0, 8000.0 }));
    // An empty node gets numBands 1 here, while the builder's node in the test above has 3.
    EXPECT_EQ ((int) multiband[IDs::numBands], 1);
    // Index 3 is the first band, as the three crossovers take 0 to 2.
    EXPECT_EQ ((double) multiband.getChild (3)[IDs::ratio], 2.0);

    // A second run changes nothing; a new state gets display mode 0.
    const auto filled = preset.createCopy();
    FXDefaults::ensureVisualEQState (preset);
    EXPECT_TRUE (preset.isEquivalentTo (filled));

    juce::ValueTree fresh (IDs::PRESET);
    const auto made = FXDefaults::ensureVisualEQState (fresh);
    EXPECT_EQ (made.getParent(), fresh);
    EXPECT_TRUE (made[IDs::displayMode].equalsWithSameType (0));
    EXPECT_TRUE (made[IDs::glowIntensity].equalsWithSameType (0.6000000238418579));
    EXPECT_EQ (made.getChildWithName (IDs::DynamicEQ).getNumChildren(), 1);
    EXPECT_EQ ((double) made.getChildWithName (IDs::TransientShaper)[IDs::releaseTime], 50.0);
    EXPECT_EQ (made.getChildWithName (IDs::GraphicEQ)[IDs::gains].toString(), "0,0,0,0,0,0,0,0,0,0");
    EXPECT_FALSE (KUndoManager::getInstance()->canUndo());
}

// Compares the sections before and after a click on the reset. Reverb must stay open although its
// mix drops from 40 to 0, so open states worked out afresh from the values would be noticed.
TEST_F (FXDefaultsTest, TheResetButtonKeepsEachSectionsOpenState)
{
    auto preset = busyPreset();
    FXEditorPanel panel;
    panel.setSize (420, 900);
    panel.setVisible (true);
    panel.setFXState (preset);
    auto& properties = panel.getPropertyPanel();
    const auto titles = properties.getSectionNames();
    const auto reverb = titles.indexOf ("REVERB");
    const auto drive = titles.indexOf ("DRIVE");
    ASSERT_TRUE (properties.isSectionOpen (reverb));
    properties.setSectionOpen (drive, false);

    // triggerClick() only posts the click, so messages are pumped until the reset shows in the
    // tree.
    panel.getResetButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! (bool) preset[IDs::visualEQEnabled]; }));
    EXPECT_TRUE (properties.isSectionOpen (reverb)); // its mix is 0 now, it stays open all the same
    EXPECT_FALSE (properties.isSectionOpen (drive));
    EXPECT_EQ ((double) preset[IDs::reverbMix], 0.0);

    // With the rows built again, one undo still takes the whole reset back.
    KUndoManager::getInstance()->beginNewTransaction ("Size");
    preset.setProperty (IDs::reverbSize, 91.0, KUndoManager::getInstance());
    panel.getResetButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (double) preset[IDs::reverbSize] == 50.0; }));
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescription(), "Reset FX Defaults Off");
    // Takes back the second reset alone: reverbSize goes from 50 to 91, not to its value before
    // the Size step.
    ASSERT_TRUE (KUndoManager::getInstance()->undo());
    EXPECT_EQ ((double) preset[IDs::reverbSize], 91.0);
}
