#include "ControlIds.h"

#include "Parameters/Identifiers.h"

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

    int pos = 5;
    juce::int64 number = 0;

    while (pos < n.length() && juce::CharacterFunctions::isDigit (n[pos]))
    {
        // Saturates: a layer number that large matches no layer anyway.
        number = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), number * 10 + (n[pos] - '0'));
        ++pos;
    }

    if (pos == 5)
        return false;

    const auto rest = n.substring (pos);

    if (rest != "gain" && rest != "layergain" && rest != "pan" && rest != "layerpan")
        return false;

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
        preset.appendChild (values, nullptr);
    }

    return values;
}

void storeControlValue (juce::ValueTree preset, const juce::String& id, float value)
{
    if (! preset.isValid() || id.isEmpty())
        return;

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
