/*
 * Derives a plug-in's code, type and bundle names from project text, and writes type and identity
 * back into a state tree. Type text is normalised before it is compared, so spelling variants
 * share one word list. The project's type comes from explicit properties first and from the
 * instrument's name and preset last. Unknown type text or an unknown type number ends up as the
 * plain instrument, not as an error. The functions keep no state between calls.
 */
#include "Export/PluginIdentity.h"

#include <Parameters/Identifiers.h>

namespace
{
const juce::Identifier pluginTypeId{ "pluginType" };
const juce::Identifier defaultPluginTypeId{ "defaultPluginType" };

// Needs at least four characters: makeFourCharCode indexes positions 0 to 3 directly, and the fill
// loop in normaliseUniqueCode ends only if it can reach four.
const char* const defaultCode = "Kvno";

bool isAsciiLetterOrDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

juce::String normaliseTypeText (const juce::String& text)
{
    // Trimming comes first, so outer spaces do not turn into underscores: " Drum-Machine " becomes
    // "drum_machine".
    return text.trim().toLowerCase().replaceCharacter ('-', '_').replaceCharacter (' ', '_');
}

bool matchesAny (const juce::String& normalised, std::initializer_list<const char*> words)
{
    // Only the list's words are normalised here; the caller passes text that already is. So the
    // list may hold "fx plugin", which is compared as "fx_plugin".
    for (auto* word : words)
        if (normalised == normaliseTypeText (word))
            return true;

    return false;
}

/** The instrument name's words: runs of letters and digits, lower-cased. A name like
    "Requiem Strings" must not read as an effect because "eq" sits inside a word. */
juce::StringArray nameWords (const juce::String& name)
{
    juce::StringArray words;
    juce::String current;

    for (auto c : name)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
        {
            current += juce::String::charToString (c);
        }
        else if (current.isNotEmpty())
        {
            words.add (current.toLowerCase());
            current.clear();
        }
    }

    // The loop adds a word only when a separator follows it, so a word that runs to the end of the
    // name is added here.
    if (current.isNotEmpty())
        words.add (current.toLowerCase());

    return words;
}

bool containsWord (const juce::StringArray& words, std::initializer_list<const char*> wanted)
{
    for (auto* word : wanted)
        if (words.contains (word))
            return true;

    return false;
}

int typeFromInstrument (const juce::ValueTree& instrument)
{
    const auto words = nameWords (instrument.getProperty (IDs::instrumentName).toString());

    // The first match wins, so "Drum Texture" is a drum machine. Words must match whole: "Drums"
    // and "EQ8" match nothing here.
    if (containsWord (words, { "drum", "beat" }))
        return drumMachinePluginType;

    if (containsWord (words, { "granular", "texture" }))
        return granularPluginType;

    if (containsWord (words, { "eq", "fx" }))
        return effectPluginType;

    const auto preset = instrument.getChildWithName (IDs::PRESET);

    // Without a telling word in the name, a preset with its visual EQ on and its synth off marks
    // an effect. A missing property counts as false, so a preset with neither stays an instrument.
    if (preset.isValid() && static_cast<bool> (preset.getProperty (IDs::visualEQEnabled, false)) &&
        ! static_cast<bool> (preset.getProperty (IDs::synthEnabled, false)))
        return effectPluginType;

    return instrumentPluginType;
}

void writeTypeProperties (juce::ValueTree& node, int type)
{
    // Only two kinds are stored: drum machine and granular types are written as an instrument, so
    // the finer type cannot be read back from these properties.
    const bool effect = type == effectPluginType;
    node.setProperty (pluginTypeId, effect ? "fx" : "instrument", nullptr);
    node.setProperty (defaultPluginTypeId, effect ? "FX" : "Instrument", nullptr);
}
} // namespace

juce::String normaliseUniqueCode (const juce::String& text)
{
    juce::String result;

    for (auto c : text)
    {
        if (result.length() == 4)
            break;

        if (isAsciiLetterOrDigit (c))
            result += juce::String::charToString (c);
    }

    const juce::String fill (defaultCode);

    // The fill starts at the default's first character: "A-1" keeps "A1" and becomes "A1Kv".
    // makeFourCharCode instead takes the default character of the same position.
    for (int i = 0; result.length() < 4; ++i)
        result += fill.substring (i, i + 1);

    return result.substring (0, 4);
}

juce::uint32 makeFourCharCode (const juce::String& fourCharacters)
{
    juce::uint32 code = 0;

    for (int i = 0; i < 4; ++i)
    {
        // Past the end is not a character: a String may not be indexed beyond its terminator.
        auto c = i < fourCharacters.length() ? fourCharacters[i] : (juce::juce_wchar) 0;

        if (c < 32 || c > 126)
            c = (juce::juce_wchar) defaultCode[i];

        // Character i lands in byte i: "AB" is completed to A, B, n, o and gives 0x6f6e4241.
        code |= ((juce::uint32) c & 0xffu) << (8 * i);
    }

    return code;
}

KavrinoPluginInfo::Data makePluginInfoFromUniqueId (const juce::String& name, const juce::String& company,
                                                    const juce::String& uniqueId)
{
    // makeFourCharCode keeps the default byte wherever the text has no printable character.
    const auto code = makeFourCharCode (uniqueId.substring (0, 4));
    return KavrinoPluginInfo::Data (name, company, code, code);
}

std::unique_ptr<juce::InputStream> createPluginInfoInputStream (const KavrinoPluginInfo::Data& info)
{
    // With true the stream keeps its own copy of the block, so it may outlive info.
    return std::make_unique<juce::MemoryInputStream> (info.block, true);
}

bool hasTextValue (const juce::var& value) { return value.toString().trim().isNotEmpty(); }

int parsePluginTypeText (const juce::String& text)
{
    const auto normalised = normaliseTypeText (text);

    if (normalised.isEmpty())
        return instrumentPluginType;

    if (matchesAny (normalised, { "fx", "effect", "effects", "fxplugin", "fx plugin" }))
        return effectPluginType;

    if (matchesAny (normalised, { "drum", "drums", "drum_machine", "drummachine", "beat_machine" }))
        return drumMachinePluginType;

    if (matchesAny (normalised, { "granular", "granular_instrument", "granular_sampler", "texture" }))
        return granularPluginType;

    return instrumentPluginType;
}

int resolvePluginType (const juce::ValueTree& project)
{
    // The first property with text decides, even when it names no known type: "foo" on the root
    // gives an instrument, and neither the GUI child nor the instrument is consulted.
    for (const auto& id : { pluginTypeId, defaultPluginTypeId })
        if (hasTextValue (project.getProperty (id)))
            return parsePluginTypeText (project.getProperty (id).toString());

    const auto gui = project.getChildWithName (IDs::GUI);

    if (gui.isValid())
        for (const auto& id : { pluginTypeId, defaultPluginTypeId })
            if (hasTextValue (gui.getProperty (id)))
                return parsePluginTypeText (gui.getProperty (id).toString());

    const auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    if (instrument.isValid())
        return typeFromInstrument (instrument);

    return instrumentPluginType;
}

void applyPluginTypeToState (juce::ValueTree& tree, int type, const juce::String& name,
                             const juce::String& company, const juce::String& code)
{
    if (! tree.isValid())
        return;

    writeTypeProperties (tree, type);

    auto gui = tree.getChildWithName (IDs::GUI);

    // Children that are missing are skipped, not created.
    if (gui.isValid())
        writeTypeProperties (gui, type);

    auto instrument = tree.getChildWithName (IDs::INSTRUMENT);

    if (instrument.isValid())
    {
        instrument.setProperty (IDs::instrumentName, name, nullptr);
        instrument.setProperty (IDs::companyName, company, nullptr);
        instrument.setProperty (IDs::uniqueCode, code, nullptr);
    }
}

juce::String getPluginTypeMetadataName (int type)
{
    switch (type)
    {
        case effectPluginType:
            return "fx";
        case drumMachinePluginType:
            return "drum_machine";
        case granularPluginType:
            return "granular";
        default:
            return "instrument";
    }
}

juce::String getPluginTypeDisplayName (int type)
{
    switch (type)
    {
        case effectPluginType:
            return "FX Plugin";
        case drumMachinePluginType:
            return "Drum Machine";
        case granularPluginType:
            return "Granular Instrument";
        default:
            return "Instrument";
    }
}

juce::String getPluginTypeVst3Category (int type)
{
    switch (type)
    {
        case effectPluginType:
            return "Fx";
        case drumMachinePluginType:
            return "Instrument|Drum";
        case granularPluginType:
            return "Instrument|Sampler|Synth";
        default:
            return "Instrument|Synth";
    }
}

bool usesEffectShell (int type) { return type == effectPluginType; }

juce::String getShellBundleName (int type)
{
    return usesEffectShell (type) ? "KavrinoFX.vst3" : "Kavrino.vst3";
}

juce::String makeBundleIdSegment (const juce::String& text)
{
    juce::String result;

    for (auto c : text.trim().toLowerCase())
    {
        // Spaces, punctuation and non-ASCII letters vanish, while underscores turn into hyphens:
        // "My_Synth 2!" becomes "my-synth2".
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            result += juce::String::charToString (c);
        else if (c == '-' || c == '_')
            result += "-";
    }

    while (result.startsWithChar ('-'))
        result = result.substring (1);

    while (result.endsWithChar ('-'))
        result = result.dropLastCharacters (1);

    // Tested after the hyphens are stripped, so that text such as "--" also gets the fallback.
    return result.isEmpty() ? juce::String ("kavrino") : result;
}
