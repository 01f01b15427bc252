/*
 * Reads text, XML, JSON, value trees and host chunks, refusing input that JUCE's own parsers would
 * mishandle, and lists, copies and deletes folders. Files pass through readTextFile and its size
 * limit; text is checked as UTF-8, walked by a shape check and only then given to JUCE. Value
 * trees get a byte-level check instead. Overlong exponents are found by the shape check in JSON,
 * but only after parsing in XML and value trees. Failure comes back as nullptr, nullopt or an
 * invalid tree, and the XML and JSON readers can also give the reason as text.
 */
#include "Parameters/SafeReaders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif
#if JUCE_LINUX
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#endif

namespace
{
//==============================================================================
// Well-formed UTF-8 without NUL bytes. Overlong forms (C0 80 decodes to a NUL that JUCE's
// loops take for the end) and code points above U+10FFFF are refused. Surrogate code points
// pass: JUCE writes them itself for "\ud83d"-style JSON escapes, and walks them safely.
bool isCleanUtf8Text (const juce::uint8* bytes, size_t numBytes) noexcept
{
    // At the top of the loop i is always on the first byte of a character; a turn either consumes
    // that whole character or refuses the text.
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        // Bounds for the second byte, narrowed for three lead bytes. E0 80 80 would be an overlong
        // NUL, so E0 needs at least A0 there; F4 8F BF BF is U+10FFFF, the last code point, so F4
        // allows no more than 8F.
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;

        // The lead needs extra more bytes after it. With E2 82 at the very end, two bytes are left
        // and extra is 2, so the cut-off character is refused before anything past the end is
        // read.
        if (numBytes - i <= extra)
            return false;

        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        // Only the second byte has special bounds; the later ones just need the continuation
        // pattern 10xxxxxx, which the mask 0xC0 isolates.
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}

//==============================================================================
// Walks the text along the exact path juce::XmlDocument takes, with the same character
// primitives, but without recursion and refusing whatever JUCE would mishandle or flag:
// nesting deeper than maxNestingDepth, an entity that steps past the end of the text
// ("&#x" at the end), entities JUCE would expand from a DTD or re-parse as markup, and any
// error JUCE reports. What passes here, JUCE parses the same way without an error.
class XmlShapeCheck
{
public:
    // Holds a pointer and no copy, so the text must outlive the check. The character steps below
    // rely on the caller having run isCleanUtf8Text first.
    explicit XmlShapeCheck (juce::CharPointer_UTF8 text)
        : input (text)
    {
    }

    // Empty when the text may be handed to XmlDocument.
    juce::String run()
    {
        if (input.isEmpty())
            return "not enough input";

        // XmlDocument::parseHeader
        skipWhiteSpace();

        if (input.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            // indexOf counts characters, not bytes, and += steps over characters too, so the two
            // agree even when multi-byte text lies before the match. Comments and CDATA sections
            // are skipped with the same pairing.
            const auto headerEnd = input.indexOf (juce::CharPointer_ASCII ("?>"));

            if (headerEnd < 0)
                return "malformed header";

            input += headerEnd + 2;
            skipWhiteSpace();
        }

        // XmlDocument::parseDTD
        if (input.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            input += 9;

            // open starts at 1 for the '<' of the DOCTYPE itself. For <!DOCTYPE a [<!ELEMENT b
            // ANY>]> it goes 1, 2, 1, 0, so the '>' of an inner declaration does not end the DTD.
            for (int open = 1; open > 0;)
            {
                const auto c = readNextChar();

                if (outOfData)
                    return "malformed DTD";

                if (c == '<')
                    ++open;
                else if (c == '>')
                    --open;
            }
        }

        skipWhiteSpace();

        if (outOfData || *input != '<')
            return "no root element";

        // A processing instruction inside an element makes XmlDocument loop forever.
        if (std::strstr (input.getAddress(), "<?") != nullptr)
            return "processing instruction after the root element has opened";

        return readElements();
    }

private:
    juce::CharPointer_UTF8 input;
    // Once set it stays set, so a caller may run several steps and test it afterwards.
    bool outOfData = false;

    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        // Characters below 160 are looked up in the table: c >> 5 picks one of its five words and
        // c & 31 the bit in it. For 'A', which is 65, that is word 2, bit 1. The limit of 160
        // keeps the index at 4 or less.
        if ((int) c < 160)
            return (int) c >= 0 && (legalChars[c >> 5] & (1u << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Gives back its argument unchanged when no identifier character stands there, which is how
    // readStartTag notices a missing name.
    juce::CharPointer_UTF8 endOfToken (juce::CharPointer_UTF8 p) const noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            // getAndAdvance has moved past the terminator too, so the step back keeps input on the
            // NUL and later reads stay inside the text.
            outOfData = true;
            --input;
        }

        return c;
    }

    // Stops at the first character that is neither blank nor part of a comment or processing
    // instruction. It loops because several of these may follow one another with blanks between
    // them.
    void skipWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input == '<')
            {
                // The tests run left to right and stop at the first mismatch. A NUL is such a
                // mismatch, so a text ending in "<!" is not read beyond its terminator.
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    // In <!--ab--> the step of 4 lands on 'a', indexOf gives 2, and 2 + 3 more
                    // characters lead just behind the comment.
                    input += 4;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (close < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += close + 3;
                    continue;
                }

                if (input[1] == '?')
                {
                    // This branch only ever skips instructions in front of the root element,
                    // because run() refuses the text when "<?" occurs anywhere from the root's '<'
                    // onwards.
                    input += 2;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("?>"));

                    if (close < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += close + 2;
                    continue;
                }
            }

            return;
        }
    }

    // XmlDocument::readEntity, at the '&'. Only the entities JUCE's writer produces pass.
    juce::String readEntity()
    {
        // Steps over the '&'. An empty result means the entity is acceptable and input stands just
        // behind its ';'.
        ++input;

        // The names include the ';' so that "&ampere;" does not pass as "&amp;". Case is ignored,
        // so "&AMP;" is accepted as well.
        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return {};
            }
        }

        if (*input != '#')
            return "unknown entity";

        ++input;
        juce::int64 code = 0;
        int numDigits = 0;

        if (*input == 'x' || *input == 'X')
        {
            ++input;

            // The end of the text ends this loop too, since a NUL is not a hex digit. At most
            // eight digits keep code within 32 bits until its range is tested.
            while (input[0] != ';')
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue (input[0]);

                if (digit < 0 || ++numDigits > 8)
                    return "illegal escape sequence";

                code = (code << 4) | digit;
                ++input;
            }
        }
        else
        {
            while (input[0] != ';')
            {
                const auto c = input[0];

                // Twelve decimal digits stay below 10^12, so code cannot overflow its int64 before
                // the range test.
                if (c < '0' || c > '9' || ++numDigits > 12)
                    return "illegal escape sequence";

                code = code * 10 + (c - '0');
                ++input;
            }
        }

        // "&#;" has no digits, "&#0;" would place a NUL in the text, and "&#x110000;" is one past
        // the last code point; each of them ends here.
        if (numDigits == 0 || code <= 0 || code > 0x10ffff)
            return "illegal escape sequence";

        ++input;
        return {};
    }

    // XmlDocument::readQuotedString, at the opening quote.
    juce::String readQuotedString()
    {
        // The value ends only at the same kind of quote that opened it, so an apostrophe may stand
        // inside a value in double quotes.
        const auto quote = readNextChar();

        for (;;)
        {
            const auto c = readNextChar();

            if (outOfData)
                return "unmatched quotes";

            if (c == quote)
                return {};

            // Puts the character back, because readEntity expects to start on the '&' and the
            // inner loop wants to see the first plain character itself.
            --input;

            if (c == '&')
            {
                auto error = readEntity();

                if (error.isNotEmpty())
                    return error;

                continue;
            }

            // Runs over plain characters. An '&' breaks out with input still on it, so the outer
            // loop reads it again and passes it to readEntity.
            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return {};
                }

                if (character == '&')
                    break;

                if (character == 0)
                    return "unmatched quotes";

                ++input;
            }
        }
    }

    // XmlDocument::readNextElement up to the end of the start tag, at its '<'.
    juce::String readStartTag (bool& opened)
    {
        // opened turns true only when the tag ends in '>'. For "/>", and for every error, it stays
        // false, so the caller knows that no close tag is awaited.
        opened = false;
        ++input;
        auto end = endOfToken (input);

        // Blanks between '<' and the name are tolerated: they are skipped once and the name is
        // looked for again.
        if (end == input)
        {
            skipWhiteSpace();
            end = endOfToken (input);

            if (end == input)
                return "tag name missing";
        }

        input = end;

        // Each turn either ends the tag or takes one attribute with its quoted value. For <a
        // b="1"/> the first turn reads b="1" and the second meets "/>".
        for (;;)
        {
            skipWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return {};
            }

            if (c == '>')
            {
                ++input;
                opened = true;
                return {};
            }

            if (! isIdentifierChar (c))
                return "illegal character in a tag";

            input = endOfToken (input);
            skipWhiteSpace();

            if (readNextChar() != '=')
                return "expected '=' after an attribute";

            skipWhiteSpace();

            if (*input != '"' && *input != '\'')
                return "attribute value without quotes";

            auto error = readQuotedString();

            if (error.isNotEmpty())
                return error;
        }
    }

    // XmlDocument::readChildElements' character block, from where its whitespace began.
    juce::String readTextBlock()
    {
        // Comments and entities do not end a block of text. Only a '<' that starts something else
        // does, and it is left in place for readElements to judge.
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (close < 0)
                        return "unterminated comment";

                    input += close + 3;
                    continue;
                }

                return {};
            }

            if (c == 0)
                return "unmatched tags";

            if (c == '&')
            {
                auto error = readEntity();

                if (error.isNotEmpty())
                    return error;

                continue;
            }

            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }

    // The root element and everything inside it, with an explicit depth instead of recursion.
    juce::String readElements()
    {
        // Follows the document by counting open elements. In <a><b/>x</a> the root gives depth 1,
        // <b/> leaves it at 1, x is read as text and </a> brings it to 0, which ends the walk. A
        // self-closing root never enters the loop.
        bool opened = false;
        auto error = readStartTag (opened);

        if (error.isNotEmpty())
            return error;

        int depth = opened ? 1 : 0;

        while (depth > 0)
        {
            // depth counts the elements open at this moment, the root included, so maxNestingDepth
            // open elements pass and one more is refused.
            if (depth > SafeReaders::maxNestingDepth)
                return "elements nest too deeply";

            // Kept because a text block includes its leading blanks: if characters follow rather
            // than a tag, the walk returns here and reads them from the start.
            const auto beforeWhiteSpace = input;
            skipWhiteSpace();

            if (outOfData)
                return "unmatched tags";

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    // Only the closing '>' matters here; the name in the tag has no influence on
                    // the depth.
                    const auto close = input.indexOf ((juce::juce_wchar) '>');

                    if (close < 0)
                        return "unterminated close tag";

                    input += close + 1;
                    --depth;
                }
                else if (c1 == '!' && (input + 2).compareUpTo (juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    // The nine characters are "<!" and the seven just compared. The content is
                    // skipped unread up to "]]>", so a '<' or '&' in it opens nothing.
                    input += 9;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));

                    if (close < 0)
                        return "unterminated CDATA section";

                    input += close + 3;
                }
                else
                {
                    error = readStartTag (opened);

                    if (error.isNotEmpty())
                        return error;

                    if (opened)
                        ++depth;
                }
            }
            else
            {
                input = beforeWhiteSpace;
                error = readTextBlock();

                if (error.isNotEmpty())
                    return error;

                // Every turn has to move input or change the depth; a text block that consumed
                // nothing would repeat this turn forever.
                if (input == beforeWhiteSpace)
                    return "text makes no progress";
            }
        }

        return {};
    }
};

// Callers that do not want the reason pass nullptr. An empty text clears a message left from an
// earlier call.
void setSafeReaderError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

//==============================================================================
// Refuses a JSON text that would make JUCE's parser overflow an integer or recurse too deeply.
// Outside string literals: the digits JUCE accumulates into an int64 before a '.' or 'e' must
// fit one, an exponent must fit an int, a '-' must lead to a digit (JUCE takes whatever
// follows it as the first digit), and brackets must not nest deeper than maxNestingDepth.
class JsonShapeCheck
{
public:
    explicit JsonShapeCheck (juce::CharPointer_UTF8 text)
        : p (text)
    {
    }

    juce::String run()
    {
        int depth = 0;
        // The last two characters outside strings tell which part of a number the next digits are.
        // In 1e-5 the 5 is met with previous '-' and beforePrevious 'e', so it is checked as an
        // exponent.
        juce::juce_wchar previous = 0, beforePrevious = 0;

        for (;;)
        {
            const auto c = *p;

            if (c == 0)
                return {};

            if (c == '"' || c == '\'')
            {
                skipStringLiteral (c);
                // What stood before a string must not influence how digits behind it are
                // classified.
                previous = beforePrevious = 0;
                continue;
            }

            if (c == '{' || c == '[')
            {
                if (++depth > SafeReaders::maxNestingDepth)
                    return "arrays and objects nest too deeply";
            }
            else if (c == '}' || c == ']')
            {
                // The floor of 0 matters: if stray closing brackets could push depth below it,
                // that many more opening brackets would get past the limit afterwards. The
                // mismatch itself is left for JSON::parse to judge.
                depth = juce::jmax (0, depth - 1);
            }
            else if (c == '-')
            {
                // Blanks between the '-' and its digit are allowed here, so "- 5" passes while
                // "-x" and a '-' at the end of the text do not.
                if (! (p + 1).findEndOfWhitespace().isDigit())
                    return "a '-' without a number";
            }
            else if (c >= '0' && c <= '9')
            {
                const bool isExponent = previous == 'e' || previous == 'E' ||
                                        ((previous == '+' || previous == '-') &&
                                         (beforePrevious == 'e' || beforePrevious == 'E'));

                // Digits after a point may be of any number; only those of the integer part and of
                // the exponent are limited.
                if (previous == '.')
                    skipDigits();
                else if (! (isExponent ? exponentDigitsFit() : integerDigitsFit()))
                    return "a number with more digits than JSON::parse can hold";

                // The whole run of digits has been consumed, and a single '0' stands for it. A
                // following 'e' then becomes previous in the usual way, while beforePrevious is
                // cleared so that nothing before the number counts.
                previous = '0';
                beforePrevious = 0;
                continue;
            }

            beforePrevious = previous;
            previous = c;
            ++p;
        }
    }

private:
    juce::CharPointer_UTF8 p;

    // As JSONParser::parseString reads it: a backslash takes the next character with it.
    void skipStringLiteral (juce::juce_wchar quote)
    {
        ++p;

        for (;;)
        {
            const auto c = *p;

            // An unterminated string leaves p on the NUL, so run() ends without a refusal and the
            // parser gets to report it.
            if (c == 0)
                return;

            ++p;

            if (c == quote)
                return;

            // In "a\"b" the escaped quote is stepped over here and does not end the string. The
            // isEmpty test keeps a backslash at the very end from carrying p past the terminator.
            if (c == '\\' && ! p.isEmpty())
                ++p;
        }
    }

    void skipDigits()
    {
        while (p.isDigit())
            ++p;
    }

    // Leading zeros add nothing to what JUCE accumulates, so only the digits after them count.
    int countSignificantDigits (const char*& start)
    {
        while (*p == '0')
            ++p;

        start = p.getAddress();
        skipDigits();
        // Digits take one byte each, so the distance between the addresses is their number. For
        // 007 it is 1, and for 0 it is 0.
        return (int) (p.getAddress() - start);
    }

    // JSONParser::parseNumber gathers these digits into an int64 before it looks for '.' or 'e'.
    bool integerDigitsFit()
    {
        const char* start = nullptr;
        const auto numDigits = countSignificantDigits (start);
        // With the same number of digits, text order is numeric order. So 9223372036854775807, the
        // largest int64, still passes and 9223372036854775808 does not; shorter numbers always
        // fit.
        return numDigits < 19 || (numDigits == 19 && std::strncmp (start, "9223372036854775807", 19) <= 0);
    }

    // CharacterFunctions::readDoubleValue gathers an exponent into an int.
    bool exponentDigitsFit()
    {
        const char* start = nullptr;
        // Nine digits reach at most 999999999, which an int of 32 bits holds; ten digits may
        // exceed its 2147483647.
        return countSignificantDigits (start) <= 9;
    }
};

//==============================================================================
// Checks that bytes hold exactly one value tree as ValueTree::writeToStream writes it, with
// every count and length inside the bytes left and the nesting bounded.
class ValueTreeBytesCheck
{
public:
    // Works directly on the caller's bytes, which must stay valid during run(). end is one past
    // the last byte and is moved inwards for a while when an array is read.
    ValueTreeBytesCheck (const juce::uint8* data, size_t numBytes)
        : p (data)
        , end (data + numBytes)
    {
    }

    // The tree must use up all the bytes, so data with anything behind it is refused.
    bool run() { return readTree (1) && p == end; }

private:
    const juce::uint8* p;
    const juce::uint8* end;

    // Markers of juce_Variant.cpp's stream format.
    enum : juce::uint8
    {
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8,
        markerUndefined = 9
    };

    // Each step forward is tested against the bytes left before it is taken, so p never passes end
    // and this difference cannot wrap around.
    size_t bytesLeft() const noexcept { return (size_t) (end - p); }

    // InputStream::readCompressedInt, refusing what is negative or longer than what is left.
    bool readCount (size_t& count)
    {
        if (p == end)
            return false;

        // The low seven bits say how many bytes of the number follow, and the top bit marks it as
        // negative.
        const auto sizeByte = *p++;
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || numBytes > bytesLeft())
            return false;

        juce::uint32 value = 0;

        // The lowest byte comes first. The bytes 02 2C 01 announce two bytes and give 0x2C + 0x01
        // * 256, which is 300.
        for (size_t i = 0; i < numBytes; ++i)
            value |= (juce::uint32) p[i] << (8 * i);

        p += numBytes;

        if (value > (juce::uint32) INT_MAX || ((sizeByte & 0x80) != 0 && value != 0))
            return false;

        count = value;
        // Whatever is being counted, be it bytes, properties, children or array items, takes at
        // least one byte apiece. A count above the bytes left can therefore never be met and is
        // refused before any loop runs on it.
        return count <= bytesLeft();
    }

    // InputStream::readString: up to and including a NUL. Types and property names are never
    // empty: JUCE stops reading at an empty type and skips no value after an empty name.
    bool readName()
    {
        const auto* nul = static_cast<const juce::uint8*> (std::memchr (p, 0, bytesLeft()));

        if (nul == nullptr || nul == p || ! isCleanUtf8Text (p, (size_t) (nul - p)))
            return false;

        p = nul + 1;
        return true;
    }

    // A tree is its type name, a property count, a name and a value for each property, a child
    // count and then the children, each again a whole tree. The depth is tested first so that this
    // recursion stays bounded as well.
    bool readTree (int depth)
    {
        if (depth > SafeReaders::maxNestingDepth || ! readName())
            return false;

        size_t numProperties = 0;

        if (! readCount (numProperties))
            return false;

        for (size_t i = 0; i < numProperties; ++i)
            if (! readName() || ! readVar (depth))
                return false;

        size_t numChildren = 0;

        if (! readCount (numChildren))
            return false;

        for (size_t i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }

    bool readVar (int depth)
    {
        // The length covers the marker byte and the payload. An int of 42 is stored as 01 05 01 2A
        // 00 00 00: length 5, marker 1 and four bytes of payload.
        size_t numBytes = 0;

        if (! readCount (numBytes))
            return false;

        // A void value has no marker byte either, so the function has to return before it reads
        // one.
        if (numBytes == 0)
            return true; // void

        const auto marker = *p++;
        const auto payload = numBytes - 1;

        switch (marker)
        {
            case markerBoolTrue:
            case markerBoolFalse:
            case markerUndefined:
                return payload == 0;

            case markerInt:
                return skip (payload, 4);

            case markerInt64:
            case markerDouble:
                return skip (payload, 8);

            case markerBinary:
                // No further test is needed, because readCount has already made sure that
                // numBytes, and so the payload, lies within the bytes left.
                p += payload;
                return true;

            case markerString:
            {
                const auto* stringEnd = p + payload;

                // The payload must end in its own NUL and hold no earlier one. The test for 0
                // comes first, as stringEnd[-1] would otherwise be the marker byte.
                if (payload == 0 || stringEnd[-1] != 0 || ! isCleanUtf8Text (p, payload - 1))
                    return false;

                p = stringEnd;
                return true;
            }

            case markerArray:
            {
                // Arrays share one depth count with the trees around them. Items are read at depth
                // + 1, so an array standing at the limit itself is already refused.
                if (depth >= SafeReaders::maxNestingDepth)
                    return false;

                const auto* outerEnd = end;
                // Moving end to the array's own last byte makes every count and length inside it
                // obey the array's bounds and not just those of the whole data.
                end = p + payload;
                size_t numItems = 0;
                bool ok = readCount (numItems);

                for (size_t i = 0; ok && i < numItems; ++i)
                    ok = readVar (depth + 1);

                // The items must fill the declared payload exactly. end is put back on failure as
                // well, so the outer level keeps its bounds.
                ok = ok && p == end;
                end = outerEnd;
                return ok;
            }

            default:
                return false;
        }
    }

    bool skip (size_t payload, size_t expected)
    {
        // JUCE reads a fixed number of bytes for these markers, whatever length was declared, so
        // any other length would put its position and this one out of step.
        if (payload != expected)
            return false;

        p += payload;
        return true;
    }
};

//==============================================================================
#if JUCE_LINUX
// JUCE's DirectoryIterator::parseWildcards.
juce::StringArray splitWildcardPatterns (const juce::String& pattern)
{
    juce::StringArray patterns;
    // "*.wav; *.aif" becomes "*.wav" and "*.aif". A separator inside quotes does not split.
    patterns.addTokens (pattern, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    return patterns;
}

// The state of one search. The caller fills in the options, calls run() once and takes results; a
// second run would skip the folders already in visitedFolders.
struct ChildFileSearch
{
    int whatToLookFor = 0;
    bool recursive = false;
    juce::String wildcard;
    juce::StringArray patterns;
    bool useNativeMatch = false;
    bool firstOnly = false;
    std::set<std::pair<dev_t, ino_t>> visitedFolders;
    // Folders still to be listed. realFolders is used as a stack, while linkedFolders waits until
    // that stack is empty.
    std::vector<juce::String> realFolders, linkedFolders;
    juce::Array<juce::File> results;

    // As DirectoryIterator decides: one pattern without recursion goes to fnmatch, which
    // ignores case; otherwise each name is matched with String::matchesWildcard, which on
    // Linux does not.
    bool nameMatches (const char* rawName, const juce::String& name) const
    {
        // The whole wildcard is passed on here, not the split patterns. "*.WAV" therefore finds
        // a.wav in a plain search but not in a recursive one.
        if (useNativeMatch)
            return fnmatch (wildcard.toRawUTF8(), rawName, FNM_CASEFOLD) == 0;

        for (const auto& p : patterns)
            if (name.matchesWildcard (p, ! juce::File::areFileNamesCaseSensitive()))
                return true;

        return false;
    }

    void listFolder (const juce::String& folderPath)
    {
        struct stat folderInfo;

        // stat follows links, so a link to a folder is listed like the folder itself. A folder
        // that has vanished or cannot be opened adds nothing and does not stop the search.
        if (stat (folderPath.toRawUTF8(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode))
            return;

        // Each real folder once, however many links lead to it.
        if (! visitedFolders.insert ({ folderInfo.st_dev, folderInfo.st_ino }).second)
            return;

        auto* dir = opendir (folderPath.toRawUTF8());

        if (dir == nullptr)
            return;

        const auto parentPath = juce::File::addTrailingSeparator (folderPath);
        const bool ignoreHidden = (whatToLookFor & juce::File::ignoreHiddenFiles) != 0;

        while (auto* entry = readdir (dir))
        {
            const auto* rawName = entry->d_name;
            const auto nameLength = std::strlen (rawName);

            // Entries whose names are not well-formed UTF-8 are passed over before a String is
            // made of them, so they are neither listed nor entered.
            if (nameLength == 0 ||
                ! isCleanUtf8Text (reinterpret_cast<const juce::uint8*> (rawName), nameLength))
                continue;

            const auto name = juce::String::fromUTF8 (rawName, (int) nameLength);

            // "." and ".." lead back to this folder and its parent. Names made of nothing but dots
            // are skipped altogether.
            if (name.containsOnly ("."))
                continue;

            const auto fullPath = parentPath + name;
            struct stat info;
            // A link whose target is gone makes stat fail, so it counts as a file and not as a
            // folder.
            const bool isFolder = stat (fullPath.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
            const bool isHidden = rawName[0] == '.';

            // Queued whatever the wildcard says: a search for "*.wav" has to enter folders whose
            // own names do not match.
            if (isFolder && recursive && ! (ignoreHidden && isHidden))
            {
                struct stat linkInfo;
                // Only lstat looks at the link itself, since stat has already followed it to the
                // folder.
                const bool isLink =
                    lstat (fullPath.toRawUTF8(), &linkInfo) == 0 && S_ISLNK (linkInfo.st_mode);
                (isLink ? linkedFolders : realFolders).push_back (fullPath);
            }

            bool matches =
                (whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0;
            matches = matches && nameMatches (rawName, name);
            matches = matches && ! (ignoreHidden && isHidden);

            if (matches)
            {
                results.add (juce::File::createFileWithoutCheckingPath (fullPath));

                // Leaves the loop and does not return, so that closedir still runs.
                if (firstOnly)
                    break;
            }
        }

        closedir (dir);
    }

    // The real folder tree first, then linked folders in path order, so that which path a
    // folder reached by several is listed under does not depend on readdir's order.
    void run (const juce::String& rootPath)
    {
        realFolders.push_back (rootPath);

        for (;;)
        {
            while (! realFolders.empty())
            {
                const auto next = realFolders.back();
                realFolders.pop_back();
                listFolder (next);

                if (firstOnly && ! results.isEmpty())
                    return;
            }

            // Needed besides the test above because a linked folder is listed at the end of this
            // loop, and a match found there must stop the search too.
            if (firstOnly && ! results.isEmpty())
                return;

            if (linkedFolders.empty())
                return;

            // Sorted again on every turn, since the folder listed last may have added links. Only
            // one link is taken before the outer loop first exhausts the real folders found behind
            // it.
            std::sort (linkedFolders.begin(), linkedFolders.end());
            const auto next = linkedFolders.front();
            linkedFolders.erase (linkedFolders.begin());
            listFolder (next);
        }
    }
};
#endif
//==============================================================================
// JUCE's double reader gathers an exponent's digits into an int without a limit: past nine
// significant digits that overflows (undefined behaviour). Text that it would read as such a
// number (sign, digits with at most one '.', then the exponent) is refused.
bool startsWithOverlongExponent (const juce::String& value)
{
    // Only the beginning of the text counts: "1.5e1234567890 Hz" is caught just like the bare
    // number, while "e1234567890" has no digits before its 'e' and passes.
    auto t = value.getCharPointer().findEndOfWhitespace();

    if (*t == '-' || *t == '+')
        ++t;

    bool digits = false, point = false;
    for (;; ++t)
    {
        if (t.isDigit())
            digits = true;
        else if (*t == '.' && ! point)
            point = true;
        else
            break;
    }

    if (! digits || (*t != 'e' && *t != 'E'))
        return false;

    ++t;
    if (*t == '-' || *t == '+')
        ++t;

    // Leading zeros add nothing to the value: 1e0000000012 has two significant digits and is
    // accepted.
    while (*t == '0')
        ++t;

    int significant = 0;
    while (t.isDigit())
    {
        ++significant;
        ++t;
    }

    return significant > 9;
}

/** True when an attribute value or a text of the document is such a number. */
bool xmlHoldsOverlongExponent (const juce::XmlElement& root)
{
    // An explicit list takes the place of recursion. The order of the visits does not matter,
    // because one hit decides the answer. The pointers are valid as long as the caller's root
    // lives.
    std::vector<const juce::XmlElement*> pending{ &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        if (element->isTextElement())
        {
            // Text lies in child elements of its own, which carry no attributes, so nothing else
            // has to be looked at for them.
            if (startsWithOverlongExponent (element->getText()))
                return true;
            continue;
        }

        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (startsWithOverlongExponent (element->getAttributeValue (i)))
                return true;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
}

/** True when a string property anywhere in the tree is such a number. */
bool treeHoldsOverlongExponent (const juce::ValueTree& root)
{
    // A ValueTree is a reference to shared data, so filling this list copies no properties.
    std::vector<juce::ValueTree> pending{ root };

    while (! pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            // Only strings matter here; numbers were stored in binary form and are not read from
            // digits.
            const auto& value = tree.getProperty (tree.getPropertyName (i));
            if (value.isString() && startsWithOverlongExponent (value.toString()))
                return true;
        }

        for (const auto& child : tree)
            pending.push_back (child);
    }

    return false;
}
} // namespace

//==============================================================================
std::optional<juce::String> SafeReaders::textFromUTF8 (const void* data, size_t numBytes)
{
    // Tested before the pointer, so a null pointer with a length of 0 is an empty text and not a
    // failure.
    if (numBytes == 0)
        return juce::String();

    // JUCE takes the length as an int, so anything longer must be refused before the casts below.
    if (data == nullptr || numBytes > (size_t) INT_MAX)
        return std::nullopt;

    const auto* text = static_cast<const char*> (data);

    if (! isCleanUtf8Text (static_cast<const juce::uint8*> (data), numBytes) ||
        ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) numBytes);
}

std::optional<juce::String> SafeReaders::readTextFile (const juce::File& file)
{
    // The size is tested before the file is opened, which spares reading a file already known to
    // be too large.
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return std::nullopt;

#if JUCE_LINUX
    // Opening a FIFO would wait for a writer, and a device can stream without end.
    struct stat info;

    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;
#endif

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    // The file may have grown since its size was read.
    juce::MemoryBlock block;
    // One byte more than the limit is asked for: a block larger than maxFileBytes then shows that
    // the file has outgrown it, without the rest being read.
    in.readIntoMemoryBlock (block, (juce::pointer_sized_int) maxFileBytes + 1);

    if ((juce::int64) block.getSize() > maxFileBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (block.getData());
    auto size = block.getSize();

    // The size test comes first because the mark is three bytes long. A file holding only the mark
    // yields an empty text.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return textFromUTF8 (bytes, size);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SafeReaders::parseXml (const void* data, size_t numBytes,
                                                         juce::String* error)
{
    const auto text = textFromUTF8 (data, numBytes);

    if (! text.has_value())
    {
        setSafeReaderError (error, "the text is not valid UTF-8 or holds a NUL byte");
        return nullptr;
    }

    return parseXml (*text, error);
}

std::unique_ptr<juce::XmlElement> SafeReaders::parseXml (const juce::String& text, juce::String* error)
{
    // A String made elsewhere may hold anything up to its terminator.
    const auto* raw = text.toRawUTF8();

    // This must come before the shape check, whose walk takes well-formed characters for granted.
    if (! isCleanUtf8Text (reinterpret_cast<const juce::uint8*> (raw), std::strlen (raw)))
    {
        setSafeReaderError (error, "the text is not valid UTF-8");
        return nullptr;
    }

    const auto refusal = XmlShapeCheck (juce::CharPointer_UTF8 (raw)).run();

    if (refusal.isNotEmpty())
    {
        setSafeReaderError (error, refusal);
        return nullptr;
    }

    // Parses the very String whose characters were just walked, so the findings of the shape check
    // apply to it.
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
    {
        setSafeReaderError (error, document.getLastParseError().isNotEmpty()
                                       ? document.getLastParseError()
                                       : juce::String ("no root element"));
        return nullptr;
    }

    // Looked for after parsing, when entities are resolved: a digit written as "&#49;" is then
    // seen as the character that a number reader would get.
    if (xmlHoldsOverlongExponent (*xml))
    {
        setSafeReaderError (error, "a number with a longer exponent than JUCE's number reader can hold");
        return nullptr;
    }

    // Success clears the message, so a caller may reuse one string for several calls.
    setSafeReaderError (error, {});
    return xml;
}

std::unique_ptr<juce::XmlElement> SafeReaders::parseXmlFile (const juce::File& file, juce::String* error)
{
    const auto text = readTextFile (file);

    if (! text.has_value())
    {
        setSafeReaderError (error, "cannot read " + file.getFullPathName() + " as UTF-8 text");
        return nullptr;
    }

    return parseXml (*text, error);
}

std::unique_ptr<juce::XmlElement> SafeReaders::xmlFromHostChunk (const void* data, int numBytes)
{
    // AudioProcessor::copyXmlToBinary's framing: magic number, text length, text, NUL.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    // Eight bytes are the header, so a chunk without at least one byte of text is refused before
    // its first word is read.
    if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return nullptr;

    // As getXmlFromBinary reads it: at most the bytes there are, the text ending at a NUL.
    const auto* text = static_cast<const char*> (data) + 8;
    // A chunk of 30 bytes whose header claims 100 gives 22, the bytes really there; a claim of 10
    // gives 10.
    auto length = (size_t) juce::jmin (numBytes - 8, storedLength);

    // textFromUTF8 refuses NUL bytes, so the terminator and whatever follows it must be cut off
    // first.
    if (const auto* nul = std::memchr (text, 0, length))
        length = (size_t) (static_cast<const char*> (nul) - text);

    if (length == 0)
        return nullptr;

    return parseXml (text, length);
}

//==============================================================================
juce::ValueTree SafeReaders::readValueTree (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || (juce::int64) numBytes > maxFileBytes)
        return {};

    // JUCE gets the bytes only after their whole structure has been walked, so the counts it then
    // loops over are known to fit the data.
    if (! ValueTreeBytesCheck (static_cast<const juce::uint8*> (data), numBytes).run())
        return {};

    // The false makes the stream read the caller's bytes in place without copying them, which is
    // enough as it does not outlive this call.
    juce::MemoryInputStream in (data, numBytes, false);
    auto tree = juce::ValueTree::readFromStream (in);
    return treeHoldsOverlongExponent (tree) ? juce::ValueTree() : tree;
}

juce::ValueTree SafeReaders::readValueTree (juce::InputStream& stream)
{
    // A stream that does not know its length reports a negative number and passes here; the
    // limited read below still holds it to maxFileBytes.
    if (stream.getNumBytesRemaining() > maxFileBytes)
        return {};

    juce::MemoryBlock block;
    stream.readIntoMemoryBlock (block, (juce::pointer_sized_int) maxFileBytes + 1);

    if ((juce::int64) block.getSize() > maxFileBytes)
        return {};

    // Everything left in the stream has been taken, so the tree must be the last thing in it: the
    // check refuses bytes behind a tree.
    return readValueTree (block.getData(), block.getSize());
}

//==============================================================================
std::optional<juce::var> SafeReaders::parseJson (const juce::String& text, juce::String* error)
{
    const auto* raw = text.toRawUTF8();

    if (! isCleanUtf8Text (reinterpret_cast<const juce::uint8*> (raw), std::strlen (raw)))
    {
        setSafeReaderError (error, "the text is not valid UTF-8");
        return std::nullopt;
    }

    const auto refusal = JsonShapeCheck (juce::CharPointer_UTF8 (raw)).run();

    if (refusal.isNotEmpty())
    {
        setSafeReaderError (error, refusal);
        return std::nullopt;
    }

    juce::var result;
    // Failure is told by the empty optional and not by the var, so a void result still counts as a
    // success.
    const auto parsed = juce::JSON::parse (text, result);

    if (parsed.failed())
    {
        setSafeReaderError (error, parsed.getErrorMessage());
        return std::nullopt;
    }

    setSafeReaderError (error, {});
    return result;
}

std::optional<juce::var> SafeReaders::parseJsonFile (const juce::File& file, juce::String* error)
{
    const auto text = readTextFile (file);

    if (! text.has_value())
    {
        setSafeReaderError (error, "cannot read " + file.getFullPathName() + " as UTF-8 text");
        return std::nullopt;
    }

    return parseJson (*text, error);
}

//==============================================================================
std::optional<juce::File> SafeReaders::fileFromSystemPath (const char* path)
{
    if (path == nullptr)
        return std::nullopt;

    // "/music/a.wav" yields a File, while "a.wav", an empty path and one that is not UTF-8 yield
    // nullopt.
    const auto text = textFromUTF8 (path, std::strlen (path));

    // A relative path names no file here: juce::File would resolve it against the working folder.
    if (! text.has_value() || ! juce::File::isAbsolutePath (*text))
        return std::nullopt;

    return juce::File (*text);
}

namespace
{
// What both folder walks share; firstOnly stops at the first match and leaves the list unsorted.
juce::Array<juce::File> searchChildFiles (const juce::File& folder, int whatToLookFor, bool searchRecursively,
                                          const juce::String& wildcard, bool firstOnly)
{
#if JUCE_LINUX
    if (folder.getFullPathName().isEmpty())
        return {};

    ChildFileSearch search;
    search.whatToLookFor = whatToLookFor;
    search.recursive = searchRecursively;
    search.wildcard = wildcard;
    search.patterns = splitWildcardPatterns (wildcard);
    // This decides about case as well: "*.wav" in a single folder goes to fnmatch, while
    // "*.wav;*.aif", or any recursive search, is matched name by name.
    search.useNativeMatch = ! searchRecursively && search.patterns.size() <= 1;
    search.firstOnly = firstOnly;
    search.run (folder.getFullPathName());
    // results is a member of a local object, which a plain return would copy; the move hands the
    // list over.
    return std::move (search.results);
#else
    if (! firstOnly)
        return folder.findChildFiles (whatToLookFor, searchRecursively, wildcard,
                                      juce::File::FollowSymlinks::noCycles);

    // Returning from the first turn ends the iteration at once, so a large folder is not listed in
    // full.
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, searchRecursively, wildcard, whatToLookFor, juce::File::FollowSymlinks::noCycles))
        return { entry.getFile() };
    return {};
#endif
}
} // namespace

// Sorting makes the order independent of the one in which the file system returned the entries.
juce::Array<juce::File> SafeReaders::findChildFiles (const juce::File& folder, int whatToLookFor,
                                                     bool searchRecursively, const juce::String& wildcard)
{
    auto results = searchChildFiles (folder, whatToLookFor, searchRecursively, wildcard, false);
    results.sort();
    return results;
}

// Looks only at the folder itself. Subfolders do not count, but hidden files do, because
// ignoreHiddenFiles is not asked for.
bool SafeReaders::holdsAnyChildFile (const juce::File& folder)
{
    return ! searchChildFiles (folder, juce::File::findFiles, false, "*", true).isEmpty();
}

juce::File SafeReaders::executableFile()
{
#if JUCE_LINUX || JUCE_BSD
    // The same lookup as JUCE's, whose String would read past a path that is not UTF-8.
    Dl_info info{};
    // Looking up the address of a function in this code finds the binary that contains it. In a
    // shared library that is the library's path and not the path of the program that loaded it.
    if (dladdr (reinterpret_cast<const void*> (&SafeReaders::executableFile), &info) == 0 ||
        info.dli_fname == nullptr || *info.dli_fname == 0)
        return {};

    const auto path = textFromUTF8 (info.dli_fname, std::strlen (info.dli_fname));
    if (! path.has_value())
        return {};

    // The loader may report a relative path, which is resolved against the current working folder,
    // so the result is right only as long as that folder has not been changed since loading.
    return juce::File::isAbsolutePath (*path) ? juce::File (*path)
                                              : juce::File::getCurrentWorkingDirectory().getChildFile (*path);
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

namespace
{
// Copies one level and calls itself for folders. An existing target folder is fine:
// createDirectory succeeds and the entries are copied into it.
bool copySafeFolderContents (const std::filesystem::path& source, const juce::File& target, int depth)
{
    // The limit also ends the walk when a link leads back to a folder above it, which following
    // links would otherwise repeat without end.
    if (depth > SafeReaders::maxNestingDepth || ! target.createDirectory())
        return false;

    std::error_code error;
    std::filesystem::directory_iterator entries (source, error);
    if (error)
        return false;

    bool copiedAll = true;
    for (const auto& entry : entries)
    {
        const std::string name = entry.path().filename().native();
        const auto text = SafeReaders::textFromUTF8 (name.data(), name.size());
        if (! text.has_value())
        {
            // An entry whose name is not valid UTF-8 is left out and remembered in the result,
            // while the remaining entries are still copied.
            copiedAll = false;
            continue;
        }

        const auto child = target.getChildFile (*text);
        // The copy stands to the left of && so that it runs even after an earlier failure; the
        // other way round, the first failure would stop all later copies.
        if (entry.is_directory (error)) // links to folders are followed, as JUCE follows them
            copiedAll = copySafeFolderContents (entry.path(), child, depth + 1) && copiedAll;
        else
            copiedAll = juce::File (juce::String (entry.path().string())).copyFileTo (child) && copiedAll;
    }
    return copiedAll;
}
} // namespace

// False can also mean that only some entries failed; what was copied by then stays in the target.
bool SafeReaders::copyFolder (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory())
        return false;

    return copySafeFolderContents (std::filesystem::path (source.getFullPathName().toStdString()), target, 0);
}

bool SafeReaders::deleteRecursively (const juce::File& path)
{
    // An empty File names nothing, so it is turned away before a path is built from it.
    if (path.getFullPathName().isEmpty())
        return false;

    const std::filesystem::path native (path.getFullPathName().toStdString());
    std::error_code error;
    // A link is removed as a link, and the folder it points to keeps its contents.
    std::filesystem::remove_all (native, error);
    // Judged by looking at the path again, so one that did not exist in the first place counts as
    // deleted. symlink_status does not follow links, so a leftover link counts as still there even
    // when its target is gone.
    return ! std::filesystem::exists (std::filesystem::symlink_status (native, error));
}
