/*
 * Turns a SoundFont bank into WAV files and a list of imported samples with keys, velocities,
 * loops, gain, pan and tuning. extractBank loads the whole file into memory, readSoundFontFile
 * parses its tables and checks their indexes, and a SoundFontReader walks presets, instruments and
 * zones, queueing one write per playable zone. writeQueued then writes the WAVs on several threads
 * and afterwards runs the finish callbacks on the calling thread, which build the result. If the
 * walk gives nothing, the sample headers are imported directly. SoundFontExtraction carries the
 * stop request and the list of created files, so extractBank attaches it before extractSamples
 * runs.
 */
#include "Mapping/SoundFontReader.h"

#include <Parameters/SafeReaders.h>
#include <System/SafeAudioOpener.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
using SfBytes = const juce::uint8*;

// Generators read by the import (the zone sets hold only numbers below this).
constexpr int sfGeneratorSlots = 64;

// Each number must stay below sfGeneratorSlots, because Generators uses it as an index into its
// array and bitset. The coarse offsets count in steps of 32768 frames and are added to the fine
// ones.
constexpr int sfGenStartOffset = 0, sfGenEndOffset = 1, sfGenLoopStartOffset = 2, sfGenLoopEndOffset = 3,
              sfGenStartCoarse = 4, sfGenEndCoarse = 12, sfGenPan = 17, sfGenInstrument = 41,
              sfGenKeyRange = 43, sfGenVelRange = 44, sfGenLoopStartCoarse = 45, sfGenAttenuation = 48,
              sfGenLoopEndCoarse = 50, sfGenCoarseTune = 51, sfGenFineTune = 52, sfGenSampleId = 53,
              sfGenSampleModes = 54, sfGenRootKey = 58;

// The most frames held in memory at once while writing; a shorter sample allocates just its own
// length.
constexpr int sfWriteBlockFrames = 65536;

// A decoded stream is believed only up to this many frames per byte of it (silence packs tightly,
// but a hostile granule position could claim hours), and never beyond the absolute cap.
constexpr juce::int64 sfMaxDecodedFramesPerByte = 1024;
// 268,435,456 frames, about 101 minutes at 44.1 kHz. This also keeps a decoded length within int,
// to which the frame count is later narrowed.
constexpr juce::int64 sfMaxDecodedFrames = (juce::int64) 1 << 28;

// Builds the value byte by byte, low byte first, so neither the alignment of p nor the machine's
// byte order matters. The caller must guarantee that two bytes are readable.
juce::uint16 sfReadU16 (SfBytes p) noexcept { return (juce::uint16) (p[0] | (p[1] << 8)); }

juce::uint32 sfReadU32 (SfBytes p) noexcept
{
    // Each byte is widened before the shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) |
           ((juce::uint32) p[3] << 24);
}

bool sfIdIs (SfBytes p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

// Where a chunk's data lies, as positions rather than pointers. For a LIST chunk the data begins
// with the four-byte list type, so its children start at offset + 4. The found flag tells a
// missing chunk from an empty one.
struct SfChunk
{
    size_t offset = 0; // of the data, in the file
    size_t size = 0;
    bool found = false;
};

// Lists the chunks between begin and end; a chunk that runs past end ends the listing.
template <typename Visitor> void sfListChunks (SfBytes data, size_t begin, size_t end, Visitor&& visit)
{
    size_t pos = begin;

    // pos <= end must be tested before the unsigned subtraction. A RIFF header declaring size 0
    // gives end = 8 while the listing begins at 12, and 8 - 12 would wrap to a huge count.
    while (pos <= end && end - pos >= 8)
    {
        const size_t size = sfReadU32 (data + pos + 4);
        const size_t dataStart = pos + 8;

        // Compares against the space left instead of adding first. At least 8 bytes remained, so
        // dataStart is at most end and the subtraction cannot wrap.
        if (size > end - dataStart)
            break;

        visit (data + pos, dataStart, size);
        pos = dataStart + size;

        // Chunks are padded to an even length: data of 5 bytes is followed by one pad byte, so the
        // next header is 6 bytes after dataStart.
        if ((size & 1) != 0)
        {
            // An odd chunk that ends exactly at the end of its parent has no pad byte to step
            // over.
            if (pos == end)
                break;
            ++pos;
        }
    }
}

// Up to 20 bytes before the first NUL, as UTF-8; bytes that are not UTF-8 are read as Latin-1.
juce::String sfReadName (SfBytes p)
{
    size_t length = 0;
    // The length is tested before the byte is read, so a name that fills all 20 bytes without a
    // NUL does not run into the next field.
    while (length < 20 && p[length] != 0)
        ++length;

    if (auto text = SafeReaders::textFromUTF8 (p, length))
        return text->trim();

    juce::String latin1;
    // Latin-1 codes equal the Unicode code points, so each byte is used as a character directly:
    // 0xE9 becomes é.
    for (size_t i = 0; i < length; ++i)
        latin1 += (juce::juce_wchar) p[i];
    return latin1.trim();
}

// Fills the table with one parsed record per recordSize bytes. parse may read only within
// recordSize bytes of its pointer; sfListChunks has already kept the chunk inside the file.
template <typename Record, typename Parse>
void sfReadTable (SfBytes data, const SfChunk& chunk, size_t recordSize, std::vector<Record>& table,
                  Parse&& parse)
{
    // A partial record at the end is dropped: 80 bytes of 38-byte records give 2 records and leave
    // 4 bytes unread.
    const size_t count = chunk.size / recordSize;
    table.clear();
    table.reserve (count);

    for (size_t i = 0; i < count; ++i)
        table.push_back (parse (data + chunk.offset + i * recordSize));
}

// Every index a table holds must stay within the next table, in order.
template <typename Record, typename Index>
bool sfIndexesFit (const std::vector<Record>& table, size_t nextTableSize, Index&& index)
{
    // Equal neighbours are allowed (an empty span), and so is an index one past the end. Against a
    // table of 5, the indexes 0, 2, 2, 5 pass, while 0, 3, 2 fails because it runs backwards.
    int previous = 0;
    for (const auto& record : table)
    {
        const int value = index (record);
        if (value < previous || (size_t) value > nextTableSize)
            return false;
        previous = value;
    }
    return true;
}

// True when the header is one half of a left (4) or right (2) pair and its link names a usable
// record. The top bit of the type is masked off before the test, and the table's last record is
// the terminator, so it does not count as a partner.
bool sfIsStereoLinked (const SoundFontData& font, const SoundFontSampleHeader& header) noexcept
{
    const int type = header.sampleType & 0x7fff;
    return (type == 4 || type == 2) && header.sampleLink >= 0 &&
           (size_t) header.sampleLink + 1 < font.samples.size();
}

int sfRoundToEven (double value) { return (int) std::nearbyint (value); }

// The value the WAV writer makes of a 16-bit sample read as a float (sample / 32768) on its way to
// 16-bit PCM, so that writing it straight gives the bytes the float round trip gives.
int sfWriterValue (juce::int16 sample) noexcept
{
    // The result is a full-scale 32-bit value. 16384 becomes 0.5 and then 1073741824, whose upper
    // 16 bits are 16384 again. -32768 becomes exactly -1.0 and takes the separate branch to the
    // lowest int.
    const auto value = (double) ((float) sample / 32768.0f);
    return value <= -1.0 ? std::numeric_limits<int>::min()
                         : juce::roundToInt ((double) std::numeric_limits<int>::max() * value);
}

// sfWriterValue for every 16-bit pattern, as read from the bank (little-endian, unsigned).
const std::vector<int>& sfWriterValues()
{
    // Built once, on first use. C++ makes the initialisation of a local static thread-safe, which
    // matters here because several writer threads may ask for the table at the same time;
    // afterwards it is just read.
    static const std::vector<int> values = []
    {
        std::vector<int> table (65536);
        // The index is the raw unsigned pattern, so 0xFFFF stands for sample -1 and holds -65536.
        for (size_t bits = 0; bits < table.size(); ++bits)
            table[bits] = sfWriterValue ((juce::int16) (juce::uint16) bits);
        return table;
    }();
    return values;
}

// Floats produced block by block, through the writer's float conversion.
template <typename Fill>
bool sfWriteFloatBlocks (juce::AudioFormatWriter& writer, int channels, juce::int64 frames, Fill&& fill)
{
    juce::AudioBuffer<float> block (channels, (int) juce::jmin (frames, (juce::int64) sfWriteBlockFrames));

    for (juce::int64 done = 0; done < frames;)
    {
        const int count = (int) juce::jmin (frames - done, (juce::int64) sfWriteBlockFrames);
        // Cleared on every round because fill may leave part of a channel untouched, as when a
        // stereo partner ends early. Without this the previous block's audio would be repeated
        // there.
        block.clear();
        // The first failed read or write ends the loop; sfWriteWavAtomically then drops the
        // unfinished temporary file.
        if (! fill (block, done, count) || ! writer.writeFromAudioSampleBuffer (block, 0, count))
            return false;
        done += count;
    }
    return true;
}

// Writer values (sfWriterValues) produced block by block, straight to the writer's PCM conversion.
template <typename Fill>
bool sfWriteValueBlocks (juce::AudioFormatWriter& writer, int channels, juce::int64 frames, Fill&& fill)
{
    const int blockFrames = (int) juce::jmin (frames, (juce::int64) sfWriteBlockFrames);
    // Both channels share one buffer, the second starting blockFrames in. It is not cleared
    // between rounds, so fill must set all count frames of each channel.
    std::vector<int> block ((size_t) channels * (size_t) blockFrames);
    // The writer expects a list of channel pointers ended by a null. Mono ends at the second
    // entry, stereo at the third, so more than two channels would not fit.
    int* channelData[] = { block.data(), channels > 1 ? block.data() + blockFrames : nullptr, nullptr };

    for (juce::int64 done = 0; done < frames;)
    {
        const int count = (int) juce::jmin (frames - done, (juce::int64) sfWriteBlockFrames);
        fill (channelData, done, count);
        if (! writer.write (const_cast<const int**> (channelData), count))
            return false;
        done += count;
    }
    return true;
}

// Writes the frames (writeFrames writes them all to the writer) into a hidden temporary file
// beside the output, and moves it into place only when every frame is written and the file reads
// back whole.
template <typename WriteFrames>
SoundFontWrittenSample sfWriteWavAtomically (const juce::File& output, double sampleRate, int channels,
                                             juce::int64 frames, WriteFrames&& writeFrames)
{
    // A header's rate or length beyond what the opener reads back is refused before anything is
    // written (the WAV writer's header arithmetic overflows from about 1 GHz).
    if (channels < 1 || channels > 2 ||
        SafeAudioOpener::checkShape (sampleRate, channels, frames).isNotEmpty())
        return {};

    // Its destructor deletes the temporary file if it still exists, so each early return below
    // leaves neither a partial file nor a changed output.
    juce::TemporaryFile temp (output, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return {};

        // Kept because the writer takes over the stream but its status still has to be checked
        // after writing. The pointer is valid as long as the writer lives.
        auto* rawStream = stream.get();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (rawStream, sampleRate, (unsigned int) channels, 16, {}, 0));
        if (writer == nullptr)
            return {};
        // Given up only once a writer exists: when createWriterFor returns null it has not taken
        // the stream, and the unique_ptr must still delete it.
        stream.release();

        if (! writeFrames (*writer))
            return {};

        // Flushing brings the header and buffered data to the file, so a full disk shows up here.
        // This has to happen inside the block, because the writer deletes the stream at its end.
        if (! writer->flush() || rawStream->getStatus().failed())
            return {};
    }

    // The writer is closed by now, so the size is final. 16-bit audio takes 2 bytes per channel
    // and frame: 1000 stereo frames need at least 4000 bytes, before counting the header.
    if (temp.getFile().getSize() < frames * channels * 2)
        return {};

    {
        // Opens the file again to compare the length and channels a reader will see. The inner
        // block closes this reader before the file is moved.
        auto check = SafeAudioOpener::openFile (temp.getFile());
        if (check == nullptr || check->lengthInSamples != frames || (int) check->numChannels != channels)
            return {};
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return {};

    // writtenStart is left for the caller, since only a PCM write knows where in the sample data
    // it began. A failed write returns a default object instead, which writeQueued sorts out by
    // its file and frame count.
    SoundFontWrittenSample written;
    written.file = output;
    written.frames = (int) frames;
    written.sampleRate = (int) juce::jmin (sampleRate, (double) std::numeric_limits<int>::max());
    return written;
}

// The compressed stream of a header, opened when it lies inside the sample data and is Ogg.
std::unique_ptr<juce::AudioFormatReader>
sfOpenStream (const juce::MemoryBlock& bytes, const SoundFontData& font, const SoundFontSampleHeader& header)
{
    // In a compressed bank the header's start and end are byte positions within the sample data,
    // not frames.
    if (! (header.start < header.end && header.end <= font.sampleDataSize))
        return nullptr;

    const auto* stream = static_cast<const char*> (bytes.getData()) + font.sampleDataOffset + header.start;
    const size_t length = header.end - header.start;

    if (length < 4 || std::memcmp (stream, "OggS", 4) != 0)
        return nullptr;

    // The stream reads straight from the bank's memory without a copy, so bytes must outlive the
    // returned reader.
    auto reader =
        SafeAudioOpener::openOggVorbis (std::make_unique<juce::MemoryInputStream> (stream, length, false));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0 ||
        reader->numChannels < 1 || reader->numChannels > 2)
        return nullptr;

    return reader;
}

juce::int64 sfDecodedFrames (const juce::AudioFormatReader& reader, const SoundFontSampleHeader& header)
{
    const auto streamBytes = (juce::int64) (header.end - header.start);
    // The smallest of three limits wins. A 3,000-byte stream can give at most 3,072,000 frames,
    // whatever length it claims.
    return juce::jmin (reader.lengthInSamples, streamBytes * sfMaxDecodedFramesPerByte, sfMaxDecodedFrames);
}
} // namespace

//==============================================================================
bool loadSoundFontBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    const auto total = in.getTotalLength();
    // The size is checked before the allocation, and a negative length means it could not be
    // determined.
    if (total < 0 || total > maxSoundFontFileBytes)
        return false;

    bytes.setSize ((size_t) total);
    auto* dest = static_cast<char*> (bytes.getData());

    for (juce::int64 done = 0; done < total;)
    {
        // read takes an int count, so large files are read in pieces of at most 16 MiB.
        const int wanted = (int) juce::jmin (total - done, (juce::int64) (1 << 24));
        const int got = in.read (dest + done, wanted);
        // No progress before the expected length means an error or a file that has become shorter.
        // The block then holds only part of the bank, so its contents must not be used after
        // false.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Parses the bank's tables into font, but leaves the audio in bytes and records just its position.
// The same bytes must therefore be passed later to the functions that write samples. The
// compressed flag is stored as given, not detected. After false, font may be partly filled.
bool readSoundFontFile (const juce::MemoryBlock& bytes, SoundFontData& font, bool compressed)
{
    font = {};
    const auto* data = static_cast<SfBytes> (bytes.getData());
    const size_t fileSize = bytes.getSize();

    if (fileSize < 12 || ! sfIdIs (data, "RIFF") || ! sfIdIs (data + 8, "sfbk"))
        return false;

    // The declared size does not count the 8 bytes of id and size. It is cut to the real file
    // size, so every chunk found below lies within the loaded bytes.
    const size_t riffEnd = juce::jmin ((size_t) sfReadU32 (data + 4) + 8, fileSize);
    SfChunk sdta, pdta;

    sfListChunks (data, 12, riffEnd,
                  [&] (SfBytes header, size_t offset, size_t size)
                  {
                      // A list with fewer than 4 bytes has no room for its type, which is read
                      // next. This check also keeps offset + 4 from passing the list's end in the
                      // listings below.
                      if (! sfIdIs (header, "LIST") || size <= 3)
                          return;
                      // The first list of each type is kept; later duplicates are ignored.
                      for (auto* list : { &sdta, &pdta })
                          if (! list->found && sfIdIs (data + offset, list == &sdta ? "sdta" : "pdta"))
                              *list = { offset, size, true };
                  });

    if (! sdta.found || ! pdta.found)
        return false;

    SfChunk smpl;
    sfListChunks (data, sdta.offset + 4, sdta.offset + sdta.size,
                  [&] (SfBytes header, size_t offset, size_t size)
                  {
                      if (! smpl.found && sfIdIs (header, "smpl"))
                          smpl = { offset, size, true };
                  });

    // The order fixes the indexes used below: tables[0] is phdr and tables[6] is shdr. Changing it
    // means changing the sfReadTable calls too.
    static const char* const tableIds[] = { "phdr", "pbag", "pgen", "inst", "ibag", "igen", "shdr" };
    std::array<SfChunk, 7> tables;
    sfListChunks (data, pdta.offset + 4, pdta.offset + pdta.size,
                  [&] (SfBytes header, size_t offset, size_t size)
                  {
                      for (size_t i = 0; i < tables.size(); ++i)
                          if (! tables[i].found && sfIdIs (header, tableIds[i]))
                              tables[i] = { offset, size, true };
                  });

    if (! smpl.found)
        return false;
    for (const auto& table : tables)
        if (! table.found)
            return false;

    const auto readBag = [] (SfBytes p) { return SoundFontBag{ sfReadU16 (p), sfReadU16 (p + 2) }; };
    const auto readGenerator = [] (SfBytes p) {
        return SoundFontGenerator{ sfReadU16 (p), sfReadU16 (p + 2) };
    };

    // Each phdr record takes 38 bytes, of which the 20-byte name and the three 16-bit numbers
    // after it are read; the rest is skipped. The values are passed by position, so they must
    // follow the field order of SoundFontPresetHeader.
    sfReadTable (data, tables[0], 38, font.presets,
                 [] (SfBytes p)
                 {
                     return SoundFontPresetHeader{ sfReadName (p), sfReadU16 (p + 20), sfReadU16 (p + 22),
                                                   sfReadU16 (p + 24) };
                 });
    sfReadTable (data, tables[1], 4, font.presetBags, readBag);
    sfReadTable (data, tables[2], 4, font.presetGenerators, readGenerator);
    sfReadTable (data, tables[3], 22, font.instruments,
                 [] (SfBytes p) {
                     return SoundFontInstrument{ sfReadName (p), sfReadU16 (p + 20) };
                 });
    sfReadTable (data, tables[4], 4, font.instrumentBags, readBag);
    sfReadTable (data, tables[5], 4, font.instrumentGenerators, readGenerator);
    sfReadTable (data, tables[6], 46, font.samples,
                 [] (SfBytes p)
                 {
                     SoundFontSampleHeader header;
                     header.name = sfReadName (p);
                     header.start = sfReadU32 (p + 20);
                     header.end = sfReadU32 (p + 24);
                     header.loopStart = sfReadU32 (p + 28);
                     header.loopEnd = sfReadU32 (p + 32);
                     header.sampleRate = sfReadU32 (p + 36);
                     header.originalPitch = p[40];
                     // The correction is a signed byte, unlike the pitch before it: 0xF6 means -10
                     // cents.
                     header.pitchCorrection = (juce::int8) p[41];
                     header.sampleLink = sfReadU16 (p + 42);
                     header.sampleType = sfReadU16 (p + 44);
                     return header;
                 });

    font.sampleDataOffset = smpl.offset;
    font.sampleDataSize = smpl.size;
    font.compressed = compressed;

    // The last record of these tables is a terminator that just marks where the previous entry
    // ends, so fewer than two records means there is nothing to import.
    if (font.presets.size() < 2 || font.instruments.size() < 2 || font.samples.size() < 2)
        return false;

    // A bank whose zones point past their tables or run backwards is damaged as a whole.
    return sfIndexesFit (font.presets, font.presetBags.size(), [] (const auto& r) { return r.firstBag; }) &&
           sfIndexesFit (font.presetBags, font.presetGenerators.size(),
                         [] (const auto& r) { return r.firstGenerator; }) &&
           sfIndexesFit (font.instruments, font.instrumentBags.size(),
                         [] (const auto& r) { return r.firstBag; }) &&
           sfIndexesFit (font.instrumentBags, font.instrumentGenerators.size(),
                         [] (const auto& r) { return r.firstGenerator; });
}

// Hashes the path character by character, letting the 64-bit value wrap, and returns it as
// lowercase hex without leading zeros. "ab" gives 97 * 101 + 98 = 9895, which is "26a7". The
// result is part of the folder name, so a different formula would send a later import of the same
// bank to another folder.
juce::String soundFontPathHash (const juce::String& path)
{
    juce::uint64 hash = 0;
    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + (juce::uint64) p.getAndAdvance();

    // The digit loop below yields no digits for zero, as for an empty path.
    if (hash == 0)
        return "0";

    juce::String hex;
    // Digits come out lowest first, so each is put in front of the ones before it.
    for (; hash != 0; hash >>= 4)
        hex = juce::String::charToString ("0123456789abcdef"[hash & 15]) + hex;
    return hex;
}

// Works out the folder without creating it, which lets extractBank see whether it was there
// before. The hash of the full path keeps banks with the same file name in different places apart.
static juce::File importedSoundFontsFolderPath (const juce::File& soundFontFile)
{
    const auto stem = juce::File::createLegalFileName (soundFontFile.getFileNameWithoutExtension());
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kavrino")
        .getChildFile ("ImportedSoundFonts")
        .getChildFile (stem + "-" + soundFontPathHash (soundFontFile.getFullPathName()));
}

juce::File getImportedSoundFontsFolder (const juce::File& soundFontFile)
{
    auto folder = importedSoundFontsFolderPath (soundFontFile);
    folder.createDirectory();
    return folder;
}

// Names look like "0007-Piano.wav". The number comes first and stays whole, so samples whose names
// become equal after cleaning or shortening to 96 characters still get different files.
juce::File makeImportedSampleFile (const juce::File& folder, int fileNumber, const juce::String& name)
{
    auto legal =
        juce::File::createLegalFileName (name.isEmpty() ? juce::String ("sample") : name).substring (0, 96);
    return folder.getChildFile (juce::String (fileNumber).paddedLeft ('0', 4) + "-" + legal + ".wav");
}

// Writes the frames from start to end, counted from the beginning of the sample data, as a 16-bit
// WAV. A stereo-linked header brings its partner in as the other channel.
SoundFontWrittenSample writeSoundFontSampleAsWav (const juce::MemoryBlock& bytes, const SoundFontData& font,
                                                  const SoundFontSampleHeader& header, juce::int64 start,
                                                  juce::int64 end, const juce::File& output)
{
    const auto headerStart = (juce::int64) header.start;
    const auto headerEnd = (juce::int64) header.end;
    // Samples are 16-bit mono, so two bytes make a frame and an odd last byte is ignored.
    const auto dataFrames = (juce::int64) (font.sampleDataSize / 2);

    // Keeps the request inside the header's range. For a header of 1000 to 5000, a request of 900
    // to 6000 becomes 1000 to 5000, and one of 7000 to 8000 becomes the single frame 4999. A
    // header ending at 0 can give -1 here, which is refused below.
    const auto first = start >= headerStart ? juce::jmin (start, headerEnd - 1) : headerStart;
    auto last = end >= first + 1 ? juce::jmin (end, headerEnd) : first + 1;
    // A header may reach beyond the stored data; the end is then pulled back, possibly to or
    // before first.
    last = juce::jmin (last, dataFrames);

    // Nothing of it lies in the sample data: no file of silence.
    if (first < 0 || last <= first)
        return {};

    const auto* samples = static_cast<SfBytes> (bytes.getData()) + font.sampleDataOffset;

    const bool stereo = sfIsStereoLinked (font, header);
    const SoundFontSampleHeader* partner = stereo ? &font.samples[(size_t) header.sampleLink] : nullptr;
    const bool thisIsLeft = (header.sampleType & 0x7fff) == 4;

    // Frames [from, from + count) of one sample as writer values; outside its own range and the
    // data they are 0.
    const auto& values = sfWriterValues();
    // Limits are checked for each frame before memory is touched, since a partner's range comes
    // from its own header and may lie partly or wholly outside the data.
    const auto readChannel = [&] (int* dest, juce::int64 from, int count, juce::int64 lo, juce::int64 hi)
    {
        hi = juce::jmin (hi, dataFrames);
        for (int i = 0; i < count; ++i)
        {
            const auto index = from + i;
            dest[i] = index >= lo && index < hi ? values[sfReadU16 (samples + 2 * index)] : 0;
        }
    };

    // Keeps the two channels in step. If the left starts at 1000 and the right at 9000, the offset
    // is 8000, and a zone starting at 1100 reads the right from 9100.
    const auto partnerOffset = partner != nullptr ? (juce::int64) partner->start - headerStart : 0;
    const int channels = stereo ? 2 : 1;

    auto written = sfWriteWavAtomically (
        output, header.sampleRate == 0 ? 44100.0 : (double) header.sampleRate, channels, last - first,
        [&] (juce::AudioFormatWriter& writer)
        {
            return sfWriteValueBlocks (writer, channels, last - first,
                                       [&] (int* const* block, juce::int64 done, int count)
                                       {
                                           // A right sample with a partner goes to channel 1; a
                                           // left or mono sample goes to channel 0. The partner
                                           // takes the remaining channel.
                                           const int own = stereo && ! thisIsLeft ? 1 : 0;
                                           // This range was already cut to the header above, so
                                           // only the data's limits apply. The partner is limited
                                           // by its own header, and a shorter one ends in silence.
                                           readChannel (block[own], first + done, count, 0, dataFrames);
                                           if (partner != nullptr)
                                               readChannel (block[1 - own], first + partnerOffset + done,
                                                            count, (juce::int64) partner->start,
                                                            (juce::int64) partner->end);
                                       });
        });

    // finishZoneSample and finishWholeSample subtract this from PCM loop points to make them
    // relative to the WAV's first frame.
    written.writtenStart = first;
    return written;
}

// Decodes the header's whole Ogg stream to a WAV. Its length follows this header's stream: a
// longer partner is cut and a shorter one is filled up with silence.
SoundFontWrittenSample writeCompressedSampleAsWav (const juce::MemoryBlock& bytes, const SoundFontData& font,
                                                   const SoundFontSampleHeader& header,
                                                   const juce::File& output)
{
    auto reader = sfOpenStream (bytes, font, header);
    if (reader == nullptr)
        return {};

    const auto frames = sfDecodedFrames (*reader, header);

    // A mono stream linked to its partner becomes the pair's stereo file, as in a PCM bank.
    std::unique_ptr<juce::AudioFormatReader> partner;
    juce::int64 partnerFrames = 0;
    // A stream that is already stereo is written as it is, even if its header names a partner.
    if (reader->numChannels == 1 && sfIsStereoLinked (font, header))
    {
        const auto& partnerHeader = font.samples[(size_t) header.sampleLink];
        partner = sfOpenStream (bytes, font, partnerHeader);
        // A partner that cannot be opened or is not mono is dropped, and the sample is written as
        // mono rather than refused.
        if (partner != nullptr && partner->numChannels == 1)
            partnerFrames = sfDecodedFrames (*partner, partnerHeader);
        else
            partner.reset();
    }

    const int channels = partner != nullptr ? 2 : (int) reader->numChannels;
    const int own = partner != nullptr && (header.sampleType & 0x7fff) != 4 ? 1 : 0;

    const auto fill = [&] (juce::AudioBuffer<float>& block, juce::int64 done, int count)
    {
        if (partner == nullptr)
            return reader->read (block.getArrayOfWritePointers(), channels, done, count);

        float* ownChannel[] = { block.getWritePointer (own) };
        if (! reader->read (ownChannel, 1, done, count))
            return false;

        // How much the partner still has for this block. With 100,000 partner frames, the block at
        // 65,536 gets 34,464; at 131,072 the remainder is negative and becomes 0.
        const int partnerCount =
            (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, partnerFrames - done);
        float* partnerChannel[] = { block.getWritePointer (1 - own) };
        // With nothing left to read, the partner's channel keeps the zeros sfWriteFloatBlocks put
        // there.
        return partnerCount == 0 || partner->read (partnerChannel, 1, done, partnerCount);
    };

    return sfWriteWavAtomically (output, reader->sampleRate, channels, frames,
                                 [&] (juce::AudioFormatWriter& writer)
                                 { return sfWriteFloatBlocks (writer, channels, frames, fill); });
}

//==============================================================================
struct SoundFontReader::Generators
{
    std::array<juce::uint16, sfGeneratorSlots> amounts{};
    std::bitset<sfGeneratorSlots> present;

    bool has (int number) const { return present.test ((size_t) number); }
    int asUnsigned (int number) const { return has (number) ? amounts[(size_t) number] : 0; }
    // The same 16 bits read as two's complement: 0xFFFF is 65535 in asUnsigned and -1 here.
    int asSigned (int number) const
    {
        return has (number) ? (int) (juce::int16) amounts[(size_t) number] : 0;
    }

    // The low byte holds one end and the high byte the other: 0x7F3C gives 60 to 127. Swapped ends
    // are put in order and values above 127 cut. Both ends are meant inclusively, unlike
    // juce::Range's usual meaning, so a single key has equal start and end.
    juce::Range<int> range (int number) const
    {
        if (! has (number))
            return { 0, 127 };
        const auto amount = amounts[(size_t) number];
        const int a = juce::jmin (127, amount & 0xff), b = juce::jmin (127, amount >> 8);
        return { juce::jmin (a, b), juce::jmax (a, b) };
    }

    // Replaces rather than adds: a generator present in other wins, and one missing there keeps
    // its value here.
    void layOver (const Generators& other)
    {
        for (size_t i = 0; i < sfGeneratorSlots; ++i)
            if (other.present.test (i))
                amounts[i] = other.amounts[i], present.set (i);
    }

    // The zone's generators [from, to); a generator repeated later wins.
    static Generators gather (const std::vector<SoundFontGenerator>& table, size_t from, size_t to)
    {
        Generators set;
        to = juce::jmin (to, table.size());
        // Numbers beyond the slots are skipped, as they would index past the array. If from is at
        // or after to, the set stays empty.
        for (size_t i = from; i < to; ++i)
            if (table[i].number < sfGeneratorSlots)
                set.amounts[(size_t) table[i].number] = table[i].amount,
                                     set.present.set ((size_t) table[i].number);
        return set;
    }
};

namespace
{
// The generator span of bag b: to the next bag's first generator, the last bag to the table's end.
std::pair<size_t, size_t> sfGeneratorSpan (const std::vector<SoundFontBag>& bags, size_t b,
                                           size_t generatorCount)
{
    const auto from = juce::jmin ((size_t) bags[b].firstGenerator, generatorCount);
    const auto to = b + 1 < bags.size() ? juce::jmin ((size_t) bags[b + 1].firstGenerator, generatorCount)
                                        : generatorCount;
    // Never lets the span run backwards; it becomes empty instead.
    return { from, juce::jmax (from, to) };
}

// The bags of one preset or instrument reach up to the first bag of the next header. index + 1
// must therefore be a valid record, which the callers ensure by leaving out the terminator.
template <typename Header>
std::pair<size_t, size_t> sfBagSpan (const std::vector<Header>& headers, size_t index, size_t bagCount)
{
    const auto from = juce::jmin ((size_t) headers[index].firstBag, bagCount);
    const auto to = juce::jmin ((size_t) headers[index + 1].firstBag, bagCount);
    return { from, juce::jmax (from, to) };
}
} // namespace

SoundFontReader::SoundFontReader (const juce::MemoryBlock& bankBytes, const SoundFontData& parsedFont,
                                  const juce::File& outputFolder)
    : bytes (bankBytes)
    , font (parsedFont)
    , folder (outputFolder)
{
}

// Queues and writes in two steps, so the finish callbacks see completed files. The fallback to
// plain samples runs only if no zone gave a usable WAV and the import was not stopped, because a
// stop leaves the result empty as well.
std::vector<SoundFontImportedSample> SoundFontReader::extractSamples()
{
    std::vector<SoundFontImportedSample> result;
    walkPresets();
    writeQueued (result);
    if (result.empty() && ! extraction->stopped)
    {
        importEverySample();
        writeQueued (result);
    }
    return result;
}

// Undoes an import. Files that were there before are not in the list and stay. The files go first
// so that the folder can become empty, and it is removed only then. The lists are reset, so a
// second call does nothing.
void SoundFontExtraction::removeCreated()
{
    for (const auto& file : createdFiles)
        file.deleteFile();
    createdFiles.clear();

    if (createdFolder != juce::File() &&
        createdFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        createdFolder.deleteFile();
    createdFolder = juce::File();
}

bool SoundFontReader::extractBank (const juce::File& bankFile, const juce::File& outputFolder,
                                   std::vector<SoundFontImportedSample>& result)
{
    SoundFontExtraction extraction;
    return extractBank (bankFile, outputFolder, result, extraction);
}

// Returns false for an unreadable bank, a folder that cannot be made or a stopped import. A
// readable bank without usable samples returns true with an empty result.
bool SoundFontReader::extractBank (const juce::File& bankFile, const juce::File& outputFolder,
                                   std::vector<SoundFontImportedSample>& result,
                                   SoundFontExtraction& extraction)
{
    result.clear();
    juce::MemoryBlock bytes;
    SoundFontData font;

    // The file extension alone, in either case, decides whether the sample data is treated as
    // compressed.
    if (! loadSoundFontBytes (bankFile, bytes) ||
        ! readSoundFontFile (bytes, font, bankFile.getFileExtension().equalsIgnoreCase (".sf3")))
        return false;

    const auto folder = outputFolder == juce::File() ? importedSoundFontsFolderPath (bankFile) : outputFolder;
    // Must be taken before createDirectory: only a folder made by this import may be removed
    // again.
    const bool folderExisted = folder.isDirectory();
    if (! folder.createDirectory())
        return false;

    if (! folderExisted)
        extraction.createdFolder = folder;

    SoundFontReader reader (bytes, font, folder);
    reader.extraction = &extraction;
    result = reader.extractSamples();

    if (extraction.stopped)
    {
        // Stopped work is withdrawn completely, including WAVs already finished.
        result.clear();
        extraction.removeCreated();
        return false;
    }

    // A bank that gave nothing leaves no empty folder behind (a folder with files stays).
    if (result.empty() && ! folderExisted)
        folder.deleteFile();
    return true;
}

// Only records the work; nothing is written yet. The file number is taken here, on one thread, so
// names follow the order of the walk and not the timing of the writers. A write that later fails
// leaves a gap in the numbers.
void SoundFontReader::queueWrite (size_t sampleIndex, juce::int64 start, juce::int64 end,
                                  const juce::String& name, decltype (PendingWrite::finish) finish)
{
    PendingWrite pending;
    pending.sampleIndex = sampleIndex;
    pending.start = start;
    pending.end = end;
    pending.file = makeImportedSampleFile (folder, fileNumber++, name);
    pending.finish = std::move (finish);
    queued.push_back (std::move (pending));
}

namespace
{
// A second name for a written WAV: made under a hidden name, then renamed over the target, so a
// reader sees the old file or the new one. False where the file system has no hard links.
bool sfLinkWav (const juce::File& written, const juce::File& target)
{
    // A neighbour of the target, so that the rename stays within one file system. A leftover of
    // the same name is removed first, because link refuses an existing name. Both names then share
    // one file's data, so such WAVs should be replaced by a move, as sfWriteWavAtomically does,
    // and not edited in place.
    const auto hidden = target.getSiblingFile ("." + target.getFileName() + ".link");
    ::unlink (hidden.getFullPathName().toRawUTF8());
    if (::link (written.getFullPathName().toRawUTF8(), hidden.getFullPathName().toRawUTF8()) != 0)
        return false;

    if (std::rename (hidden.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (hidden.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}
} // namespace

// Carries out the queue in three steps: group zones by the frames they need, write the first of
// each group and then link the rest, and finally report the finished samples in queue order.
void SoundFontReader::writeQueued (std::vector<SoundFontImportedSample>& result)
{
    // Zones that play the same frames of one sample share its WAV: the first is written, the
    // others are hard links to it under their own names. A general MIDI bank's zones would
    // otherwise take twenty times the bank's size on disk, and most of the import's time.
    std::vector<size_t> firsts, copies;
    {
        std::map<std::tuple<size_t, juce::int64, juce::int64>, size_t> firstOfFrames;
        for (size_t i = 0; i < queued.size(); ++i)
        {
            auto& pending = queued[i];
            // A compressed sample is always written whole.
            const auto key = font.compressed
                                 ? std::make_tuple (pending.sampleIndex, (juce::int64) 0, (juce::int64) 0)
                                 : std::make_tuple (pending.sampleIndex, pending.start, pending.end);
            // emplace keeps an existing entry, so first refers to the earliest zone with this key.
            // Two zones playing frames 1000 to 5000 of sample 12 share a WAV; a third starting at
            // 1010 gets its own.
            const auto [first, isFirst] = firstOfFrames.emplace (key, i);
            (isFirst ? firsts : copies).push_back (i);
            pending.copyOf = isFirst ? i : first->second;
        }
    }

    // An atomic copy, because all threads read it and may set it; it goes back into extraction
    // after they have been joined.
    std::atomic<bool> stopped{ extraction->stopped };

    // The WAVs are mostly conversion and disk writes: one thread per core, each its own file.
    const auto onThreads = [&] (const std::vector<size_t>& jobs, const auto& work)
    {
        // Each increment hands out one job index, so no two threads take the same entry. The queue
        // does not change size meanwhile, and each thread writes only to its own entry, so no lock
        // is needed.
        std::atomic<size_t> next{ 0 };
        const auto workSome = [&]
        {
            for (auto j = next++; j < jobs.size(); j = next++)
            {
                // Checked between files; a WAV already begun is finished. Several threads may call
                // shouldStop at the same time, so it must allow that.
                if (stopped || (extraction->shouldStop != nullptr && extraction->shouldStop()))
                {
                    stopped = true;
                    return;
                }

                auto& pending = queued[jobs[j]];
                // Asked before the work: a file that already existed is replaced but not counted
                // as created, so removeCreated will not delete it.
                const bool existed = pending.file.exists();
                work (pending);
                pending.created = ! existed && pending.file.existsAsFile();
            }
        };

        // At most 8 threads and no more than there are jobs, counting the calling thread: 12 cores
        // and 3 jobs start 2 helpers. With no jobs, no helper starts and workSome returns at once.
        const auto threads =
            juce::jmin ((size_t) juce::jlimit (1, 8, juce::SystemStats::getNumCpus()), jobs.size());
        std::vector<std::thread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back (workSome);
        workSome();
        // Waiting here makes each helper's results visible before the next step reads them.
        for (auto& helper : helpers)
            helper.join();
    };

    const auto writeWav = [this] (PendingWrite& pending)
    {
        const auto& header = font.samples[pending.sampleIndex];
        pending.written = font.compressed ? writeCompressedSampleAsWav (bytes, font, header, pending.file)
                                          : writeSoundFontSampleAsWav (bytes, font, header, pending.start,
                                                                       pending.end, pending.file);
    };

    // The firsts must all be finished before the copies start, since a copy reads its first's
    // result and links to its file.
    onThreads (firsts, writeWav);
    onThreads (copies,
               [&] (PendingWrite& pending)
               {
                   const auto& first = queued[pending.copyOf];
                   // The copy has the same input, so it is not tried again after a failed or
                   // skipped first; its empty result is passed over below.
                   if (first.written.frames <= 0)
                       return;

                   if (sfLinkWav (first.written.file, pending.file))
                   {
                       pending.written = first.written;
                       // Everything but the name is the same, including writtenStart, which the
                       // loop points need.
                       pending.written.file = pending.file;
                   }
                   else
                   {
                       writeWav (pending);
                   }
               });

    // Recorded after the threads have ended, and also when stopped, so that removeCreated knows
    // the files already made.
    for (const auto& pending : queued)
        if (pending.created)
            extraction->createdFiles.push_back (pending.file);

    extraction->stopped = stopped;
    // The callbacks run on this thread in queue order, so the order of result does not depend on
    // which WAV was ready first.
    if (! stopped)
        for (const auto& pending : queued)
            if (pending.written.file.existsAsFile() && pending.written.frames > 0)
                pending.finish (pending.written, result);

    // extractSamples may queue a second round, which must not repeat these entries.
    queued.clear();
}

// Visits each preset except the terminator and passes on its zones that name an instrument. A zone
// without one serves as defaults for the zones after it.
void SoundFontReader::walkPresets()
{
    const auto& bags = font.presetBags;

    for (size_t p = 0; p + 1 < font.presets.size(); ++p)
    {
        Generators global;
        const auto [bagFrom, bagTo] = sfBagSpan (font.presets, p, bags.size());

        for (size_t b = bagFrom; b < bagTo; ++b)
        {
            const auto [genFrom, genTo] = sfGeneratorSpan (bags, b, font.presetGenerators.size());
            const auto zone = Generators::gather (font.presetGenerators, genFrom, genTo);

            if (! zone.has (sfGenInstrument))
            {
                global.layOver (zone);
                continue;
            }

            // The zone is laid over the defaults, so its own values win.
            auto zoneSet = global;
            zoneSet.layOver (zone);

            const int instrumentIndex = zone.asUnsigned (sfGenInstrument);
            // Leaves out indexes beyond the table and the terminator, which walkInstrument could
            // not look past.
            if ((size_t) instrumentIndex + 1 < font.instruments.size())
                walkInstrument (font.presets[p], zoneSet, instrumentIndex);
        }
    }
}

void SoundFontReader::walkInstrument (const SoundFontPresetHeader& preset, const Generators& zoneSet,
                                      int instrumentIndex)
{
    const auto& bags = font.instrumentBags;
    const auto& instrument = font.instruments[(size_t) instrumentIndex];
    const auto [bagFrom, bagTo] = sfBagSpan (font.instruments, (size_t) instrumentIndex, bags.size());
    Generators global;

    for (size_t b = bagFrom; b < bagTo; ++b)
    {
        const auto [genFrom, genTo] = sfGeneratorSpan (bags, b, font.instrumentGenerators.size());
        const auto zone = Generators::gather (font.instrumentGenerators, genFrom, genTo);

        if (! zone.has (sfGenSampleId))
        {
            global.layOver (zone);
            continue;
        }

        // The later layer wins: preset zone, then instrument defaults, then the instrument zone.
        // Values are replaced, not summed: a preset pan of 100 with a zone pan of -50 gives -50,
        // and the 100 remains only if neither instrument layer sets a pan.
        auto combined = zoneSet;
        combined.layOver (global);
        combined.layOver (zone);

        const int sampleIndex = zone.asUnsigned (sfGenSampleId);
        if ((size_t) sampleIndex + 1 >= font.samples.size())
            continue;

        addZoneSample (preset.name + "-" + instrument.name + "-" + font.samples[(size_t) sampleIndex].name,
                       combined, sampleIndex);
    }
}

void SoundFontReader::addZoneSample (const juce::String& name, const Generators& set, int sampleIndex)
{
    const auto& header = font.samples[(size_t) sampleIndex];
    if (! (header.start < header.end) || header.sampleRate == 0)
        return;

    // The fine offset is in frames and the coarse one in steps of 32768: start 1000, fine 20 and
    // coarse 1 give 33788. The sum is made in 64 bits, as the header values use the full unsigned
    // 32-bit range. For compressed banks the writer ignores these limits and decodes the whole
    // stream.
    const auto start = (juce::int64) header.start + set.asSigned (sfGenStartOffset) +
                       32768 * (juce::int64) set.asSigned (sfGenStartCoarse);
    const auto end = (juce::int64) header.end + set.asSigned (sfGenEndOffset) +
                     32768 * (juce::int64) set.asSigned (sfGenEndCoarse);
    if (end <= start)
        return;

    // The callback runs long after the walk's local sets are gone, so it keeps its own copy of
    // set.
    queueWrite ((size_t) sampleIndex, start, end, name,
                [this, set, sampleIndex] (const SoundFontWrittenSample& written,
                                          std::vector<SoundFontImportedSample>& finished)
                { finishZoneSample (written, set, sampleIndex, finished); });
}

// Builds the imported sample from the written file and the zone's combined generators. writeQueued
// calls it only with frames above 0, which the loop limits below rely on.
void SoundFontReader::finishZoneSample (const SoundFontWrittenSample& written, const Generators& set,
                                        int sampleIndex, std::vector<SoundFontImportedSample>& result) const
{
    const auto& header = font.samples[(size_t) sampleIndex];
    SoundFontImportedSample sample;
    sample.file = written.file;
    sample.frames = written.frames;
    sample.keys = set.range (sfGenKeyRange);
    sample.velocities = set.range (sfGenVelRange);

    // The zone's root key counts only up to 127; otherwise the header's pitch is used, and key 60
    // if that is above 127 too.
    const int rootKey = set.asUnsigned (sfGenRootKey);
    sample.rootKey = set.has (sfGenRootKey) && rootKey <= 127 ? rootKey
                     : header.originalPitch <= 127            ? header.originalPitch
                                                              : 60;

    // PCM loop points count from the data's start, compressed ones from the decoded sample's start.
    const auto origin = font.compressed ? 0 : written.writtenStart;
    const auto frames = (juce::int64) written.frames;
    // A loop start of 1500 in a PCM sample written from frame 1000 becomes 500 in the WAV.
    const auto rawLoopStart = (juce::int64) header.loopStart + set.asSigned (sfGenLoopStartOffset) +
                              32768 * (juce::int64) set.asSigned (sfGenLoopStartCoarse) - origin;
    const auto rawLoopEnd = (juce::int64) header.loopEnd + set.asSigned (sfGenLoopEndOffset) +
                            32768 * (juce::int64) set.asSigned (sfGenLoopEndCoarse) - origin;
    // Limits the start to a real frame, and the end to at least one frame after it and at most the
    // length. The end is exclusive, so the loop always holds one frame or more.
    const auto loopStart = rawLoopStart < 0 ? 0 : juce::jmin (rawLoopStart, frames - 1);
    const auto loopEnd = rawLoopEnd < loopStart + 1 ? loopStart + 1 : juce::jmin (rawLoopEnd, frames);

    // Only the lowest bit counts: modes 1 and 3 loop, 0 and 2 do not.
    sample.loopOn = (set.asUnsigned (sfGenSampleModes) & 1) != 0 && loopEnd > loopStart;
    sample.loop = sample.loopOn ? juce::Range<int> ((int) loopStart, (int) loopEnd)
                                : juce::Range<int> (0, written.frames);

    if (set.has (sfGenAttenuation) && set.asUnsigned (sfGenAttenuation) != 0)
    {
        sample.hasGain = true;
        // The amount is in tenths of a decibel of attenuation, so 60 becomes a gain of -6 dB, and
        // anything above 600 stops at -60.
        sample.gain = juce::jlimit (-60.0f, 24.0f, -((float) set.asUnsigned (sfGenAttenuation) / 10.0f));
    }

    if (set.has (sfGenPan))
    {
        sample.hasPan = true;
        // Scales -500 to 500 down to -100 to 100: -250 becomes -50. A pan of 0 that is present
        // still sets hasPan.
        sample.pan = juce::jlimit (-100.0f, 100.0f, (float) set.asSigned (sfGenPan) / 5.0f);
    }

    // Whole semitones: only the cents are rounded. Coarse 2, fine 40 and correction 20 give 2 +
    // round (0.6) = 3.
    sample.tune = set.asSigned (sfGenCoarseTune) +
                  sfRoundToEven ((set.asSigned (sfGenFineTune) + header.pitchCorrection) / 100.0);

    result.push_back (sample);
}

// The fallback when no zone gave a sample: each usable header becomes a sample of its own, without
// any generators.
void SoundFontReader::importEverySample()
{
    for (size_t i = 0; i + 1 < font.samples.size(); ++i)
    {
        const auto& header = font.samples[i];

        // The table's last record is already left out by the loop; the name test catches an "EOS"
        // marker placed earlier.
        if (header.name.equalsIgnoreCase ("EOS") || ! (header.start < header.end) || header.sampleRate == 0)
            continue;

        // A right channel comes in with its left partner.
        if ((header.sampleType & 0x7fff) == 2 && sfIsStereoLinked (font, header))
            continue;

        queueWrite (
            i, header.start, header.end, "SoundFont-" + header.name,
            [this, i] (const SoundFontWrittenSample& written, std::vector<SoundFontImportedSample>& finished)
            { finishWholeSample (written, i, finished); });
    }
}

void SoundFontReader::finishWholeSample (const SoundFontWrittenSample& written, size_t sampleIndex,
                                         std::vector<SoundFontImportedSample>& result) const
{
    const auto& header = font.samples[sampleIndex];
    SoundFontImportedSample sample;
    sample.file = written.file;
    sample.frames = written.frames;
    sample.rootKey = header.originalPitch > 127 ? 60 : header.originalPitch;
    // Without zones there is no key range, so the sample covers just its root key; equal ends mean
    // one key here.
    sample.keys = { sample.rootKey, sample.rootKey };

    const auto frames = (juce::int64) written.frames;
    const auto origin = font.compressed ? 0 : written.writtenStart;
    const auto loopStart = (juce::int64) header.loopStart, loopEnd = (juce::int64) header.loopEnd;
    // Compressed loop points count from the decoded sample's start, so they are compared with its
    // length. PCM ones count from the start of the data and must lie within the header's range.
    const bool loopInside =
        font.compressed ? loopEnd <= frames
                        : loopStart >= (juce::int64) header.start && loopEnd <= (juce::int64) header.end;

    // The loop must be longer than 4 frames: 100 to 104 is not used, 100 to 105 is. Anything else
    // plays the whole file without a loop.
    if (loopStart + 4 < loopEnd && loopInside)
    {
        // The WAV can be shorter than the header says if the data ended early, so the loop is cut
        // to the frames written. A header of 1000 to 5000 with a loop of 2000 to 4000 gives 1000
        // to 3000; with data ending at 3500, the end becomes 2500.
        const auto first = juce::jlimit ((juce::int64) 0, frames - 1, loopStart - origin);
        const auto last = juce::jmin (juce::jmax (loopEnd - origin, first + 1), frames);
        sample.loopOn = true;
        sample.loop = { (int) first, (int) last };
    }
    else
    {
        sample.loop = { 0, written.frames };
    }

    if (header.pitchCorrection != 0)
        sample.tune = sfRoundToEven (header.pitchCorrection / 100.0);

    result.push_back (sample);
}
