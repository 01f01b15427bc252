/*
 * Checks how plug-in names, codes and type texts become the identity an export carries. Tables of
 * inputs run through the text helpers, and small hand-built ValueTrees go through the type
 * resolver and the function that writes type and names back. Later tests generate the module info
 * JSON, parse it again and compare its class ids with fixed values, so a change to the hash shows
 * up here. Type numbers run from 0 to 3, and 0 doubles as the result for text that names no other
 * type.
 */
#include "Export/PluginIdentity.h"
#include "Export/ModuleInfoJson.h"
#include <System/JsonEscaping.h>

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>

namespace
{
TEST (PluginIdentityTest, NormalisesUniqueCodes)
{
    // Characters that are not ASCII letters or digits are dropped, the rest is cut to four, and
    // short results are filled from the start of "Kvno": "a-b!c" leaves "abc" and gains "K".
    const std::pair<const char*, const char*> cases[] = {
        { "My P1", "MyP1" }, { "a-b!c", "abcK" },     { "12345", "1234" }, { "", "Kvno" },
        { "ab", "abKv" },    { "\xc3\xa9x", "xKvn" }, // a letter outside ASCII is skipped like punctuation
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (normaliseUniqueCode (juce::String::fromUTF8 (text)), expected) << text;
}

TEST (PluginIdentityTest, CodeFromUniqueIdKeepsDefaultBytesWhereTextIsShortOrUnprintable)
{
    // Here the default fills by position, unlike the padding in normaliseUniqueCode: "AB" replaces
    // the first two bytes of "Kvno" and gives "ABno", not "ABKv".
    const auto info = makePluginInfoFromUniqueId ("N", "C", "AB");
    EXPECT_EQ (info.firstCode, makeFourCharCode ("ABno"));
    EXPECT_EQ (info.secondCode, info.firstCode);
    // The first character sits in the lowest byte. Spelling out the shifts pins that byte order
    // independently of makeFourCharCode.
    EXPECT_EQ (info.firstCode, (juce::uint32) 'A' | ((juce::uint32) 'B' << 8) | ((juce::uint32) 'n' << 16) |
                                   ((juce::uint32) 'o' << 24));

    // The tab is unprintable, so position 1 keeps the default "v" while "C" and "D" still land in
    // positions 2 and 3.
    EXPECT_EQ (makePluginInfoFromUniqueId ("N", "C", "A\tCD").firstCode, makeFourCharCode ("AvCD"));

    auto stream = createPluginInfoInputStream (info);
    juce::MemoryBlock read;
    stream->readIntoMemoryBlock (read);
    EXPECT_EQ (read, info.block);
}

TEST (PluginIdentityTest, NonAsciiNameIsStoredAsUtf8InTheBlock)
{
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9");
    const auto info = makePluginInfoFromUniqueId (name, "Q", "Kvno");

    // Lengths count UTF-8 bytes, not characters: the four-character name takes 5 bytes, "Q" takes
    // 1, and 20 fixed bytes make up the rest. Byte 12 holds the name's length, and the name starts
    // at 16, which puts its two-byte last letter at 19 and 20.
    ASSERT_EQ (info.block.getSize(), 20u + 5u + 1u);
    const auto* bytes = static_cast<const juce::uint8*> (info.block.getData());
    EXPECT_EQ (bytes[12], 5);
    EXPECT_EQ (bytes[19], 0xc3);
    EXPECT_EQ (bytes[20], 0xa9);
}

TEST (PluginIdentityTest, ParsesTypeTexts)
{
    // Case, outer spaces and hyphens do not matter, but a space inside a word does: "f x" is not
    // "fx". Unrecognised text gives 0, the same as "Instrument".
    const std::pair<const char*, int> cases[] = {
        { "fx", 1 },
        { "FX Plugin", 1 },
        { "Effects", 1 },
        { "fx-plugin", 1 },
        { " effect ", 1 },
        { "Drum Machine", 2 },
        { "drums", 2 },
        { "beat-machine", 2 },
        { "drummachine", 2 },
        { "Granular Instrument", 3 },
        { "granular sampler", 3 },
        { "Texture", 3 },
        { "", 0 },
        { "Instrument", 0 },
        { "synth", 0 },
        { "f x", 0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parsePluginTypeText (text), expected) << text;
}

// Builds the smallest tree the resolver can read a name from. ValueTree copies share one node, so
// later edits through any handle are seen in the returned tree.
juce::ValueTree projectWithName (const juce::String& name)
{
    juce::ValueTree root ("ROOT");
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, name, nullptr);
    root.appendChild (instrument, nullptr);
    return root;
}

TEST (PluginIdentityTest, ResolvesTypeFromInstrumentNameAsWholeWords)
{
    // "Requiem", "Drumline" and "Effxion" contain "eq", "drum" and "fx" only inside longer words,
    // so they must stay 0. "Drum FX" matches two types, and drum wins.
    const std::pair<const char*, int> cases[] = {
        { "Beat Box", 2 },      { "My EQ", 1 },       { "Drum FX", 2 },         { "Texture Pad", 3 },
        { "GRANULAR keys", 3 }, { "Lo-Fi fx", 1 },    { "Requiem Strings", 0 }, { "Drumline", 0 },
        { "Effxion", 0 },       { "Plain Piano", 0 },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (resolvePluginType (projectWithName (name)), expected) << name;
}

TEST (PluginIdentityTest, TypePropertiesWinOverTheName)
{
    // The name alone would give 2. Each step below adds a property that must outrank what was set
    // before, so the order of the steps matters.
    auto project = projectWithName ("Drum FX");
    auto gui = juce::ValueTree (IDs::GUI);
    project.appendChild (gui, nullptr);

    gui.setProperty ("defaultPluginType", "Granular Instrument", nullptr);
    EXPECT_EQ (resolvePluginType (project), 3);

    gui.setProperty ("pluginType", "fx", nullptr);
    EXPECT_EQ (resolvePluginType (project), 1);

    project.setProperty ("defaultPluginType", "FX Plugin", nullptr);
    project.setProperty ("pluginType", "   ", nullptr); // blank text does not count
    EXPECT_EQ (resolvePluginType (project), 1);

    // Text that parses to 0 still settles the type: the search must not go on to the "fx" on the
    // GUI node or the "Drum" in the name.
    project.setProperty ("pluginType", "instrument", nullptr);
    EXPECT_EQ (resolvePluginType (project), 0);

    EXPECT_EQ (resolvePluginType (juce::ValueTree ("ROOT")), 0);
}

TEST (PluginIdentityTest, FirstPresetWithVisualEqAndNoSynthIsAnEffect)
{
    for (const bool synth : { false, true })
    {
        // "Plain" holds no type word, so the preset's two flags alone decide the result. With the
        // synth on, the visual EQ no longer makes it an effect.
        auto project = projectWithName ("Plain");
        juce::ValueTree preset (IDs::PRESET);
        preset.setProperty (IDs::visualEQEnabled, true, nullptr);
        preset.setProperty (IDs::synthEnabled, synth, nullptr);
        project.getChildWithName (IDs::INSTRUMENT).appendChild (preset, nullptr);
        EXPECT_EQ (resolvePluginType (project), synth ? 0 : 1);
    }
}

TEST (PluginIdentityTest, AppliesTypeAndIdentityToTheExportTree)
{
    // Type 2 is written as a plain instrument, so these two properties do not keep the difference
    // between a drum machine and other instruments.
    for (const auto& [type, pluginType, defaultType] :
         { std::tuple<int, const char*, const char*>{ 1, "fx", "FX" }, { 2, "instrument", "Instrument" } })
    {
        auto tree = projectWithName ("Old");
        tree.appendChild (juce::ValueTree (IDs::GUI), nullptr);

        applyPluginTypeToState (tree, type, "New", "Quenlark", "AbCd");

        for (const auto& node : { tree, tree.getChildWithName (IDs::GUI) })
        {
            EXPECT_EQ (node.getProperty ("pluginType").toString(), pluginType);
            EXPECT_EQ (node.getProperty ("defaultPluginType").toString(), defaultType);
        }

        const auto instrument = tree.getChildWithName (IDs::INSTRUMENT);
        EXPECT_EQ (instrument.getProperty (IDs::instrumentName).toString(), "New");
        EXPECT_EQ (instrument.getProperty (IDs::companyName).toString(), "Quenlark");
        EXPECT_EQ (instrument.getProperty (IDs::uniqueCode).toString(), "AbCd");
    }
}

TEST (PluginIdentityTest, TypeTables)
{
    // Effects alone use the FX shell. The last check in the loop feeds the display name back to
    // the parser, so renaming one without teaching the parser breaks the round trip.
    const std::tuple<int, const char*, const char*, const char*, const char*> cases[] = {
        { 0, "instrument", "Instrument", "Instrument|Synth", "Kavrino.vst3" },
        { 1, "fx", "FX Plugin", "Fx", "KavrinoFX.vst3" },
        { 2, "drum_machine", "Drum Machine", "Instrument|Drum", "Kavrino.vst3" },
        { 3, "granular", "Granular Instrument", "Instrument|Sampler|Synth", "Kavrino.vst3" },
    };

    for (const auto& [type, metadata, display, category, shell] : cases)
    {
        EXPECT_EQ (getPluginTypeMetadataName (type), metadata);
        EXPECT_EQ (getPluginTypeDisplayName (type), display);
        EXPECT_EQ (getPluginTypeVst3Category (type), category);
        EXPECT_EQ (getShellBundleName (type), shell);
        EXPECT_EQ (parsePluginTypeText (display), type);
    }
}

TEST (PluginIdentityTest, MakesBundleIdSegments)
{
    // Letters become lower case, underscores become hyphens, other characters such as spaces and
    // dots vanish, and hyphens at either end are trimmed. Inner runs stay, hence "a-b--c"; when
    // nothing is left the fallback is "kavrino".
    const std::pair<const char*, const char*> cases[] = {
        { "_My Synth_", "mysynth" }, { "__", "kavrino" }, { "", "kavrino" },
        { "A-b__C", "a-b--c" },      { " x.y ", "xy" },   { "-9-", "9" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (makeBundleIdSegment (text), expected) << text;
}

TEST (PluginIdentityTest, EscapesJsonStringsKeepingEveryCharacter)
{
    // The output is pure ASCII. For the last row, U+1F3B9 minus 0x10000 is 0xF3B9; its upper bits
    // 0x3C give d83c and its lower ten bits 0x3B9 give dfb9.
    const std::pair<const char*, const char*> cases[] = {
        { "plain", "plain" },
        { "a\"b\\c", "a\\\"b\\\\c" },
        { "\b\t\n\f\r", "\\b\\t\\n\\f\\r" },
        { "\x01\x7f", "\\u0001\\u007f" },
        { "Caf\xc3\xa9", "Caf\\u00e9" },
        { "\xe2\x82\xac", "\\u20ac" },
        { "\xf0\x9f\x8e\xb9", "\\ud83c\\udfb9" }, // above U+FFFF: a surrogate pair
    };

    for (const auto& [text, expected] : cases)
    {
        const auto escaped = escapeJsonString (juce::String::fromUTF8 (text));
        EXPECT_EQ (escaped, expected) << text;

        // What a JSON reader gets back is the original text. JUCE's reader does not join
        // surrogate pairs, so the character above U+FFFF is checked by its escape only.
        if (static_cast<unsigned char> (text[0]) != 0xf0)
        {
            EXPECT_EQ (juce::JSON::parse ("[\"" + escaped + "\"]")[0].toString(),
                       juce::String::fromUTF8 (text));
        }
    }
}

TEST (PluginIdentityTest, ExtractClassIdsReadsEveryCidMember)
{
    // The input has a nested member, a space before a colon, an empty value and a final "CID" with
    // no value. The empty id is kept and the valueless one skipped, although the text is not valid
    // JSON.
    EXPECT_EQ (extractClassIds ("{\"CID\": \"P1\", \"x\": {\"CID\" : \"\"}, \"CID\"}"),
               juce::StringArray ({ "P1", "" }));
}

// One row of expected ids. The two ids of a row share their last 16 hex digits, which come from
// the names and shell; the first 16 tell processor from controller.
struct ModuleInfoIdCase
{
    const char* name;
    const char* company;
    int type;
    const char* processorId;
    const char* controllerId;
};

// The ids are a fixed hash of the shell kind and the two names, so these values hold on every
// machine and every export; without a name they are the shell's own.
TEST (PluginIdentityTest, ModuleInfoClassIdsFollowTheNames)
{
    // The fourth name is split into two literals because a hex escape takes in every hex digit
    // that follows: "\xaf" directly before "code" would swallow the "c".
    const ModuleInfoIdCase cases[] = {
        { "Glass Harp", "Quenlark", instrumentPluginType, "ABCDEF019182FAEBD3335A5246A23FB0",
          "ABCDEF011234ABCDD3335A5246A23FB0" },
        { "Fixed Ids", "Acme", drumMachinePluginType, "ABCDEF019182FAEB4AA198FB4A193258",
          "ABCDEF011234ABCD4AA198FB4A193258" },
        { "My Effect", "Acme", effectPluginType, "ABCDEF019182FAEBD42668D303D3F51C",
          "ABCDEF011234ABCDD42668D303D3F51C" },
        { "\xc3\x9cn\xc3\xaf"
          "code \xf0\x9f\x8e\xb9",
          "Caf\xc3\xa9 \"Q\"", instrumentPluginType, "ABCDEF019182FAEB00F587D03D197C2F",
          "ABCDEF011234ABCD00F587D03D197C2F" },
        { "", "Acme", instrumentPluginType, "ABCDEF019182FAEB516C726B4B767278",
          "ABCDEF011234ABCD516C726B4B767278" },
        { "", "Acme", effectPluginType, "ABCDEF019182FAEB516C726B4B767266",
          "ABCDEF011234ABCD516C726B4B767266" },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        const auto info =
            juce::JSON::parse (writeModuleInfoJson (name, juce::String::fromUTF8 (c.company), c.type));
        // getArray gives null when the text did not parse or the member is no array, so both
        // assertions must pass before the entries are indexed. Processor comes first, controller
        // second.
        const auto* classes = info["Classes"].getArray();
        ASSERT_NE (classes, nullptr) << name;
        ASSERT_EQ (classes->size(), 2) << name;
        EXPECT_EQ ((*classes)[0]["CID"].toString(), c.processorId) << name;
        EXPECT_EQ ((*classes)[1]["CID"].toString(), c.controllerId) << name;
        EXPECT_EQ ((*classes)[1]["Sub Categories"][0].toString(),
                   c.type == effectPluginType ? "Fx" : "Instrument")
            << name;
    }
}

// Names that differ anywhere, or only in where one ends, give other ids; the maker counts too.
TEST (PluginIdentityTest, DifferentNamesGiveDifferentClassIds)
{
    const auto idOf = [] (const char* name, const char* company, int type)
    { return juce::JSON::parse (writeModuleInfoJson (name, company, type))["Classes"][0]["CID"].toString(); };

    // "AcmeHarp" with no company and "Harp" by "Acme" would look alike if the names were simply
    // joined. "harp" shows that case counts too.
    const juce::StringArray ids{ idOf ("Harp", "Acme", 0),  idOf ("Harp2", "Acme", 0),
                                 idOf ("Harp", "Acme2", 0), idOf ("AcmeHarp", "", 0),
                                 idOf ("Harp", "Acme", 1),  idOf ("harp", "Acme", 0) };
    for (int i = 0; i < ids.size(); ++i)
        for (int j = i + 1; j < ids.size(); ++j)
            EXPECT_NE (ids[i], ids[j]) << i << " " << j;

    // Types 0 and 2 both load Kavrino.vst3, so the hash takes the shell kind rather than the type
    // number.
    EXPECT_EQ (idOf ("Harp", "Acme", 0), idOf ("Harp", "Acme", 2)) << "types on the same shell share ids";
}
} // namespace
