#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The visual EQ's settings tree (the visualEQState child of an FX state or preset node),
// shared by every reader and writer: the FX editor, the designer's control links and the
// plug-in shell. Values are kept in their own units (Hz, dB, ms, percent); controls see
// them as 0..1 through the "veq:" control ids.

/** The largest parametric or dynamic band index a "veq:" id may address. An id past it
    names nothing, so a stray id cannot grow the tree without bound. */
constexpr int maxVisualEQBandIndex = 255;

/**
    The visualEQState child of an FX state node, created and appended when missing, with
    every missing property and section filled in (existing values are never overwritten;
    no undo). An invalid node gives a new, unattached state with all defaults.
*/
juce::ValueTree getVisualEQState (juce::ValueTree fxState);

/** The first child of the given type; when there is none a new empty one is appended. No undo. */
juce::ValueTree getOrCreateChildWithType (juce::ValueTree parent, const juce::Identifier& type);

/**
    The child at an index, made to exist and to be typed "Band": a negative index counts as 0;
    empty Band nodes are appended until the index exists; a child of another type there gets a
    new empty Band inserted in front of it. No undo.
*/
juce::ValueTree ensureBandChildren (juce::ValueTree parent, int index);

/** The property a visual EQ band keeps beside the given one with the same value: `enabled` and
    `bandEnabled`, `type` and `bandType`, each for the other. A null identifier for any other
    property. The engine reads the first of each pair, older files carry only the second. */
juce::Identifier getVisualEQBandPartner (const juce::Identifier& property);

/** Sets a band property and, when it has one, its partner to the same value, through the undo
    manager when one is given (both then join the same transaction). */
void setVisualEQBandProperty (juce::ValueTree band, const juce::Identifier& property, const juce::var& value,
                              juce::UndoManager* undoManager);

/** gain0, gain1 ... of a GraphicEQ node up to the first missing one (at most gain30), each
    with two decimals, joined with ",". */
juce::String formatGraphicEQGains (const juce::ValueTree& graphicNode);

/** Sets `gains` of a GraphicEQ node to formatGraphicEQGains of it. */
void storeGraphicEQGains (juce::ValueTree graphicNode);

/** The "veq:" form of a visual EQ control id: a "veq:" id unchanged, an older "veq_" id
    rewritten, anything else the empty string. */
juce::String normaliseVisualEQLinkID (const juce::String& id);

/** True when an id starts with "veq:" or "veq_", in any letter case. */
bool isVisualEQLinkID (const juce::String& id);

/** Whose rules a visual EQ link value is written by. They differ only in how the visualEQState
    is taken: the plug-in shell fills in every missing default of an existing one first and
    creates a missing one even for a bare prefix; the authoring program uses an existing one as
    it stands and touches nothing for a bare prefix. A missing state is otherwise created with
    every default by both. */
enum class VisualEQLinkWriter
{
    authoring,
    shell
};

/**
    Writes one 0..1 control value, addressed by a "veq:" (or older "veq_") id, into the
    visual EQ state of a tree (a preset or an FX chain state), without undo. Every well-formed
    id switches the EQ on first (the tree's `visualEQEnabled` and the state's `enabled`), even
    one that then names nothing. Returns true when a property was written; false for an
    invalid tree, a foreign prefix, a bare prefix or an id that names nothing (parametric and
    dynamic bands past maxVisualEQBandIndex included).
*/
bool applyVisualEQLinkValue (juce::ValueTree tree, const juce::String& id, float value,
                             VisualEQLinkWriter writer);

/** The value limited to 0..1; a non-finite value gives 0. */
float clamp01 (float value) noexcept;

/** A 0..1 control value mapped onto min..max; non-finite values count as 0. */
float denormaliseLinear (float value, float minimum, float maximum);

/** A 0..1 control value mapped onto min..max on a logarithmic scale. */
float denormaliseLogarithmic (float value, float minimum, float maximum);

/** A value in min..max as 0..1; non-finite results give 0. */
float normaliseLinear (float value, float minimum, float maximum);

/** A value in min..max as 0..1 on a logarithmic scale; a non-finite value counts as min. */
float normaliseLogarithmic (float value, float minimum, float maximum);

/**
    The 0..1 value a control linked to a "veq:" (or older "veq_") id shows, read from the
    visual EQ state of an FX state node (which the read creates with its defaults when
    missing, together with an addressed parametric or dynamic band). 0 for an invalid node,
    a foreign prefix or an id that names nothing.
*/
float getVisualEQControlValue (juce::ValueTree fxState, const juce::String& controlId);
