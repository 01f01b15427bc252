/*
 * Checks the archives built by ZipPackageWriter in three ways: by reading them back with unzip and
 * Python, by comparing single header fields at computed offsets, and by provoking failures. Each
 * test queues entries with addFile() or addEntry() and then writes them in one go to a file or a
 * stream; problems with an entry show up only at that point. The failure tests share one rule: an
 * existing zip keeps its content and the error text tells what went wrong. The read-back tests
 * need unzip, /usr/bin/python3 and symbolic links, so they run on a Unix-like system.
 */
#include "../TestSupport.h"
#include <System/ZipPackageWriter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{
using TestSupport::runProcess;

juce::File writeBytes (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    if (size == 0)
        file.replaceWithText ({}); // replaceWithData() deletes the file for zero bytes
    else
        file.replaceWithData (data, size);

    return file;
}

// Writes UTF-8 without a byte order mark and with plain "\n" line ends. JUCE's default would turn
// them into "\r\n", and the sizes and contents compared later would no longer match the text.
juce::File writeEntryText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, "\n");
    return file;
}

// Zip fields are little-endian and often lie at odd offsets, so they are read byte by byte. The
// offset is not checked here; callers first assert the size of the block.
juce::uint16 readU16 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (block.getData()) + offset);
}

juce::uint32 readU32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

// Lists every entry as Python's zipfile sees it and writes each entry's data below the folder.
const char* const pythonLister = R"(import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print("bad:", z.testzip())
for i in z.infolist():
    print("%s|%d|%d|%d|%08x|%04x" % (i.filename, i.compress_type, i.file_size, i.create_system, i.external_attr, i.flag_bits))
    out = os.path.join(sys.argv[2], i.filename)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(z.read(i))
)";

/** A stream that delivers some bytes and then reports a read error. */
class FailingInputStream : public juce::InputStream
{
public:
    // A length of -1 means unknown, so a reader cannot size the entry in advance and has to read
    // until the stream ends or fails.
    juce::int64 getTotalLength() override { return -1; }
    // Never reports the end, so the reader can learn of the failure only from the -1 that read()
    // returns.
    bool isExhausted() override { return false; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    // Fills each request completely until at least 5000 bytes are out. With reads of 4096, for
    // example, the first two succeed and the third returns -1, so the error strikes in the middle
    // of an entry.
    int read (void* dest, int numBytes) override
    {
        if (position >= 5000)
            return -1;

        std::memset (dest, 'x', (size_t) numBytes);
        position += numBytes;
        return numBytes;
    }

private:
    juce::int64 position = 0;
};

/** A target that accepts a few bytes and then refuses every write. */
class FullOutputStream : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return written; }

    // Accepts a write only if it fits completely, so a total of exactly 40 still passes. A refused
    // write does not change the position.
    bool write (const void*, size_t numBytes) override
    {
        if (written + (juce::int64) numBytes > 40)
            return false;

        written += (juce::int64) numBytes;
        return true;
    }

private:
    juce::int64 written = 0;
};
} // namespace

TEST (ZipPackageWriterTest, Crc32MatchesTheStandardCheckValue)
{
    EXPECT_EQ (ZipPackageWriter::updateCrc32 (0, "123456789", 9), 0xCBF43926u);

    // Continuing over split input gives the same value.
    const auto first = ZipPackageWriter::updateCrc32 (0, "1234", 4);
    // The earlier result is passed back in as it stands; the caller needs no inversion or other
    // step between the parts. Zero is the value to start from.
    EXPECT_EQ (ZipPackageWriter::updateCrc32 (first, "56789", 5), 0xCBF43926u);
    EXPECT_EQ (ZipPackageWriter::updateCrc32 (0, "", 0), 0u);
}

TEST (ZipPackageWriterTest, TreeIsReadBackByUnzipAndPython)
{
    const auto folder = TestSupport::freshFolder ("zip-tree");
    const auto source = folder.getChildFile ("source");

    juce::MemoryBlock binary (20000);
    // The fixed seed gives the same bytes on every run, and random bytes hardly compress, unlike
    // the repetitive text below.
    juce::Random random (42);

    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) random.nextInt (256);

    juce::String text;

    for (int i = 0; i < 500; ++i)
        text << "line " << i << " of a compressible text\n";

    const auto module = writeBytes (source.getChildFile ("Demo.so"), binary.getData(), binary.getSize());
    const auto info = writeEntryText (source.getChildFile ("moduleinfo.json"), text);
    const auto empty = writeBytes (source.getChildFile ("empty.txt"), "", 0);
    const auto named =
        writeEntryText (source.getChildFile ("Notes.txt"), juce::String::fromUTF8 ("caf\xc3\xa9 notes"));

    ZipPackageWriter writer;
    writer.addFile (module, 9, "Demo.vst3/Contents/x86_64-linux/Demo.so",
                    ZipPackageWriter::defaultFileAttributes);
    writer.addFile (info, 9, "Demo.vst3/Contents/Resources/moduleinfo.json",
                    ZipPackageWriter::defaultFileAttributes);
    // No attributes are given here, and the listing still expects the same 01a40000 as for the
    // entries that pass defaultFileAttributes.
    writer.addFile (empty, 9, "Demo.vst3/Contents/Resources/empty.txt");
    writer.addFile (named, 0); // named after the file
    // The stream is told to copy the text, so it does not depend on the string's buffer. Nothing
    // in the test deletes the stream, because the writer takes it over.
    writer.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0,
                     juce::String::fromUTF8 ("Demo.vst3/Contents/Resources/\xc3\xa9t\xc3\xa9.xml"),
                     juce::Time::getCurrentTime(), 0);

    const auto zip = folder.getChildFile ("Demo_VST3.zip");
    juce::String error;
    double progress = 0.0;
    ASSERT_TRUE (writer.writeToFile (zip, error, &progress)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_DOUBLE_EQ (progress, 1.0);

    // unzip -t unpacks each entry in memory and compares its checksum, so an exit code of 0 covers
    // headers and data.
    const auto unzip = runProcess ({ "unzip", "-t", zip.getFullPathName() });
    ASSERT_TRUE (unzip.started);
    EXPECT_EQ (unzip.exitCode, 0u) << unzip.output;
    EXPECT_TRUE (unzip.output.contains ("No errors detected")) << unzip.output;

    // The script and the extracted folder join the source folder and the zip, which makes the four
    // children counted at the end of the test.
    const auto script = writeEntryText (folder.getChildFile ("list.py"), pythonLister);
    const auto extracted = folder.getChildFile ("extracted");
    const auto python = runProcess (
        { "/usr/bin/python3", script.getFullPathName(), zip.getFullPathName(), extracted.getFullPathName() });
    ASSERT_TRUE (python.started);
    ASSERT_EQ (python.exitCode, 0u) << python.output;

    auto lines = juce::StringArray::fromLines (python.output.trim());
    // One line for the result of testzip() and one for each of the five entries. "None" in the
    // first line means that no entry had a wrong checksum.
    ASSERT_EQ (lines.size(), 6) << python.output;
    EXPECT_EQ (lines[0], "bad: None");

    // name | method | size | made-by system (3 = UNIX) | external attributes | flags (UTF-8 names)
    const juce::StringArray expected{
        "Demo.vst3/Contents/x86_64-linux/Demo.so|8|20000|3|01a40000|0800",
        "Demo.vst3/Contents/Resources/moduleinfo.json|8|" + juce::String (info.getSize()) +
            "|3|01a40000|0800",
        "Demo.vst3/Contents/Resources/empty.txt|8|0|3|01a40000|0800",
        "Notes.txt|0|" + juce::String (named.getSize()) + "|3|01a40000|0800",
        juce::String::fromUTF8 ("Demo.vst3/Contents/Resources/\xc3\xa9t\xc3\xa9.xml|0|") +
            juce::String (text.getNumBytesAsUTF8()) + "|3|00000000|0800",
    };

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i + 1], expected[i]);

    EXPECT_EQ (TestSupport::fileBytes (extracted.getChildFile ("Demo.vst3/Contents/x86_64-linux/Demo.so")),
               TestSupport::fileBytes (module));
    EXPECT_EQ (
        TestSupport::fileBytes (extracted.getChildFile ("Demo.vst3/Contents/Resources/moduleinfo.json")),
        TestSupport::fileBytes (info));
    EXPECT_EQ (TestSupport::fileBytes (extracted.getChildFile ("Notes.txt")), TestSupport::fileBytes (named));
    EXPECT_EQ (
        extracted.getChildFile (juce::String::fromUTF8 ("Demo.vst3/Contents/Resources/\xc3\xa9t\xc3\xa9.xml"))
            .loadFileAsString(),
        text);

    // The deflated text shrinks; the random module and the stored entries do not.
    EXPECT_LT (zip.getSize(), (juce::int64) binary.getSize() + info.getSize() / 2 +
                                  (juce::int64) text.getNumBytesAsUTF8() + named.getSize() + 2000);

    // Nothing but the zip and the test's own files is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
}

TEST (ZipPackageWriterTest, HeadersFollowTheLayoutAtANonZeroPosition)
{
    ZipPackageWriter writer;
    // JUCE counts months from 0, so the 2 stands for March. The time has an odd number of seconds
    // on purpose, since the zip format stores seconds in steps of two.
    const juce::Time time (2025, 2, 1, 10, 20, 45); // 1 March 2025, local time
    writer.addEntry (new juce::MemoryInputStream ("hello", 5, true), 0, "a/b.txt", time, 0);

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // Moves the start of the archive to byte 6, so offsets counted from the start of the stream
    // would differ from those counted from the start of the archive.
    out.write ("PREFIX", 6);
    ASSERT_TRUE (writer.writeToStream (out));
    // Flushing trims the block to the bytes really written. Without it the block could be larger
    // and the size check below would fail.
    out.flush();

    const size_t base = 6;
    const size_t nameLength = 7, dataLength = 5;
    // With these numbers the directory starts at 6 + 30 + 7 + 5 = 48 and the end record at 48 + 46
    // + 7 = 101, so the block has 123 bytes. The constants 30, 46 and 22 are the fixed sizes of
    // the three zip records.
    const auto directory = base + 30 + nameLength + dataLength;
    const auto end = directory + 46 + nameLength;
    ASSERT_EQ (block.getSize(), end + 22);

    // Local header
    EXPECT_EQ (readU32 (block, base), 0x04034B50u);
    EXPECT_EQ (readU16 (block, base + 4), 10);
    // Only bit 11, UTF-8 names, is set. Bit 3 is clear, so the checksum and sizes must stand in
    // this header and not in a record after the data.
    EXPECT_EQ (readU16 (block, base + 6), 0x0800);
    EXPECT_EQ (readU16 (block, base + 8), 0); // stored
    // The time is packed as hour << 11 | minute << 5 | second / 2: 10, 20 and 22 give 0x5000 +
    // 0x0280 + 0x16 = 0x5296, so the 45th second is stored as 44.
    EXPECT_EQ (readU16 (block, base + 10), 0x5296);
    // The date is packed as (year - 1980) << 9 | month << 5 | day: 45, 3 and 1 give 0x5A00 + 0x60
    // + 1 = 0x5A61.
    EXPECT_EQ (readU16 (block, base + 12), 0x5A61);
    EXPECT_EQ (readU32 (block, base + 14), ZipPackageWriter::updateCrc32 (0, "hello", 5));
    EXPECT_EQ (readU32 (block, base + 18), 5u);
    // A stored entry has the same size before and after, so both fields are 5.
    EXPECT_EQ (readU32 (block, base + 22), 5u);
    EXPECT_EQ (readU16 (block, base + 26), nameLength);
    EXPECT_EQ (readU16 (block, base + 28), 0);
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()) + base + 30, nameLength + dataLength),
               "a/b.txthello");

    // Central directory: same shared fields, offsets relative to where the archive began
    EXPECT_EQ (readU32 (block, directory), 0x02014B50u);
    // The high byte 3 marks Unix as the system that made the entry, which tells readers to take
    // the upper half of the attributes as a Unix mode.
    EXPECT_EQ (readU16 (block, directory + 4), 0x0322);
    // These 24 bytes run from the version needed up to the name length. The directory has the
    // extra "made by" field in front, so the same fields start at 6 there and at 4 in the local
    // header.
    EXPECT_EQ (std::memcmp (static_cast<const char*> (block.getData()) + directory + 6,
                            static_cast<const char*> (block.getData()) + base + 4, 24),
               0);
    EXPECT_EQ (readU16 (block, directory + 30), 0);
    EXPECT_EQ (readU16 (block, directory + 32), 0);
    EXPECT_EQ (readU16 (block, directory + 34), 0);
    EXPECT_EQ (readU16 (block, directory + 36), 0);
    EXPECT_EQ (readU32 (block, directory + 38), 0u); // attributes 0 stay 0 for stream entries
    // The entry begins at byte 6 of the stream but at 0 of the archive.
    EXPECT_EQ (readU32 (block, directory + 42), 0u);

    // End record
    EXPECT_EQ (readU32 (block, end), 0x06054B50u);
    EXPECT_EQ (readU16 (block, end + 8), 1);
    EXPECT_EQ (readU16 (block, end + 10), 1);
    EXPECT_EQ (readU32 (block, end + 12), 46u + nameLength);
    // Also counted from the start of the archive: 48 - 6 = 42. The size before it is 46 + 7 = 53.
    EXPECT_EQ (readU32 (block, end + 16), (juce::uint32) (directory - base));
    EXPECT_EQ (readU16 (block, end + 20), 0);
}

TEST (ZipPackageWriterTest, EmptyArchiveIsTheEndRecordOnly)
{
    ZipPackageWriter writer;
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    double progress = 0.0;
    ASSERT_TRUE (writer.writeToStream (out, &progress));
    out.flush();

    ASSERT_EQ (block.getSize(), 22u);
    EXPECT_EQ (readU32 (block, 0), 0x06054B50u);

    // The counts, the size and offset of the directory, and the comment length are all 0 when
    // there are no entries.
    for (size_t offset = 4; offset < 22; offset += 2)
        EXPECT_EQ (readU16 (block, offset), 0) << offset;

    // An empty archive must still report full progress, although there is no entry to measure it
    // by.
    EXPECT_DOUBLE_EQ (progress, 1.0);
}

TEST (ZipPackageWriterTest, SymbolicLinkIsStoredAsLink)
{
    const auto folder = TestSupport::freshFolder ("zip-link");
    const auto real = writeEntryText (folder.getChildFile ("real.txt"), "the real data");
    const auto link = folder.getChildFile ("link.txt");
    // The target is relative and is stored in the link as written, so the archived link still
    // works wherever both files are unpacked side by side.
    ASSERT_EQ (symlink ("real.txt", link.getFullPathName().toRawUTF8()), 0);

    ZipPackageWriter writer;
    writer.addFile (link, 9, "B/link.txt", ZipPackageWriter::defaultFileAttributes);
    writer.addFile (real, 9, "B/real.txt", ZipPackageWriter::defaultFileAttributes);

    const auto zip = folder.getChildFile ("links.zip");
    juce::String error;
    ASSERT_TRUE (writer.writeToFile (zip, error)) << error;

    const auto script = writeEntryText (folder.getChildFile ("list.py"), pythonLister);
    const auto extracted = folder.getChildFile ("extracted");
    const auto python = runProcess (
        { "/usr/bin/python3", script.getFullPathName(), zip.getFullPathName(), extracted.getFullPathName() });
    ASSERT_EQ (python.exitCode, 0u) << python.output;

    const auto lines = juce::StringArray::fromLines (python.output.trim());
    ASSERT_EQ (lines.size(), 3) << python.output;
    // The data of the entry is the target's path, "real.txt", hence the size 8. 0xA1ED is the link
    // type 0xA000 with mode octal 0755, and the bits of 0x01A4 are already contained in it.
    EXPECT_EQ (lines[1], "B/link.txt|0|8|3|a1ed0000|0800"); // stored even at level 9; 0x01A4 | 0xA1ED
    EXPECT_EQ (lines[2], "B/real.txt|8|13|3|01a40000|0800");
    // The script writes the data of every entry to a plain file, so the link comes out as a text
    // file that holds its target path.
    EXPECT_EQ (extracted.getChildFile ("B/link.txt").loadFileAsString(), "real.txt");

    const auto unzip = runProcess ({ "unzip", "-t", zip.getFullPathName() });
    EXPECT_EQ (unzip.exitCode, 0u) << unzip.output;
}

TEST (ZipPackageWriterTest, LinkPointingOutsideTheArchiveFailsTheWrite)
{
    const auto folder = TestSupport::freshFolder ("zip-bad-link");
    const auto zip = writeEntryText (folder.getChildFile ("Old.zip"), "old archive");

    // An absolute path, a plain climb, and a climb hidden behind a step down. From "B", the last
    // one goes to the root, into "C", back to the root and then above it.
    for (auto* target : { "/etc/hostname", "../../outside.txt", "../C/../../x" })
    {
        const auto link = folder.getChildFile ("link");
        // symlink() fails if the name is already taken, so the link from the round before has to
        // go first.
        link.deleteFile();
        ASSERT_EQ (symlink (target, link.getFullPathName().toRawUTF8()), 0);

        ZipPackageWriter writer;
        writer.addFile (link, 9, "B/link", ZipPackageWriter::defaultFileAttributes);
        juce::String error;
        EXPECT_FALSE (writer.writeToFile (zip, error)) << target;
        EXPECT_TRUE (error.contains ("points outside the archive")) << error;
        EXPECT_EQ (zip.loadFileAsString(), "old archive");
    }

    struct Case
    {
        const char* storedPath;
        const char* target;
        bool safe;
    };

    // What counts is the depth along the way, starting from the link's own folder. "B/link" starts
    // at 1, so "../B/x" touches 0 and is fine, while "a/../../../x" runs 2, 1, 0, -1 and is
    // refused. A link at the root starts at 0 and may not climb at all. Absolute, drive-letter and
    // empty targets are refused outright.
    const Case cases[] = {
        { "B/Contents/link", "../Resources/x", true },
        { "B/link", "x/../y", true },
        { "B/link", "../B/x", true },
        { "B/link", "../../x", false },
        { "link", "../x", false },
        { "B/link", "a/../../../x", false },
        { "B/link", "/abs", false },
        { "B/link", "C:/x", false },
        { "B/link", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZipPackageWriter::isSafeLinkTarget (c.storedPath, c.target), c.safe)
            << c.storedPath << " -> " << c.target;
}

TEST (ZipPackageWriterTest, UnsafeEntryNamesFailBeforeAnythingIsWritten)
{
    // Names must be plain relative paths with forward slashes. A backslash is refused even without
    // a climb, and so are empty and "." parts that would do no harm by themselves, a drive letter
    // with or without a slash, and a leading "~".
    const char* const refused[] = { "/etc/passwd",
                                    "../up.txt",
                                    "a/../../up.txt",
                                    "a\\..\\..\\up.txt",
                                    "a\\b.txt",
                                    "C:/x.txt",
                                    "c:x.txt",
                                    "./a.txt",
                                    "a//b.txt",
                                    "a/./b",
                                    "a/..",
                                    "~/x.txt",
                                    "" };

    for (auto* name : refused)
    {
        ZipPackageWriter writer;
        // The good entry comes first, so an output size of 0 proves that all names are checked
        // before the first byte goes out.
        writer.addEntry (new juce::MemoryInputStream ("ok", 2, true), 0, "fine/first.txt", {}, 0);
        writer.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, juce::String (name), {}, 0);

        juce::MemoryOutputStream out;
        EXPECT_FALSE (writer.writeToStream (out)) << name;
        EXPECT_EQ (out.getDataSize(), 0u) << name;
        EXPECT_TRUE (writer.getLastError().contains ("not allowed")) << name;
    }

    // Dots are refused only when they make up a whole part of the path; inside a name or at its
    // start they are fine, and so are spaces.
    for (auto* name : { "Demo.vst3/Contents/Resources/a.json", "plain.txt", "dots..in..name.txt",
                        "dir/.hidden", "a b/c-d_e.txt" })
        EXPECT_TRUE (ZipPackageWriter::isSafeEntryName (name)) << name;
}

TEST (ZipPackageWriterTest, FailedWriteKeepsTheOldZipAndSaysWhy)
{
    const auto folder = TestSupport::freshFolder ("zip-fail");
    const auto zip = writeEntryText (folder.getChildFile ("Old_VST3.zip"), "old archive");

    struct Case
    {
        const char* what;
        // Adds the entry that is meant to fail to a writer that already holds a good one.
        std::function<void (ZipPackageWriter&)> fill;
        const char* messagePart;
    };

    const std::vector<Case> cases{
        { "missing source",
          [&] (ZipPackageWriter& w) { w.addFile (folder.getChildFile ("gone.bin"), 9, "B/gone.bin", 0); },
          "gone.bin" },
        { "read error",
          [] (ZipPackageWriter& w) { w.addEntry (new FailingInputStream(), 9, "B/x.bin", {}, 0); },
          "B/x.bin" },
        { "bad name",
          [] (ZipPackageWriter& w)
          { w.addEntry (new juce::MemoryInputStream ("x", 1, true), 9, "../x", {}, 0); },
          "not allowed" },
    };

    for (const auto& c : cases)
    {
        ZipPackageWriter writer;
        // Puts a sound entry before the faulty one, so a failure later in the list has to undo or
        // avoid what the first entry would have left behind.
        writer.addEntry (new juce::MemoryInputStream ("first", 5, true), 9, "B/first.txt", {}, 0);
        c.fill (writer);

        juce::String error;
        EXPECT_FALSE (writer.writeToFile (zip, error)) << c.what;
        EXPECT_TRUE (error.contains (c.messagePart)) << c.what << ": " << error;
        // The message has to name both the cause and the zip concerned, since the caller shows or
        // logs nothing else from the writer here.
        EXPECT_TRUE (error.contains (zip.getFullPathName())) << c.what << ": " << error;
        EXPECT_EQ (zip.loadFileAsString(), "old archive") << c.what;
        // Only the old zip may remain, so a temporary file left by the failed write would be
        // noticed.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.what;
    }
}

TEST (ZipPackageWriterTest, UnwritableTargetFailsWithAMessage)
{
    const auto folder = TestSupport::freshFolder ("zip-unwritable");
    const auto blocker = writeEntryText (folder.getChildFile ("not-a-folder"), "x");
    folder.getChildFile ("Folder.zip").createDirectory();

    // Two different obstacles: in the first case the parent is a plain file, in the second a
    // folder already has the name of the zip.
    for (const auto& target : { blocker.getChildFile ("Out.zip"), folder.getChildFile ("Folder.zip") })
    {
        ZipPackageWriter writer;
        writer.addEntry (new juce::MemoryInputStream ("x", 1, true), 9, "B/x.txt", {}, 0);

        juce::String error;
        EXPECT_FALSE (writer.writeToFile (target, error)) << target.getFullPathName();
        EXPECT_TRUE (error.startsWith ("Cannot write the zip " + target.getFullPathName())) << error;
    }

    EXPECT_EQ (blocker.loadFileAsString(), "x");
    EXPECT_TRUE (folder.getChildFile ("Folder.zip").isDirectory());

    if (geteuid() != 0) // the owner's permissions do not hold back root
    {
        const auto locked = folder.getChildFile ("locked");
        const auto zip = writeEntryText (locked.getChildFile ("Old.zip"), "old archive");
        // Locks the folder itself but not its content. On Unix, creating or replacing a file needs
        // write permission on the folder, so the write fails although Old.zip itself may be
        // written.
        ASSERT_TRUE (locked.setReadOnly (true, false));

        ZipPackageWriter writer;
        writer.addEntry (new juce::MemoryInputStream ("x", 1, true), 9, "B/x.txt", {}, 0);
        juce::String error;
        EXPECT_FALSE (writer.writeToFile (zip, error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (zip.loadFileAsString(), "old archive");
        // Unlocks the folder so that a later run can clear it. The checks since the lock are
        // EXPECTs, which do not leave the test early, so this line is reached after a failed check
        // too.
        locked.setReadOnly (false, false);
    }
}

TEST (ZipPackageWriterTest, RefusedTargetWriteIsReported)
{
    ZipPackageWriter writer;
    writer.addEntry (new juce::MemoryInputStream ("some longer data for the entry", 30, true), 0,
                     "B/data.txt", {}, 0);

    // The local header takes 30 bytes and the name "B/data.txt" takes 10, which uses up the 40
    // bytes this stream accepts. The 30 bytes of data no longer fit.
    FullOutputStream out;
    EXPECT_FALSE (writer.writeToStream (out));
    // The fault lies with the target, but the message still has to name the entry that was being
    // written.
    EXPECT_TRUE (writer.getLastError().contains ("B/data.txt")) << writer.getLastError();
}
