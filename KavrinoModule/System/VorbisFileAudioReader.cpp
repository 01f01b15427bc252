#include "System/CodecAudioReaders.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <limits>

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
        const ov_callbacks callbacks{ vorbisRead, vorbisSeek, nullptr, vorbisTell };
        if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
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
