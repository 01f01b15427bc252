/*
 * Builds a data file by appending entries, each a header of kind, length and id followed by the
 * payload. The append methods for states, images and samples first encode into memory, because the
 * length is written before the payload, and then pass the bytes to appendEntry. Both appendEntry
 * overloads go through writeEntry, which writes the header, lets a callback write the payload and
 * cuts the file back on failure.
 */
#include "Export/SamplePackWriter.h"

#include "Export/SamplePackEntry.h"

#include <System/SafeAudioOpener.h>

namespace
{
constexpr size_t fileBufferSize = 16384;
// Must fit into an int, since the copy loop casts its block size to one.
constexpr juce::int64 copyBlockSize = 1048576;
} // namespace

SamplePackWriter::SamplePackWriter (const juce::File& file, bool append)
    : packFile (file)
{
    if (! packFile.exists())
    {
        packFile.create();
    }
    else if (! append)
    {
        juce::FileOutputStream out (packFile);

        if (out.openedOk())
        {
            out.setPosition (0);
            // Truncation cuts at the current position, and JUCE opens an existing file at its end,
            // so without the seek to 0 nothing would be removed.
            out.truncate();
        }
    }
}

// size goes into the header before writePayload runs, so the callback must write exactly that many
// bytes or return false.
template <typename WritePayload>
bool SamplePackWriter::writeEntry (juce::uint32 kind, juce::uint64 id, juce::uint64 size,
                                   WritePayload&& writePayload)
{
    juce::FileOutputStream out (packFile, fileBufferSize);

    if (! out.openedOk())
        return false;

    // The stream opens at the end of the file, so this is both the new entry's start and the
    // length to go back to on failure.
    const auto entryStart = out.getPosition();

    // The length field counts the id as well: with an 8-byte id, a 10-byte payload is stored as
    // 18. The chain stops at the first failed write.
    bool ok = out.writeInt ((int) kind) &&
              out.writeInt64 ((juce::int64) (size + SamplePackEntry::idFieldSize)) &&
              out.writeInt64 ((juce::int64) id) && writePayload (out);

    // Buffered bytes may reach the disk only now, so the status has to be read after the flush to
    // catch a late write error.
    out.flush();
    ok = ok && out.getStatus().wasOk();

    // A half-written entry would make every later entry unreadable.
    if (! ok && out.setPosition (entryStart))
        out.truncate();

    return ok;
}

bool SamplePackWriter::appendEntry (juce::uint32 kind, juce::uint64 id, const void* data, size_t size)
{
    if (data == nullptr && size > 0)
        return false;

    return writeEntry (kind, id, (juce::uint64) size,
                       [&] (juce::OutputStream& out) { return size == 0 || out.write (data, size); });
}

bool SamplePackWriter::appendEntry (juce::uint32 kind, juce::uint64 id, juce::InputStream& source,
                                    juce::int64 size)
{
    // A negative size would turn into a huge unsigned length in the header.
    if (size < 0)
        return false;

    return writeEntry (kind, id, (juce::uint64) size,
                       [&] (juce::OutputStream& out)
                       {
                           juce::HeapBlock<char> buffer (
                               (size_t) juce::jmax ((juce::int64) 1, juce::jmin (size, copyBlockSize)));

                           // A read may return less than wanted, so the count goes down by what
                           // arrived. With full reads, 2500000 bytes are copied as 1048576,
                           // 1048576 and 402848.
                           for (auto remaining = size; remaining > 0;)
                           {
                               const auto wanted = (int) juce::jmin (remaining, copyBlockSize);
                               const auto got = source.read (buffer.get(), wanted);

                               if (got <= 0 || ! out.write (buffer.get(), (size_t) got))
                                   return false;

                               remaining -= got;
                           }

                           return true;
                       });
}

bool SamplePackWriter::appendState (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream bytes (256);
    tree.writeToStream (bytes);
    return appendEntry (SamplePackEntry::stateKind, SamplePackEntry::stateId, bytes.getData(),
                        bytes.getDataSize());
}

bool SamplePackWriter::appendImage (juce::uint64 id, const juce::Image& image)
{
    if (! image.isValid() || image.getWidth() < 1 || image.getHeight() < 1)
        return false;

    juce::MemoryOutputStream bytes (256);
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image.createCopy(), bytes) || bytes.getDataSize() == 0)
        return false;

    return appendEntry (SamplePackEntry::imageKind, id, bytes.getData(), bytes.getDataSize());
}

bool SamplePackWriter::appendSample (const juce::File& audioFile, juce::uint64 id, juce::AudioFormat& format,
                                     int bitsPerSample)
{
    if (! audioFile.existsAsFile())
        return false;

    auto reader = SafeAudioOpener::openFile (audioFile);

    if (reader == nullptr)
        return false;

    juce::MemoryBlock encoded;

    {
        // The false makes the stream start at the beginning of encoded, which is declared outside
        // this block because it must outlive the stream.
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            stream.get(), reader->sampleRate, reader->numChannels, bitsPerSample, reader->metadataValues, 0));
        // When no writer could be made, stream still owns the memory stream and frees it.
        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now

        // The range 0, -1 means from the first sample to the end of the source.
        if (! writer->writeFromAudioReader (*reader, 0, -1))
            return false;
    } // the writer completes the file (final sizes in the header) when it goes

    return appendEntry (SamplePackEntry::audioKind, id, encoded.getData(), encoded.getSize());
}
