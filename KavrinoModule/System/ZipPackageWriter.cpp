/*
 * Writes a ZIP archive from queued entries. addFile and addEntry only record what to store;
 * contents are read when writeToStream runs. It checks all names and link targets, lets writeItem
 * write each local header with its data, then writes the central directory from the CRC, sizes and
 * offsets writeItem left in the items. Entries are built in memory first, so the target never has
 * to seek back. writeToFile runs the same steps on a temporary file and replaces the real one only
 * after success.
 */
#include <System/ZipPackageWriter.h>

#include <Parameters/ExpansionFolders.h>
#include <Parameters/SafeReaders.h>

#include <array>

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

// One queued entry, read from stream when that is set and otherwise from file. crc, both sizes and
// headerOffset hold nothing useful until writeItem has run; the central directory then repeats
// them.
struct ZipPackageWriter::Item
{
    juce::File file;
    std::unique_ptr<juce::InputStream> stream;
    juce::String storedPath;
    juce::Time time;
    juce::int64 compressedSize = 0, uncompressedSize = 0, headerOffset = 0;
    int compressionLevel = 0;
    juce::uint32 externalAttributes = 0;
    juce::uint32 crc = 0;
    bool symbolicLink = false;

    // A link's data is its short target text, which is stored as it is whatever the compression
    // level.
    bool isDeflated() const noexcept { return ! symbolicLink && compressionLevel > 0; }

    // Version needed to extract, flags, method, time, date, CRC, sizes and name length:
    // the run of fields the local header and the central directory share.
    void writeSharedFields (juce::OutputStream& out, size_t nameLength) const
    {
        out.writeShort (10);
        out.writeShort ((short) 0x0800); // names are UTF-8
        out.writeShort (isDeflated() ? 8 : 0);
        out.writeShort ((short) dosTime (time));
        out.writeShort ((short) dosDate (time));
        out.writeInt ((int) crc);
        // The casts keep the low 32 bits, which is the whole value because writeItem refuses
        // anything above maxZipValue. A size of 3000000000 passes through int as -1294967296, but
        // its four bytes still read as 3000000000 unsigned.
        out.writeInt ((int) (juce::uint32) compressedSize);
        out.writeInt ((int) (juce::uint32) uncompressedSize);
        out.writeShort ((short) nameLength);
    }
};

namespace
{
constexpr juce::int64 maxZipValue = 0xFFFFFFFFLL; // the 32-bit fields' limit (no ZIP64)
constexpr int readBlockSize = 4096;

// What a link entry stores: the link's own target text, with forward slashes.
juce::String linkTargetText (const ZipPackageWriter::Item& item)
{
#if JUCE_WINDOWS
    return item.file.getNativeLinkedTarget().replaceCharacter ('\\', '/');
#else
    // JUCE takes the link's bytes as UTF-8 unchecked. A target that is not UTF-8 reads as
    // empty, which no link may point at, so the archive is refused.
    char target[8192];
    // readlink adds no terminator and cuts a long target without an error, so a completely filled
    // buffer counts as a failure below.
    const auto numBytes = ::readlink (item.file.getFullPathName().toRawUTF8(), target, sizeof (target));

    if (numBytes <= 0 || (size_t) numBytes >= sizeof (target))
        return {};

    return SafeReaders::textFromUTF8 (target, (size_t) numBytes)
        .value_or (juce::String())
        .replaceCharacter ('\\', '/');
#endif
}
} // namespace

ZipPackageWriter::ZipPackageWriter() = default;
ZipPackageWriter::~ZipPackageWriter() = default;

void ZipPackageWriter::addFile (const juce::File& file, int compressionLevel, const juce::String& storedPath,
                                juce::uint32 externalAttributes)
{
    auto* item = items.add (new Item());
    item->file = file;
    item->storedPath = storedPath.isEmpty() ? file.getFileName() : storedPath;
    item->time = file.getLastModificationTime();
    item->compressionLevel = compressionLevel;
    // Zero stands for the default attributes here, whereas addEntry stores a zero as given.
    item->externalAttributes = externalAttributes == 0 ? defaultFileAttributes : externalAttributes;
    item->symbolicLink = file.isSymbolicLink();
}

void ZipPackageWriter::addEntry (juce::InputStream* streamToRead, int compressionLevel,
                                 const juce::String& storedPath, juce::Time time,
                                 juce::uint32 externalAttributes)
{
    auto* item = items.add (new Item());
    // The item now owns the stream; writeItem reads it from where it stands to its end and then
    // deletes it.
    item->stream.reset (streamToRead);
    item->storedPath = storedPath;
    item->time = time;
    item->compressionLevel = compressionLevel;
    item->externalAttributes = externalAttributes;
}

bool ZipPackageWriter::isSafeLinkTarget (const juce::String& storedPath, const juce::String& linkTarget)
{
    // The colon test also refuses drive forms such as "C:x" on systems where they count as
    // relative paths.
    if (linkTarget.isEmpty() || linkTarget.startsWithChar ('/') || juce::File::isAbsolutePath (linkTarget) ||
        (linkTarget.length() >= 2 && linkTarget[1] == ':'))
        return false;

    // The link's own folder, then every step of the target; climbing above the root escapes.
    auto depth = juce::StringArray::fromTokens (storedPath, "/", {}).size() - 1;

    // For the link "a/b/link" depth starts at 2. The target "../../c" takes it through 1 and 0 to
    // 1 and passes; "../../../c" reaches -1 and is refused.
    for (const auto& component : juce::StringArray::fromTokens (linkTarget, "/", {}))
    {
        if (component == "..")
            --depth;
        else if (component.isNotEmpty() && component != ".")
            ++depth;

        // Tested after each step, not at the end: "../../x/y" from "a/link" ends at depth 1 but
        // passes through -1, outside the archive.
        if (depth < 0)
            return false;
    }

    return true;
}

bool ZipPackageWriter::isSafeEntryName (const juce::String& storedPath)
{
    // Backslashes are refused because Windows unpackers may take them for folder separators, which
    // would get round the check by component below.
    if (storedPath.isEmpty() || storedPath.containsChar ('\\') || storedPath.startsWithChar ('/'))
        return false;

    // A drive prefix makes the name absolute for Windows unpackers.
    if (storedPath.length() >= 2 && storedPath[1] == ':' &&
        juce::CharacterFunctions::isLetter (storedPath[0]))
        return false;

    const auto components = juce::StringArray::fromTokens (storedPath, "/", {});

    for (const auto& component : components)
        if (! isPlainPathName (component))
            return false;

    return true;
}

juce::uint16 ZipPackageWriter::dosTime (juce::Time time) noexcept
{
    // Five bits of hours, six of minutes and five of two-second units. 13:45:31 gives 26624 + 1440
    // + 15 = 28079, which reads back as 13:45:30 since odd seconds are lost.
    return (juce::uint16) ((time.getHours() << 11) + (time.getMinutes() << 5) + time.getSeconds() / 2);
}

juce::uint16 ZipPackageWriter::dosDate (juce::Time time) noexcept
{
    // Zip dates cannot hold years before 1980.
    const auto year = juce::jmax (0, time.getYear() - 1980);
    // JUCE counts months from 0 and ZIP from 1, hence the added one. 15 March 2024 gives (44 << 9)
    // + (3 << 5) + 15 = 22639. Dates before 1980 keep their month and day but take the year 1980.
    return (juce::uint16) ((year << 9) + ((time.getMonth() + 1) << 5) + time.getDayOfMonth());
}

juce::uint32 ZipPackageWriter::updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes) noexcept
{
    // Built once, on the first call. Entry n is the CRC-32 remainder of the byte n, so the loop
    // below can handle a whole byte per step instead of eight single bits.
    static const auto table = []
    {
        std::array<juce::uint32, 256> t{};

        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;

            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;

            t[n] = c;
        }

        return t;
    }();

    // This undoes the inversion made on return, so a result can be passed back in as crc to
    // continue over the next block. A new checksum starts from 0, and an empty block leaves crc
    // unchanged.
    auto c = crc ^ 0xFFFFFFFFu;
    auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);

    return c ^ 0xFFFFFFFFu;
}

// Returns false so that a caller can record the reason and leave in one statement; writeToFile
// later puts lastError into its own message.
bool ZipPackageWriter::fail (const juce::String& message)
{
    lastError = message;
    return false;
}

// Collects the entry's finished data in memory, because the local header carries the CRC and sizes
// and comes before the data. start is the target's position at the beginning of the archive. The
// failures before the header is written add nothing to the target.
bool ZipPackageWriter::writeItem (Item& item, juce::OutputStream& target, juce::int64 start)
{
    juce::MemoryOutputStream data;
    // Both totals are built up block by block below, so they must start from zero on each run.
    item.crc = 0;
    item.uncompressedSize = 0;

    if (item.symbolicLink)
    {
        const auto linkTarget = linkTargetText (item).toStdString();
        item.crc = updateCrc32 (0, linkTarget.data(), linkTarget.size());
        item.uncompressedSize = (juce::int64) linkTarget.size();
        data.write (linkTarget.data(), linkTarget.size());
    }
    else
    {
        if (item.stream == nullptr)
        {
            // The file is opened only when its turn comes and closed after reading, so a long
            // queue does not hold a handle for each file.
            item.stream = item.file.createInputStream();

            if (item.stream == nullptr)
                return fail ("Cannot open " + item.file.getFullPathName() + " for the zip entry " +
                             item.storedPath);

            // The size only reserves memory; what is recorded is the number of bytes actually
            // read.
            data.preallocate ((size_t) juce::jmax ((juce::int64) 0, item.file.getSize()));
        }

        {
            // The deflater writes into data, so it lives in this inner scope and is finished and
            // gone before the size of data is taken.
            std::unique_ptr<juce::GZIPCompressorOutputStream> deflater;

            // ZIP holds raw deflate data without a zlib or gzip wrapper, hence windowBitsRaw.
            // Levels above 9 are lowered to 9, the highest zlib accepts.
            if (item.isDeflated())
                deflater = std::make_unique<juce::GZIPCompressorOutputStream> (
                    data, juce::jmin (9, item.compressionLevel),
                    juce::GZIPCompressorOutputStream::windowBitsRaw);

            juce::OutputStream& sink =
                deflater != nullptr ? static_cast<juce::OutputStream&> (*deflater) : data;
            juce::HeapBlock<char> buffer (readBlockSize);

            for (;;)
            {
                const auto numRead = item.stream->read (buffer, readBlockSize);

                if (numRead < 0)
                    return fail ("Cannot read the data of the zip entry " + item.storedPath);

                if (numRead == 0)
                    break;

                // The CRC and size are taken from the bytes before compression, as ZIP defines
                // them.
                item.crc = updateCrc32 (item.crc, buffer, (size_t) numRead);
                item.uncompressedSize += numRead;
                sink.write (buffer, (size_t) numRead);
            }

            // A failed file read can look like the end of the file to the loop above, so the
            // stream's status is checked before a shortened entry could be accepted.
            if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (item.stream.get()))
                if (fileStream->getStatus().failed())
                    return fail ("Cannot read " + item.file.getFullPathName() + ": " +
                                 fileStream->getStatus().getErrorMessage());

            // Flushing ends the deflate stream and pushes out its last bytes. Without it the data
            // would be cut short and compressedSize too small.
            if (deflater != nullptr)
                deflater->flush();
        }

        item.stream.reset();
    }

    item.compressedSize = (juce::int64) data.getDataSize();
    // Offsets count from the start of the archive, not of the target, so an archive written after
    // other data still has the right ones.
    item.headerOffset = target.getPosition() - start;

    if (item.uncompressedSize > maxZipValue || item.compressedSize > maxZipValue ||
        item.headerOffset > maxZipValue)
        return fail ("The zip entry " + item.storedPath + " does not fit in a zip without 64-bit fields");

    const auto name = item.storedPath.toStdString();

    target.writeInt (0x04034B50);
    item.writeSharedFields (target, name.size());
    target.writeShort (0); // extra field length

    if (! target.write (name.data(), name.size()) || ! target.write (data.getData(), data.getDataSize()))
        return fail ("Writing the zip entry " + item.storedPath + " failed");

    return true;
}

bool ZipPackageWriter::writeToStream (juce::OutputStream& target, double* progress)
{
    lastError.clear();

    // Every entry is checked before the first byte is written, so a refused name or link leaves
    // the target untouched.
    for (auto* item : items)
    {
        if (! isSafeEntryName (item->storedPath))
            return fail ("The zip entry name \"" + item->storedPath + "\" is not allowed");

        // The name length field has 16 bits and counts UTF-8 bytes, not characters; "é" counts as
        // two.
        if (item->storedPath.toStdString().size() > 0xFFFF)
            return fail ("The zip entry name \"" + item->storedPath + "\" is too long");

        if (item->symbolicLink && ! isSafeLinkTarget (item->storedPath, linkTargetText (*item)))
            return fail ("The link " + item->storedPath + " points outside the archive (" +
                         linkTargetText (*item) + ")");
    }

    const auto start = target.getPosition();
    const auto numItems = items.size();

    for (int i = 0; i < numItems; ++i)
    {
        // Reports the middle of the current entry: with four entries the values are 0.125, 0.375,
        // 0.625 and 0.875. 1.0 is set only once the end record is written.
        if (progress != nullptr)
            *progress = (i + 0.5) / numItems;

        if (! writeItem (*items.getUnchecked (i), target, start))
            return false;
    }

    const auto directoryStart = target.getPosition();

    // Runs after all the entries, since headerOffset, crc and the sizes are known only then. The
    // order is that of the local headers.
    for (auto* item : items)
    {
        const auto name = item->storedPath.toStdString();
        auto attributes = item->externalAttributes;

        // The link flag is added to the entry's own attributes, and it is what tells an unpacker
        // to make a link rather than a file holding the target text.
        if (item->symbolicLink)
            attributes |= symbolicLinkAttributes;

        target.writeInt (0x02014B50);
        target.writeShort (0x0322); // made by UNIX, version 3.4
        item->writeSharedFields (target, name.size());
        target.writeShort (0); // extra field length
        target.writeShort (0); // comment length
        target.writeShort (0); // disk number start
        target.writeShort (0); // internal attributes
        target.writeInt ((int) attributes);
        target.writeInt ((int) (juce::uint32) item->headerOffset);

        if (! target.write (name.data(), name.size()))
            return fail ("Writing the zip directory failed");
    }

    const auto directoryEnd = target.getPosition();

    // The directory's size and its start both lie below this end position, so one comparison
    // covers both fields. The entry count has only 16 bits, so 65535 is the most.
    if (directoryEnd - start > maxZipValue || numItems > 0xFFFF)
        return fail ("The archive does not fit in a zip without 64-bit fields");

    // The end record, by which readers find the directory. The two zeros are disk numbers, and the
    // count appears twice, for this disk and for the whole archive, which are the same in a
    // single-file ZIP.
    target.writeInt (0x06054B50);
    target.writeShort (0);
    target.writeShort (0);
    target.writeShort ((short) numItems);
    target.writeShort ((short) numItems);
    target.writeInt ((int) (juce::uint32) (directoryEnd - directoryStart));
    target.writeInt ((int) (juce::uint32) (directoryStart - start));

    if (! target.writeShort (0))
        return fail ("Writing the zip directory failed");

    if (progress != nullptr)
        *progress = 1.0;

    return true;
}

bool ZipPackageWriter::writeToFile (const juce::File& targetFile, juce::String& errorText, double* progress)
{
    // Sets both lastError and errorText, so the caller's string and the object report the same
    // reason.
    const auto failWith = [this, &errorText] (const juce::String& message)
    {
        lastError = message;
        errorText = message;
        return false;
    };

    if (targetFile.isDirectory())
        return failWith ("Cannot write the zip " + targetFile.getFullPathName() + ": a folder is in the way");

    // The temporary file is made beside the target and deleted by its destructor, so after a
    // failure an existing archive stays as it was.
    juce::TemporaryFile temporary (targetFile, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the file before it replaces the target; Windows does not let a
        // file opened this way be moved.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return failWith ("Cannot write the zip " + targetFile.getFullPathName() + ": " +
                             out.getStatus().getErrorMessage());

        // The message is put together before failWith assigns lastError, so it still contains the
        // reason writeToStream left there.
        if (! writeToStream (out, progress))
            return failWith ("Cannot write the zip " + targetFile.getFullPathName() + ": " + lastError);

        // The stream buffers its writes, so a full disk may show only when the buffer is emptied;
        // the status is therefore read after the flush.
        out.flush();

        if (out.getStatus().failed())
            return failWith ("Cannot write the zip " + targetFile.getFullPathName() + ": " +
                             out.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return failWith ("Cannot replace the zip " + targetFile.getFullPathName());

    errorText.clear();
    return true;
}
