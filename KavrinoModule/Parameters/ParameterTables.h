#pragma once

#include <juce_core/juce_core.h>

#include "Identifiers.h"

#include <cmath>

// The parameter tables: the 184-entry parameter table (179 preset
// parameters and 5 pseudo-parameters), the 8-entry layer parameter table and the
// shared value ranges. All of it is read-only after static initialisation and may
// be read from any thread; the functions keep no state.
//
// Out-of-range indexes never crash: the accessors then return an empty identifier,
// an empty string, kind -1, a default range (0..1) or an empty list.

//==============================================================================
// Counts and kinds

/** Number of entries of the parameter table (indices 0 to 183). */
constexpr int kParameterCount = 184;
/** Entries 0 to 178 are real preset parameters; 179 to 183 are pseudo-parameters. */
constexpr int kPresetParameterCount = 179;
/** Number of entries of the layer parameter table (indices 0 to 7). */
constexpr int kLayerParameterCount = 8;

/** The kind column: 0 continuous float, 1 switch (bool), 2 choice (index into the list). */
constexpr int kParameterKindFloat = 0;
constexpr int kParameterKindSwitch = 1;
constexpr int kParameterKindChoice = 2;

/** The heading under which the parameter pickers group an entry; none for the entries
    they do not offer. */
enum class ParameterCategory
{
    none,
    voicesAndPitch,
    envelope,
    oscillator,
    lfo,
    arpeggiator,
    driveAndDistortion,
    filter,
    eq,
    modulation,
    timeAndSpace,
    dynamics,
    output
};

//==============================================================================
// The logarithmic frequency mapping of frequencyRange

/** p in 0..1 -> 10^(log10(start) + (log10(end) - log10(start)) * p); p is not clamped. */
inline double logFrequencyFrom0to1 (double rangeStart, double rangeEnd, double proportion)
{
    const auto logStart = std::log10 (rangeStart);
    const auto logEnd = std::log10 (rangeEnd);
    return std::pow (10.0, logStart + (logEnd - logStart) * proportion);
}

/** v -> (log10(v) - log10(start)) / (log10(end) - log10(start)); a value <= 0 gives 0. */
inline double logFrequencyTo0to1 (double rangeStart, double rangeEnd, double value)
{
    if (! (value > 0.0))
        return 0.0;

    const auto logStart = std::log10 (rangeStart);
    const auto logEnd = std::log10 (rangeEnd);
    return (std::log10 (value) - logStart) / (logEnd - logStart);
}

/** The float form, computed in double. */
inline float logFrequencyFrom0to1 (float rangeStart, float rangeEnd, float proportion)
{
    return static_cast<float> (logFrequencyFrom0to1 (
        static_cast<double> (rangeStart), static_cast<double> (rangeEnd), static_cast<double> (proportion)));
}

/** The float form, computed in double; a value <= 0 gives 0. */
inline float logFrequencyTo0to1 (float rangeStart, float rangeEnd, float value)
{
    return static_cast<float> (logFrequencyTo0to1 (
        static_cast<double> (rangeStart), static_cast<double> (rangeEnd), static_cast<double> (value)));
}

//==============================================================================
// Shared value ranges. Inline variables: in every unit that includes this header
// they are built before any later definition, so start-up code may copy them.

inline const juce::NormalisableRange<float> percentRange{ 0.0f, 100.0f, 0.1f, 1.0f };
inline const juce::NormalisableRange<float> percent200Range{ 0.0f, 200.0f, 0.1f, 1.0f };
inline const juce::NormalisableRange<float> panRange{ -100.0f, 100.0f, 1.0f, 1.0f };
inline const juce::NormalisableRange<float> semitoneRange{ -48.0f, 48.0f, 1.0f, 1.0f };
/** 20..20000 Hz, interval 0, skew 1, logarithmic mapping, no snapping function. */
inline const juce::NormalisableRange<float> frequencyRange{
    20.0f, 20000.0f, [] (float s, float e, float p) { return logFrequencyFrom0to1 (s, e, p); },
    [] (float s, float e, float v) { return logFrequencyTo0to1 (s, e, v); }
};
/** The same logarithmic 20..20000 Hz range for double values. */
inline const juce::NormalisableRange<double> frequencyRangeDouble{
    20.0, 20000.0, [] (double s, double e, double p) { return logFrequencyFrom0to1 (s, e, p); },
    [] (double s, double e, double v) { return logFrequencyTo0to1 (s, e, v); }
};

//==============================================================================
// Lookups by reference text

/** The identifier text of a reference: the text itself when it equals one of the
    184 identifiers; else the identifier of the first entry whose display name equals
    it; else the text unchanged. Comparisons are exact (case-sensitive). */
juce::String canonicalParameterId (const juce::String& reference);

/** Index of the first entry (0..183) whose display name equals the text, -1 when none. */
int findParameterIndex (const juce::String& displayName);

/** Parameter index of a reference (control links, macros): -1 for an empty text; else
    the first index 0..178 whose identifier equals the text; else the first index 0..183
    whose display name equals it; else -1. Callers that write a property accept only
    indices 0 to 178. */
int getParameterIndex (const juce::String& reference);

/** Converts a normalised control value v into the value of the referenced parameter:
    switch 1 when v > 0.5 else 0; choice round(v * (n - 1)) clamped to 0..n-1 when the
    list has n > 1 items, else 0; float through the entry's range (linear ranges clamp
    v to 0..1 first, the two logarithmic entries map v as given). A reference that does
    not resolve to an index 0..178 returns v unchanged. */
float denormaliseParameterValue (const juce::String& reference, float normalisedValue);

//==============================================================================
// Direct indexed access, 0 <= index < kParameterCount

const juce::Identifier& getParameterIdentifier (int index);
const juce::String& getParameterDisplayName (int index);
/** 0 float, 1 switch, 2 choice; -1 for an index outside 0..183. */
int getParameterKind (int index);
const juce::NormalisableRange<float>& getParameterRange (int index);
const juce::StringArray& getParameterChoices (int index);
/** The value a new preset holds; 0 for the entries whose property a preset does not create,
    which is also what a missing property reads as. 0 outside 0..183. */
float getParameterDefault (int index);
/** The unit text shown after a value, without a leading space ("dB", "Hz", "%", "mSecs",
    "ms", ...); empty for unitless entries and outside 0..183. */
const juce::String& getParameterUnit (int index);
/** The picker heading of an entry; none outside 0..183. */
ParameterCategory getParameterCategory (int index);
/** The heading text of a category ("Voices & Pitch", "Time & Space", ...); empty for none. */
const juce::String& getParameterCategoryName (ParameterCategory category);

/** Index 0..183 of the entry whose identifier is the given one, -1 when none. */
int findParameterIndexForId (const juce::Identifier& identifier);
/** The entries 0..178 of a category, in table order. */
juce::Array<int> getParameterIndicesInCategory (ParameterCategory category);

//==============================================================================
// The layer parameter table, 0 <= index < kLayerParameterCount

const juce::String& getLayerParameterDisplayName (int index);

//==============================================================================
// Old layouts stored a control's link as a number into a list of display names.

constexpr int kLegacyLinkIdCount = 36;

/** The display name of a numbered link; empty for an index outside 0..35 and for the unused 31. */
const juce::String& getLegacyLinkIdName (int index);
const juce::NormalisableRange<float>& getLayerParameterRange (int index);
