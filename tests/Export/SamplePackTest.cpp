/*
 * Builds sample packs in a scratch folder and checks them from both sides: as raw bytes against
 * the expected layout, and through a reader that looks entries up by kind and id. Tests either
 * append entries directly with SamplePackWriter or hand a small ValueTree project to
 * writeMonolithSamplePack, which packs its samples and can write a JSON manifest. An entry is
 * found only once it is in the pack file, so writing comes before reading throughout. The failure
 * cases matter as much as the successes: a damaged pack, a full disk, a bad sample or a blocked
 * copy has to be reported without spoiling the data already there.
 */
#include "../TestSupport.h"
#include "SampleProjectFixtures.h"

#include "Export/MonolithSamplePack.h"
#include "Export/SamplePackEntry.h"
#include "Export/SamplePackReader.h"
#include "Export/SamplePackWriter.h"
#include "Export/SamplePathResolution.h"

#include <Parameters/Identifiers.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace SamplePackEntry;

using TestSupport::readAll;

std::string entryBytes (const juce::File& pack, juce::uint32 kind, juce::uint64 id)
{
    SamplePackReader reader (pack);
    return readAll (reader.openEntry (kind, id));
}

using namespace ExportFixtures;

// Splits only at the two-character pair, so a lone carriage return or line feed stays inside its
// piece where a caller can detect it. Text that ends in the pair gives a last empty piece:
// "a\r\nb\r\n" becomes "a", "b" and "".
std::vector<std::string> splitCrLf (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;

    for (size_t pos; (pos = text.find ("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back (text.substr (start, pos - start));

    lines.push_back (text.substr (start));
    return lines;
}

class SamplePackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::freshFolder ("SamplePackTest");
        // Keeps the searches for missing samples out of the build tree.
        setSampleSearchExecutableFolderForTesting (folder.getChildFile ("exe"));
        // Only the path is set here. The file doesn't exist until a test creates it, which the
        // tests for missing and empty packs rely on.
        pack = folder.getChildFile ("PluginData.rom");
    }

    // The search folder is held outside the fixture, so it has to be reset or later tests would
    // still search below this test's folder.
    void TearDown() override { setSampleSearchExecutableFolderForTesting ({}); }

    juce::File folder, pack;
};
} // namespace

//==============================================================================
TEST (SamplePackPathIdTest, FollowsTheStringHashOverForwardSlashes)
{
    EXPECT_EQ (pathId ("SCREENSHOT"), screenshotId);
    // The check above compares two values from the code under test, so both could change together.
    // The literal pins the id that existing packs already contain.
    EXPECT_EQ (screenshotId, 0xF5F5BE00B9C0849EULL);
    EXPECT_EQ (pathId (""), 0u);

    const juce::String paths[] = { "C:/Samples/kick.wav", "/home/u/Sä/ストリングス.wav", "a" };

    // hashCode64 returns a signed number; the cast keeps the same 64 bits, so a negative hash
    // matches its unsigned id.
    for (const auto& path : paths)
        EXPECT_EQ (pathId (path), (juce::uint64) path.hashCode64()) << path;

    // Backslashes count as forward slashes before hashing, so both spellings of a path share one
    // entry. Letter case is kept, so Kick and kick remain two samples.
    EXPECT_EQ (pathId ("C:\\Samples\\kick.wav"), pathId ("C:/Samples/kick.wav"));
    EXPECT_NE (pathId ("C:/Samples/Kick.wav"), pathId ("C:/Samples/kick.wav"));
}

//==============================================================================
TEST_F (SamplePackTest, EntriesFollowEachOtherWithLittleEndianHeaders)
{
    SamplePackWriter writer (pack, false);
    ASSERT_TRUE (writer.appendEntry (7, 0x0102030405060708ULL, "abc", 3));
    ASSERT_TRUE (writer.appendEntry (audioKind, 9, nullptr, 0));

    // An entry is a 4-byte kind, an 8-byte length, an 8-byte id and then the payload. The length
    // counts the id too: 3 + 8 = 0x0b for "abc", and 8 for the empty payload. The total of 43 is
    // 20 + 3 + 20 and must be passed, because the string would otherwise end at its first zero
    // byte. "abc" is a separate literal since a hex escape would swallow its letters as further
    // digits.
    const std::string expected ("\x07\x00\x00\x00"
                                "\x0b\x00\x00\x00\x00\x00\x00\x00"
                                "\x08\x07\x06\x05\x04\x03\x02\x01"
                                "abc"
                                "\x02\x00\x00\x00"
                                "\x08\x00\x00\x00\x00\x00\x00\x00"
                                "\x09\x00\x00\x00\x00\x00\x00\x00",
                                43);
    // The writer is still alive at this point, so an entry must have reached the file when
    // appendEntry returns, not when the writer is destroyed.
    EXPECT_EQ (TestSupport::fileBytes (pack), expected);

    EXPECT_EQ (entryBytes (pack, 7, 0x0102030405060708ULL), "abc");
    EXPECT_EQ (entryBytes (pack, audioKind, 9), "");
    // This id exists under kind 7 only. Kind and id together form the key, so asking for it as
    // audio finds nothing.
    EXPECT_EQ (entryBytes (pack, audioKind, 0x0102030405060708ULL), "<none>");
}

TEST_F (SamplePackTest, StateImageAndStreamedEntriesReadBack)
{
    juce::ValueTree state (IDs::KAVRINO_STATE);
    state.setProperty ("name", "Strö \"x\"", nullptr);
    state.appendChild (juce::ValueTree (IDs::INSTRUMENT), nullptr);

    juce::Image image (juce::Image::ARGB, 5, 3, true);
    // The far corner of the 5 by 3 image is set, so a wrong size or row order shows. The colour is
    // fully opaque because ARGB images hold premultiplied colours, and a translucent one could
    // come back slightly rounded.
    image.setPixelAt (4, 2, juce::Colour (0xff123456));

    // Bigger than one copy block, so the stream is read in several pieces.
    juce::MemoryBlock big (1048576 * 2 + 17);
    // The cast keeps the low byte, giving 7, 38, 69 and so on, so dropped or shifted bytes show up
    // in the comparison.
    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) (i * 31 + 7);

    {
        SamplePackWriter writer (pack, false);
        ASSERT_TRUE (writer.appendState (state));
        // The stream refers to the block without copying it, so the block has to outlive the
        // stream.
        juce::MemoryInputStream source (big, false);
        ASSERT_TRUE (writer.appendEntry (audioKind, 42, source, (juce::int64) big.getSize()));
        ASSERT_TRUE (writer.appendImage (screenshotId, image));
    }

    SamplePackReader reader (pack);
    ASSERT_TRUE (reader.buildIndex());

    // Compares type, properties and children. The == operator would only ask whether both handles
    // share one underlying tree, which a tree read from disk never does.
    EXPECT_TRUE (reader.readState().isEquivalentTo (state));

    EXPECT_EQ (readAll (reader.openEntry (audioKind, 42)),
               std::string ((const char*) big.getData(), big.getSize()));

    auto imageStream = reader.openEntry (imageKind, screenshotId);
    ASSERT_NE (imageStream, nullptr);
    auto decoded = juce::ImageFileFormat::loadFrom (*imageStream);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 5);
    EXPECT_EQ (decoded.getHeight(), 3);
    EXPECT_EQ (decoded.getPixelAt (4, 2).getARGB(), 0xff123456u);
}

TEST_F (SamplePackTest, WriterEmptiesAnExistingFileUnlessAppending)
{
    // Each writer is a temporary that is gone at the end of its statement, so the file is closed
    // before the next writer opens it.
    SamplePackWriter (pack, false).appendEntry (5, 1, "one", 3);
    SamplePackWriter (pack, true).appendEntry (5, 2, "two", 3);
    EXPECT_EQ (entryBytes (pack, 5, 1), "one");
    EXPECT_EQ (entryBytes (pack, 5, 2), "two");

    // Constructing the writer is enough to empty the file; nothing has to be appended first.
    SamplePackWriter fresh (pack, false);
    EXPECT_TRUE (pack.existsAsFile());
    EXPECT_EQ (pack.getSize(), 0);

    const auto created = folder.getChildFile ("new.rom");
    SamplePackWriter make (created, true);
    EXPECT_TRUE (created.existsAsFile());
    EXPECT_EQ (created.getSize(), 0);
}

TEST_F (SamplePackTest, FailedAppendsLeaveOnlyWholeEntries)
{
    SamplePackWriter writer (pack, false);
    ASSERT_TRUE (writer.appendEntry (5, 1, "keep", 4));
    const auto before = TestSupport::fileBytes (pack);

    // The source holds 5 bytes but 100 are promised. By the time the shortage is noticed a header
    // may already be written, so the writer must take back everything it added for this entry.
    juce::MemoryInputStream shortSource ("12345", 5, false);
    EXPECT_FALSE (writer.appendEntry (audioKind, 2, shortSource, 100));
    EXPECT_FALSE (writer.appendImage (screenshotId, juce::Image()));

    juce::WavAudioFormat wav;
    EXPECT_FALSE (writer.appendSample (folder.getChildFile ("absent.wav"), 3, wav, 24));

    const auto notAudio = folder.getChildFile ("text.wav");
    notAudio.replaceWithText ("not audio at all");
    EXPECT_FALSE (writer.appendSample (notAudio, 4, wav, 24));

    // Covers all four failures above at once: any stray header or partial payload would make the
    // file differ from the snapshot.
    EXPECT_EQ (TestSupport::fileBytes (pack), before);

    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    // The folder for this file can't exist because a plain file has its name. The constructor
    // returns nothing, so the problem has to show in the result of appendEntry.
    EXPECT_FALSE (SamplePackWriter (blocker.getChildFile ("x.rom"), true).appendEntry (1, 0, "x", 1));
}

TEST_F (SamplePackTest, WriteToAFullDiskFails)
{
    // On Linux this device opens normally but fails each write as if no space were left. The
    // writer opens it for appending, so it doesn't begin by emptying the device.
    const juce::File full ("/dev/full");

    if (! full.exists())
        GTEST_SKIP() << "no /dev/full";

    std::vector<char> payload (40000, 'x');
    EXPECT_FALSE (SamplePackWriter (full, true).appendEntry (audioKind, 1, payload.data(), payload.size()));
}

//==============================================================================
TEST_F (SamplePackTest, ReaderWithoutFileFindsNothing)
{
    SamplePackReader reader (folder.getChildFile ("missing.rom"));
    EXPECT_FALSE (reader.buildIndex());
    EXPECT_EQ (reader.openEntry (stateKind, stateId), nullptr);
    EXPECT_FALSE (reader.readState().isValid());

    // A zero-length file is a valid pack without entries, so indexing succeeds, whereas a missing
    // file makes it fail. Lookups come back empty in both cases.
    pack.create();
    SamplePackReader empty (pack);
    EXPECT_TRUE (empty.buildIndex());
    EXPECT_EQ (empty.openEntry (stateKind, stateId), nullptr);
    EXPECT_FALSE (empty.readState().isValid());
}

TEST_F (SamplePackTest, LaterEntryOfTheSameKindAndIdWins)
{
    SamplePackWriter writer (pack, false);
    writer.appendEntry (audioKind, 8, "first", 5);
    writer.appendEntry (imageKind, 8, "image", 5);
    writer.appendEntry (audioKind, 8, "second", 6);

    // Appending never replaces earlier bytes, so both audio entries are in the file and the later
    // one is used. The image entry with the same id lies between them and must not be affected.
    EXPECT_EQ (entryBytes (pack, audioKind, 8), "second");
    EXPECT_EQ (entryBytes (pack, imageKind, 8), "image");
}

TEST_F (SamplePackTest, TruncatedOrCorruptPackFindsOnlyTheWholeEntriesBefore)
{
    {
        SamplePackWriter writer (pack, false);
        writer.appendEntry (5, 1, "first", 5);    // 25 bytes
        writer.appendEntry (5, 2, "second!!", 8); // 28 bytes, ends at 53
        writer.appendEntry (5, 3, "third", 5);    // ends at 78
    }
    const auto whole = TestSupport::fileBytes (pack);
    // The byte offsets used below depend on this layout, 25 + 28 + 25, so the test stops here if
    // it changes.
    ASSERT_EQ (whole.size(), 78u);

    // Returns a copy of the pack with the second entry's length replaced. That entry starts at 25
    // and its length follows the 4-byte kind, lowest byte first: 1000 is stored as e8 03 and six
    // zeros. The correct value would be 16, for 8 id bytes and 8 payload bytes.
    auto withLength = [&] (juce::uint64 length)
    {
        auto bytes = whole;
        for (int i = 0; i < 8; ++i)
            bytes[(size_t) (25 + 4 + i)] = (char) ((length >> (8 * i)) & 0xff);
        return bytes;
    };

    struct Case
    {
        const char* what;
        std::string bytes;
    };

    // The cuts leave 2 of 8 length bytes, 3 of 8 id bytes and 5 of 8 payload bytes. A length of 3
    // can't even cover the id, 1000 runs past the 78 bytes in the file, and the top bit turns the
    // value negative if it is read as signed.
    const Case cases[] = {
        { "cut inside the second header's length", whole.substr (0, 25 + 6) },
        { "cut inside the second header's id", whole.substr (0, 25 + 15) },
        { "cut inside the second payload", whole.substr (0, 50) },
        { "length below the id field", withLength (3) },
        { "length past the end", withLength (1000) },
        { "length with the top bit set", withLength (0x8000000000000010ULL) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pack.replaceWithData (c.bytes.data(), c.bytes.size());

        SamplePackReader reader (pack);
        EXPECT_FALSE (reader.buildIndex());
        // A failed index still serves the entries before the damage. Entries are reached by
        // stepping from one length to the next, so a bad second length also hides the third entry,
        // although its bytes are intact.
        EXPECT_EQ (readAll (reader.openEntry (5, 1)), "first");
        EXPECT_EQ (reader.openEntry (5, 2), nullptr);
        EXPECT_EQ (reader.openEntry (5, 3), nullptr);
    }

    // A failed index is tried again once the file is whole.
    pack.replaceWithData (whole.data(), whole.size());
    SamplePackReader reader (pack);
    // 40 bytes end inside the second entry, which spans 25 to 53, so the first attempt has to
    // fail.
    pack.replaceWithData (whole.data(), 40);
    EXPECT_FALSE (reader.buildIndex());
    pack.replaceWithData (whole.data(), whole.size());
    // buildIndex isn't called again here: openEntry itself has to retry after the failure, on the
    // same reader.
    EXPECT_EQ (readAll (reader.openEntry (5, 3)), "third");
}

TEST_F (SamplePackTest, EntriesBeyondFourGigabytesAreFound)
{
    // The cast comes before the shift because 5 << 30 doesn't fit in a 32-bit int. The result,
    // 5368709123, lies above 4294967296, so a length or offset cut to 32 bits would be wrong.
    const juce::int64 hugePayload = ((juce::int64) 5 << 30) + 3;

    {
        juce::FileOutputStream out (pack);
        ASSERT_TRUE (out.openedOk());
        out.writeInt (audioKind);
        out.writeInt64 (hugePayload + 8);
        out.writeInt64 (77);
        // Moves to the last payload byte, so that writing one byte gives the file the exact size
        // of a whole entry.
        ASSERT_TRUE (out.setPosition (headerSize + hugePayload - 1));
        out.writeByte (0);
    }

    // The seek leaves a hole; without sparse files this test would need gigabytes.
    struct stat info;
    ASSERT_EQ (stat (pack.getFullPathName().toRawUTF8(), &info), 0);

    // st_blocks counts units of 512 bytes, so this measures the space really used. More than 16
    // MiB means the hole was filled in.
    if ((juce::int64) info.st_blocks * 512 > ((juce::int64) 1 << 24))
        GTEST_SKIP() << "the file system does not keep sparse files";

    // This entry starts beyond 4 GiB and can only be found if the reader steps over the huge one
    // with 64-bit offsets.
    ASSERT_TRUE (SamplePackWriter (pack, true).appendEntry (5, 1, "after", 5));

    SamplePackReader reader (pack);
    ASSERT_TRUE (reader.buildIndex());
    auto huge = reader.openEntry (audioKind, 77);
    ASSERT_NE (huge, nullptr);
    EXPECT_EQ (huge->getTotalLength(), hugePayload);
    EXPECT_EQ (readAll (reader.openEntry (5, 1)), "after");
    pack.deleteFile();
}

//==============================================================================
TEST (SamplePackManifestEscapeTest, EscapesWhatJsonNeeds)
{
    const std::pair<juce::String, juce::String> cases[] = {
        { "plain name", "plain name" },
        { "a\tb\nc\rd", "a\\tb\\nc\\rd" },
        { "say \"hi\" C:\\x", "say \\\"hi\\\" C:\\\\x" },
        { juce::String::charToString (1) + "x" + juce::String::charToString (0x1f), "\\u0001x\\u001f" },
        { juce::String (juce::CharPointer_UTF8 ("Str\xc3\xb6m \xe2\x98\x83")),
          juce::String (juce::CharPointer_UTF8 ("Str\xc3\xb6m \xe2\x98\x83")) },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (escapeSampleManifestString (text), expected) << text;
}

TEST_F (SamplePackTest, PacksEachDistinctStoredPathOnceAndWritesTheManifest)
{
    // Same file name in two folders, and a name that differs only in case.
    const auto kickA = writeWav (folder.getChildFile ("A/kick.wav"), 1, 44100.0, 300, 16, 1);
    const auto kickB = writeWav (folder.getChildFile ("B/kick.wav"), 2, 48000.0, 200, 24, 2);
    const auto kickUpper = writeWav (folder.getChildFile ("A/KICK.wav"), 1, 22050.0, 100, 16, 3);
    // Has the same id as kickA's path, so the third sample below counts as a duplicate and "again"
    // doesn't appear in the manifest.
    const auto backslashed = kickA.getFullPathName().replaceCharacter ('/', '\\');
    const juce::String oddName (juce::CharPointer_UTF8 ("Kick \xc3\xa4 \"1\"\t"));

    const auto project =
        makeProject ({ { { oddName, kickA.getFullPathName() }, { "B", kickB.getFullPathName() } },
                       { { "again", backslashed }, { "upper", kickUpper.getFullPathName() } } });
    const auto manifest = folder.getChildFile ("Out/Synth-SampleExportManifest.json");
    manifest.getParentDirectory().createDirectory();
    // The old content has to be replaced: if it were kept, the line count and the first line below
    // would be wrong.
    manifest.replaceWithText ("old content that is longer than nothing");

    SamplePackWriter writer (pack, false);
    juce::String error;
    SamplePackOptions options;
    options.manifestFile = manifest;
    ASSERT_TRUE (writeMonolithSamplePack (writer, project, error, options)) << error;
    EXPECT_TRUE (error.isEmpty());

    const juce::File files[] = { kickA, kickB, kickUpper };

    // The options keep the original audio, so each payload must equal its source file byte for
    // byte.
    for (const auto& file : files)
        EXPECT_EQ (entryBytes (pack, audioKind, pathId (file.getFullPathName())),
                   TestSupport::fileBytes (file))
            << file.getFullPathName();

    // Exactly three entries, in sample order: A, B, upper.
    juce::int64 offset = 0;
    std::vector<juce::uint64> ids;
    juce::FileInputStream in (pack);
    // Walks the raw headers without SamplePackReader, which would hide a duplicate entry because
    // it returns only one per id.
    while (offset < in.getTotalLength())
    {
        in.setPosition (offset);
        EXPECT_EQ (in.readInt(), (int) audioKind);
        const auto length = in.readInt64();
        ids.push_back ((juce::uint64) in.readInt64());
        // The kind and length fields take 12 bytes, and the length already includes the 8-byte id,
        // so this lands on the next header.
        offset += 12 + length;
    }
    EXPECT_EQ (ids,
               (std::vector<juce::uint64>{ pathId (kickA.getFullPathName()), pathId (kickB.getFullPathName()),
                                           pathId (kickUpper.getFullPathName()) }));

    const auto text = TestSupport::fileBytes (manifest);
    const auto lines = splitCrLf (text);
    // Opening brace, eight fields, the line that opens the list, three samples, two closing lines,
    // and the empty piece after the final line break make 16.
    ASSERT_EQ (lines.size(), 16u) << text;

    for (const auto& line : lines)
        EXPECT_EQ (line.find_first_of ("\r\n"), std::string::npos) << line;

    EXPECT_EQ (lines.front(), "{");
    EXPECT_EQ (lines[1], "  \"format\": \"KavrinoMonolithExportManifest\",");
    EXPECT_EQ (lines[2], "  \"version\": 1,");
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    EXPECT_TRUE (std::regex_match (
        lines[3],
        std::regex (R"re(  "createdUtc": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)",)re")))
        << lines[3];
    EXPECT_EQ (lines[9], "  \"samples\": [");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The id is written as a signed number and may be negative.
    EXPECT_EQ (
        lines[10].rfind ("    { \"id\": " + std::to_string ((juce::int64) pathId (kickA.getFullPathName())) +
                             ", \"bytes\": ",
                         0),
        0u)
        << lines[10];
    // Samples are separated by commas, but the last one must not have one, or the JSON would be
    // invalid.
    EXPECT_EQ (lines[11].substr (lines[11].size() - 3), " },");
    EXPECT_EQ (lines[12].substr (lines[12].size() - 2), " }");
    EXPECT_EQ (lines[13], "  ]");
    EXPECT_EQ (lines[14], "}");
    EXPECT_EQ (lines[15], "");

    const auto json = juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_TRUE (json.isObject()) << text;
    EXPECT_EQ ((bool) json["storeOriginalAudio"], true);
    EXPECT_EQ ((int) json["packedSamples"], 3);
    // The project refers to four samples: three distinct paths are packed and the backslash
    // spelling is skipped.
    EXPECT_EQ ((int) json["duplicateSamplesSkipped"], 1);
    EXPECT_EQ ((juce::int64) json["totalSampleBytes"],
               kickA.getSize() + kickB.getSize() + kickUpper.getSize());
    EXPECT_TRUE (std::regex_match (lines[8], std::regex (R"re(  "samplePackingSeconds": \d+\.\d{3},)re")))
        << lines[8];

    const auto* samples = json["samples"].getArray();
    ASSERT_NE (samples, nullptr);
    ASSERT_EQ (samples->size(), 3);
    EXPECT_EQ ((juce::int64) (*samples)[0]["id"], (juce::int64) pathId (kickA.getFullPathName()));
    EXPECT_EQ ((juce::int64) (*samples)[0]["bytes"], kickA.getSize());
    // Parsing has to undo the escaping of the quotes and the tab, and keep the non-ASCII letter.
    EXPECT_EQ ((*samples)[0]["name"].toString(), oddName);
    EXPECT_EQ ((*samples)[0]["source"].toString(), kickA.getFullPathName());
    EXPECT_EQ ((*samples)[1]["source"].toString(), kickB.getFullPathName());
    EXPECT_EQ ((*samples)[2]["name"].toString(), "upper");
}

TEST_F (SamplePackTest, InstrumentWithoutSamplesWritesAnEmptyManifestList)
{
    const auto manifest = folder.getChildFile ("empty-SampleExportManifest.json");
    SamplePackOptions options;
    options.manifestFile = manifest;
    options.storeOriginalAudio = false;

    // Three ways to have no samples: an instrument without presets, a preset whose layer is empty,
    // and a root without an instrument.
    for (const auto& project :
         { makeProject ({}), makeProject ({ {} }), juce::ValueTree (IDs::KAVRINO_STATE) })
    {
        SamplePackWriter writer (pack, false);
        juce::String error;
        ASSERT_TRUE (writeMonolithSamplePack (writer, project, error, options));
        EXPECT_EQ (pack.getSize(), 0);

        const auto text = TestSupport::fileBytes (manifest);
        EXPECT_NE (text.find ("  \"storeOriginalAudio\": false,\r\n  \"packedSamples\": 0,\r\n"
                              "  \"duplicateSamplesSkipped\": 0,\r\n  \"totalSampleBytes\": 0,\r\n"),
                   std::string::npos)
            << text;
        // The last 26 characters, line breaks included. An empty list leaves a blank line between
        // its brackets.
        EXPECT_EQ (text.substr (text.size() - 26), "  \"samples\": [\r\n\r\n  ]\r\n}\r\n");
    }

    SamplePackWriter writer (pack, false);
    juce::String error;
    const auto absent = folder.getChildFile ("never.json");
    // With an empty manifest path, packing still has to succeed.
    options.manifestFile = juce::File();
    EXPECT_TRUE (writeMonolithSamplePack (writer, makeProject ({}), error, options));
    EXPECT_FALSE (absent.exists());
}

TEST_F (SamplePackTest, FirstBadSampleStopsThePackWithItsNameAndPath)
{
    const auto good = writeWav (folder.getChildFile ("good.wav"), 1, 44100.0, 64, 16, 4);
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("this is not audio");
    const auto missing = folder.getChildFile ("gone-7f3a.wav");

    struct Case
    {
        const char* what;
        juce::File file;
        bool storeOriginal;
        juce::String prefix;
    };

    // A file that doesn't exist gets its own message. One that exists but is empty is refused even
    // when the bytes would be stored as they are, while unreadable audio is tested with
    // re-encoding, which has to decode it.
    const Case cases[] = {
        { "missing file", missing, true, "ERROR: MISSING SAMPLE: " },
        { "missing file, re-encoded", missing, false, "ERROR: MISSING SAMPLE: " },
        { "zero-byte file", empty, true, "ERROR: MISSING/CORRUPT SAMPLE: " },
        { "unreadable audio, re-encoded", text, false, "ERROR: MISSING/CORRUPT SAMPLE: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The third path, ending in ".wavx", doesn't exist either, so the error shows which sample
        // stopped the run: it must name the second.
        const auto project = makeProject ({ { { "Good", good.getFullPathName() },
                                              { "Bad One", c.file.getFullPathName() },
                                              { "Never", good.getFullPathName() + "x" } } });
        SamplePackWriter writer (pack, false);
        juce::String error;
        SamplePackOptions options;
        options.storeOriginalAudio = c.storeOriginal;
        options.manifestFile = folder.getChildFile ("bad-manifest.json");

        EXPECT_FALSE (writeMonolithSamplePack (writer, project, error, options));
        EXPECT_EQ (error, c.prefix + "Bad One\n(Path: " + c.file.getFullPathName() + ")");
        // Samples packed before the failure stay in the pack, so after a false result the file may
        // hold a partial set. The manifest, in contrast, must not be written.
        EXPECT_NE (entryBytes (pack, audioKind, pathId (good.getFullPathName())), "<none>");
        EXPECT_FALSE (options.manifestFile.exists());
    }
}

TEST_F (SamplePackTest, ReencodedSamplesKeepTheirAudio)
{
    const auto source = writeWav (folder.getChildFile ("tone.wav"), 2, 48000.0, 1000, 16, 5);

    struct Case
    {
        int outputFormat;
        int bits;
        const char* formatName;
    };

    // Format 1 gives FLAC, 0 gives WAV, and 9 shows that another value falls back to WAV.
    const Case cases[] = { { 0, 24, "WAV file" }, { 1, 16, "FLAC file" }, { 9, 16, "WAV file" } };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioFormatReader* sourceReader = formats.createReaderFor (source);
    ASSERT_NE (sourceReader, nullptr);
    std::unique_ptr<juce::AudioFormatReader> sourceOwner (sourceReader);
    juce::AudioBuffer<float> expected (2, 1000);
    sourceReader->read (&expected, 0, 1000, 0, true, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.formatName);
        SamplePackWriter writer (pack, false);
        juce::String error;
        SamplePackOptions options;
        options.storeOriginalAudio = false;
        options.outputFormat = c.outputFormat;
        options.bitsPerSample = c.bits;
        ASSERT_TRUE (writeMonolithSamplePack (
            writer, makeProject ({ { { "Tone", source.getFullPathName() } } }), error, options))
            << error;

        SamplePackReader reader (pack);
        // The id comes from the stored source path, so re-encoding the audio doesn't change how it
        // is looked up.
        auto entry = reader.openEntry (audioKind, pathId (source.getFullPathName()));
        ASSERT_NE (entry, nullptr);
        auto* format = formats.findFormatForFileExtension (c.outputFormat == 1 ? "flac" : "wav");
        ASSERT_NE (format, nullptr);
        EXPECT_EQ (format->getFormatName(), c.formatName);
        // Ownership of the stream passes to the new reader. The true flag makes the format delete
        // the stream if it can't be opened, so it doesn't leak on failure.
        std::unique_ptr<juce::AudioFormatReader> decoded (format->createReaderFor (entry.release(), true));
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->sampleRate, 48000.0);
        EXPECT_EQ (decoded->numChannels, 2u);
        EXPECT_EQ (decoded->bitsPerSample, (unsigned int) c.bits);
        // Stops the test on a wrong length, because the reads and the comparison below count on
        // 1000 frames.
        ASSERT_EQ (decoded->lengthInSamples, 1000);

        juce::AudioBuffer<float> actual (2, 1000);
        decoded->read (&actual, 0, 1000, 0, true, true);

        // One 16-bit step is about 0.00003, so the tolerance allows roughly three steps of
        // rounding but no audible change.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_NEAR (actual.getSample (ch, i), expected.getSample (ch, i), 1.0e-4f) << ch << " " << i;
    }
}

//==============================================================================
TEST_F (SamplePackTest, CopyReplacesTheTargetOnlyWhenComplete)
{
    SamplePackWriter (pack, false).appendEntry (5, 1, "data", 4);
    const auto target = folder.getChildFile ("user/Company/Synth/PluginData.rom");
    target.getParentDirectory().createDirectory();
    // Longer than the new pack, so writing over it without shortening it would leave a tail and
    // fail the comparison.
    target.replaceWithText ("an older and much longer data file that must not be appended to");

    juce::String error;
    ASSERT_TRUE (copySamplePackFile (pack, target, error)) << error;
    EXPECT_EQ (TestSupport::fileBytes (target), TestSupport::fileBytes (pack));
    // The target must be the only item in its folder, so no temporary file may be left beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Neither parent folder exists yet, so the copy has to create them.
    const auto fresh = folder.getChildFile ("out/Synth_Data/PluginData.rom");
    ASSERT_TRUE (copySamplePackFile (pack, fresh, error)) << error;
    EXPECT_EQ (TestSupport::fileBytes (fresh), TestSupport::fileBytes (pack));

    // Failures say so and leave what was there.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("a file where a folder should be");
    // Cleared before each failing call, so that a message found afterwards comes from that call.
    error.clear();
    EXPECT_FALSE (copySamplePackFile (pack, blocker.getChildFile ("PluginData.rom"), error));
    EXPECT_FALSE (error.isEmpty());

    const auto folderTarget = folder.getChildFile ("taken/PluginData.rom");
    // Creates the target path itself as a folder that isn't empty, so a file can't take its place.
    folderTarget.getChildFile ("inside").createDirectory();
    error.clear();
    EXPECT_FALSE (copySamplePackFile (pack, folderTarget, error));
    EXPECT_TRUE (error.contains (folderTarget.getFullPathName()));
    EXPECT_TRUE (folderTarget.getChildFile ("inside").isDirectory());
    EXPECT_EQ (folderTarget.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
               1);

    error.clear();
    // The source is missing, and the target still holds the earlier good copy, which must survive
    // the failed call.
    EXPECT_FALSE (copySamplePackFile (folder.getChildFile ("none.rom"), target, error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (TestSupport::fileBytes (target), TestSupport::fileBytes (pack));
}
