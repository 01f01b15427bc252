// The shell's runtime FX chain beside a chain of JUCE's own dsp processors at the same settings
// (ShellFXChainBenchmark's per-sample stages), one stereo block of 512 samples at 48 kHz. Each
// round times every stage on both sides in turn, alternating which side goes first, so both see
// the same machine; the table gives medians over the rounds and the ratio per stage.
//   taskset -c 3 ./build-opt/bench/ShellFXChainVsJuceBenchmark [rounds] [blocks a turn]
// A stage of the shell's chain costs what the chain costs with only that stage on, less the bare
// chain (every stage off: the cleaning, the three-band EQ and the master gain, which always run, the
// clamps); the EQ's row is the bare chain itself against JUCE's six peak filters and a gain.
#include "RuntimeFXChain.h"
#include "ShellEveryStagePreset.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Sizes both sides: the shell chains are prepared with these values, stereoSpec hands them to
// JUCE's processors, and JuceDelay turns milliseconds into samples on the assumption of 48 samples
// a millisecond. A change of rate has to reach that literal too.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

//==============================================================================
// The shell's side.

struct StageSwitch
{
    // Printed in the table, matched against the third command-line argument, and compared in main
    // with "three-band EQ" to pick out the row that keeps the bare chain's cost. Renaming that
    // entry changes how its row is computed.
    const char* name;
    /** The properties that turn the stage off; the benchmark preset's values turn it on. */
    std::vector<std::pair<const char*, juce::var>> off;
};

// The position of an entry is the stage's index throughout: presetWithOnly, juceStage and juceName
// all count in this order. A stage added or moved here needs the same change in those two JUCE
// functions, or a row sets two different stages side by side.
const std::vector<StageSwitch>& stageSwitches()
{
    // Built once on the first call and returned by reference, so the name pointers and indices
    // that main takes stay valid for the whole run.
    static const std::vector<StageSwitch> table{
        { "filter", { { "filterType", 0 } } },
        { "chorus", { { "chorusMix", 0.0 } } },
        { "phaser", { { "phaserMix", 0.0 } } },
        { "delay", { { "delayMix", 0.0 } } },
        { "reverb", { { "reverbMix", 0.0 } } },
        { "convolution reverb", { { "convReverbMix", 0.0 } } },
        { "three-band EQ", { { "eqLowGain", 0.0 }, { "eqMidGain", 0.0 }, { "eqHighGain", 0.0 } } },
        { "distortion", { { "distInputGain", 0.0 }, { "distOutputGain", 0.0 }, { "distFilterGain", 0.0 } } },
        { "drive", { { "driveOnOff", false } } },
        { "compressor", { { "compressorMix", 0.0 } } },
        { "limiter", { { "limiterOnOff", false } } },
    };
    return table;
}

/** The benchmark's preset with every stage off, or with only the stage of that index on. */
juce::ValueTree presetWithOnly (int stageIndex)
{
    // A ValueTree is a handle to shared data, so the deep copy on the next line keeps the switches
    // below from writing into the tree that shellPresetFor returned.
    const auto full = shellPresetFor (ShellFXLoad::perSampleStages);
    auto preset = full.createCopy();
    const auto& table = stageSwitches();
    // Writes the off values of each stage but the chosen one, which keeps what the full preset
    // gives it. An index of -1 equals no s, so each listed stage goes off and the bare chain is
    // left; index 6 leaves just the EQ gains as they were.
    for (int s = 0; s < (int) table.size(); ++s)
        for (const auto& [name, value] : table[(size_t) s].off)
            if (s != stageIndex)
                preset.setProperty (juce::Identifier (name), value, nullptr);
    // The master gain runs whatever its value, so its cost is part of the bare chain.
    preset.setProperty ("gain", 0.0, nullptr);
    return preset;
}

// Prepares the chain for the benchmark's rate and block length and then applies the preset, so the
// caller gets one that can process at once. Each call builds a separate chain, so no delay or
// reverb tail is shared between rows.
std::unique_ptr<RuntimeFXChain> makeShellChain (const juce::ValueTree& preset)
{
    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (sampleRate, blockSize);
    chain->applyPresetSettings (preset);
    return chain;
}

//==============================================================================
// JUCE's side: the benchmark preset's values in JUCE's units.

using Context = juce::dsp::ProcessContextReplacing<float>;
using IIRStereo =
    juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

// The fields are the rate, the largest block and the channel count, in that order. The two
// channels make a ProcessorDuplicator hold two mono filters that share one set of coefficients.
juce::dsp::ProcessSpec stereoSpec() { return { sampleRate, (juce::uint32) blockSize, 2 }; }

struct JuceFilter
{
    std::array<IIRStereo, 4> sections; // slope 3: four low-pass sections
    JuceFilter()
    {
        // Assigning through the state pointer fills the coefficient object that both channels'
        // filters refer to, rather than swapping in another. Each section is second order, 12 dB
        // an octave, so the four in a row give 48 dB an octave with Q 0.707 each.
        for (auto& s : sections)
        {
            *s.state = *juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 2500.0f, 1.0f / 1.414f);
            s.prepare (stereoSpec());
        }
    }
    void process (Context& c)
    {
        for (auto& s : sections)
            s.process (c);
    }
};

struct JuceChorus
{
    juce::dsp::Chorus<float> chorus;
    JuceChorus()
    {
        // JUCE takes the rate in Hz, the centre delay in milliseconds, and depth and mix as shares
        // of 1, so 0.4 is a 40 percent wet mix.
        chorus.prepare (stereoSpec());
        chorus.setRate (0.5f);
        chorus.setDepth (0.8f);
        chorus.setCentreDelay (15.0f);
        chorus.setFeedback (0.0f);
        chorus.setMix (0.4f);
    }
    void process (Context& c) { chorus.process (c); }
};

struct JucePhaser
{
    juce::dsp::Phaser<float> phaser;
    JucePhaser()
    {
        phaser.prepare (stereoSpec());
        phaser.setRate (0.5f);
        phaser.setDepth (0.6f);
        phaser.setCentreFrequency (1200.0f);
        phaser.setFeedback (0.3f);
        phaser.setMix (0.5f);
    }
    void process (Context& c) { phaser.process (c); }
};

struct JuceDelay
{
    // The argument is the longest delay the line can hold, in samples. It has to stay above the
    // delay set below, and at 48 kHz it is room for about 1.84 seconds.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> line{ 88200 };
    JuceDelay()
    {
        line.prepare (stereoSpec());
        // 375 ms times 48 samples a millisecond is 18000 samples, a whole number, so the line
        // needs no interpolation.
        line.setDelay (375.0f * 48.0f);
    }
    void process (Context& c)
    {
        auto& block = c.getOutputBlock();
        // Each channel runs through the whole block by itself, which works because the delay line
        // keeps separate read and write positions for each channel.
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* x = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                // Popping before pushing makes the delay exactly 18000 samples: the value read now
                // is the one pushed 18000 turns ago. The push must also come before x[i] is
                // overwritten, since the block is processed in place and the line needs the dry
                // input plus 40 percent feedback.
                const auto delayed = line.popSample ((int) ch);
                line.pushSample ((int) ch, x[i] + 0.4f * delayed);
                x[i] = 0.7f * x[i] + 0.3f * delayed;
            }
        }
    }
};

struct JuceReverb
{
    juce::Reverb reverb;
    // Size and damping are parameters because two rows use this type: the reverb with damping 0.4
    // and the convolution reverb with 0.5. Both mix 30 percent wet with 70 percent dry.
    JuceReverb (float size, float damping)
    {
        reverb.setSampleRate (sampleRate);
        juce::Reverb::Parameters p;
        p.roomSize = size;
        p.damping = damping;
        p.wetLevel = 0.3f;
        p.dryLevel = 0.7f;
        p.width = 1.0f;
        reverb.setParameters (p);
    }
    void process (Context& c)
    {
        auto& block = c.getOutputBlock();
        // Takes the first two channel pointers without a check, so the block must be stereo, as
        // both of main's buffers are.
        reverb.processStereo (block.getChannelPointer (0), block.getChannelPointer (1),
                              (int) block.getNumSamples());
    }
};

struct JuceEQ
{
    std::array<IIRStereo, 3> bands;
    JuceEQ()
    {
        // makePeakFilter wants a linear gain, hence the conversion from decibels: +3 dB becomes
        // about 1.41, -2 dB about 0.79 and +4 dB about 1.58.
        const float frequency[] = { 125.0f, 1000.0f, 8000.0f }, gainDb[] = { 3.0f, -2.0f, 4.0f };
        for (size_t b = 0; b < 3; ++b)
        {
            *bands[b].state = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (
                sampleRate, frequency[b], 0.707f, juce::Decibels::decibelsToGain (gainDb[b]));
            bands[b].prepare (stereoSpec());
        }
    }
    void process (Context& c)
    {
        for (auto& b : bands)
            b.process (c);
    }
};

struct JuceDistortion
{
    juce::dsp::ProcessorChain<juce::dsp::Gain<float>, juce::dsp::WaveShaper<float>, juce::dsp::Gain<float>>
        chain;
    JuceDistortion()
    {
        // The two gains cancel for quiet input, so just the shaping remains: 0.1 becomes 0.2, tanh
        // gives 0.197 and the output gain brings it back to about 0.099. Loud input is held by
        // tanh to below 1 and leaves at no more than about 0.5.
        chain.get<0>().setGainDecibels (6.0f);
        chain.get<1>().functionToUse = [] (float x) { return std::tanh (x); };
        chain.get<2>().setGainDecibels (-6.0f);
        chain.prepare (stereoSpec());
    }
    void process (Context& c) { chain.process (c); }
};

struct JuceDrive
{
    // The std::function type is needed because the lambda captures m; the default WaveShaper in
    // JuceDistortion holds a plain function pointer, which a capturing lambda can't become.
    juce::dsp::WaveShaper<float, std::function<float (float)>> shaper;
    JuceDrive()
    {
        // The shell's own mapping turns the setting of 40 into the amount, so both sides drive
        // equally hard. The amount sets both the gain into tanh and the blend: an m of 0.4 would
        // mean a gain of 5, 40 percent shaped signal and 60 percent dry.
        const auto m = RuntimeFXChain::driveAmountPercent (40.0f) / 100.0f;
        shaper.functionToUse = [m] (float x)
        { return std::tanh (x * (10.0f * m + 1.0f)) * m + x * (1.0f - m); };
        shaper.prepare (stereoSpec());
    }
    void process (Context& c) { shaper.process (c); }
};

struct JuceCompressor
{
    juce::dsp::Compressor<float> compressor;
    JuceCompressor()
    {
        compressor.prepare (stereoSpec());
        compressor.setThreshold (-18.0f);
        compressor.setRatio (4.0f);
        compressor.setAttack (15.0f);
        compressor.setRelease (50.0f);
    }
    void process (Context& c) { compressor.process (c); }
};

struct JuceGain
{
    juce::dsp::Gain<float> gain;
    JuceGain()
    {
        gain.setGainDecibels (-3.0f);
        gain.prepare (stereoSpec());
    }
    void process (Context& c) { gain.process (c); }
};

struct JuceLimiter
{
    juce::dsp::Limiter<float> limiter;
    JuceLimiter()
    {
        limiter.prepare (stereoSpec());
        // The ceiling is taken from the shell's chain and converted from a linear gain to the
        // decibels JUCE expects, so a change of it there moves both limiters.
        limiter.setThreshold (juce::Decibels::gainToDecibels (RuntimeFXChain::limiterCeiling));
        limiter.setRelease (80.0f);
    }
    void process (Context& c) { limiter.process (c); }
};

/** The shell's bare chain always runs its EQ and master gain. */
struct JuceEQAndGain
{
    // Matches the work that the shell's three-band EQ row includes: that row isn't reduced by the
    // bare chain's time, so the master gain has to be counted on this side too.
    JuceEQ eq;
    JuceGain gain;
    void process (Context& c)
    {
        eq.process (c);
        gain.process (c);
    }
};

/** JUCE's stages in the shell chain's order. */
struct JuceChain
{
    JuceFilter filter;
    JuceChorus chorus;
    JucePhaser phaser;
    JuceDelay delay;
    JuceReverb reverb{ 0.7f, 0.4f };
    JuceReverb convolution{ 0.7f, 0.5f };
    JuceEQ eq;
    JuceDistortion distortion;
    JuceDrive drive;
    JuceCompressor compressor;
    JuceGain gain;
    JuceLimiter limiter;

    void process (Context& c)
    {
        // The gain sits between compressor and limiter and has no row of its own; among the single
        // rows it is timed with the EQ. Order matters to the result here, since the compressor,
        // the limiter and both shapers respond to the level they are given.
        filter.process (c);
        chorus.process (c);
        phaser.process (c);
        delay.process (c);
        reverb.process (c);
        convolution.process (c);
        eq.process (c);
        distortion.process (c);
        drive.process (c);
        compressor.process (c);
        gain.process (c);
        limiter.process (c);
    }
};

/** One of JUCE's stages (or the whole chain) behind one call. */
template <typename Stage>
std::function<void (juce::AudioBuffer<float>&)> juceSide (std::shared_ptr<Stage> stage)
{
    // The closure shares ownership because std::function must be copyable, and a copy then drives
    // the same stage. Delay lines, envelopes and filter memories therefore carry on from block to
    // block and from round to round.
    return [stage] (juce::AudioBuffer<float>& buffer)
    {
        // The block just points into the caller's buffer, so processing the context overwrites
        // that buffer without a copy.
        juce::dsp::AudioBlock<float> block (buffer);
        Context context (block);
        stage->process (context);
    };
}

std::function<void (juce::AudioBuffer<float>&)> juceStage (int index)
{
    // Cases 0 to 10 follow stageSwitches; the index after the last stage, 11 with the present
    // table, reaches the default and gives the whole chain.
    switch (index)
    {
        case 0:
            return juceSide (std::make_shared<JuceFilter>());
        case 1:
            return juceSide (std::make_shared<JuceChorus>());
        case 2:
            return juceSide (std::make_shared<JucePhaser>());
        case 3:
            return juceSide (std::make_shared<JuceDelay>());
        case 4:
            return juceSide (std::make_shared<JuceReverb> (0.7f, 0.4f));
        case 5:
            return juceSide (std::make_shared<JuceReverb> (0.7f, 0.5f));
        case 6:
            return juceSide (std::make_shared<JuceEQAndGain>());
        case 7:
            return juceSide (std::make_shared<JuceDistortion>());
        case 8:
            return juceSide (std::make_shared<JuceDrive>());
        case 9:
            return juceSide (std::make_shared<JuceCompressor>());
        case 10:
            return juceSide (std::make_shared<JuceLimiter>());
        default:
            return juceSide (std::make_shared<JuceChain>());
    }
}

const char* juceName (int index)
{
    // Twelve entries: eleven stages and then the whole chain at index 11. The lookup has no range
    // check, so a new stage needs a name here before main prints its row.
    static const char* names[] = { "4 x dsp::IIR low-pass",
                                   "dsp::Chorus",
                                   "dsp::Phaser",
                                   "dsp::DelayLine",
                                   "juce::Reverb",
                                   "juce::Reverb",
                                   "3 x dsp::IIR peak + dsp::Gain",
                                   "dsp::WaveShaper + 2 dsp::Gain",
                                   "dsp::WaveShaper",
                                   "dsp::Compressor",
                                   "dsp::Limiter",
                                   "all of the above" };
    return names[index];
}

//==============================================================================
struct Timed
{
    std::function<void (juce::AudioBuffer<float>&)> process;
    std::vector<double> microseconds; // per block, one entry a round
};

// Takes a copy, since sorting must not disturb the round order that main relies on when it
// subtracts the bare chain. With an even count the two middle values are averaged: 1, 2, 4 and 9
// give 3.
double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
} // namespace

int main (int argc, char** argv)
{
    // atoi yields 0 for text that isn't a number, and jmax lifts that and negative values to 1, so
    // there is at least one kept round and no division by zero blocks.
    const auto rounds = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 21;
    const auto blocksATurn = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 200;
    const juce::ScopedNoDenormals noDenormals;

    // Noise between -0.25 and 0.25 from a fixed seed, so each run feeds the same signal. It stays
    // in source, while the stages overwrite buffer.
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    juce::Random random (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    const auto shellSide =
        [] (const juce::ValueTree& preset) -> std::function<void (juce::AudioBuffer<float>&)>
    {
        // The unique pointer becomes a shared one here so that the lambda can be copied into a
        // std::function.
        std::shared_ptr<RuntimeFXChain> chain = makeShellChain (preset);
        return [chain] (juce::AudioBuffer<float>& b) { chain->process (b); };
    };

    // Rows: every stage, then the whole chain; the shell's bare chain is timed beside them.
    const auto numStages = (int) stageSwitches().size();
    std::vector<Timed> shell, juceRows;
    // The loop goes one past the last stage: at s equal to numStages both vectors get the whole
    // chain, the shell's with the untouched preset, master gain included.
    for (int s = 0; s <= numStages; ++s)
    {
        shell.push_back (
            { shellSide (s < numStages ? presetWithOnly (s) : shellPresetFor (ShellFXLoad::perSampleStages)),
              {} });
        juceRows.push_back ({ juceStage (s), {} });
    }
    Timed bare{ shellSide (presetWithOnly (-1)), {} };

    // With a stage's name as the third argument only the shell's chain with that stage runs, for a
    // profiler ("bare" for the bare chain).
    if (argc > 3)
    {
        // Starts at the bare chain and moves only when a name in the table matches, so "bare"
        // works by matching nothing. Nothing is timed or printed, and the loop runs rounds times
        // blocks, 4200 with the defaults.
        auto* only = &bare;
        for (int s = 0; s < numStages; ++s)
            if (juce::String (stageSwitches()[(size_t) s].name) == argv[3])
                only = &shell[(size_t) s];
        for (int b = 0; b < rounds * blocksATurn; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, 0, blockSize);
            only->process (buffer);
        }
        return 0;
    }

    const auto time = [&] (Timed& t)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocksATurn; ++b)
        {
            // Restores the input before each call, because processing happens in place and the
            // next block would otherwise get the last one's output. The copy lies inside the timed
            // span on both sides.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, 0, blockSize);
            t.process (buffer);
        }
        const auto elapsed =
            std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start);
        // Stored per block: a turn of 200 blocks that takes 4000 us adds an entry of 20.
        t.microseconds.push_back (elapsed.count() / blocksATurn);
    };

    // A first round warms every side up and is not kept.
    for (int round = -1; round < rounds; ++round)
    {
        // In C++ -1 % 2 is -1, so the warm-up round starts with JUCE and round 0 with the shell.
        // Of the default 21 kept rounds the shell goes first in 11.
        const bool shellFirst = round % 2 == 0;
        time (bare);
        for (int s = 0; s <= numStages; ++s)
        {
            time (shellFirst ? shell[(size_t) s] : juceRows[(size_t) s]);
            time (shellFirst ? juceRows[(size_t) s] : shell[(size_t) s]);
        }
        if (round < 0)
        {
            // The chains themselves are kept, with their tails and envelopes settled; just the
            // figures go. All the vectors are emptied together, so entry r belongs to the same
            // round in each of them.
            bare.microseconds.clear();
            for (auto& t : shell)
                t.microseconds.clear();
            for (auto& t : juceRows)
                t.microseconds.clear();
        }
    }

    std::printf ("%d rounds of %d blocks a side, stereo, %d samples at %.0f Hz; medians, us a block\n",
                 rounds, blocksATurn, blockSize, sampleRate);
    std::printf ("%-20s %10s %10s %7s   %s\n", "stage", "shell", "JUCE", "ratio", "JUCE's");
    const auto bareMedian = median (bare.microseconds);
    for (int s = 0; s <= numStages; ++s)
    {
        // Each round's stage cost less the same round's bare chain.
        std::vector<double> own;
        for (size_t r = 0; r < shell[(size_t) s].microseconds.size(); ++r)
        {
            const auto withStage = shell[(size_t) s].microseconds[r];
            const bool isStage =
                s < numStages && std::string (stageSwitches()[(size_t) s].name) != "three-band EQ";
            // Subtracting within a round lets a slow spell that hit both timings cancel: 30 us
            // with the stage and 22 us bare give 8 us. The EQ and whole chain rows keep their full
            // time, as their JUCE sides include the EQ and gain as well.
            own.push_back (isStage ? withStage - bare.microseconds[r] : withStage);
        }
        // This is the median of the per-round differences, which need not equal the difference of
        // the two medians. A ratio above 1 means the shell's stage costs more than JUCE's.
        const auto ownMedian = median (own), juceMedian = median (juceRows[(size_t) s].microseconds);
        std::printf ("%-20s %10.1f %10.1f %7.2f   %s\n",
                     s < numStages ? stageSwitches()[(size_t) s].name : "whole chain", ownMedian, juceMedian,
                     juceMedian > 0.0 ? ownMedian / juceMedian : 0.0, juceName (s));
    }
    std::printf ("%-20s %10.1f\n", "bare chain", bareMedian);
    return 0;
}
