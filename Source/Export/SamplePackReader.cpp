/*
 * Looks up entries in a data file by kind and id and hands out streams over their payloads.
 * walkEntries steps from header to header and passes each entry's place to a callback, which
 * either fills the index or looks for one entry. openEntry relies on the index when the whole file
 * could be walked and scans otherwise; both ways end in a new file stream limited to the payload.
 * The index and its flag are shared between threads under indexLock.
 */
#include "Export/SamplePackReader.h"

#include "Export/SamplePackEntry.h"

#include <Parameters/SafeReaders.h>

#include <optional>

namespace
{
/** A little-endian field of the given width; one that cannot be read completely is 0. */
juce::uint64 readField (juce::InputStream& in, int numBytes)
{
    // numBytes may be at most 8, the size of this buffer and of the result.
    juce::uint8 bytes[8] = {};

    if (in.read (bytes, numBytes) != numBytes)
        return 0;

    juce::uint64 value = 0;

    // Goes from the highest byte down: the bytes 34 12 (hex) give 0x12, then 0x1234.
    for (int i = numBytes; --i >= 0;)
        value = (value << 8) | bytes[i];

    return value;
}

/** The payload size a length field gives, or -1 when it cannot fit into the rest of the
    file after the id field that starts at idPosition.
*/
juce::int64 payloadSizeFor (juce::uint64 length, juce::int64 idPosition, juce::int64 fileSize)
{
    const auto available = fileSize - idPosition - (juce::int64) SamplePackEntry::idFieldSize;

    // The first test keeps the unsigned subtraction from wrapping. With an 8-byte id field,
    // idPosition 12 and a 100-byte file, available is 80: length 88 gives a payload of 80, length
    // 89 gives -1.
    if (length < SamplePackEntry::idFieldSize || available < 0 ||
        length - SamplePackEntry::idFieldSize > (juce::uint64) available)
        return -1;

    return (juce::int64) (length - SamplePackEntry::idFieldSize);
}
} // namespace

SamplePackReader::SamplePackReader (const juce::File& file)
    : packFile (file)
{
}

bool SamplePackReader::walkEntries (const EntryVisitor& visit) const
{
    juce::FileInputStream in (packFile);

    if (! in.openedOk())
        return false;

    const auto fileSize = in.getTotalLength();

    while (! in.isExhausted())
    {
        const auto kind = (juce::uint32) readField (in, 4);
        // A header cut off before or inside this field gives length 0, which payloadSizeFor
        // rejects, so stray bytes at the end make the walk fail.
        const auto length = readField (in, 8);
        const auto idPosition = in.getPosition();
        const auto id = readField (in, 8);
        const auto payloadSize = payloadSizeFor (length, idPosition, fileSize);

        // Past a broken length no entry boundary can be trusted any more.
        if (payloadSize < 0)
            return false;

        const Location location{ idPosition + (juce::int64) SamplePackEntry::idFieldSize, payloadSize };

        // A visitor that stops early has what it wanted, so this counts as success.
        if (! visit (kind, id, location))
            return true;

        if (! in.setPosition (location.dataOffset + location.payloadSize))
            return false;
    }

    return true;
}

bool SamplePackReader::buildIndex()
{
    // Held for the whole walk, so a second thread waits and then finds the index built.
    const juce::ScopedLock sl (indexLock);

    if (indexBuilt)
        return true;

    index.clear();

    if (! packFile.existsAsFile())
        return false;

    const auto whole = walkEntries (
        [this] (juce::uint32 kind, juce::uint64 id, Location location)
        {
            index[{ kind, id }] = location;
            return true;
        });

    if (! whole)
    {
        index.clear();
        return false;
    }

    indexBuilt = true;
    return true;
}

std::unique_ptr<juce::InputStream> SamplePackReader::openEntry (juce::uint32 kind, juce::uint64 id)
{
    if (! packFile.existsAsFile())
        return nullptr;

    // With a complete index a missing key is final and no scan follows.
    if (buildIndex())
    {
        Location location;

        {
            // buildIndex has released the lock by now. It is taken again just to copy the
            // location, not while the file is opened.
            const juce::ScopedLock sl (indexLock);
            const auto found = index.find ({ kind, id });

            if (found == index.end())
                return nullptr;

            location = found->second;
        }

        return openRegion (location);
    }

    return scanForEntry (kind, id);
}

juce::ValueTree SamplePackReader::readState()
{
    const auto stream = openEntry (SamplePackEntry::stateKind, SamplePackEntry::stateId);
    return stream != nullptr ? SafeReaders::readValueTree (*stream) : juce::ValueTree();
}

std::unique_ptr<juce::InputStream> SamplePackReader::scanForEntry (juce::uint32 kind, juce::uint64 id) const
{
    // Entries before a broken one are still found.
    std::optional<Location> found;
    walkEntries (
        [&] (juce::uint32 entryKind, juce::uint64 entryId, Location location)
        {
            if (entryKind != kind || entryId != id)
                return true;

            found = location;
            return false;
        });

    return found.has_value() ? openRegion (*found) : nullptr;
}

std::unique_ptr<juce::InputStream> SamplePackReader::openRegion (Location location) const
{
    auto file = std::make_unique<juce::FileInputStream> (packFile);

    if (! file->openedOk())
        return nullptr;

    // The last argument makes the region stream own and delete the file stream. Position 0 of the
    // result is the first payload byte.
    return std::make_unique<juce::SubregionStream> (file.release(), location.dataOffset, location.payloadSize,
                                                    true);
}
