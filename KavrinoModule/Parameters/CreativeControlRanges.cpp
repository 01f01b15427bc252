/*
 * Maps control ids to value ranges and converts between stored preset values and 0..1 control
 * positions. The four public range lookups are one search of a shared table, each with a mask that
 * selects its rows. setCreativeFXParameterFromNormalised writes a position into a tree through
 * such a range; readNormalisedParameterValue goes the other way and falls back to the general
 * parameter tables for ids without a creative row. visualEQRowToLinkID is separate and turns
 * property-row labels into link ids. The tables are constant, so what changes is the tree the
 * caller passes in.
 */
#include "CreativeControlRanges.h"

#include "Identifiers.h"
#include "LinkIDs.h"
#include "ParameterTables.h"
#include "VisualEQState.h"

#include <cmath>

namespace
{
// Which lookups see a row.
enum CreativeRangeLookups : unsigned
{
    // The values are single bits, so a row can belong to several lookups at once and
    // findCreativeRange can test membership with one bitwise and.
    creativeInFull = 1,    // the designer's directly linked controls
    creativeInMacro = 2,   // macro targets and the creative-FX lookup
    creativeInDisplay = 4, // values read back for display
    creativeInAll = creativeInFull | creativeInMacro | creativeInDisplay
};

struct CreativeRangeRow
{
    const char* id; // nullptr: the per-step arpeggiator pitches
    // A skew below 1 gives the low end more of the control's travel. For granularSizeMs (8 to 640,
    // skew 0.45) the middle position 0.5 becomes 0.5^(1/0.45), about 0.214, and so about 143 and
    // not 324.
    float start, end, interval, skew, defaultValue;
    unsigned lookups;
    const char* unit; // shown after a value, without a leading space
};

// The settings that live only as preset properties, in lookup order.
const CreativeRangeRow creativeRangeRows[] = {
    { "bitcrusherMix", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { "ringModMix", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { "ringModDepth", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { "granularMix", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularTexture", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularFreeze", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularDensity", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularSpray", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularSpread", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularFeedback", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularMotionDepth", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "shimmerMix", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { "shimmerSize", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { "shimmerFeedback", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "%" },
    { nullptr, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, creativeInFull | creativeInMacro, "" },
    { "granularSizeMs", 8.0f, 640.0f, 0.1f, 0.45f, defaultGranularSizeMs, creativeInAll, "" },
    { "granularDirection", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularPitch", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, creativeInAll, "" },
    { "granularMotionRate", 0.0f, 12.0f, 0.01f, 0.55f, 0.35f, creativeInAll, "" },
    { "ringModFrequency", 0.1f, 5000.0f, 0.1f, 0.35f, 30.0f, creativeInAll, "Hz" },
    { "stereoWidth", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, creativeInAll, "%" },
    { "monoBassHz", 0.0f, 500.0f, 1.0f, 0.45f, 0.0f, creativeInAll, "Hz" },
    { "bitcrusherBits", 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, creativeInAll, "" },
    { "bitcrusherDownsample", 1.0f, 64.0f, 1.0f, 0.6f, 1.0f, creativeInAll, "x" },
    { "arpRateSyncDiv", 0.0f, 9.0f, 1.0f, 1.0f, 3.0f, creativeInFull | creativeInDisplay, "" },
    { "arpRateSyncMode", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, creativeInFull | creativeInDisplay, "" },
};

// Returns the first row that the mask admits and whose id matches. The outputs are written only on
// a match, so a caller's own values survive a false result.
bool findCreativeRange (const juce::String& id, unsigned lookup, juce::NormalisableRange<float>& range,
                        float& defaultValue)
{
    for (const auto& row : creativeRangeRows)
    {
        // The mask is tested before the id, so a known id can still be refused: arpRateSyncDiv
        // gives false for a macro lookup, and a per-step pitch gives false for a display lookup.
        if ((row.lookups & lookup) == 0)
            continue;

        // The row without an id stands for a whole family of ids, so it is matched by
        // isArpStepLinkID instead of by comparing text.
        if (row.id != nullptr ? id == row.id : isArpStepLinkID (id))
        {
            range = juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew);
            defaultValue = row.defaultValue;
            return true;
        }
    }

    return false;
}

} // namespace

juce::String getCreativeControlUnit (const juce::String& id)
{
    // The lookup masks are not consulted here, so the unit does not depend on which lookup found
    // the control. The row without an id is passed over because it has no text to compare.
    for (const auto& row : creativeRangeRows)
        if (row.id != nullptr && id == row.id)
            return row.unit;

    return {};
}

namespace
{
float creativeClamp01 (float value)
{
    // The finite test has to come first: every comparison with NaN is false, so jlimit would pass
    // NaN through. It also sends positive infinity to 0 and not to 1.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

// Reads a property as a float whichever type it was stored with. A tree loaded from XML holds its
// properties as text, and those go through the double conversion at the end, so "0.5" gives 0.5.
// The fallback is used when the property is absent.
float readPresetNumber (const juce::ValueTree& state, const juce::Identifier& name, float fallback)
{
    const auto& stored = state.getProperty (name, fallback);

    if (stored.isBool())
        return (bool) stored ? 1.0f : 0.0f;

    if (stored.isInt() || stored.isInt64())
        return (float) (juce::int64) stored;

    return (float) (double) stored;
}

struct VisualEQRowLabel
{
    const char* label;
    const char* linkID;
};

// Two labels may share a link id, as "Mode" and "Display Mode" do. Labels count from 1 and ids
// from 0, so "Crossover 1" belongs to xover:0.
const VisualEQRowLabel visualEQRowLabels[] = {
    { "Enabled", "veq:enabled" },
    { "Mode", "veq:display" },
    { "Display Mode", "veq:display" },
    { "Show Spectrum", "veq:spectrum" },
    { "Show Pre EQ", "veq:pre" },
    { "Show Post EQ", "veq:post" },
    { "Show Spectrogram", "veq:spectrogram" },
    { "Spectrum Opacity", "veq:spectrumopacity" },
    { "Glow", "veq:glow" },
    { "Glow Intensity", "veq:glowintensity" },
    { "Dynamic EQ Enabled", "veq:dynamic:enabled" },
    { "Dynamic Frequency", "veq:dynamic:frequency" },
    { "Dynamic Q", "veq:dynamic:q" },
    { "Dynamic Threshold", "veq:dynamic:threshold" },
    { "Dynamic Ratio", "veq:dynamic:ratio" },
    { "Dynamic Attack", "veq:dynamic:attack" },
    { "Dynamic Release", "veq:dynamic:release" },
    { "Dynamic Range", "veq:dynamic:range" },
    { "Multiband Bands", "veq:mb:bands" },
    { "Crossover 1", "veq:mb:xover:0" },
    { "Crossover 2", "veq:mb:xover:1" },
    { "Crossover 3", "veq:mb:xover:2" },
    { "Transient Enabled", "veq:transient:enabled" },
    { "Transient Attack", "veq:transient:attack" },
    { "Transient Sustain", "veq:transient:sustain" },
    { "Transient Attack Time", "veq:transient:attacktime" },
    { "Transient Release", "veq:transient:release" },
    { "Transient Output", "veq:transient:output" },
    { "Band Layout", "veq:graphic:preset" },
};

// The position in this array is the number in the link id, so "31 Hz" gives veq:graphic:0 and "1
// kHz" gives veq:graphic:5. Reordering the entries would send labels to other bands.
const char* const graphicBandLabels[] = { "31 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz",
                                          "1 kHz", "2 kHz", "4 kHz",  "8 kHz",  "16 kHz" };
} // namespace

bool getCreativeControlRange (const juce::String& id, juce::NormalisableRange<float>& range,
                              float& defaultValue)
{
    return findCreativeRange (id, creativeInFull, range, defaultValue);
}

bool getMacroCreativeControlRange (const juce::String& id, juce::NormalisableRange<float>& range,
                                   float& defaultValue)
{
    return findCreativeRange (id, creativeInMacro, range, defaultValue);
}

bool getCreativeFXRange (const juce::String& id, juce::NormalisableRange<float>& range, float& defaultValue)
{
    return findCreativeRange (id, creativeInMacro, range, defaultValue);
}

bool getCreativeFXDisplayRange (const juce::String& id, juce::NormalisableRange<float>& range,
                                float& defaultValue)
{
    return findCreativeRange (id, creativeInDisplay, range, defaultValue);
}

// A ValueTree is a handle to shared data, so the by-value parameter still writes to the caller's
// tree. With ringModFrequency and 0.5, the skew of 0.35 makes the stored value about 690 and not
// the middle of the range.
bool setCreativeFXParameterFromNormalised (juce::ValueTree tree, const juce::String& id, float value)
{
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;

    if (! tree.isValid() || ! getCreativeFXRange (id, range, defaultValue))
        return false;

    tree.setProperty (juce::Identifier (id), (double) range.convertFrom0to1 (creativeClamp01 (value)),
                      nullptr);
    return true;
}

// Tries the kinds of id in a fixed order and stops at the first that claims the id. True means
// that the id is known, even when the stored number is unusable and the position is reported as 0.
bool readNormalisedParameterValue (juce::ValueTree state, const juce::String& linkID, float& value)
{
    if (! state.isValid() || linkID.isEmpty())
        return false;

    if (isVisualEQLinkID (linkID))
    {
        value = getVisualEQControlValue (state, linkID);
        return true;
    }

    if (linkID == IDs::toggleHybridMode.toString())
    {
        value = (bool) state.getProperty (IDs::toggleHybridMode, false) ? 1.0f : 0.0f;
        return true;
    }

    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;

    if (getCreativeFXDisplayRange (linkID, range, defaultValue))
    {
        // A missing property counts as the row's own default, so a preset without stereoWidth
        // reads as 100 out of 200, position 0.5. The general parameters further down fall back to
        // 0 instead.
        const auto stored = readPresetNumber (state, juce::Identifier (linkID), defaultValue);
        value = std::isfinite (stored) ? range.convertTo0to1 (stored) : 0.0f;
        return true;
    }

    const auto index = getParameterIndex (linkID);

    // The upper bound keeps out table entries that have an index but lie beyond the preset
    // parameters.
    if (index < 0 || index >= kPresetParameterCount)
        return false;

    const auto stored = readPresetNumber (state, getParameterIdentifier (index), 0.0f);

    // Handled before the switch so that NaN or infinity does not reach the divisions and range
    // conversions there.
    if (! std::isfinite (stored))
    {
        value = 0.0f;
        return true;
    }

    switch (getParameterKind (index))
    {
        case kParameterKindChoice:
        {
            // A choice is stored as its index and spread evenly over 0..1: with 4 choices, index 2
            // gives 2/3. Fewer than two choices have no spread, and the test avoids dividing by
            // zero.
            const auto numChoices = getParameterChoices (index).size();
            value = numChoices < 2 ? 0.0f : juce::jlimit (0.0f, 1.0f, stored / (float) (numChoices - 1));
            break;
        }
        case kParameterKindSwitch:
            // Exactly 0.5 counts as off.
            value = stored > 0.5f ? 1.0f : 0.0f;
            break;
        default:
        {
            value = creativeClamp01 (getParameterRange (index).convertTo0to1 (stored));
            break;
        }
    }

    return true;
}

juce::String visualEQRowToLinkID (const juce::String& label)
{
    for (const auto& row : visualEQRowLabels)
        if (label == row.label)
            return row.linkID;

    static const juce::StringArray bandFields{ "enabled", "type", "frequency", "gain", "q" };

    // Turns "Band 3 Frequency" into veq:band:2:frequency: the label counts from 1, the id from 0.
    // The space that ends the prefix keeps "Band 1 " from matching a label such as "Band 10 Gain".
    for (int n = 1; n <= 5; ++n)
    {
        const auto prefix = "Band " + juce::String (n) + " ";

        if (! label.startsWith (prefix))
            continue;

        // The field is put in lower case before the comparison because bandFields and the link ids
        // use lower case. An unknown field is not an error here; the loop goes on and the function
        // ends with an empty string.
        const auto field = label.substring (label.indexOfIgnoreCase (prefix) + prefix.length()).toLowerCase();

        if (bandFields.contains (field))
            return "veq:band:" + juce::String (n - 1) + ":" + field;
    }

    for (int k = 0; k < (int) std::size (graphicBandLabels); ++k)
        if (label == graphicBandLabels[k])
            return "veq:graphic:" + juce::String (k);

    return {};
}
