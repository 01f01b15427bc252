#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The one way the program and the shells load an image: dropped, chosen or embedded images,
    an expansion's banner and skin, a bundle's images, the program's own resources.

    The bytes go through SafeImageDecoder (PNG, JPEG and GIF, the declared size checked before
    decoding); JUCE's own loaders never see them. A refused image is an invalid juce::Image, as
    JUCE's loaders give for bytes they cannot read, so callers draw without it.

    Images with transparency come back as Image::ARGB (premultiplied, as JUCE keeps them), the
    others as Image::RGB, as JUCE's loaders made them.
*/
class SafeImageReader
{
public:
    /** Largest image file read. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    /** The image these bytes hold, or an invalid image (and, when asked, the reason). */
    static juce::Image loadImage (const void* data, size_t numBytes, juce::String* error = nullptr);

    /** As above, for a memory block. */
    static juce::Image fromMemoryBlock (const juce::MemoryBlock& block, juce::String* error = nullptr);

    /** The image in a file, or an invalid image when it is missing, larger than maxFileBytes
        or refused. */
    static juce::Image loadImageFile (const juce::File& file, juce::String* error = nullptr);

    /** The image of base64 text in the form juce::MemoryBlock::toBase64Encoding writes
        ("size.chars"), or an invalid image. The declared size is checked against the text
        before anything is allocated. */
    static juce::Image loadBase64Image (const juce::String& text, juce::String* error = nullptr);

    /** The bytes of such base64 text, undecoded, with the same check first: false (and the reason)
        when the declared size does not fit the characters or the text is not base64. */
    static bool imageBytesFromBase64 (const juce::String& text, juce::MemoryBlock& bytes,
                                      juce::String* error = nullptr);

    /** As loadImageFile, through a cache keyed by the file's path: a file loaded again while its
        image is still in use (or was used in the last few seconds) is not read again. */
    static juce::Image loadCachedImageFile (const juce::File& file);

    /** Drops the cached images that nothing else holds. */
    static void releaseUnusedImages();

private:
    SafeImageReader() = delete;
};
