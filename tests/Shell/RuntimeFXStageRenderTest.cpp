// The chorus, phaser, distortion, drive and compressor stages against the code they had before
// they were made cheaper: renders of each through the chain agree with the old code's, bit for bit where the
// arithmetic is the same and within -90 dB of the peak where it changed.
#include "RuntimeFXChain.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
//==============================================================================
// The stages as they were, sample by sample.
namespace before
{
// These use double like the rest of the phase maths, so that phases and filter coefficients round
// as the old code's did. Some cases compare bit for bit, and a float constant here could change
// the last bits.
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// A delay line read at a sine-swept distance behind the write index and mixed with the input. One
// instance serves one channel. The caller sizes and zeroes the line before the first sample,
// because the wrap takes a remainder by its length and an empty line would divide by zero.
struct Chorus
{
    double sampleRate = 44100.0;
    std::vector<float> line;
    int writeIndex = 0;
    // Counted in cycles, 0 up to 1, and multiplied by two pi only inside the sine. The phaser
    // keeps its phase in radians.
    double phase = 0.0;

    float process (float in, float rateHz, float depthFraction, float mixFraction)
    {
        const auto length = (int) line.size();
        // The delay swings around 15 ms by up to 10 ms. With a depth of 0.8 it runs from 7 to 23
        // ms, which at 48 kHz is 336 to 1104 samples.
        const auto delayMs = 15.0 + 10.0 * depthFraction * std::sin (twoPi * phase);
        // The limit of length - 2 keeps both samples used for the interpolation inside the stored
        // history, however short the line is for the sample rate.
        const auto delay = juce::jlimit (0.0, (double) length - 2.0, delayMs * sampleRate / 1000.0);
        auto readPosition = (double) writeIndex - delay;
        if (readPosition < 0.0)
            readPosition += length;

        auto i0 = (int) readPosition;
        if (i0 >= length)
            i0 -= length;
        // Linear interpolation between neighbours: a read position of 10.25 gives three quarters
        // of sample 10 and one quarter of sample 11. The remainder on the next index lets the last
        // sample interpolate towards the first.
        const auto fraction = (float) (readPosition - (double) i0);
        const auto i1 = (i0 + 1) % length;
        const auto delayed = line[(size_t) i0] + fraction * (line[(size_t) i1] - line[(size_t) i0]);

        // The input is stored after the read. With the depth at most 1 the delay stays at 5 ms or
        // more, so the slot about to be overwritten isn't needed by this sample.
        line[(size_t) writeIndex] = in;
        writeIndex = (writeIndex + 1) % length;

        // Taking off the floor brings the phase back under one cycle even if a step is longer than
        // a whole cycle, which a single subtraction of 1 would not.
        phase += rateHz / sampleRate;
        phase -= std::floor (phase);

        return (1.0f - mixFraction) * in + mixFraction * delayed;
    }
};

// Four first-order all-pass sections in series with a common swept coefficient. The last section's
// output is fed back to the input one sample later. One instance holds the state of one channel.
struct Phaser
{
    double sampleRate = 44100.0;
    float states[4] = {};
    float lastOutput = 0.0f;
    double phase = 0.0;

    float process (float in, float r, float d, float fb, float c, float m)
    {
        // The sine is mapped to 0 .. 1 and read before the phase moves on. The first sample
        // therefore has q at 0.5 and sits exactly on the centre frequency.
        const auto q = (float) ((std::sin (phase) + 1.0) * 0.5);
        phase += twoPi * r / sampleRate;
        if (phase >= twoPi)
            phase -= twoPi * std::floor (phase / twoPi);

        // The sweep is even in octaves rather than in Hz: d is how many octaves it reaches either
        // side of c. With c at 800 and d at 0.7 it runs from about 492 to 1300 Hz.
        auto swept = c * std::pow (2.0f, (q - 0.5f) * 2.0f * d);
        // A sweep that is infinite or not a number falls back to 20 Hz, so it can't get into the
        // filter states, where it would stay.
        swept = std::isfinite (swept) ? juce::jlimit (20.0f, 20000.0f, swept) : 20.0f;
        // The tangent below has its pole at half the sample rate. Capping at 0.45 of the rate
        // stays clear of it: at 44.1 kHz a sweep to 20000 Hz is held at 19845 Hz.
        const auto frequency = juce::jmin ((double) swept, 0.45 * sampleRate);
        const auto t = std::tan (pi * frequency / sampleRate);
        // The coefficient is 0 at a quarter of the sample rate, where the tangent is 1, positive
        // below that and negative above it. It is worked out in double and rounded to float once.
        const auto a = (float) ((1.0 - t) / (1.0 + t));

        auto x = in + fb * lastOutput;
        for (auto& state : states)
        {
            // The new state needs this section's output as well as its input, so y comes first,
            // and x may only be replaced by y once the state is stored. The order of the
            // operations also decides the rounding that the bit-for-bit cases compare.
            const auto y = state - a * x;
            state = x + a * y;
            x = y;
        }
        // The feedback takes the all-pass output before the dry signal is mixed in, so the mix
        // setting doesn't alter the feedback loop.
        lastOutput = x;
        return (1.0f - m) * in + m * x;
    }
};

// One envelope, driven by the louder channel, sets one gain for both, so the stereo image doesn't
// shift when only one side is loud. It follows the level in dB, not in amplitude.
struct Compressor
{
    float envelope = -100.0f;

    void process (float& L, float& R, const RuntimeFXChain::CompressorStage& stage)
    {
        // The settings are loaded again for each sample from the stage of the chain under test, so
        // a change made half-way through a render reaches the old code too.
        const auto threshold = stage.threshold.load(), attack = stage.attackCoefficient.load(),
                   release = stage.releaseCoefficient.load(), makeup = stage.makeup.load(),
                   mix = stage.mix.load(), knee = stage.knee.load();
        // The share of each dB above the threshold that is taken away: 0.75 for a ratio of 4, and
        // 0 for a ratio of 1, which leaves only the makeup gain.
        const auto slope = 1.0f - 1.0f / stage.ratio.load();

        // The small offset keeps the logarithm finite in silence, which reads as -80 dB.
        const auto level =
            juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (std::abs (L), std::abs (R)) + 0.0001f));
        // The coefficient is the weight of the old envelope, so a larger one reacts more slowly.
        // Attack applies while the level is above the envelope, release when it is level or below.
        const auto coefficient = level > envelope ? attack : release;
        envelope = (1.0f - coefficient) * level + coefficient * envelope;

        const auto over = envelope - threshold;
        float reduction = 0.0f;
        // Inside the knee the reduction grows quadratically and meets the straight line at its
        // upper edge. With a knee of 10 and a slope of 0.75, a level right at the threshold is
        // reduced by 0.94 dB, and one 5 dB over by 3.75 dB from either formula. Testing the knee
        // for more than 0 first avoids a division by zero.
        if (knee > 0.0f && std::abs (over) < knee * 0.5f)
            reduction = slope * (over + knee * 0.5f) * (over + knee * 0.5f) / (2.0f * knee);
        else if (over > 0.0f)
            reduction = slope * over;

        // A reduction of 100 dB or more becomes true silence rather than a tiny gain. With a
        // threshold of -200 dB and a ratio of 4, an envelope of -6 dB is 194 dB over and calls for
        // 145.5 dB, so the gain is 0.
        const auto gain = -reduction <= -100.0f ? 0.0f : std::pow (10.0f, -reduction / 20.0f);
        // Makeup is applied to the compressed part alone; the dry part of the mix keeps its level.
        L = gain * makeup * L * mix + (1.0f - mix) * L;
        R = gain * makeup * R * mix + (1.0f - mix) * R;
    }
};
// The output gain scales only the shaped part, so a mix below 1 blends in the input at its own
// level. There is no state, and one function serves both channels.
float distortion (float x, const RuntimeFXChain::DistortionStage& stage)
{
    const auto mix = stage.mix.load();
    return std::tanh (x * stage.inputGain.load()) * stage.outputGain.load() * mix + (1.0f - mix) * x;
}

// One amount sets both the gain into the curve and the blend. At 40, m is 0.4 and the result is
// 0.4 tanh (5x) + 0.6x. When switched off, or at 0 or less, the sample is returned untouched.
float drive (float x, const RuntimeFXChain::DriveStage& stage)
{
    const auto amount = stage.amount.load();
    if (! stage.on.load() || amount <= 0.0f)
        return x;
    const auto m = juce::jlimit (0.0f, 1.0f, amount / 100.0f);
    return std::tanh (x * (10.0f * m + 1.0f)) * m + x * (1.0f - m);
}
} // namespace before

//==============================================================================
enum class Stage
{
    chorus,
    phaser,
    distortion,
    drive,
    compressor
};

enum class Input
{
    benchmarkNoise, // the FX chain benchmark's block of noise, over and over
    fixtureTone     // the export fixture's 440 Hz sample, as a sine
};

struct RenderCase
{
    const char* name;
    Stage stage;
    // Written to the preset in order, so a property listed twice takes its later value.
    std::vector<std::pair<const char*, juce::var>> settings;
    Input input;
    double sampleRate;
    int channels = 2;
    bool sameArithmetic = false; // bit for bit, else within -90 dB of the peak
    // Called once on each of the three chains in the render. It must not touch a property that
    // offSettings uses, or the stage would come back on in the chains that are meant to run
    // without it.
    std::function<void (RuntimeFXChain&)> halfWay = {};
    float inputLevel = 1.0f; // low enough that the stage's output stays inside -1 .. 1
};

// Two channels are returned whatever the case asks for, and a one-channel render reads just the
// first. The noise differs between the channels and the tone is the same in both.
std::vector<std::vector<float>> inputFor (Input input, double sampleRate, int length)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) length));
    if (input == Input::benchmarkNoise)
    {
        constexpr int block = 512;
        // The fixed seed gives the same noise in each run, between -0.25 and 0.25. Its period of
        // 512 samples has nothing to do with the block sizes of the render.
        juce::Random random (42);
        std::vector<float> noise (2 * block);
        for (auto& x : noise)
            x = 0.25f * (2.0f * random.nextFloat() - 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                channels[(size_t) ch][(size_t) i] = noise[(size_t) (ch * block + i % block)];
    }
    else
    {
        for (int i = 0; i < length; ++i)
            channels[0][(size_t) i] = channels[1][(size_t) i] =
                0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate);
    }
    return channels;
}

using Settings = std::vector<std::pair<const char*, juce::var>>;

/** The properties that switch a stage off. */
Settings offSettings (Stage stage)
{
    switch (stage)
    {
        case Stage::chorus:
            return { { "chorusMix", 0.0 } };
        case Stage::phaser:
            return { { "phaserMix", 0.0 } };
        case Stage::distortion:
            // The distortion is switched off through its gains, where other stages use their mix.
            // The filter gain belongs here too, because the benchmark case sets it to 50.
            return { { "distInputGain", 0.0 }, { "distOutputGain", 0.0 }, { "distFilterGain", 0.0 } };
        case Stage::drive:
            return { { "driveOnOff", false } };
        case Stage::compressor:
            return { { "compressorMix", 0.0 } };
    }
    // A new stage needs a case above. With this empty list its own settings would stay in force,
    // and the render would run the stage twice, once in the chain and once as the old code.
    return {};
}

// The off list is written after the settings and so overrides them: a chorusMix of 40 followed by
// 0 ends as 0.
juce::ValueTree presetWith (const Settings& settings, const Settings& off = {})
{
    juce::ValueTree preset (IDs::PRESET);
    for (const auto& list : { settings, off })
        for (const auto& [name, value] : list)
            preset.setProperty (juce::Identifier (name), value, nullptr);
    return preset;
}

// Each list is indexed by channel, then by sample, and all three cover the same input, so they can
// be compared index by index.
struct Renders
{
    std::vector<std::vector<float>> actual, expected;
    std::vector<std::vector<float>> dry; // the chain around the stage alone
};

/** The case through the chain, and through the old stage with the chain around it switched to
    the same settings less that stage. Blocks of changing sizes, so a block's start falls anywhere. */
Renders render (const RenderCase& c)
{
    // One and a half seconds: 72000 samples at 48 kHz, with the half-way change due at the first
    // block that starts at or after sample 36000.
    const auto length = (int) (1.5 * c.sampleRate);
    const auto input = inputFor (c.input, c.sampleRate, length);

    auto chain = std::make_unique<RuntimeFXChain>();
    chain->prepare (c.sampleRate, 512);
    chain->applyPresetSettings (presetWith (c.settings));
    auto around = std::make_unique<RuntimeFXChain>();
    around->prepare (c.sampleRate, 512);
    around->applyPresetSettings (presetWith (c.settings, offSettings (c.stage)));
    // This has the same settings as the chain above but needs its own filter states. For the
    // chorus and phaser the other one is fed the old stage's output, while this one hears the
    // plain input.
    auto withoutStage = std::make_unique<RuntimeFXChain>();
    withoutStage->prepare (c.sampleRate, 512);
    withoutStage->applyPresetSettings (presetWith (c.settings, offSettings (c.stage)));

    // These live outside the block loop because their delay lines, phases and envelope must carry
    // over from one block to the next.
    before::Chorus chorus[2];
    before::Phaser phaser[2];
    before::Compressor compressor;
    for (int ch = 0; ch < 2; ++ch)
    {
        chorus[ch].sampleRate = phaser[ch].sampleRate = c.sampleRate;
        // The old line takes the length of the chain's own, since both the wrap and the delay
        // limit depend on it, and it starts silent.
        chorus[ch].line.assign (chain->chorusUnits[(size_t) ch].line.size(), 0.0f);
    }

    Renders renders;
    renders.actual.assign ((size_t) c.channels, {});
    renders.expected.assign ((size_t) c.channels, {});
    renders.dry.assign ((size_t) c.channels, {});
    // The largest size matches the 512 the chains were prepared for. A block of one sample and the
    // odd size of 37 catch code that relies on a block's length or alignment.
    const int blockSizes[] = { 512, 37, 1, 300, 128 };
    bool changed = false;
    for (int start = 0, b = 0; start < length; ++b)
    {
        const auto n = juce::jmin (blockSizes[b % 5], length - start);
        // The change falls between blocks and reaches all three chains before any of them renders
        // the next one, so they stay in step.
        if (! changed && c.halfWay && start >= length / 2)
        {
            c.halfWay (*chain);
            c.halfWay (*around);
            c.halfWay (*withoutStage);
            changed = true;
        }

        juce::AudioBuffer<float> actual (c.channels, n), expected (c.channels, n);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                actual.setSample (ch, i, c.inputLevel * input[(size_t) ch][(size_t) (start + i)]);
        expected.makeCopyOf (actual);

        // The chorus and phaser come before every stage that is on here, the distortion, drive
        // and compressor after them (the three-band EQ always runs): the old stage runs where the
        // chain runs it.
        const auto oldStage = [&] (juce::AudioBuffer<float>& buffer)
        {
            // The parameters come from the chain under test, so the old and new code share the
            // conversion from preset values to coefficients, and only the arithmetic of the stage
            // is compared.
            for (int i = 0; i < n; ++i)
            {
                auto L = buffer.getSample (0, i);
                // With one channel the right side is a copy of the left. The compressor then
                // detects the same level as from the left alone, and the right result is dropped.
                auto R = c.channels > 1 ? buffer.getSample (1, i) : L;
                if (c.stage == Stage::chorus)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto& unit = chain->chorusUnits[(size_t) ch];
                        auto& x = ch == 0 ? L : R;
                        x = chorus[ch].process (x, unit.rate.load(), unit.depth.load(), unit.mix.load());
                    }
                }
                else if (c.stage == Stage::phaser)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto& unit = chain->phaserUnits[(size_t) ch];
                        auto& x = ch == 0 ? L : R;
                        x = phaser[ch].process (x, unit.rate.load(), unit.depth.load(), unit.feedback.load(),
                                                unit.centre.load(), unit.mix.load());
                    }
                }
                else
                {
                    if (c.stage == Stage::distortion)
                    {
                        L = before::distortion (L, chain->distortionStage);
                        R = before::distortion (R, chain->distortionStage);
                    }
                    else if (c.stage == Stage::drive)
                    {
                        L = before::drive (L, chain->driveStage);
                        R = before::drive (R, chain->driveStage);
                    }
                    else
                    {
                        compressor.process (L, R, chain->compressorStage);
                    }
                    // These stages run after the surrounding chain, so what is clamped here is the
                    // finished expected render: a sample of 1.2 is expected as 1.
                    L = juce::jlimit (-1.0f, 1.0f, L);
                    R = juce::jlimit (-1.0f, 1.0f, R);
                }
                // The stage's output must reach the chain around it unclamped for the renders to
                // be comparable.
                EXPECT_LE (juce::jmax (std::abs (L), std::abs (R)), 1.0f) << c.name;
                buffer.setSample (0, i, L);
                if (c.channels > 1)
                    buffer.setSample (1, i, R);
            }
        };
        juce::AudioBuffer<float> dry;
        // The copy must be taken before the chain under test runs, because processing overwrites
        // the buffer in place.
        dry.makeCopyOf (actual);
        withoutStage->process (dry);
        if (c.stage != Stage::chorus && c.stage != Stage::phaser)
        {
            around->process (expected);
            oldStage (expected);
        }
        else
        {
            oldStage (expected);
            around->process (expected);
        }
        chain->process (actual);

        // Appending block after block gives one continuous signal per channel, so the comparison
        // needn't know where the blocks fell.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                renders.actual[(size_t) ch].push_back (actual.getSample (ch, i));
                renders.expected[(size_t) ch].push_back (expected.getSample (ch, i));
                renders.dry[(size_t) ch].push_back (dry.getSample (ch, i));
            }
        start += n;
    }
    return renders;
}

// The FX chain benchmark's settings of each stage, and the export fixture's parity presets for
// them (its "chorus", "phaser", "distortion", "drive" and "compressor" rows); then the edges of
// each stage's ranges.
const std::vector<RenderCase>& renderCases()
{
    using P = Settings;
    const P benchChorus{ { "chorusRate", 0.5 }, { "chorusDepth", 80.0 }, { "chorusMix", 40.0 } };
    const P fixtureChorus{ { "chorusMix", 50.0 }, { "chorusRate", 1.5 }, { "chorusDepth", 60.0 } };
    const P benchPhaser{ { "phaserMix", 50.0 },
                         { "phaserRate", 0.5 },
                         { "phaserDepth", 60.0 },
                         { "phaserFeedback", 30.0 },
                         { "phaserCenterFreq", 1200.0 } };
    const P fixturePhaser{ { "phaserMix", 50.0 },
                           { "phaserRate", 1.0 },
                           { "phaserDepth", 70.0 },
                           { "phaserFeedback", 30.0 },
                           { "phaserCenterFreq", 800.0 } };
    const P benchCompressor{ { "compressorThreshold", -18.0 },
                             { "compressorRatio", 4.0 },
                             { "compressorMix", 100.0 } };
    const P fixtureCompressor{ { "compressorThreshold", -30.0 }, { "compressorRatio", 4.0 },
                               { "compressorAttack", 5.0 },      { "compressorRelease", 80.0 },
                               { "compressorMakeup", 3.0 },      { "compressorMix", 100.0 } };
    // Adds overrides to a copy of a preset. They go at the end, so they win when the preset is
    // built: a chorusDepth of 60 followed by 100 renders at 100.
    const auto with = [] (P p, const P& more)
    {
        p.insert (p.end(), more.begin(), more.end());
        return p;
    };

    // Built on the first call and returned by reference, so the test can loop over the cases
    // without copying them.
    static const std::vector<RenderCase> cases{
        { "chorus, benchmark", Stage::chorus, benchChorus, Input::benchmarkNoise, 48000.0 },
        { "chorus, fixture preset", Stage::chorus, fixtureChorus, Input::fixtureTone, 44100.0 },
        { "chorus, widest and fastest sweep at 96 kHz", Stage::chorus,
          with (fixtureChorus, { { "chorusDepth", 100.0 }, { "chorusRate", 10.0 } }), Input::benchmarkNoise,
          96000.0 },
        { "chorus, one channel", Stage::chorus, benchChorus, Input::benchmarkNoise, 48000.0, 1 },
        { "chorus, rate and depth changed half-way", Stage::chorus, benchChorus, Input::benchmarkNoise,
          48000.0, 2, false,
          [] (RuntimeFXChain& chain)
          {
              // Rate and depth are changed but not the mix, so the chorus stays off in the two
              // chains that run without it.
              chain.setChorusRate (3.0f);
              chain.setChorusDepth (20.0f);
          } },

        { "phaser, benchmark", Stage::phaser, benchPhaser, Input::benchmarkNoise, 48000.0, 2, true },
        { "phaser, fixture preset", Stage::phaser, fixturePhaser, Input::fixtureTone, 44100.0, 2, true },
        { "phaser, fastest sweep to the top, most feedback",
          Stage::phaser,
          with (benchPhaser, { { "phaserRate", 10.0 },
                               { "phaserDepth", 100.0 },
                               { "phaserCenterFreq", 20000.0 },
                               { "phaserFeedback", 98.0 } }),
          Input::fixtureTone,
          44100.0,
          2,
          true,
          {},
          0.2f },
        { "phaser, one channel", Stage::phaser, benchPhaser, Input::benchmarkNoise, 48000.0, 1, true },
        { "phaser, rate and centre changed half-way", Stage::phaser, fixturePhaser, Input::fixtureTone,
          44100.0, 2, true,
          [] (RuntimeFXChain& chain)
          {
              chain.setPhaserRate (4.0f);
              chain.setPhaserCenterFrequency (3000.0f);
          } },

        { "distortion, benchmark",
          Stage::distortion,
          { { "distInputGain", 6.0 }, { "distOutputGain", -6.0 }, { "distFilterGain", 50.0 } },
          Input::benchmarkNoise,
          48000.0 },
        { "distortion, fixture preset",
          Stage::distortion,
          { { "distInputGain", 12.0 }, { "distOutputGain", -6.0 } },
          Input::fixtureTone,
          44100.0 },
        { "distortion, driven far into the flat of the curve",
          Stage::distortion,
          { { "distInputGain", 40.0 }, { "distOutputGain", -12.0 } },
          Input::fixtureTone,
          44100.0 },
        { "drive, benchmark",
          Stage::drive,
          { { "driveOnOff", true }, { "drive", 40.0 } },
          Input::benchmarkNoise,
          48000.0 },
        { "drive, fixture preset",
          Stage::drive,
          { { "driveOnOff", true }, { "drive", 12.0 } },
          Input::fixtureTone,
          44100.0 },
        { "drive, a little",
          Stage::drive,
          { { "driveOnOff", true }, { "drive", 2.0 } },
          Input::benchmarkNoise,
          48000.0,
          1 },

        { "compressor, benchmark", Stage::compressor, benchCompressor, Input::benchmarkNoise, 48000.0 },
        { "compressor, fixture preset", Stage::compressor, fixtureCompressor, Input::fixtureTone, 44100.0 },
        { "compressor, soft knee, half mix", Stage::compressor,
          with (fixtureCompressor, { { "compressorKnee", 10.0 }, { "compressorMix", 50.0 } }),
          Input::benchmarkNoise, 48000.0 },
        { "compressor, ratio 1 reduces nothing", Stage::compressor,
          with (benchCompressor, { { "compressorRatio", 1.0 }, { "compressorMakeup", 3.0 } }),
          Input::benchmarkNoise, 48000.0, 2, true },
        { "compressor, threshold so low the gain is 0", Stage::compressor,
          with (benchCompressor, { { "compressorThreshold", -200.0 }, { "compressorMix", 50.0 } }),
          Input::fixtureTone, 44100.0, 2, true },
        { "compressor, threshold changed half-way", Stage::compressor, fixtureCompressor, Input::fixtureTone,
          44100.0, 1, false, [] (RuntimeFXChain& chain) { chain.setCompressorThreshold (-6.0f); } },
    };
    return cases;
}
} // namespace

// Each case is reduced to three maxima over all channels and samples: the expected peak, the
// largest difference between new and old, and the largest change the stage makes to the sound. The
// checks don't stop the test, so one run reports each failing case by name.
TEST (RuntimeFXStageRender, SoundsAsTheStageDidBefore)
{
    for (const auto& c : renderCases())
    {
        const auto renders = render (c);
        float peak = 0.0f, difference = 0.0f, stageEffect = 0.0f;
        for (size_t ch = 0; ch < renders.expected.size(); ++ch)
            for (size_t i = 0; i < renders.expected[ch].size(); ++i)
            {
                const auto expected = renders.expected[ch][i];
                peak = juce::jmax (peak, std::abs (expected));
                difference = juce::jmax (difference, std::abs (renders.actual[ch][i] - expected));
                stageEffect = juce::jmax (stageEffect, std::abs (expected - renders.dry[ch][i]));
            }
        // The floor keeps the logarithm finite when the renders are identical, which then reads
        // -600 dB. The -90 dB limit below allows a difference of about 0.00003 of the peak.
        const auto differenceDb = 20.0 * std::log10 (juce::jmax (1.0e-30, (double) difference / peak));
        if (c.sameArithmetic)
            EXPECT_EQ (difference, 0.0f) << c.name << ": " << differenceDb << " dB of the peak";
        else
            EXPECT_LT (differenceDb, -90.0) << c.name;
        // A render that is silent, or that the stage leaves alone, would prove nothing.
        EXPECT_GT (peak, 0.1f) << c.name;
        // The effect is measured against the chain without the stage, so a case whose settings
        // leave the stage idle fails here instead of passing with two equal renders.
        EXPECT_GT (stageEffect, 0.01f) << c.name;
    }
}
