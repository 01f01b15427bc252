#pragma once

#include <Parameters/KavrinoPluginInfo.h>

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/*
    The identity of an exported plug-in: its four-character code, its type and how both are
    derived from the project and written into the exported state tree.
*/

/** Plug-in types. Only the effect builds on the effect shell. */
enum PluginType
{
    instrumentPluginType = 0,
    effectPluginType = 1,
    drumMachinePluginType = 2,
    granularPluginType = 3
};

/** The first four ASCII letters and digits of the text, filled up from "Kvno". */
juce::String normaliseUniqueCode (const juce::String& text);

/** The four characters as a code: the first character in the lowest byte. */
juce::uint32 makeFourCharCode (const juce::String& fourCharacters);

/** The identity record with the code of the text in both code fields: "Kvno", where the text has a
    printable ASCII character at a position that character replaces the default's. */
KavrinoPluginInfo::Data makePluginInfoFromUniqueId (const juce::String& name, const juce::String& company,
                                                    const juce::String& uniqueId);

/** A new stream over a copy of the record's encoded block; the caller owns it. */
std::unique_ptr<juce::InputStream> createPluginInfoInputStream (const KavrinoPluginInfo::Data& info);

/** True when the value's text, trimmed, is not empty. */
bool hasTextValue (const juce::var& value);

/** The type a text names ("fx", "Drum Machine", "granular-sampler", ...); 0 for anything else. */
int parsePluginTypeText (const juce::String& text);

/** The project's type: the type properties of the root and then of its GUI child, and only
    when none is set, whole words of the instrument's name and its first preset. */
int resolvePluginType (const juce::ValueTree& project);

/** Writes the type and the identity into the export's tree (no undo). */
void applyPluginTypeToState (juce::ValueTree& tree, int type, const juce::String& name,
                             const juce::String& company, const juce::String& code);

/** "instrument", "fx", "drum_machine" or "granular". */
juce::String getPluginTypeMetadataName (int type);

/** "Instrument", "FX Plugin", "Drum Machine" or "Granular Instrument". */
juce::String getPluginTypeDisplayName (int type);

/** The VST3 category of a native build of the type. */
juce::String getPluginTypeVst3Category (int type);

/** True for the type that builds on the effect shell. */
bool usesEffectShell (int type);

/** The shell bundle a type builds on: "KavrinoFX.vst3" or "Kavrino.vst3". */
juce::String getShellBundleName (int type);

/** A bundle-identifier segment: lower-case letters, digits and inner hyphens; "kavrino" when
    nothing is left. */
juce::String makeBundleIdSegment (const juce::String& text);
