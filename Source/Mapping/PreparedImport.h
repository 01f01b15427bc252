#pragma once

#include "Mapping/SampleImport.h"
#include "Mapping/SfzParser.h"
#include "Mapping/SoundFontReader.h"

#include <functional>
#include <optional>
#include <vector>

/** One sample an import will add, as read from the file system. Nothing here refers to the
    instrument tree: it is made on any thread and added on the message thread. */
struct PreparedSample
{
    juce::File file;
    int rootKey = -1;                                // -1 (audio files only): the batch picks a free key
    juce::Range<int> keys{ 60, 60 };                 // inclusive
    juce::Range<int> velocities{ 0, 127 };           // inclusive
    SampleLoopInfo loopInfo;                         // of the sample's file
    std::optional<SfzOpcodeMap> sfzRegion;           // the region's settings, applied after the defaults
    std::optional<SoundFontImportedSample> bankZone; // the zone's settings, applied after the defaults
};

/** What one file of an import gave; a file that gave no sample is one that could not be imported. */
struct PreparedImportFile
{
    enum class Kind
    {
        missing,
        unsupported,
        audio,
        sfz,
        soundFont
    };

    juce::File file;
    Kind kind = Kind::missing;
    std::vector<PreparedSample> samples;
    juce::String problem;           // why the file gave no sample, for the import warning
    SoundFontExtraction extraction; // the WAVs a bank wrote, taken back when the import is dropped
};

/** The importer a file goes to, by its existence and its extension in lower case. */
PreparedImportFile::Kind importKindOf (const juce::File& file);

/** Reads one file as its importer needs it. shouldStop (may be null) is asked between the WAVs
    of a bank; a stopped bank gives no sample and leaves no new file. Any thread. */
PreparedImportFile prepareImportFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

/** The steps of prepareImportFile for each kind. */
PreparedImportFile prepareAudioImport (const juce::File& file);
PreparedImportFile prepareSfzImport (const juce::File& file);
PreparedImportFile prepareSoundFontImport (const juce::File& file, const std::function<bool()>& shouldStop);

/** The files in the order a batch imports them: by name and extension, ignoring case, stable. */
juce::Array<juce::File> sortImportFiles (const juce::Array<juce::File>& files);
