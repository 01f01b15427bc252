#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

/** One preset header ("phdr" record). */
struct SoundFontPresetHeader
{
    juce::String name;
    int preset = 0;
    int bank = 0;
    int firstBag = 0;
};

/** One zone ("pbag" or "ibag" record). */
struct SoundFontBag
{
    int firstGenerator = 0;
    int firstModulator = 0;
};

/** One generator ("pgen" or "igen" record); the amount read as unsigned, signed or two range bytes. */
struct SoundFontGenerator
{
    int number = 0;
    juce::uint16 amount = 0;

    int asUnsigned() const noexcept { return amount; }
    int asSigned() const noexcept { return (int) (juce::int16) amount; }
    int rangeLow() const noexcept { return amount & 0xff; }
    int rangeHigh() const noexcept { return (amount >> 8) & 0xff; }
};

/** One instrument ("inst" record). */
struct SoundFontInstrument
{
    juce::String name;
    int firstBag = 0;
};

/** One sample header ("shdr" record). */
struct SoundFontSampleHeader
{
    juce::String name;
    juce::uint32 start = 0, end = 0, loopStart = 0, loopEnd = 0, sampleRate = 0;
    int originalPitch = 60;
    int pitchCorrection = 0;
    int sampleLink = 0;
    int sampleType = 0;
};

/** The tables of one SF2/SF3 bank and where its sample data lies in the file's bytes. */
struct SoundFontData
{
    std::vector<SoundFontPresetHeader> presets;
    std::vector<SoundFontBag> presetBags;
    std::vector<SoundFontGenerator> presetGenerators;
    std::vector<SoundFontInstrument> instruments;
    std::vector<SoundFontBag> instrumentBags;
    std::vector<SoundFontGenerator> instrumentGenerators;
    std::vector<SoundFontSampleHeader> samples;

    size_t sampleDataOffset = 0;
    size_t sampleDataSize = 0;

    /** True for ".sf3" files: each sample is a compressed stream rather than 16-bit PCM. */
    bool compressed = false;
};

/** What a sample writer produced; an empty file and 0 frames when nothing was written. */
struct SoundFontWrittenSample
{
    juce::File file;
    int frames = 0;
    int sampleRate = 44100;

    /** The first frame of the sample data that was written (PCM: counted in the "smpl" data). */
    juce::int64 writtenStart = 0;
};

/** Largest bank loaded: the whole file is held in memory during an import. */
inline constexpr juce::int64 maxSoundFontFileBytes = (juce::int64) 2048 * 1024 * 1024;

/** Reads the whole bank into memory; false when it cannot be read or is larger than the limit. */
bool loadSoundFontBytes (const juce::File& file, juce::MemoryBlock& bytes);

/** Parses the RIFF structure and its tables. False when a required chunk is missing, a table that
    needs two records has fewer, or a bag or generator index points past its table or backwards
    (such a bank is damaged, and nothing of it is imported). */
bool readSoundFontFile (const juce::MemoryBlock& bytes, SoundFontData& font, bool compressed);

/** "Kavrino"/"ImportedSoundFonts"/<stem>-<path hash> under the user application data folder,
    created when missing. */
juce::File getImportedSoundFontsFolder (const juce::File& soundFontFile);

/** The 64-bit hash of the text's code points (hash * 101 + c), in lower-case hex. */
juce::String soundFontPathHash (const juce::String& path);

/** <folder>/<number, 4 digits or more>-<legal name, at most 96 characters>.wav */
juce::File makeImportedSampleFile (const juce::File& folder, int fileNumber, const juce::String& name);

/** Writes the PCM frames start..end of the sample (stereo with its linked partner) as a 16-bit WAV.
    The file appears only once it is complete; a failed write leaves what was there before. */
SoundFontWrittenSample writeSoundFontSampleAsWav (const juce::MemoryBlock& bytes, const SoundFontData& font,
                                                  const SoundFontSampleHeader& header, juce::int64 start,
                                                  juce::int64 end, const juce::File& output);

/** Decodes the sample's compressed stream (stereo with its linked partner) into a 16-bit WAV, with
    the same guarantees. */
SoundFontWrittenSample writeCompressedSampleAsWav (const juce::MemoryBlock& bytes, const SoundFontData& font,
                                                   const SoundFontSampleHeader& header,
                                                   const juce::File& output);

//==============================================================================
/** One extracted WAV and the mapping its zone (or its header alone) gives it. */
struct SoundFontImportedSample
{
    juce::File file;
    int frames = 0;
    int rootKey = 60;
    juce::Range<int> keys{ 0, 127 };       // inclusive
    juce::Range<int> velocities{ 0, 127 }; // inclusive
    bool loopOn = false;
    juce::Range<int> loop;
    bool hasGain = false;
    float gain = 0.0f;
    bool hasPan = false;
    float pan = 0.0f;
    int tune = 0;
};

/** How an extraction may be stopped, and what it wrote that was not there before, so that an
    abandoned import can take its files back. Files it replaced are the same bank's and stay. */
struct SoundFontExtraction
{
    /** Asked before each WAV is written, from the threads that write them; true abandons the bank. */
    std::function<bool()> shouldStop;

    std::vector<juce::File> createdFiles;
    juce::File createdFolder; // the output folder when this extraction made it, else empty
    bool stopped = false;

    /** Deletes the created files, then the created folder when nothing else is left in it. */
    void removeCreated();
};

/**
    Walks a parsed bank's presets, instruments and zones and writes each zone's sample as a WAV in
    the output folder; when the walk gives nothing, every sample header is written on its own.
    The caller turns the results into samples.
*/
class SoundFontReader
{
public:
    SoundFontReader (const juce::MemoryBlock& bankBytes, const SoundFontData& parsedFont,
                     const juce::File& outputFolder);

    /** Runs the walk, then the fallback when the walk wrote nothing. */
    std::vector<SoundFontImportedSample> extractSamples();

    /** Loads, parses and extracts the bank into the folder; false (and nothing written) when the
        file cannot be loaded or is damaged. */
    static bool extractBank (const juce::File& bankFile, const juce::File& outputFolder,
                             std::vector<SoundFontImportedSample>& result);

    /** The same, stopping when asked: a stopped extraction removes what it created, gives no
        result and returns false. */
    static bool extractBank (const juce::File& bankFile, const juce::File& outputFolder,
                             std::vector<SoundFontImportedSample>& result, SoundFontExtraction& extraction);

private:
    struct Generators;

    void walkPresets();
    void walkInstrument (const SoundFontPresetHeader& preset, const Generators& zoneSet, int instrumentIndex);
    void addZoneSample (const juce::String& name, const Generators& set, int sampleIndex);
    void finishZoneSample (const SoundFontWrittenSample& written, const Generators& set, int sampleIndex,
                           std::vector<SoundFontImportedSample>& result) const;
    void finishWholeSample (const SoundFontWrittenSample& written, size_t sampleIndex,
                            std::vector<SoundFontImportedSample>& result) const;
    void importEverySample();

    /** A WAV the walk asked for; written later, with the others, on several threads. */
    struct PendingWrite
    {
        size_t sampleIndex = 0;
        juce::int64 start = 0, end = 0;
        juce::File file;
        // Turns what was written into the zone's sample (on the extracting thread, in walk order).
        std::function<void (const SoundFontWrittenSample&, std::vector<SoundFontImportedSample>&)> finish;
        SoundFontWrittenSample written;
        bool created = false;
        size_t copyOf = 0; // the queued write whose frames these are (itself when it is the first)
    };

    void queueWrite (size_t sampleIndex, juce::int64 start, juce::int64 end, const juce::String& name,
                     decltype (PendingWrite::finish) finish);
    /** Writes the queued WAVs, then finishes their samples in the order they were queued. */
    void writeQueued (std::vector<SoundFontImportedSample>& result);

    std::vector<PendingWrite> queued;

    const juce::MemoryBlock& bytes;
    const SoundFontData& font;
    const juce::File folder;
    int fileNumber = 0;
    SoundFontExtraction ownExtraction;
    SoundFontExtraction* extraction = &ownExtraction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFontReader)
};
