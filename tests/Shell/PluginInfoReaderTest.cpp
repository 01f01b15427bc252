/*
 * Checks that a plugin info block survives the trip from encoder to file to reader, and what the
 * reader leaves behind when the file is bad. The tests build a block with KavrinoPluginInfo::Data,
 * damage its bytes where needed, write it to a scratch folder and hand the file to readPluginInfo.
 * They then compare the record and, in most cases, the trace text. That trace is a file on disk
 * shared by the tests, so the fixture clears the Logs folder as well as the scratch folder before
 * a test runs.
 */
#include "PluginInfoReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using TestSupport::fileBytes;

// Puts the first character in the top byte, so "Kvrx" becomes 0x4b767278. The array size of 5
// admits a literal of exactly four characters plus its terminator. The cast through uint8 keeps a
// negative char from spreading its sign over the higher bytes.
constexpr juce::uint32 fourCC (const char (&code)[5])
{
    return ((juce::uint32) (juce::uint8) code[0] << 24) | ((juce::uint32) (juce::uint8) code[1] << 16) |
           ((juce::uint32) (juce::uint8) code[2] << 8) | (juce::uint32) (juce::uint8) code[3];
}

std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return { data, data + block.getSize() };
}

// Overwrites four bytes in place in the block's little-endian order, whatever the host's order is.
// The assertion returns from this helper alone, so after a bad offset the calling test runs on
// with its bytes unchanged.
void putUInt32 (std::vector<juce::uint8>& bytes, size_t offset, juce::uint32 value)
{
    ASSERT_LE (offset + 4, bytes.size());
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
    std::memcpy (bytes.data() + offset, &littleEndian, 4);
}

class PluginInfoReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::testHome().getChildFile ("tmp/plugininfo");
        folder.deleteRecursively();
        folder.createDirectory();
        // Some tests compare the trace as a whole, so text left by an earlier test would fail
        // them. The call also removes a plain file standing at this path, not just a folder.
        logsFolder().deleteRecursively();
    }

    void TearDown() override { folder.deleteRecursively(); }

    static juce::File logsFolder() { return TestSupport::testHome().getChildFile (".config/Kavrino/Logs"); }
    static std::string traceText() { return fileBytes (getPluginInfoTraceFile()); }

    juce::File write (const std::vector<juce::uint8>& bytes, const char* name = "PluginInfo.dat")
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // A record that already holds an identity, to show what a failed read leaves alone.
    static KavrinoPluginInfo::Data previous() { return { "Before", "Old Firm", 1, 2 }; }

    juce::File folder;
};
} // namespace

TEST (KavrinoPluginInfoTest, EncodesMagicCodesAndLengthPrefixedUtf8LittleEndian)
{
    const auto company = juce::String::fromUTF8 ("Kl\xc3\xa4ng");
    const KavrinoPluginInfo::Data info ("Pad", company, fourCC ("Kvrx"), fourCC ("Qlrk"));

    EXPECT_EQ (info.name, "Pad");
    EXPECT_EQ (info.company, company);
    EXPECT_EQ (info.firstCode, fourCC ("Kvrx"));

    // Each uint32 has its low byte first, so the magic 0xaa5aa5aa starts with 0xaa 0xa5 and "Kvrx"
    // appears as x, r, v, K. The company length is 6 although the text has five characters,
    // because the length counts UTF-8 bytes.
    const std::vector<juce::uint8> expected{ 0xaa, 0xa5, 0x5a, 0xaa, 'x', 'r',  'v',  'K', 'k', 'r',
                                             'l',  'Q',  3,    0,    0,   0,    'P',  'a', 'd', 6,
                                             0,    0,    0,    'K',  'l', 0xc3, 0xa4, 'n', 'g' };
    EXPECT_EQ (bytesOf (info.block), expected);
    EXPECT_EQ (info.block.getSize(), 3u + 6u + 20u);
}

TEST_F (PluginInfoReaderTest, ReadsBackWhatTheEncoderWroteAndTracesEveryStep)
{
    const KavrinoPluginInfo::Data written ("Warm Keys", juce::String::fromUTF8 ("S\xc3\xb8ren Audio"),
                                           fourCC ("Kvrx"), fourCC ("Qlrk"));
    const auto file = write (bytesOf (written.block));

    KavrinoPluginInfo::Data read;
    readPluginInfo (read, file);

    EXPECT_EQ (read.name, written.name);
    EXPECT_EQ (read.company, written.company);
    EXPECT_EQ (read.firstCode, written.firstCode);
    EXPECT_EQ (read.secondCode, written.secondCode);
    EXPECT_EQ (read.block, written.block);

    // An exact match fixes the order of the steps and the CRLF endings too. The size is 20 fixed
    // bytes plus 9 for the name and 12 for the company, where the one non-ASCII letter takes two
    // bytes: 41.
    EXPECT_EQ (traceText(), "Loading: " + file.getFullPathName().toStdString() +
                                "\r\n"
                                "File size: 41 bytes\r\n"
                                "Token read: 0xaa5aa5aa\r\n"
                                "Expected:   0xaa5aa5aa\r\n"
                                "Read plugin name: Warm Keys\r\n"
                                "Read manufacturer: S\xc3\xb8ren Audio\r\n"
                                "SUCCESS: Loaded PluginInfo.dat\r\n");
}

TEST_F (PluginInfoReaderTest, TwentyByteBlockGivesEmptyNameAndCompany)
{
    // Magic, two codes and two zero lengths take four bytes each, which makes 20 the smallest
    // complete block.
    const KavrinoPluginInfo::Data empty ("", "", 7, 9);
    ASSERT_EQ (empty.block.getSize(), 20u);

    auto info = previous();
    readPluginInfo (info, write (bytesOf (empty.block)));

    EXPECT_EQ (info.name, "");
    EXPECT_EQ (info.company, "");
    EXPECT_EQ (info.firstCode, 7u);
    EXPECT_EQ (info.secondCode, 9u);
    EXPECT_NE (traceText().find ("SUCCESS: Loaded PluginInfo.dat\r\n"), std::string::npos);
}

TEST_F (PluginInfoReaderTest, BytesAfterTheCompanyAreIgnored)
{
    auto bytes = bytesOf (KavrinoPluginInfo::Data ("Name", "Firm", 1, 2).block);
    bytes.insert (bytes.end(), { 1, 2, 3, 4, 5 });

    KavrinoPluginInfo::Data info;
    readPluginInfo (info, write (bytes));

    EXPECT_EQ (info.name, "Name");
    EXPECT_EQ (info.company, "Firm");
    // The record keeps the whole file, trailing bytes included: 28 + 5 = 33.
    EXPECT_EQ (info.block.getSize(), bytes.size());
}

TEST_F (PluginInfoReaderTest, DamagedBlocksLeaveTheIdentityAndEmptyTheBytes)
{
    const auto good = bytesOf (KavrinoPluginInfo::Data ("Name", "Firm", 1, 2).block); // 28 bytes

    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
        const char* message;
    };

    // The company length still says 4, but only 3 bytes follow it.
    const auto truncated = std::vector<juce::uint8> (good.begin(), good.end() - 1);

    auto nameTooLong = good;
    putUInt32 (nameTooLong, 12, 13); // 12 bytes follow the length

    auto hugeName = good;
    // The largest uint32 would wrap a 32-bit sum of position and length, so this case needs a
    // check against the bytes that remain.
    putUInt32 (hugeName, 12, 0xffffffffu);

    auto companyTooLong = good;
    // The company length sits at 12 + 4 + 4 = 20, after the name, with 4 bytes behind it. A length
    // of 5 is therefore one too many.
    putUInt32 (companyTooLong, 20, 5);

    // 22 bytes pass the minimum size and hold the full name, but leave only 2 of the 4 bytes of
    // the company length.
    auto companyLengthCut = std::vector<juce::uint8> (good.begin(), good.begin() + 22);
    putUInt32 (companyLengthCut, 12, 4);

    auto bigEndianMagic = good;
    putUInt32 (bigEndianMagic, 0, 0xaaa55aaau);

    const Case cases[] = {
        { "truncated company", truncated, "ERROR: PluginInfo.dat string length exceeds remaining data\r\n" },
        { "name length past the end", nameTooLong,
          "ERROR: PluginInfo.dat string length exceeds remaining data\r\n" },
        { "name length 0xffffffff", hugeName,
          "ERROR: PluginInfo.dat string length exceeds remaining data\r\n" },
        { "company length past the end", companyTooLong,
          "ERROR: PluginInfo.dat string length exceeds remaining data\r\n" },
        { "company length cut short", companyLengthCut,
          "ERROR: Unexpected end of PluginInfo.dat while reading uint32\r\n" },
        { "magic stored big-endian", bigEndianMagic,
          "ERROR: Invalid token - file may be corrupt or wrong format\r\n" },
    };

    for (const auto& c : cases)
    {
        // Starts each case with no trace, so a message from the case before cannot satisfy the
        // search.
        getPluginInfoTraceFile().deleteFile();

        auto info = previous();
        readPluginInfo (info, write (c.bytes));

        const auto trace = traceText();
        EXPECT_NE (trace.find (c.message), std::string::npos) << c.what << "\n" << trace;
        EXPECT_EQ (trace.find ("SUCCESS"), std::string::npos) << c.what;
        // In the truncated company case the name itself is intact, yet it must be neither traced
        // nor stored. The identity changes only once the whole block has been read, while the
        // bytes are emptied on failure.
        EXPECT_EQ (trace.find ("Read plugin name"), std::string::npos) << c.what;
        EXPECT_EQ (info.name, "Before") << c.what;
        EXPECT_EQ (info.company, "Old Firm") << c.what;
        EXPECT_EQ (info.firstCode, 1u) << c.what;
        EXPECT_EQ (info.secondCode, 2u) << c.what;
        EXPECT_EQ (info.block.getSize(), 0u) << c.what;
    }
}

TEST_F (PluginInfoReaderTest, TokenIsTracedInLowerCaseHexWithoutLeadingZeros)
{
    auto bytes = bytesOf (KavrinoPluginInfo::Data ("Name", "Firm", 1, 2).block);
    putUInt32 (bytes, 0, 0x0000abcdu);

    KavrinoPluginInfo::Data info;
    readPluginInfo (info, write (bytes));

    EXPECT_NE (traceText().find ("File size: 28 bytes\r\nToken read: 0xabcd\r\nExpected:   0xaa5aa5aa\r\n"
                                 "ERROR: Invalid token - file may be corrupt or wrong format\r\n"),
               std::string::npos)
        << traceText();
}

TEST_F (PluginInfoReaderTest, FilesRejectedBeforeReadingKeepTheOldBytes)
{
    const auto path = [] (const juce::File& f)
    { return "Loading: " + f.getFullPathName().toStdString() + "\r\n"; };

    // 19 bytes that start like a good block.
    const auto twenty = bytesOf (KavrinoPluginInfo::Data ("", "", 1, 2).block);
    // One byte below the 20-byte minimum, so the size check alone must reject it, before the magic
    // is looked at.
    const auto nineteen = std::vector<juce::uint8> (twenty.begin(), twenty.end() - 1);
    const auto small = write (nineteen, "small.dat");
    const auto missing = folder.getChildFile ("missing.dat");
    const auto aFolder = folder.getChildFile ("folder.dat");
    ASSERT_TRUE (aFolder.createDirectory());

    struct Case
    {
        juce::File file;
        std::string trace;
    };

    const Case cases[] = {
        { small, path (small) + "File size: 19 bytes\r\nERROR: File too small\r\n" },
        { missing, path (missing) + "ERROR: File does not exist\r\n" },
        { aFolder, path (aFolder) + "ERROR: File does not exist\r\n" },
    };

    for (const auto& c : cases)
    {
        getPluginInfoTraceFile().deleteFile();

        auto info = previous();
        // Copied first because readPluginInfo works on the record itself. Unlike a damaged block,
        // a file turned away this early must leave the previous bytes in place.
        const auto oldBytes = info.block;
        readPluginInfo (info, c.file);

        EXPECT_EQ (traceText(), c.trace);
        EXPECT_EQ (info.block, oldBytes);
        EXPECT_EQ (info.name, "Before");
    }
}

TEST_F (PluginInfoReaderTest, ReadsWithoutATraceWhenTheLogsFolderCannotBeMade)
{
    ASSERT_TRUE (logsFolder().getParentDirectory().createDirectory());
    // A plain file with the folder's name stops the directory from being created. Reading must
    // still succeed and must not overwrite that file.
    ASSERT_TRUE (logsFolder().replaceWithText ("in the way"));

    KavrinoPluginInfo::Data info;
    readPluginInfo (info, write (bytesOf (KavrinoPluginInfo::Data ("Name", "Firm", 1, 2).block)));

    EXPECT_EQ (info.name, "Name");
    EXPECT_EQ (fileBytes (logsFolder()), "in the way");
    logsFolder().deleteFile();
}

TEST_F (PluginInfoReaderTest, CursorStopsAtTheEndOfItsBytes)
{
    // A length of 2, the text "ok" and three spare bytes: readString uses 6 of the 9, and the 3
    // left are one short of a uint32. The failed read must move neither the cursor nor the output
    // value.
    const juce::uint8 bytes[] = { 0x02, 0, 0, 0, 'o', 'k', 0x01, 0x02, 0x03 };
    PluginInfoCursor cursor (bytes, bytes + sizeof (bytes), getPluginInfoTraceFile());

    std::string text;
    ASSERT_TRUE (cursor.readString (text));
    EXPECT_EQ (text, "ok");
    EXPECT_EQ (cursor.remaining(), 3u);

    juce::uint32 value = 42;
    EXPECT_FALSE (cursor.readUInt32 (value));
    EXPECT_EQ (value, 42u);
    EXPECT_EQ (cursor.remaining(), 3u);
    EXPECT_EQ (traceText(), "ERROR: Unexpected end of PluginInfo.dat while reading uint32\r\n");
}
