#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The value ranges of the settings that live only as plain properties of a preset (the
// creative effects, the per-step arpeggiator pitches, the arpeggiator's tempo-sync pair) and
// the small routines built on them. One table serves every lookup; each lookup sees the rows
// it is meant to see.

/** The grain size a preset without `granularSizeMs` has, in ms: the table's default for it, and
    the one every other default of the setting reads, so that no road gives a preset another. */
inline constexpr float defaultGranularSizeMs = 120.0f;

/** The range and default of a creative control in the full table (every row): the designer's
    directly linked controls, in both directions. False, outputs untouched, for other ids.
    Ids are compared exactly. */
bool getCreativeControlRange (const juce::String& id, juce::NormalisableRange<float>& range,
                              float& defaultValue);

/** The same for macro targets: the full table without the arpeggiator's tempo-sync pair. */
bool getMacroCreativeControlRange (const juce::String& id, juce::NormalisableRange<float>& range,
                                   float& defaultValue);

/** The creative-FX lookup: the effect rows and the per-step arpeggiator pitches, without the
    tempo-sync pair (the same rows as the macro lookup). */
bool getCreativeFXRange (const juce::String& id, juce::NormalisableRange<float>& range, float& defaultValue);

/** The lookup used for reading values back for display: the effect rows and the tempo-sync pair,
    without the per-step arpeggiator pitches. */
bool getCreativeFXDisplayRange (const juce::String& id, juce::NormalisableRange<float>& range,
                                float& defaultValue);

/** The unit text shown after a creative control's value, without a leading space ("%", "Hz",
    "x"); empty for unitless rows and for other ids. */
juce::String getCreativeControlUnit (const juce::String& id);

/** Stores a 0..1 control value (clamped; non-finite counts as 0) as tree[id] through the
    creative-FX range, as a floating-point number without undo. False, writing nothing, for an
    invalid tree or an id without a creative-FX row. */
bool setCreativeFXParameterFromNormalised (juce::ValueTree tree, const juce::String& id, float value);

/** The 0..1 position of a link id read from a state tree: visual EQ ids, the hybrid-mode
    switch, the creative display rows and the preset parameters. False, value untouched, when
    the tree is invalid, the id is empty or names nothing readable. */
bool readNormalisedParameterValue (juce::ValueTree state, const juce::String& linkID, float& value);

/** The link id of a visual EQ property row, from the row's label; empty when the label names
    no such row. */
juce::String visualEQRowToLinkID (const juce::String& label);
