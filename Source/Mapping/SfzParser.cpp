/*
 * Turns SFZ text into one flat opcode map per region and offers readers for the values in those
 * maps. The text is walked line by line; headers switch the map that receives the following
 * opcodes, and a region is stored when the next known header or the end of the text closes it.
 * Values stay text until a caller asks for a number, a note or a file, and each reader has a
 * defined result for malformed input. Stored names are lower case, so lookups must use lower-case
 * names.
 */
#include "Mapping/SfzParser.h"

#include "Mapping/SampleImport.h"

#include <Parameters/SafeReaders.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

namespace
{
// The character tests take unsigned char and know ASCII only, so the result does not depend on the
// locale and bytes of multi-byte UTF-8 characters are never part of a name.
bool sfzIsNameStart (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool sfzIsNameChar (unsigned char c) noexcept { return sfzIsNameStart (c) || (c >= '0' && c <= '9'); }

bool sfzIsBlank (unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sfzIsDigit (char c) noexcept { return c >= '0' && c <= '9'; }

std::string sfzLowerAscii (std::string_view text)
{
    std::string lower (text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return lower;
}

std::string_view sfzTrimAscii (std::string_view text) noexcept
{
    while (! text.empty() && sfzIsBlank ((unsigned char) text.front()))
        text.remove_prefix (1);
    while (! text.empty() && sfzIsBlank ((unsigned char) text.back()))
        text.remove_suffix (1);
    return text;
}

/** One "name =" found in opcode text: the name's span and where its value starts. */
struct SfzOpcodeMatch
{
    // Offsets into the searched text, with nameEnd one past the name. For "lokey =36" they are 0,
    // 5 and 7.
    size_t nameStart = 0, nameEnd = 0, valueStart = 0;
};

// The same matches as searching for ([A-Za-z_][A-Za-z0-9_]*)\s*= from left to right, in one pass:
// a name that is not followed by "=" fails for every start inside it too, so the search goes on
// after it. std::regex recurses per character and overflows the stack on a long name.
bool sfzFindOpcode (std::string_view text, size_t from, SfzOpcodeMatch& match) noexcept
{
    const auto size = text.size();
    auto i = from;

    while (i < size)
    {
        if (! sfzIsNameStart ((unsigned char) text[i]))
        {
            ++i;
            continue;
        }

        auto nameEnd = i + 1;
        while (nameEnd < size && sfzIsNameChar ((unsigned char) text[nameEnd]))
            ++nameEnd;

        auto equals = nameEnd;
        while (equals < size && sfzIsBlank ((unsigned char) text[equals]))
            ++equals;

        if (equals < size && text[equals] == '=')
        {
            match = { i, nameEnd, equals + 1 };
            return true;
        }

        // The match is written only on success, so a failed search leaves the caller's value as it
        // was.
        i = nameEnd;
    }

    return false;
}

juce::String sfzOpcodeValue (std::string_view bytes)
{
    auto value = juce::String::fromUTF8 (bytes.data(), (int) bytes.size()).trim();

    // Quotes go only as a matching pair. The length test keeps a lone quote character from
    // counting as both the opening and the closing one.
    if (value.length() > 1 && ((value.startsWithChar ('"') && value.endsWithChar ('"')) ||
                               (value.startsWithChar ('\'') && value.endsWithChar ('\''))))
        value = value.substring (1, value.length() - 1).trim();

    return value;
}

// Regions are copies of what they inherit, so a hostile file of many opcodes and many regions
// would grow with their product; past this much the remaining regions are dropped.
constexpr size_t sfzRegionBudgetBytes = (size_t) 256 * 1024 * 1024;

// An estimate, not an exact size: the bytes of name and value plus a flat 64 per opcode, so
// sample=a.wav costs 6 + 5 + 64 = 75.
size_t sfzMapCost (const SfzOpcodeMap& opcodes)
{
    size_t cost = 0;
    for (const auto& [name, value] : opcodes)
        cost += name.size() + value.getNumBytesAsUTF8() + 64;
    return cost;
}

/** The walk over the text: where the opcodes read next go, and the maps they inherit from. */
struct SfzParserState
{
    SfzData result;
    SfzOpcodeMap global, group, region;
    // Points at a map inside this same object, so the state must not be copied or moved while
    // parsing. It starts at global, which makes opcodes before the first header count as global
    // ones.
    SfzOpcodeMap* target = &global;
    bool inRegion = false;
    size_t regionBytes = 0;
    // Stays set once the budget is exceeded, so later regions are dropped even if they are small
    // enough to fit.
    bool regionsFull = false;

    // Closes the open region: it is stored only if it has a sample opcode, its own or an inherited
    // one. Calling this with no region open stores nothing, so each header can call it first.
    void flushRegion()
    {
        if (inRegion && ! regionsFull && region.find ("sample") != region.end())
        {
            const auto cost = sfzMapCost (region);
            if (regionBytes + cost > sfzRegionBudgetBytes)
                regionsFull = true;
            else
            {
                regionBytes += cost;
                result.regions.push_back (std::move (region));
            }
        }

        // The map may just have been moved from; clearing it gives it a known empty state before
        // it is used again.
        region.clear();
        inRegion = false;
    }

    void header (const std::string& name)
    {
        if (name == "control")
        {
            flushRegion();
            target = &result.control;
        }
        else if (name == "global")
        {
            flushRegion();
            global.clear();
            // A new global section also ends the old group; otherwise the next region would still
            // inherit that group's opcodes.
            group.clear();
            target = &global;
        }
        else if (name == "group")
        {
            flushRegion();
            // The group starts as a copy of global, so a region needs to copy only the group to
            // inherit both. With volume=-6 in global and volume=-3 in the group, the region begins
            // with -3, which its own volume would replace.
            group = global;
            target = &group;
        }
        else if (name == "region")
        {
            flushRegion();
            // Once the budget is spent the region will not be stored, so the copy of the inherited
            // opcodes is saved.
            if (! regionsFull)
                region = group.empty() ? global : group;
            inRegion = true;
            target = &region;
        }
    }

    // The target outlives the line, so opcodes may follow their header on later lines. Several
    // headers can share a line: in "<group> lovel=1 <region> key=36" the text before each "<" goes
    // to the map chosen by the header before it.
    void line (std::string_view text)
    {
        // The comment is cut off first, so a header or opcode inside it is not read.
        if (const auto comment = text.find ("//"); comment != std::string_view::npos)
            text = text.substr (0, comment);

        size_t i = 0;
        for (;;)
        {
            const auto open = text.find ('<', i);
            if (open == std::string_view::npos)
            {
                parseSfzOpcodes (text.substr (i), *target);
                return;
            }

            parseSfzOpcodes (text.substr (i, open - i), *target);

            const auto close = text.find ('>', open + 1);
            // Without a closing ">" the header has no name, and the rest of the line is ignored.
            if (close == std::string_view::npos)
                return;

            header (sfzLowerAscii (sfzTrimAscii (text.substr (open + 1, close - open - 1))));
            i = close + 1;
        }
    }
};
} // namespace

SfzData parseSfzText (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    // Outside bytes: only a regular file's valid UTF-8 text reaches the parser.
    const auto text = SafeReaders::readTextFile (file);
    return text.has_value() ? parseSfzString (*text) : SfzData();
}

SfzData parseSfzString (const juce::String& text)
{
    // #include and #define lines are not expanded; they hold no opcodes and are passed over.
    const auto utf8 = text.toStdString();
    const std::string_view all (utf8);
    SfzParserState state;

    size_t lineStart = 0;
    // A "\r\n" pair yields an additional empty line, which adds nothing. With no line break left,
    // lineEnd is the size of the text and the next lineStart lies past it, which ends the loop.
    while (lineStart <= all.size())
    {
        auto lineEnd = all.find_first_of ("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = all.size();

        state.line (all.substr (lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
    }

    // No header follows the last region, so it would be lost without this call.
    state.flushRegion();
    return std::move (state.result);
}

void parseSfzOpcodes (std::string_view text, SfzOpcodeMap& target)
{
    SfzOpcodeMatch current;
    if (! sfzFindOpcode (text, 0, current))
        return;

    for (;;)
    {
        SfzOpcodeMatch next;
        const bool hasNext = sfzFindOpcode (text, current.valueStart, next);
        // A value runs up to the next name that has an "=", which lets it contain spaces:
        // "sample=My Kick.wav key=36" gives sample "My Kick.wav" and key "36".
        const auto valueEnd = hasNext ? next.nameStart : text.size();

        target[sfzLowerAscii (text.substr (current.nameStart, current.nameEnd - current.nameStart))] =
            sfzOpcodeValue (text.substr (current.valueStart, valueEnd - current.valueStart));

        if (! hasNext)
            return;
        current = next;
    }
}

bool isSfzIntegerText (const juce::String& value)
{
    const auto trimmed = value.trim();
    // Checks the characters, not their order: "12-3" passes, and sfzIntegerValue then reads it as
    // 12.
    return trimmed.isNotEmpty() && trimmed.containsOnly ("+-0123456789");
}

int sfzIntegerValue (const juce::String& value)
{
    const auto text = value.trim().toStdString();
    size_t i = 0;
    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    long long magnitude = 0;
    // Capping at INT_MAX + 1 in each step keeps long digit runs from overflowing and still lets
    // -2147483648 be reached; the positive side is limited to INT_MAX below.
    for (; i < text.size() && sfzIsDigit (text[i]); ++i)
        magnitude = std::min (magnitude * 10 + (text[i] - '0'), (long long) INT_MAX + 1);

    const auto signedValue = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, signedValue);
}

double sfzFloatValue (const juce::String& value)
{
    // Read by hand: JUCE's reader overflows on an exponent of many digits.
    const auto text = value.trim().toStdString();
    const auto size = text.size();
    size_t i = 0;
    bool negative = false;

    if (i < size && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    std::string digits;
    long long exponent = 0;
    bool anyDigit = false, point = false;

    // Gathers up to 20 significant digits as a whole number and tracks the decimal point in the
    // exponent. "0.05" becomes digits "5" with exponent -2: the leading zeros are not stored, but
    // each one after the point lowers the exponent.
    for (; i < size; ++i)
    {
        const auto c = text[i];
        if (sfzIsDigit (c))
        {
            anyDigit = true;
            if (digits.empty() && c == '0')
            {
                if (point)
                    --exponent;
            }
            else if (digits.size() < 20)
            {
                digits += c;
                if (point)
                    --exponent;
            }
            else if (! point)
            {
                // A digit that is no longer stored still counts for the size: a whole number of 21
                // digits keeps 20 and gets exponent 1.
                ++exponent;
            }
        }
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }

    // Covers text without a number as well as plain zeros, and ensures that digits is not empty
    // below.
    if (! anyDigit || digits.empty())
        return 0.0;

    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';

        long long written = 0;
        // The cap keeps an exponent of any length from overflowing; a value that large is settled
        // by the magnitude test below.
        for (; j < size && sfzIsDigit (text[j]); ++j)
            written = std::min (written * 10 + (text[j] - '0'), 1000000LL);

        exponent += negativeExponent ? -written : written;
    }

    constexpr auto infinity = std::numeric_limits<double>::infinity();
    // The power of ten of the first digit: "125" with exponent -1 is 12.5, so 3 - 1 - 1 = 1.
    const auto magnitude = (long long) digits.size() - 1 + exponent;
    double result = 0.0;

    if (magnitude > 400)
        result = infinity;
    else if (magnitude >= -400)
    {
        const auto normalised = digits + "e" + std::to_string (exponent);
        const auto parsed =
            std::from_chars (normalised.data(), normalised.data() + normalised.size(), result);
        // On a range error from_chars leaves the result unchanged, so the sign of the magnitude
        // decides: 1e309 becomes infinity and 1e-330 becomes 0.
        if (parsed.ec == std::errc::result_out_of_range)
            result = magnitude > 0 ? infinity : 0.0;
    }

    return negative ? -result : result;
}

int parseSfzNoteOrNumber (const juce::String& value, int defaultNote)
{
    const auto text = value.trim();
    if (text.isEmpty())
        return defaultNote;

    // Numbers are read first and clamped, so "200" gives 127 and "-1" gives 0. Other text goes to
    // the note reader, whose negative result selects the default.
    if (isSfzIntegerText (text))
        return juce::jlimit (0, 127, sfzIntegerValue (text));

    const int note = noteNameToNumber (text.toStdString());
    return note >= 0 ? note : defaultNote;
}

namespace
{
// Libraries made on systems that ignore case name their files in any case.
juce::File sfzFindIgnoringCase (const juce::File& folder, const juce::String& relativePath)
{
    if (relativePath.startsWithChar ('~'))
        return {};

    // The path is walked one step at a time: an exact name is preferred, and the folder is listed
    // only when there is none. The first entry that matches apart from case is taken for the
    // remaining steps.
    auto current = relativePath.startsWithChar ('/') ? juce::File ("/") : folder;

    for (const auto& step : juce::StringArray::fromTokens (relativePath, "/", ""))
    {
        if (step.isEmpty() || step == ".")
            continue;

        if (step == "..")
        {
            current = current.getParentDirectory();
            continue;
        }

        // Trimming the slash makes a child of the root "/name" and not "//name".
        const juce::File child (current.getFullPathName().trimCharactersAtEnd ("/") + "/" + step);
        if (child.exists())
        {
            current = child;
            continue;
        }

        if (! current.isDirectory())
            return {};

        bool found = false;
        for (const auto& entry :
             SafeReaders::findChildFiles (current, juce::File::findFilesAndDirectories, false))
        {
            if (entry.getFileName().equalsIgnoreCase (step))
            {
                current = entry;
                found = true;
                break;
            }
        }

        if (! found)
            return {};
    }

    return current;
}
} // namespace

juce::File resolveSfzSamplePath (const juce::File& sfzFile, const juce::String& defaultPath,
                                 const juce::String& sampleValue)
{
    const auto value = sampleValue.trim().replaceCharacter ('\\', '/');
    if (value.isEmpty())
        return {};

    // A drive path is complete in itself, so this test comes before default_path is put in front.
    if (value.length() > 1 && value[1] == ':')
    {
#if JUCE_WINDOWS
        return juce::File (value);
#else
        // A drive path means nothing here, and JUCE would read it against the working folder.
        return {};
#endif
    }

    auto prefix = defaultPath.trim().replaceCharacter ('\\', '/');
    if (prefix.isNotEmpty() && ! prefix.endsWithChar ('/'))
        prefix << "/";

    const auto relativePath = prefix + value;
    const auto folder = sfzFile.getParentDirectory();
    const auto exact = folder.getChildFile (relativePath);

    if (exact.exists())
        return exact;

    const auto found = sfzFindIgnoringCase (folder, relativePath);
    // When neither search finds anything, the exact path is returned although it does not exist,
    // so the caller still has the expected name and must check for existence.
    return found != juce::File() ? found : exact;
}

juce::String findFirstOpcode (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names)
{
    for (const auto name : names)
        if (const auto it = opcodes.find (name); it != opcodes.end())
            return it->second;

    return {};
}

int sfzIntegerOpcodeOr (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names,
                        int fallback)
{
    // The first name present decides alone: with lokey=c4 and key=36, asking for lokey and then
    // key gives the fallback, not 36.
    const auto text = findFirstOpcode (opcodes, names);
    return isSfzIntegerText (text) ? sfzIntegerValue (text) : fallback;
}

// Tells a present opcode with an empty value from a missing one, which findFirstOpcode cannot, as
// it returns empty text for both.
bool hasAnyOpcode (const SfzOpcodeMap& opcodes, std::initializer_list<std::string_view> names)
{
    return std::any_of (names.begin(), names.end(),
                        [&opcodes] (std::string_view name) { return opcodes.find (name) != opcodes.end(); });
}
