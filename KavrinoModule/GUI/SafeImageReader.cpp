/*
 * Turns encoded bytes into JUCE images. Files and base64 text are first reduced to a bounded
 * memory block, and both then go through loadImage, which has SafeImageDecoder decode the bytes
 * and toImage copy the pixels. A refusal on the way fills the error text, if one was asked for,
 * and gives back an invalid image. Only loadCachedImageFile keeps anything between calls, in
 * JUCE's shared image cache.
 */
#include "SafeImageReader.h"

#include <System/SafeImageDecoder.h>

namespace
{
juce::Image toImage (const SafeImageDecoder::Result& decoded)
{
    juce::Image image (decoded.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, decoded.width, decoded.height,
                       false);
    image.getProperties()->set ("originalImageHadAlpha", decoded.hasAlpha);

    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    // Asked of the image itself, since JUCE's native image type may not give the format requested;
    // the pixel casts below must match the real one.
    const bool hasAlpha = image.hasAlphaChannel();
    const auto* source = decoded.pixels.data();
    for (int y = 0; y < decoded.height; ++y)
    {
        auto* line = bitmap.getLinePointer (y);
        for (int x = 0; x < decoded.width; ++x)
        {
            const auto pixel = *source++;
            // Packed as ARGB from the top byte down and not yet premultiplied: 0x80ff0000 is red
            // at half alpha, and premultiply then brings its red down to about half.
            const auto a = juce::uint8 (pixel >> 24), r = juce::uint8 (pixel >> 16),
                       g = juce::uint8 (pixel >> 8), b = juce::uint8 (pixel);
            auto* dest = line + x * bitmap.pixelStride;
            if (hasAlpha)
            {
                auto* argb = reinterpret_cast<juce::PixelARGB*> (dest);
                argb->setARGB (a, r, g, b);
                argb->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, r, g, b);
            }
        }
    }
    return image;
}

void setError (juce::String* error, const juce::String& reason)
{
    if (error != nullptr)
        *error = reason;
}
} // namespace

juce::Image SafeImageReader::loadImage (const void* data, size_t numBytes, juce::String* error)
{
    const auto decoded = SafeImageDecoder::decode (data, numBytes);
    if (! decoded.ok())
    {
        setError (error, decoded.error);
        return {};
    }
    setError (error, {});
    return toImage (decoded);
}

juce::Image SafeImageReader::fromMemoryBlock (const juce::MemoryBlock& block, juce::String* error)
{
    return loadImage (block.getData(), block.getSize(), error);
}

juce::Image SafeImageReader::loadImageFile (const juce::File& file, juce::String* error)
{
    if (! file.existsAsFile())
    {
        setError (error, "the file does not exist");
        return {};
    }
    if (file.getSize() > maxFileBytes)
    {
        setError (error, "the file is too large");
        return {};
    }

    juce::MemoryBlock bytes;
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        setError (error, "the file cannot be read");
        return {};
    }
    // Asks for one byte over the limit, so a file that grew after the size check shows up as too
    // large instead of being cut off silently.
    in.readIntoMemoryBlock (bytes, (ssize_t) maxFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxFileBytes)
    {
        setError (error, "the file is too large");
        return {};
    }
    return fromMemoryBlock (bytes, error);
}

juce::Image SafeImageReader::loadBase64Image (const juce::String& text, juce::String* error)
{
    juce::MemoryBlock bytes;
    if (! imageBytesFromBase64 (text, bytes, error))
        return {};
    return fromMemoryBlock (bytes, error);
}

bool SafeImageReader::imageBytesFromBase64 (const juce::String& text, juce::MemoryBlock& bytes,
                                            juce::String* error)
{
    // MemoryBlock::fromBase64Encoding allocates whatever size the text names before it reads a
    // character, so the size must be one the characters after the dot can fill.
    const auto dot = text.indexOfChar ('.');
    const auto sizeText = text.substring (0, dot);
    if (dot <= 0 || sizeText.length() > 10 || ! sizeText.containsOnly ("0123456789"))
    {
        setError (error, "not base64 image text");
        return false;
    }
    const auto declared = sizeText.getLargeIntValue();
    const auto characters = (juce::int64) text.length() - dot - 1;
    // Each character carries 6 bits, with 1 byte of slack for rounding: 4 characters allow a
    // declared size of up to 4, and 5 is refused.
    if (declared <= 0 || declared > maxFileBytes || declared > (characters * 6) / 8 + 1)
    {
        setError (error, "the base64 text's size does not match its characters");
        return false;
    }

    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (text) || decoded.isEmpty())
    {
        setError (error, "not base64 image text");
        return false;
    }
    // Handed over only after a full decode, so bytes keeps its old content on failure.
    bytes = std::move (decoded);
    return true;
}

juce::Image SafeImageReader::loadCachedImageFile (const juce::File& file)
{
    // JUCE's cache only keeps the images; it never decodes here.
    const auto key = file.hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);
    // A cached image is returned without looking at the file, even if its contents have changed.
    // Failed loads are not cached, so the next call tries the file again.
    if (image.isNull())
    {
        image = loadImageFile (file);
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}

void SafeImageReader::releaseUnusedImages() { juce::ImageCache::releaseUnusedImages(); }
