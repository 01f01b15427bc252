/*
 * Turns a file, stream or memory block into a JUCE audio reader, or into a null pointer and a
 * reason. The open functions differ in how they make the stream and in two flags; they meet in
 * openChecked, which settles the length, lets the leading bytes pick a container, passes the
 * stream to the matching reader and tests the shape that reader reports. Ownership of the stream
 * moves along that path, so a refusal at any step also destroys it. Apart from a constant
 * extension list, nothing is kept between calls.
 */
#include "System/SafeAudioOpener.h"

#include "System/AudioContainerCheck.h"
#include "System/CodecAudioReaders.h"

#include <cstring>

namespace
{
// A stream of unknown length is read into memory first, up to this much.
constexpr juce::int64 maxUnsizedStreamBytes = (juce::int64) 512 * 1024 * 1024;

enum class Container
{
    unknown,
    wav,
    aiff,
    flac,
    mp3,
    ogg
};

// Leaves the stream wherever its last read ended, so the caller must rewind. The order counts: the
// four-byte marks go before the much weaker two-byte MPEG sync, and the name is asked only when
// nothing matched.
Container sniff (juce::InputStream& stream, bool mp3ByName)
{
    juce::uint8 head[16] = {};
    const auto got = static_cast<int> (stream.read (head, sizeof (head)));
    // Fails when the read was too short to reach the mark, so the zeroes that fill the rest of
    // head are not compared.
    const auto is = [&] (int at, const char* id)
    { return got >= at + 4 && std::memcmp (head + at, id, 4) == 0; };

    if ((is (0, "RIFF") || is (0, "RF64")) && is (8, "WAVE"))
        return Container::wav;
    if (is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC")))
        return Container::aiff;
    if (is (0, "fLaC"))
        return Container::flac;
    if (is (0, "OggS"))
        return Container::ogg;

    if (got >= 10 && std::memcmp (head, "ID3", 3) == 0)
    {
        // A tag ahead of the audio; FLAC files carry one now and then.
        const auto size = ((juce::int64) (head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14) |
                          ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
        // The size bytes carry seven bits each: 00 00 02 01 gives 2 * 128 + 1 = 257, so the audio
        // starts at 10 + 257 = 267. Flag 0x10 announces a ten-byte footer, which makes it 277.
        const auto after = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
        char next[4] = {};
        if (stream.setPosition (after) && stream.read (next, 4) == 4 && std::memcmp (next, "fLaC", 4) == 0)
            return Container::flac;
        return Container::mp3;
    }

    // An MPEG frame starts with eleven set bits: ff fb passes, since fb & e0 is e0; ff d8 does
    // not, since d8 & e0 is c0.
    if (got >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0)
        return Container::mp3;

    // Files that begin with junk before their first frame: the decoder resyncs.
    return mp3ByName ? Container::mp3 : Container::unknown;
}

std::unique_ptr<juce::AudioFormatReader> refuse (juce::String* error, const juce::String& reason)
{
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

// A reader JUCE made over checked PCM: its shape must be the one the walk saw, and it reads no
// further than the bytes go.
std::unique_ptr<juce::AudioFormatReader> fitPcmReader (juce::AudioFormatReader* made,
                                                       const AudioContainerCheck::PcmLayout& layout,
                                                       juce::String& error)
{
    // Takes ownership at once, so the early returns delete the reader and with it the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (made);
    if (reader == nullptr)
    {
        error = "its header is not one the program reads";
        return nullptr;
    }
    // A mismatch means that JUCE and the chunk check understood the header differently; the frame
    // count in layout would then not fit this reader.
    if ((int) reader->numChannels != layout.numChannels ||
        (int) reader->bitsPerSample != layout.bitsPerSample)
    {
        error = "its header is not one the program reads";
        return nullptr;
    }
    // A header claiming 1000 frames over bytes for 600 gives a reader of 600.
    reader->lengthInSamples = juce::jmin (reader->lengthInSamples, layout.framesInBytes);
    return reader;
}

// Writes to error on every outcome when it is given: the reason on a refusal, an empty string on
// success.
std::unique_ptr<juce::AudioFormatReader> openChecked (std::unique_ptr<juce::InputStream> stream,
                                                      bool mp3ByName, bool vorbisOnly, juce::String* error)
{
    if (stream == nullptr)
        return refuse (error, "it cannot be read");

    auto totalBytes = stream->getTotalLength();
    if (totalBytes < 0)
    {
        juce::MemoryBlock bytes;
        // Asking for one byte more than the limit tells a stream of exactly 512 MiB, which is
        // accepted, from a longer one.
        stream->readIntoMemoryBlock (bytes, (ssize_t) maxUnsizedStreamBytes + 1);
        if ((juce::int64) bytes.getSize() > maxUnsizedStreamBytes)
            return refuse (error, "it is too large");
        stream = std::make_unique<juce::MemoryInputStream> (std::move (bytes));
        totalBytes = stream->getTotalLength();
    }

    if (totalBytes == 0)
        return refuse (error, "it is empty");

    // A stream handed over partway through is still read from its first byte, because the marks
    // and totalBytes count from there.
    const auto start = stream->getPosition();
    if (start != 0 && ! stream->setPosition (0))
        return refuse (error, "it cannot be read");

    const auto container = sniff (*stream, mp3ByName);
    if (! stream->setPosition (0))
        return refuse (error, "it cannot be read");

    if (vorbisOnly && container != Container::ogg)
        return refuse (error, "it is not an Ogg Vorbis stream");

    juce::String reason;
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool compressed = true;

    switch (container)
    {
        case Container::wav:
        case Container::aiff:
        {
            // PCM length is already capped by the bytes in fitPcmReader, so the frames-per-byte
            // test further down is left out.
            compressed = false;
            AudioContainerCheck::PcmLayout layout;
            reason = container == Container::wav ? AudioContainerCheck::checkWav (*stream, layout)
                                                 : AudioContainerCheck::checkAiff (*stream, layout);
            // The check may leave the stream anywhere, so it is rewound for JUCE. If that fails,
            // reason is still empty and the general message after the switch is used.
            if (reason.isNotEmpty() || ! stream->setPosition (0))
                break;

            // With true, createReaderFor deletes the stream itself when it makes no reader, so
            // giving up the pointer is right in both outcomes.
            if (container == Container::wav)
                reader = fitPcmReader (juce::WavAudioFormat().createReaderFor (stream.release(), true),
                                       layout, reason);
            else
                reader = fitPcmReader (juce::AiffAudioFormat().createReaderFor (stream.release(), true),
                                       layout, reason);
            break;
        }
        case Container::flac:
            reader = CodecAudioReaders::openFlac (std::move (stream), reason);
            break;
        case Container::mp3:
            reader = CodecAudioReaders::openMp3 (std::move (stream), reason);
            break;
        case Container::ogg:
            reader = CodecAudioReaders::openVorbis (std::move (stream), reason);
            break;
        case Container::unknown:
            reason = "it is not an audio file the program reads";
            break;
    }

    if (reader == nullptr)
        return refuse (error, reason.isNotEmpty() ? reason : juce::String ("it cannot be decoded"));

    reason =
        SafeAudioOpener::checkShape (reader->sampleRate, (int) reader->numChannels, reader->lengthInSamples);
    if (reason.isEmpty() && (reader->bitsPerSample < 1 || reader->bitsPerSample > 32))
        reason = "it has " + juce::String (reader->bitsPerSample) + " bits per sample";
    // Dividing the length leaves no product to overflow. The quotient rounds down, so 100 bytes
    // allow up to 101 * 4096 - 1 = 413695 frames.
    if (reason.isEmpty() && compressed &&
        reader->lengthInSamples / SafeAudioOpener::maxFramesPerCompressedByte > totalBytes)
        reason = "it claims far more audio than its bytes can hold";
    if (reason.isNotEmpty())
        return refuse (error, reason);

    if (error != nullptr)
        error->clear();
    return reader;
}
} // namespace

namespace SafeAudioOpener
{
// NaN fails both comparisons and so counts as out of range.
bool isSaneSampleRate (double rate) noexcept { return rate >= minSampleRate && rate <= maxSampleRate; }

juce::String checkShape (double sampleRate, int numChannels, juce::int64 numFrames)
{
    if (! isSaneSampleRate (sampleRate))
        return "its sample rate (" + juce::String (sampleRate) + " Hz) is outside " +
               juce::String (minSampleRate / 1000.0) + " to " + juce::String (maxSampleRate / 1000.0) +
               " kHz";
    if (numChannels < 1 || numChannels > maxChannels)
        return "it has " + juce::String (numChannels) + " channels (at most " + juce::String (maxChannels) +
               " are read)";
    if (numFrames <= 0)
        return "it holds no audio";
    if (numFrames > maxFrames)
        return "it is too long";
    return {};
}

std::unique_ptr<juce::AudioFormatReader> openFile (const juce::File& file, juce::String* error)
{
    if (! file.existsAsFile())
        return refuse (error, "the file is missing");
    // createInputStream gives null when the file cannot be opened, which openChecked turns into a
    // refusal.
    return openChecked (file.createInputStream(), file.hasFileExtension ("mp3"), false, error);
}

// No name is known here, so an MP3 with junk ahead of its first frame is refused as unknown, where
// openFile would try it.
std::unique_ptr<juce::AudioFormatReader> openStream (std::unique_ptr<juce::InputStream> stream,
                                                     juce::String* error)
{
    return openChecked (std::move (stream), false, false, error);
}

std::unique_ptr<juce::AudioFormatReader> openMemory (const void* data, size_t numBytes, juce::String* error)
{
    if (data == nullptr || numBytes == 0)
        return refuse (error, "it is empty");
    return openChecked (std::make_unique<juce::MemoryInputStream> (data, numBytes, false), false, false,
                        error);
}

std::unique_ptr<juce::AudioFormatReader> openOggVorbis (std::unique_ptr<juce::InputStream> stream,
                                                        juce::String* error)
{
    return openChecked (std::move (stream), false, true, error);
}

const juce::StringArray& fileExtensions()
{
    // New entries must be lower case and keep the dot, because hasAudioFileExtension lowers a
    // file's extension before looking it up here.
    static const juce::StringArray extensions{ ".wav",  ".wave", ".bwf", ".aif", ".aiff",
                                               ".aifc", ".flac", ".ogg", ".mp3" };
    return extensions;
}

juce::String wildcard()
{
    juce::StringArray patterns;
    for (const auto& extension : fileExtensions())
        patterns.add ("*" + extension);
    return patterns.joinIntoString (";");
}

bool hasAudioFileExtension (const juce::File& file)
{
    // Judges the name alone: "Kick.WAV" is looked up as ".wav", and a name without an extension
    // matches nothing.
    return fileExtensions().contains (file.getFileExtension().toLowerCase());
}
} // namespace SafeAudioOpener
