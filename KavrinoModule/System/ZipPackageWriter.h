#pragma once

#include <juce_core/juce_core.h>

/**
    Writes the zip archives that leave the export (the VST3 package and the publish bundle).

    Every entry is marked as made on UNIX and carries UNIX mode bits in its external
    attributes; there is no ZIP64, no encryption, no comment and no extra field. Entries are
    written in the order they were added. Symbolic links are stored as links (their target
    text is the entry's data); a link that points outside the archive fails the write.

    Entry names are checked before anything is written: an absolute name, a "." or ".."
    component, an empty component or a backslash makes the whole write fail, since an
    unpacker could otherwise place a file outside its target folder.
*/
class ZipPackageWriter
{
public:
    /** The default external attributes of file entries: mode 0644 in the high 16 bits. */
    static constexpr juce::uint32 defaultFileAttributes = 0x01A40000;

    /** Added to a symbolic link's external attributes: link type and mode 0755. */
    static constexpr juce::uint32 symbolicLinkAttributes = 0xA1ED0000;

    ZipPackageWriter();
    ~ZipPackageWriter();

    /** Appends an entry for a file; the file is read only when the archive is written.
        An empty storedPath names the entry after the file; externalAttributes 0 means
        defaultFileAttributes. A level of 0 or below stores the data, above 0 deflates it.
    */
    void addFile (const juce::File& file, int compressionLevel, const juce::String& storedPath = {},
                  juce::uint32 externalAttributes = 0);

    /** Appends an entry whose data comes from the stream, which the writer then owns.
        The attributes are written as given, 0 included.
    */
    void addEntry (juce::InputStream* streamToRead, int compressionLevel, const juce::String& storedPath,
                   juce::Time time, juce::uint32 externalAttributes);

    /** Writes the whole archive at the stream's current position; offsets inside the archive
        are relative to that position. When progress is given it is set to (i + 0.5) / n
        before item i and to 1.0 at the end. Returns false, with getLastError() telling why,
        when an entry name is refused (then nothing is written), when a source cannot be
        opened or read, when a link points outside the archive, when the target refuses data, or when the
       archive would not fit the 32-bit fields; what was written so far stays in the stream.
    */
    bool writeToStream (juce::OutputStream& target, double* progress = nullptr);

    /** Writes the archive into a temporary file beside the target and moves it over the
        target only when it was written completely, so a failed write leaves an existing
        target untouched. On failure returns false and sets errorText.
    */
    bool writeToFile (const juce::File& targetFile, juce::String& errorText, double* progress = nullptr);

    /** Why the last write failed; empty after a successful one. */
    const juce::String& getLastError() const noexcept { return lastError; }

    /** True when the name can stand as an entry name that stays inside the folder an
        unpacker extracts into: relative, forward slashes only, and every component a
        plain path name.
    */
    static bool isSafeEntryName (const juce::String& storedPath);

    /** True when a link stored under storedPath with this target text stays inside the
        archive's root: the target is relative and never climbs above the root.
    */
    static bool isSafeLinkTarget (const juce::String& storedPath, const juce::String& linkTarget);

    /** The DOS time and date fields of a zip header for a (local) time. */
    static juce::uint16 dosTime (juce::Time time) noexcept;
    static juce::uint16 dosDate (juce::Time time) noexcept;

    /** Standard CRC-32 (as used by zip), continued from a previous value (0 to start). */
    static juce::uint32 updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes) noexcept;

    struct Item;

private:
    bool writeItem (Item& item, juce::OutputStream& target, juce::int64 start);
    bool fail (const juce::String& message);

    juce::OwnedArray<Item> items;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZipPackageWriter)
};
