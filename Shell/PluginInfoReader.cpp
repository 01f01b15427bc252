/*
 * Parses the identity block front to back: magic, two codes, then two length-prefixed strings.
 * readPluginInfo loads the whole file into the record's own block and runs a PluginInfoCursor over
 * it, which checks the remaining bytes before each read and moves on only after a successful one.
 * Values are collected in locals and reach the record after the last check.
 */
#include "PluginInfoReader.h"

#include "Parameters/KLog.h"
#include "Parameters/SafeReaders.h"

namespace
{
void trace (const juce::File& traceFile, const juce::String& text)
{
    // Without a trace the reader still does its work.
    if (traceFile.getParentDirectory().createDirectory())
        traceFile.appendText (text, false, false, "\r\n");
}

// Nothing for bytes that are not clean UTF-8: JUCE's String would read past them.
std::optional<juce::String> fromUTF8Bytes (const std::string& bytes)
{
    // An empty string is a valid result here, distinct from the missing value that makes the
    // caller reject the block.
    if (bytes.empty())
        return juce::String();

    return SafeReaders::textFromUTF8 (bytes.data(), bytes.size());
}
} // namespace

juce::File getPluginInfoTraceFile() { return getTraceFolder().getChildFile ("PluginInfoLoad.txt"); }

//==============================================================================
PluginInfoCursor::PluginInfoCursor (const juce::uint8* s, const juce::uint8* e, const juce::File& t)
    : position (s)
    , end (e)
    , traceFile (t)
{
}

bool PluginInfoCursor::readUInt32 (juce::uint32& value)
{
    if (remaining() < 4)
    {
        trace (traceFile, "ERROR: Unexpected end of PluginInfo.dat while reading uint32\n");
        return false;
    }

    // The lowest byte comes first on every platform: 01 02 00 00 reads as 513.
    value = juce::ByteOrder::littleEndianInt (position);
    position += 4;
    return true;
}

bool PluginInfoCursor::readString (std::string& bytes)
{
    juce::uint32 length = 0;

    if (! readUInt32 (length))
        return false;

    // Compares the length with what remains instead of adding it to the pointer, which could run
    // past the block. With 6 bytes left a length of 10 fails; the cursor then stands after the
    // length field and the output is unchanged.
    if ((size_t) length > remaining())
    {
        trace (traceFile, "ERROR: PluginInfo.dat string length exceeds remaining data\n");
        return false;
    }

    bytes.assign (reinterpret_cast<const char*> (position), (size_t) length);
    position += length;
    return true;
}

//==============================================================================
void readPluginInfo (KavrinoPluginInfo::Data& info, const juce::File& file)
{
    const auto traceFile = getPluginInfoTraceFile();

    trace (traceFile, "Loading: " + file.getFullPathName() + "\n");

    if (! file.existsAsFile())
    {
        trace (traceFile, "ERROR: File does not exist\n");
        return;
    }

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        trace (traceFile, "ERROR: Failed to open file\n");
        return;
    }

    const auto size = stream.getTotalLength();
    trace (traceFile, "File size: " + juce::String (size) + " bytes\n");

    // 20 bytes is the smallest complete block: five fields of 4 bytes, namely the magic, two codes
    // and the lengths of two empty strings.
    if (size <= 19)
    {
        trace (traceFile, "ERROR: File too small\n");
        return;
    }

    juce::MemoryBlock bytes;

    // A short read returns before the record is touched.
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) size) != (size_t) size)
    {
        trace (traceFile, "ERROR: Failed to read file\n");
        return;
    }

    info.block = bytes;

    // The cursor points into the record's own copy, so the block must not change while it is being
    // read. After fail has emptied it the cursor is no longer usable, which is why each failure
    // returns at once.
    const auto* start = static_cast<const juce::uint8*> (info.block.getData());
    PluginInfoCursor cursor (start, start + info.block.getSize(), traceFile);

    const auto fail = [&info] { info.block.reset(); };

    juce::uint32 token = 0;

    if (! cursor.readUInt32 (token))
        return fail();

    trace (traceFile, "Token read: 0x" + juce::String::toHexString ((juce::int64) token) + "\n");
    trace (traceFile, "Expected:   0x" + juce::String ("aa5aa5aa") + "\n");

    if (token != KavrinoPluginInfo::magic)
    {
        trace (traceFile, "ERROR: Invalid token - file may be corrupt or wrong format\n");
        return fail();
    }

    juce::uint32 firstCode = 0, secondCode = 0;

    // The || reads the codes in file order and skips the second read when the first fails.
    if (! cursor.readUInt32 (firstCode) || ! cursor.readUInt32 (secondCode))
        return fail();

    std::string name, company;

    if (! cursor.readString (name) || ! cursor.readString (company))
        return fail();

    // Both texts are converted before either is stored, so a bad company cannot leave a new name
    // behind.
    const auto nameText = fromUTF8Bytes (name);
    const auto companyText = fromUTF8Bytes (company);

    if (! nameText.has_value() || ! companyText.has_value())
    {
        trace (traceFile, "ERROR: PluginInfo.dat name or manufacturer is not valid UTF-8\n");
        return fail();
    }

    trace (traceFile, "Read plugin name: " + *nameText + "\n");
    trace (traceFile, "Read manufacturer: " + *companyText + "\n");

    // Reached after the last check, so name, company and codes change together. Bytes after the
    // second string are not examined but stay in the block.
    info.name = *nameText;
    info.company = *companyText;
    info.firstCode = firstCode;
    info.secondCode = secondCode;

    trace (traceFile, "SUCCESS: Loaded PluginInfo.dat\n");
}
