#include "Mapping/MappingEditor.h"

#include "Mapping/SampleImport.h"
#include "Mapping/SfzParser.h"

#include <cmath>
#include <map>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
// A device or FIFO named as a sample would block the reader (/dev/tty waits for input).
bool sfzImportIsRegularFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

#if ! JUCE_WINDOWS
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#else
    return true;
#endif
}

int sfzImportIntegerOr (const SfzOpcodeMap& region, std::initializer_list<std::string_view> names,
                        int fallback)
{
    const auto text = findFirstOpcode (region, names);
    return isSfzIntegerText (text) ? sfzIntegerValue (text) : fallback;
}

float sfzImportFloat (const SfzOpcodeMap& region, std::initializer_list<std::string_view> names, float low,
                      float high)
{
    return (float) juce::jlimit ((double) low, (double) high,
                                 sfzFloatValue (findFirstOpcode (region, names)));
}

void sfzImportApplyRegion (SampleParameters& sample, const SfzOpcodeMap& region)
{
    const int length = juce::jmax (1, sample.getSampleLength());

    const int start = juce::jlimit (0, length - 1, sfzImportIntegerOr (region, { "offset" }, 0));
    int end = sfzImportIntegerOr (region, { "end" }, length);
    end = end < start + 1 ? start + 1 : juce::jmin (end, length);
    sample.setPlaybackRange ({ start, juce::jmax (start, end) });

    const auto loopMode = findFirstOpcode (region, { "loop_mode" }).trim().toLowerCase();
    const bool looping =
        loopMode.isNotEmpty() && loopMode != "no_loop" && loopMode != "one_shot" && loopMode != "oneshot";

    if (hasAnyOpcode (region, { "loop_start", "loopstart", "loop_end", "loopend" }))
    {
        const int loopStart =
            juce::jlimit (0, length - 1, sfzImportIntegerOr (region, { "loop_start", "loopstart" }, start));
        int loopEnd = sfzImportIntegerOr (region, { "loop_end", "loopend" }, end);
        loopEnd = loopEnd < loopStart + 1 ? loopStart + 1 : juce::jmin (loopEnd, length);
        sample.setLoopRange ({ loopStart, juce::jmax (loopStart, loopEnd) });
        sample.setLoopMode (looping ? 1 : sample.getLoopMode());
    }
    else if (looping)
    {
        sample.setLoopMode (1);
    }

    if (hasAnyOpcode (region, { "loop_crossfade", "loop_crossfade_samples" }))
        sample.setLoopFade (
            sfzImportFloat (region, { "loop_crossfade", "loop_crossfade_samples" }, 0.0f, 99.0f));

    if (hasAnyOpcode (region, { "volume", "gain" }))
        sample.setGain (sfzImportFloat (region, { "volume", "gain" }, -60.0f, 24.0f));

    if (hasAnyOpcode (region, { "pan" }))
        sample.setPan (sfzImportFloat (region, { "pan" }, -100.0f, 100.0f));

    const int transpose = sfzImportIntegerOr (region, { "transpose" }, 0);
    const int cents = sfzImportIntegerOr (region, { "tune" }, 0);
    if (transpose != 0 || cents != 0)
    {
        // Whole semitones only, ties to even: 50 cents give 0, 150 give 2.
        const double semitones = std::nearbyint ((double) cents / 100.0);
        sample.setTune ((float) ((double) transpose + semitones));
    }

    if (hasAnyOpcode (region, { "seq_position" }))
        sample.setRoundRobinGroup (juce::jlimit (1, 16, sfzImportIntegerOr (region, { "seq_position" }, 1)));
}
} // namespace

bool MappingEditor::importSFZ (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    auto* layer = getImportTargetLayer();
    if (layer == nullptr)
        return false;

    const PresetParameters::SampleBatch batch (*instrument.getSelectedPreset());

    const int samplesBefore = layer->getNumSamples();
    const auto sfz = parseSfzText (file);
    if (sfz.regions.empty())
        return false;

    const auto defaultPath = findFirstOpcode (sfz.control, { "default_path" });

    // Many regions share one sample: each file is opened once per import.
    std::map<juce::String, bool> decodable;
    auto canDecode = [&decodable] (const juce::File& sampleFile)
    {
        const auto path = sampleFile.getFullPathName();
        if (const auto it = decodable.find (path); it != decodable.end())
            return it->second;

        // A file no reader opens would become a silent sample; it is skipped like a missing one.
        bool ok = sfzImportIsRegularFile (sampleFile);
        if (ok)
            ok = openSampleFileReader (sampleFile) != nullptr;

        decodable[path] = ok;
        return ok;
    };

    bool imported = false;

    for (const auto& region : sfz.regions)
    {
        const auto sampleFile =
            resolveSfzSamplePath (file, defaultPath, findFirstOpcode (region, { "sample" }));
        if (sampleFile == juce::File() || ! canDecode (sampleFile))
            continue;

        const bool hasKey = hasAnyOpcode (region, { "key" });
        const int keyValue = parseSfzNoteOrNumber (findFirstOpcode (region, { "key" }), -1);
        const int center =
            parseSfzNoteOrNumber (findFirstOpcode (region, { "pitch_keycenter", "pitch_keycentre" }), -1);

        int root = center;
        if (root < 0)
        {
            if (hasKey && keyValue >= 0)
                root = keyValue;
            else
            {
                root = rootKeyFromFile (sampleFile);
                if (root < 0 || root > 127)
                    root = 60;
            }
        }

        int lowKey = hasKey ? keyValue : parseSfzNoteOrNumber (findFirstOpcode (region, { "lokey" }), root);
        int highKey = hasKey ? keyValue : parseSfzNoteOrNumber (findFirstOpcode (region, { "hikey" }), root);
        const bool hasLow = hasAnyOpcode (region, { "lokey" });
        const bool hasHigh = hasAnyOpcode (region, { "hikey" });
        if (hasLow && ! hasHigh)
            highKey = 127;
        if (hasHigh && ! hasLow)
            lowKey = 0;

        lowKey = juce::jlimit (0, 127, lowKey);
        highKey = juce::jlimit (0, 127, highKey);

        const int lowVelocity = juce::jlimit (0, 127, sfzImportIntegerOr (region, { "lovel" }, 0));
        const int highVelocity = juce::jlimit (0, 127, sfzImportIntegerOr (region, { "hivel" }, 127));

        const int index = layer->getNumSamples();
        layer->addSample (sampleFile, root, juce::jmin (lowKey, highKey), juce::jmax (lowKey, highKey),
                          juce::jmin (lowVelocity, highVelocity), juce::jmax (lowVelocity, highVelocity));

        auto* sample = layer->getSample (index);
        if (sample == nullptr)
            continue;

        applySampleFileDefaults (*sample, sampleFile);
        sfzImportApplyRegion (*sample, region);
        imported = true;
    }

    return imported || layer->getNumSamples() > samplesBefore;
}
