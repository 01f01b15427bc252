/*
 * Maps a macro's 0..1 value onto a target and computes the macro's own periodic motion, both as
 * functions of a tree node and a number. Nothing is kept between calls, so the motion at a given
 * time depends on that time and the node's properties alone. Number properties reach the maths
 * through readMacroNumber(), which replaces unusable values by a default, and both results leave
 * through clampMacroUnit().
 */
#include "MacroAutomation.h"

#include "Identifiers.h"
#include "PropertyNumbers.h"

#include <cmath>

namespace
{
/** A number property; absent, non-numeric and non-finite values give the fallback. */
double readMacroNumber (const juce::ValueTree& node, const juce::Identifier& property, double fallback)
{
    double result = 0.0;
    return readPropertyNumber (node.getProperty (property), result) ? result : fallback;
}

float clampMacroUnit (double v) { return (float) juce::jlimit (0.0, 1.0, v); }
} // namespace

float applyMacroTargetCurve (const juce::ValueTree& target, float value)
{
    double a = juce::jlimit (0.0, 1.0, std::isfinite (value) ? (double) value : 0.0);

    // Reversal comes before the curve, so it turns the input round and not the shaped output: 0.25
    // with "Ease In" gives 0.75 * 0.75 = 0.5625 when inverted, not 1 - 0.0625.
    if ((bool) target.getProperty (IDs::invert, false))
        a = 1.0 - a;

    const auto curve = target.getProperty (IDs::curve, "Linear").toString();
    double c = a;

    if (curve.equalsIgnoreCase ("Ease In"))
        c = a * a;
    else if (curve.equalsIgnoreCase ("Ease Out"))
        c = 1.0 - (1.0 - a) * (1.0 - a);
    else if (curve.equalsIgnoreCase ("S-Curve"))
        c = a * a * (3.0 - 2.0 * a);
    else if (curve.equalsIgnoreCase ("Exponential"))
        c = a * a * a;
    else if (curve.equalsIgnoreCase ("Logarithmic"))
        c = std::sqrt (a);
    else if (curve.equalsIgnoreCase ("Stepped"))
        c = std::round (a * 15.0) / 15.0; // 16 levels, halves away from zero

    const auto low = readMacroNumber (target, IDs::minValue, 0.0);
    const auto high = readMacroNumber (target, IDs::maxValue, 1.0);
    // A minValue above maxValue makes the target fall as the macro rises: 0.8 and 0.2 with c =
    // 0.25 give 0.65.
    return clampMacroUnit (low + (high - low) * c);
}

float macroAutomationValue (const juce::ValueTree& node, double seconds)
{
    const auto rate = juce::jlimit (0.01, 40.0, readMacroNumber (node, IDs::macroAutomationRateHz, 0.25));
    const auto depth = juce::jlimit (0.0, 1.0, readMacroNumber (node, IDs::macroAutomationDepth, 1.0));
    const auto centre = juce::jlimit (0.0, 1.0, readMacroNumber (node, IDs::macroAutomationCenter, 0.5));
    const auto phase = readMacroNumber (node, IDs::macroAutomationPhase, 0.0);

    // The remainder keeps the dividend's sign: a negative phase starts below 0.
    const auto p = std::fmod (rate * (std::isfinite (seconds) ? seconds : 0.0) + phase / 360.0, 1.0);
    const auto shape = node.getProperty (IDs::macroAutomationShape, "Sine").toString();
    double w = 0.0;

    if (shape.equalsIgnoreCase ("Triangle"))
        w = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
    else if (shape.equalsIgnoreCase ("Ramp Up"))
        w = p;
    else if (shape.equalsIgnoreCase ("Ramp Down"))
        w = 1.0 - p;
    else if (shape.equalsIgnoreCase ("Square"))
        w = p < 0.5 ? 1.0 : 0.0;
    else if (shape.equalsIgnoreCase ("Sample & Hold"))
        w = juce::Random ((juce::int64) std::floor (p * 100000.0)).nextFloat(); // a fixed value per position
    else
        w = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * p);

    // The wave swings around centre by half the depth, and what passes 0 or 1 is cut flat: w = 1,
    // depth 1 and centre 0.75 reach 1.25, returned as 1.
    return clampMacroUnit ((w - 0.5) * depth + centre);
}

bool isMacroAutomationEnabled (const juce::ValueTree& node)
{
    return (bool) node.getProperty (IDs::macroAutomationEnabled, false);
}

int getMacroTargetCount (const juce::ValueTree& node)
{
    return node.getChildWithName (IDs::MacroTargets).getNumChildren();
}
