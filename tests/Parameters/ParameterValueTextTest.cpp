/*
 * Checks the functions that turn a parameter value into display text, and the logarithmic
 * frequency ranges with their free conversion functions. The text cases sit in one table whose
 * rows hold a one-argument function, so the two-argument formatters are first wrapped with a fixed
 * length. Two further tests cover what the table leaves open: the encoding of the degree sign and
 * the unused length argument. The range test runs the double and the float form through the same
 * points in both directions, then checks inputs that have no logarithm.
 */
#include "Parameters/ParameterValueText.h"
#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using TextOfValue = std::function<juce::String (float)>;

/** The two-argument form as stored by juce::AudioParameterFloat. */
using ParameterText = std::function<juce::String (float, int)>;

// Adapts a two-argument formatter to the one-argument table rows by fixing the length at 2. The
// lambda holds its own copy of the function, so the result stays valid after the parameter is
// gone.
TextOfValue withLength (ParameterText f)
{
    return [f] (float v) { return f (v, 2); };
}

// The two bytes are the UTF-8 form of one character, U+00B0. They go through CharPointer_UTF8
// because juce::String expects plain ASCII from a bare char pointer.
const juce::String degreeSign{ juce::CharPointer_UTF8 ("\xc2\xb0") };
} // namespace

TEST (ParameterValueText, TextOfEveryFunction)
{
    // The rows sit on the edges of the rules. 1000 Hz stays in hertz while 1500 Hz becomes 1.5
    // kHz; 0.999 s is shown as 999.0 ms but 1.0 s as seconds. Step counts are cut toward zero, so
    // 3.9 gives 3 and -2.7 gives -2, while NaN gives 0 and 1.0e12 stops at the largest int.
    const struct
    {
        const char* name;
        TextOfValue text;
        float value;
        juce::String expected;
    } rows[] = {
        { "decibel", decibelText, -6.0f, "-6.0 dB" },
        { "decibel", decibelText, 3.26f, "3.3 dB" },
        { "decibel", decibelText, 0.0f, "0.0 dB" },
        { "frequency", frequencyText, 1000.0f, "1000.0 Hz" },
        { "frequency", frequencyText, 1500.0f, "1.5 kHz" },
        { "frequency", frequencyText, 20000.0f, "20.0 kHz" },
        { "frequency", frequencyText, 440.04f, "440.0 Hz" },
        { "frequency", frequencyText, 12345.0f, "12.3 kHz" },
        { "time", timeText, 0.999f, "999.0 ms" },
        { "time", timeText, 1.0f, "1.0 s" },
        { "time", timeText, 0.0f, "0.0 ms" },
        { "time", timeText, 2.56f, "2.6 s" },
        { "time", timeText, -0.5f, "-500.0 ms" },
        { "switch", switchText, 0.5f, "Off" },
        { "switch", switchText, 0.51f, "On" },
        { "switch", switchText, 0.0f, "Off" },
        { "switch", switchText, 1.0f, "On" },
        { "percent", percentText, 50.0f, "50.0 %" },
        { "percent", percentText, 12.34f, "12.3 %" },
        { "ratio", ratioText, 4.0f, "4.00:1" },
        { "ratio", ratioText, 2.5f, "2.50:1" },
        { "none", noText, 123.0f, "" },
        { "precise hertz", withLength (preciseHertzText), 440.0f, "440.000 Hz" },
        { "precise hertz", withLength (preciseHertzText), 0.1234f, "0.123 Hz" },
        { "plain number", withLength (plainNumberText), 1.005f, "1.00" },
        { "plain number", withLength (plainNumberText), -3.0f, "-3.00" },
        { "cents", withLength (centsText), -12.34f, "-12.3 cents" },
        { "cents", withLength (centsText), 0.0f, "0.0 cents" },
        { "degrees", withLength (degreesText), 90.0f, "90.0" + degreeSign },
        { "degrees", withLength (degreesText), 359.96f, "360.0" + degreeSign },
        { "pan", withLength (panText), 0.0f, "Center" },
        { "pan", withLength (panText), -0.0f, "Center" },
        { "pan", withLength (panText), -0.5f, "-0.5 L" },
        { "pan", withLength (panText), 0.26f, "0.3 R" },
        { "pan", withLength (panText), -100.0f, "-100.0 L" },
        { "pan", withLength (panText), 100.0f, "100.0 R" },
        { "steps", withLength (stepsText), 3.9f, "3 steps" },
        { "steps", withLength (stepsText), 0.0f, "0 steps" },
        { "steps", withLength (stepsText), -2.7f, "-2 steps" },
        { "steps", withLength (stepsText), std::numeric_limits<float>::quiet_NaN(), "0 steps" },
        { "steps", withLength (stepsText), 1.0e12f, "2147483647 steps" },
        { "milliseconds", withLength (millisecondsText), 250.0f, "250.0 ms" },
        { "milliseconds", withLength (millisecondsText), 0.04f, "0.0 ms" },
    };

    // The name and value are printed with a failure because the rows share one test, and a failed
    // row does not stop the later ones.
    for (const auto& r : rows)
        EXPECT_EQ (r.text (r.value), r.expected) << r.name << " of " << r.value;
}

TEST (ParameterValueText, DegreeSignIsOneCharacterWithNoSpace)
{
    // Length 0 is passed, yet the full text is expected. It has five characters, four for "45.0"
    // and one for the sign, but six bytes as UTF-8.
    const auto text = degreesText (45.0f, 0);
    EXPECT_EQ (text.length(), 5);
    EXPECT_EQ (text.getLastCharacter(), static_cast<juce::juce_wchar> (0x00b0));
    EXPECT_EQ (text.toStdString(), "45.0\xc2\xb0");
}

TEST (ParameterValueText, FitsTheParameterTextSignatureAndIgnoresTheLength)
{
    // This assignment compiles only while panText can be called with a float and an int, which is
    // what the parameter class needs. The text has seven characters, so lengths 1 and 3 would show
    // up any cutting.
    const ParameterText stored = panText;

    for (const int length : { 0, 1, 3, 1024 })
        EXPECT_EQ (stored (-25.0f, length), "-25.0 L") << length;
}

TEST (ParameterValueText, LogarithmicRangesDoubleAndFloat)
{
    // Halfway along a logarithmic range lies the geometric mean of its ends, not the arithmetic
    // mean of 10010.
    const auto geometricMean = std::sqrt (20.0 * 20000.0); // about 632.46
    ASSERT_NEAR (geometricMean, 632.46, 0.005);

    const struct
    {
        double proportion, value;
    } rows[] = { { 0.0, 20.0 }, { 0.5, geometricMean }, { 1.0, 20000.0 } };

    for (const auto& r : rows)
    {
        // The tolerance grows with the value, as rounding errors do: 2.0e-11 at 20 Hz and 2.0e-8
        // at 20000 Hz. The proportions stay within 0 to 1, so a fixed tolerance serves them.
        EXPECT_NEAR (frequencyRangeDouble.convertFrom0to1 (r.proportion), r.value, r.value * 1.0e-12)
            << r.proportion;
        EXPECT_NEAR (frequencyRangeDouble.convertTo0to1 (r.value), r.proportion, 1.0e-12) << r.value;

        const auto p = static_cast<float> (r.proportion);
        const auto v = static_cast<float> (r.value);
        EXPECT_NEAR (frequencyRange.convertFrom0to1 (p), v, v * 1.0e-6f) << r.proportion;
        EXPECT_NEAR (frequencyRange.convertTo0to1 (v), p, 1.0e-6f) << r.value;
    }

    // A decade is a third of the range, in both forms and through the free functions.
    EXPECT_NEAR (logFrequencyTo0to1 (20.0, 20000.0, 200.0), 1.0 / 3.0, 1.0e-12);
    // The range spans a factor of 1000, and 1000 to the power 2/3 is 100, so the result is 20
    // times 100.
    EXPECT_NEAR (logFrequencyFrom0to1 (20.0, 20000.0, 2.0 / 3.0), 2000.0, 1.0e-9);
    EXPECT_NEAR (logFrequencyTo0to1 (20.0f, 20000.0f, 2000.0f), 2.0f / 3.0f, 1.0e-6f);

    // Interval 0, skew 1: no snapping in either form.
    EXPECT_DOUBLE_EQ (frequencyRangeDouble.interval, 0.0);
    EXPECT_DOUBLE_EQ (frequencyRangeDouble.skew, 1.0);
    EXPECT_DOUBLE_EQ (frequencyRangeDouble.start, 20.0);
    EXPECT_DOUBLE_EQ (frequencyRangeDouble.end, 20000.0);

    // A value at or below 0 has no logarithm: it maps to the start, never to NaN.
    for (const double v : { 0.0, -5.0 })
    {
        // The comparison is exact on purpose. NaN is unequal to everything, itself included, so it
        // would fail here too.
        EXPECT_EQ (logFrequencyTo0to1 (20.0, 20000.0, v), 0.0) << v;
        EXPECT_EQ (logFrequencyTo0to1 (20.0f, 20000.0f, static_cast<float> (v)), 0.0f) << v;
    }
}
