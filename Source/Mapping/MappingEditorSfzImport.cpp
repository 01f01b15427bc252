/*
 * Adds the regions of a prepared SFZ file to the import target layer, one sample for each region.
 * Every sample first gets the defaults read from its audio file, and the opcodes of its region are
 * then laid over them. Opcode values are clamped to the ranges used here, so a file with extreme
 * numbers still gives usable settings.
 */
#include "Mapping/MappingEditor.h"

#include "Mapping/PreparedImport.h"
#include "Mapping/SfzParser.h"

#include <cmath>

namespace
{
// Reads the first of the named opcodes that is present and clamps it in double before narrowing: a
// volume of 40 with limits -60 and 24 gives 24.
float sfzImportFloat (const SfzOpcodeMap& region, std::initializer_list<std::string_view> names, float low,
                      float high)
{
    return (float) juce::jlimit ((double) low, (double) high,
                                 sfzFloatValue (findFirstOpcode (region, names)));
}

// Needs the file defaults in place first: it reads the sample length they set and changes only
// what the region asks for, apart from the playback range, which it sets each time.
void sfzImportApplyRegion (SampleParameters& sample, const SfzOpcodeMap& region)
{
    // At least 1, so that length - 1 is never a negative upper limit below.
    const int length = juce::jmax (1, sample.getSampleLength());

    const int start = juce::jlimit (0, length - 1, sfzIntegerOpcodeOr (region, { "offset" }, 0));
    int end = sfzIntegerOpcodeOr (region, { "end" }, length);
    // The range holds at least one frame and stays within the sample. With length 1000 and offset
    // 200, an end of 100 becomes 201 and an end of 5000 becomes 1000.
    end = end < start + 1 ? start + 1 : juce::jmin (end, length);
    sample.setPlaybackRange ({ start, juce::jmax (start, end) });

    const auto loopMode = findFirstOpcode (region, { "loop_mode" }).trim().toLowerCase();
    // Any other non-empty mode counts as looping, for example loop_continuous.
    const bool looping =
        loopMode.isNotEmpty() && loopMode != "no_loop" && loopMode != "one_shot" && loopMode != "oneshot";

    if (hasAnyOpcode (region, { "loop_start", "loopstart", "loop_end", "loopend" }))
    {
        const int loopStart =
            juce::jlimit (0, length - 1, sfzIntegerOpcodeOr (region, { "loop_start", "loopstart" }, start));
        int loopEnd = sfzIntegerOpcodeOr (region, { "loop_end", "loopend" }, end);
        loopEnd = loopEnd < loopStart + 1 ? loopStart + 1 : juce::jmin (loopEnd, length);
        sample.setLoopRange ({ loopStart, juce::jmax (loopStart, loopEnd) });
        // Loop points alone do not switch looping on; the mode from the file defaults stays unless
        // loop_mode asks for a loop.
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

    const int transpose = sfzIntegerOpcodeOr (region, { "transpose" }, 0);
    const int cents = sfzIntegerOpcodeOr (region, { "tune" }, 0);
    // When both are zero or absent the tuning is not touched. A transpose of 2 with a tune of 150
    // gives 2 + 2 = 4 semitones.
    if (transpose != 0 || cents != 0)
    {
        // Whole semitones only, ties to even: 50 cents give 0, 150 give 2.
        const double semitones = std::nearbyint ((double) cents / 100.0);
        sample.setTune ((float) ((double) transpose + semitones));
    }

    if (hasAnyOpcode (region, { "seq_position" }))
        sample.setRoundRobinGroup (juce::jlimit (1, 16, sfzIntegerOpcodeOr (region, { "seq_position" }, 1)));
}
} // namespace

bool MappingEditor::importSFZ (const juce::File& file)
{
    // The layer is checked first, so no file is prepared when there is nowhere to put its regions.
    if (! file.existsAsFile() || getImportTargetLayer() == nullptr)
        return false;

    return addPreparedSfz (prepareSfzImport (file));
}

bool MappingEditor::addPreparedSfz (const PreparedImportFile& prepared)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* layer = getImportTargetLayer();
    if (layer == nullptr || prepared.samples.empty())
        return false;

    // The layer was found through the selected preset, so the preset cannot be null here.
    const PresetParameters::SampleBatch batch (*instrument.getSelectedPreset());

    const int samplesBefore = layer->getNumSamples();
    bool imported = false;

    for (const auto& region : prepared.samples)
    {
        const int index = layer->getNumSamples();
        layer->addSample (region.file, region.rootKey, region.keys.getStart(), region.keys.getEnd(),
                          region.velocities.getStart(), region.velocities.getEnd());

        auto* sample = layer->getSample (index);
        if (sample == nullptr)
            continue;

        // The order matters: the defaults also reset the sample to neutral settings and would wipe
        // out the opcodes if they came second.
        applySampleFileDefaults (*sample, region.loopInfo);
        if (region.sfzRegion.has_value())
            sfzImportApplyRegion (*sample, *region.sfzRegion);
        imported = true;
    }

    return imported || layer->getNumSamples() > samplesBefore;
}
