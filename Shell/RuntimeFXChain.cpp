/*
 * Runs the effects over a block, frame by frame in a fixed order: filter, chorus, phaser, delay,
 * reverb, convolution stage, three-band EQ, distortion, drive, compressor, output gain and
 * limiter. The creative stage and the advanced EQ then take the whole buffer. process picks up
 * settings from atomics, serial numbers and published designs at the start of a block, and keeps
 * filter memories, lines and envelopes between blocks. prepare has to run first, since it sizes
 * the chorus and delay lines. A frame still non-finite after the limiter is silenced and clears
 * the stages' memories.
 */
#include "RuntimeFXChain.h"

#include "Parameters/Identifiers.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Infinities and not-a-number become silence, and finite samples are held to -1..1, so 1.5 gives
// 1. The finite test is needed because jlimit's comparisons let not-a-number through.
float cleanSample (float x) noexcept { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f; }

// A zero, negative or non-finite rate falls back to 44.1 kHz, because the stages divide by the
// rate.
double designRate (double rate) noexcept { return rate > 0.0 && std::isfinite (rate) ? rate : 44100.0; }

// The compressor's decibel conversions and the shapers' curve, every frame: table look-ups in place
// of log10f, powf and tanhf. Those calls would make the compiler save and restore the chain's
// registers around them, and their latency would hold up every frame. All stay within a few parts
// in 10^6 of the library's.

/** A function at steps of 1 / 2^bits from 0 to 1, and the rise to the next step, to interpolate. */
template <int bits> struct InterpolationTable
{
    static constexpr int size = 1 << bits;
    std::array<float, (size_t) size> base{}, rise{};

    // The last rise is taken towards f (1), so the last entry interpolates without a further
    // element. The differences are formed in double and rounded once, which keeps small rises
    // accurate.
    template <typename Function> explicit InterpolationTable (Function f)
    {
        for (size_t i = 0; i < base.size(); ++i)
        {
            base[i] = (float) f ((double) i / size);
            rise[i] = (float) (f ((double) (i + 1) / size) - f ((double) i / size));
        }
    }
    // Does no range check: the index has to be below size and the fraction in 0..1, which both
    // callers get by splitting bits or whole steps.
    float at (size_t index, float fraction) const noexcept { return base[index] + fraction * rise[index]; }
};

// Entry 512 stands for a mantissa of 1.5 and holds about 3.52 dB. Both tables are filled during
// static initialisation, so the audio thread just reads them; a static object elsewhere that
// processed audio in its constructor could find them still zero.
const InterpolationTable<10> mantissaDecibels ([] (double t) { return 20.0 * std::log10 (1.0 + t); });
const InterpolationTable<8> powerOfHalf ([] (double u) { return std::exp2 (-u); });

/** 20 log10 (v) for a finite v of at least 1e-4: the exponent's share, and the mantissa's from
    a table. */
float levelDecibels (float v) noexcept
{
    // The exponent field less 127 counts octaves, the top ten mantissa bits pick the table entry
    // and the lower 13 interpolate. For 0.5 the exponent is -1 and the mantissa part 0, which
    // gives -6.02 dB. A set sign bit would end up in the exponent, so v has to be positive.
    juce::uint32 bits;
    std::memcpy (&bits, &v, sizeof (bits));
    constexpr auto fractionBits = 23 - 10;
    const auto exponentDecibels =
        (float) ((int) (bits >> 23) - 127) * 6.02059991f; // 20 log10 (2) dB an octave
    const auto index = (bits & 0x007fffffu) >> fractionBits;
    const auto fraction =
        (float) (int) (bits & ((1u << fractionBits) - 1u)) * (1.0f / (float) (1 << fractionBits));
    return exponentDecibels + mantissaDecibels.at (index, fraction);
}

/** 2^(-u / 256) for 0 <= u < 126 x 256: a whole power and a table for the rest. */
float powerOfHalfSteps (float u) noexcept
{
    // For u = 384 the shift gives one whole halving and the low eight bits leave step 128, so the
    // result is 0.7071 x 0.5 = 0.3536, which is 2^-1.5.
    const auto whole = (int) u;
    const auto fraction = u - (float) whole;
    // Writes the float's exponent field directly. At 127 halvings the field would reach zero and
    // no longer encode a power of two, hence the bound on u.
    const auto scaleBits = (juce::uint32) (127 - (whole >> 8)) << 23; // 2^-(the whole power)
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return powerOfHalf.at ((size_t) (whole & 255), fraction) * scale;
}

/** The steps of powerOfHalfSteps that make 10^(-dB / 20), a factor for decibels. */
constexpr float gainStepsPerDecibel = 0.166096405f * 256.0f;

/** tanh (x) as (1 - e) / (1 + e) with e = exp (-2 |x|): the shapers' curve without a call. */
float shaperTanh (float x) noexcept
{
    const auto magnitude = std::abs (x);
    if (! (magnitude < 9.0f)) // 1 to float precision there; not a number stays one
        return std::tanh (x);
    // The factor is 2 log2 (e) x 256, which turns exp (-2 |x|) into table steps. For x = 1, e is
    // 0.1353 and the result 0.8647 / 1.1353 = 0.7616. With |x| below 9 the steps stay under 6650,
    // far inside the range powerOfHalfSteps accepts.
    const auto e = powerOfHalfSteps (magnitude * (2.0f * 1.44269504f * 256.0f));
    return std::copysign ((1.0f - e) / (1.0f + e), x);
}
} // namespace

//==============================================================================
RuntimeFXChain::RuntimeFXChain()
{
    fxState = juce::ValueTree (IDs::PRESET);

    // Everything below is designed at 44.1 kHz until the first prepare designs it again.
    updateFilterCoefficients();
    publishEQ();
    compressorStage.setParameters (compressorThreshold, compressorRatio, compressorAttack, compressorRelease,
                                   compressorMakeup, compressorMix);
    limiter.releaseCoefficient = (float) std::exp (-1.0 / (limiter.sampleRate * 0.08));
    publishDelayTime();

    syncVisualEQ();
}

int RuntimeFXChain::chorusLineLengthFor (double rate) noexcept
{
    // The widest swing is 25 ms; the line covers it at this rate and never less than at
    // 192 kHz, so a preset cannot read past it at any rate a host offers.
    const auto needed = (int) std::ceil (0.025 * juce::jmax (designRate (rate), 192000.0)) + 4;
    // A power of two lets processPair wrap its indices with a mask. At 48 kHz the 192 kHz minimum
    // asks for 4804 samples, which gives 8192; at 384 kHz 9604 samples give 16384.
    return juce::jmax (4096, juce::nextPowerOfTwo (needed));
}

void RuntimeFXChain::prepareChorusLine (ChorusUnit& unit, double rate)
{
    // Both units leave here with the same rate, length, index and phase, which is what
    // runsInStepWith needs before process may use the shared path.
    unit.sampleRate = rate;
    unit.line.resize ((size_t) chorusLineLengthFor (rate), 0.0f);
    unit.writeIndex = 0;
    unit.phase = 0.0;
}

void RuntimeFXChain::prepare (double newSampleRate, int blockSize)
{
    // Resizes lines and rewrites state that process uses without a lock, so the two must not
    // overlap.
    const auto rate = designRate (newSampleRate);
    sampleRate = rate;
    maximumBlockSize = juce::jmax (1, blockSize);

    filterStage.sampleRate = rate;
    resetFilterStages();
    updateFilterCoefficients();

    delayStage.sampleRate = rate;
    delayStage.left.resize ((size_t) DelayStage::lineLength, 0.0f);
    delayStage.right.resize ((size_t) DelayStage::lineLength, 0.0f);
    delayStage.writeIndex = 0;
    // lengthFor converts with the stage's own rate, so that rate has to be stored first: 500 ms is
    // 22050 samples at 44.1 kHz.
    delayStage.delaySamples = delayStage.lengthFor (getEffectiveDelayTimeMs());

    reverbStage.reverb.setSampleRate (rate);
    // One off the current serial is certain to differ from it, so takeUpChanges loads the
    // parameters even when no setter has run since.
    reverbStage.seenParameters = reverbStage.parameterSerial.load() - 1; // apply again
    reverbStage.takeUpChanges();

    for (auto& unit : chorusUnits)
        prepareChorusLine (unit, rate);

    for (auto& unit : phaserUnits)
    {
        unit.sampleRate = rate;
        unit.clear();
    }

    eqStage.sampleRate = rate;
    eqStage.clear();
    publishEQ();

    compressorStage.sampleRate = rate;
    compressorStage.envelope = -100.0f;
    compressorStage.updateTimeConstants();

    convolutionStage.sampleRate = rate;
    convolutionStage.reverb.setSampleRate (rate);
    convolutionStage.reverb.reset();
    convolutionStage.seenParameters = convolutionStage.parameterSerial.load() - 1;
    convolutionStage.takeUpChanges();

    limiter.sampleRate = rate;
    limiter.gain = 1.0f;
    // A time constant of 80 ms: after that time the gain has made up about 63 percent of its way
    // back. At 44.1 kHz the factor is about 0.99972 a frame.
    limiter.releaseCoefficient = (float) std::exp (-1.0 / (rate * 0.08));

    creative.prepare (rate, maximumBlockSize);
    creative.reset();

    advancedEQ.prepare (rate, maximumBlockSize);
    syncVisualEQ();
}

//==============================================================================
void RuntimeFXChain::FilterStage::resetStates() noexcept
{
    for (auto& channel : states)
        for (auto& s : channel)
            s.clear();
}

void RuntimeFXChain::resetFilterStages() noexcept { filterStage.resetStates(); }

void RuntimeFXChain::ChorusUnit::clear() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0;
    // The pair has to be the sine and cosine of phase 0, not two zeros. When process clears the
    // units in the middle of a block, processPair goes on turning this pair without a new
    // startSweep, and zeros would stay zero and freeze the sweep.
    sweepSine = 0.0;
    sweepCosine = 1.0;
}

bool RuntimeFXChain::ChorusUnit::runsInStepWith (const ChorusUnit& other) const noexcept
{
    // The power of two is a condition for the mask in processPair, and the equal length lets one
    // index serve both lines. If the units differ in phase, index or rate, process falls back to
    // processSample for each channel.
    const auto length = line.size();
    return length >= 4 && juce::isPowerOfTwo (length) && other.line.size() == length &&
           phase == other.phase && writeIndex == other.writeIndex && sampleRate == other.sampleRate;
}

RuntimeFXChain::ChorusUnit::Sweep RuntimeFXChain::ChorusUnit::startSweep (float rateHz, float depthFraction,
                                                                          float mixFraction) noexcept
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    Sweep sweep;
    // Works out once a block what the frames share: the phase step, its sine and cosine for
    // turning the sweep, and the swing in milliseconds. process calls this on the left unit alone,
    // as processPair turns that unit's pair.
    sweep.increment = rateHz / sampleRate;
    sweep.stepSine = std::sin (twoPi * sweep.increment);
    sweep.stepCosine = std::cos (twoPi * sweep.increment);
    sweep.samplesPerMs = sampleRate / 1000.0;
    sweep.swingMs = 10.0 * depthFraction;
    sweep.mix = mixFraction;
    // Anchored again at every block, so the turned sine never drifts further than one block's worth.
    sweepSine = std::sin (twoPi * phase);
    sweepCosine = std::cos (twoPi * phase);
    return sweep;
}

void RuntimeFXChain::ChorusUnit::processPair (ChorusUnit& left, ChorusUnit& right, float& l, float& r,
                                              const Sweep& sweep) noexcept
{
    const auto length = (int) left.line.size();
    const auto mask = length - 1; // the line's length is a power of two

    // The delay swings around 15 ms. At full depth it runs from 5 to 25 ms, which is 220.5 to
    // 1102.5 samples at 44.1 kHz.
    const auto delayMs = 15.0 + sweep.swingMs * left.sweepSine;
    const auto delay = juce::jlimit (0.0, (double) length - 2.0, delayMs * sweep.samplesPerMs);
    auto readPosition = (double) left.writeIndex - delay;
    if (readPosition < 0.0)
        readPosition += length;

    auto i0 = (int) readPosition;
    if (i0 >= length)
        i0 -= length;
    // The delay rarely falls on a whole sample, so the two neighbours are blended; jumping between
    // whole samples would roughen the moving delay.
    const auto fraction = (float) (readPosition - (double) i0);
    const auto i1 = (i0 + 1) & mask;
    auto* a = left.line.data();
    auto* b = right.line.data();
    const auto delayedLeft = a[i0] + fraction * (a[i1] - a[i0]);
    const auto delayedRight = b[i0] + fraction * (b[i1] - b[i0]);

    // The old samples have been read by now, so the new input can take its place in the lines.
    const auto w = left.writeIndex;
    a[w] = l;
    b[w] = r;
    left.writeIndex = right.writeIndex = (w + 1) & mask;

    left.phase += sweep.increment;
    if (left.phase >= 1.0 || left.phase < 0.0)
        left.phase -= std::floor (left.phase);
    // The right unit is not advanced by itself. Copying index and phase keeps the pair in step for
    // the check at the next block, and lets processSample take over from the right place if the
    // settings part.
    right.phase = left.phase;

    // sin and cos of the next phase: one turn by the block's step.
    const auto s = left.sweepSine, c = left.sweepCosine;
    // Angle sums: sin (a + b) = sin a cos b + cos a sin b, and the cosine likewise. Both lines use
    // the saved s and c, since a sine updated first would leak into the cosine.
    left.sweepSine = s * sweep.stepCosine + c * sweep.stepSine;
    left.sweepCosine = c * sweep.stepCosine - s * sweep.stepSine;

    l = (1.0f - sweep.mix) * l + sweep.mix * delayedLeft;
    r = (1.0f - sweep.mix) * r + sweep.mix * delayedRight;
}

float RuntimeFXChain::ChorusUnit::processSample (float in, float rateHz, float depthFraction,
                                                 float mixFraction) noexcept
{
    const auto length = (int) line.size();
    // Before prepare has sized the line the sample comes back unchanged.
    if (length < 4)
        return in;

    // The path for channels whose settings or positions differ. It calls the sine each frame and
    // wraps with a remainder, so it does not need a power of two.
    const auto delayMs = 15.0 + 10.0 * depthFraction * std::sin (juce::MathConstants<double>::twoPi * phase);
    const auto delay = juce::jlimit (0.0, (double) length - 2.0, delayMs * sampleRate / 1000.0);
    auto readPosition = (double) writeIndex - delay;
    if (readPosition < 0.0)
        readPosition += length;

    auto i0 = (int) readPosition;
    if (i0 >= length)
        i0 -= length;
    const auto fraction = (float) (readPosition - (double) i0);
    const auto i1 = (i0 + 1) % length;
    const auto delayed = line[(size_t) i0] + fraction * (line[(size_t) i1] - line[(size_t) i0]);

    line[(size_t) writeIndex] = in;
    writeIndex = (writeIndex + 1) % length;

    phase += rateHz / sampleRate;
    phase -= std::floor (phase);

    return (1.0f - mixFraction) * in + mixFraction * delayed;
}

void RuntimeFXChain::PhaserStage::clear() noexcept
{
    for (auto& s : stages)
        s.state = 0.0f;
    lastOutput = 0.0f;
}

float RuntimeFXChain::PhaserStage::sweptFrequency (float centreHz, float depthFraction, float q) noexcept
{
    // The sweep is even in octaves around the centre: 1000 Hz at full depth runs from 500 Hz at q
    // = 0 to 2000 Hz at q = 1, and a depth of 0 stays at the centre. A non-finite result becomes
    // 20 Hz, because the clamp alone would let not-a-number pass.
    const auto f = centreHz * std::pow (2.0f, (q - 0.5f) * 2.0f * depthFraction);
    return std::isfinite (f) ? juce::jlimit (20.0f, 20000.0f, f) : 20.0f;
}

RuntimeFXChain::PhaserStage::Settings RuntimeFXChain::PhaserStage::readSettings() const noexcept
{
    Settings s;
    s.rate = rate.load (std::memory_order_relaxed);
    s.depth = depth.load (std::memory_order_relaxed);
    s.feedback = feedback.load (std::memory_order_relaxed);
    s.centre = centre.load (std::memory_order_relaxed);
    s.mix = mix.load (std::memory_order_relaxed);
    s.increment = juce::MathConstants<double>::twoPi * s.rate / sampleRate;
    return s;
}

float RuntimeFXChain::PhaserStage::nextCoefficient (const Settings& s) noexcept
{
    // The sine is moved to 0..1 for sweptFrequency. The phase advances as a side effect, so
    // calling this twice in a frame would double the sweep's speed.
    const auto q = (float) ((std::sin (phase) + 1.0) * 0.5);
    phase += s.increment;
    if (phase >= juce::MathConstants<double>::twoPi)
        phase -= juce::MathConstants<double>::twoPi * std::floor (phase / juce::MathConstants<double>::twoPi);

    // Below Nyquist whatever the rate, so the all-pass coefficient stays inside (-1, 1).
    const auto frequency = juce::jmin ((double) sweptFrequency (s.centre, s.depth, q), 0.45 * sampleRate);
    // At a quarter of the sample rate the tangent is 1 and the coefficient 0; lower frequencies
    // move it towards 1, higher ones towards -1.
    const auto t = std::tan (pi * frequency / sampleRate);
    return (float) ((1.0 - t) / (1.0 + t));
}

float RuntimeFXChain::PhaserStage::processWith (float in, float a, const Settings& s) noexcept
{
    // The feedback is the last stage's output from the previous frame, so the loop has a frame of
    // delay and can be computed directly.
    auto x = in + s.feedback * lastOutput;
    for (auto& stage : stages)
    {
        stage.a = a;
        // A first-order all-pass with a single stored value: the state is updated from both x and
        // the new y, so y has to be computed first. The dry signal mixed in at the end turns the
        // phase shifts into notches.
        const auto y = stage.state - a * x;
        stage.state = x + a * y;
        x = y;
    }
    lastOutput = x;
    return (1.0f - s.mix) * in + s.mix * x;
}

float RuntimeFXChain::PhaserStage::processSample (float in) noexcept
{
    const auto s = readSettings();
    return processWith (in, nextCoefficient (s), s);
}

void RuntimeFXChain::DelayStage::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
}

int RuntimeFXChain::DelayStage::lengthFor (float ms) const noexcept
{
    // Cuts to whole samples and keeps the result in 1..lineLength - 1, so the read index cannot
    // meet the write index. The negated comparison also sends not-a-number to 1.
    const auto samples = std::trunc ((double) ms * sampleRate / 1000.0);
    if (! (samples > 0.0))
        return 1;
    return (int) juce::jmin (samples, (double) lineLength - 1.0);
}

void RuntimeFXChain::ReverbStage::takeUpChanges() noexcept
{
    // Changes are requested by serial number and carried out here, so the reverb is touched by the
    // thread that runs it. Several requests between two blocks lead to one reset.
    const auto clear = clearSerial.load (std::memory_order_acquire);
    if (clear != seenClear)
    {
        seenClear = clear;
        reverb.reset();
    }

    const auto serial = parameterSerial.load (std::memory_order_acquire);
    if (serial != seenParameters)
    {
        // The serial is noted before the values are read. If it moves during the reading, the next
        // call sees a difference and loads them again.
        seenParameters = serial;
        juce::Reverb::Parameters p;
        p.roomSize = roomSize.load (std::memory_order_relaxed);
        p.damping = damping.load (std::memory_order_relaxed);
        p.wetLevel = mix.load (std::memory_order_relaxed);
        p.dryLevel = 1.0f - p.wetLevel;
        p.width = 1.0f;
        p.freezeMode = 0.0f;
        reverb.setParameters (p);
    }
}

void RuntimeFXChain::ConvolutionStage::takeUpChanges() noexcept
{
    // A restart rewinds the playback position alone; the reverb's tail rings on.
    const auto restart = restartSerial.load (std::memory_order_acquire);
    if (restart != seenRestart)
    {
        seenRestart = restart;
        playbackPosition.store (0, std::memory_order_relaxed);
    }

    const auto serial = parameterSerial.load (std::memory_order_acquire);
    if (serial != seenParameters)
    {
        seenParameters = serial;
        // This stage sounds through a juce::Reverb with damping fixed at 0.5. Room size and mix
        // are its two adjustable values, and dry falls as wet rises: a mix of 0.3 leaves 0.7 dry.
        juce::Reverb::Parameters p;
        p.roomSize = roomSize.load (std::memory_order_relaxed);
        p.damping = 0.5f;
        p.wetLevel = mix.load (std::memory_order_relaxed);
        p.dryLevel = 1.0f - p.wetLevel;
        p.width = 1.0f;
        p.freezeMode = 0.0f;
        reverb.setParameters (p);
    }
}

void RuntimeFXChain::ThreeBandEQ::clear() noexcept
{
    for (auto& channel : states)
        for (auto& s : channel)
            s.clear();
}

//==============================================================================
void RuntimeFXChain::processFilterStage (float& left, float& right, const FilterDesign& design) noexcept
{
    if (! design.enabled)
        return;

    // The sections run in series with the same coefficients, each with its own memory per channel,
    // so more sections give a steeper slope. The clamp keeps a design's count inside the state
    // array.
    const auto sections = juce::jlimit (1, FilterStage::maxSections, design.sections);
    for (int s = 0; s < sections; ++s)
        left = filterStage.states[0][(size_t) s].process (design.coefficients, left);
    for (int s = 0; s < sections; ++s)
        right = filterStage.states[1][(size_t) s].process (design.coefficients, right);
}

void RuntimeFXChain::processThreeBandEQ (float& left, float& right, const EQDesign& design) noexcept
{
    // The bands run in series, and each channel has its own states, since sharing them would mix
    // left into right.
    for (size_t b = 0; b < 3; ++b)
        left = eqStage.states[0][b].process (design.bands[b], left);
    for (size_t b = 0; b < 3; ++b)
        right = eqStage.states[1][b].process (design.bands[b], right);
}

void RuntimeFXChain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    // An empty buffer returns before the published designs are taken, so they wait for the next
    // block.
    if (numSamples <= 0 || numChannels <= 0)
        return;

    // Settings the message thread published since the last block.
    const auto& filterDesign = filterStage.published.take();
    const auto& eqDesign = eqStage.published.take();
    reverbStage.takeUpChanges();
    convolutionStage.takeUpChanges();
    // Worked out anew for each block, so a changed delay time takes effect at a block's start.
    delayStage.delaySamples = delayStage.lengthFor (getEffectiveDelayTimeMs());

    // Each setting is read once and kept for the block. The shared-path decisions below compare
    // these copies, and a value changing between frames would break them.
    const float chorusRateHz[2] = { chorusUnits[0].rate.load (std::memory_order_relaxed),
                                    chorusUnits[1].rate.load (std::memory_order_relaxed) };
    const float chorusDepthFraction[2] = { chorusUnits[0].depth.load (std::memory_order_relaxed),
                                           chorusUnits[1].depth.load (std::memory_order_relaxed) };
    const float chorusMixFraction[2] = { chorusUnits[0].mix.load (std::memory_order_relaxed),
                                         chorusUnits[1].mix.load (std::memory_order_relaxed) };
    // The setters set both chorus copies and both phaser copies alike, so they run in step and
    // one sweep (and one all-pass coefficient) a frame serves both channels.
    const bool chorusShared = chorusMixFraction[0] > 0.0f && chorusMixFraction[0] == chorusMixFraction[1] &&
                              chorusRateHz[0] == chorusRateHz[1] &&
                              chorusDepthFraction[0] == chorusDepthFraction[1] &&
                              chorusUnits[0].runsInStepWith (chorusUnits[1]);
    const bool chorusApart = ! chorusShared && (chorusMixFraction[0] > 0.0f || chorusMixFraction[1] > 0.0f);
    ChorusUnit::Sweep chorusSweep;
    if (chorusShared)
        chorusSweep =
            chorusUnits[0].startSweep (chorusRateHz[0], chorusDepthFraction[0], chorusMixFraction[0]);

    // The phaser shares its sweep on the same terms as the chorus. With unequal settings or phases
    // each channel computes its own coefficient.
    const PhaserStage::Settings phaserSettings[2] = { phaserUnits[0].readSettings(),
                                                      phaserUnits[1].readSettings() };
    const bool phaserOn[2] = { phaserSettings[0].mix > 0.0f, phaserSettings[1].mix > 0.0f };
    const bool phaserShared = phaserOn[0] && phaserSettings[0] == phaserSettings[1] &&
                              phaserUnits[0].phase == phaserUnits[1].phase &&
                              phaserUnits[0].sampleRate == phaserUnits[1].sampleRate;
    const bool phaserApart = ! phaserShared && (phaserOn[0] || phaserOn[1]);

    const auto delayFeedback = delayStage.feedback.load (std::memory_order_relaxed);
    const auto delayMixFraction = delayStage.mix.load (std::memory_order_relaxed);
    // The size checks cover a chain that has not been prepared, whose delay lines are empty.
    const bool delayOn = delayMixFraction > 0.0f && ! delayStage.left.empty() && ! delayStage.right.empty();
    const auto reverbOn = reverbStage.mix.load (std::memory_order_relaxed) > 0.0f;
    const auto convolutionOn = convolutionStage.mix.load (std::memory_order_relaxed) > 0.0f;

    const auto distInput = distortionStage.inputGain.load (std::memory_order_relaxed);
    const auto distOutput = distortionStage.outputGain.load (std::memory_order_relaxed);
    const auto distMix = distortionStage.mix.load (std::memory_order_relaxed);

    const auto driveAmount = driveStage.amount.load (std::memory_order_relaxed);
    const bool driveOn = driveStage.on.load (std::memory_order_relaxed) && driveAmount > 0.0f;
    const auto driveM = juce::jlimit (0.0f, 1.0f, driveAmount / 100.0f);

    const auto compThreshold = compressorStage.threshold.load (std::memory_order_relaxed);
    const auto compRatio = compressorStage.ratio.load (std::memory_order_relaxed);
    const auto compAttack = compressorStage.attackCoefficient.load (std::memory_order_relaxed);
    const auto compRelease = compressorStage.releaseCoefficient.load (std::memory_order_relaxed);
    const auto compMakeup = compressorStage.makeup.load (std::memory_order_relaxed);
    const auto compMix = compressorStage.mix.load (std::memory_order_relaxed);
    const auto compKnee = compressorStage.knee.load (std::memory_order_relaxed);
    // The part of each decibel above the threshold that is taken away: a ratio of 4 gives 0.75, a
    // ratio of 1 gives 0.
    const auto compSlope = 1.0f - 1.0f / compRatio;
    const auto compSlopeSteps = compSlope * gainStepsPerDecibel;
    const auto compWet = compMakeup * compMix;
    // In a register through the block: as a member it would go through memory every frame.
    auto compEnvelope = compressorStage.envelope;

    const auto masterGain = outputGain.load (std::memory_order_relaxed);
    const auto limiterOn = limiter.enabled.load (std::memory_order_relaxed);

    auto* left = buffer.getWritePointer (0);
    // A mono buffer runs with R as a copy of L, so the linked stages work unchanged, and just the
    // left result is written back.
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    bool resetModules = false;
    const auto delayLength = (int) delayStage.left.size();

    for (int i = 0; i < numSamples; ++i)
    {
        auto L = cleanSample (left[i]);
        auto R = right != nullptr ? cleanSample (right[i]) : L;

        processFilterStage (L, R, filterDesign);

        if (chorusShared)
        {
            ChorusUnit::processPair (chorusUnits[0], chorusUnits[1], L, R, chorusSweep);
        }
        else if (chorusApart)
        {
            if (chorusMixFraction[0] > 0.0f)
                L = chorusUnits[0].processSample (L, chorusRateHz[0], chorusDepthFraction[0],
                                                  chorusMixFraction[0]);
            if (chorusMixFraction[1] > 0.0f)
                R = chorusUnits[1].processSample (R, chorusRateHz[1], chorusDepthFraction[1],
                                                  chorusMixFraction[1]);
        }

        if (phaserShared)
        {
            const auto a = phaserUnits[0].nextCoefficient (phaserSettings[0]);
            // The second unit's phase follows by copy, since nextCoefficient advanced the first
            // one alone. Without this the units would fail the equal-phase test at the next block.
            phaserUnits[1].phase = phaserUnits[0].phase;
            L = phaserUnits[0].processWith (L, a, phaserSettings[0]);
            R = phaserUnits[1].processWith (R, a, phaserSettings[0]);
        }
        else if (phaserApart)
        {
            for (size_t ch = 0; ch < 2; ++ch)
            {
                if (! phaserOn[ch])
                    continue;
                auto& unit = phaserUnits[ch];
                auto& x = ch == 0 ? L : R;
                x = unit.processWith (x, unit.nextCoefficient (phaserSettings[ch]), phaserSettings[ch]);
            }
        }

        if (delayOn)
        {
            auto& d = delayStage;
            // The delay is shorter than the line, so one added length brings a negative index back
            // into it. The old samples are read before the new ones are written.
            auto readIndex = d.writeIndex - d.delaySamples;
            if (readIndex < 0)
                readIndex += delayLength;
            const auto dL = d.left[(size_t) readIndex];
            const auto dR = d.right[(size_t) readIndex];
            // Cleaning what goes back into the line keeps high feedback from building up past full
            // scale and keeps a non-finite sample from circulating.
            d.left[(size_t) d.writeIndex] = cleanSample (dL * delayFeedback + L);
            d.right[(size_t) d.writeIndex] = cleanSample (dR * delayFeedback + R);
            L = cleanSample ((1.0f - delayMixFraction) * L + delayMixFraction * dL);
            R = cleanSample ((1.0f - delayMixFraction) * R + delayMixFraction * dR);
            if (++d.writeIndex >= delayLength)
                d.writeIndex = 0;
        }

        if (reverbOn)
        {
            // The reverb feeds its output back into itself, so a non-finite input would stay in
            // its tail.
            L = cleanSample (L);
            R = cleanSample (R);
            reverbStage.reverb.processStereo (&L, &R, 1);
            L = cleanSample (L);
            R = cleanSample (R);
        }

        if (convolutionOn)
            convolutionStage.reverb.processStereo (&L, &R, 1);

        processThreeBandEQ (L, R, eqDesign);

        if (distMix > 0.0f)
        {
            // Input gain drives the curve and output gain scales the shaped part alone; the dry
            // share keeps its level.
            L = shaperTanh (L * distInput) * distOutput * distMix + (1.0f - distMix) * L;
            R = shaperTanh (R * distInput) * distOutput * distMix + (1.0f - distMix) * R;
        }

        if (driveOn)
        {
            // The amount sets both the drive and the blend: 50 gives driveM = 0.5 and k = 6, so
            // half the output is tanh (6 L) and half is dry. At 100 k is 11 and no dry signal is
            // left.
            const auto k = 10.0f * driveM + 1.0f;
            L = shaperTanh (L * k) * driveM + L * (1.0f - driveM);
            R = shaperTanh (R * k) * driveM + R * (1.0f - driveM);
        }

        if (compMix > 0.0f)
        {
            // The louder channel sets one gain for both, which keeps the stereo image still. The
            // small offset makes silence read as about -80 dB instead of minus infinity.
            const auto peak = juce::jmax (std::abs (L), std::abs (R)) + 0.0001f;
            // At least 1e-4, so never below -80 dB but for a non-finite peak.
            const auto level = peak <= std::numeric_limits<float>::max()
                                   ? levelDecibels (peak)
                                   : juce::jmax (-100.0f, 20.0f * std::log10 (peak));
            // The coefficient is the share of the old envelope that is kept, so values near 1
            // react slowly. A rising level takes the attack's, a falling one the release's.
            const auto coefficient = level > compEnvelope ? compAttack : compRelease;
            compEnvelope = (1.0f - coefficient) * level + coefficient * compEnvelope;

            const auto over = compEnvelope - compThreshold;
            float reduction = 0.0f, reductionSteps = 0.0f;
            if (compKnee > 0.0f && std::abs (over) < compKnee * 0.5f)
            {
                // The knee bends in from half its width below the threshold and meets the straight
                // line half its width above. With a knee of 6 and a slope of 0.75, 3 dB over gives
                // 0.75 x 36 / 12 = 2.25, the same as 0.75 x 3.
                reduction =
                    compSlope * (over + compKnee * 0.5f) * (over + compKnee * 0.5f) / (2.0f * compKnee);
                reductionSteps = reduction * gainStepsPerDecibel;
            }
            else if (over > 0.0f)
            {
                // With a threshold of -20, a ratio of 4 and no knee, an envelope of -12 is 8 dB
                // over, so 6 dB come off and the gain is about 0.5.
                reduction = compSlope * over;
                reductionSteps = over * compSlopeSteps; // beside the reduction, not after it
            }

            // No reduction is a gain of 1 exactly, which the power would give too.
            const auto gain = reduction == 0.0f                        ? 1.0f
                              : reduction > 0.0f && reduction < 100.0f ? powerOfHalfSteps (reductionSteps)
                              : -reduction <= -100.0f                  ? 0.0f
                                                                       : std::pow (10.0f, -reduction / 20.0f);
            // compWet holds the makeup gain and the mix, so the makeup lifts the compressed share
            // and leaves the dry one alone.
            L = gain * (compWet * L) + (1.0f - compMix) * L;
            R = gain * (compWet * R) + (1.0f - compMix) * R;
        }

        L *= masterGain;
        R *= masterGain;

        if (limiterOn)
        {
            if (! std::isfinite (L) || ! std::isfinite (R))
            {
                L = R = 0.0f;
                limiter.gain = 1.0f;
            }
            else
            {
                const auto peak = juce::jmax (std::abs (L), std::abs (R));
                // A peak at twice the ceiling asks for a gain of 0.5.
                const auto target = peak > limiterCeiling ? limiterCeiling / peak : 1.0f;
                // A lower target is taken at once, so a peak is caught in its own frame. A higher
                // one is approached by the release factor, which avoids pumping after short peaks.
                if (target >= limiter.gain)
                    limiter.gain = target + (limiter.gain - target) * limiter.releaseCoefficient;
                else
                    limiter.gain = target;
                L = juce::jlimit (-limiterCeiling, limiterCeiling, L * limiter.gain);
                R = juce::jlimit (-limiterCeiling, limiterCeiling, R * limiter.gain);
            }
        }

        if (! std::isfinite (L) || ! std::isfinite (R))
        {
            // The creative stage and the modules have not run yet in this block, so resetting
            // them once after the loop is the same as resetting them here.
            resetAudioState();
            // The local copy has to follow the reset. Otherwise the old envelope, perhaps itself
            // non-finite, would be stored back after the loop and undo it.
            compEnvelope = compressorStage.envelope;
            resetModules = true;
            L = R = 0.0f;
        }
        else
        {
            // Holds the range when the limiter is off.
            L = juce::jlimit (-1.0f, 1.0f, L);
            R = juce::jlimit (-1.0f, 1.0f, R);
        }

        left[i] = L;
        if (right != nullptr)
            right[i] = R;
    }

    // Stores the envelope for the next block; without it the compressor would start each block
    // from an old level.
    compressorStage.envelope = compEnvelope;

    // The position counts samples while the stage is audible, so it stands still at a mix of 0 and
    // rewinds when takeUpChanges sees a restart.
    if (convolutionOn)
        convolutionStage.playbackPosition.fetch_add (numSamples, std::memory_order_relaxed);

    if (resetModules)
    {
        creative.reset();
        advancedEQ.reset();
    }

    // These two work on the whole buffer after the limiter, so their output is not held by its
    // ceiling.
    creative.process (buffer);
    advancedEQ.process (buffer);

    // The last bound on the output, needed because the two stages above come after the clamp in
    // the loop. It covers every channel, including those past the first two, which the frame loop
    // does not touch.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = cleanSample (data[i]);
    }
}

//==============================================================================
void RuntimeFXChain::resetAudioState() noexcept
{
    // Clears signal memory and leaves the settings alone. process calls this in the middle of a
    // block, so nothing here may allocate or resize; the creative stage and the advanced EQ are
    // left to the callers.
    resetFilterStages();
    delayStage.clear();
    for (auto& unit : chorusUnits)
        unit.clear();
    reverbStage.reverb.reset();
    convolutionStage.reverb.reset();
    for (auto& unit : phaserUnits)
        unit.clear();
    eqStage.clear();
    // The floor of the level detector, so a reset does not start with a gain dip.
    compressorStage.envelope = -100.0f;
    limiter.gain = 1.0f;
}

void RuntimeFXChain::reset() noexcept
{
    // Adds the two modules that resetAudioState leaves out, so the whole chain starts from
    // silence.
    resetAudioState();
    creative.reset();
    advancedEQ.reset();
}
