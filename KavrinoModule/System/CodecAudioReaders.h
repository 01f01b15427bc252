#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>

/**
    Readers over Debian's decoders, each a juce::AudioFormatReader of float samples that owns its
    stream, seeks to any frame and gives silence past the end or after a decoding error. Each
    returns nothing (and the reason in error) when the stream does not open; the caller checks
    the shape of what it returns.
*/
namespace CodecAudioReaders
{
/** MPEG audio through libmpg123: the whole stream is scanned first, so the length is exact. */
std::unique_ptr<juce::AudioFormatReader> openMp3 (std::unique_ptr<juce::InputStream> stream,
                                                  juce::String& error);

/** FLAC through libFLAC's stream decoder. */
std::unique_ptr<juce::AudioFormatReader> openFlac (std::unique_ptr<juce::InputStream> stream,
                                                   juce::String& error);

/** Ogg Vorbis through libvorbisfile; every link of a chained stream must share rate and channels. */
std::unique_ptr<juce::AudioFormatReader> openVorbis (std::unique_ptr<juce::InputStream> stream,
                                                     juce::String& error);

/** Makes a reader over the stream and opens it; its open() gives the reason it failed, or
    nothing. */
template <typename Reader>
std::unique_ptr<juce::AudioFormatReader> openReader (std::unique_ptr<juce::InputStream> stream,
                                                     juce::String& error)
{
    auto reader = std::make_unique<Reader> (stream.release());
    error = reader->open();
    if (error.isNotEmpty())
        return nullptr;
    return reader;
}

/** Where a stdio-style seek (SEEK_SET, SEEK_CUR or SEEK_END) lands in the stream, or -1 when
    the origin is unknown or the position would be negative. */
inline juce::int64 seekTarget (juce::InputStream& stream, juce::int64 offset, int whence)
{
    juce::int64 base = 0;
    if (whence == SEEK_CUR)
        base = stream.getPosition();
    else if (whence == SEEK_END)
        base = stream.getTotalLength();
    else if (whence != SEEK_SET)
        return -1;

    const auto target = base + offset;
    return base < 0 || target < 0 ? -1 : target;
}

/** Writes silence into frames [offset, offset + count) of every destination channel there is. */
inline void clearFrames (int* const* dest, int numDest, int offset, int count) noexcept
{
    if (count <= 0)
        return;
    for (int c = 0; c < numDest; ++c)
        if (dest[c] != nullptr)
            std::fill_n (reinterpret_cast<float*> (dest[c]) + offset, count, 0.0f);
}
} // namespace CodecAudioReaders
