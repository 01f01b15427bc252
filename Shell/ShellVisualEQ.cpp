#include "ShellVisualEQ.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>

namespace
{
const juce::Identifier typeID{ "type" };
const juce::Identifier capitalCrossoverID{ "Crossover" };

constexpr int maxGraphicGainIndex = 30;

float clamped (float value) { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }

bool switchValue (float value) { return clamped (value) > 0.5f; }

int choiceValue (float value, int numChoices)
{
    return juce::jlimit (0, numChoices - 1, roundToWhole ((double) clamped (value) * (numChoices - 1)));
}

int bandCountValue (float value)
{
    return juce::jlimit (1, 4, roundToWhole ((double) clamped (value) * 3.0 + 1.0));
}

void setDouble (juce::ValueTree node, const juce::Identifier& name, float value)
{
    node.setProperty (name, (double) value, nullptr);
}

void setSwitchPair (juce::ValueTree node, float value)
{
    const auto on = switchValue (value);
    node.setProperty (IDs::enabled, on, nullptr);
    node.setProperty (IDs::bandEnabled, on, nullptr);
}

juce::StringArray splitTokens (const juce::String& id)
{
    auto tokens = juce::StringArray::fromTokens (id, ":", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    return tokens;
}

bool writeParametricBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    if (parameter == "enabled" || parameter == "on")
        setSwitchPair (band, v);
    else if (parameter == "type")
    {
        const auto type = choiceValue (v, 8);
        band.setProperty (typeID, type, nullptr);
        band.setProperty (IDs::bandType, type, nullptr);
    }
    else if (parameter == "frequency" || parameter == "freq")
        setDouble (band, IDs::frequency, denormaliseLogarithmic (v, 20.0f, 20000.0f));
    else if (parameter == "gain")
        setDouble (band, IDs::gain, denormaliseLinear (v, -24.0f, 24.0f));
    else if (parameter == "q")
        setDouble (band, IDs::q, denormaliseLogarithmic (v, 0.1f, 20.0f));
    else
        return false;

    return true;
}

bool writeDynamicBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    if (parameter == "enabled" || parameter == "on")
        setSwitchPair (band, v);
    else if (parameter == "frequency" || parameter == "freq")
        setDouble (band, IDs::frequency, denormaliseLogarithmic (v, 20.0f, 20000.0f));
    else if (parameter == "q")
        setDouble (band, IDs::q, denormaliseLogarithmic (v, 0.1f, 20.0f));
    else if (parameter == "threshold")
        setDouble (band, IDs::threshold, denormaliseLinear (v, -80.0f, 0.0f));
    else if (parameter == "ratio")
        setDouble (band, IDs::ratio, denormaliseLinear (v, 1.0f, 20.0f));
    else if (parameter == "attack")
        setDouble (band, IDs::attack, denormaliseLogarithmic (v, 0.1f, 200.0f));
    else if (parameter == "release")
        setDouble (band, IDs::release, denormaliseLogarithmic (v, 5.0f, 1000.0f));
    else if (parameter == "range" || parameter == "maxgain")
        setDouble (band, IDs::maxGain, denormaliseLinear (v, 0.0f, 24.0f));
    else
        return false;

    return true;
}

bool writeMultibandBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    if (! band.isValid())
        return false;

    if (parameter == "enabled" || parameter == "on")
        setSwitchPair (band, v);
    else if (parameter == "threshold")
        setDouble (band, IDs::threshold, denormaliseLinear (v, -80.0f, 0.0f));
    else if (parameter == "ratio")
        setDouble (band, IDs::ratio, denormaliseLinear (v, 1.0f, 20.0f));
    else if (parameter == "attack")
        setDouble (band, IDs::attack, denormaliseLogarithmic (v, 0.1f, 200.0f));
    else if (parameter == "release")
        setDouble (band, IDs::release, denormaliseLogarithmic (v, 5.0f, 1000.0f));
    else if (parameter == "knee")
        setDouble (band, IDs::knee, denormaliseLinear (v, 0.0f, 24.0f));
    else if (parameter == "makeup")
        setDouble (band, IDs::makeupGain, denormaliseLinear (v, -24.0f, 24.0f));
    else
        return false;

    return true;
}

bool writeTransient (juce::ValueTree transient, const juce::String& parameter, float v)
{
    if (parameter == "enabled" || parameter == "on")
        transient.setProperty (IDs::enabled, switchValue (v), nullptr);
    else if (parameter == "attack")
        setDouble (transient, IDs::attackAmount, denormaliseLinear (v, -100.0f, 100.0f));
    else if (parameter == "sustain")
        setDouble (transient, IDs::sustainAmount, denormaliseLinear (v, -100.0f, 100.0f));
    else if (parameter == "attacktime")
        setDouble (transient, IDs::attackTime, denormaliseLogarithmic (v, 0.1f, 100.0f));
    else if (parameter == "release")
        setDouble (transient, IDs::releaseTime, denormaliseLogarithmic (v, 5.0f, 500.0f));
    else if (parameter == "output")
        setDouble (transient, IDs::outputGain, denormaliseLinear (v, -24.0f, 24.0f));
    else
        return false;

    return true;
}

/** The n-th crossover (either spelling) or Band child; never created here. */
juce::ValueTree findNth (const juce::ValueTree& parent, int wanted, bool crossovers)
{
    int count = 0;

    for (const auto& child : parent)
    {
        const auto matches = crossovers
                                 ? (child.hasType (IDs::crossover) || child.hasType (capitalCrossoverID))
                                 : child.hasType (IDs::Band);

        if (matches && count++ == wanted)
            return child;
    }

    return {};
}

bool writeCrossover (juce::ValueTree crossover, float v)
{
    if (! crossover.isValid())
        return false;

    setDouble (crossover, IDs::crossoverFreq, denormaliseLogarithmic (v, 40.0f, 18000.0f));
    return true;
}

bool writeMultiband (juce::ValueTree multiband, const juce::StringArray& tokens, float v)
{
    const auto numTokens = tokens.size();

    if (numTokens >= 3)
    {
        const auto word = tokens[2].toLowerCase();

        if (word == "bands" || word == "numbands")
        {
            multiband.setProperty (IDs::numBands, bandCountValue (v), nullptr);
            return true;
        }

        for (int i = 0; i < 3; ++i)
        {
            const auto number = juce::String (i + 1);

            if (word == "x" + number || word == "xover" + number || word == "crossover" + number)
                return writeCrossover (findNth (multiband, i, true), v);
        }
    }

    if (numTokens >= 4 && tokens[2].equalsIgnoreCase ("xover"))
        return writeCrossover (findNth (multiband, juce::jlimit (0, 2, tokens[3].getIntValue()), true), v);

    if (numTokens >= 5 && tokens[2].equalsIgnoreCase ("band"))
        return writeMultibandBand (findNth (multiband, juce::jlimit (0, 3, tokens[3].getIntValue()), false),
                                   tokens[4].toLowerCase(), v);

    return false;
}

/** Band n of a section, or an invalid node when n is past the limit a control may address. */
juce::ValueTree addressedBand (juce::ValueTree sectionNode, int index)
{
    if (index > maxVisualEQBandIndex)
        return {};

    return ensureBandChildren (sectionNode, index);
}

// The older presets' flat EQ properties.
const juce::Identifier eqLowFc{ "eqLowFc" }, eqLowGain{ "eqLowGain" }, eqLowQ{ "eqLowQ" };
const juce::Identifier eqMidFc{ "eqMidFc" }, eqMidGain{ "eqMidGain" }, eqMidQ{ "eqMidQ" };
const juce::Identifier eqHighFc{ "eqHighFc" }, eqHighGain{ "eqHighGain" }, eqHighQ{ "eqHighQ" };
const juce::Identifier parametricEQFc{ "parametricEQFc" }, parametricEQGain{ "parametricEQGain" },
    parametricEQQ{ "parametricEQQ" };
const juce::Identifier graphicEQLow{ "graphicEQLow" }, graphicEQMid{ "graphicEQMid" },
    graphicEQHigh{ "graphicEQHigh" };

bool hasAny (const juce::ValueTree& preset, std::initializer_list<juce::Identifier> names)
{
    for (const auto& name : names)
        if (preset.hasProperty (name))
            return true;

    return false;
}

float readBandFloat (const juce::ValueTree& node, const juce::Identifier& name, float fallback)
{
    return (float) (double) node.getProperty (name, fallback);
}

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

void migrateBandFrom (juce::ValueTree preset, int band, int type, const juce::Identifier& fc,
                      const juce::Identifier& gain, const juce::Identifier& q, float defaultFc)
{
    migrateBand (preset, band, type, readBandFloat (preset, fc, defaultFc),
                 readBandFloat (preset, gain, 0.0f), readBandFloat (preset, q, 0.707f));
}

float graphicValue (const juce::ValueTree& preset, const juce::Identifier& name)
{
    const auto value = (readBandFloat (preset, name, 0.0f) + 12.0f) / 24.0f;
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

void setEnabledSwitch (juce::ValueTree preset, bool on)
{
    auto state = getVisualEQState (preset);
    preset.setProperty (IDs::visualEQEnabled, on, nullptr);
    state.setProperty (IDs::enabled, on, nullptr);
}

bool readEnabledSwitch (const juce::ValueTree& preset)
{
    const auto state = preset.getChildWithName (IDs::visualEQState);
    return (bool) preset.getProperty (IDs::visualEQEnabled, state.getProperty (IDs::enabled, false));
}
} // namespace

juce::String normaliseVisualEQControlId (const juce::String& id) { return normaliseVisualEQLinkID (id); }

bool applyVisualEQLinkValue (juce::ValueTree tree, const juce::String& id, float normalisedValue)
{
    if (! tree.isValid() || ! isVisualEQLinkID (id))
        return false;

    auto state = getVisualEQState (tree);
    const auto tokens = splitTokens (normaliseVisualEQControlId (id));
    const auto numTokens = tokens.size();

    if (numTokens < 2)
        return false;

    // Touching any control of the visual EQ switches it on.
    tree.setProperty (IDs::visualEQEnabled, true, nullptr);
    state.setProperty (IDs::enabled, true, nullptr);

    const auto key = tokens[1].toLowerCase();
    const auto v = normalisedValue;

    if (key == "on" || key == "enabled")
    {
        tree.setProperty (IDs::visualEQEnabled, switchValue (v), nullptr);
        state.setProperty (IDs::enabled, switchValue (v), nullptr);
        return true;
    }

    if (key == "display" || key == "mode")
        state.setProperty (IDs::displayMode, choiceValue (v, 3), nullptr);
    else if (key == "spectrum")
        state.setProperty (IDs::showSpectrum, switchValue (v), nullptr);
    else if (key == "pre" || key == "showpre" || key == "preeq")
        state.setProperty (IDs::showPreEQ, switchValue (v), nullptr);
    else if (key == "post" || key == "showpost" || key == "posteq")
        state.setProperty (IDs::showPostEQ, switchValue (v), nullptr);
    else if (key == "spectrogram")
        state.setProperty (IDs::showSpectrogram, switchValue (v), nullptr);
    else if (key == "spectrumopacity" || key == "opacity")
        setDouble (state, IDs::spectrumOpacity, clamped (v));
    else if (key == "glow")
        state.setProperty (IDs::enableGlow, switchValue (v), nullptr);
    else if (key == "glowintensity")
        setDouble (state, IDs::glowIntensity, clamped (v));
    else if (key == "band" && numTokens >= 4)
    {
        const auto band =
            addressedBand (getOrCreateChildWithType (state, IDs::ParametricEQ), tokens[2].getIntValue());
        return band.isValid() && writeParametricBand (band, tokens[3].toLowerCase(), v);
    }
    else if (key == "graphic" && numTokens >= 3)
    {
        auto graphic = getOrCreateChildWithType (state, IDs::GraphicEQ);

        if (tokens[2].equalsIgnoreCase ("preset"))
        {
            graphic.setProperty (IDs::preset, choiceValue (v, 3), nullptr);
            return true;
        }

        const auto index = tokens[2].getIntValue();

        if (index < 0 || index > maxGraphicGainIndex)
            return false;

        setDouble (graphic, juce::Identifier ("gain" + juce::String (index)),
                   denormaliseLinear (v, -12.0f, 12.0f));
        storeGraphicEQGains (graphic);
    }
    else if (key == "dynamic" && numTokens >= 3)
    {
        const auto index = numTokens >= 4 ? tokens[2].getIntValue() : 0;
        const auto parameter = (numTokens >= 4 ? tokens[3] : tokens[2]).toLowerCase();
        const auto band = addressedBand (getOrCreateChildWithType (state, IDs::DynamicEQ), index);
        return band.isValid() && writeDynamicBand (band, parameter, v);
    }
    else if (key == "mb" || key == "multiband")
        return writeMultiband (getOrCreateChildWithType (state, IDs::MultibandDynamics), tokens, v);
    else if (key == "transient" && numTokens >= 3)
        return writeTransient (getOrCreateChildWithType (state, IDs::TransientShaper),
                               tokens[2].toLowerCase(), v);
    else
        return false;

    return true;
}

void migrateLegacyEQToVisualEQ (juce::ValueTree preset)
{
    if (! preset.isValid() || preset.getChildWithName (IDs::visualEQState).isValid())
        return;

    const auto hasLow = hasAny (preset, { eqLowFc, eqLowGain, eqLowQ });
    const auto hasMid = hasAny (preset, { eqMidFc, eqMidGain, eqMidQ });
    const auto hasHigh = hasAny (preset, { eqHighFc, eqHighGain, eqHighQ });
    const auto hasParametric = hasAny (preset, { parametricEQFc, parametricEQGain, parametricEQQ });
    const auto hasGraphic = hasAny (preset, { graphicEQLow, graphicEQMid, graphicEQHigh });

    if (! (hasLow || hasMid || hasHigh || hasParametric || hasGraphic))
        return;

    const auto wasEnabled = (bool) preset.getProperty (IDs::visualEQEnabled, false);

    if (hasLow)
        migrateBandFrom (preset, 0, 1, eqLowFc, eqLowGain, eqLowQ, 125.0f);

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

        for (int n = 0; n < 10; ++n)
            applyVisualEQLinkValue (preset, "veq:graphic:" + juce::String (n),
                                    n < 3 ? low : (n < 7 ? mid : high));
    }

    setEnabledSwitch (preset, wasEnabled);
}

bool mirrorLegacyEQControl (juce::ValueTree preset, const juce::String& id, float value)
{
    const auto name =
        id.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toLowerCase();

    if (! preset.isValid() || ! name.startsWith ("eq"))
        return false;

    static const std::pair<const char*, int> bands[] = { { "low", 0 }, { "mid", 2 }, { "high", 4 } };
    static const std::pair<const char*, const char*> parameters[] = { { "gain", "gain" },
                                                                      { "fc", "frequency" },
                                                                      { "q", "q" } };

    for (const auto& [bandName, bandIndex] : bands)
    {
        for (const auto& [suffix, parameter] : parameters)
        {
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
