#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

/**
    Finds and opens entries of a plug-in data file (see SamplePackEntry.h).

    The index of every entry is built once, on first use; a file that cannot be indexed
    (truncated or corrupt) is searched entry by entry on each lookup instead, and the
    index is tried again next time. An entry whose payload runs past the end of the file
    is never returned. Lookups may come from several threads.
*/
class SamplePackReader
{
public:
    explicit SamplePackReader (const juce::File& packFile);

    /** Indexes every entry; a later entry with the same kind and id replaces an earlier one.
        False when the file is missing or an entry's length is impossible.
    */
    bool buildIndex();

    /** A stream over the payload of the entry, owned by the caller and with its own open
        file, or nullptr when there is no such entry.
    */
    std::unique_ptr<juce::InputStream> openEntry (juce::uint32 kind, juce::uint64 id);

    /** The project state tree of the state entry, or an invalid tree when there is none or its
        bytes are not a whole, well-formed tree (every count and length is checked against the
        entry's size before anything is allocated).
    */
    juce::ValueTree readState();

private:
    struct Location
    {
        juce::int64 dataOffset = 0;
        juce::int64 payloadSize = 0;
    };

    /** Called for each entry in file order; returns false to stop the walk. */
    using EntryVisitor = std::function<bool (juce::uint32 kind, juce::uint64 id, Location location)>;

    /** Walks the entries; false when the file cannot be read or an entry is broken. */
    bool walkEntries (const EntryVisitor& visit) const;

    std::unique_ptr<juce::InputStream> scanForEntry (juce::uint32 kind, juce::uint64 id) const;
    std::unique_ptr<juce::InputStream> openRegion (Location location) const;

    const juce::File packFile;
    juce::CriticalSection indexLock;
    bool indexBuilt = false;
    std::map<std::pair<juce::uint32, juce::uint64>, Location> index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePackReader)
};
