#include "Export/SamplePackReader.h"

#include "Export/SamplePackEntry.h"

namespace
{
/** A little-endian field of the given width; one that cannot be read completely is 0. */
juce::uint64 readField (juce::InputStream& in, int numBytes)
{
    juce::uint8 bytes[8] = {};

    if (in.read (bytes, numBytes) != numBytes)
        return 0;

    juce::uint64 value = 0;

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

bool SamplePackReader::buildIndex()
{
    const juce::ScopedLock sl (indexLock);

    if (indexBuilt)
        return true;

    index.clear();

    if (! packFile.existsAsFile())
        return false;

    juce::FileInputStream in (packFile);

    if (! in.openedOk())
        return false;

    const auto fileSize = in.getTotalLength();

    while (! in.isExhausted())
    {
        const auto kind = (juce::uint32) readField (in, 4);
        const auto length = readField (in, 8);
        const auto idPosition = in.getPosition();
        const auto id = readField (in, 8);
        const auto payloadSize = payloadSizeFor (length, idPosition, fileSize);

        if (payloadSize < 0)
        {
            index.clear();
            return false;
        }

        const auto dataOffset = idPosition + (juce::int64) SamplePackEntry::idFieldSize;
        index[{ kind, id }] = { dataOffset, payloadSize };

        if (! in.setPosition (dataOffset + payloadSize))
        {
            index.clear();
            return false;
        }
    }

    indexBuilt = true;
    return true;
}

std::unique_ptr<juce::InputStream> SamplePackReader::openEntry (juce::uint32 kind, juce::uint64 id)
{
    if (! packFile.existsAsFile())
        return nullptr;

    if (buildIndex())
    {
        Location location;

        {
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

std::unique_ptr<juce::InputStream> SamplePackReader::scanForEntry (juce::uint32 kind, juce::uint64 id) const
{
    juce::FileInputStream in (packFile);

    if (! in.openedOk())
        return nullptr;

    const auto fileSize = in.getTotalLength();

    while (! in.isExhausted())
    {
        const auto entryKind = (juce::uint32) readField (in, 4);
        const auto length = readField (in, 8);
        const auto idPosition = in.getPosition();
        const auto payloadSize = payloadSizeFor (length, idPosition, fileSize);

        // Past a broken length nothing can be found any more.
        if (payloadSize < 0)
            return nullptr;

        const auto dataOffset = idPosition + (juce::int64) SamplePackEntry::idFieldSize;

        if (entryKind == kind && readField (in, 8) == id)
            return openRegion ({ dataOffset, payloadSize });

        if (! in.setPosition (dataOffset + payloadSize))
            return nullptr;
    }

    return nullptr;
}

std::unique_ptr<juce::InputStream> SamplePackReader::openRegion (Location location) const
{
    auto file = std::make_unique<juce::FileInputStream> (packFile);

    if (! file->openedOk())
        return nullptr;

    return std::make_unique<juce::SubregionStream> (file.release(), location.dataOffset, location.payloadSize,
                                                    true);
}
