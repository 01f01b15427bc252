#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/**
    Appends entries to a plug-in data file (see SamplePackEntry.h for the layout).

    Every append opens the file, writes at its end through a 16 KiB buffer and closes it
    again. An entry that cannot be written completely is cut off again, so the file only
    ever holds whole entries.
*/
class SamplePackWriter
{
public:
    /** Creates the file empty when it is missing; an existing file is emptied unless
        append is true.
    */
    SamplePackWriter (const juce::File& packFile, bool append);

    /** The data file written to. */
    const juce::File& getFile() const noexcept { return packFile; }

    /** Appends one entry with the given payload bytes. */
    bool appendEntry (juce::uint32 kind, juce::uint64 id, const void* data, size_t size);

    /** Appends one entry whose payload is the next size bytes of the stream, copied in
        blocks of at most 1 MiB. Fails when the stream ends or errs early.
    */
    bool appendEntry (juce::uint32 kind, juce::uint64 id, juce::InputStream& source, juce::int64 size);

    /** Appends the tree in JUCE's binary ValueTree form as the state entry (id 0). */
    bool appendState (const juce::ValueTree& tree);

    /** Appends the image as PNG with the given id. Fails for an empty image. */
    bool appendImage (juce::uint64 id, const juce::Image& image);

    /** Decodes the audio file through the audio opener and appends it re-encoded as a complete
        file of the given format, with the source's rate, channels and metadata and the given bit
        depth.
    */
    bool appendSample (const juce::File& audioFile, juce::uint64 id, juce::AudioFormat& format,
                       int bitsPerSample);

private:
    template <typename WritePayload>
    bool writeEntry (juce::uint32 kind, juce::uint64 id, juce::uint64 size, WritePayload&& writePayload);

    juce::File packFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePackWriter)
};
