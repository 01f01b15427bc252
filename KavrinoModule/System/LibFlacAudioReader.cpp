/*
 * Decodes FLAC through libFLAC's callbacks into a one-block cache of float samples, from which
 * reads are served. open() must succeed before the first read, because it creates the decoder and
 * fills in the stream's shape from the metadata. readSamples copies what the cache covers and
 * otherwise decodes onward or seeks, which makes libFLAC call writeCallback to replace the cache.
 * The decoder, the cache and the input position are shared by these calls without a lock, so one
 * reader must not be used from two threads at once.
 */
#include "System/CodecAudioReaders.h"
#include "System/SafeAudioOpener.h"

#include <FLAC/stream_decoder.h>

#include <limits>

namespace
{
class LibFlacAudioReader final : public juce::AudioFormatReader
{
public:
    explicit LibFlacAudioReader (juce::InputStream* source)
        : AudioFormatReader (source, "FLAC file")
    {
        // Tells JUCE that the int buffers given to readSamples really hold floats, which is why
        // they are reinterpreted there.
        usesFloatingPointData = true;
    }

    ~LibFlacAudioReader() override
    {
        // The decoder is still null if open() never ran or could not create it. It goes before the
        // base class deletes the input that its callbacks use.
        if (decoder != nullptr)
        {
            FLAC__stream_decoder_finish (decoder);
            FLAC__stream_decoder_delete (decoder);
        }
    }

    juce::String open()
    {
        decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return "the FLAC decoder could not start";

        FLAC__stream_decoder_set_md5_checking (decoder, false);
        // The decoder keeps this pointer for its callbacks, so the reader must stay at one address
        // while the decoder lives.
        if (FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback,
                                              lengthCallback, eofCallback, writeCallback, metadataCallback,
                                              errorCallback, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return "the FLAC decoder could not start";

        // This call runs metadataCallback, which sets haveStreamInfo and the format fields checked
        // below.
        if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || ! haveStreamInfo)
            return "it is not a FLAC file";
        // A total of 0 in STREAMINFO means the length is unknown, so the frames are counted before
        // the stream is refused.
        if (lengthInSamples <= 0 && ! countFrames())
            return "it holds no audio";
        if (bitsPerSample < 4 || bitsPerSample > 32)
            return "it has " + juce::String (bitsPerSample) + " bits per sample";
        return {};
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        using CodecAudioReaders::clearFrames;
        // Counts decodes and seeks since samples were last copied from the cache, so a damaged
        // stream cannot keep the loop running forever.
        int stalls = 0;

        while (count > 0)
        {
            // Frames outside the stream are not decoded; the clearFrames call after the loop
            // silences them.
            if (start >= lengthInSamples || start < 0)
                break;

            if (blockFrames > 0 && start >= blockStart && start < blockStart + blockFrames)
            {
                // With a block of 4096 frames starting at 4096, a request for 10000 frames from
                // 5000 gives from = 904 and n = 3192; the next pass continues at 8192.
                const int from = (int) (start - blockStart);
                const int n = juce::jmin (count, blockFrames - from);
                for (int c = 0; c < numDest; ++c)
                {
                    if (dest[c] == nullptr)
                        continue;
                    auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                    if (c < (int) numChannels)
                        std::copy_n (block.getReadPointer (c, from), n, out);
                    else
                        std::fill_n (out, n, 0.0f);
                }
                offset += n;
                count -= n;
                start += n;
                stalls = 0;
                continue;
            }

            // A block just decoded that begins after the frame wanted: the frames between were lost.
            if (stalls > 0 && blockFrames > 0 && start < blockStart && start >= blockStart - maxBlockFrames)
            {
                // If frame 1000 is wanted and the new block starts at 4096, up to 3096 frames
                // become silence; the next pass then copies from the block itself.
                const int n = (int) juce::jmin ((juce::int64) count, blockStart - start);
                clearFrames (dest, numDest, offset, n);
                offset += n;
                count -= n;
                start += n;
                continue;
            }

            // Decoding onward is chosen only when the wanted frame is at most one largest block
            // past the cache. After 64 fruitless tries the loop seeks instead, and after 128 it
            // gives up.
            const bool next = blockFrames > 0 && start >= blockStart + blockFrames &&
                              start < blockStart + blockFrames + maxBlockFrames && stalls < 64;
            if (++stalls > 128 || ! (next ? decodeNextBlock() : seekTo (start)))
                break;
        }

        // The loop has advanced offset and reduced count, so this touches only the frames it could
        // not supply, and nothing when count is 0.
        clearFrames (dest, numDest, offset, count);
        return true;
    }

private:
    // The most frames one FLAC block holds.
    static constexpr int maxBlockFrames = 65535;

    FLAC__StreamDecoder* decoder = nullptr;
    bool haveStreamInfo = false;
    juce::AudioBuffer<float> block;
    // Position in the stream of the first cached frame; meaningful only while blockFrames is above
    // 0.
    juce::int64 blockStart = 0;
    // Zero marks the cache as empty, which makes the next read seek.
    int blockFrames = 0;
    // Cleared before each decode or seek and set by writeCallback, because libFLAC can report
    // success without delivering a block.
    bool wroteBlock = false;

    // A stream that does not state its length (as a live encoder writes it) is decoded once to
    // count its frames, then rewound.
    bool countFrames()
    {
        juce::int64 frames = 0;
        // The length is the furthest block end seen, so frames lost in between still count. The
        // limit stops an overlong stream from being decoded without end.
        while (frames < SafeAudioOpener::maxFrames && decodeNextBlock())
            frames = juce::jmax (frames, blockStart + blockFrames);

        // The cached block belongs to the end of the stream while the decoder is rewound, so it is
        // dropped and the first read seeks.
        blockFrames = 0;
        // A reset sends the decoder back to the metadata, which must be passed again before audio;
        // metadataCallback ignores the repeated STREAMINFO.
        if (frames <= 0 || ! FLAC__stream_decoder_reset (decoder) ||
            ! FLAC__stream_decoder_process_until_end_of_metadata (decoder))
            return false;
        lengthInSamples = frames;
        return true;
    }

    bool decodeNextBlock()
    {
        wroteBlock = false;
        // One step may handle metadata or a block that writeCallback rejects, so several steps are
        // allowed before giving up.
        for (int attempt = 0; attempt < 64 && ! wroteBlock; ++attempt)
        {
            if (! FLAC__stream_decoder_process_single (decoder))
                break;
            const auto state = FLAC__stream_decoder_get_state (decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                break;
        }
        // After a failure the old block no longer tells where the decoder stands, so it must not
        // steer the next read.
        if (! wroteBlock)
            blockFrames = 0;
        return wroteBlock;
    }

    bool seekTo (juce::int64 frame)
    {
        wroteBlock = false;
        if (! FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) frame))
        {
            // The decoder must be flushed before it decodes again after a failed seek.
            if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
                FLAC__stream_decoder_flush (decoder);
            blockFrames = 0;
            return false;
        }
        // A successful seek normally delivers the block holding the target through writeCallback
        // already; decoding again then would skip past it.
        return wroteBlock || decodeNextBlock();
    }

    juce::InputStream& stream() const noexcept { return *input; }

    static LibFlacAudioReader& self (void* data) noexcept { return *static_cast<LibFlacAudioReader*> (data); }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                       size_t* bytes, void* data)
    {
        // libFLAC asks in size_t but JUCE reads an int count, so the request is capped; a shorter
        // read is allowed.
        const int wanted = (int) juce::jmin (*bytes, (size_t) std::numeric_limits<int>::max());
        const int got = wanted > 0 ? self (data).stream().read (buffer, wanted) : 0;
        *bytes = got > 0 ? (size_t) got : 0;
        // A read error, which JUCE reports as a negative count, ends the stream just as 0 bytes
        // do.
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                       : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                       void* data)
    {
        auto& in = self (data).stream();
        // An unknown length of -1 becomes the largest unsigned value, so in that case setPosition
        // alone decides.
        if (offset > (FLAC__uint64) in.getTotalLength() || ! in.setPosition ((juce::int64) offset))
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                       void* data)
    {
        *offset = (FLAC__uint64) self (data).stream().getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* data)
    {
        const auto total = self (data).stream().getTotalLength();
        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
        *length = (FLAC__uint64) total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* data)
    {
        return self (data).stream().isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* data)
    {
        auto& reader = self (data);
        const int frames = (int) frame->header.blocksize;
        const int channels = (int) reader.numChannels;
        const int frameChannels = (int) frame->header.channels;
        const unsigned bits =
            frame->header.bits_per_sample != 0 ? frame->header.bits_per_sample : reader.bitsPerSample;
        // The depth must be 1 to 32 for the shift below to be valid. A rejected block leaves
        // wroteBlock false, so decodeNextBlock goes on to another step.
        if (frames <= 0 || frames > maxBlockFrames || bits < 1 || bits > 32)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

        // The cache keeps the channel count from STREAMINFO even if a frame differs, as
        // readSamples indexes it by numChannels. Its memory is reused where it is large enough.
        reader.block.setSize (channels, frames, false, false, true);
        // Scaled by multiplication: a shift of a negative sample is undefined.
        const double scale = 1.0 / (double) ((juce::int64) 1 << (bits - 1));
        for (int c = 0; c < channels; ++c)
        {
            // At 16 bits the scale is 1/32768, so -32768 becomes -1.0 and 16384 becomes 0.5.
            // Channels the frame lacks are silent.
            auto* out = reader.block.getWritePointer (c);
            if (c < frameChannels && buffer[c] != nullptr)
                for (int i = 0; i < frames; ++i)
                    out[i] = (float) ((double) buffer[c][i] * scale);
            else
                std::fill_n (out, frames, 0.0f);
        }

        // Blocks are placed by absolute sample: frame number 3 with blocks of 4096 starts at
        // 12288.
        reader.blockStart = frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                ? (juce::int64) frame->header.number.sample_number
                                : (juce::int64) frame->header.number.frame_number * frames;
        reader.blockFrames = frames;
        reader.wroteBlock = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                  void* data)
    {
        auto& reader = self (data);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || reader.haveStreamInfo)
            return;
        const auto& info = metadata->data.stream_info;
        reader.haveStreamInfo = true;
        reader.sampleRate = (double) info.sample_rate;
        reader.numChannels = info.channels;
        reader.bitsPerSample = info.bits_per_sample;
        // Capped at 2^40 so that the signed length stays positive.
        reader.lengthInSamples = (juce::int64) juce::jmin (info.total_samples, (FLAC__uint64) 1 << 40);
    }

    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
    {
        // The decoder skips to the next frame by itself; the frames lost read as silence.
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibFlacAudioReader)
};
} // namespace

namespace CodecAudioReaders
{
std::unique_ptr<juce::AudioFormatReader> openFlac (std::unique_ptr<juce::InputStream> stream,
                                                   juce::String& error)
{
    // The reader takes over the stream, so a failed open() destroys both.
    return openReader<LibFlacAudioReader> (std::move (stream), error);
}
} // namespace CodecAudioReaders
