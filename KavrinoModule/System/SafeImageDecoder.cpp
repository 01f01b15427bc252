/*
 * Decodes PNG, JPEG and GIF bytes in memory into 32-bit ARGB pixels, or gives a result whose error
 * says why not. decode picks the format from the leading bytes, and the format's decoder allocates
 * its pixel buffers only after the declared size has been checked. libpng and libjpeg report
 * errors by longjmp, so their reading calls sit in small functions that return false and leave the
 * message in a context object owned by the decoder; giflib returns error codes instead. A GIF
 * gives only its first image.
 */
#include "SafeImageDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

// The functions below that call setjmp hold no C++ object of their own: a longjmp out of a
// library skips destructors, so everything that owns memory lives in the caller.

namespace SafeImageDecoder
{
namespace
{
// Deflate gives at most about 1032 bytes for one; more raw image than that per byte of file
// cannot be there.
constexpr std::int64_t maxPngInflation = 1100;

// An LZW code of at most 12 bits stands for at most 4096 pixels.
constexpr std::int64_t maxGifPixelsPerByte = 4096 * 8 / 3;

// Each Huffman-coded block of the smallest component costs at least a bit, and a component is
// subsampled at most four times each way.
constexpr std::int64_t jpegPixelsPerBit = 32 * 32;

// These three limits are handed to the libraries while the header is being set up, before any of
// the file is parsed by them.
constexpr std::size_t maxPngChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 maxPngAncillaryChunks = 256;
constexpr long maxJpegMemory = 768L * 1024 * 1024;

// Keeps the format on a failure too, so a caller can tell a damaged PNG from data that is no image
// at all.
Result failure (Format format, const juce::String& reason)
{
    Result result;
    result.format = format;
    result.error = reason;
    return result;
}

// Nothing is masked, so each argument must be at most 255 or it spills into its neighbour. Opaque
// red, argb (0xff, 0xff, 0, 0), is 0xffff0000.
std::uint32_t argb (std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t readBigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// Low byte first: 40 01 gives 0x40 + 0x100 = 320.
int readLittleEndian16 (const std::uint8_t* p) { return p[0] | (p[1] << 8); }

//==============================================================================
struct PngContext
{
    // Borrows the bytes, which must outlive the context.
    PngContext (const std::uint8_t* d, size_t n)
        : data (d)
        , size (n)
    {
    }

    ~PngContext()
    {
        // pngReadHeader can fail between its two allocations, so info may be null while png is
        // not.
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    png_structp png = nullptr;
    png_infop info = nullptr;
    // Valid only while the function that called setjmp is still running, so pngReadHeader and
    // pngReadRows each set it anew.
    std::jmp_buf jump;
    char message[160] = {};
    const std::uint8_t* data;
    size_t size;
    size_t position = 0;
};

// libpng requires that its error handler does not return. The text is copied into the context
// first, then control goes back to the setjmp, whose function returns false.
[[noreturn]] void pngError (png_structp png, png_const_charp text)
{
    auto* context = static_cast<PngContext*> (png_get_error_ptr (png));
    std::snprintf (context->message, sizeof (context->message), "%s", text != nullptr ? text : "error");
    std::longjmp (context->jump, 1);
}

// A PNG warning does not stop the decoding, unlike a JPEG one.
void pngWarning (png_structp, png_const_charp) {}

void pngRead (png_structp png, png_bytep out, size_t length)
{
    auto* context = static_cast<PngContext*> (png_get_io_ptr (png));
    // position never passes size, so this subtraction cannot wrap, whereas position + length
    // might. With 10 bytes left, a request for 12 ends in png_error, which does not return.
    if (length > context->size - context->position)
        png_error (png, "the file ends early");

    std::memcpy (out, context->data + context->position, length);
    context->position += length;
}

// Reads everything ahead of the pixel data. On false the message says why, and whatever was
// created stays in the context for its destructor.
bool pngReadHeader (PngContext& context)
{
    if (setjmp (context.jump) != 0)
        return false;

    // Set in advance for the null returns below, which can come without a call to pngError; a
    // reported error overwrites it.
    std::snprintf (context.message, sizeof (context.message), "out of memory");
    context.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning);
    if (context.png == nullptr)
        return false;

    context.info = png_create_info_struct (context.png);
    if (context.info == nullptr)
        return false;

    // The limits have to be in place before png_read_info, which parses the header and the chunks
    // that follow it.
    png_set_user_limits (context.png, maxDimension, maxDimension);
    png_set_chunk_cache_max (context.png, maxPngAncillaryChunks);
    png_set_chunk_malloc_max (context.png, maxPngChunkBytes);
    png_set_read_fn (context.png, &context, pngRead);
    png_read_info (context.png, context.info);
    return true;
}

// Needs a successful pngReadHeader on the same context, and one pointer per image row, each to
// rowBytes writable bytes.
bool pngReadRows (PngContext& context, png_bytep* rows, size_t rowBytes, int bitDepth, int colourType)
{
    if (setjmp (context.jump) != 0)
        return false;

    // Everything becomes 8-bit RGBA, as JUCE's own loader makes it.
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 ||
        png_get_valid (context.png, context.info, PNG_INFO_tRNS) != 0)
        png_set_expand (context.png);
    if (bitDepth == 16)
        png_set_strip_16 (context.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (context.png);
    // Gives images without an alpha channel an opaque fourth byte; those that have one by now,
    // from the file or from tRNS, keep it.
    png_set_add_alpha (context.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (context.png);
    // Works the transformations requested above into the row size, which is then compared with the
    // caller's buffer.
    png_read_update_info (context.png, context.info);

    // The caller laid its rows out at four bytes a pixel, so a width of 10 must give 40; longer
    // rows would be written past their end.
    if (png_get_rowbytes (context.png, context.info) != rowBytes)
        png_error (context.png, "unexpected row size");

    png_read_image (context.png, rows);
    return true;
}

// Reads size, depth and colour type from their fixed places by hand, so an implausible image is
// refused before libpng is started or a buffer allocated.
Result decodePng (const std::uint8_t* data, size_t size)
{
    // The signature, then IHDR: length, type, width, height, depth, colour type, ...
    if (size < 33 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return failure (Format::png, "the PNG header is missing");

    const std::int64_t width = readBigEndian32 (data + 16);
    const std::int64_t height = readBigEndian32 (data + 20);
    if (const auto reason = checkDeclaredSize (width, height); reason.isNotEmpty())
        return failure (Format::png, reason);

    // Colour types 0, 2, 4 and 6 are grey, RGB, grey with alpha and RGBA. A palette image (3)
    // stores one index per pixel and takes the final 1, as do undefined types, which are left to
    // libpng.
    const int declaredDepth = data[24];
    const int declaredChannels = data[25] == 0   ? 1
                                 : data[25] == 2 ? 3
                                 : data[25] == 4 ? 2
                                 : data[25] == 6 ? 4
                                                 : 1;
    // Each row is a filter byte plus its bits rounded up to bytes: 1000 x 1000 in 8-bit RGB is
    // 1000 * (1 + 3000) = 3001000 bytes, which needs a file of at least 2729.
    const std::int64_t rawBytes = height * (1 + (width * declaredDepth * declaredChannels + 7) / 8);
    if (rawBytes > std::int64_t (size) * maxPngInflation)
        return failure (Format::png, "the PNG declares more pixels than its bytes can hold");

    PngContext context (data, size);
    if (! pngReadHeader (context))
        return failure (Format::png, "PNG: " + juce::String (context.message));

    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (context.png, context.info, &w, &h, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // The checks above used the fields read by hand, while the buffers below use libpng's, so the
    // two must agree.
    if (std::int64_t (w) != width || std::int64_t (h) != height)
        return failure (Format::png, "the PNG header is inconsistent");

    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                          png_get_valid (context.png, context.info, PNG_INFO_tRNS) != 0;

    const size_t rowBytes = size_t (w) * 4;
    std::vector<std::uint8_t> buffer (rowBytes * h);
    std::vector<png_bytep> rows (h);
    for (size_t y = 0; y < h; ++y)
        rows[y] = buffer.data() + y * rowBytes;

    // Rows decoded before an error are dropped: a damaged PNG gives a failure, not part of an
    // image.
    if (! pngReadRows (context, rows.data(), rowBytes, bitDepth, colourType))
        return failure (Format::png, "PNG: " + juce::String (context.message));

    Result result;
    result.format = Format::png;
    result.width = int (w);
    result.height = int (h);
    result.hasAlpha = hasAlpha;
    result.pixels.resize (size_t (w) * h);
    for (size_t i = 0; i < result.pixels.size(); ++i)
    {
        const auto* p = buffer.data() + i * 4;
        // libpng wrote the bytes in the order R, G, B, A. The colours are not multiplied by alpha.
        result.pixels[i] = argb (hasAlpha ? p[3] : 0xffu, p[0], p[1], p[2]);
    }
    return result;
}

//==============================================================================
struct JpegContext
{
    ~JpegContext()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    // info points to errors and progress, and its client_data points back to the context, so the
    // whole object must stay at one address while in use.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    // Tells the destructor that jpeg_create_decompress has returned and there is something to
    // release.
    bool created = false;
};

JpegContext& contextOf (j_common_ptr info) { return *static_cast<JpegContext*> (info->client_data); }

// libjpeg's default handler ends the process. This one keeps the text and jumps back to the setjmp
// in jpegReadHeader or jpegReadRows.
[[noreturn]] void jpegErrorExit (j_common_ptr info)
{
    auto& context = contextOf (info);
    (*info->err->format_message) (info, context.message);
    std::longjmp (context.jump, 1);
}

// Levels of 0 and above are trace messages, which are dropped.
void jpegEmitMessage (j_common_ptr info, int level)
{
    // Warnings are corrupt or missing data: the image would only be part of one.
    if (level < 0)
        jpegErrorExit (info);
}

// libjpeg's own version prints to standard error.
void jpegOutputMessage (j_common_ptr) {}

// A progressive file can hold very many tiny scans, each costing work over the whole image, so a
// small file could keep the decoder busy for long. The scan numbered maxJpegScans still passes;
// the next one ends the run.
void jpegProgress (j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
    {
        auto& context = contextOf (info);
        std::snprintf (context.message, sizeof (context.message), "too many scans");
        std::longjmp (context.jump, 1);
    }
}

// Leaves the decompressor in the context with its header read, so the caller can check the size
// and choose the output colours before jpegReadRows.
bool jpegReadHeader (JpegContext& context, const std::uint8_t* data, size_t size)
{
    if (setjmp (context.jump) != 0)
        return false;

    // jpeg_create_decompress keeps err and client_data.
    context.info.err = jpeg_std_error (&context.errors);
    // Set along with the handlers before jpeg_create_decompress, because that call can fail too
    // and jpegErrorExit then finds the context through this pointer.
    context.info.client_data = &context;
    context.errors.error_exit = jpegErrorExit;
    context.errors.emit_message = jpegEmitMessage;
    context.errors.output_message = jpegOutputMessage;
    jpeg_create_decompress (&context.info);
    context.created = true;

    // mem is made by jpeg_create_decompress, so the limit cannot be set earlier.
    context.info.mem->max_memory_to_use = maxJpegMemory;
    context.progress.progress_monitor = jpegProgress;
    context.info.progress = &context.progress;
    // libjpeg reads straight from the caller's bytes, which must stay in place until the decoding
    // ends.
    jpeg_mem_src (&context.info, data, (unsigned long) size);
    // TRUE makes a file that holds only tables and no image an error.
    jpeg_read_header (&context.info, TRUE);
    return true;
}

bool jpegReadRows (JpegContext& context, std::uint8_t* buffer, size_t rowBytes, int components)
{
    if (setjmp (context.jump) != 0)
        return false;

    // Fixes the output size and colours, so out_color_space must have been chosen by now.
    jpeg_start_decompress (&context.info);

    // The buffer holds the header's size: rows of any other shape must not be written into it.
    if (context.info.output_components != components ||
        size_t (context.info.output_width) * size_t (components) != rowBytes ||
        context.info.output_height != context.info.image_height)
    {
        std::snprintf (context.message, sizeof (context.message), "unexpected output size");
        return false;
    }

    while (context.info.output_scanline < context.info.output_height)
    {
        JSAMPROW row = buffer + size_t (context.info.output_scanline) * rowBytes;
        // Anything but one row means no progress, and going on would repeat the loop with the same
        // line.
        if (jpeg_read_scanlines (&context.info, &row, 1) != 1)
        {
            std::snprintf (context.message, sizeof (context.message), "no more rows");
            return false;
        }
    }

    // Reads on to the end marker. A file cut off before it is refused even with all its rows
    // decoded, since libjpeg warns about it and jpegEmitMessage turns warnings into errors.
    jpeg_finish_decompress (&context.info);
    return true;
}

Result decodeJpeg (const std::uint8_t* data, size_t size)
{
    JpegContext context;
    if (! jpegReadHeader (context, data, size))
        return failure (Format::jpeg, "JPEG: " + juce::String (context.message));

    auto& info = context.info;
    const std::int64_t width = info.image_width;
    const std::int64_t height = info.image_height;
    if (const auto reason = checkDeclaredSize (width, height); reason.isNotEmpty())
        return failure (Format::jpeg, reason);

    // 1000 bytes are 8000 bits, which allow 8000 * 1024 = 8192000 pixels. Arithmetic coding can
    // spend less than a bit on a block, so such files are held to the size limits alone.
    if (! info.arith_code && width * height > std::int64_t (size) * 8 * jpegPixelsPerBit)
        return failure (Format::jpeg, "the JPEG declares more pixels than its bytes can hold");

    // libjpeg turns YCCK into CMYK but neither into RGB, so these images are fetched with four
    // components and converted below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const int components = cmyk ? 4 : 3;

    const size_t rowBytes = size_t (width) * size_t (components);
    std::vector<std::uint8_t> buffer (rowBytes * size_t (height));
    if (! jpegReadRows (context, buffer.data(), rowBytes, components))
        return failure (Format::jpeg, "JPEG: " + juce::String (context.message));

    // Adobe's CMYK JPEGs store the inks inverted, which most CMYK JPEGs are.
    const bool inverted = info.saw_Adobe_marker;

    Result result;
    result.format = Format::jpeg;
    result.width = int (width);
    result.height = int (height);
    result.pixels.resize (size_t (width) * size_t (height));
    for (size_t i = 0; i < result.pixels.size(); ++i)
    {
        const auto* p = buffer.data() + i * size_t (components);
        if (cmyk)
        {
            // Gives the light an ink lets through, not the amount of ink: 255 means none of it,
            // whichever way the file stores it.
            auto ink = [&] (int n) { return std::uint32_t (inverted ? p[n] : 255 - p[n]); };
            const auto k = ink (3);
            // Black darkens each colour in proportion: 200 with k at 128 gives 200 * 128 / 255 =
            // 100.
            result.pixels[i] = argb (0xff, ink (0) * k / 255, ink (1) * k / 255, ink (2) * k / 255);
        }
        else
        {
            result.pixels[i] = argb (0xff, p[0], p[1], p[2]);
        }
    }
    return result;
}

//==============================================================================
struct GifInput
{
    const std::uint8_t* data;
    size_t size;
    // Must start within size; gifRead keeps it there, and its subtraction relies on that.
    size_t position;
};

// A short count is how giflib learns that the data has ended: asked for 255 bytes with 10 left, it
// copies and returns 10. A negative length counts as 0.
int gifRead (GifFileType* file, GifByteType* out, int length)
{
    auto* input = static_cast<GifInput*> (file->UserData);
    const auto count = std::min (size_t (std::max (length, 0)), input->size - input->position);
    std::memcpy (out, input->data + input->position, count);
    input->position += count;
    return int (count);
}

// Closes the file on each of decodeGif's many returns, including those inside its loops.
struct GifFile
{
    ~GifFile()
    {
        if (file != nullptr)
        {
            int error = 0;
            DGifCloseFile (file, &error);
        }
    }

    GifFileType* file = nullptr;
};

// GifErrorString gives null for a code it does not know.
juce::String gifReason (int code)
{
    const char* text = GifErrorString (code);
    return juce::String ("GIF: ") + (text != nullptr ? text : "error");
}

// Walks the records up to the first image and returns that one, so later frames of an animation
// are not read. A transparent index can come only from a control extension ahead of the image.
Result decodeGif (const std::uint8_t* data, size_t size)
{
    // "GIF87a" or "GIF89a", then the logical screen's width and height.
    if (size < 13)
        return failure (Format::gif, "the GIF header is missing");
    if (const auto reason = checkDeclaredSize (readLittleEndian16 (data + 6), readLittleEndian16 (data + 8));
        reason.isNotEmpty())
        return failure (Format::gif, reason);

    // Declared before gif, so it still exists when gif's destructor closes the file.
    GifInput input{ data, size, 0 };
    GifFile gif;
    int error = 0;
    gif.file = DGifOpen (&input, gifRead, &error);
    if (gif.file == nullptr)
        return failure (Format::gif, gifReason (error));

    auto* file = gif.file;
    int transparent = NO_TRANSPARENT_COLOR;

    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (file, &record) == GIF_ERROR)
            return failure (Format::gif, gifReason (file->Error));

        if (record == TERMINATE_RECORD_TYPE)
            return failure (Format::gif, "the GIF holds no image");

        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension (file, &code, &block) == GIF_ERROR)
                return failure (Format::gif, gifReason (file->Error));

            // The block begins with its own length byte, so the data start at block + 1. giflib
            // turns down a length other than 4, and transparent then keeps its value.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr)
            {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB (block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }

            // The remaining sub-blocks must be read until block is null, or the next record type
            // would be taken from the middle of this extension.
            while (block != nullptr)
                if (DGifGetExtensionNext (file, &block) == GIF_ERROR)
                    return failure (Format::gif, gifReason (file->Error));
            continue;
        }

        if (record != IMAGE_DESC_RECORD_TYPE)
            return failure (Format::gif, "the GIF has an unknown record");

        if (DGifGetImageDesc (file) == GIF_ERROR)
            return failure (Format::gif, gifReason (file->Error));

        const auto& frame = file->Image;
        if (const auto reason = checkDeclaredSize (frame.Width, frame.Height); reason.isNotEmpty())
            return failure (Format::gif, reason);
        // An image 80 wide at left 50 needs a screen at least 130 wide.
        if (frame.Left < 0 || frame.Top < 0 || frame.Left + frame.Width > file->SWidth ||
            frame.Top + frame.Height > file->SHeight)
            return failure (Format::gif, "the GIF's image lies outside its screen");
        // Counts the bytes still unread, plus one: with 100 left the bound is 101 * 10922 =
        // 1103122 pixels.
        if (std::int64_t (frame.Width) * frame.Height >
            std::int64_t (size - input.position + 1) * maxGifPixelsPerByte)
            return failure (Format::gif, "the GIF declares more pixels than its bytes can hold");

        // The image's own colour table takes precedence over the screen's.
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr)
            return failure (Format::gif, "the GIF has no colour table");

        const int width = frame.Width, height = frame.Height;
        std::vector<GifPixelType> indices (size_t (width) * size_t (height));

        // giflib hands over an interlaced image's rows in the order they are stored.
        static constexpr int passStart[] = { 0, 4, 2, 1 };
        // For 10 rows the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9, so
        // each row is written once.
        static constexpr int passStep[] = { 8, 8, 4, 2 };
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            const int start = frame.Interlace ? passStart[pass] : 0;
            const int step = frame.Interlace ? passStep[pass] : 1;
            for (int y = start; y < height; y += step)
                if (DGifGetLine (file, indices.data() + size_t (y) * size_t (width), width) == GIF_ERROR)
                    return failure (Format::gif, gifReason (file->Error));
        }

        Result result;
        result.format = Format::gif;
        result.width = width;
        result.height = height;
        // Also decides how an index past the table looks: clear in an image with a transparent
        // index, black in one without.
        result.hasAlpha = transparent != NO_TRANSPARENT_COLOR;
        result.pixels.resize (indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
        {
            const int index = indices[i];
            // An index past the table reads as JUCE's zeroed palette entries read.
            if (index == transparent || index >= colours->ColorCount)
                result.pixels[i] = result.hasAlpha ? 0u : argb (0xff, 0, 0, 0);
            else
                result.pixels[i] = argb (0xff, colours->Colors[index].Red, colours->Colors[index].Green,
                                         colours->Colors[index].Blue);
        }
        return result;
    }
}
} // namespace

//==============================================================================
Format detectFormat (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr)
        return Format::unknown;
    // Each length test comes before its comparison, so a short block is not read past its end.
    if (numBytes >= 8 && std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::png;
    if (numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return Format::jpeg;
    if (numBytes >= 6 && (std::memcmp (bytes, "GIF87a", 6) == 0 || std::memcmp (bytes, "GIF89a", 6) == 0))
        return Format::gif;
    return Format::unknown;
}

juce::String checkDeclaredSize (std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return "the image has no pixels";
    // The sides are tested first, so the product is formed only from two values within
    // maxDimension.
    if (width > maxDimension || height > maxDimension || width * height > maxPixels)
        return "the image is too large (" + juce::String (width) + " x " + juce::String (height) + ")";
    return {};
}

Result decode (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // Null data counts as unknown, so the decoders are reached only with a real pointer and a
    // matching signature.
    switch (detectFormat (data, numBytes))
    {
        case Format::png:
            return decodePng (bytes, numBytes);
        case Format::jpeg:
            return decodeJpeg (bytes, numBytes);
        case Format::gif:
            return decodeGif (bytes, numBytes);
        case Format::unknown:
            break;
    }
    return failure (Format::unknown, "not a PNG, JPEG or GIF image");
}
} // namespace SafeImageDecoder
