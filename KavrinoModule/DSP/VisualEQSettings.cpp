/*
 * Reads a visualEQState tree into a plain VisualEQSettings record. readVisualEQSettings looks up
 * the child nodes and passes them to one reader per module, which puts a default in place of a
 * missing property. A missing child arrives as an invalid tree without properties or children, so
 * the readers must accept one. Nothing is kept between calls.
 */
#include "VisualEQSettings.h"

#include "Parameters/Identifiers.h"

namespace Kavrino::DSP
{
namespace
{
const juce::Identifier typeID{ "type" };
const juce::Identifier capitalCrossoverID{ "Crossover" };

// The numbered graphic gains run from gain0 to gain30.
constexpr int maxNumberedGains = 31;

/** Property a, or property b when a is missing, or the default when both are. */
juce::var readEither (const juce::ValueTree& node, const juce::Identifier& a, const juce::Identifier& b,
                      const juce::var& defaultValue)
{
    // Tests for presence, not for a value, so a property a that holds false or 0 still wins over
    // b.
    if (node.hasProperty (a))
        return node.getProperty (a);

    return node.getProperty (b, defaultValue);
}

bool readBool (const juce::ValueTree& node, const juce::Identifier& name, bool defaultValue)
{
    return (bool) node.getProperty (name, defaultValue);
}

int readInt (const juce::ValueTree& node, const juce::Identifier& name, int defaultValue)
{
    return (int) node.getProperty (name, defaultValue);
}

// The cast converts through juce::var, so a property stored as the text "2.5" also reads as 2.5.
// This matters for trees loaded from XML, whose attributes arrive as text.
float readFloat (const juce::ValueTree& node, const juce::Identifier& name, float defaultValue)
{
    return (float) node.getProperty (name, defaultValue);
}
} // namespace

ParametricEQ::BandList readParametricEQBands (const juce::ValueTree& node)
{
    ParametricEQ::BandList bands;

    for (const auto& child : node)
    {
        if (! child.hasType (IDs::Band))
            continue;

        EQBandParameters band;
        // Here enabled wins over bandEnabled; the dynamic and multiband readers ask for
        // bandEnabled first. The order matters only for a node that has both.
        band.enabled = (bool) readEither (child, IDs::enabled, IDs::bandEnabled, true);
        band.type = (int) readEither (child, typeID, IDs::bandType, 0);
        band.frequency = readFloat (child, IDs::frequency, 1000.0f);
        band.gain = readFloat (child, IDs::gain, 0.0f);
        band.q = readFloat (child, IDs::q, 1.0f);

        // The first band that the list does not take ends the reading, so the earliest children
        // are kept and the later ones dropped.
        if (! bands.add (band))
            break;
    }

    return bands;
}

GraphicEQSettings readGraphicEQSettings (const juce::ValueTree& node)
{
    GraphicEQSettings settings;
    settings.layout = readInt (node, IDs::preset, 0);

    const auto text = node.getProperty (IDs::gains).toString();

    // Splits the text at its commas and skips empty pieces without leaving a place for them. For
    // "3,-2,,1" start takes the values 0, 2, 5 and 6, and the gains are 3, -2 and 1, so the 1 goes
    // to band 2. After the last piece start is past the length, which ends the loop.
    for (int start = 0; start <= text.length() && ! settings.gains.isFull();)
    {
        auto end = text.indexOfChar (start, ',');

        // indexOfChar returns a negative value when no comma is left; the last piece then runs to
        // the end of the text.
        if (end < 0)
            end = text.length();

        const auto piece = text.substring (start, end);

        if (piece.isNotEmpty())
            settings.gains.add (piece.getFloatValue());

        start = end + 1;
    }

    GraphicEQ::GainList numbered;

    for (int i = 0; i < maxNumberedGains; ++i)
    {
        const juce::Identifier name ("gain" + juce::String (i));

        // The numbering must have no gaps: with gain0, gain1 and gain3 present, only the first two
        // are read.
        if (! node.hasProperty (name))
            break;

        numbered.add ((float) node.getProperty (name));
    }

    // Numbered gains replace the list from the text as a whole and are not merged with it. Two
    // numbered gains beside ten in the text give a list of two.
    if (! numbered.isEmpty())
        settings.gains = numbered;

    return settings;
}

DynamicEQ::BandList readDynamicEQBands (const juce::ValueTree& node)
{
    DynamicEQ::BandList bands;

    for (const auto& child : node)
    {
        if (! child.hasType (IDs::Band))
            continue;

        DynamicEQBandSettings band;
        band.enabled = (bool) readEither (child, IDs::bandEnabled, IDs::enabled, true);
        band.frequency = readFloat (child, IDs::frequency, 1000.0f);
        band.q = readFloat (child, IDs::q, 1.0f);
        band.threshold = readFloat (child, IDs::threshold, -20.0f);
        band.ratio = readFloat (child, IDs::ratio, 4.0f);
        band.attack = readFloat (child, IDs::attack, 10.0f);
        band.release = readFloat (child, IDs::release, 100.0f);
        band.maxGain = readFloat (child, IDs::maxGain, 12.0f);
        band.mode = readInt (child, IDs::mode, 0);

        // Stops at the first band the list refuses, as the parametric reader does.
        if (! bands.add (band))
            break;
    }

    return bands;
}

TransientShaperSettings readTransientShaperSettings (const juce::ValueTree& node)
{
    TransientShaperSettings settings;

    // A missing node needs its own case: the reads below would fall back to their defaults, and
    // enabled would come out true.
    if (! node.isValid())
    {
        settings.enabled = false;
        return settings;
    }

    settings.enabled = readBool (node, IDs::enabled, true);
    settings.attackAmount = readFloat (node, IDs::attackAmount, 0.0f);
    settings.sustainAmount = readFloat (node, IDs::sustainAmount, 0.0f);
    settings.attackTime = readFloat (node, IDs::attackTime, 5.0f);
    settings.releaseTime = readFloat (node, IDs::releaseTime, 50.0f);
    settings.outputGain = readFloat (node, IDs::outputGain, 0.0f);
    return settings;
}

MultibandSettings readMultibandSettings (const juce::ValueTree& node)
{
    MultibandSettings settings;

    if (! node.isValid())
        return settings;

    settings.nodeExists = true;
    // Clamped so that there is at least one band and no more than the arrays hold; 0 becomes 1 and
    // a missing property reads as 3. This count is independent of numBandSettings, which counts
    // the Band children found.
    settings.numBands = juce::jlimit (1, MultibandSettings::maxBands, readInt (node, IDs::numBands, 3));

    for (const auto& child : node)
    {
        if (child.hasType (capitalCrossoverID) || child.hasType (IDs::crossover))
        {
            // Surplus crossovers are skipped without leaving the loop, because Band children may
            // still follow. The frequencies stay in child order and are not sorted; each is
            // limited to the range 20 to 20000, so 5 is stored as 20.
            if (settings.numCrossovers < MultibandSettings::maxCrossovers)
                settings.crossoverFrequencies[(size_t) settings.numCrossovers++] =
                    juce::jlimit (20.0f, 20000.0f, readFloat (child, IDs::crossoverFreq, 1000.0f));
        }
        else if (child.hasType (IDs::Band))
        {
            // The check keeps the index inside the array. The counter goes up after it is used, so
            // it ends as the number of bands filled, whatever crossovers stand between them.
            if (settings.numBandSettings < MultibandSettings::maxBands)
            {
                auto& band = settings.bands[(size_t) settings.numBandSettings++];
                band.enabled = (bool) readEither (child, IDs::bandEnabled, IDs::enabled, true);
                band.solo = readBool (child, IDs::solo, false);
                band.mute = readBool (child, IDs::mute, false);
                band.threshold = readFloat (child, IDs::threshold, -20.0f);
                band.ratio = readFloat (child, IDs::ratio, 4.0f);
                band.attack = readFloat (child, IDs::attack, 10.0f);
                band.release = readFloat (child, IDs::release, 100.0f);
                band.knee = readFloat (child, IDs::knee, 6.0f);
                band.makeupGain = readFloat (child, IDs::makeupGain, 0.0f);
                band.autoMakeup = readBool (child, IDs::autoMakeup, false);
            }
        }
    }

    return settings;
}

void readMultibandSettings (MultibandDynamics& dynamics, const juce::ValueTree& node)
{
    dynamics.applySettings (readMultibandSettings (node));
}

VisualEQSettings readVisualEQSettings (const juce::ValueTree& visualEQState)
{
    VisualEQSettings settings;
    settings.enabled = readBool (visualEQState, IDs::enabled, true);
    settings.displayMode = readInt (visualEQState, IDs::displayMode, 0);

    const auto options = visualEQState.getChildWithName (IDs::VisualOptions);

    // Two of the three options default to true, so the spectrum goes off only when showSpectrum
    // and showPostEQ are both stored as false and showPreEQ is not true. An empty VisualOptions
    // node leaves it on.
    if (options.isValid())
        settings.spectrumOn = readBool (options, IDs::showSpectrum, true) ||
                              readBool (options, IDs::showPreEQ, false) ||
                              readBool (options, IDs::showPostEQ, true);
    else
        settings.spectrumOn = true;

    settings.parametricBands = readParametricEQBands (visualEQState.getChildWithName (IDs::ParametricEQ));

    const auto graphic = visualEQState.getChildWithName (IDs::GraphicEQ);

    // Without this node the record keeps layout 0 and an empty gain list, and VisualEQProcessor
    // then leaves the graphic EQ off.
    if (graphic.isValid())
        settings.graphic = readGraphicEQSettings (graphic);

    settings.dynamicBands = readDynamicEQBands (visualEQState.getChildWithName (IDs::DynamicEQ));
    settings.transient = readTransientShaperSettings (visualEQState.getChildWithName (IDs::TransientShaper));
    settings.multiband = readMultibandSettings (visualEQState.getChildWithName (IDs::MultibandDynamics));
    return settings;
}
} // namespace Kavrino::DSP
