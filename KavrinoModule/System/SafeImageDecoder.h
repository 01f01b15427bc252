#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/**
    Decodes a PNG, JPEG or GIF from bytes that come from outside, with Debian's libpng,
    libjpeg-turbo and giflib through their own interfaces.

    JUCE 7.0.5's loaders are not safe on bad input: its GIF decoder writes out of bounds, and its
    glue onto libpng and libjpeg returns from their error callbacks, so the libraries go on in a
    dead frame. Here every library error leaves the decoder at once, and the declared size is
    checked against limits (and, where the format allows, against the bytes there are) before a
    pixel is decoded, so a small file cannot ask for gigabytes.

    Only the first frame of a GIF is read, as JUCE reads it. A failure is never a partial image:
    the result then has no pixels and a reason.

    The decoder needs no GUI module of JUCE; SafeImageReader turns its result into a juce::Image.
*/
namespace SafeImageDecoder
{
/** Widest and tallest image accepted. */
inline constexpr int maxDimension = 16384;

/** Most pixels accepted in one image (64 megapixels). */
inline constexpr std::int64_t maxPixels = 64 * 1024 * 1024;

/** Most scans a progressive JPEG may have: each costs a pass over the whole image. */
inline constexpr int maxJpegScans = 100;

enum class Format
{
    unknown,
    png,
    jpeg,
    gif
};

/** The format the bytes' signature names, or unknown. */
Format detectFormat (const void* data, size_t numBytes);

/** A decoded image, or a reason when there is none. */
struct Result
{
    /** True when the image decoded; width, height and pixels are then set. */
    bool ok() const noexcept { return error.isEmpty() && ! pixels.empty(); }

    Format format = Format::unknown;
    int width = 0;
    int height = 0;

    /** Whether the image has transparency (an alpha channel, a PNG tRNS chunk or a GIF's
        transparent colour); JUCE's loaders give such images an alpha channel. */
    bool hasAlpha = false;

    /** width * height pixels, row by row from the top, each 0xAARRGGBB with the colour not
        premultiplied by alpha. Alpha is 0xff throughout when hasAlpha is false. */
    std::vector<std::uint32_t> pixels;

    /** Why there is no image; empty on success. */
    juce::String error;
};

/** Decodes the bytes. Never throws; any input gives either an image or a reason. */
Result decode (const void* data, size_t numBytes);

/** The reason a declared size is refused, or an empty string when it is within the limits. */
juce::String checkDeclaredSize (std::int64_t width, std::int64_t height);
} // namespace SafeImageDecoder
