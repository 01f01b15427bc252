#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/** Opcodes by name: names in lower case (ASCII), values trimmed and unquoted. */
using SfzOpcodeMap = std::map<std::string, juce::String, std::less<>>;

/** What an SFZ text holds: its control opcodes and the regions that name a sample, each with
    the global and group opcodes it inherits already merged in, in file order. */
struct SfzData
{
    SfzOpcodeMap control;
    std::vector<SfzOpcodeMap> regions;
};

/** Reads an SFZ file; a missing or unreadable file (not UTF-8 text, not a regular file) gives an
    empty result. */
SfzData parseSfzText (const juce::File& file);

/** Reads SFZ text already in memory. */
SfzData parseSfzString (const juce::String& text);

/** Adds every "name=value" of the text to the map; a later value of a name replaces the earlier. */
void parseSfzOpcodes (std::string_view text, SfzOpcodeMap& target);

/** A key value: a number (clamped to 0..127) or a note name such as "c#4"; the default for an
    empty or unreadable value. */
int parseSfzNoteOrNumber (const juce::String& value, int defaultNote);

/** The file a region's sample value names, relative to the SFZ file's folder after the
    default_path prefix; empty for an empty value, and for a drive path on systems without
    drives. A name that does not exist is looked for again ignoring case. */
juce::File resolveSfzSamplePath (const juce::File& sfzFile, const juce::String& defaultPath,
                                 const juce::String& sampleValue);

/** The value of the first listed name the map holds, or an empty text. */
juce::String findFirstOpcode (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names);

/** The integer value of the first listed name the map holds, when it is integer text; else the fallback. */
int sfzIntegerOpcodeOr (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names,
                        int fallback);

/** True when the map holds any of the names. */
bool hasAnyOpcode (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names);

/** True for a value that, trimmed, is not empty and holds only "+-0123456789". */
bool isSfzIntegerText (const juce::String& value);

/** The leading sign and digits of a value (0 for none), saturated to the int range. */
int sfzIntegerValue (const juce::String& value);

/** The leading number of a value, 0 when there is none; never NaN. */
double sfzFloatValue (const juce::String& value);
