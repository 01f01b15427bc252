#pragma once

#include "Parameters/KavrinoPluginInfo.h"

#include <string>

/**
    Reads a bundle's identity block ("PluginInfo.dat") into a record and writes every step to the
    trace "PluginInfoLoad.txt" in "Kavrino"/"Logs" under the user application data folder.

    The record's name, company and codes change only on success. A damaged block (wrong magic,
    codes or lengths past its end, a name or company that is not valid UTF-8 or holds a NUL)
    empties the record's bytes; a file that is missing, unreadable or shorter than 20 bytes leaves
    them as they were.
*/
void readPluginInfo (KavrinoPluginInfo::Data& info, const juce::File& file);

/** The trace file of readPluginInfo. */
juce::File getPluginInfoTraceFile();

/** Reads little-endian fields from a block, tracing why a read ran past its end. */
class PluginInfoCursor
{
public:
    PluginInfoCursor (const juce::uint8* start, const juce::uint8* end, const juce::File& traceFile);

    /** The next 4 bytes as a little-endian unsigned integer; false when fewer remain. */
    bool readUInt32 (juce::uint32& value);

    /** A length, then that many bytes; false when either runs past the end. */
    bool readString (std::string& bytes);

    size_t remaining() const noexcept { return (size_t) (end - position); }

private:
    const juce::uint8* position;
    const juce::uint8* end;
    juce::File traceFile;
};
