#include "System/CodecAudioReaders.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
size_t vorbisRead (void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const auto bytes = juce::jmin (size * count, (size_t) std::numeric_limits<int>::max());
    const int got = static_cast<juce::InputStream*> (source)->read (buffer, (int) bytes);
    return got > 0 ? (size_t) got / size : 0;
}

int vorbisSeek (void* source, ogg_int64_t offset, int whence)
{
    auto& stream = *static_cast<juce::InputStream*> (source);
    const auto target = CodecAudioReaders::seekTarget (stream, (juce::int64) offset, whence);
    return target >= 0 && target <= stream.getTotalLength() && stream.setPosition (target) ? 0 : -1;
}

long vorbisTell (void* source) { return (long) static_cast<juce::InputStream*> (source)->getPosition(); }

const ov_callbacks vorbisCallbacks{ vorbisRead, vorbisSeek, nullptr, vorbisTell };

/** Where the links of a chained stream after the first begin: at a page that begins a logical
    stream after a page that does not. Reads the whole stream. */
std::vector<juce::int64> findLaterLinks (juce::InputStream& stream)
{
    constexpr int chunkSize = 65536;
    std::vector<juce::int64> starts;
    ogg_sync_state sync;
    ogg_sync_init (&sync);
    stream.setPosition (0);
    juce::int64 position = 0; // of the first byte the page search has not passed yet
    bool afterDataPage = false;

    for (;;)
    {
        ogg_page page;
        const auto result = ogg_sync_pageseek (&sync, &page);

        if (result < 0)
        {
            position -= result;
            continue;
        }

        if (result > 0)
        {
            if (ogg_page_bos (&page) == 0)
                afterDataPage = true;
            else if (std::exchange (afterDataPage, false))
                starts.push_back (position);

            position += result;
            continue;
        }

        auto* buffer = ogg_sync_buffer (&sync, chunkSize);
        const int got = buffer != nullptr ? stream.read (buffer, chunkSize) : 0;

        if (got <= 0 || ogg_sync_wrote (&sync, got) != 0)
            break;
    }

    ogg_sync_clear (&sync);
    stream.setPosition (0);
    return starts;
}

/** Whether the bytes from start to end open as a stream of their own. */
bool linkOpens (juce::InputStream& stream, juce::int64 start, juce::int64 end)
{
    juce::SubregionStream link (&stream, start, end - start, false);
    OggVorbis_File probe;
    std::memset (&probe, 0, sizeof (probe));
    const bool opens = ov_open_callbacks (&link, &probe, nullptr, 0, vorbisCallbacks) == 0;
    ov_clear (&probe);
    return opens;
}

class VorbisFileAudioReader final : public juce::AudioFormatReader
{
public:
    explicit VorbisFileAudioReader (juce::InputStream* source)
        : AudioFormatReader (source, "Ogg-Vorbis file")
    {
        usesFloatingPointData = true;
        std::memset (&file, 0, sizeof (file));
    }

    ~VorbisFileAudioReader() override { ov_clear (&file); }

    juce::String open()
    {
        // The decoder loses memory when a later link of a chained stream does not open (it keeps
        // that link's list of serial numbers): each later link is opened by itself first, where a
        // failure loses nothing.
        if (const auto total = input->getTotalLength(); total > 0)
        {
            const auto starts = findLaterLinks (*input);

            for (size_t i = 0; i < starts.size(); ++i)
                if (! linkOpens (*input, starts[i], i + 1 < starts.size() ? starts[i + 1] : total))
                    return fail ("one of its chained streams does not decode");

            // The decoder starts where the stream stands.
            input->setPosition (0);
        }

        if (ov_open_callbacks (input, &file, nullptr, 0, vorbisCallbacks) != 0)
            return fail ("it is not an Ogg Vorbis file");

        if (ov_seekable (&file) == 0)
            return fail ("its stream cannot seek");

        const auto* info = ov_info (&file, -1);
        if (info == nullptr)
            return fail ("it is not an Ogg Vorbis file");

        // A chained stream whose links differ in shape would hand out another channel count midway.
        for (long link = 0, links = ov_streams (&file); link < links; ++link)
        {
            const auto* linkInfo = ov_info (&file, (int) link);
            if (linkInfo == nullptr || linkInfo->channels != info->channels || linkInfo->rate != info->rate)
                return fail ("its chained streams differ in shape");
        }

        const auto frames = ov_pcm_total (&file, -1);
        if (frames <= 0)
            return fail ("it holds no audio");

        sampleRate = (double) info->rate;
        numChannels = (unsigned int) juce::jmax (0, info->channels);
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) frames;
        position = 0;
        return {};
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        using CodecAudioReaders::clearFrames;
        const int channels = (int) numChannels;

        if (start != position)
        {
            position = start < lengthInSamples && ov_pcm_seek (&file, (ogg_int64_t) start) == 0 ? start : -1;
            if (position < 0)
            {
                clearFrames (dest, numDest, offset, count);
                return true;
            }
        }

        int holes = 0;
        while (count > 0)
        {
            float** pcm = nullptr;
            int link = 0;
            const long got = ov_read_float (&file, &pcm, juce::jmin (count, 4096), &link);

            if (got == OV_HOLE && ++holes < 64)
                continue;
            if (got <= 0 || pcm == nullptr || got > count)
            {
                // The end, or a stream that no longer decodes: silence from here, and seek next time.
                position = -1;
                break;
            }

            const auto* info = ov_info (&file, link);
            const int linkChannels = info != nullptr ? info->channels : 0;
            for (int c = 0; c < numDest; ++c)
            {
                if (dest[c] == nullptr)
                    continue;
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                if (c < channels && c < linkChannels)
                    std::copy_n (pcm[c], got, out);
                else
                    std::fill_n (out, (int) got, 0.0f);
            }

            offset += (int) got;
            count -= (int) got;
            position += got;
        }

        clearFrames (dest, numDest, offset, count);
        return true;
    }

private:
    OggVorbis_File file;
    juce::int64 position = -1;

    juce::String fail (const juce::String& reason)
    {
        // The decoder's buffers go now; clearing twice is harmless.
        ov_clear (&file);
        std::memset (&file, 0, sizeof (file));
        return reason;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorbisFileAudioReader)
};
} // namespace

namespace CodecAudioReaders
{
std::unique_ptr<juce::AudioFormatReader> openVorbis (std::unique_ptr<juce::InputStream> stream,
                                                     juce::String& error)
{
    return openReader<VorbisFileAudioReader> (std::move (stream), error);
}
} // namespace CodecAudioReaders
