/*
 * Decodes MP3 through libmpg123, which pulls bytes from the JUCE stream by way of two callbacks
 * and hands back interleaved floats. open() fixes the output format, scans for the length and
 * rewinds, and must succeed before any read. readSamples seeks only when the request does not
 * continue from the last one, then splits the samples into the destination channels. The decoder
 * and the tracked position are shared state without a lock, so reads must not overlap.
 */
#include "System/CodecAudioReaders.h"

#include <mpg123.h>

#include <cstdio>
#include <limits>
#include <mutex>
#include <vector>

namespace
{
mpg123_ssize_t mp3Read (void* handle, void* buffer, size_t bytes)
{
    auto& stream = *static_cast<juce::InputStream*> (handle);
    // The size is capped to what an int holds; a negative result from JUCE passes through as a
    // read error.
    return stream.read (buffer, (int) juce::jmin (bytes, (size_t) std::numeric_limits<int>::max()));
}

off_t mp3Seek (void* handle, off_t offset, int whence)
{
    auto& stream = *static_cast<juce::InputStream*> (handle);
    const auto target = CodecAudioReaders::seekTarget (stream, (juce::int64) offset, whence);
    if (target < 0 || ! stream.setPosition (target))
        return -1;
    return (off_t) stream.getPosition();
}

class Mpg123AudioReader final : public juce::AudioFormatReader
{
public:
    explicit Mpg123AudioReader (juce::InputStream* source)
        : AudioFormatReader (source, "MP3 file")
    {
        usesFloatingPointData = true;
    }

    ~Mpg123AudioReader() override
    {
        if (handle != nullptr)
        {
            // This runs before the base class deletes the input, which the handle still refers to.
            mpg123_close (handle);
            mpg123_delete (handle);
        }
    }

    juce::String open()
    {
        static std::once_flag initialised;
        // Library setup is done once per process, even when several threads open files at the same
        // time.
        std::call_once (initialised, [] { mpg123_init(); });

        int status = MPG123_OK;
        handle = mpg123_new (nullptr, &status);
        if (handle == nullptr)
            return "the MP3 decoder could not start";

        // Gapless mode drops encoder delay and padding where the file describes them, so lengths
        // and positions exclude those samples.
        mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        // Only float output at the stream's first rate and channel count: a stream that changes
        // shape midway is converted by the decoder, never handed on in another shape.
        mpg123_format_none (handle);
        const long* rates = nullptr;
        size_t numRates = 0;
        mpg123_rates (&rates, &numRates);
        // Every supported rate is allowed in mono and stereo, leaving the first frame to decide
        // which of them mpg123_getformat reports.
        for (size_t i = 0; i < numRates; ++i)
            mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        if (mpg123_replace_reader_handle (handle, mp3Read, mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle (handle, input) != MPG123_OK)
            return "it is not an MP3 file";

        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_FLOAT_32)
            return "it holds no MPEG audio frames";

        // The choice is now narrowed to the format just found, which readSamples relies on when it
        // divides bytes by the channel count.
        mpg123_format_none (handle);
        mpg123_format (handle, rate, channels, MPG123_ENC_FLOAT_32);

        // Without the full scan mpg123_length may only be an estimate for files of varying bit
        // rate.
        if (mpg123_scan (handle) != MPG123_OK)
            return "its frames could not be scanned";

        const auto frames = mpg123_length (handle);
        // A negative value is an error code from mpg123 and is refused along with an empty stream.
        if (frames <= 0)
            return "it holds no MPEG audio frames";

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) frames;
        position = 0;
        return mpg123_seek (handle, 0, SEEK_SET) == 0 ? juce::String()
                                                      : juce::String ("it could not be rewound");
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        using CodecAudioReaders::clearFrames;
        const int channels = (int) numChannels;

        // Back-to-back reads match position and skip the seek.
        if (start != position)
        {
            const auto reached = mpg123_seek (handle, (off_t) start, SEEK_SET);
            position = reached < 0 ? -1 : (juce::int64) reached;
            // Landing on another frame would shift the audio, so the request becomes silence;
            // position keeps the frame reached, or -1 on failure.
            if (position != start)
            {
                clearFrames (dest, numDest, offset, count);
                return true;
            }
        }

        int stalls = 0;
        while (count > 0)
        {
            // A request for 10000 frames is asked for as 4096, 4096 and 1808, which bounds the
            // buffer.
            const int wanted = juce::jmin (count, blockFrames);
            interleaved.resize ((size_t) (wanted * channels));
            size_t bytes = 0;
            const int status =
                mpg123_read (handle, interleaved.data(), interleaved.size() * sizeof (float), &bytes);
            // In stereo a frame takes 8 bytes, so 32768 bytes are 4096 frames.
            const int got = (int) (bytes / (sizeof (float) * (size_t) channels));

            if (got > 0)
            {
                stalls = 0;
                for (int c = 0; c < numDest && c < channels; ++c)
                    if (dest[c] != nullptr)
                        for (int i = 0; i < got; ++i)
                            reinterpret_cast<float*> (dest[c])[offset + i] =
                                interleaved[(size_t) (i * channels + c)];
                for (int c = channels; c < numDest; ++c)
                    if (dest[c] != nullptr)
                        std::fill_n (reinterpret_cast<float*> (dest[c]) + offset, got, 0.0f);

                offset += got;
                count -= got;
                position += got;
            }

            // A new-format notice is no failure and can arrive without samples, so reading goes
            // on. The 17th empty result in a row ends it.
            const bool goesOn = status == MPG123_OK || status == MPG123_NEW_FORMAT;
            if (! goesOn || (got == 0 && ++stalls > 16))
            {
                // The end, or a stream that no longer decodes: silence from here, and seek next time.
                clearFrames (dest, numDest, offset, count);
                // No valid start equals -1, so the next read has to seek.
                position = -1;
                break;
            }
        }
        return true;
    }

private:
    static constexpr int blockFrames = 4096;
    mpg123_handle* handle = nullptr;
    // The frame the decoder will deliver next, or -1 when that is unknown.
    juce::int64 position = -1;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123AudioReader)
};
} // namespace

namespace CodecAudioReaders
{
std::unique_ptr<juce::AudioFormatReader> openMp3 (std::unique_ptr<juce::InputStream> stream,
                                                  juce::String& error)
{
    return openReader<Mpg123AudioReader> (std::move (stream), error);
}
} // namespace CodecAudioReaders
