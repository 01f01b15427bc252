/*
 * Brings the flat EQ of older presets, and the old control ids for it, into the visual EQ state.
 * Both routes end in applyVisualEQLinkValue, which takes "veq:" ids and values scaled to 0..1:
 * migration converts stored property values to that scale, while mirroring passes on a control
 * value that already has it. Since such a write switches the EQ on, each route reads the switch
 * first and puts it back last.
 */
#include "ShellVisualEQ.h"

#include "Parameters/Identifiers.h"

#include <cmath>

namespace
{
// NaN has to be caught before jlimit, whose comparisons would let it through. An infinite value
// also becomes 0, not the nearer end of the range.
float clamped (float value) { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }

// The older presets' flat EQ properties.
const juce::Identifier eqLowFc{ "eqLowFc" }, eqLowGain{ "eqLowGain" }, eqLowQ{ "eqLowQ" };
const juce::Identifier eqMidFc{ "eqMidFc" }, eqMidGain{ "eqMidGain" }, eqMidQ{ "eqMidQ" };
const juce::Identifier eqHighFc{ "eqHighFc" }, eqHighGain{ "eqHighGain" }, eqHighQ{ "eqHighQ" };
const juce::Identifier parametricEQFc{ "parametricEQFc" }, parametricEQGain{ "parametricEQGain" },
    parametricEQQ{ "parametricEQQ" };
const juce::Identifier graphicEQLow{ "graphicEQLow" }, graphicEQMid{ "graphicEQMid" },
    graphicEQHigh{ "graphicEQHigh" };

// Presence counts, not value: a gain stored as 0 still makes its section migrate.
bool hasAny (const juce::ValueTree& preset, std::initializer_list<juce::Identifier> names)
{
    for (const auto& name : names)
        if (preset.hasProperty (name))
            return true;

    return false;
}

// The fallback serves only an absent property. A stored text that is not a number reads as 0
// instead.
float readBandFloat (const juce::ValueTree& node, const juce::Identifier& name, float fallback)
{
    return (float) (double) node.getProperty (name, fallback);
}

// Scales one band to the 0..1 form of the link ids. Gain maps -24..24 linearly, so 0 gives 0.5 and
// 6 gives 30 / 48 = 0.625; type 1 is written as 1 / 7. The tree is passed by value but refers to
// the same node, so the caller's preset changes.
void migrateBand (juce::ValueTree preset, int band, int type, float frequency, float gain, float q)
{
    const auto prefix = "veq:band:" + juce::String (band) + ":";
    const auto gainValue = (gain + 24.0f) / 48.0f;

    applyVisualEQLinkValue (preset, prefix + "enabled", 1.0f);
    applyVisualEQLinkValue (preset, prefix + "type", (float) type / 7.0f);
    applyVisualEQLinkValue (preset, prefix + "frequency", normaliseLogarithmic (frequency, 20.0f, 20000.0f));
    applyVisualEQLinkValue (preset, prefix + "gain",
                            std::isfinite (gainValue) ? juce::jlimit (0.0f, 1.0f, gainValue) : 0.0f);
    applyVisualEQLinkValue (preset, prefix + "q", normaliseLogarithmic (q, 0.1f, 20.0f));
}

// A section with only some of its properties still becomes a whole band: a missing gain counts as
// 0, a missing q as 0.707 and a missing frequency as the section's own default.
void migrateBandFrom (juce::ValueTree preset, int band, int type, const juce::Identifier& fc,
                      const juce::Identifier& gain, const juce::Identifier& q, float defaultFc)
{
    migrateBand (preset, band, type, readBandFloat (preset, fc, defaultFc),
                 readBandFloat (preset, gain, 0.0f), readBandFloat (preset, q, 0.707f));
}

// Maps -12..12 to 0..1, half the span of the band gains: 6 gives 18 / 24 = 0.75, and a missing
// property gives the centre, 0.5.
float graphicValue (const juce::ValueTree& preset, const juce::Identifier& name)
{
    const auto value = (readBandFloat (preset, name, 0.0f) + 12.0f) / 24.0f;
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

// The switch is stored twice, on the preset and on its EQ state, and both copies are written so
// that they agree. Without an undo manager the change cannot be undone.
void setEnabledSwitch (juce::ValueTree preset, bool on)
{
    auto state = getVisualEQState (preset);
    preset.setProperty (IDs::visualEQEnabled, on, nullptr);
    state.setProperty (IDs::enabled, on, nullptr);
}

// The preset's own property wins, the state's copy stands in when it is absent, and with neither
// the EQ counts as off. The lookup adds no state to the preset.
bool readEnabledSwitch (const juce::ValueTree& preset)
{
    const auto state = preset.getChildWithName (IDs::visualEQState);
    return (bool) preset.getProperty (IDs::visualEQEnabled, state.getProperty (IDs::enabled, false));
}
} // namespace

juce::String normaliseVisualEQControlId (const juce::String& id) { return normaliseVisualEQLinkID (id); }

bool applyVisualEQLinkValue (juce::ValueTree tree, const juce::String& id, float normalisedValue)
{
    return applyVisualEQLinkValue (tree, id, normalisedValue, VisualEQLinkWriter::shell);
}

void migrateLegacyEQToVisualEQ (juce::ValueTree preset)
{
    // An existing state wins over the flat properties, so loading a preset that was already
    // converted cannot overwrite its bands.
    if (! preset.isValid() || preset.getChildWithName (IDs::visualEQState).isValid())
        return;

    const auto hasLow = hasAny (preset, { eqLowFc, eqLowGain, eqLowQ });
    const auto hasMid = hasAny (preset, { eqMidFc, eqMidGain, eqMidQ });
    const auto hasHigh = hasAny (preset, { eqHighFc, eqHighGain, eqHighQ });
    const auto hasParametric = hasAny (preset, { parametricEQFc, parametricEQGain, parametricEQQ });
    const auto hasGraphic = hasAny (preset, { graphicEQLow, graphicEQMid, graphicEQHigh });

    if (! (hasLow || hasMid || hasHigh || hasParametric || hasGraphic))
        return;

    // Must be read before the first band is written, because that write turns the switch on. No
    // state exists at this point, so the preset's property is the only copy to ask.
    const auto wasEnabled = (bool) preset.getProperty (IDs::visualEQEnabled, false);

    if (hasLow)
        migrateBandFrom (preset, 0, 1, eqLowFc, eqLowGain, eqLowQ, 125.0f);

    // Both sections map to band 2, so only one can be kept. The parametric one goes first, and the
    // mid properties are then left out entirely, even where a parametric property is missing.
    if (hasParametric)
        migrateBandFrom (preset, 2, 0, parametricEQFc, parametricEQGain, parametricEQQ, 1000.0f);
    else if (hasMid)
        migrateBandFrom (preset, 2, 0, eqMidFc, eqMidGain, eqMidQ, 1000.0f);

    if (hasHigh)
        migrateBandFrom (preset, 4, 2, eqHighFc, eqHighGain, eqHighQ, 8000.0f);

    if (hasGraphic)
    {
        const auto low = graphicValue (preset, graphicEQLow);
        const auto mid = graphicValue (preset, graphicEQMid);
        const auto high = graphicValue (preset, graphicEQHigh);

        // Three old values spread over ten sliders: 0 to 2 take the low one, 3 to 6 the mid one
        // and 7 to 9 the high one.
        for (int n = 0; n < 10; ++n)
            applyVisualEQLinkValue (preset, "veq:graphic:" + juce::String (n),
                                    n < 3 ? low : (n < 7 ? mid : high));
    }

    setEnabledSwitch (preset, wasEnabled);
}

bool mirrorLegacyEQControl (juce::ValueTree preset, const juce::String& id, float value)
{
    // Drops separators and case, so "EQ_Low-Gain" is compared as "eqlowgain".
    const auto name =
        id.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toLowerCase();

    if (! preset.isValid() || ! name.startsWith ("eq"))
        return false;

    // The band numbers have to match those used by migrateLegacyEQToVisualEQ, or an old control
    // would move a different band from the one its preset filled.
    static const std::pair<const char*, int> bands[] = { { "low", 0 }, { "mid", 2 }, { "high", 4 } };
    static const std::pair<const char*, const char*> parameters[] = { { "gain", "gain" },
                                                                      { "fc", "frequency" },
                                                                      { "q", "q" } };

    for (const auto& [bandName, bandIndex] : bands)
    {
        for (const auto& [suffix, parameter] : parameters)
        {
            // The whole name must match, so "eqlowgain2" runs through all nine pairs and ends in
            // the false below.
            if (name != juce::String ("eq") + bandName + suffix)
                continue;

            const auto wasEnabled = readEnabledSwitch (preset);
            applyVisualEQLinkValue (preset, "veq:band:" + juce::String (bandIndex) + ":" + parameter,
                                    clamped (value));
            setEnabledSwitch (preset, wasEnabled);
            return true;
        }
    }

    return false;
}
