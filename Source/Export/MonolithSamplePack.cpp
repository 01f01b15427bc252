/*
 * Packs an instrument's samples through a SamplePackWriter, describes them in a JSON manifest when
 * asked, and copies a finished pack to its destination. writeMonolithSamplePack() walks the
 * samples once, telling them apart by an id of the stored path, and gathers counts and manifest
 * lines on the way; the manifest is written only after the last sample has succeeded. The manifest
 * and the copied pack both go through a temporary file beside their target.
 */
#include "Export/MonolithSamplePack.h"

#include "Export/SamplePackEntry.h"
#include "Export/SamplePackWriter.h"
#include "Export/SamplePathResolution.h"

#include <Parameters/Identifiers.h>
#include <Parameters/InstrumentParameters.h>
#include <Parameters/SampleParameters.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

namespace
{
juce::String wantedFormatName (int outputFormat)
{
    // These texts must equal the names JUCE's formats report, character for character, because
    // findFormatNamed() compares whole names.
    if (outputFormat == 1)
        return "FLAC file";

    if (outputFormat == 2)
        return "Ogg-Vorbis file";

    return "WAV file";
}

// The manager owns the returned format, so the pointer is good only while the manager lives. A
// format that is not registered gives null.
juce::AudioFormat* findFormatNamed (juce::AudioFormatManager& manager, const juce::String& name)
{
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        if (auto* format = manager.getKnownFormat (i); format != nullptr && format->getFormatName() == name)
            return format;

    return nullptr;
}

juce::String quotedManifestString (const juce::String& text)
{
    return "\"" + escapeSampleManifestString (text) + "\"";
}

void writeManifest (const juce::File& manifestFile, const SamplePackOptions& options, int packed,
                    int duplicates, juce::int64 totalBytes, double seconds,
                    const juce::StringArray& sampleLines)
{
    juce::StringArray lines;
    lines.add ("{");
    lines.add ("  \"format\": \"KavrinoMonolithExportManifest\",");
    lines.add ("  \"version\": 1,");
    lines.add ("  \"createdUtc\": " + quotedManifestString (juce::Time::getCurrentTime().toISO8601 (true)) +
               ",");
    lines.add ("  \"storeOriginalAudio\": " + juce::String (options.storeOriginalAudio ? "true" : "false") +
               ",");
    lines.add ("  \"packedSamples\": " + juce::String (packed) + ",");
    lines.add ("  \"duplicateSamplesSkipped\": " + juce::String (duplicates) + ",");
    lines.add ("  \"totalSampleBytes\": " + juce::String (totalBytes) + ",");
    lines.add ("  \"samplePackingSeconds\": " + juce::String (seconds, 3) + ",");
    lines.add ("  \"samples\": [");
    lines.add (sampleLines.joinIntoString (",\r\n")); // an empty line when nothing was packed
    lines.add ("  ]");
    lines.add ("}");
    const auto text = lines.joinIntoString ("\r\n") + "\r\n";

    // Written beside the target and moved over it, so a failure never leaves half a manifest.
    juce::TemporaryFile temporary (manifestFile);
    const auto utf8 = text.toUTF8();

    // sizeInBytes() counts the terminating zero, which must not reach the file, hence the minus
    // one.
    if (temporary.getFile().replaceWithData (utf8.getAddress(), utf8.sizeInBytes() - 1))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::String escapeSampleManifestString (const juce::String& text)
{
    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();

        switch (c)
        {
            case '\t':
                escaped << "\\t";
                break;
            case '\n':
                escaped << "\\n";
                break;
            case '\r':
                escaped << "\\r";
                break;
            case '"':
                escaped << "\\\"";
                break;
            case '\\':
                escaped << "\\\\";
                break;
            default:
                // Raw control characters are not allowed inside a JSON string.
                if (c < 0x20)
                    escaped << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    escaped += c;
                break;
        }
    }

    return escaped;
}

bool writeMonolithSamplePack (SamplePackWriter& writer, const juce::ValueTree& state, juce::String& error,
                              const SamplePackOptions& options)
{
    juce::AudioFormatManager formatManager;
    formatManager.registerBasicFormats();

    auto* format = findFormatNamed (formatManager, wantedFormatName (options.outputFormat));

    // A wanted format that is not registered falls back to FLAC. The lookup also has to succeed
    // when the samples' own bytes are stored and the format is not used.
    if (format == nullptr)
        format = findFormatNamed (formatManager, "FLAC file");

    if (format == nullptr)
        return false;

    // Works on a copy, so changes made through the instrument stay out of the caller's state.
    InstrumentParameters instrument (state.getChildWithName (IDs::INSTRUMENT).createCopy());

    std::set<juce::uint64> seenIds;
    int packed = 0;
    int duplicates = 0;
    juce::int64 totalBytes = 0;
    juce::StringArray sampleLines;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (auto* sample : instrument.getAllSamples())
    {
        const auto file = resolveSampleFile (*sample);
        const auto path = file.getFullPathName();
        const auto name = sample->getSampleName();
        // The id is made from the path as the project stores it, not from the place where the file
        // was found on this machine.
        const auto id = SamplePackEntry::pathId (sample->getSampleFilePath());

        // Tested before the file checks, so a repeated path is neither checked nor packed again.
        // Stored paths a, b, a end with packed at 2 and duplicates at 1.
        if (seenIds.count (id) > 0)
        {
            ++duplicates;
            continue;
        }

        if (! file.existsAsFile())
        {
            error = "ERROR: MISSING SAMPLE: " + name + "\n(Path: " + path + ")";
            return false;
        }

        bool ok = false;

        if (options.storeOriginalAudio)
        {
            juce::FileInputStream in (file);

            // ok stays false for a file that cannot be opened or has no bytes, so an empty sample
            // stops the export with the error below.
            if (in.openedOk() && in.getTotalLength() > 0)
                ok = writer.appendEntry (SamplePackEntry::audioKind, id, in, in.getTotalLength());
        }
        else
        {
            ok = writer.appendSample (file, id, *format, options.bitsPerSample);
        }

        if (! ok)
        {
            error = "ERROR: MISSING/CORRUPT SAMPLE: " + name + "\n(Path: " + path + ")";
            return false;
        }

        seenIds.insert (id);
        ++packed;
        // This is the size of the source file, also when the sample was re-encoded, so the total
        // need not match the audio bytes in the pack.
        const auto bytes = file.getSize();
        totalBytes += bytes;
        // The id is printed as a signed number: one with its top bit set appears negative, and all
        // bits set appears as -1.
        sampleLines.add ("    { \"id\": " + juce::String ((juce::int64) id) + ", \"bytes\": " +
                         juce::String (bytes) + ", \"name\": " + quotedManifestString (name) +
                         ", \"source\": " + quotedManifestString (path) + " }");
    }

    if (options.manifestFile != juce::File())
        writeManifest (options.manifestFile, options, packed, duplicates, totalBytes,
                       (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, sampleLines);

    return true;
}

bool copySamplePackFile (const juce::File& packFile, const juce::File& target, juce::String& error)
{
    if (! packFile.existsAsFile())
    {
        error = "Plugin data file not found: " + packFile.getFullPathName();
        return false;
    }

    if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
    {
        error = "Cannot create folder " + target.getParentDirectory().getFullPathName() + ": " +
                created.getErrorMessage();
        return false;
    }

    juce::TemporaryFile temporary (target);

    // The conditions run from left to right, so the target is replaced only after the copy has
    // succeeded and its size has matched; the size test catches a copy that was cut short.
    if (! packFile.copyFileTo (temporary.getFile()) || temporary.getFile().getSize() != packFile.getSize() ||
        ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Failed to copy plugin data file to " + target.getFullPathName();
        return false;
    }

    return true;
}
