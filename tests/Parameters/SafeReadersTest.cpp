/*
 * Tests the SafeReaders functions from two sides: input they must refuse, and input they must read
 * just as JUCE does. The helpers at the top build raw bytes (hex, repeated text, host chunks,
 * written trees, files) and hand them to the reader under test. Refusals are collected in one
 * table of named cases, while the acceptance tests parse the same input with JUCE and with
 * SafeReaders and compare the results. The folder tests share a fixture that builds a fresh
 * directory tree for each test and removes names juce::File cannot carry before that tree is
 * cleaned up.
 */
#include "Parameters/SafeReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Takes two digits at a time, so "5400" gives the two bytes 0x54 and 0x00, and a zero byte is kept
// because std::string stores its length. An odd last digit is dropped, since the loop needs both
// characters of a pair. std::stoi throws when a pair does not start with a hex digit.
std::string safeReadersBytesFromHex (const char* hex)
{
    std::string bytes;

    for (const auto* c = hex; c[0] != 0 && c[1] != 0; c += 2)
        bytes.push_back ((char) std::stoi (std::string (c, 2), nullptr, 16));

    return bytes;
}

// Returns an empty string when times is zero or negative. Used to reach nesting depths that could
// not be written out as literals.
std::string safeReadersRepeat (const std::string& text, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

// AudioProcessor::copyXmlToBinary's framing around the given text.
std::string safeReadersHostChunk (const std::string& text, juce::uint32 storedLength)
{
    // The header is four fixed bytes, then storedLength in four bytes, lowest first: 13 becomes 0d
    // 00 00 00. The length is a separate argument and is not checked against text, so that a test
    // can store one that does not match.
    std::string chunk = safeReadersBytesFromHex ("56433221");

    for (int i = 0; i < 4; ++i)
        chunk.push_back ((char) ((storedLength >> (8 * i)) & 0xff));

    chunk += text;
    // The closing NUL comes after the text and is not part of the length unless the caller counts
    // it, so a chunk is text.size() + 9 bytes long.
    chunk.push_back (0);
    return chunk;
}

// Stores the true byte count of the text, without the NUL. This is the well-formed chunk that the
// refusal cases then alter or fill with bad text.
std::string safeReadersHostChunk (const std::string& text)
{
    return safeReadersHostChunk (text, (juce::uint32) text.size());
}

// Passes pointer and size rather than a C string, so a NUL inside the bytes reaches the reader
// instead of ending the input early.
std::unique_ptr<juce::XmlElement> safeReadersXmlOf (const std::string& bytes)
{
    return SafeReaders::parseXml (bytes.data(), bytes.size());
}

juce::ValueTree safeReadersTreeOf (const std::string& bytes)
{
    return SafeReaders::readValueTree (bytes.data(), bytes.size());
}

// Serialises with JUCE's own writer, so the framing is right by construction and a refusal can
// only come from the values or the depth. The size is passed on because the stream contains zero
// bytes.
std::string safeReadersTreeBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::optional<juce::var> safeReadersJsonOf (const std::string& text)
{
    return SafeReaders::parseJson (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

// A tree nested this deep, as ValueTree::writeToStream writes it.
std::string safeReadersNestedTreeBytes (int depth)
{
    // Each round adds the start of a tree without properties that announces one child, and the
    // last piece is a childless leaf. A depth of 257 is thus 256 parents and one leaf, 256 * 5 + 4
    // = 1284 bytes. The explicit lengths 5 and 4 are needed because the literals contain zero
    // bytes.
    std::string bytes;

    for (int i = 0; i < depth - 1; ++i)
        bytes += std::string ("T\0\0\x01\x01", 5);

    return bytes + std::string ("T\0\0\0", 4);
}

// Uses POSIX calls because some callers pass names that are not UTF-8, which a juce::File path
// cannot hold. It must return void for ASSERT to compile, and a failed ASSERT leaves only this
// function: the failure is recorded, but the calling test runs on.
void safeReadersWriteRawFile (const std::string& path, const std::string& bytes)
{
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    ::close (fd);
}

//==============================================================================
struct SafeReadersHostileCase
{
    const char* name;
    // Returns true when the reader turned the input down, so every case in the table passes on
    // true, whichever way its reader signals refusal: nullptr, an empty optional or an invalid
    // tree.
    std::function<bool()> isRefused;
};

// Runs one table of inputs through all the reader kinds. Lambdas marked [&] refer to the strings
// declared here, which must therefore stay declared before the table and outlive the loop that
// calls them.
TEST (SafeReadersHostileInput, EveryReaderRefusesWhatJuceMishandles)
{
    const std::string piInsideElement = "<a><?x?>b</a>";
    // An opening tag, then a closing tag whose name is 32 bytes of 0xff. No UTF-8 sequence
    // contains 0xff, so the text must be turned down before any tag matching.
    const std::string badUtf8CloseTag =
        safeReadersBytesFromHex ("3c613e3c2f") + std::string (32, '\xff') + ">";
    const auto piChunk = safeReadersHostChunk (piInsideElement);
    // Guards the helper itself: 8 header bytes, 13 bytes of text and the NUL make 22. If the
    // framing were wrong, the chunk case would be refused for the wrong reason and still pass.
    ASSERT_EQ (piChunk.size(), 22u);

    const SafeReadersHostileCase cases[] = {
        // Text that is not clean UTF-8.
        { "lone continuation byte", [] { return ! SafeReaders::textFromUTF8 ("a\x80", 2).has_value(); } },
        { "byte 0xff", [] { return ! SafeReaders::textFromUTF8 ("\xff\xfe", 2).has_value(); } },
        { "overlong NUL", [] { return ! SafeReaders::textFromUTF8 ("a\xc0\x80", 3).has_value(); } },
        { "cut-off sequence", [] { return ! SafeReaders::textFromUTF8 ("\xe2\x82", 2).has_value(); } },
        { "above U+10FFFF", [] { return ! SafeReaders::textFromUTF8 ("\xf4\x90\x80\x80", 4).has_value(); } },
        { "NUL inside", [] { return ! SafeReaders::textFromUTF8 ("ab\0cd", 5).has_value(); } },
        { "no data", [] { return ! SafeReaders::textFromUTF8 (nullptr, 3).has_value(); } },

        // XML.
        { "XML with NUL", [] { return safeReadersXmlOf (std::string ("<a>b\0c</a>", 10)) == nullptr; } },
        { "XML malformed UTF-8", [&] { return safeReadersXmlOf (badUtf8CloseTag) == nullptr; } },
        { "XML PI inside element", [&] { return safeReadersXmlOf (piInsideElement) == nullptr; } },
        { "XML PI after whitespace", [] { return safeReadersXmlOf ("<a> <?x?> b</a>") == nullptr; } },
        { "XML PI inside start tag", [] { return safeReadersXmlOf ("<a <?x?> b='1'/>") == nullptr; } },
        { "XML PI after root", [] { return safeReadersXmlOf ("<a/><?x?>") == nullptr; } },
        { "XML hex entity at end", [] { return safeReadersXmlOf ("<a>&#x") == nullptr; } },
        { "XML hex digits at end", [] { return safeReadersXmlOf ("<a>&#x1f") == nullptr; } },
        { "XML hex entity ends attribute", [] { return safeReadersXmlOf ("<a b=\"&#x") == nullptr; } },
        { "XML entity re-parsed as markup", [] { return safeReadersXmlOf ("<a>&<b>&#x;</a>") == nullptr; } },
        { "XML self-expanding DTD entity", []
          { return safeReadersXmlOf ("<!DOCTYPE a [<!ENTITY e \"<b>&e;</b>\">]><a>&e;</a>") == nullptr; } },
        { "XML nested too deep",
          [] { return safeReadersXmlOf (safeReadersRepeat ("<a>", 257)) == nullptr; } },
        { "XML nested very deep",
          []
          {
              // Every tag is closed here, so the depth is the only reason to refuse. A parser that
              // recursed once per level without a limit would risk running out of stack and ending
              // the whole test run.
              return safeReadersXmlOf (safeReadersRepeat ("<a>", 200000) +
                                       safeReadersRepeat ("</a>", 200000)) == nullptr;
          } },
        { "XML text only", [] { return safeReadersXmlOf ("just text") == nullptr; } },
        // JUCE's number reader overflows an int on an exponent of ten or more digits.
        { "XML attribute with a ten-digit exponent",
          [] {
              // The value of the exponent matters, not its digit count: after the leading zeros 16
              // digits remain. The attribute "-2.5E-000000000300" in
              // ValidDocumentsReadExactlyAsJuceReadsThem also has more than ten exponent digits,
              // but stands for 300 and has to be accepted.
              return safeReadersXmlOf ("<FX_PRESET reverbMix=\"0000E000000000009638230412172400\"/>") ==
                     nullptr;
          } },
        { "XML text with a long negative exponent",
          [] { return safeReadersXmlOf ("<a> -1.5e-0012345678901</a>") == nullptr; } },
        { "tree: string with a ten-digit exponent",
          []
          {
              // The property is a string, not a number, and the tree is written by JUCE, so its
              // framing is valid. The reader has to look at the text of string values as well.
              juce::ValueTree tree ("T");
              tree.setProperty ("v", "2e1234567890", nullptr);
              return ! safeReadersTreeOf (safeReadersTreeBytes (tree)).isValid();
          } },

        // Host chunks.
        { "chunk with PI inside element",
          [&] { return SafeReaders::xmlFromHostChunk (piChunk.data(), (int) piChunk.size()) == nullptr; } },
        { "chunk with malformed UTF-8",
          [&]
          {
              // The framing is correct and the length matches, so the refusal has to come from
              // checking the text inside the chunk.
              const auto chunk = safeReadersHostChunk (badUtf8CloseTag);
              return SafeReaders::xmlFromHostChunk (chunk.data(), (int) chunk.size()) == nullptr;
          } },
        { "chunk with wrong magic",
          []
          {
              // Only the first byte changes. The length and the text stay valid, which leaves the
              // header as the only reason to refuse.
              auto chunk = safeReadersHostChunk ("<a/>");
              chunk[0] = 'X';
              return SafeReaders::xmlFromHostChunk (chunk.data(), (int) chunk.size()) == nullptr;
          } },
        { "chunk with no text",
          []
          {
              // The header and NUL are present, 9 bytes in all, but the stored length is 0, so
              // there is no document to parse.
              const auto chunk = safeReadersHostChunk ("", 0);
              return SafeReaders::xmlFromHostChunk (chunk.data(), (int) chunk.size()) == nullptr;
          } },
        { "chunk with negative length",
          []
          {
              // Only the top bit is set, which reads as -2147483648 in a signed 32-bit int. A
              // reader that only compared it with an upper bound would let it through.
              const auto chunk = safeReadersHostChunk ("<a/>", 0x80000000u);
              return SafeReaders::xmlFromHostChunk (chunk.data(), (int) chunk.size()) == nullptr;
          } },
        { "chunk of 8 bytes", [] { return SafeReaders::xmlFromHostChunk ("VC2!\x04\0\0\0", 8) == nullptr; } },

        // Value trees.
        { "tree: reproducer bytes",
          []
          {
              // These streams are spelled out as bytes because ValueTree::writeToStream would not
              // produce them. A refusal shows as an invalid tree, since readValueTree has no
              // separate error value.
              return ! safeReadersTreeOf (safeReadersBytesFromHex (
                                              "01000000100000000000000000000000000000004100000400000040"))
                           .isValid();
          } },
        { "tree: huge child count",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("54000004ffffff7f")).isValid(); } },
        { "tree: huge property count",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540004ffffff7f")).isValid(); } },
        { "tree: huge binary length",
          [] {
              return ! safeReadersTreeOf (safeReadersBytesFromHex ("54000101500004ffffff7f080102")).isValid();
          } },
        { "tree: huge string length",
          [] {
              return ! safeReadersTreeOf (safeReadersBytesFromHex ("54000101500004ffffff7f05410000"))
                           .isValid();
          } },
        { "tree: negative count",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("5400810100")).isValid(); } },
        { "tree: count of 5 bytes",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540005010000000000")).isValid(); } },
        { "tree: unknown marker",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("54000101500001016300")).isValid(); } },
        { "tree: int of 2 bytes", []
          { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540001015000010301020000")).isValid(); } },
        { "tree: string without NUL",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("5400010150000102054100")).isValid(); } },
        { "tree: string not UTF-8", []
          { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540001015000010305ff0000")).isValid(); } },
        { "tree: type not UTF-8",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("ff000000")).isValid(); } },
        { "tree: empty property name",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540001010000")).isValid(); } },
        { "tree: empty type",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("000000")).isValid(); } },
        { "tree: array count beyond its bytes", []
          { return ! safeReadersTreeOf (safeReadersBytesFromHex ("540001015000010307010500")).isValid(); } },
        { "tree: truncated",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("54000101500001050541")).isValid(); } },
        { "tree: trailing byte",
          [] { return ! safeReadersTreeOf (safeReadersBytesFromHex ("5400000000")).isValid(); } },
        { "tree: nested too deep",
          [] { return ! safeReadersTreeOf (safeReadersNestedTreeBytes (257)).isValid(); } },
        { "tree: nested very deep",
          [] { return ! safeReadersTreeOf (safeReadersNestedTreeBytes (100000)).isValid(); } },
        { "tree: arrays nested too deep",
          []
          {
              // Starts with one empty array and wraps it 300 times, giving 301 arrays inside each
              // other. The tree itself is a single level with one property, so counting nested
              // trees alone would not catch this: arrays inside a value need a depth limit too.
              juce::var value = juce::Array<juce::var>();
              for (int i = 0; i < 300; ++i)
                  value = juce::Array<juce::var>{ value };
              return ! safeReadersTreeOf (safeReadersTreeBytes (juce::ValueTree ("T", { { "p", value } })))
                           .isValid();
          } },

        // JSON.
        { "JSON 20-digit integer",
          [] { return ! safeReadersJsonOf ("{\"name\": 12345678901234567890}").has_value(); } },
        { "JSON int64 plus one", [] { return ! safeReadersJsonOf ("[9223372036854775808]").has_value(); } },
        { "JSON negative beyond int64",
          [] { return ! safeReadersJsonOf ("[-9223372036854775808]").has_value(); } },
        { "JSON 20 digits before a fraction",
          [] { return ! safeReadersJsonOf ("[12345678901234567890.5]").has_value(); } },
        { "JSON exponent beyond int", [] { return ! safeReadersJsonOf ("[1e12345678901]").has_value(); } },
        { "JSON signed exponent beyond int",
          [] { return ! safeReadersJsonOf ("[1.5E-99999999999]").has_value(); } },
        { "JSON minus without digit",
          [] { return ! safeReadersJsonOf ("[-.123456789012345678901234]").has_value(); } },
        { "JSON nested too deep",
          [] {
              // The brackets are balanced, so this is valid JSON and only its depth of 257 is at
              // fault. The same shape at exactly maxNestingDepth has to be accepted, as
              // ValidTextReadsExactlyAsJuceReadsIt checks.
              return ! safeReadersJsonOf (safeReadersRepeat ("[", 257) + safeReadersRepeat ("]", 257))
                           .has_value();
          } },
        { "JSON nested very deep",
          [] { return ! safeReadersJsonOf (safeReadersRepeat ("{\"a\":[", 100000)).has_value(); } },
        { "JSON syntax error", [] { return ! safeReadersJsonOf ("{\"a\" 1}").has_value(); } },

        // System paths.
        { "path not UTF-8",
          [] { return ! SafeReaders::fileFromSystemPath ("/tmp/bad\xff\xfe").has_value(); } },
        { "path cut mid-character",
          [] { return ! SafeReaders::fileFromSystemPath ("/tmp/caf\xc3").has_value(); } },
        { "relative path", [] { return ! SafeReaders::fileFromSystemPath ("relative/name").has_value(); } },
        { "no path", [] { return ! SafeReaders::fileFromSystemPath (nullptr).has_value(); } },
    };

    for (const auto& c : cases)
    {
        // The trace adds the case name to a failure message. Together with EXPECT rather than
        // ASSERT, it lets the remaining cases run and shows each one that fails.
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (c.isRefused());
    }
}

// Covers the optional error argument. It is cleared before each call, as text left from the
// previous refusal would otherwise satisfy the check on its own.
TEST (SafeReadersHostileInput, RefusalsGiveAReason)
{
    juce::String error;
    EXPECT_EQ (SafeReaders::parseXml (juce::String ("<a><?x?>b</a>"), &error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    error.clear();
    EXPECT_FALSE (SafeReaders::parseJson ("{\"name\": 12345678901234567890}", &error).has_value());
    EXPECT_TRUE (error.isNotEmpty());

    // JUCE's own parse errors come through.
    error.clear();
    EXPECT_FALSE (SafeReaders::parseJson ("{\"a\" 1}", &error).has_value());
    EXPECT_TRUE (error.contains ("Expected ':'")) << error;
}

// Puts every file through the text, XML and JSON file readers, so that the checks on size, kind
// and encoding hold whichever one a caller uses.
TEST (SafeReadersHostileInput, FilesThatAreTooLargeOrNotTextAreRefused)
{
    const auto folder = TestSupport::freshFolder ("safe-readers-files");

    // A sparse file: refused by its size, without being read.
    const auto large = folder.getChildFile ("large.xml");
    {
        const auto fd = ::open (large.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0);
        // One byte over the limit, the smallest size that must be refused. ftruncate sets the
        // length without writing data, so the file takes up almost no disk space.
        ASSERT_EQ (::ftruncate (fd, (off_t) SafeReaders::maxFileBytes + 1), 0);
        ::close (fd);
    }

    const auto binary = folder.getChildFile ("binary.xml");
    // The length 8 keeps the NUL inside the content: 3 bytes for the opening tag, 1 for the NUL, 4
    // for the closing tag. Without it the string would end after the opening tag.
    safeReadersWriteRawFile (binary.getFullPathName().toStdString(), std::string ("<a>\0</a>", 8));
    const auto latin1 = folder.getChildFile ("latin1.json");
    // In UTF-8 the byte 0xe9 starts a three-byte sequence, but a quote follows it, so the file is
    // not valid UTF-8 although it is plain Latin-1.
    safeReadersWriteRawFile (latin1.getFullPathName().toStdString(), "{\"name\": \"caf\xe9\"}");

    // Opening a FIFO would wait for a writer that never comes.
    const auto fifo = folder.getChildFile ("fifo.xml");
    // mkfifo fails if the name already exists, so this relies on the folder starting out empty.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    // Besides the four prepared entries, the list holds a name that does not exist and the folder
    // itself: neither is a regular file, and both must be refused like the rest.
    for (const auto& file : { large, binary, latin1, fifo, folder.getChildFile ("missing.xml"), folder })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (SafeReaders::readTextFile (file).has_value());
        EXPECT_EQ (SafeReaders::parseXmlFile (file), nullptr);
        EXPECT_FALSE (SafeReaders::parseJsonFile (file).has_value());
    }

    large.deleteFile();
}

//==============================================================================
TEST (SafeReadersText, ReadsCleanTextAndFilesWithoutTheirByteOrderMark)
{
    // Empty input is a valid, empty text and not a refusal. The comparison checks both at once,
    // because an optional without a value never equals a String.
    EXPECT_EQ (SafeReaders::textFromUTF8 ("", 0), juce::String());
    // The literal is split before the "e" because \x takes as many hex digits as follow, and "e"
    // would become part of the escape. The length 12 counts bytes, not characters: the two umlaut
    // letters take two bytes each and the emoji four.
    EXPECT_EQ (SafeReaders::textFromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                          "e \xf0\x9f\x98\x80",
                                          12),
               juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                     "e \xf0\x9f\x98\x80")));
    // Exactly the bytes given, not up to a terminator beyond them.
    EXPECT_EQ (SafeReaders::textFromUTF8 ("abcdef", 3), juce::String ("abc"));

    const auto folder = TestSupport::freshFolder ("safe-readers-text");
    const auto withMark = folder.getChildFile ("mark.xml");
    // The file starts with the three bytes of the UTF-8 byte order mark. The expected text has
    // none, so the mark must be removed before the text is returned or parsed.
    safeReadersWriteRawFile (withMark.getFullPathName().toStdString(), "\xef\xbb\xbf<ROOT a=\"\xc3\xa9\"/>");
    EXPECT_EQ (SafeReaders::readTextFile (withMark),
               juce::String (juce::CharPointer_UTF8 ("<ROOT a=\"\xc3\xa9\"/>")));

    const auto xml = SafeReaders::parseXmlFile (withMark);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));

    const auto json = folder.getChildFile ("info.json");
    safeReadersWriteRawFile (json.getFullPathName().toStdString(), "\xef\xbb\xbf{\"n\": [1, 2.5]}");
    const auto parsed = SafeReaders::parseJsonFile (json);
    ASSERT_TRUE (parsed.has_value());
    // Comparing the one-line form also checks that 1 stayed an integer and 2.5 a fraction.
    EXPECT_EQ (juce::JSON::toString (*parsed, true), "{\"n\": [1, 2.5]}");

    const auto empty = folder.getChildFile ("empty.txt");
    // An empty file gives an empty String, which a caller can tell apart from the empty optional
    // returned for a missing or refused file.
    safeReadersWriteRawFile (empty.getFullPathName().toStdString(), "");
    EXPECT_EQ (SafeReaders::readTextFile (empty), juce::String());

    EXPECT_EQ (SafeReaders::fileFromSystemPath ("/tmp/caf\xc3\xa9"),
               juce::File (juce::CharPointer_UTF8 ("/tmp/caf\xc3\xa9")));
}

//==============================================================================
TEST (SafeReadersXml, ValidDocumentsReadExactlyAsJuceReadsThem)
{
    // Holds what the XML writer has to escape: quotes, angle brackets, ampersands, a line break, a
    // tab and a control character, plus characters of three and four UTF-8 bytes. Its written
    // forms join the documents below.
    juce::XmlElement written ("PROJECT");
    written.setAttribute (
        "name", juce::CharPointer_UTF8 ("Kick & \"Snare\" <1>\n\ttab \xe4\xb8\xad \xf0\x9f\x98\x80"));
    written.setAttribute ("gain", 0.5);
    written.createNewChildElement ("LAYER")->addTextElement ("text with <markup> & \x01 control");

    // Each entry must also be readable by JUCE, as the loop asserts. Several mark the near side of
    // a refusal: processing instructions before the root are accepted, while those inside or after
    // it are refused, and nesting of exactly maxNestingDepth still reads.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n<ROOT a=\"1\" b='two'>"
        "<CHILD x=\"&lt;&amp;&gt;&quot;&apos;\"/>text &amp; more<!-- inside --><![CDATA[raw <data> & "
        "]]></ROOT>",
        "<?xml version=\"1.0\"?><?app hint?>\n<!DOCTYPE ROOT SYSTEM \"root.dtd\">\n<!-- c --><ROOT/>",
        "<R t=\"&#233;&#x4E2D;&#10;&#128512;\">caf&#xe9; &AMP; &#55357;</R>",
        "<R name=\"Gr\xc3\xbc\xc3\x9f"
        "e \xe4\xb8\xad \xf0\x9f\x98\x80\">\r\n  <C/>\r\n  line\r\n</R>",
        "< R ><A><B><C/></B></A><A/>tail</R>trailing text JUCE ignores",
        // Exponents JUCE holds, and "e" that does not follow a number.
        "<R a=\"1e308\" b=\"-2.5E-000000000300\" c=\"e1234567890123\" d=\"x1e1234567890123\">7e123456789</R>",
        safeReadersRepeat ("<a>", SafeReaders::maxNestingDepth) +
            safeReadersRepeat ("</a>", SafeReaders::maxNestingDepth),
        written.toString().toStdString(),
        written.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString(),
    };

    for (const auto& document : documents)
    {
        // Cut to 120 bytes, since the deeply nested document would otherwise flood the failure
        // message.
        SCOPED_TRACE (document.substr (0, 120));
        const auto text = juce::String::fromUTF8 (document.data(), (int) document.size());
        const auto expected = juce::parseXML (text);
        // Stops here if JUCE cannot read the document, as there would be nothing to compare with
        // and expected is dereferenced below.
        ASSERT_NE (expected, nullptr);

        juce::String error;
        const auto fromText = SafeReaders::parseXml (text, &error);
        const auto fromBytes = safeReadersXmlOf (document);
        ASSERT_NE (fromText, nullptr) << error;
        ASSERT_NE (fromBytes, nullptr);
        EXPECT_TRUE (error.isEmpty());
        // The false argument makes the order of attributes count. The toString comparisons that
        // follow check the written form as well, for the String and the byte overload separately.
        EXPECT_TRUE (fromText->isEquivalentTo (expected.get(), false));
        EXPECT_EQ (fromText->toString(), expected->toString());
        EXPECT_EQ (fromBytes->toString(), expected->toString());
    }
}

TEST (SafeReadersXml, HostChunksInCopyXmlToBinaryFramingRead)
{
    juce::XmlElement state ("STATE");
    state.setAttribute ("program", juce::CharPointer_UTF8 ("Pad \xc3\xa9 & <more>"));
    state.createNewChildElement ("PARAM")->setAttribute ("v", 0.25);
    const auto text = state.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();

    // All four chunks hold the same document and must give the same element. A length that reaches
    // 100 bytes past the text has to be cut to the bytes present, and one that covers a NUL has to
    // stop there: the 0xff 0xfe behind it would otherwise make the text invalid.
    struct
    {
        const char* name;
        std::string chunk;
    } chunks[] = {
        { "as copyXmlToBinary writes it", safeReadersHostChunk (text) },
        { "length counting the NUL", safeReadersHostChunk (text, (juce::uint32) text.size() + 1) },
        { "length beyond the bytes", safeReadersHostChunk (text, (juce::uint32) text.size() + 100) },
        { "bytes after a NUL within the length",
          safeReadersHostChunk (text + std::string ("\0\xff\xfe", 3)) },
    };

    for (const auto& c : chunks)
    {
        SCOPED_TRACE (c.name);
        const auto xml = SafeReaders::xmlFromHostChunk (c.chunk.data(), (int) c.chunk.size());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->isEquivalentTo (&state, false));
    }
}

//==============================================================================
TEST (SafeReadersValueTree, EveryPropertyTypeRoundTripsAsJuceReadsIt)
{
    // 300 rounds of 3 bytes give 900, too many for a length stored in a single byte, so a longer
    // size field is read too. The content includes zero bytes, which must not end the data.
    juce::MemoryBlock blob;
    for (int i = 0; i < 300; ++i)
        blob.append ("\x00\xff\x7f", 3);

    juce::ValueTree tree ("INSTRUMENT");
    // Picks values that show a loss: 1 << 40 does not fit in 32 bits, and 0.1 + 0.2 is not exactly
    // 0.3, so rounding on the way would show. Empty strings, blobs and arrays are included because
    // their stored size is a special case.
    tree.setProperty ("int", -123456, nullptr)
        .setProperty ("bigInt", (juce::int64) 1 << 40, nullptr)
        .setProperty ("on", true, nullptr)
        .setProperty ("off", false, nullptr)
        .setProperty ("double", 0.1 + 0.2, nullptr)
        .setProperty ("string",
                      juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                            "e \xf0\x9f\x98\x80")),
                      nullptr)
        .setProperty ("emptyString", juce::String(), nullptr)
        .setProperty ("blob", blob, nullptr)
        .setProperty ("emptyBlob", juce::MemoryBlock(), nullptr)
        .setProperty ("array",
                      juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.5, false },
                                              juce::Array<juce::var>() },
                      nullptr)
        .setProperty ("void", juce::var(), nullptr)
        .setProperty ("undefined", juce::var::undefined(), nullptr);

    juce::ValueTree layer ("LAYER");
    layer.setProperty ("id", 1, nullptr);
    layer.appendChild (juce::ValueTree ("SAMPLE", { { "path", "/x/kick.wav" } }), nullptr);
    layer.appendChild (juce::ValueTree ("SAMPLE"), nullptr);
    tree.appendChild (layer, nullptr);
    tree.appendChild (juce::ValueTree ("EMPTY"), nullptr);

    // The last tree is built from XML because that is a short way to reach exactly maxNestingDepth
    // levels, the deepest tree that must still be read.
    const juce::ValueTree trees[] = {
        tree,
        juce::ValueTree ("EMPTY"),
        juce::ValueTree::fromXml (*juce::parseXML (safeReadersRepeat ("<T>", SafeReaders::maxNestingDepth) +
                                                   safeReadersRepeat ("</T>", SafeReaders::maxNestingDepth))),
    };

    for (const auto& original : trees)
    {
        SCOPED_TRACE (original.getType().toString());
        const auto bytes = safeReadersTreeBytes (original);
        // The false argument means the stream reads from bytes without copying them, so bytes has
        // to outlive it.
        juce::MemoryInputStream juceInput (bytes.data(), bytes.size(), false);
        const auto expected = juce::ValueTree::readFromStream (juceInput);

        const auto fromBytes = safeReadersTreeOf (bytes);
        // A second stream is needed, because reading moves the position and juceInput has already
        // been consumed.
        juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
        const auto fromStream = SafeReaders::readValueTree (stream);

        ASSERT_TRUE (fromBytes.isValid());
        EXPECT_TRUE (fromBytes.isEquivalentTo (expected));
        EXPECT_TRUE (fromStream.isEquivalentTo (expected));
        // Writing both trees again compares them byte for byte, including the order and the stored
        // type of their properties.
        EXPECT_EQ (safeReadersTreeBytes (fromBytes), safeReadersTreeBytes (expected));
    }

    // JUCE reads an undefined var back as void; so do we, and the rest is what was written.
    const auto read = safeReadersTreeOf (safeReadersTreeBytes (tree));
    EXPECT_TRUE (read["undefined"].isVoid());
    // Works on a deep copy because ValueTree objects share their data, and setting the property on
    // tree itself would change the original. Replacing undefined by void makes the copy equal to
    // what a reader can return.
    auto withoutUndefined = tree.createCopy();
    withoutUndefined.setProperty ("undefined", juce::var(), nullptr);
    EXPECT_TRUE (read.isEquivalentTo (withoutUndefined));
    EXPECT_EQ (*read["blob"].getBinaryData(), blob);
}

//==============================================================================
TEST (SafeReadersJson, ValidTextReadsExactlyAsJuceReadsIt)
{
    // These sit next to the refused numbers: leading zeros do not count towards the size of an
    // integer, long digit runs are fine after a decimal point or inside either kind of quotes, and
    // the smallest integer is -9223372036854775807, as one below it is refused.
    const char* texts[] = {
        "{\"max\": 9223372036854775807, \"min\": -9223372036854775807, \"padded\": "
        "0000000000000000000000012}",
        "[123456789012345678, 2147483648, -2147483649, 0, -0, 7]",
        "[0.123456789012345678901234567, 1.5e300, -2.5E-300, 1e+5, 1E-000000000000005, 3.0]",
        "{\"a\": [[1, [2, [3, []]]], {\"b\": {\"c\": null}}], \"t\": true, \"f\": false}",
        "{\"digits in text\": \"12345678901234567890123 and \\\" quoted 99999999999999999999\", "
        "\"k\": '1234567890123456789012'}",
        "[- 5, \"\\u00e9\\ud83d\\ude00\", 'single \\' quoted 123456789012345678901']",
        "{\"tail\": 1} trailing 12345 JUCE does not read",
        "",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        juce::var expected;
        // Confirms that JUCE accepts the text, the empty one included, before its result is used
        // as the reference.
        ASSERT_TRUE (juce::JSON::parse (text, expected).wasOk());

        juce::String error;
        const auto parsed = SafeReaders::parseJson (text, &error);
        ASSERT_TRUE (parsed.has_value()) << error;
        EXPECT_EQ (juce::JSON::toString (*parsed, true), juce::JSON::toString (expected, true));
    }

    // Exactly at the limit, the counterpart of the refused case with 257 brackets.
    const auto nested =
        SafeReaders::parseJson (juce::String (safeReadersRepeat ("[", SafeReaders::maxNestingDepth) +
                                              safeReadersRepeat ("]", SafeReaders::maxNestingDepth)));
    EXPECT_TRUE (nested.has_value());

    const auto numbers = SafeReaders::parseJson ("[9223372036854775807, 1.5]");
    ASSERT_TRUE (numbers.has_value());
    // A double cannot hold this value and would round it up by one, so equality shows that it was
    // kept as a 64-bit integer.
    EXPECT_EQ ((juce::int64) (*numbers)[0], std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE ((*numbers)[1].isDouble());
}

//==============================================================================
class SafeReadersChildFiles : public ::testing::Test
{
protected:
    // The tree that is searched, and a second folder beside it that is reachable only through a
    // link, to show how links out of the tree are treated.
    juce::File root, outside;

    void SetUp() override
    {
        root = TestSupport::freshFolder ("safe-readers-tree");
        outside = TestSupport::freshFolder ("safe-readers-outside");

        // Mixes upper and lower case extensions, hidden files and folders, and two levels of
        // subfolders, so that each search flag and wildcard changes the result. The expected lists
        // in the tests depend on these names: a new entry here has to be added there.
        for (const auto* path : { "a.xml", "B.XML", "c.txt", ".hidden.xml", "sub/d.xml", "sub/deeper/e.XML",
                                  "sub/deeper/f.json", ".hiddenFolder/g.xml" })
            ASSERT_TRUE (root.getChildFile (path).create().wasOk()) << path;

        ASSERT_TRUE (outside.getChildFile ("linked.xml").create().wasOk());
        // Creates the link at sub/toOutside, pointing to the outside folder.
        ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("sub/toOutside"), true));
    }

    // The file inside badFolder goes first because rmdir only removes an empty folder. Results are
    // ignored, since most tests never create these names and one deletes the whole root. A test
    // that adds another name that is not UTF-8 has to add its removal here.
    void TearDown() override
    {
        // JUCE's own iterator, which deletes the test folder at the end, overreads on these names.
        const auto rootPath = root.getFullPathName().toStdString();
        ::unlink ((rootPath + "/bad\xff\xfe.xml").c_str());
        ::unlink ((rootPath + "/badFolder\xc3/inside.xml").c_str());
        ::rmdir ((rootPath + "/badFolder\xc3").c_str());
    }

    // Paths below the root, relative to it, in the order given.
    juce::String relative (const juce::Array<juce::File>& files) const
    {
        // Joins without sorting, so comparing two results checks the order as well as the names.
        juce::StringArray paths;

        for (const auto& f : files)
            paths.add (f.getRelativePathFrom (root));

        return paths.joinIntoString (" | ");
    }
};

TEST_F (SafeReadersChildFiles, FindsWhatJuceFindsInOrderOfPath)
{
    // Each row is one search that JUCE can run itself, as the fixture's tree has no undecodable
    // names or link cycles. No expected lists are kept here: JUCE's own result is the reference.
    const struct
    {
        int what;
        bool recursive;
        const char* wildcard;
    } searches[] = {
        { juce::File::findFiles, false, "*" },
        { juce::File::findFiles, false, "*.xml" },
        { juce::File::findFiles, false, "*.xml;*.txt" },
        { juce::File::findDirectories, false, "*" },
        { juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*" },
        { juce::File::findFiles, true, "*" },
        { juce::File::findFiles, true, "*.xml" },
        { juce::File::findFiles, true, "*.xml; *.json" },
        { juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*.xml" },
        { juce::File::findFilesAndDirectories, true, "*" },
        { juce::File::findDirectories, true, "d*;s*" },
        { juce::File::findFiles, true, "" },
    };

    for (const auto& s : searches)
    {
        SCOPED_TRACE (juce::String (s.what) + (s.recursive ? " recursive " : " ") + s.wildcard);
        auto expected = root.findChildFiles (s.what, s.recursive, s.wildcard);
        // JUCE returns entries in the order the file system gives them. Only the expected side is
        // sorted, so the test also requires findChildFiles to return its result in order.
        expected.sort();
        const auto found = SafeReaders::findChildFiles (root, s.what, s.recursive, s.wildcard);
        EXPECT_EQ (relative (found), relative (expected));
    }

    // The native match of one pattern ignores case, a recursive one does not (as JUCE on Linux).
    EXPECT_EQ (relative (SafeReaders::findChildFiles (root, juce::File::findFiles, false, "*.xml")),
               ".hidden.xml | B.XML | a.xml");
    // B.XML and sub/deeper/e.XML are absent because of their upper case extension, while
    // linked.xml is found by following the link.
    EXPECT_EQ (relative (SafeReaders::findChildFiles (root, juce::File::findFiles, true, "*.xml")),
               ".hidden.xml | .hiddenFolder/g.xml | a.xml | sub/d.xml | sub/toOutside/linked.xml");
}

TEST_F (SafeReadersChildFiles, SkipsNamesThatAreNotUTF8AndVisitsEachFolderOnce)
{
    const auto rootPath = root.getFullPathName().toStdString();
    safeReadersWriteRawFile (rootPath + "/bad\xff\xfe.xml", "x");
    ASSERT_EQ (::mkdir ((rootPath + "/badFolder\xc3").c_str(), 0755), 0);
    safeReadersWriteRawFile (rootPath + "/badFolder\xc3/inside.xml", "x");
    // A link's target is resolved from the folder that holds it, so loop leads back to sub, and
    // self below leads to the root. A search that followed them without remembering visited
    // folders would go round in circles.
    ASSERT_EQ (::symlink ("..", (rootPath + "/sub/deeper/loop").c_str()), 0);
    ASSERT_EQ (::symlink (".", (rootPath + "/self").c_str()), 0);

    EXPECT_EQ (relative (SafeReaders::findChildFiles (root, juce::File::findFiles, false, "*.xml")),
               ".hidden.xml | B.XML | a.xml");

    // inside.xml is missing although its own name is valid, because the folder above it cannot be
    // named. Hidden entries are left out by the flag, including everything below .hiddenFolder.
    EXPECT_EQ (relative (SafeReaders::findChildFiles (
                   root, juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*.xml;*.json")),
               "a.xml | sub/d.xml | sub/deeper/f.json | sub/toOutside/linked.xml");

    // The links are listed as folders, but nothing is listed twice through them.
    EXPECT_EQ (relative (SafeReaders::findChildFiles (root, juce::File::findDirectories, true, "*")),
               ".hiddenFolder | self | sub | sub/deeper | sub/deeper/loop | sub/toOutside");
}

TEST_F (SafeReadersChildFiles, CopiesAndDeletesFoldersWhateverTheNamesInside)
{
    const auto rootPath = root.getFullPathName().toStdString();
    safeReadersWriteRawFile (rootPath + "/bad\xff\xfe.xml", "x");
    ASSERT_EQ (::mkdir ((rootPath + "/badFolder\xc3").c_str(), 0755), 0);
    safeReadersWriteRawFile (rootPath + "/badFolder\xc3/inside.xml", "x");
    // The fixture's files are empty, so one gets content to show that the copy carries data and
    // not just names.
    ASSERT_TRUE (root.getChildFile ("sub/d.xml").replaceWithText ("kept"));

    // Everything that can be named is copied, links followed; the two bad names make it false.
    const auto copy = TestSupport::freshFolder ("safe-readers-copy").getChildFile ("copy");
    // False means that something was left out, not that nothing was copied: the checks below still
    // find every entry with a valid name.
    EXPECT_FALSE (SafeReaders::copyFolder (root, copy));
    juce::StringArray copied;
    for (const auto& file : SafeReaders::findChildFiles (copy, juce::File::findFiles, true))
        copied.add (file.getRelativePathFrom (copy));
    EXPECT_EQ (copied.joinIntoString (" | "),
               ".hidden.xml | .hiddenFolder/g.xml | B.XML | a.xml | c.txt | sub/d.xml | sub/deeper/e.XML | "
               "sub/deeper/f.json | sub/toOutside/linked.xml");
    EXPECT_EQ (copy.getChildFile ("sub/d.xml").loadFileAsString(), "kept");
    // The link became a real folder with its own copy of linked.xml, so the copy does not depend
    // on the outside folder.
    EXPECT_FALSE (copy.getChildFile ("sub/toOutside").isSymbolicLink());

    // A clean folder copies whole.
    const auto cleanCopy = copy.getSiblingFile ("clean");
    EXPECT_TRUE (SafeReaders::copyFolder (root.getChildFile ("sub"), cleanCopy));
    EXPECT_TRUE (cleanCopy.getChildFile ("deeper/e.XML").existsAsFile());
    // A source that does not exist is a failure, unlike deleting a folder that is already gone,
    // which succeeds below.
    EXPECT_FALSE (SafeReaders::copyFolder (root.getChildFile ("missing"), cleanCopy.getSiblingFile ("none")));

    // Deleting goes through the bad names and never through the link to the outside folder.
    EXPECT_TRUE (SafeReaders::deleteRecursively (root));
    EXPECT_FALSE (root.exists());
    EXPECT_TRUE (outside.getChildFile ("linked.xml").existsAsFile());
    // The second call finds nothing and still returns true, so callers need not check for
    // existence first. An empty File is refused instead, as it names no folder at all.
    EXPECT_TRUE (SafeReaders::deleteRecursively (root));
    EXPECT_FALSE (SafeReaders::deleteRecursively (juce::File()));
}

// The existence check matters as well: two empty File objects would also compare equal.
TEST (SafeReadersSystemPaths, ExecutableFileIsTheOneJuceNames)
{
    EXPECT_EQ (SafeReaders::executableFile(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    EXPECT_TRUE (SafeReaders::executableFile().existsAsFile());
}
} // namespace
