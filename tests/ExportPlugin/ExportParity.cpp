/*
 * Plays the same note through the program's engine and through an exported bundle, and turns the
 * two renders into figures that can be compared. The case table drives it all: an entry's place
 * gives the index of its preset, which is added to the instrument as a changed copy of the first
 * one. Those presets must therefore be in the tree before it is exported, or the bundle has
 * nothing to select at that index. Both renders have the same rate, length and note timing, which
 * the spectral comparison relies on, and the resulting figures end up as one text row per case.
 */
#include "ExportParity.h"

#include "ShellTestHost.h"

#include "Engine/AudioModuleManager.h"

#include <Parameters/Identifiers.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace ExportParity
{
namespace
{
// Short renders: a held note and a little of its release.
constexpr int exportParityNoteSamples = 17640; // 0.4 s
// 60 blocks of 512 are 30720 samples, which leaves 13080 samples after the note-off for the
// release and effect tails.
constexpr int exportParityBlocks = 60;         // 0.7 s
// The exported side renders this many blocks after selecting a preset, so a switch settles.
constexpr int exportParitySettleBlocks = 8;

juce::MidiBuffer exportParityNote (const Case& c, int offset)
{
    juce::MidiBuffer midi;
    // The cast picks the noteOn overload that takes a velocity of 0 to 127; the other one takes a
    // float from 0 to 1.
    midi.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) c.velocity), offset);
    midi.addEvent (juce::MidiMessage::noteOff (1, c.note), offset + exportParityNoteSamples);
    return midi;
}

// Converts an amplitude, so 0.5 gives about -6 dB. The limit of 1e-10 is itself -200 dB, so the
// floor joins the curve without a step and silence never reaches the logarithm.
double exportParityDb (double gain) { return gain > 1.0e-10 ? 20.0 * std::log10 (gain) : -200.0; }

constexpr int exportParityFftOrder = 11;

// Adds up the power of half-overlapping frames over all channels without dividing by their number:
// 30720 samples give 29 frames per channel. Results are comparable only between renders of equal
// length and channel count. A tail shorter than a frame is left out, and audio under 2048 samples
// yields zeros.
std::vector<double> exportParityPowerSpectrum (const juce::AudioBuffer<float>& audio)
{
    constexpr int size = 1 << exportParityFftOrder;
    juce::dsp::FFT fft (exportParityFftOrder);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> power (size / 2 + 1, 0.0);
    // The transform works in place and needs room for twice its size, although only the first half
    // is filled with samples.
    std::vector<float> frame (size * 2);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int start = 0; start + size <= audio.getNumSamples(); start += size / 2)
        {
            // The last transform left its magnitudes in this buffer, so it is cleared before the
            // next frame goes in.
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy_n (audio.getReadPointer (ch, start), size, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), size);
            fft.performFrequencyOnlyForwardTransform (frame.data());

            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += (double) frame[bin] * (double) frame[bin];
        }

    return power;
}
} // namespace

juce::MemoryBlock hostStateSelecting (int presetIndex, const juce::ValueTree& controlValues)
{
    juce::ValueTree session ("KavrinoSessionState");
    session.setProperty ("presetIndex", presetIndex, nullptr);
    session.setProperty ("presetSource", "SYSTEM", nullptr);

    // The values are copied because a tree node can have only one parent, and the caller's may
    // already sit in another tree.
    if (controlValues.isValid())
        session.appendChild (controlValues.createCopy(), nullptr);

    juce::ValueTree root ("KavrinoRuntimeState");
    root.setProperty ("runtimeDroppedSamplePath", "", nullptr);
    root.setProperty ("runtimeDroppedSampleName", "", nullptr);
    root.appendChild (session, nullptr);

    juce::MemoryBlock chunk;
    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

    return ShellTestHost::hostStateFor (chunk);
}

// The table is built once and its order counts: a new entry in the middle shifts the preset index
// of those after it. Entries are filled by position, so one that gives a reason for its difference
// must spell out note and velocity first. An empty reason means that both sides are expected to
// agree.
const std::vector<Case>& cases()
{
    // The program's sample road runs its effect chain twice in series (the sample engine's, then
    // the effects processor's); the shell's chain runs once, with simpler stages of its own.
    static constexpr const char* twice = "applied twice in the program";
    static constexpr const char* twiceAndItsOwnStage = "twice in the program; the shell's own stage";
    static constexpr const char* noShelf = "the shell's distortion has no shelf";
    static constexpr const char* plainReverb = "the shell's convolution reverb is a plain reverb";

    // Values away from each effect's defaults, each effect on. The notes play the fixture's
    // 440 Hz sample (key 69) or, for the oscillator layer, the synth at that key.
    static const std::vector<Case> table{
        { "sample, velocity 127", {} },
        { "sample, velocity 90", {}, 69, 90 },
        { "sample, velocity 40", {}, 69, 40 },
        { "sample, low key", {}, 57, 127 },
        { "drive", { { "driveOnOff", true }, { "drive", 12.0 } }, 69, 127, twiceAndItsOwnStage },
        { "filter", { { "filterType", 1 }, { "filterCutoff", 300.0 } }, 69, 127, twice },
        { "delay", { { "delayMix", 40.0 }, { "delayTimeMSec", 150.0 }, { "delayFeedbackPct", 30.0 } } },
        { "reverb",
          { { "reverbMix", 40.0 }, { "reverbSize", 70.0 }, { "reverbDamping", 40.0 } },
          69,
          127,
          twiceAndItsOwnStage },
        { "chorus",
          { { "chorusMix", 50.0 }, { "chorusRate", 1.5 }, { "chorusDepth", 60.0 } },
          69,
          127,
          twiceAndItsOwnStage },
        { "gain", { { "gain", -9.0 } } },
        { "phaser",
          { { "phaserMix", 50.0 },
            { "phaserRate", 1.0 },
            { "phaserDepth", 70.0 },
            { "phaserFeedback", 30.0 },
            { "phaserCenterFreq", 800.0 } },
          69,
          127,
          twiceAndItsOwnStage },
        { "three-band EQ",
          { { "eqMidFc", 440.0 }, { "eqMidGain", -9.0 }, { "eqMidQ", 1.0 } },
          69,
          127,
          twice },
        { "distortion", { { "distInputGain", 12.0 }, { "distOutputGain", -6.0 } } },
        { "distortion filter gain",
          { { "distFilterFrequency", 2000.0 }, { "distFilterGain", 6.0 } },
          69,
          127,
          noShelf },
        { "compressor",
          { { "compressorThreshold", -30.0 },
            { "compressorRatio", 4.0 },
            { "compressorAttack", 5.0 },
            { "compressorRelease", 80.0 },
            { "compressorMakeup", 3.0 },
            { "compressorMix", 100.0 } },
          69,
          127,
          twiceAndItsOwnStage },
        { "limiter", { { "limiterOnOff", 1.0 }, { "gain", 12.0 } }, 69, 127, twiceAndItsOwnStage },
        { "convolution reverb", { { "convReverbIR", 1 }, { "convReverbMix", 40.0 } }, 69, 127, plainReverb },
        { "bitcrusher",
          { { "bitcrusherMix", 60.0 }, { "bitcrusherBits", 6.0 }, { "bitcrusherDownsample", 4.0 } } },
        { "ring modulator",
          { { "ringModMix", 50.0 }, { "ringModFrequency", 30.0 }, { "ringModDepth", 80.0 } },
          69,
          127,
          twice },
        { "stereo width", { { "stereoWidth", 150.0 } } },
        { "shimmer", { { "shimmerMix", 40.0 } }, 69, 127, twice },
        { "granular", { { "granularMix", 50.0 }, { "granularSizeMs", 80.0 } } },
        { "oscillator layer", { { "synthEnabled", true }, { "synthWaveform", 1 } } },
        { "arpeggiator", { { "synthEnabled", true }, { "arpEnabled", true }, { "arpSpeed", 4.0 } } },
        // The layer's gain is stored in dB; 0 dB leaves the oscillator at full level.
        { "layer oscillator module",
          { { "synthEnabled", true } },
          69,
          127,
          "",
          { { "synthEnabled", true }, { "synthWaveform", 1 } } },
    };
    return table;
}

// Index 0 is the fixture's own preset, so case 4, "drive", is preset 5. This holds as long as the
// instrument has exactly one preset when the parity presets are added.
int presetIndexOf (size_t caseIndex) { return (int) caseIndex + 1; }

void addParityPresets (juce::ValueTree instrument)
{
    // getChildWithName returns the first match and the new presets go to the end, so each copy is
    // taken from the unchanged original, samples included.
    const auto first = instrument.getChildWithName (IDs::PRESET);

    for (const auto& c : cases())
    {
        auto preset = first.createCopy();
        preset.setProperty (IDs::presetName, juce::String ("Parity ") + c.name, nullptr);

        // setProperty accepts a name nobody knows, so a misspelt one in the table raises no error
        // here and leaves the intended property as it was.
        for (const auto& [name, value] : c.properties)
            preset.setProperty (juce::Identifier (name), value, nullptr);

        if (! c.layerOscillator.empty())
        {
            juce::ValueTree osc (IDs::OSC);
            for (const auto& [name, value] : c.layerOscillator)
                osc.setProperty (juce::Identifier (name), value, nullptr);
            preset.getChildWithName (IDs::LAYER).appendChild (osc, nullptr);
        }

        instrument.appendChild (preset, nullptr);
    }
}

juce::AudioBuffer<float> renderProgram (const juce::ValueTree& instrument, int presetIndex, const Case& c)
{
    // The selection is made on a copy, so the caller's instrument keeps its own selected preset
    // and can be used for the next case.
    auto tree = instrument.createCopy();
    tree.setProperty (IDs::selectedPresetIndex, presetIndex, nullptr);

    AudioModuleManager manager (tree);
    manager.prepare (renderRate, renderBlock);
    // The program picks its engine from the selected preset (the oscillator layer plays synth).
    manager.updateEngineMode();

    juce::AudioBuffer<float> out (2, exportParityBlocks * renderBlock);
    juce::AudioBuffer<float> block (2, renderBlock);
    const auto notes = exportParityNote (c, 0);

    // The note's events have positions in the whole render and are moved into the block they fall
    // in: the note-off at 17640 lands in block 34, which starts at 17408, at offset 232. The range
    // excludes its end, so an event on a block border is sent once.
    for (int b = 0; b < exportParityBlocks; ++b)
    {
        const auto start = b * renderBlock;
        juce::MidiBuffer midi;
        for (const auto event : notes)
            if (event.samplePosition >= start && event.samplePosition < start + renderBlock)
                midi.addEvent (event.getMessage(), event.samplePosition - start);

        // The buffer is reused, so without this the engine would be handed the last block's
        // output.
        block.clear();
        manager.processBlock (block.getArrayOfWritePointers(), 2, renderBlock, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, renderBlock);
    }

    return out;
}

// The settling blocks, 4096 samples or about 93 ms, are rendered and thrown away. The note then
// starts at the first sample of the returned audio, as it does in renderProgram, whose manager is
// new for each call and gets no such lead.
juce::AudioBuffer<float> renderExported (ShellTestHost& host, int presetIndex, const Case& c)
{
    host.setState (hostStateSelecting (presetIndex));
    host.render (exportParitySettleBlocks);
    return host.render (exportParityBlocks, exportParityNote (c, 0));
}

// The mean is taken over all channels together. A sine with a peak of 0.5 in both channels
// measures about -9 dB RMS and -6 dB peak; an empty buffer gives -200 for both.
Measures measure (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    float peak = 0.0f;
    const auto count = (double) audio.getNumChannels() * audio.getNumSamples();

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = audio.getSample (ch, i);
            sum += (double) x * x;
            peak = std::max (peak, std::abs (x));
        }

    Measures m;
    m.rmsDb = count > 0.0 ? exportParityDb (std::sqrt (sum / count)) : -200.0;
    m.peakDb = exportParityDb (peak);
    return m;
}

double spectralDistanceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const auto pa = exportParityPowerSpectrum (a);
    const auto pb = exportParityPowerSpectrum (b);
    const auto binHz = renderRate / (double) (1 << exportParityFftOrder);
    // Bins are about 21.5 Hz apart, so 40 Hz rounds up to bin 2 and 16 kHz rounds down to bin 743.
    // Both ends are included, which makes 742 bins.
    const auto firstBin = (size_t) std::ceil (40.0 / binHz);
    const auto lastBin = std::min (pa.size() - 1, (size_t) std::floor (16000.0 / binHz));

    // Starting above zero keeps the floor positive, so two silent renders compare as equal with a
    // distance of 0 instead of dividing zero by zero.
    double loudest = 1.0e-30;
    for (size_t bin = firstBin; bin <= lastBin; ++bin)
        loudest = std::max ({ loudest, pa[bin], pb[bin] });

    const auto floor = loudest * 1.0e-6; // 60 dB down
    double total = 0.0;
    // These are powers, hence 10 and not 20 times the logarithm. With the shared floor a single
    // bin adds 60 dB at most, and a bin below the floor in both renders adds nothing. Levels are
    // not matched first, so a plain gain change counts as distance too.
    for (size_t bin = firstBin; bin <= lastBin; ++bin)
        total += std::abs (10.0 * std::log10 (std::max (pa[bin], floor) / std::max (pb[bin], floor)));

    return total / (double) (lastBin - firstBin + 1);
}

juce::String tableHeader()
{
    // The column titles are spaced by hand to match the widths in formatRow, so the two change
    // together. The longest case name has 23 characters and just fits its column of 24; padding
    // does not cut a longer one.
    return juce::String ("preset").paddedRight (' ', 24) + "program rms/peak dB   exported rms/peak dB   "
                                                           "level diff   spectral dist   by design";
}

juce::String formatRow (const Row& row)
{
    const auto number = [] (double v, int width) { return juce::String (v, 1).paddedLeft (' ', width); };

    // The level difference is exported less program, so a positive figure means that the bundle is
    // louder.
    return row.name.paddedRight (' ', 24) + number (row.program.rmsDb, 8) + " /" +
           number (row.program.peakDb, 6) + "      " + number (row.exported.rmsDb, 8) + " /" +
           number (row.exported.peakDb, 6) + "     " + number (row.levelDifferenceDb(), 8) + "   " +
           number (row.spectralDistance, 13) + "   " +
           (row.differenceByDesign.isEmpty() ? juce::String ("-") : row.differenceByDesign);
}
} // namespace ExportParity
