#include "DrumSequencerControl.h"

#include <cmath>

namespace
{
// Halves go to the even neighbour whatever the floating-point environment says.
double drumControlRoundHalfEven (double x) noexcept
{
    if (std::abs (x - std::trunc (x)) == 0.5)
        return 2.0 * std::round (x * 0.5);

    return std::round (x);
}

double drumControlClamp01 (float value) noexcept
{
    return std::isnan (value) ? 0.0 : juce::jlimit (0.0, 1.0, (double) value);
}

/** Pad and step of a cell id "name:p:t" (split at every ":", nothing trimmed), each clamped
    to 0..15; false with fewer than three parts. */
bool drumControlParseCell (const juce::String& id, int& pad, int& step)
{
    juce::StringArray tokens;
    tokens.addTokens (id, ":", "");

    if (tokens.size() < 3)
        return false;

    const auto cellIndex = [] (const juce::String& token, int size)
    { return (int) juce::jlimit ((juce::int64) 0, (juce::int64) size - 1, token.getLargeIntValue()); };

    pad = cellIndex (tokens[1], DrumSequencer::numPads);
    step = cellIndex (tokens[2], DrumSequencer::numSteps);
    return true;
}
} // namespace

bool handleDrumSequencerControl (DrumSequencer& drumState, const juce::String& id, float value)
{
    const auto on = value > 0.5f;

    if (id.equalsIgnoreCase ("drumTransportPlay"))
    {
        // Either way the hits still waiting are dropped; only starting rewinds.
        if (on)
            drumState.play();
        else
            drumState.pause();

        return true;
    }

    if (id.equalsIgnoreCase ("drumTransportStop"))
    {
        if (on)
            drumState.stop();

        return true;
    }

    if (id.equalsIgnoreCase ("drumSteps"))
    {
        // Up to 1 the value is a control position, above it a step count.
        const auto count = value <= 1.0f || std::isnan (value) ? drumControlClamp01 (value) * 15.0 + 1.0
                                                               : juce::jmin ((double) value, 1000.0);
        drumState.setStepCount (
            juce::jlimit (1, DrumSequencer::numSteps, (int) drumControlRoundHalfEven (count)));
        return true;
    }

    int pad = 0, step = 0;

    if (id.startsWithIgnoreCase ("drumStep:"))
    {
        if (! drumControlParseCell (id, pad, step))
            return false;

        drumState.setStep (pad, step, on);
        return true;
    }

    const auto isToggle = id.startsWithIgnoreCase ("drumRatchetToggle:");

    if (isToggle || id.startsWithIgnoreCase ("drumRatchet:"))
    {
        if (! drumControlParseCell (id, pad, step))
            return false;

        const auto hits =
            isToggle ? (on ? 2 : 1) : (int) drumControlRoundHalfEven (drumControlClamp01 (value) * 3.0 + 1.0);
        drumState.setRatchet (pad, step, juce::jlimit (1, DrumSequencer::maxRatchet, hits));
        return true;
    }

    return false;
}
