/*
 * Turns loosely written control ids and values into fixed forms, and reads or writes control
 * positions in a preset tree. Ids are reduced to letters and digits before a layer number and
 * parameter are split off, and that pair then drives a depth-first search of the preset's layers.
 * Plain positions are stored and looked up by the id exactly as given, so callers must use the
 * same spelling for both. Tree changes pass no undo manager, so they can't be undone. The readers
 * report failure by returning false and leave the output value as it was.
 */
#include "ControlIds.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <cmath>
#include <cwctype>

juce::String normaliseControlId (const juce::String& id)
{
    juce::String result;
    result.preallocateBytes (id.getNumBytesAsUTF8());

    for (auto p = id.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (std::iswalnum ((wint_t) c))
            result += (juce::juce_wchar) std::towlower ((wint_t) c);
    }

    return result;
}

bool parseLayerControlId (const juce::String& id, int& layerIndex, juce::String& parameter)
{
    const auto n = normaliseControlId (id);

    if (! n.startsWith ("layer"))
        return false;

    // Starts just past the five letters of "layer"; "Layer 2 Pan" becomes "layer2pan" and gives
    // index 2 and "pan".
    int pos = 5;
    juce::int64 number = 0;

    while (pos < n.length() && juce::CharacterFunctions::isDigit (n[pos]))
    {
        // Saturates: a layer number that large matches no layer anyway.
        number = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), number * 10 + (n[pos] - '0'));
        ++pos;
    }

    // No digit was consumed, so an id such as "layergain" names no layer.
    if (pos == 5)
        return false;

    const auto rest = n.substring (pos);

    if (rest != "gain" && rest != "layergain" && rest != "pan" && rest != "layerpan")
        return false;

    // Both outputs are written only once the whole id has matched, so a rejected id leaves them
    // alone.
    layerIndex = (int) number;
    parameter = rest;
    return true;
}

juce::ValueTree getOrCreateControlValues (juce::ValueTree preset)
{
    if (! preset.isValid())
        return {};

    auto values = preset.getChildWithName (IDs::KavrinoControlValues);

    if (! values.isValid())
    {
        values = juce::ValueTree (IDs::KavrinoControlValues);
        // A ValueTree is a handle to shared data, so the caller's preset gains this child although
        // it was passed by value.
        preset.appendChild (values, nullptr);
    }

    return values;
}

void storeControlValue (juce::ValueTree preset, const juce::String& id, float value)
{
    if (! preset.isValid() || id.isEmpty())
        return;

    // NaN and infinities are stored as 0, so the tree never receives a non-finite position from
    // here.
    const double clamped = std::isfinite (value) ? juce::jlimit (0.0, 1.0, (double) value) : 0.0;
    auto values = getOrCreateControlValues (preset);

    for (auto child : values)
    {
        if (child.getProperty (IDs::id).toString() == id)
        {
            child.setProperty (IDs::value, clamped, nullptr);
            return;
        }
    }

    juce::ValueTree control (IDs::Control);
    control.setProperty (IDs::id, id, nullptr);
    control.setProperty (IDs::value, clamped, nullptr);
    values.appendChild (control, nullptr);
}

int toChoiceIndex (float value, int maxIndex)
{
    if (! std::isfinite (value))
        return 0;

    // Exactly 1 counts as normalised and picks the last choice. With maxIndex 3, 0.5 scales to 1.5
    // and rounds to 2, while 2.0 is taken as index 2.
    const double scaled = value <= 1.0f ? (double) maxIndex * (double) value : (double) value;
    const double rounded = std::round (juce::jlimit (-1.0e9, 1.0e9, scaled)); // halves away from zero
    // A negative maxIndex is treated as 0, which keeps the upper limit from falling below the
    // lower one.
    return (int) juce::jlimit (0.0, (double) juce::jmax (0, maxIndex), rounded);
}

float toBipolar (float value)
{
    if (! std::isfinite (value))
        return 0.0f;

    float result = value;

    // 0.25 becomes -0.5 and 50 becomes 0.5; values from -1 up to 0 are already bipolar and pass
    // unchanged.
    if (value >= 0.0f && value <= 1.0f)
        result = 2.0f * value - 1.0f;
    else if (std::abs (value) > 1.0f)
        result = value * 0.01f;

    return juce::jlimit (-1.0f, 1.0f, result);
}

bool readStoredControlValue (const juce::ValueTree& preset, const juce::String& id, float& value)
{
    if (! preset.isValid() || id.isEmpty())
        return false;

    const auto values = preset.getChildWithName (IDs::KavrinoControlValues);

    if (! values.isValid())
        return false;

    for (const auto& child : values)
    {
        if (child.getProperty (IDs::id).toString() == id)
        {
            const auto stored = (float) child.getProperty (IDs::value);
            // Limited again on reading, so the result is in range whatever the property holds.
            value = std::isfinite (stored) ? juce::jlimit (0.0f, 1.0f, stored) : 0.0f;
            return true;
        }
    }

    return false;
}

namespace
{
bool isDigitsOnly (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

/** The layer index a LAYER node answers to: layerIndex, else a numeric layerID, else its place. */
juce::int64 layerIndexOf (const juce::ValueTree& layer, int count)
{
    if (layer.hasProperty (IDs::layerIndex))
        return (juce::int64) (int) layer.getProperty (IDs::layerIndex);

    if (layer.hasProperty (IDs::layerID))
    {
        const auto& id = layer.getProperty (IDs::layerID);

        if (id.isInt() || id.isInt64() || id.isDouble())
            return (juce::int64) (double) id;

        // Text such as "3" answers to 3; text with other characters falls through to the layer's
        // place.
        if (id.isString() && isDigitsOnly (id.toString()))
            return id.toString().getLargeIntValue();
    }

    return count;
}

// The count is shared through the recursion, so places run over the whole tree. The done flag is
// separate from the result: it ends the search at the first matching layer even when the parameter
// is unknown.
bool findLayerValue (const juce::ValueTree& node, int layerIndex, const juce::String& parameter, int& count,
                     float& value, bool& done)
{
    if (hasTypeIgnoringCase (node, IDs::LAYER))
    {
        // Layers with an explicit index use up a place too: after one such layer, a layer with
        // neither property answers to 1.
        const int place = count++;

        if (layerIndexOf (node, place) == layerIndex)
        {
            done = true;

            if (parameter.contains ("gain"))
            {
                const auto stored = (float) node.getProperty (IDs::layerGain, 0.0);
                const float g = juce::jlimit (layerGainFloorDb, layerGainFloorDb + layerGainSpanDb,
                                              std::isfinite (stored) ? stored : 0.0f);
                // 0 dB gives 60 / 72, about 0.83.
                value = juce::jlimit (0.0f, 1.0f, (g - layerGainFloorDb) / layerGainSpanDb);
                return true;
            }

            if (parameter.contains ("pan"))
            {
                const auto stored = (float) node.getProperty (IDs::layerPan, 0.0);
                float q = std::isfinite (stored) ? stored : 0.0f;
                // A stored 50 is read as percent, becomes 0.5 and gives position 0.75.
                q = juce::jlimit (-1.0f, 1.0f, std::abs (q) > 1.0f ? q * 0.01f : q);
                value = (q + 1.0f) * 0.5f;
                return true;
            }

            return false;
        }
    }

    for (const auto& child : node)
    {
        const bool found = findLayerValue (child, layerIndex, parameter, count, value, done);

        if (done)
            return found;
    }

    return false;
}
} // namespace

bool getLayerControlValueFromPreset (const juce::ValueTree& preset, int layerIndex,
                                     const juce::String& parameter, float& value)
{
    if (! preset.isValid())
        return false;

    int count = 0;
    bool done = false;
    return findLayerValue (preset, layerIndex, parameter, count, value, done);
}
