/*
 * Reads a file from disk into a PreparedImportFile, which holds either samples with their mapping
 * and loop data or a problem text; no layer is touched here. prepareImportFile() chooses the route
 * by extension: an audio file gives one sample, an SFZ file one for each readable region and a
 * SoundFont one for each extracted zone. The SFZ route skips regions it cannot read and fails only
 * when none is left.
 */
#include "Mapping/PreparedImport.h"

#include <algorithm>
#include <map>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
bool preparedImportIsAudioExtension (const juce::String& lowerCaseExtension)
{
    static const juce::StringArray extensions{ ".wav", ".wave", ".aiff", ".aif", ".mp3", ".flac", ".ogg" };
    // The comparison is case-sensitive, which is why callers pass the extension in lower case and
    // with its dot.
    return extensions.contains (lowerCaseExtension);
}

// A device or FIFO named as a sample would block the reader (/dev/tty waits for input).
bool preparedImportIsRegularFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

#if ! JUCE_WINDOWS
    struct stat info;
    // stat() follows symbolic links, so a link to a regular file passes.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#else
    return true;
#endif
}

SampleLoopInfo preparedImportLoopInfo (const juce::File& file)
{
    SampleLoopInfo info;
    readLoopInfo (file, info);
    return info;
}

/** The mapping of one SFZ region; its settings go with it, to be applied to the new sample. */
PreparedSample preparedSfzRegion (const SfzOpcodeMap& region, const juce::File& sampleFile)
{
    const bool hasKey = hasAnyOpcode (region, { "key" });
    // The fallback of -1 stands for "no note", so that the choice of root below can tell it from
    // note 0.
    const int keyValue = parseSfzNoteOrNumber (findFirstOpcode (region, { "key" }), -1);
    const int center =
        parseSfzNoteOrNumber (findFirstOpcode (region, { "pitch_keycenter", "pitch_keycentre" }), -1);

    // The root comes from the first of these that gives a note: the pitch key centre, key, the
    // sample file itself, then 60. A region with key=48 and no centre gets root 48; one with
    // neither, whose file yields -1, gets 60.
    int root = center;
    if (root < 0)
    {
        if (hasKey && keyValue >= 0)
            root = keyValue;
        else
        {
            root = rootKeyFromSampleFile (sampleFile);
            if (root < 0 || root > 127)
                root = 60;
        }
    }

    // With neither key nor a bound, both ends fall back to the root and the region covers that
    // single note.
    int lowKey = hasKey ? keyValue : parseSfzNoteOrNumber (findFirstOpcode (region, { "lokey" }), root);
    int highKey = hasKey ? keyValue : parseSfzNoteOrNumber (findFirstOpcode (region, { "hikey" }), root);
    const bool hasLow = hasAnyOpcode (region, { "lokey" });
    const bool hasHigh = hasAnyOpcode (region, { "hikey" });
    // One bound alone leaves the other side open. Without key, lokey=60 gives 60 to 127 and
    // hikey=59 gives 0 to 59.
    if (hasLow && ! hasHigh)
        highKey = 127;
    if (hasHigh && ! hasLow)
        lowKey = 0;

    lowKey = juce::jlimit (0, 127, lowKey);
    highKey = juce::jlimit (0, 127, highKey);

    // Absent velocity opcodes give the full range, 0 to 127.
    const int lowVelocity = juce::jlimit (0, 127, sfzIntegerOpcodeOr (region, { "lovel" }, 0));
    const int highVelocity = juce::jlimit (0, 127, sfzIntegerOpcodeOr (region, { "hivel" }, 127));

    PreparedSample sample;
    sample.file = sampleFile;
    sample.rootKey = root;
    // Bounds given the wrong way round are put in order: lokey=72 with hikey=60 becomes 60 to 72.
    sample.keys = { juce::jmin (lowKey, highKey), juce::jmax (lowKey, highKey) };
    sample.velocities = { juce::jmin (lowVelocity, highVelocity), juce::jmax (lowVelocity, highVelocity) };
    sample.sfzRegion = region;
    return sample;
}
} // namespace

PreparedImportFile::Kind importKindOf (const juce::File& file)
{
    using Kind = PreparedImportFile::Kind;
    // Tested before the extension, so a lost .sfz file is reported as missing and not as an SFZ.
    if (! file.existsAsFile())
        return Kind::missing;

    // Lowered once for all the comparisons below, so "KICK.WAV" counts as audio.
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".sfz")
        return Kind::sfz;
    if (extension == ".sf2" || extension == ".sf3")
        return Kind::soundFont;
    return preparedImportIsAudioExtension (extension) ? Kind::audio : Kind::unsupported;
}

PreparedImportFile prepareImportFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    using Kind = PreparedImportFile::Kind;

    // Only the SoundFont route is given shouldStop; the other routes run to their end once
    // started.
    switch (const auto kind = importKindOf (file))
    {
        case Kind::audio:
            return prepareAudioImport (file);
        case Kind::sfz:
            return prepareSfzImport (file);
        case Kind::soundFont:
            return prepareSoundFontImport (file, shouldStop);
        case Kind::missing:
        case Kind::unsupported:
        default:
        {
            PreparedImportFile prepared;
            prepared.file = file;
            prepared.kind = kind;
            // An unsupported file gets no text here; its kind alone tells the caller.
            if (kind == Kind::missing)
                prepared.problem = "file not found";
            return prepared;
        }
    }
}

PreparedImportFile prepareAudioImport (const juce::File& file)
{
    PreparedImportFile prepared;
    prepared.file = file;
    prepared.kind = PreparedImportFile::Kind::audio;

    // A file no reader opens would become a silent sample that only looks imported.
    if (! file.existsAsFile())
    {
        prepared.problem = "file not found";
        return prepared;
    }

    // The reader is opened only as a test and closed again at once.
    if (openSampleFileReader (file) == nullptr)
    {
        prepared.problem = "not an audio file";
        return prepared;
    }

    // Key and velocity ranges keep the defaults of PreparedSample, and the root key is stored as
    // returned: the fallback to 60 applies to SFZ regions only.
    PreparedSample sample;
    sample.file = file;
    sample.rootKey = rootKeyFromSampleFile (file);
    sample.loopInfo = preparedImportLoopInfo (file);
    prepared.samples.push_back (std::move (sample));
    return prepared;
}

PreparedImportFile prepareSfzImport (const juce::File& file)
{
    PreparedImportFile prepared;
    prepared.file = file;
    prepared.kind = PreparedImportFile::Kind::sfz;

    if (! file.existsAsFile())
    {
        prepared.problem = "file not found";
        return prepared;
    }

    const auto sfz = parseSfzText (file);
    // Taken from the control section once and used to resolve the sample path of every region.
    const auto defaultPath = findFirstOpcode (sfz.control, { "default_path" });

    // Many regions share one sample: each file is opened and read once per import.
    std::map<juce::String, std::optional<SampleLoopInfo>> decoded;
    // Returns the loop data, or nullopt for a file that cannot be used. Failures are remembered as
    // well: forty regions naming the same broken file test it once.
    auto loopInfoOf = [&decoded] (const juce::File& sampleFile) -> std::optional<SampleLoopInfo>
    {
        const auto path = sampleFile.getFullPathName();
        if (const auto it = decoded.find (path); it != decoded.end())
            return it->second;

        // A file no reader opens would become a silent sample; it is skipped like a missing one.
        std::optional<SampleLoopInfo> info;
        // The regular-file test has to come first, since opening a device could already block.
        if (preparedImportIsRegularFile (sampleFile) && openSampleFileReader (sampleFile) != nullptr)
            info = preparedImportLoopInfo (sampleFile);

        decoded[path] = info;
        return info;
    };

    // The first region that could not be read tells why, should none be.
    juce::String firstProblem = sfz.regions.empty() ? "no regions" : "";
    // Keeps the first text and ignores later ones.
    const auto noteProblem = [&firstProblem] (const juce::String& problem)
    {
        if (firstProblem.isEmpty())
            firstProblem = problem;
    };

    for (const auto& region : sfz.regions)
    {
        const auto value = findFirstOpcode (region, { "sample" });
        const auto sampleFile = resolveSfzSamplePath (file, defaultPath, value);
        // An empty File means the path could not be resolved; the region is skipped and the rest
        // are still tried.
        if (sampleFile == juce::File())
        {
            noteProblem ("sample not found: " + value);
            continue;
        }

        const auto info = loopInfoOf (sampleFile);
        if (! info.has_value())
        {
            // loopInfoOf() gives nullopt both for an absent file and for an unreadable one, so the
            // disk is asked again to word the problem.
            noteProblem ((sampleFile.existsAsFile() ? "not an audio file: " : "sample not found: ") +
                         sampleFile.getFullPathName());
            continue;
        }

        auto sample = preparedSfzRegion (region, sampleFile);
        // preparedSfzRegion() fills in the mapping only; the loop data comes from the shared
        // lookup.
        sample.loopInfo = *info;
        prepared.samples.push_back (std::move (sample));
    }

    // Skipped regions are reported only when nothing could be read: if nine of ten regions
    // succeed, problem is not set.
    if (prepared.samples.empty())
        prepared.problem = firstProblem;

    return prepared;
}

PreparedImportFile prepareSoundFontImport (const juce::File& file, const std::function<bool()>& shouldStop)
{
    PreparedImportFile prepared;
    prepared.file = file;
    prepared.kind = PreparedImportFile::Kind::soundFont;

    if (! file.existsAsFile())
    {
        prepared.problem = "file not found";
        return prepared;
    }

    // Everything is read and written before the layer changes, so a damaged bank adds nothing.
    prepared.extraction.shouldStop = shouldStop;
    std::vector<SoundFontImportedSample> extracted;
    // The success flag is kept rather than tested at once, so that shouldStop is cleared on the
    // failure path too.
    const bool extractedBank = SoundFontReader::extractBank (file, {}, extracted, prepared.extraction);
    // The question belongs to the reading thread; the result may outlive it.
    prepared.extraction.shouldStop = nullptr;
    if (! extractedBank)
    {
        prepared.problem = "no samples could be read from the bank";
        return prepared;
    }

    for (const auto& zone : extracted)
    {
        PreparedSample sample;
        sample.file = zone.file;
        sample.rootKey = zone.rootKey;
        sample.keys = zone.keys;
        sample.velocities = zone.velocities;
        // Loop data is read back from the extracted file, the same way as for the other kinds.
        sample.loopInfo = preparedImportLoopInfo (zone.file);
        // The whole zone travels with the sample, beyond the fields copied above.
        sample.bankZone = zone;
        prepared.samples.push_back (std::move (sample));
    }

    return prepared;
}

// Returns a sorted copy and leaves the argument alone. Only file names are compared, without case
// or folder: "b.wav", "A.wav" becomes "A.wav", "b.wav". The sort is stable, so files of the same
// name from different folders keep the order they were given in.
juce::Array<juce::File> sortImportFiles (const juce::Array<juce::File>& files)
{
    auto sorted = files;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return sorted;
}
