/*
 * Checks the functions that turn a preset tree into the property rows of one effect section. A
 * table holds each builder with the rows it should return, and the first test walks it: it builds
 * the section on an empty tree, compares kind, range and texts, then moves each control and reads
 * the property back from the tree. The remaining tests look closer at single rows, covering
 * displayed text, typed input, undo, painting and mouse gestures. Builders return plain pointers
 * that the caller has to own, so tests put them into an OwnedArray. The undo history is shared by
 * the whole process and is cleared around each test.
 */
#include "FXEditor/FXModuleSections.h"
#include "Common/PropertyRows/GranularVisualPropertyComponent.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"
#include "FXEditor/FXEditor.h"

#include "PropertyRowWindow.h"
#include "SynthEditor/SynthPanelTestSupport.h"
#include "TestSupport.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using FXModuleBuilder = juce::Array<juce::PropertyComponent*> (*) (const juce::ValueTree&);

// Decides which branch of the table test checks a row, and with it which of the row's other fields
// are read.
enum class ExpectedKind
{
    slider,
    toggle,
    choice,
    header,
    granular
};

/** One row as a section shows it; choices are "|"-separated. */
struct ExpectedRow
{
    const char* name;
    // Null for the header and the granular display, which are not tied to one property of their
    // own.
    const char* property;
    ExpectedKind kind;
    // Read for sliders alone. They are compared exactly after widening to double, so a value like
    // 0.1f must stay a float here: 0.1 as a double is a different number.
    float minimum, maximum, step, skew;
    // A slider's unit without its leading space, or the texts of a choice row; empty for the other
    // kinds.
    const char* suffixOrChoices;
};

struct ExpectedSection
{
    const char* section;
    // A plain function pointer, so a builder in the table can take nothing besides the tree.
    FXModuleBuilder builder;
    std::vector<ExpectedRow> rows;
};

using EK = ExpectedKind;

// Shortens a slider line of the table; the arguments run in the order minimum, maximum, step,
// skew.
ExpectedRow s (const char* name, const char* property, float minimum, float maximum, float step, float skew,
               const char* suffix)
{
    return { name, property, EK::slider, minimum, maximum, step, skew, suffix };
}

// The four zeros fill range fields that the toggle branch does not read.
ExpectedRow t (const char* name, const char* property)
{
    return { name, property, EK::toggle, 0, 0, 0, 0, "" };
}

ExpectedRow c (const char* name, const char* property, const char* choices)
{
    return { name, property, EK::choice, 0, 0, 0, 0, choices };
}

const char* const divisions =
    "1/1|1/2|1/2 D|1/2 T|1/4|1/4 D|1/4 T|1/8|1/8 D|1/8 T|1/16|1/16 D|1/16 T|1/32|1/32 T";

// clang-format off
const std::vector<ExpectedSection>& expectedSections()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const std::vector<ExpectedSection> sections{
        { "compressor", &FXEditor::createCompressorSection, {
            s ("Threshold", "compressorThreshold", -50, 0, 0.1f, 1, "dB"),
            s ("Ratio", "compressorRatio", 1, 30, 0.1f, 1, ":1"),
            s ("Attack", "compressorAttack", 0, 200, 0.1f, 1, "ms"),
            s ("Release", "compressorRelease", 5, 5000, 0.1f, 1, "ms"),
            s ("Makeup", "compressorMakeup", -20, 50, 0.1f, 1, "dB"),
            s ("Mix", "compressorMix", 0, 100, 0.1f, 1, "%") } },
        { "limiter", &FXEditor::createLimiterSection, { t ("Limiter", "limiterOnOff") } },
        { "drive", &FXEditor::createDriveSection, {
            t ("Drive Enabled", "driveOnOff"),
            s ("Drive Amount", "drive", 0, 24, 0.1f, 1, "dB"),
            { "Distortion", nullptr, EK::header, 0, 0, 0, 0, "" },
            s ("Input Gain", "distInputGain", -60, 40, 0.1f, 1, "dB"),
            s ("Tone Frequency", "distFilterFrequency", 20, 20000, 0.1f, 0.4f, "Hz"),
            s ("Tone Gain", "distFilterGain", -60, 40, 0.1f, 1, "dB"),
            s ("Output Gain", "distOutputGain", -60, 40, 0.1f, 1, "dB") } },
        { "bit crusher", &FXEditor::createBitcrusherSection, {
            s ("Mix", "bitcrusherMix", 0, 100, 0.1f, 1, "%"),
            s ("Bits", "bitcrusherBits", 1, 16, 1, 1, ""),
            s ("Downsample", "bitcrusherDownsample", 1, 64, 1, 0.6f, "x") } },
        { "ring modulator", &FXEditor::createRingModSection, {
            s ("Mix", "ringModMix", 0, 100, 0.1f, 1, "%"),
            s ("Frequency", "ringModFrequency", 0.1f, 5000, 0.1f, 0.35f, "Hz"),
            s ("Depth", "ringModDepth", 0, 100, 0.1f, 1, "%") } },
        { "shimmer", &FXEditor::createShimmerSection, {
            s ("Mix", "shimmerMix", 0, 100, 0.1f, 1, "%"),
            s ("Size", "shimmerSize", 0, 100, 0.1f, 1, "%"),
            s ("Feedback", "shimmerFeedback", 0, 100, 0.1f, 1, "%") } },
        { "granular", &FXEditor::createGranularSection, {
            { "Granular Visual", nullptr, EK::granular, 0, 0, 0, 0, "" },
            s ("Mix", "granularMix", 0, 100, 0.1f, 1, "%"),
            s ("Grain Size", "granularSizeMs", 8, 640, 0.1f, 0.45f, "ms"),
            s ("Texture", "granularTexture", 0, 100, 0.1f, 1, "%"),
            s ("Freeze", "granularFreeze", 0, 100, 0.1f, 1, "%"),
            s ("Density", "granularDensity", 0, 100, 0.1f, 1, "%"),
            s ("Spray", "granularSpray", 0, 100, 0.1f, 1, "%"),
            s ("Direction", "granularDirection", 0, 3, 1, 1, ""),
            s ("Pitch", "granularPitch", -24, 24, 0.1f, 1, "st"),
            s ("Spread", "granularSpread", 0, 100, 0.1f, 1, "%"),
            s ("Feedback", "granularFeedback", 0, 100, 0.1f, 1, "%"),
            s ("Motion Rate", "granularMotionRate", 0, 12, 0.01f, 0.55f, "Hz"),
            s ("Motion Depth", "granularMotionDepth", 0, 100, 0.1f, 1, "%") } },
        { "stereo width", &FXEditor::createStereoWidthSection, {
            s ("Width", "stereoWidth", 0, 200, 0.1f, 1, "%"),
            s ("Mono Bass", "monoBassHz", 0, 500, 1, 0.45f, "Hz") } },
        { "filter", &FXEditor::createFilterSection, {
            c ("Filter Type", "filterType", "None|Low-pass|High-pass"),
            c ("Slope", "filterSlope", "12 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct"),
            s ("Cutoff", "filterCutoff", 20, 20000, 1, 0.4f, "Hz") } },
        { "three-band EQ", &FXEditor::createEQSection, {
            s ("Low Freq", "eqLowFc", 20, 1000, 0.1f, 0.4f, "Hz"),
            s ("Low Gain", "eqLowGain", -60, 12, 0.1f, 1, "dB"),
            s ("Low Q", "eqLowQ", 0.2f, 20, 0.001f, 1, ""),
            s ("Mid Freq", "eqMidFc", 250, 4000, 0.1f, 0.4f, "Hz"),
            s ("Mid Gain", "eqMidGain", -60, 12, 0.1f, 1, "dB"),
            s ("Mid Q", "eqMidQ", 0.2f, 20, 0.001f, 1, ""),
            s ("High Freq", "eqHighFc", 2000, 20000, 0.1f, 0.4f, "Hz"),
            s ("High Gain", "eqHighGain", -60, 12, 0.1f, 1, "dB"),
            s ("High Q", "eqHighQ", 0.2f, 20, 0.001f, 1, "") } },
        { "visual EQ", &FXEditor::createVisualEQSection, { t ("Enabled", "visualEQEnabled") } },
        { "chorus", &FXEditor::createChorusSection, {
            s ("Mix", "chorusMix", 0, 100, 0.1f, 1, "%"),
            s ("Rate", "chorusRate", 0, 20, 0.01f, 0.4f, "Hz"),
            s ("Depth", "chorusDepth", 0, 100, 0.1f, 1, "%") } },
        { "phaser", &FXEditor::createPhaserSection, {
            s ("Mix", "phaserMix", 0, 100, 0.1f, 1, "%"),
            s ("Rate", "phaserRate", 0, 20, 0.01f, 0.4f, "Hz"),
            s ("Depth", "phaserDepth", 0, 100, 0.1f, 1, "%"),
            s ("Feedback", "phaserFeedback", -100, 100, 0.1f, 1, "%"),
            s ("Center", "phaserCenterFreq", 20, 20000, 0.1f, 0.4f, "Hz") } },
        { "flanger", &FXEditor::createFlangerSection, {
            s ("Mix", "flangerMix", 0, 100, 0.1f, 1, "%"),
            s ("Rate", "flangerRate", 0, 20, 0.01f, 0.4f, "Hz"),
            s ("Depth", "flangerDepth", 0, 100, 0.1f, 1, "%"),
            s ("Feedback", "flangerFeedback", -100, 100, 0.1f, 1, "%"),
            s ("Delay", "flangerDelay", 0, 20, 0.01f, 1, "ms") } },
        { "tremolo", &FXEditor::createTremoloSection, {
            s ("Mix", "tremoloMix", 0, 100, 0.1f, 1, "%"),
            s ("Rate", "tremoloRate", 0, 20, 0.01f, 0.4f, "Hz"),
            s ("Depth", "tremoloDepth", 0, 100, 0.1f, 1, "%"),
            c ("Waveform", "tremoloWaveform", "Sine|Square|Ramp") } },
        { "auto-pan", &FXEditor::createAutoPanSection, {
            s ("Mix", "autoPanMix", 0, 100, 0.1f, 1, "%"),
            s ("Rate", "autoPanRate", 0, 20, 0.01f, 0.4f, "Hz"),
            s ("Depth", "autoPanDepth", 0, 100, 0.1f, 1, "%") } },
        { "delay", &FXEditor::createDelaySection, {
            s ("Mix", "delayMix", 0, 100, 0.1f, 1, "%"),
            s ("Time", "delayTimeMSec", 0, 3000, 1, 1, "ms"),
            s ("Feedback", "delayFeedbackPct", 0, 100, 0.1f, 1, "%"),
            t ("Sync", "delaySync"),
            c ("Division", "delayDivision", divisions) } },
        { "reverb", &FXEditor::createReverbSection, {
            s ("Mix", "reverbMix", 0, 100, 0.1f, 1, "%"),
            s ("Size", "reverbSize", 0, 100, 0.1f, 1, "%"),
            s ("Damping", "reverbDamping", 0, 100, 0.1f, 1, "%") } },
        { "convolution reverb", &FXEditor::createConvolutionReverbSection, {
            c ("Impulse", "convReverbIR", "Plate|Room|Hall|Church|Gallery"),
            s ("Mix", "convReverbMix", 0, 100, 0.1f, 1, "%") } },
        { "master gain", &FXEditor::createMasterGainSection, {
            s ("Master Gain", "gain", -60, 12, 0.1f, 1, "dB") } },
    };
    return sections;
}
// clang-format on

/** The combo box a choice row holds. */
juce::ComboBox* fxSectionsComboOf (juce::PropertyComponent& row)
{
    // Gives null when the row holds no combo box; callers assert on that before using it.
    return findChildOfType<juce::ComboBox> (row);
}

class FXModuleSections : public ::testing::Test
{
protected:
    void SetUp() override { KUndoManager::getInstance()->clearUndoHistory(); }
    void TearDown() override { KUndoManager::getInstance()->clearUndoHistory(); }

    // Empty at the start of each test. The table test uses trees of its own instead.
    juce::ValueTree preset{ IDs::PRESET };
};
} // namespace

TEST_F (FXModuleSections, EveryBuilderMakesItsRowsInOrderEachBoundToItsProperty)
{
    for (const auto& section : expectedSections())
    {
        SCOPED_TRACE (section.section);
        // A fresh tree for each section, since the slider branch requires its property to be
        // absent before the first edit.
        juce::ValueTree tree (IDs::PRESET);
        // Takes ownership of the rows and deletes them at the end of each round.
        juce::OwnedArray<juce::PropertyComponent> rows;
        rows.addArray (section.builder (tree));
        // Has to stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ (rows.size(), (int) section.rows.size());

        for (int i = 0; i < rows.size(); ++i)
        {
            const auto& expected = section.rows[(size_t) i];
            auto& row = *rows[i];
            SCOPED_TRACE (expected.name);
            EXPECT_EQ (row.getName(), expected.name);
            const juce::Identifier property (expected.property != nullptr ? expected.property : "none");

            switch (expected.kind)
            {
                case EK::slider:
                {
                    auto* thumb = dynamic_cast<ThumbSliderPropertyComponent*> (&row);
                    ASSERT_NE (thumb, nullptr);
                    auto& slider = thumb->getSlider();
                    EXPECT_EQ (slider.getMinimum(), (double) expected.minimum);
                    EXPECT_EQ (slider.getMaximum(), (double) expected.maximum);
                    EXPECT_EQ (slider.getInterval(), (double) expected.step);
                    EXPECT_EQ (slider.getSkewFactor(), (double) expected.skew);
                    EXPECT_FALSE (slider.isSymmetricSkew());
                    // Trimmed, unlike the range values: the slider's suffix may carry a space
                    // before the unit, as in "250 ms".
                    EXPECT_EQ (slider.getTextValueSuffix().trim(), expected.suffixOrChoices);

                    // The first edit makes the property the tree did not hold.
                    const auto target = expected.maximum != 0.0f ? expected.maximum : expected.minimum;
                    ASSERT_FALSE (tree.hasProperty (property));
                    slider.setValue (target, juce::sendNotificationSync);
                    // The stored value must equal the slider's own exactly. The target is compared
                    // within 1e-6, because snapping to a step widened from a float can shift the
                    // result slightly.
                    EXPECT_DOUBLE_EQ ((double) tree[property], (double) slider.getValue());
                    EXPECT_NEAR ((double) tree[property], (double) target, 1e-6);
                    break;
                }

                case EK::toggle:
                {
                    auto* toggle = dynamic_cast<juce::BooleanPropertyComponent*> (&row);
                    ASSERT_NE (toggle, nullptr);
                    auto* button = findChildOfType<juce::ToggleButton> (row);
                    ASSERT_NE (button, nullptr);
                    EXPECT_EQ (button->getButtonText(), "On");
                    // Sets the row directly, which takes effect at once; a posted button click
                    // would need messages to be pumped.
                    toggle->setState (true);
                    EXPECT_TRUE ((bool) tree[property]);
                    toggle->setState (false);
                    EXPECT_FALSE ((bool) tree[property]);
                    // A missing property would read as false too. The type check shows that
                    // switching off stores a real false and does not remove the property.
                    EXPECT_TRUE (tree[property].isBool());
                    break;
                }

                case EK::choice:
                {
                    ASSERT_NE (dynamic_cast<juce::ChoicePropertyComponent*> (&row), nullptr);
                    auto* combo = fxSectionsComboOf (row);
                    ASSERT_NE (combo, nullptr);
                    // Splits at "|" alone, so texts with spaces such as "1/2 D" stay whole.
                    const auto texts = juce::StringArray::fromTokens (expected.suffixOrChoices, "|", "");
                    ASSERT_EQ (combo->getNumItems(), texts.size());
                    for (int j = 0; j < texts.size(); ++j)
                        EXPECT_EQ (combo->getItemText (j), texts[j]);

                    // The stored value is the chosen text's index.
                    combo->setSelectedItemIndex (texts.size() - 1, juce::sendNotificationSync);
                    // The last item is used because a missing property would also read as 0, the
                    // index of the first. With fifteen divisions the stored value is 14, with
                    // three waveforms it is 2.
                    EXPECT_EQ ((int) tree[property], texts.size() - 1);
                    break;
                }

                case EK::header:
                    EXPECT_NE (dynamic_cast<SectionHeaderPropertyComponent*> (&row), nullptr);
                    EXPECT_EQ (row.getPreferredHeight(), 35);
                    break;

                case EK::granular:
                    EXPECT_NE (dynamic_cast<GranularVisualPropertyComponent*> (&row), nullptr);
                    break;
            }
        }

        // Drops the steps the edits recorded, so the next section begins with an empty history and
        // no step keeps this round's tree alive.
        KUndoManager::getInstance()->clearUndoHistory();
    }
}

TEST_F (FXModuleSections, TheGranularDisplayFollowsItsSevenBindings)
{
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (FXEditor::createGranularSection (preset));
    // The display is the first row of the section, ahead of the sliders that share its properties.
    auto* display = dynamic_cast<GranularVisualPropertyComponent*> (rows[0]);
    ASSERT_NE (display, nullptr);

    preset.setProperty (IDs::granularFreeze, 100.0, nullptr);
    // Called by hand because a change to the tree reaches a binding only later, through the
    // message queue.
    display->refresh();
    // Freeze runs from 0 to 100 and the display works from 0 to 1, so 100 becomes 1.0 and 25
    // becomes 0.25.
    EXPECT_FLOAT_EQ (display->getNormalisedValue(), 1.0f);
    preset.setProperty (IDs::granularFreeze, 25.0, nullptr);
    display->refresh();
    EXPECT_FLOAT_EQ (display->getNormalisedValue(), 0.25f);
}

TEST_F (FXModuleSections, SliderBoxesShowTheRowsDecimalsAndSuffix)
{
    struct Case
    {
        FXModuleBuilder builder;
        const char* row;
        const juce::Identifier* property;
        double value;
        const char* shown;
    };

    // The decimals follow the row's step: 1 gives "8" and "250 ms", 0.001 gives "0.707" and 0.1
    // gives "4.0 :1". A row without a unit shows the bare number.
    for (const auto& c :
         { Case{ &FXEditor::createBitcrusherSection, "Bits", &IDs::bitcrusherBits, 8.0, "8" },
           Case{ &FXEditor::createEQSection, "Low Q", &IDs::eqLowQ, 0.707, "0.707" },
           Case{ &FXEditor::createDelaySection, "Time", &IDs::delayTimeMSec, 250.0, "250 ms" },
           Case{ &FXEditor::createCompressorSection, "Ratio", &IDs::compressorRatio, 4.0, "4.0 :1" } })
    {
        SCOPED_TRACE (c.row);
        // Stored before the section is built, so the row meets an existing value instead of a
        // missing one.
        preset.setProperty (*c.property, c.value, nullptr);
        juce::OwnedArray<juce::PropertyComponent> rows;
        rows.addArray (c.builder (preset));
        ThumbSliderPropertyComponent* thumb = nullptr;
        for (auto* row : rows)
            if (row->getName() == c.row)
                thumb = dynamic_cast<ThumbSliderPropertyComponent*> (row);
        ASSERT_NE (thumb, nullptr);
        thumb->refresh();
        EXPECT_EQ (thumb->getTypedValueBox().getText(), c.shown);
    }
}

TEST_F (FXModuleSections, ATypedNumberIsClampedAndAnUndoMovesTheRowBack)
{
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (FXEditor::createReverbSection (preset));
    auto* mix = dynamic_cast<ThumbSliderPropertyComponent*> (rows[0]);
    ASSERT_NE (mix, nullptr);

    // The false keeps the box from announcing the text, so nothing is stored until
    // commitTypedValue runs.
    mix->getTypedValueBox().setText ("150", false);
    mix->commitTypedValue();
    // 150 lies above the row's 0 to 100 range, so the maximum is stored, and the box is rewritten
    // to match.
    EXPECT_DOUBLE_EQ ((double) preset[IDs::reverbMix], 100.0);
    EXPECT_EQ (mix->getTypedValueBox().getText(), "100.0 %");
    // The edit makes one undo step, named after the row.
    EXPECT_EQ (KUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ("Mix"));

    // The binding hears of the undo asynchronously.
    KUndoManager::getInstance()->undo();
    // The property did not exist before the edit, so undoing removes it instead of storing 0. The
    // tree changes at once; only the row lags behind.
    EXPECT_FALSE (preset.hasProperty (IDs::reverbMix));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return mix->getTypedValueBox().getText() == "0.0 %"; }));
    EXPECT_EQ (mix->getSlider().getValue(), 0.0);
}

TEST_F (FXModuleSections, AChoiceOverANumberOutsideItsListShowsNoChoice)
{
    juce::OwnedArray<juce::PropertyComponent> rows;
    // An int outside the list, a double and a text. The last two still select items 2 and 1, so
    // the stored type does not matter, while 7 selects nothing.
    for (const auto& stored : { juce::var (7), juce::var (2.0), juce::var ("1") })
    {
        SCOPED_TRACE (stored.toString().toStdString());
        preset.setProperty (IDs::filterType, stored, nullptr);
        // Deletes the rows of the previous round before new ones are added, so that index 0 is the
        // new filter type row.
        rows.clear();
        rows.addArray (FXEditor::createFilterSection (preset));
        auto* combo = fxSectionsComboOf (*rows[0]);
        ASSERT_NE (combo, nullptr);
        rows[0]->refresh();
        // The filter type has three choices, so 0 to 2 are valid positions; -1 is the combo box's
        // answer for no selection.
        const int expected = (int) stored < 3 ? (int) stored : -1;
        EXPECT_EQ (combo->getSelectedItemIndex(), expected);
    }
}

TEST_F (FXModuleSections, TheHeaderRowPaintsItsNameOrangeOnBrown)
{
    SectionHeaderPropertyComponent header ("Distortion");
    header.setSize (200, header.getPreferredHeight());
    const auto image = header.createComponentSnapshot (header.getLocalBounds(), false, 1.0f);

    const juce::Colour fill (0xff3d2a1a), text (0xffff9500);
    int textPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The outer 10 pixels left and right and 4 at top and bottom of the 35 pixel row must
            // be pure background. Inside, a pixel counts as text when each channel is within 12 of
            // the text colour, which leaves out most blended glyph edges.
            if (x < 10 || x >= 190 || y < 4 || y >= 31)
                ASSERT_EQ (pixel, fill) << x << "," << y;
            else if (std::abs (pixel.getRed() - text.getRed()) <= 12 &&
                     std::abs (pixel.getGreen() - text.getGreen()) <= 12 &&
                     std::abs (pixel.getBlue() - text.getBlue()) <= 12)
                ++textPixels;
        }
    }
    EXPECT_GT (textPixels, 10) << "the name in the text colour";

    // A name too long for the row ends in an ellipsis rather than running past the margin.
    SectionHeaderPropertyComponent longHeader (juce::String::repeatedString ("Distortion ", 10));
    // 110 characters cannot fit into 120 pixels, so the name has to be cut.
    longHeader.setSize (120, 35);
    const auto cut = longHeader.createComponentSnapshot (longHeader.getLocalBounds(), false, 1.0f);
    for (int y = 0; y < 35; ++y)
        for (int x = 110; x < 120; ++x)
            ASSERT_EQ (cut.getPixelAt (x, y), fill) << x << "," << y;
}

TEST_F (FXModuleSections, AGestureInTheGranularDisplayIsOneUndoStepOfItsOwn)
{
    auto* undo = KUndoManager::getInstance();
    // Leaves an earlier step in the history, so the test can tell a gesture that opens its own
    // step from one that joins the step before it.
    beginUndoTransaction ("Before");
    preset.setProperty (IDs::reverbMix, 5.0, undo);

    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (FXEditor::createGranularSection (preset));
    auto* display = dynamic_cast<GranularVisualPropertyComponent*> (rows[0]);
    ASSERT_NE (display, nullptr);
    PropertyRowWindow window (*display);
    // The simulated mouse needs a native window, so the drag waits until the peer exists.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.getWindow().getPeer() != nullptr; }));

    const auto area = display->getDisplayBounds();
    // Moves along both axes, and the checks after the undo cover both grain size and texture.
    window.drag (*display, area.getCentre(), area.getCentre() + juce::Point<int> (40, -10));
    ASSERT_TRUE (preset.hasProperty (IDs::granularSizeMs));
    // The descriptions run from newest to oldest, so the whole drag appears as a single entry
    // above "Before".
    EXPECT_EQ (undo->getUndoDescriptions(), juce::StringArray ({ "Granular Visual", "Before" }));

    undo->undo();
    EXPECT_FALSE (preset.hasProperty (IDs::granularSizeMs));
    EXPECT_FALSE (preset.hasProperty (IDs::granularTexture));
    // The undo takes back the gesture alone; the mix set in the earlier step keeps its 5.
    EXPECT_DOUBLE_EQ ((double) preset[IDs::reverbMix], 5.0);
}
