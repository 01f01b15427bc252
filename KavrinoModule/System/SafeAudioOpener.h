#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/**
    The one way an audio file from outside is opened: imports, the sampler's loader, the waveform
    editor, previews, a bundle's, an expansion's and dropped samples.

    JUCE 7.0.5's readers are not safe on bad input (AIFF trusts its note and marker counts, MP3
    writes past an array on intensity-stereo frames, FLAC shifts negative samples), so the opener
    checks the container against the bytes first and decodes MP3, FLAC and Ogg Vorbis through
    Debian's libmpg123, libFLAC and libvorbisfile; WAV and AIFF go to JUCE's readers only after
    their chunks have been checked. Every reader it hands out has a sane sample rate, channel
    count, sample size and length, and reads any range (past the end it gives silence).
    A refusal gives nothing and, when asked, the reason.
*/
namespace SafeAudioOpener
{
inline constexpr double minSampleRate = 1000.0;
inline constexpr double maxSampleRate = 768000.0;
inline constexpr int maxChannels = 8;

/** Longest stream accepted, in frames (a reader's callers count frames in an int). */
inline constexpr juce::int64 maxFrames = 0x7fffffff;

/** A compressed stream is believed only up to this many frames per byte of it. */
inline constexpr juce::int64 maxFramesPerCompressedByte = 4096;

/** True for rates within minSampleRate..maxSampleRate. */
bool isSaneSampleRate (double rate) noexcept;

/** Empty when a stream of this shape is acceptable, otherwise why not. */
juce::String checkShape (double sampleRate, int numChannels, juce::int64 numFrames);

/** Opens a file (its extension only breaks a tie: the bytes decide the format). */
std::unique_ptr<juce::AudioFormatReader> openFile (const juce::File& file, juce::String* error = nullptr);

/** Opens a seekable stream; the reader owns it. */
std::unique_ptr<juce::AudioFormatReader> openStream (std::unique_ptr<juce::InputStream> stream,
                                                     juce::String* error = nullptr);

/** Opens bytes in memory, which must outlive the reader (they are not copied). */
std::unique_ptr<juce::AudioFormatReader> openMemory (const void* data, size_t numBytes,
                                                     juce::String* error = nullptr);

/** Opens a stream as Ogg Vorbis only (a sound bank's compressed samples). */
std::unique_ptr<juce::AudioFormatReader> openOggVorbis (std::unique_ptr<juce::InputStream> stream,
                                                        juce::String* error = nullptr);

/** The extensions opened, lower case with the dot: ".wav", ".aiff", ... */
const juce::StringArray& fileExtensions();

/** The extensions as one wildcard, "*.wav;*.aiff;...". */
juce::String wildcard();

/** True when the file's extension is one of fileExtensions(), in any case. */
bool hasAudioFileExtension (const juce::File& file);
} // namespace SafeAudioOpener
