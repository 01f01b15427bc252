/*
 * Finds, creates and removes presets among an instrument's children, counting positions over
 * preset nodes only, so other children never shift an index.
 */
#include "PresetNodes.h"

#include "DefaultTrees.h"
#include "TreeValues.h"

namespace
{
juce::ValueTree findPresetAt (const juce::ValueTree& instrument, int position)
{
    // The position drops only on preset children, because && skips the decrement otherwise. With
    // children other, PRESET, PRESET, position 1 returns the third child.
    for (const auto& child : instrument)
        if (isPresetNode (child) && position-- == 0)
            return child;

    return {};
}
} // namespace

juce::ValueTree findSelectedPresetNode (const juce::ValueTree& instrument)
{
    const auto position = juce::jmax (0, readInt (instrument, IDs::selectedPresetIndex));

    if (auto preset = findPresetAt (instrument, position); preset.isValid())
        return preset;

    return findPresetAt (instrument, 0);
}

juce::ValueTree findOrCreatePresetAt (juce::ValueTree instrument, int position, const juce::String& name)
{
    if (! instrument.isValid())
        return {};

    if (auto preset = findPresetAt (instrument, juce::jmax (0, position)); preset.isValid())
        return preset;

    auto preset = createDefaultPresetState (name);
    // The tree parameter is a handle to shared data, so the caller's instrument gains the child.
    instrument.appendChild (preset, nullptr);
    return preset;
}

void removeAllPresetNodes (juce::ValueTree instrument)
{
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = instrument.getNumChildren(); --i >= 0;)
        if (isPresetNode (instrument.getChild (i)))
            instrument.removeChild (i, nullptr);
}
