/*
 * Keeps the visual EQ settings as a tree under an FX node and lets controls read and write them
 * through text ids such as "veq:band:2:gain". Asking for the state creates what is missing and
 * fills in defaults without touching stored values. An id is brought to its colon form, split into
 * tokens and routed by the second token to a section, whose reader turns the stored number into
 * 0..1 and whose writer turns 0..1 back. Both sides repeat the same names and ranges, so they have
 * to be changed together. Defaults and link writes bypass undo.
 */
#include "VisualEQState.h"

#include "Identifiers.h"
#include "TreeValues.h"

#include <cmath>
#include <limits>

namespace
{
// The `type` of a band is kept in step with IDs::bandType; see getVisualEQBandPartner().
const juce::Identifier typeID{ "type" };
const juce::Identifier capitalCrossoverID{ "Crossover" };

constexpr int numGuaranteedParametricBands = 5;
constexpr int numDefaultGraphicGains = 10;
constexpr int maxGraphicGains = 31;
constexpr int numMultibandChildren = 7;
constexpr int numMultibandCrossovers = 3;

bool isCrossover (const juce::ValueTree& node)
{
    return node.hasType (IDs::crossover) || node.hasType (capitalCrossoverID);
}

// The stored defaults are single-precision values widened, as the editor's own fields are floats.
juce::var floatDefault (float value) { return (double) value; }

// Guarantees the first five bands. The node is passed by value, but a juce::ValueTree is a handle
// to shared data, so the writes land in the caller's tree. Bands beyond these are left as they are
// and read through the fallbacks in readParametricBand(), which differ: 1000 for the frequency and
// 1 for q.
void fillParametricDefaults (juce::ValueTree parametric)
{
    static constexpr int types[] = { 1, 0, 0, 0, 2 };
    static constexpr double frequencies[] = { 80.0, 250.0, 1000.0, 4000.0, 12000.0 };

    for (int i = 0; i < numGuaranteedParametricBands; ++i)
    {
        auto band = ensureBandChildren (parametric, i);
        setIfMissing (band, IDs::enabled, false);
        setIfMissing (band, IDs::bandEnabled, false);
        setIfMissing (band, typeID, types[i]);
        setIfMissing (band, IDs::bandType, types[i]);
        setIfMissing (band, IDs::frequency, frequencies[i]);
        setIfMissing (band, IDs::gain, 0.0);
        setIfMissing (band, IDs::q, floatDefault (0.7f));
    }
}

void fillGraphicDefaults (juce::ValueTree graphic)
{
    setIfMissing (graphic, IDs::preset, 0);

    for (int i = 0; i < numDefaultGraphicGains; ++i)
        setIfMissing (graphic, juce::Identifier ("gain" + juce::String (i)), 0.0);

    // Built after the single gains are in place, because the text is joined from them; a fresh
    // node gets "0.00" ten times. A text already stored is kept here and rebuilt when a link next
    // writes a gain.
    if (! graphic.hasProperty (IDs::gains))
        storeGraphicEQGains (graphic);
}

// Only band 0 is guaranteed here. Higher bands are created on demand without properties and then
// read through the fallbacks of readDynamicBand(), which repeat these numbers, so a change here
// belongs there too.
void fillDynamicDefaults (juce::ValueTree dynamic)
{
    auto band = ensureBandChildren (dynamic, 0);
    setIfMissing (band, IDs::enabled, false);
    setIfMissing (band, IDs::bandEnabled, false);
    setIfMissing (band, IDs::frequency, 3000.0);
    setIfMissing (band, IDs::q, 2.0);
    setIfMissing (band, IDs::threshold, -20.0);
    setIfMissing (band, IDs::ratio, 4.0);
    setIfMissing (band, IDs::attack, 10.0);
    setIfMissing (band, IDs::release, 120.0);
    setIfMissing (band, IDs::maxGain, 6.0);
    setIfMissing (band, IDs::mode, 0);
}

void fillMultibandDefaults (juce::ValueTree multiband)
{
    static constexpr double crossoverFrequencies[] = { 200.0, 2000.0, 8000.0 };

    setIfMissing (multiband, IDs::numBands, 3);

    // Tops the section up to seven children, choosing the type by how many there already are: an
    // empty node gets crossovers at 0 to 2 and bands at 3 to 6. A section with seven or more
    // children gets none.
    while (multiband.getNumChildren() < numMultibandChildren)
    {
        const auto& type = multiband.getNumChildren() < numMultibandCrossovers ? IDs::crossover : IDs::Band;
        multiband.appendChild (juce::ValueTree (type), nullptr);
    }

    int crossoverIndex = 0;

    for (auto child : multiband)
    {
        if (isCrossover (child))
        {
            // A fourth or later crossover reuses the last frequency, 8000, instead of reading past
            // the table.
            const auto index = juce::jmin (crossoverIndex++, numMultibandCrossovers - 1);
            setIfMissing (child, IDs::crossoverFreq, crossoverFrequencies[index]);
        }
        else if (child.hasType (IDs::Band))
        {
            setIfMissing (child, IDs::enabled, false);
            setIfMissing (child, IDs::bandEnabled, false);
            setIfMissing (child, IDs::threshold, -20.0);
            setIfMissing (child, IDs::ratio, 2.0);
            setIfMissing (child, IDs::attack, 10.0);
            setIfMissing (child, IDs::release, 100.0);
            setIfMissing (child, IDs::knee, 6.0);
            setIfMissing (child, IDs::makeupGain, 0.0);
            setIfMissing (child, IDs::autoMakeup, false);
        }
    }
}

void fillTransientDefaults (juce::ValueTree transient)
{
    setIfMissing (transient, IDs::enabled, false);
    setIfMissing (transient, IDs::attackAmount, 0.0);
    setIfMissing (transient, IDs::sustainAmount, 0.0);
    setIfMissing (transient, IDs::attackTime, 5.0);
    setIfMissing (transient, IDs::releaseTime, 50.0);
    setIfMissing (transient, IDs::outputGain, 0.0);
}

// Completes a state in place. Running it again on a complete state changes nothing, which matters
// because even reading a control comes through here.
void fillStateDefaults (juce::ValueTree state)
{
    setIfMissing (state, IDs::enabled, false);
    setIfMissing (state, IDs::displayMode, 2);
    setIfMissing (state, IDs::useOpenGL, true);
    setIfMissing (state, IDs::showSpectrum, true);
    setIfMissing (state, IDs::showPreEQ, false);
    setIfMissing (state, IDs::showPostEQ, true);
    setIfMissing (state, IDs::showSpectrogram, false);
    setIfMissing (state, IDs::spectrumOpacity, 0.5);
    setIfMissing (state, IDs::enableGlow, true);
    setIfMissing (state, IDs::glowIntensity, floatDefault (0.6f));

    // Created in this order, so that a fresh state lists its sections the same way everywhere.
    const auto parametric = getOrCreateChildWithType (state, IDs::ParametricEQ);
    const auto graphic = getOrCreateChildWithType (state, IDs::GraphicEQ);
    const auto dynamic = getOrCreateChildWithType (state, IDs::DynamicEQ);
    const auto multiband = getOrCreateChildWithType (state, IDs::MultibandDynamics);
    const auto transient = getOrCreateChildWithType (state, IDs::TransientShaper);

    fillParametricDefaults (parametric);
    fillGraphicDefaults (graphic);
    fillDynamicDefaults (dynamic);
    fillMultibandDefaults (multiband);
    fillTransientDefaults (transient);
}

bool isFinite (float value) { return std::isfinite (value); }

// Trimming and dropping empty pieces makes "veq: band ::2:q" the same as "veq:band:2:q", so the
// token positions that the readers and writers index by stay fixed.
juce::StringArray splitTokens (const juce::String& id)
{
    auto tokens = juce::StringArray::fromTokens (id, ":", "");
    tokens.trim();
    tokens.removeEmptyStrings();
    return tokens;
}

/** A number of an id token: white space, an optional "-", then digits; no digits reads as 0.
    Saturates instead of wrapping, so a huge band number stays past the band limit. */
int visualEQReadNumber (const juce::String& token)
{
    auto p = token.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    // Sixty-four bits leave room for the step: the total is capped at 2147483648 each time round,
    // so ten times it plus a digit cannot overflow. The cap is one more than the largest int,
    // which lets "-2147483648" through exactly.
    juce::int64 magnitude = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1,
                                magnitude * 10 + (juce::int64) (*p - '0'));

    // Anything after the digits is ignored: "12x" gives 12, "-3" gives -3 and "x" gives 0.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -magnitude : magnitude);
}

// The fallback stands in only for a missing property. Text that holds no number reads as 0, not as
// the fallback.
float readFloat (const juce::ValueTree& node, const juce::Identifier& name, float fallback)
{
    return (float) (double) node.getProperty (name, fallback);
}

// Drops the fraction, so a stored 2.9 counts as 2; NaN gives 0.
int readWhole (const juce::ValueTree& node, const juce::Identifier& name, int fallback)
{
    return truncateToInt ((double) node.getProperty (name, fallback));
}

float readSwitch (const juce::ValueTree& node, const juce::Identifier& name, bool fallback)
{
    return (bool) node.getProperty (name, fallback) ? 1.0f : 0.0f;
}

// Reads a setting and places it between lo and hi as 0..1. The bounds must match those given to
// denormaliseLinear() for the same setting, or a control would not read back what it wrote.
// logScale() is tied to denormaliseLogarithmic() in the same way.
float lin (const juce::ValueTree& node, const juce::Identifier& name, float fallback, float lo, float hi)
{
    return normaliseLinear (readFloat (node, name, fallback), lo, hi);
}

float logScale (const juce::ValueTree& node, const juce::Identifier& name, float fallback, float lo, float hi)
{
    return normaliseLogarithmic (readFloat (node, name, fallback), lo, hi);
}

/** The n-th child of a type (crossovers: either spelling), or an invalid node. */
juce::ValueTree findNth (const juce::ValueTree& parent, int wanted, bool crossovers)
{
    // Counts matches only, so where other children stand does not matter: in crossover, crossover,
    // crossover, Band, Band the Band number 1 is the fifth child.
    int count = 0;

    for (const auto& child : parent)
    {
        const auto matches = crossovers ? isCrossover (child) : child.hasType (IDs::Band);

        if (matches && count++ == wanted)
            return child;
    }

    return {};
}

// Numbers in these words start at 1: "x1", "xover1" and "crossover1" all give 0. A bare "xover" or
// a number past 3 gives -1. The word must already be in lower case.
int crossoverWordIndex (const juce::String& word)
{
    for (int i = 0; i < numMultibandCrossovers; ++i)
    {
        const auto number = juce::String (i + 1);

        if (word == "x" + number || word == "xover" + number || word == "crossover" + number)
            return i;
    }

    return -1;
}

float readParametricBand (const juce::ValueTree& band, const juce::String& parameter)
{
    if (parameter == "enabled" || parameter == "on")
        return readSwitch (band, IDs::enabled, false);
    // Eight types, 0 to 7, are spread over 0..1: type 2 reads as 2/7, about 0.286, which
    // visualEQChoice (v, 8) turns back into 2.
    if (parameter == "type")
        return clamp01 ((float) readWhole (band, typeID, 0) / 7.0f);
    if (parameter == "frequency" || parameter == "freq")
        return logScale (band, IDs::frequency, 1000.0f, 20.0f, 20000.0f);
    if (parameter == "gain")
        return lin (band, IDs::gain, 0.0f, -24.0f, 24.0f);
    if (parameter == "q")
        return logScale (band, IDs::q, 1.0f, 0.1f, 20.0f);
    return 0.0f;
}

float readDynamicBand (const juce::ValueTree& band, const juce::String& parameter)
{
    if (parameter == "enabled" || parameter == "on")
        return readSwitch (band, IDs::enabled, false);
    if (parameter == "frequency" || parameter == "freq")
        return logScale (band, IDs::frequency, 3000.0f, 20.0f, 20000.0f);
    if (parameter == "q")
        return logScale (band, IDs::q, 2.0f, 0.1f, 20.0f);
    if (parameter == "threshold")
        return lin (band, IDs::threshold, -20.0f, -80.0f, 0.0f);
    if (parameter == "ratio")
        return lin (band, IDs::ratio, 4.0f, 1.0f, 20.0f);
    if (parameter == "attack")
        return logScale (band, IDs::attack, 10.0f, 0.1f, 200.0f);
    if (parameter == "release")
        return logScale (band, IDs::release, 120.0f, 5.0f, 1000.0f);
    if (parameter == "range" || parameter == "maxgain")
        return lin (band, IDs::maxGain, 6.0f, 0.0f, 24.0f);
    return 0.0f;
}

float readMultibandBand (const juce::ValueTree& band, const juce::String& parameter)
{
    // findNth() gives an invalid node when the section holds too few bands; without this check the
    // fallbacks would be reported for a band that does not exist.
    if (! band.isValid())
        return 0.0f;
    if (parameter == "enabled" || parameter == "on")
        return readSwitch (band, IDs::enabled, false);
    if (parameter == "threshold")
        return lin (band, IDs::threshold, -20.0f, -80.0f, 0.0f);
    if (parameter == "ratio")
        return lin (band, IDs::ratio, 2.0f, 1.0f, 20.0f);
    if (parameter == "attack")
        return logScale (band, IDs::attack, 10.0f, 0.1f, 200.0f);
    if (parameter == "release")
        return logScale (band, IDs::release, 100.0f, 5.0f, 1000.0f);
    if (parameter == "knee")
        return lin (band, IDs::knee, 6.0f, 0.0f, 24.0f);
    if (parameter == "makeup")
        return lin (band, IDs::makeupGain, 0.0f, -24.0f, 24.0f);
    return 0.0f;
}

float readCrossover (const juce::ValueTree& crossover)
{
    if (! crossover.isValid())
        return 0.0f;
    return logScale (crossover, IDs::crossoverFreq, 200.0f, 40.0f, 18000.0f);
}

float readMultiband (const juce::ValueTree& multiband, const juce::StringArray& tokens)
{
    const auto numTokens = tokens.size();

    if (numTokens >= 3)
    {
        const auto word = tokens[2].toLowerCase();

        // A count of 1 to 4 becomes 0, 1/3, 2/3 or 1; the default 3 reads as about 0.667.
        if (word == "bands" || word == "numbands")
            return clamp01 ((float) (readWhole (multiband, IDs::numBands, 3) - 1) / 3.0f);

        const auto crossover = crossoverWordIndex (word);

        if (crossover >= 0)
            return readCrossover (findNth (multiband, crossover, true));
    }

    // Here the number is its own token and starts at 0, so "veq:mb:xover:1" means the same
    // crossover as "veq:mb:x2". Numbers outside 0..2 are moved to the nearer end.
    if (numTokens >= 4 && tokens[2].equalsIgnoreCase ("xover"))
        return readCrossover (findNth (multiband, juce::jlimit (0, 2, visualEQReadNumber (tokens[3])), true));

    // Bands also count from 0 and are limited to 0..3, so "veq:mb:band:9:ratio" reads the fourth
    // band.
    if (numTokens >= 5 && tokens[2].equalsIgnoreCase ("band"))
        return readMultibandBand (
            findNth (multiband, juce::jlimit (0, 3, visualEQReadNumber (tokens[3])), false),
            tokens[4].toLowerCase());

    return 0.0f;
}

// The names "attack" and "sustain" are amounts while "release" is a time; the attack's time has
// its own name, "attacktime".
float readTransient (const juce::ValueTree& transient, const juce::String& parameter)
{
    if (parameter == "enabled" || parameter == "on")
        return readSwitch (transient, IDs::enabled, false);
    if (parameter == "attack")
        return lin (transient, IDs::attackAmount, 0.0f, -100.0f, 100.0f);
    if (parameter == "sustain")
        return lin (transient, IDs::sustainAmount, 0.0f, -100.0f, 100.0f);
    if (parameter == "attacktime")
        return logScale (transient, IDs::attackTime, 5.0f, 0.1f, 100.0f);
    if (parameter == "release")
        return logScale (transient, IDs::releaseTime, 50.0f, 5.0f, 500.0f);
    if (parameter == "output")
        return lin (transient, IDs::outputGain, 0.0f, -24.0f, 24.0f);
    return 0.0f;
}

//==============================================================================
// Writing a control value

bool visualEQSwitch (float value) { return clamp01 (value) > 0.5f; }

// Scales 0..1 to the highest index and rounds to the nearest, halves upward: with three choices
// 0.3 gives 0.6 and so 1, and with eight 0.5 gives 3.5 and so 4. numChoices must be at least 1.
int visualEQChoice (float value, int numChoices)
{
    return juce::jlimit (0, numChoices - 1, roundToWhole ((double) clamp01 (value) * (numChoices - 1)));
}

void visualEQSetNumber (juce::ValueTree node, const juce::Identifier& name, float value)
{
    node.setProperty (name, (double) value, nullptr);
}

// Writes both names of the band switch; anything above 0.5 is on, exactly 0.5 is off.
void visualEQSetSwitchPair (juce::ValueTree node, float value)
{
    setVisualEQBandProperty (node, IDs::bandEnabled, visualEQSwitch (value), nullptr);
}

// Takes the names and ranges of readParametricBand(), in lower case. False means the name is
// unknown and the band was left unchanged.
bool writeParametricBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    if (parameter == "enabled" || parameter == "on")
        visualEQSetSwitchPair (band, v);
    else if (parameter == "type")
    {
        setVisualEQBandProperty (band, IDs::bandType, visualEQChoice (v, 8), nullptr);
    }
    else if (parameter == "frequency" || parameter == "freq")
        visualEQSetNumber (band, IDs::frequency, denormaliseLogarithmic (v, 20.0f, 20000.0f));
    else if (parameter == "gain")
        visualEQSetNumber (band, IDs::gain, denormaliseLinear (v, -24.0f, 24.0f));
    else if (parameter == "q")
        visualEQSetNumber (band, IDs::q, denormaliseLogarithmic (v, 0.1f, 20.0f));
    else
        return false;

    return true;
}

bool writeDynamicBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    if (parameter == "enabled" || parameter == "on")
        visualEQSetSwitchPair (band, v);
    else if (parameter == "frequency" || parameter == "freq")
        visualEQSetNumber (band, IDs::frequency, denormaliseLogarithmic (v, 20.0f, 20000.0f));
    else if (parameter == "q")
        visualEQSetNumber (band, IDs::q, denormaliseLogarithmic (v, 0.1f, 20.0f));
    else if (parameter == "threshold")
        visualEQSetNumber (band, IDs::threshold, denormaliseLinear (v, -80.0f, 0.0f));
    else if (parameter == "ratio")
        visualEQSetNumber (band, IDs::ratio, denormaliseLinear (v, 1.0f, 20.0f));
    else if (parameter == "attack")
        visualEQSetNumber (band, IDs::attack, denormaliseLogarithmic (v, 0.1f, 200.0f));
    else if (parameter == "release")
        visualEQSetNumber (band, IDs::release, denormaliseLogarithmic (v, 5.0f, 1000.0f));
    else if (parameter == "range" || parameter == "maxgain")
        visualEQSetNumber (band, IDs::maxGain, denormaliseLinear (v, 0.0f, 24.0f));
    else
        return false;

    return true;
}

bool writeMultibandBand (juce::ValueTree band, const juce::String& parameter, float v)
{
    // The section may hold too few bands when the authoring writer takes an existing state as it
    // stands. The write is then refused.
    if (! band.isValid())
        return false;

    if (parameter == "enabled" || parameter == "on")
        visualEQSetSwitchPair (band, v);
    else if (parameter == "threshold")
        visualEQSetNumber (band, IDs::threshold, denormaliseLinear (v, -80.0f, 0.0f));
    else if (parameter == "ratio")
        visualEQSetNumber (band, IDs::ratio, denormaliseLinear (v, 1.0f, 20.0f));
    else if (parameter == "attack")
        visualEQSetNumber (band, IDs::attack, denormaliseLogarithmic (v, 0.1f, 200.0f));
    else if (parameter == "release")
        visualEQSetNumber (band, IDs::release, denormaliseLogarithmic (v, 5.0f, 1000.0f));
    else if (parameter == "knee")
        visualEQSetNumber (band, IDs::knee, denormaliseLinear (v, 0.0f, 24.0f));
    else if (parameter == "makeup")
        visualEQSetNumber (band, IDs::makeupGain, denormaliseLinear (v, -24.0f, 24.0f));
    else
        return false;

    return true;
}

bool writeTransient (juce::ValueTree transient, const juce::String& parameter, float v)
{
    // This section has a single switch property, so it is set directly rather than through the
    // pair helper used for bands.
    if (parameter == "enabled" || parameter == "on")
        transient.setProperty (IDs::enabled, visualEQSwitch (v), nullptr);
    else if (parameter == "attack")
        visualEQSetNumber (transient, IDs::attackAmount, denormaliseLinear (v, -100.0f, 100.0f));
    else if (parameter == "sustain")
        visualEQSetNumber (transient, IDs::sustainAmount, denormaliseLinear (v, -100.0f, 100.0f));
    else if (parameter == "attacktime")
        visualEQSetNumber (transient, IDs::attackTime, denormaliseLogarithmic (v, 0.1f, 100.0f));
    else if (parameter == "release")
        visualEQSetNumber (transient, IDs::releaseTime, denormaliseLogarithmic (v, 5.0f, 500.0f));
    else if (parameter == "output")
        visualEQSetNumber (transient, IDs::outputGain, denormaliseLinear (v, -24.0f, 24.0f));
    else
        return false;

    return true;
}

bool writeCrossover (juce::ValueTree crossover, float v)
{
    if (! crossover.isValid())
        return false;

    // Halfway is the geometric middle of the range: 0.5 stores about 849.
    visualEQSetNumber (crossover, IDs::crossoverFreq, denormaliseLogarithmic (v, 40.0f, 18000.0f));
    return true;
}

// Crossovers and bands of the multiband section are never created here.
bool writeMultiband (juce::ValueTree multiband, const juce::StringArray& tokens, float v)
{
    const auto numTokens = tokens.size();

    if (numTokens >= 3)
    {
        const auto word = tokens[2].toLowerCase();

        if (word == "bands" || word == "numbands")
        {
            // An input of 0.5 gives 2.5, which rounds away from zero to 3 bands.
            multiband.setProperty (
                IDs::numBands, juce::jlimit (1, 4, roundToWhole ((double) clamp01 (v) * 3.0 + 1.0)), nullptr);
            return true;
        }

        const auto crossover = crossoverWordIndex (word);

        if (crossover >= 0)
            return writeCrossover (findNth (multiband, crossover, true), v);
    }

    if (numTokens >= 4 && tokens[2].equalsIgnoreCase ("xover"))
        return writeCrossover (findNth (multiband, juce::jlimit (0, 2, visualEQReadNumber (tokens[3])), true),
                               v);

    if (numTokens >= 5 && tokens[2].equalsIgnoreCase ("band"))
        return writeMultibandBand (
            findNth (multiband, juce::jlimit (0, 3, visualEQReadNumber (tokens[3])), false),
            tokens[4].toLowerCase(), v);

    return false;
}

/** Band n of a section, or an invalid node when n is past the limit a control may address. */
juce::ValueTree addressedBand (juce::ValueTree sectionNode, int index)
{
    // Checked before any node is made: ensureBandChildren() would otherwise append a band for
    // every number up to the index. A negative index passes and ends up as band 0.
    if (index > maxVisualEQBandIndex)
        return {};

    return ensureBandChildren (sectionNode, index);
}

/** The state a writer works on: the shell completes an existing state with its defaults, the
    authoring program takes it as it stands; a missing one gets every default either way. */
juce::ValueTree stateForWriter (juce::ValueTree tree, VisualEQLinkWriter writer)
{
    if (writer == VisualEQLinkWriter::authoring)
    {
        const auto existing = tree.getChildWithName (IDs::visualEQState);

        if (existing.isValid())
            return existing;
    }

    return getVisualEQState (tree);
}
} // namespace

// Any value that is not finite becomes 0, infinity included. The test is needed because NaN would
// pass through the comparisons of jlimit() unchanged.
float clamp01 (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

juce::ValueTree getVisualEQState (juce::ValueTree fxState)
{
    // Without an FX node the caller still gets a full set of defaults, but in a tree of its own,
    // so changes made to it reach no FX node.
    if (! fxState.isValid())
    {
        juce::ValueTree detached (IDs::visualEQState);
        fillStateDefaults (detached);
        return detached;
    }

    setIfMissing (fxState, IDs::visualEQEnabled, false);

    auto state = fxState.getChildWithName (IDs::visualEQState);

    if (! state.isValid())
    {
        state = juce::ValueTree (IDs::visualEQState);
        // Attached before it is filled, so listeners on the FX tree hear of the new child first
        // and then of each default.
        fxState.appendChild (state, nullptr);
    }

    fillStateDefaults (state);
    return state;
}

juce::ValueTree getOrCreateChildWithType (juce::ValueTree parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName (type);

    if (! child.isValid() && parent.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, nullptr);
    }

    return child;
}

// Returns the Band at this child index, making it if needed. The index counts children of every
// type, and there is no upper limit here, so a caller with an index from an id has to limit it
// first. Index 2 in an empty section appends three bands without properties.
juce::ValueTree ensureBandChildren (juce::ValueTree parent, int index)
{
    if (! parent.isValid())
        return {};

    index = juce::jmax (0, index);

    while (parent.getNumChildren() <= index)
        parent.appendChild (juce::ValueTree (IDs::Band), nullptr);

    auto child = parent.getChild (index);

    if (! child.hasType (IDs::Band))
    {
        child = juce::ValueTree (IDs::Band);
        // Inserts rather than replaces: the node that stood here, and those after it, move up by
        // one and are kept.
        parent.addChild (child, index, nullptr);
    }

    return child;
}

// Two settings of a band are stored under two names each. Other properties give a null Identifier,
// which setVisualEQBandProperty() takes as having no partner.
juce::Identifier getVisualEQBandPartner (const juce::Identifier& property)
{
    if (property == IDs::enabled)
        return IDs::bandEnabled;
    if (property == IDs::bandEnabled)
        return IDs::enabled;
    if (property == typeID)
        return IDs::bandType;
    if (property == IDs::bandType)
        return typeID;
    return {};
}

void setVisualEQBandProperty (juce::ValueTree band, const juce::Identifier& property, const juce::var& value,
                              juce::UndoManager* undoManager)
{
    // Either name of a pair may be passed: for bandEnabled the partner `enabled` is written first,
    // while for `enabled` the property itself goes first and the partner follows. An undo manager,
    // when given, receives both writes.
    const auto partner = getVisualEQBandPartner (property);

    // The engine's property first, as the link writer always did.
    if (partner == IDs::enabled || partner == typeID)
        band.setProperty (partner, value, undoManager);

    band.setProperty (property, value, undoManager);

    if (! partner.isNull() && partner != IDs::enabled && partner != typeID)
        band.setProperty (partner, value, undoManager);
}

// Joins the gains in index order with two decimals each: 6 and -1.5 become "6.00,-1.50".
juce::String formatGraphicEQGains (const juce::ValueTree& graphicNode)
{
    juce::StringArray pieces;

    for (int i = 0; i < maxGraphicGains; ++i)
    {
        const juce::Identifier name ("gain" + juce::String (i));

        // The text has no way to mark a gap, so it ends at the first missing gain: gain0, gain1
        // and gain3 give two numbers.
        if (! graphicNode.hasProperty (name))
            break;

        pieces.add (juce::String ((double) graphicNode.getProperty (name), 2));
    }

    return pieces.joinIntoString (",");
}

// Has to follow each change of a single gain, as the joined text does not update itself.
void storeGraphicEQGains (juce::ValueTree graphicNode)
{
    if (graphicNode.isValid())
        graphicNode.setProperty (IDs::gains, formatGraphicEQGains (graphicNode), nullptr);
}

bool isVisualEQLinkID (const juce::String& id)
{
    return id.startsWithIgnoreCase ("veq:") || id.startsWithIgnoreCase ("veq_");
}

// Turns the underscore form into the colon form, so that parsing has one shape to handle:
// "veq_Band_2_Freq" becomes "veq:band:2:freq". Ids with a colon come back unchanged, whatever
// follows the prefix, and an underscore id that matches no pattern gives an empty string.
juce::String normaliseVisualEQLinkID (const juce::String& id)
{
    if (id.startsWithIgnoreCase ("veq:"))
        return id;

    if (! id.startsWithIgnoreCase ("veq_"))
        return {};

    auto pieces = juce::StringArray::fromTokens (id.substring (4), "_", "");
    pieces.trim();
    pieces.removeEmptyStrings();

    if (pieces.isEmpty())
        return {};

    const auto word = pieces[0].toLowerCase();
    const auto count = pieces.size();

    if (word == "on" || word == "enabled")
        return "veq:on";
    if (word == "display" || word == "mode")
        return "veq:display";
    if (word == "spectrum")
        return count > 1 && pieces[1].equalsIgnoreCase ("opacity") ? "veq:spectrumopacity" : "veq:spectrum";
    if (word == "pre")
        return "veq:pre";
    if (word == "post")
        return "veq:post";
    if (word == "spectrogram")
        return "veq:spectrogram";
    if (word == "glow")
        return count > 1 && pieces[1].equalsIgnoreCase ("intensity") ? "veq:glowintensity" : "veq:glow";
    // The short form without a band number, which the reader and the writer take as band 0.
    if (word == "dynamic" && count > 1)
        return "veq:dynamic:" + pieces[1].toLowerCase();
    if (word == "mb" && count > 1)
    {
        // The multiband section has only its count and its crossovers in this form; its band
        // parameters need a colon id.
        if (pieces[1].equalsIgnoreCase ("bands"))
            return "veq:mb:bands";
        if (pieces[1].equalsIgnoreCase ("xover") && count > 2)
            return "veq:mb:xover:" + pieces[2];
        return {};
    }
    if (word == "transient" && count > 1)
        return "veq:transient:" + pieces[1].toLowerCase();
    if (word == "graphic" && count > 1)
        return "veq:graphic:" + pieces[1];
    if (word == "band" && count > 2)
        return "veq:band:" + pieces[1] + ":" + pieces[2].toLowerCase();

    return {};
}

// Writes one control value, 0..1, and returns whether the id named something that could be set.
// The conversions clamp the value, so finite input outside the range lands on the nearer end and
// NaN on the lowest setting.
bool applyVisualEQLinkValue (juce::ValueTree tree, const juce::String& id, float value,
                             VisualEQLinkWriter writer)
{
    if (! tree.isValid() || ! isVisualEQLinkID (id))
        return false;

    const auto tokens = splitTokens (normaliseVisualEQLinkID (id));
    const auto numTokens = tokens.size();

    // A bare prefix names nothing; the program's writer then leaves the tree alone.
    if (numTokens < 2 && writer == VisualEQLinkWriter::authoring)
        return false;

    // The order matters for a bare prefix: any writer but the authoring one has the state created
    // and completed before the id is refused below.
    auto state = stateForWriter (tree, writer);

    if (numTokens < 2)
        return false;

    // Touching any control of the visual EQ switches it on.
    tree.setProperty (IDs::visualEQEnabled, true, nullptr);
    state.setProperty (IDs::enabled, true, nullptr);

    const auto key = tokens[1].toLowerCase();
    const auto v = value;

    if (key == "on" || key == "enabled")
    {
        // Replaces the true written above, so this is the one control that can turn the EQ off.
        tree.setProperty (IDs::visualEQEnabled, visualEQSwitch (v), nullptr);
        state.setProperty (IDs::enabled, visualEQSwitch (v), nullptr);
        return true;
    }

    if (key == "display" || key == "mode")
        state.setProperty (IDs::displayMode, visualEQChoice (v, 3), nullptr);
    else if (key == "spectrum")
        state.setProperty (IDs::showSpectrum, visualEQSwitch (v), nullptr);
    else if (key == "pre" || key == "showpre" || key == "preeq")
        state.setProperty (IDs::showPreEQ, visualEQSwitch (v), nullptr);
    else if (key == "post" || key == "showpost" || key == "posteq")
        state.setProperty (IDs::showPostEQ, visualEQSwitch (v), nullptr);
    else if (key == "spectrogram")
        state.setProperty (IDs::showSpectrogram, visualEQSwitch (v), nullptr);
    else if (key == "spectrumopacity" || key == "opacity")
        visualEQSetNumber (state, IDs::spectrumOpacity, clamp01 (v));
    else if (key == "glow")
        state.setProperty (IDs::enableGlow, visualEQSwitch (v), nullptr);
    else if (key == "glowintensity")
        visualEQSetNumber (state, IDs::glowIntensity, clamp01 (v));
    else if (key == "band" && numTokens >= 4)
    {
        // Bands count from 0, so "veq:band:0:gain" is the first; missing ones up to the limit are
        // created.
        const auto band = addressedBand (getOrCreateChildWithType (state, IDs::ParametricEQ),
                                         visualEQReadNumber (tokens[2]));
        return band.isValid() && writeParametricBand (band, tokens[3].toLowerCase(), v);
    }
    else if (key == "graphic" && numTokens >= 3)
    {
        auto graphic = getOrCreateChildWithType (state, IDs::GraphicEQ);

        // Tested before the number is read, because "preset" has no digits and would read as gain
        // 0.
        if (tokens[2].equalsIgnoreCase ("preset"))
        {
            graphic.setProperty (IDs::preset, visualEQChoice (v, 3), nullptr);
            return true;
        }

        const auto index = visualEQReadNumber (tokens[2]);

        if (index < 0 || index >= maxGraphicGains)
            return false;

        visualEQSetNumber (graphic, juce::Identifier ("gain" + juce::String (index)),
                           denormaliseLinear (v, -12.0f, 12.0f));
        // An input of 0.75 has just stored 6, and the joined text must be rebuilt to match.
        storeGraphicEQGains (graphic);
    }
    else if (key == "dynamic" && numTokens >= 3)
    {
        // With four tokens the third is the band; "veq:dynamic:ratio" has only three and means
        // band 0.
        const auto index = numTokens >= 4 ? visualEQReadNumber (tokens[2]) : 0;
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

// For example, 0.75 over -24..24 gives -24 + 48 * 0.75 = 12. An input that is not finite gives the
// minimum.
float denormaliseLinear (float value, float minimum, float maximum)
{
    return minimum + (maximum - minimum) * clamp01 (value);
}

// Equal steps of the input multiply the result by equal factors: 0.5 over 20..20000 gives 20 *
// sqrt (1000), about 632. The minimum must be above 0.
float denormaliseLogarithmic (float value, float minimum, float maximum)
{
    return minimum * std::pow (maximum / minimum, clamp01 (value));
}

float normaliseLinear (float value, float minimum, float maximum)
{
    // An empty or reversed range has no position to report, and equal bounds would divide by zero.
    if (minimum >= maximum)
        return 0.0f;

    return clamp01 ((value - minimum) / (maximum - minimum));
}

float normaliseLogarithmic (float value, float minimum, float maximum)
{
    // Written as a negation so that a NaN minimum is caught too; the logarithm needs a positive
    // one.
    if (! (minimum > 0.0f) || minimum >= maximum)
        return 0.0f;

    if (! isFinite (value))
        value = minimum;

    // Limiting first keeps the ratio at 1 or more, so the logarithm is never taken of zero or a
    // negative number: 632.46 over 20..20000 gives about 0.5.
    value = juce::jlimit (minimum, maximum, value);
    return clamp01 (std::log (value / minimum) / std::log (maximum / minimum));
}

// The reading side of applyVisualEQLinkValue(), on the same 0..1 scale. It is not a pure read: it
// completes the state with defaults and may create the addressed band, so tree listeners can be
// called from here. An unknown id gives 0, the same as a control at its lowest.
float getVisualEQControlValue (juce::ValueTree fxState, const juce::String& controlId)
{
    if (! fxState.isValid() || ! isVisualEQLinkID (controlId))
        return 0.0f;

    const auto state = getVisualEQState (fxState);
    const auto tokens = splitTokens (normaliseVisualEQLinkID (controlId));
    const auto numTokens = tokens.size();

    if (numTokens < 2)
        return 0.0f;

    const auto key = tokens[1].toLowerCase();

    if (key == "on" || key == "enabled")
    {
        const auto fallback = (bool) state.getProperty (IDs::enabled, false);
        return (bool) fxState.getProperty (IDs::visualEQEnabled, fallback) ? 1.0f : 0.0f;
    }
    if (key == "display" || key == "mode")
        return clamp01 ((float) readWhole (state, IDs::displayMode, 2) * 0.5f);
    if (key == "spectrum")
        return readSwitch (state, IDs::showSpectrum, true);
    if (key == "pre" || key == "showpre" || key == "preeq")
        return readSwitch (state, IDs::showPreEQ, false);
    if (key == "post" || key == "showpost" || key == "posteq")
        return readSwitch (state, IDs::showPostEQ, true);
    if (key == "spectrogram")
        return readSwitch (state, IDs::showSpectrogram, false);
    if (key == "spectrumopacity" || key == "opacity")
        return clamp01 (readFloat (state, IDs::spectrumOpacity, 0.5f));
    if (key == "glow")
        return readSwitch (state, IDs::enableGlow, true);
    if (key == "glowintensity")
        return clamp01 (readFloat (state, IDs::glowIntensity, 0.6f));

    if (key == "band" && numTokens >= 4)
    {
        const auto index = visualEQReadNumber (tokens[2]);

        // The limit stands before the call that creates bands, so a read cannot grow the section
        // past it. A negative number reads band 0, as in the writer.
        if (index > maxVisualEQBandIndex)
            return 0.0f;

        const auto band = ensureBandChildren (getOrCreateChildWithType (state, IDs::ParametricEQ), index);
        return readParametricBand (band, tokens[3].toLowerCase());
    }

    if (key == "graphic" && numTokens >= 3)
    {
        const auto graphic = getOrCreateChildWithType (state, IDs::GraphicEQ);

        if (tokens[2].equalsIgnoreCase ("preset"))
            return clamp01 ((float) readWhole (graphic, IDs::preset, 0) * 0.5f);

        // No range check is needed for a read: a gain that is not stored falls back to 0, the
        // middle of -12..12, so it reads as 0.5 and nothing is created.
        return lin (graphic, juce::Identifier ("gain" + juce::String (visualEQReadNumber (tokens[2]))), 0.0f,
                    -12.0f, 12.0f);
    }

    if (key == "dynamic" && numTokens >= 3)
    {
        const auto index = numTokens >= 4 ? visualEQReadNumber (tokens[2]) : 0;
        const auto parameter = (numTokens >= 4 ? tokens[3] : tokens[2]).toLowerCase();

        if (index > maxVisualEQBandIndex)
            return 0.0f;

        const auto band = ensureBandChildren (getOrCreateChildWithType (state, IDs::DynamicEQ), index);
        return readDynamicBand (band, parameter);
    }

    if (key == "mb" || key == "multiband")
        return readMultiband (getOrCreateChildWithType (state, IDs::MultibandDynamics), tokens);

    if (key == "transient" && numTokens >= 3)
        return readTransient (getOrCreateChildWithType (state, IDs::TransientShaper),
                              tokens[2].toLowerCase());

    return 0.0f;
}
