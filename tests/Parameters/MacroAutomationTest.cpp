/*
 * Checks the maths that maps a macro value onto a target, and the motion that yields a knob value
 * for a given time. Tables of named cases are turned into property trees by makeMacroNode, passed
 * to the function under test and compared within a small tolerance. Settings travel as node
 * properties, so leaving one out tests its default. Motion is asked for directly at a time in
 * seconds, with no need to step through earlier moments.
 */
#include "Parameters/MacroAutomation.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <set>
#include <utility>

namespace
{
using MacroProperties = std::initializer_list<std::pair<const char*, juce::var>>;

// Values are juce::var, so a case can hold a number, a bool or the text that XML delivers. An
// empty list gives a node with no properties, which leaves the tested function to its defaults.
juce::ValueTree makeMacroNode (const juce::Identifier& type, MacroProperties properties)
{
    juce::ValueTree node (type);
    for (const auto& [name, value] : properties)
        node.setProperty (juce::Identifier (name), value, nullptr);
    return node;
}

struct MacroCurveCase
{
    const char* what;
    // An initializer_list does not own its elements. Their storage lives as long as the cases
    // array that is brace-initialised with them, so a case copied out of the table must not
    // outlive it.
    MacroProperties target;
    float input;
    // Compared within 1.0e-6, so fractions such as 8/15 need no exact float match.
    float expected;
};

struct MacroMotionCase
{
    const char* what;
    MacroProperties node;
    // Time since the motion began; multiplied by the rate in Hz it gives the number of cycles
    // passed.
    double seconds;
    float expected;
};
} // namespace

TEST (MacroAutomation, TargetCurvesMapTheMacroValue)
{
    // clang-format off
    const MacroCurveCase cases[] = {
        { "no properties: linear over 0..1",  {},                                   0.3f,  0.3f },
        { "input below 0 clamps",             {},                                  -0.5f,  0.0f },
        { "input above 1 clamps",             {},                                   1.5f,  1.0f },
        { "Linear",                           { { "curve", "Linear" } },            0.25f, 0.25f },
        { "Ease In",                          { { "curve", "Ease In" } },           0.5f,  0.25f },
        { "Ease Out",                         { { "curve", "Ease Out" } },          0.5f,  0.75f },
        { "S-Curve below the middle",         { { "curve", "S-Curve" } },           0.25f, 0.15625f },
        { "S-Curve at the middle",            { { "curve", "S-Curve" } },           0.5f,  0.5f },
        { "Exponential",                      { { "curve", "Exponential" } },       0.5f,  0.125f },
        { "Logarithmic",                      { { "curve", "Logarithmic" } },       0.25f, 0.5f },
        { "Stepped: 7.5 rounds up to 8",      { { "curve", "Stepped" } },           0.5f,  8.0f / 15.0f },
        { "Stepped: 0.45 rounds down to 0",   { { "curve", "Stepped" } },           0.03f, 0.0f },
        { "Stepped: the top level is 1",      { { "curve", "Stepped" } },           0.99f, 1.0f },
        { "names compare ignoring case",      { { "curve", "eAsE iN" } },           0.5f,  0.25f },
        { "an unknown name is linear",        { { "curve", "Wobbly" } },            0.5f,  0.5f },
        { "a padded name is unknown",         { { "curve", " Ease In" } },          0.5f,  0.5f },
        { "range 0.2..0.6",                   { { "minValue", 0.2 }, { "maxValue", 0.6 } }, 0.5f, 0.4f },
        { "range with invert",                { { "minValue", 0.2 }, { "maxValue", 0.6 }, { "invert", true } }, 0.25f, 0.5f },
        { "invert before the curve",          { { "invert", true }, { "curve", "Ease In" } }, 0.25f, 0.5625f },
        { "min above max inverts once more",  { { "minValue", 0.8 }, { "maxValue", 0.2 } }, 0.25f, 0.65f },
        { "a range beyond 1 is clamped",      { { "minValue", 0.5 }, { "maxValue", 1.5 } }, 0.8f, 1.0f },
        { "a range below 0 is clamped",       { { "minValue", -1.0 }, { "maxValue", 1.0 } }, 0.25f, 0.0f },
        { "values as text, as read from XML", { { "minValue", "0.2" }, { "maxValue", "0.6" }, { "invert", "1" } }, 0.25f, 0.5f },
        { "a non-numeric bound is its default", { { "minValue", "low" }, { "maxValue", "0.5x" } }, 0.4f, 0.4f },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (applyMacroTargetCurve (makeMacroNode (IDs::MacroTarget, c.target), c.input), c.expected,
                     1.0e-6f)
            << c.what;
}

// The input is rounded to a whole number of fifteenths, 0 to 15, which makes sixteen levels and
// not fifteen.
TEST (MacroAutomation, SteppedCurveHasSixteenLevels)
{
    const auto target = makeMacroNode (IDs::MacroTarget, { { "curve", "Stepped" } });
    // The set compares floats exactly, so the count also requires that inputs landing on one level
    // return the identical value.
    std::set<float> levels;
    // Inputs lie 0.001 apart, much finer than a level. Even the two end levels, half as wide as
    // the rest at about 0.033, are hit many times.
    for (int i = 0; i <= 1000; ++i)
        levels.insert (applyMacroTargetCurve (target, (float) i / 1000.0f));

    // Stops the test on a wrong count, because the lines below dereference iterators that need at
    // least two elements.
    ASSERT_EQ (levels.size(), 16u);
    EXPECT_FLOAT_EQ (*levels.begin(), 0.0f);
    // A set is sorted, so the element after the first is the second-lowest level.
    EXPECT_FLOAT_EQ (*std::next (levels.begin()), 1.0f / 15.0f);
    EXPECT_FLOAT_EQ (*levels.rbegin(), 1.0f);
}

// The position in the cycle is seconds * rate + phase / 360 with whole cycles dropped. The shape's
// value there is moved around the centre as centre + depth * (shape - 0.5) and then clamped to
// 0..1. With centre 0.9 the sine's bottom gives 0.9 - 0.5 = 0.4, and its top would be 1.4 but ends
// at 1. A negative position is not wrapped round: phase -90 at time 0 is -0.25, which a ramp
// clamps to 0, and after 2 s it has risen to 0.5 - 0.25 = 0.25.
TEST (MacroAutomation, MotionShapesFollowTheirFormulas)
{
    // The default rate is 0.25 Hz: one cycle takes 4 s, so t = 1 s is a quarter cycle.
    // clang-format off
    const MacroMotionCase cases[] = {
        { "default sine starts at the centre",     {},                                                  0.0, 0.5f },
        { "default sine tops at a quarter",        {},                                                  1.0, 1.0f },
        { "default sine bottoms at three quarters", {},                                                 3.0, 0.0f },
        { "default sine is back after a cycle",    {},                                                  4.0, 0.5f },
        { "an unknown shape is a sine",            { { "macroAutomationShape", "Wobble" } },            1.0, 1.0f },
        { "Triangle rises",                        { { "macroAutomationShape", "Triangle" } },          1.0, 0.5f },
        { "Triangle at p = 0.5 is 1",              { { "macroAutomationShape", "Triangle" } },          2.0, 1.0f },
        { "Triangle falls",                        { { "macroAutomationShape", "Triangle" } },          3.0, 0.5f },
        { "Ramp Up",                               { { "macroAutomationShape", "Ramp Up" } },           1.0, 0.25f },
        { "Ramp Down",                             { { "macroAutomationShape", "Ramp Down" } },         1.0, 0.75f },
        { "Square high in the first half",         { { "macroAutomationShape", "Square" } },            1.0, 1.0f },
        { "Square at p = 0.5 is 0",                { { "macroAutomationShape", "Square" } },            2.0, 0.0f },
        { "shapes compare ignoring case",          { { "macroAutomationShape", "ramp up" } },           1.0, 0.25f },
        { "depth 0 holds the centre",              { { "macroAutomationDepth", 0.0 }, { "macroAutomationCenter", 0.3 } }, 1.0, 0.3f },
        { "half depth",                            { { "macroAutomationDepth", 0.5 } },                 1.0, 0.75f },
        { "centre 0.9: the top is flattened",      { { "macroAutomationCenter", 0.9 } },                1.0, 1.0f },
        { "centre 0.9: the bottom is 0.4",         { { "macroAutomationCenter", 0.9 } },                3.0, 0.4f },
        { "depth above 1 is 1",                    { { "macroAutomationDepth", 3.0 }, { "macroAutomationShape", "Ramp Up" } }, 1.0, 0.25f },
        { "centre below 0 is 0",                   { { "macroAutomationCenter", -2.0 }, { "macroAutomationShape", "Ramp Up" } }, 3.0, 0.25f },
        { "rate 100 runs at 40 Hz",                { { "macroAutomationRateHz", 100.0 }, { "macroAutomationShape", "Ramp Up" } }, 0.01, 0.4f },
        { "rate 0 runs at 0.01 Hz",                { { "macroAutomationRateHz", 0.0 }, { "macroAutomationShape", "Ramp Up" } }, 10.0, 0.1f },
        { "phase 90 starts a ramp at 0.25",        { { "macroAutomationPhase", 90.0 }, { "macroAutomationShape", "Ramp Up" } }, 0.0, 0.25f },
        { "phase -90 starts a ramp below 0",       { { "macroAutomationPhase", -90.0 }, { "macroAutomationShape", "Ramp Up" } }, 0.0, 0.0f },
        { "phase -90 until time outweighs it",     { { "macroAutomationPhase", -90.0 }, { "macroAutomationShape", "Ramp Up" } }, 2.0, 0.25f },
        { "phase beyond a cycle wraps",            { { "macroAutomationPhase", 450.0 }, { "macroAutomationShape", "Ramp Up" } }, 0.0, 0.25f },
        { "values as text, as read from XML",      { { "macroAutomationRateHz", "0.5" }, { "macroAutomationShape", "Ramp Up" } }, 1.0, 0.5f },
        { "a non-numeric rate is its default",     { { "macroAutomationRateHz", "fast" }, { "macroAutomationShape", "Ramp Up" } }, 1.0, 0.25f },
        { "a non-numeric depth is its default",    { { "macroAutomationDepth", "deep" } },              3.0, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (macroAutomationValue (makeMacroNode (IDs::KNOB, c.node), c.seconds), c.expected, 1.0e-5f)
            << c.what;
}

TEST (MacroAutomation, SampleAndHoldRepeatsEveryCycleAndChangesWithinIt)
{
    // With the default depth of 1 and centre of 0.5 the formula returns the shape's value
    // unchanged, so this node shows the random value itself.
    const auto node = makeMacroNode (IDs::KNOB, { { "macroAutomationShape", "Sample & Hold" } });
    // Half depth around 0.25 keeps results between 0 and 0.5, so the final clamp cannot hide a
    // scaling error. The lower-case name must select the same shape.
    const auto other = makeMacroNode (IDs::KNOB, { { "macroAutomationShape", "sample & hold" },
                                                   { "macroAutomationDepth", 0.5 },
                                                   { "macroAutomationCenter", 0.25 } });

    // Positions away from the 1/100000 boundaries of the cycle (4 s at 0.25 Hz).
    for (const double t : { 0.00006, 1.00006, 2.70001, 3.90003 })
    {
        const auto v = macroAutomationValue (node, t);
        EXPECT_GE (v, 0.0f);
        // The upper end is exclusive: the random value can be 0 but never reaches 1.
        EXPECT_LT (v, 1.0f);
        // 4 s is one whole cycle and 40 s is ten, so the position, and with it the held value, is
        // the same again.
        EXPECT_FLOAT_EQ (macroAutomationValue (node, t + 4.0), v) << t;
        EXPECT_FLOAT_EQ (macroAutomationValue (node, t + 40.0), v) << t;
        // The same random value, scaled by depth around the centre.
        EXPECT_NEAR (macroAutomationValue (other, t), (v - 0.5f) * 0.5f + 0.25f, 1.0e-6f) << t;
    }

    // A new value on every tick of a 15 Hz timer.
    int changes = 0;
    // Thirty ticks at 15 Hz last 2 s, half a cycle, so no position comes round twice. One tick
    // moves on by about 1667 slots, and the added 0.00006 keeps the first sample off a slot
    // boundary.
    for (int tick = 0; tick < 30; ++tick)
        if (macroAutomationValue (node, (tick + 1) / 15.0 + 0.00006) !=
            macroAutomationValue (node, tick / 15.0 + 0.00006))
            ++changes;
    // Two of the thirty comparisons may find equal neighbours by chance without failing the test.
    EXPECT_GE (changes, 28);
}

TEST (MacroAutomation, AutomationIsEnabledOnlyWhenTheNodeSaysSo)
{
    EXPECT_FALSE (isMacroAutomationEnabled (makeMacroNode (IDs::KNOB, {})));
    // An invalid tree counts as not enabled, so a caller may ask without checking the node first.
    EXPECT_FALSE (isMacroAutomationEnabled ({}));
    EXPECT_TRUE (
        isMacroAutomationEnabled (makeMacroNode (IDs::KNOB, { { "macroAutomationEnabled", true } })));
    // Text is judged by its content: "1" enables and "0" below does not, so the mere presence of
    // the property is not enough.
    EXPECT_TRUE (isMacroAutomationEnabled (makeMacroNode (IDs::KNOB, { { "macroAutomationEnabled", "1" } })));
    EXPECT_FALSE (
        isMacroAutomationEnabled (makeMacroNode (IDs::KNOB, { { "macroAutomationEnabled", "0" } })));
}
