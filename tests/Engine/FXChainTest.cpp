/*
 * Checks the effects chain, its updater and the filter and convolution stages against exact gains,
 * clamped settings and bypass rules. Most chain tests go through ChainRig, which pairs a chain
 * with its updater: an update writes a PresetFXParameters into the stages and switches them on or
 * off, then the chain processes the block in place. The updater remembers what it wrote last, so
 * tests that need a settled cutoff first run its glide to the end. A replaced global operator new
 * counts allocations per thread, which lets two tests require that rendering makes none.
 */
#include "Engine/FXChain.h"
#include "Engine/ConvolutionStage.h"
#include "Engine/FXChainUpdater.h"
#include "Engine/FilterStage.h"
#include "RenderHelpers.h"
#include "SampleVoiceFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <thread>
#include <vector>

//==============================================================================
// Allocation counting for the audio-thread tests: a replaced global operator new counts
// the allocations made on a thread while that thread has armed the counter. Sanitizer
// builds keep their own allocator, and skip those tests.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAVRINO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KAVRINO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KAVRINO_COUNT_ALLOCATIONS
// Reached when no branch above has defined the macro, as with Clang when neither sanitizer is on.
#define KAVRINO_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Both are per thread, so what a background thread allocates meanwhile does not disturb the count.
thread_local bool countingAllocations = false;
thread_local int numAllocations = 0;
// Storing a pointer in a volatile object is a visible effect, so the compiler may not drop the
// allocation whose address is put here.
void* volatile allocationSink = nullptr;

/** Counts the allocations the current thread makes during its lifetime. */
struct AllocationCounter
{
    // Counters must not overlap on one thread: they share one count, a new one sets it back to
    // zero, and the first to be destroyed disarms it for both.
    AllocationCounter()
    {
        numAllocations = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    int count() const { return numAllocations; }
};
} // namespace

#if KAVRINO_COUNT_ALLOCATIONS
namespace
{
// Out of line, so the compiler does not pair the inlined operators' malloc and free.
[[gnu::noinline]] void* allocateBlock (std::size_t size) { return std::malloc (size == 0 ? 1 : size); }

// std::free accepts null, so the delete operators need no check of their own.
[[gnu::noinline]] void releaseBlock (void* p) noexcept { std::free (p); }
} // namespace

// Counts only while the thread is armed. A size of zero is requested as one byte, because malloc
// (0) may return null, which would end in bad_alloc here.
void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++numAllocations;

    if (auto* p = allocateBlock (size))
        return p;

    throw std::bad_alloc();
}

// Forwards to the single form, so an array counts as one allocation.
void* operator new[] (std::size_t size) { return operator new (size); }

void operator delete (void* p) noexcept { releaseBlock (p); }

void operator delete[] (void* p) noexcept { releaseBlock (p); }

// The sized forms ignore the size, since free finds the block by its address alone.
void operator delete (void* p, std::size_t) noexcept { releaseBlock (p); }

void operator delete[] (void* p, std::size_t) noexcept { releaseBlock (p); }
#endif

namespace
{
// Also the maximum block size given to prepare, so the rig never passes a longer block to the
// chain.
constexpr int blockSize = 512;

juce::dsp::ProcessSpec stereoSpec (double sampleRate) { return { sampleRate, (juce::uint32) blockSize, 2 }; }

// Uniform noise from -gain to gain. The same seed gives the same samples, and the two channels
// differ because one generator fills them one after the other.
juce::AudioBuffer<float> noise (int numSamples, float gain = 0.5f, juce::int64 seed = 77)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, gain * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

// Sum of squares over start up to, but not including, end, added up in double so that long tails
// keep their small terms.
double energy (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;

    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return sum;
}

/** A chain with its updater, prepared like the effects processor prepares it. */
struct ChainRig
{
    // Leaves a full update pending, so the first update writes the settings even where they equal
    // what the updater remembers.
    explicit ChainRig (double rate = 48000.0)
        : sampleRate (rate)
    {
        updater.prepare (chain, stereoSpec (sampleRate));
        updater.raiseFullUpdate();
    }

    /** One block the way the effects processor runs it: update, skip the glide, process. */
    void block (juce::AudioBuffer<float>& buffer, int start, int length, const PresetFXParameters& p)
    {
        updater.update (chain, sampleRate, p);
        // The update has already taken one step of the cutoff glide. Skipping length - 1 more
        // moves it by exactly the block's length: 1 + 511 for a block of 512.
        updater.skipCutoffSteps (length - 1);
        juce::dsp::AudioBlock<float> whole (buffer);
        auto sub = whole.getSubBlock ((size_t) start, (size_t) length);
        chain.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }

    /** Runs a whole buffer in blocks of blockSize. */
    void render (juce::AudioBuffer<float>& buffer, const PresetFXParameters& p)
    {
        // Flushes denormals only until this method returns, so callers inspect the samples in the
        // normal floating-point mode.
        const juce::ScopedNoDenormals noDenormals;

        // The last block is shorter when the buffer is no multiple of 512: 11025 samples give 21
        // full blocks and one of 273.
        for (int pos = 0; pos < buffer.getNumSamples(); pos += blockSize)
            block (buffer, pos, juce::jmin (blockSize, buffer.getNumSamples() - pos), p);
    }

    /** One update only. */
    void update (const PresetFXParameters& p) { updater.update (chain, sampleRate, p); }

    double sampleRate;
    FXChain chain;
    FXChainUpdater updater;
};

/** Every stage switched on, at the low or the high end of (and beyond) its settings. */
PresetFXParameters everythingOn (bool high)
{
    PresetFXParameters p;
    // Picks one of the two ends. Most pairs lie outside the allowed range on purpose, so that the
    // clamping is exercised too.
    const auto pick = [high] (float low, float highValue) { return high ? highValue : low; };

    p.drive.driveOn = true;
    p.drive.driveDb = pick (-30.0f, 100.0f);
    // Both types are valid ones, and slope 3 runs all four sections. The extreme here is the
    // cutoff.
    p.filter.filterType = high ? 1 : 2;
    p.filter.filterCutoff = pick (0.0f, 1.0e6f);
    p.filter.filterSlope = 3;
    // The low mixes are 0.001 rather than 0 or less, because such a mix would bypass the stage and
    // leave its other extremes untested.
    p.chorus = { pick (0.001f, 5.0f), pick (-10.0f, 100.0f), pick (-1.0f, 5.0f) };
    p.phaser = { pick (0.001f, 5.0f), pick (-10.0f, 100.0f), pick (-1.0f, 5.0f), pick (-5.0f, 5.0f),
                 pick (0.0f, 1.0e6f) };
    p.delay.mix = pick (0.001f, 5.0f);
    p.delay.timeMs = pick (-100.0f, 1.0e6f);
    p.delay.feedbackPercent = pick (-100.0f, 1000.0f);
    p.reverb = { pick (0.001f, 5.0f), pick (-1.0f, 5.0f), pick (-1.0f, 5.0f) };
    // Both indices lie outside the list of responses, one on each side.
    p.convolution = { high ? 99 : -3, pick (0.001f, 500.0f) };
    p.eq = { pick (0.0f, 1.0e6f), pick (-100.0f, 100.0f), pick (0.0f, 100.0f),
             pick (0.0f, 1.0e6f), pick (-100.0f, 100.0f), pick (0.0f, 100.0f),
             pick (0.0f, 1.0e6f), pick (-100.0f, 100.0f), pick (0.0f, 100.0f) };
    p.tube = { pick (-100.0f, 100.0f), pick (-100.0f, 100.0f), pick (0.0f, 1.0e6f), pick (-100.0f, 100.0f) };
    p.output.gainDb = pick (-200.0f, 100.0f);
    p.output.limiterOn = true;
    p.compressor = { pick (-200.0f, 100.0f), pick (0.0f, 100.0f), pick (-5.0f, 100.0f),
                     pick (0.0f, 1.0e6f),    pick (0.0f, 1.0e6f), pick (-100.0f, 100.0f),
                     pick (0.001f, 500.0f) };
    return p;
}
} // namespace

//==============================================================================
TEST (FilterStageTest, SectionsMatchJuceButterworthDesign)
{
    // The cutoffs stay under 0.49 times either rate, which is 21609 Hz at 44.1 kHz, so the stage's
    // upper limit does not alter them and both designs start from the same frequency.
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto cutoff : { 30.0f, 1000.0f, 15000.0f })
            for (int slope = 0; slope < FilterStage::numSections; ++slope)
                for (const auto type : { (int) FilterStage::lowPass, (int) FilterStage::highPass })
                {
                    FilterStage stage;
                    stage.design (type, cutoff, slope, rate);

                    // Each section is of second order: slope 0 gives order 2 and one section,
                    // slope 3 gives order 8 and four sections.
                    const auto order = 2 * slope + 2;
                    const auto expected =
                        type == FilterStage::lowPass
                            ? juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (
                                  cutoff, rate, order)
                            : juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (
                                  cutoff, rate, order);
                    // Fatal on a mismatch, because the loop below indexes the expected sections up
                    // to slope.
                    ASSERT_EQ (expected.size(), slope + 1);
                    EXPECT_EQ (stage.getNumActiveSections(), slope + 1);

                    for (int s = 0; s <= slope; ++s)
                    {
                        const auto& ours = stage.getCoefficients (s).coefficients;
                        const auto& theirs = expected[s]->coefficients;
                        ASSERT_EQ (ours.size(), theirs.size());

                        // Compared exactly, not within a tolerance, so even a different rounding
                        // in the stage's own design shows up.
                        for (int c = 0; c < ours.size(); ++c)
                            EXPECT_EQ (ours[c], theirs[c])
                                << "type " << type << " slope " << slope << " cutoff " << cutoff
                                << " section " << s << " coefficient " << c;
                    }
                }
}

TEST (FilterStageTest, SlopeChoosesSectionsAndOutOfRangeSlopePassesAudio)
{
    FilterStage stage;
    stage.prepare (stereoSpec (48000.0));

    stage.design (FilterStage::lowPass, 1000.0f, 3, 48000.0);
    EXPECT_EQ (stage.getNumActiveSections(), 4);

    // Going from four sections to one must switch the other three off again.
    stage.design (FilterStage::lowPass, 1000.0f, 0, 48000.0);
    EXPECT_EQ (stage.getNumActiveSections(), 1);
    EXPECT_FALSE (stage.isSectionBypassed (0));

    // Valid slopes are 0 to 3. Outside them no section is active, and the audio must come out with
    // every bit unchanged.
    for (const auto slope : { -1, 4, 9 })
    {
        stage.design (FilterStage::highPass, 1000.0f, slope, 48000.0);
        EXPECT_EQ (stage.getNumActiveSections(), 0) << slope;

        auto buffer = noise (blockSize);
        // A deep copy, taken before the stage overwrites the buffer in place.
        const auto dry = buffer;
        juce::dsp::AudioBlock<float> block (buffer);
        stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, dry)) << slope;
    }
}

TEST (FilterStageTest, UnknownTypeKeepsSectionsAsTheyWere)
{
    FilterStage stage;
    stage.design (FilterStage::highPass, 500.0f, 1, 44100.0);
    // Held by value: a reference would follow the stage and compare the coefficients with
    // themselves.
    const auto before = stage.getCoefficients (0).coefficients;

    for (const auto type : { 0, 3, -2 })
    {
        // Cutoff and slope differ from the first design too, so a partly applied call would show
        // as four sections or as new coefficients.
        stage.design (type, 9000.0f, 3, 44100.0);
        EXPECT_EQ (stage.getNumActiveSections(), 2);
        EXPECT_EQ (stage.getCoefficients (0).coefficients, before);
    }
}

TEST (FilterStageTest, CutoffIsLimitedBelowHalfTheSampleRate)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // The limit follows the rate: 21609 Hz at 44.1 kHz, 23520 Hz at 48 kHz. A cutoff of 20000
        // Hz therefore passes unchanged even at 44.1 kHz.
        const auto highest = (float) (0.49 * rate);
        EXPECT_EQ (FilterStage::limitCutoff (20000.0f, 44100.0), 20000.0f);
        EXPECT_EQ (FilterStage::limitCutoff (rate, rate), highest);
        EXPECT_EQ (FilterStage::limitCutoff (0.0f, rate), FilterStage::minimumCutoff);
        EXPECT_EQ (FilterStage::limitCutoff (-50.0f, rate), FilterStage::minimumCutoff);

        // Zero, half the rate, the rate itself and far beyond it would give a degenerate or
        // unstable design if they were not limited first. The steepest slope is used, with the
        // most sections in a row.
        for (const auto type : { (int) FilterStage::lowPass, (int) FilterStage::highPass })
            for (const auto cutoff : { 0.0f, (float) rate * 0.5f, (float) rate, 1.0e7f })
            {
                FilterStage stage;
                stage.prepare (stereoSpec (rate));
                stage.design (type, cutoff, 3, rate);

                auto buffer = noise (4 * blockSize);
                juce::dsp::AudioBlock<float> block (buffer);
                stage.process (juce::dsp::ProcessContextReplacing<float> (block));

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)))
                            << "rate " << rate << " type " << type << " cutoff " << cutoff;
            }
    }
}

//==============================================================================
TEST (FXChainUpdaterTest, PrepareBypassesEveryStageButTheOutputGain)
{
    ChainRig rig;

    // No update has run yet, so this is the state that prepare alone leaves behind.
    for (int i = 0; i < FXChain::numStages; ++i)
        EXPECT_EQ (rig.chain.isBypassed (i), i != FXChain::outputGainIndex) << i;

    EXPECT_FLOAT_EQ (rig.chain.get<FXChain::outputGainIndex>().getGainLinear(), 1.0f);
    EXPECT_TRUE (rig.updater.isFullUpdatePending());
}

TEST (FXChainUpdaterTest, BypassedChainIsBitIdentical)
{
    struct Case
    {
        // With update false the settings never reach the chain, and the audio goes through it as
        // prepared.
        const char* name;
        bool gainOverride;
        bool update;
    };

    for (const auto& c : { Case{ "fresh prepare", false, false }, Case{ "override", true, true },
                           Case{ "gain 0 dB", false, true } })
    {
        ChainRig rig;
        rig.updater.setGainOverride (c.gainOverride);
        PresetFXParameters off; // every mix 0, drive off, type None, gains 0, limiter off
        // Frequencies on their own must not switch on a stage whose type is None or whose gains
        // are 0.
        off.filter.filterCutoff = 1000.0f;
        off.eq.lowHz = 50.0f;
        off.tube.shelfHz = 3000.0f;

        auto buffer = noise (8 * blockSize);
        const auto dry = buffer;

        if (c.update)
            rig.render (buffer, off);
        else
            for (int pos = 0; pos < buffer.getNumSamples(); pos += blockSize)
            {
                // Whole blocks are enough here, because the buffer is exactly 8 of them long.
                juce::dsp::AudioBlock<float> whole (buffer);
                auto sub = whole.getSubBlock ((size_t) pos, (size_t) blockSize);
                rig.chain.process (juce::dsp::ProcessContextReplacing<float> (sub));
            }

        EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, dry)) << c.name;
    }
}

TEST (FXChainUpdaterTest, BypassedAgainAfterEverythingWasOn)
{
    ChainRig rig;
    auto warm = noise (8 * blockSize);
    // Fills the delay and reverb with tails and sets the output gain to -200 dB, so that leftovers
    // of either would show in the next buffer.
    rig.render (warm, everythingOn (false));

    PresetFXParameters off;
    off.output.gainDb = 0.0f;
    // Has to match from its very first sample, so neither a tail nor a ramp of the gain back to
    // unity may be heard.
    auto buffer = noise (4 * blockSize, 0.5f, 5);
    const auto dry = buffer;
    rig.render (buffer, off);

    for (int i = 0; i < FXChain::numStages; ++i)
        EXPECT_EQ (rig.chain.isBypassed (i), i != FXChain::outputGainIndex) << i;

    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, dry));
}

TEST (FXChainUpdaterTest, StagesSwitchOnByTheirOwnSetting)
{
    struct Case
    {
        int stage;
        // Makes the single change that should wake the stage. The parameters are otherwise at
        // their defaults, where it is bypassed.
        std::function<void (PresetFXParameters&)> switchOn;
    };

    // The three drive stages share one switch. Filter type 7 counts as on, although the filter
    // stage itself does not know it: only type 0 bypasses the stage.
    const std::vector<Case> cases{
        { FXChain::driveInputIndex, [] (auto& p) { p.drive.driveOn = true; } },
        { FXChain::driveShaperIndex, [] (auto& p) { p.drive.driveOn = true; } },
        { FXChain::driveOutputIndex, [] (auto& p) { p.drive.driveOn = true; } },
        { FXChain::filterIndex, [] (auto& p) { p.filter.filterType = 2; } },
        { FXChain::filterIndex, [] (auto& p) { p.filter.filterType = 7; } },
        { FXChain::chorusIndex, [] (auto& p) { p.chorus.mix = 0.01f; } },
        { FXChain::phaserIndex, [] (auto& p) { p.phaser.mix = 0.01f; } },
        { FXChain::delayIndex, [] (auto& p) { p.delay.mix = 0.01f; } },
        { FXChain::reverbIndex, [] (auto& p) { p.reverb.mix = 0.01f; } },
        { FXChain::convolutionIndex, [] (auto& p) { p.convolution.mixPercent = 1.0f; } },
        { FXChain::eqIndex, [] (auto& p) { p.eq.highDb = -0.5f; } },
        { FXChain::tubeIndex, [] (auto& p) { p.tube.outputDb = 1.0f; } },
        { FXChain::tubeIndex, [] (auto& p) { p.tube.shelfDb = -1.0f; } },
        { FXChain::limiterIndex, [] (auto& p) { p.output.limiterOn = true; } },
        { FXChain::compressorIndex, [] (auto& p) { p.compressor.mixPercent = 1.0f; } },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case, so that no stage is still on from the case before.
        ChainRig rig;
        PresetFXParameters p;
        rig.update (p);
        EXPECT_TRUE (rig.chain.isBypassed (c.stage)) << c.stage;

        c.switchOn (p);
        rig.update (p);
        EXPECT_FALSE (rig.chain.isBypassed (c.stage)) << c.stage;

        // Only that stage (and the output gain) runs.
        for (int i = 0; i < FXChain::numStages; ++i)
        {
            // True for two stages of the drive, which go on together. The comparison relies on the
            // drive stages coming first in the chain: a stage moved ahead of them would slip
            // through this check.
            const auto sameGroup = c.stage <= FXChain::driveOutputIndex && i <= FXChain::driveOutputIndex;

            if (i != c.stage && i != FXChain::outputGainIndex && ! sameGroup)
            {
                EXPECT_TRUE (rig.chain.isBypassed (i)) << "switching " << c.stage << " also switched " << i;
            }
        }
    }

    // Negative mixes stay off.
    ChainRig rig;
    PresetFXParameters p;
    p.chorus.mix = p.phaser.mix = p.delay.mix = p.reverb.mix = -0.5f;
    p.convolution.mixPercent = p.compressor.mixPercent = -10.0f;
    rig.update (p);

    for (const auto stage : { FXChain::chorusIndex, FXChain::phaserIndex, FXChain::delayIndex,
                              FXChain::reverbIndex, FXChain::convolutionIndex, FXChain::compressorIndex })
        EXPECT_TRUE (rig.chain.isBypassed (stage)) << stage;
}

TEST (FXChainUpdaterTest, DriveAddsSixDecibelsOnSmallSignals)
{
    // The input stage adds driveDb and the output stage 6 - driveDb, so a small signal gains 6 dB
    // in both cases, a factor of 10^(6/20) = 1.9953. At 0 dB the output stage supplies all of it,
    // at 6 dB the input stage does.
    for (const auto driveDb : { 0.0f, 6.0f })
    {
        ChainRig rig;
        PresetFXParameters p;
        p.drive.driveOn = true;
        p.drive.driveDb = driveDb;

        // At an amplitude of 0.001 the curve is practically a straight line: even at twice that,
        // tanh differs from its input by about 3e-9, far below the tolerance of 1e-6.
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.001f * std::sin (0.05f * (float) i));
        const auto dry = buffer;
        rig.render (buffer, p);

        EXPECT_NEAR (rig.chain.get<FXChain::driveInputIndex>().getGainLinear(),
                     std::pow (10.0f, driveDb / 20.0f), 1.0e-6f);
        EXPECT_NEAR (rig.chain.get<FXChain::driveOutputIndex>().getGainLinear(),
                     std::pow (10.0f, (6.0f - driveDb) / 20.0f), 1.0e-6f);

        for (int i = 0; i < blockSize; ++i)
            EXPECT_NEAR (buffer.getSample (1, i), 1.9953f * dry.getSample (1, i), 1.0e-6f) << driveDb;
    }

    // At 6 dB the output stage is unity; the curve is driven twice as hard.
    ChainRig rig;
    PresetFXParameters p;
    p.drive.driveOn = true;
    p.drive.driveDb = 6.0f;
    rig.update (p);
    EXPECT_FLOAT_EQ (rig.chain.get<FXChain::driveOutputIndex>().getGainLinear(), 1.0f);

    // Off keeps the gains it had.
    p.drive.driveOn = false;
    // If it were written, 18 dB would set the output stage to 6 - 18 = -12 dB, a gain of 0.25. It
    // has to stay at 1.
    p.drive.driveDb = 18.0f;
    rig.update (p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::driveInputIndex>());
    EXPECT_FLOAT_EQ (rig.chain.get<FXChain::driveOutputIndex>().getGainLinear(), 1.0f);
}

TEST (FXChainUpdaterTest, DriveCurveIsTheFastTanh)
{
    ChainRig rig;
    const auto curve = rig.chain.get<FXChain::driveShaperIndex>().functionToUse;
    // Fatal, because the loop calls through this pointer.
    ASSERT_NE (curve, nullptr);

    for (const auto x : { -3.0f, -0.5f, 0.0f, 0.25f, 1.0f, 2.0f })
    {
        // The rational approximation of tanh, nested in powers of x squared. For x = 1 it is
        // 152839 / 200683 = 0.76159, which agrees with tanh (1) to five places.
        const auto x2 = x * x;
        const auto expected = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2))) /
                              (135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f)));
        EXPECT_NEAR (curve (x), expected, 1.0e-6f) << x;
    }
}

TEST (FXChainUpdaterTest, FilterSlopeChoosesSections)
{
    ChainRig rig;
    PresetFXParameters p;
    // Cutoff, type and slope, in that order.
    p.filter = { 1000.0f, 1, 3 };
    rig.update (p);
    // About a million steps, far more than the glide has, so the next update designs the filter
    // for the full 1000 Hz.
    rig.updater.skipCutoffSteps (1 << 20);
    rig.update (p);

    auto& filter = rig.chain.get<FXChain::filterIndex>();
    EXPECT_FALSE (rig.chain.isBypassed<FXChain::filterIndex>());
    EXPECT_EQ (filter.getNumActiveSections(), 4);
    EXPECT_FLOAT_EQ (rig.updater.getLastFilterCutoff(), 1000.0f);

    p.filter.filterSlope = 0;
    rig.update (p);
    EXPECT_EQ (filter.getNumActiveSections(), 1);
    EXPECT_FALSE (filter.isSectionBypassed (0));

    // An invalid slope leaves the stage switched on with no active section. It is the type, set to
    // 0 below, that bypasses it.
    p.filter.filterSlope = 4;
    rig.update (p);
    EXPECT_EQ (filter.getNumActiveSections(), 0);

    p.filter.filterType = 0;
    rig.update (p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::filterIndex>());
}

TEST (FXChainUpdaterTest, CutoffGlidesOverAnEighthOfASecondRedesigningOncePerBlock)
{
    ChainRig rig (48000.0);
    PresetFXParameters p;
    p.filter = { 20000.0f, 1, 1 };
    juce::AudioBuffer<float> buffer (2, blockSize);

    // 20 blocks are 10240 samples, longer than the 6000 of a glide, so the cutoff rests at 20000
    // Hz before the measurement begins.
    for (int i = 0; i < 20; ++i)
        rig.block (buffer, 0, blockSize, p);

    ASSERT_FLOAT_EQ (rig.updater.getLastFilterCutoff(), 20000.0f);
    const auto designsBefore = rig.updater.getNumFilterDesigns();

    // 6000 samples of glide: after block k the glide has taken 512 k steps (one in the update,
    // the rest skipped), and the filter is designed for the value the update's step reached.
    p.filter.filterCutoff = 200.0f;
    // 0.125 s at 48 kHz is 6000 samples.
    const auto rampSamples = (int) std::floor (0.125 * 48000.0);
    auto previous = 20000.0f;
    int blocks = 0;

    // The cap of 100 blocks makes a glide that never arrives fail the test instead of hanging it.
    while (rig.updater.getCurrentCutoff() != 200.0f && blocks < 100)
    {
        rig.block (buffer, 0, blockSize, p);
        ++blocks;
        EXPECT_LT (rig.updater.getLastFilterCutoff(), previous);
        previous = rig.updater.getLastFilterCutoff();
        EXPECT_EQ (rig.updater.getNumFilterDesigns(), designsBefore + blocks);
    }

    // Rounded up: (6000 + 511) / 512 = 12. After 11 blocks the glide has taken 5632 steps, after
    // 12 it has passed 6000.
    EXPECT_EQ (blocks, (rampSamples + blockSize - 1) / blockSize);
    // The 12th block was designed at step 11 * 512 + 1 = 5633, before the end of the glide, so the
    // filter still lags behind the current cutoff.
    EXPECT_GT (rig.updater.getLastFilterCutoff(), 200.0f);

    // The next block designs the end of the glide, and then nothing changes.
    rig.block (buffer, 0, blockSize, p);
    ++blocks;
    EXPECT_EQ (rig.updater.getLastFilterCutoff(), 200.0f);

    for (int i = 0; i < 5; ++i)
        rig.block (buffer, 0, blockSize, p);

    // Five more blocks at a steady cutoff add no design.
    EXPECT_EQ (rig.updater.getNumFilterDesigns(), designsBefore + blocks);
}

TEST (FXChainUpdaterTest, FullUpdateForcesRedesignAndGain)
{
    ChainRig rig;
    PresetFXParameters p;
    p.filter = { 800.0f, 2, 2 };
    p.output.gainDb = -6.0f;

    rig.update (p);
    EXPECT_FALSE (rig.updater.isFullUpdatePending());
    // Ends the glide first. Otherwise the cutoff would still move at each update, and the count of
    // designs with it.
    rig.updater.skipCutoffSteps (1 << 20);
    rig.update (p);
    const auto designs = rig.updater.getNumFilterDesigns();

    rig.update (p);
    EXPECT_EQ (rig.updater.getNumFilterDesigns(), designs);

    // Someone else moved the gain: only a full update puts it back.
    auto& gain = rig.chain.get<FXChain::outputGainIndex>();
    // Changed behind the updater's back. Its remembered -6 dB still equals the preset's, so an
    // ordinary update sees nothing to write.
    gain.setGainLinear (0.1f);
    rig.update (p);
    EXPECT_FLOAT_EQ (gain.getGainLinear(), 0.1f);

    rig.updater.raiseFullUpdate();
    rig.update (p);
    // Exactly one design more, although no filter setting has changed. The gain is written again
    // as well: 10^(-6/20) = 0.501187.
    EXPECT_EQ (rig.updater.getNumFilterDesigns(), designs + 1);
    EXPECT_NEAR (gain.getGainLinear(), 0.501187f, 1.0e-5f);
    EXPECT_FALSE (rig.updater.isFullUpdatePending());
}

TEST (FXChainUpdaterTest, OutputGainAndOverride)
{
    ChainRig rig;
    PresetFXParameters p;
    auto& gain = rig.chain.get<FXChain::outputGainIndex>();

    p.output.gainDb = -12.0f;
    rig.update (p);
    EXPECT_FALSE (rig.chain.isBypassed<FXChain::outputGainIndex>());
    EXPECT_NEAR (gain.getGainLinear(), 0.251189f, 1.0e-5f);

    p.output.gainDb = -100.0f;
    rig.update (p);
    // Exactly zero: -100 dB is treated as silence and not as a gain of 0.00001.
    EXPECT_EQ (gain.getGainLinear(), 0.0f);

    // Overridden: bypassed, the preset gain only remembered, so the level is unchanged.
    rig.updater.setGainOverride (true);
    // The chain's gain was 0 a moment ago, so output identical to the input proves that the stage
    // is skipped. The new value is still remembered.
    p.output.gainDb = -12.0f;
    auto buffer = noise (2 * blockSize);
    const auto dry = buffer;
    rig.render (buffer, p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::outputGainIndex>());
    EXPECT_FLOAT_EQ (rig.updater.getLastGainDb(), -12.0f);
    EXPECT_TRUE (RenderHelpers::bitIdentical (buffer, dry));
}

TEST (FXChainUpdaterTest, ChorusAndReverbSettingsAreClamped)
{
    ChainRig rig;
    PresetFXParameters p;
    // Mix, rate and depth of the chorus, then mix, room size and damping of the reverb. Apart from
    // the reverb mix, each one lies outside its range.
    p.chorus = { 3.0f, 50.0f, 2.0f };
    p.reverb = { 1.0f, 1.5f, -0.5f };
    rig.update (p);

    // A reference into the chain, so it also shows the values written by later updates.
    const auto& chorus = rig.chain.get<FXChain::chorusIndex>();
    EXPECT_FLOAT_EQ (chorus.getMix(), 1.0f);
    EXPECT_FLOAT_EQ (chorus.getRateHz(), 10.0f);
    EXPECT_FLOAT_EQ (chorus.getDepth(), 1.0f);

    p.chorus = { 0.5f, 0.0f, -1.0f };
    rig.update (p);
    EXPECT_FLOAT_EQ (chorus.getRateHz(), 0.1f);
    EXPECT_FLOAT_EQ (chorus.getDepth(), 0.0f);

    // Reverb at 100 %: wet gain 1, dry gain 0 (juce::Reverb scales wet by 3 and dry by 2).
    const auto reverb = rig.chain.get<FXChain::reverbIndex>().getParameters();
    EXPECT_NEAR (reverb.wetLevel * 3.0f, 1.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (reverb.dryLevel, 0.0f);
    EXPECT_FLOAT_EQ (reverb.roomSize, 1.0f);
    EXPECT_FLOAT_EQ (reverb.damping, 0.0f);
    EXPECT_FLOAT_EQ (reverb.width, 0.75f);
    EXPECT_FLOAT_EQ (reverb.freezeMode, 0.0f);

    p.reverb.mix = 0.25f;
    rig.update (p);
    // A mix of 0.25 leaves a dry gain of 0.75, stored as 0.375 because juce::Reverb doubles it.
    EXPECT_NEAR (rig.chain.get<FXChain::reverbIndex>().getParameters().dryLevel * 2.0f, 0.75f, 1.0e-6f);
}

TEST (FXChainUpdaterTest, DelayTimesFeedbackAndBufferLimit)
{
    struct Case
    {
        bool sync;
        int division;
        float timeMs;
        float expectedMs;
    };

    // With sync on, the division sets the time and timeMs is ignored. Indices outside the list go
    // to its nearest end: -4 gives 2000 ms like 0, and 99 gives 500 / 12 = 41.7 ms. With sync off,
    // a time of 0 is raised to 0.1 ms.
    for (const auto& c :
         { Case{ true, 4, 0.0f, 500.0f }, Case{ true, 0, 0.0f, 2000.0f },
           Case{ true, 9, 0.0f, 500.0f / 3.0f }, Case{ true, 99, 0.0f, 500.0f / 12.0f },
           Case{ true, -4, 0.0f, 2000.0f }, Case{ false, 4, 250.0f, 250.0f }, Case{ false, 4, 0.0f, 0.1f } })
    {
        ChainRig rig (48000.0);
        PresetFXParameters p;
        // Mix, time, feedback, sync and division. The feedback of 150 percent is there to be
        // limited to 99.
        p.delay = { 0.5f, c.timeMs, 150.0f, c.sync, c.division };
        rig.update (p);

        const auto& delay = rig.chain.get<FXChain::delayIndex>();
        EXPECT_NEAR (delay.getTimeMs(), c.expectedMs, 1.0e-3f) << c.division;
        // There are 48 samples to a millisecond, so 500 ms is 24000 samples on the left. The right
        // side runs 3 percent longer, at 24720.
        EXPECT_NEAR (delay.getTargetDelayLeft(), c.expectedMs * 48.0f, 1.0e-2f);
        EXPECT_NEAR (delay.getTargetDelayRight(), c.expectedMs * 48.0f * 1.03f, 2.0e-2f);
        EXPECT_FLOAT_EQ (delay.getTargetFeedback(), 99.0f); // fed back at 0.99
    }

    // A time past the buffers: the updater passes 10000 ms, the stage keeps the longer right
    // delay inside its buffers.
    ChainRig rig (48000.0);
    PresetFXParameters p;
    p.delay = { 0.5f, 60000.0f, -20.0f, false, 0 };
    rig.update (p);
    const auto& delay = rig.chain.get<FXChain::delayIndex>();
    EXPECT_FLOAT_EQ (delay.getTimeMs(), 10000.0f);
    EXPECT_LE (delay.getTargetDelayRight(), (float) delay.getBufferLength());
    // One sample of allowance on top of the stage's longest time. The right delay is the one to
    // check, being the longer of the two.
    EXPECT_LE (delay.getTargetDelayRight(), StereoDelayStage::maxDelayMs * 48.0f + 1.0f);
    EXPECT_FLOAT_EQ (delay.getTargetFeedback(), 0.0f);
}

TEST (FXChainUpdaterTest, ConvolutionSelectionAndMix)
{
    ChainRig rig;
    auto& convolution = rig.chain.get<FXChain::convolutionIndex>();
    PresetFXParameters p;

    // Consume the requests the preparation raised.
    p.convolution = { 0, 100.0f };
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // Processing a block takes the pending request, so requests seen below come from the updates
    // that follow.
    rig.render (buffer, p);
    ASSERT_FALSE (convolution.isPending (0));

    // An index outside 0 to 4 uses "Plate".
    p.convolution = { 7, 30.0f };
    rig.update (p);
    // The index is kept as given, 7, and only the lookup of the response falls back.
    EXPECT_EQ (convolution.getCurrentImpulseResponse(), 7);
    EXPECT_TRUE (convolution.isPending (0));
    EXPECT_FLOAT_EQ (convolution.getMix(), 0.3f);
    EXPECT_EQ (ConvolutionStage::getImpulseResponseName (7), "Plate");

    // Chosen before any block has run with 7, yet 7 still counts as the previous response. A mix
    // of 250 percent is limited to 1.
    p.convolution = { 3, 250.0f };
    rig.update (p);
    EXPECT_EQ (convolution.getPreviousImpulseResponse(), 7);
    EXPECT_TRUE (convolution.isPending (3));
    EXPECT_FLOAT_EQ (convolution.getMix(), 1.0f);

    // The same index again raises nothing.
    rig.render (buffer, p);
    EXPECT_FALSE (convolution.isPending (3));
    rig.update (p);
    EXPECT_FALSE (convolution.isPending (3));
}

TEST (FXChainUpdaterTest, EqTubeAndCompressorSettings)
{
    ChainRig rig;
    PresetFXParameters p;

    // EQ: all gains 0 bypasses, whatever the frequencies.
    p.eq = { 5.0f, 0.0f, 0.0f, 99999.0f, 0.0f, 50.0f, 1.0f, 0.0f, 0.0f };
    rig.update (p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::eqIndex>());

    p.eq.midDb = -3.0f;
    p.eq.lowDb = 40.0f;
    rig.update (p);
    const auto& eq = rig.chain.get<FXChain::eqIndex>();
    EXPECT_FALSE (rig.chain.isBypassed<FXChain::eqIndex>());
    // The sign of the mid gain picks the filter: a cut uses the non-constant Q type, the boost of
    // 3 dB further down the constant Q type.
    EXPECT_EQ (eq.getBandSettings (ThreeBandEQStage::midBand).type, KDSP::PeakingNonConstantQ);
    // The limits show here: 5 Hz becomes 20, 99999 Hz becomes 20000, Q goes from 0 to 0.1 and from
    // 50 to 10, and a gain of 40 dB ends at 24.
    EXPECT_DOUBLE_EQ (eq.getBandSettings (ThreeBandEQStage::lowBand).frequency, 20.0);
    EXPECT_DOUBLE_EQ (eq.getBandSettings (ThreeBandEQStage::lowBand).gainDb, 24.0);
    EXPECT_NEAR (eq.getBandSettings (ThreeBandEQStage::lowBand).q, 0.1, 1.0e-6);
    EXPECT_DOUBLE_EQ (eq.getBandSettings (ThreeBandEQStage::midBand).frequency, 20000.0);
    EXPECT_DOUBLE_EQ (eq.getBandSettings (ThreeBandEQStage::midBand).q, 10.0);
    EXPECT_DOUBLE_EQ (eq.getBandSettings (ThreeBandEQStage::highBand).frequency, 20.0);

    p.eq.midDb = 3.0f;
    rig.update (p);
    EXPECT_EQ (eq.getBandSettings (ThreeBandEQStage::midBand).type, KDSP::PeakingConstantQ);

    // Tube: the shelf frequency alone keeps it bypassed.
    p.tube = { 0.0f, 0.0f, 2500.0f, 0.0f };
    rig.update (p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::tubeIndex>());

    // Input level, output level, shelf frequency and shelf gain. Levels and gain are limited to 48
    // dB either way, so 60 becomes 48 and -70 becomes -48, while 5 Hz is raised to 20.
    p.tube = { 60.0f, -3.0f, 5.0f, -70.0f };
    rig.update (p);
    EXPECT_FALSE (rig.chain.isBypassed<FXChain::tubeIndex>());
    const auto& tube = rig.chain.get<FXChain::tubeIndex>().getParameters();
    EXPECT_DOUBLE_EQ (tube.inputLevelDb, 48.0);
    // None of the four settings above covers saturation, asymmetry or the low shelf, so these come
    // out at fixed values.
    EXPECT_DOUBLE_EQ (tube.saturation, 1.0);
    EXPECT_DOUBLE_EQ (tube.asymmetry, 0.0);
    EXPECT_DOUBLE_EQ (tube.outputLevelDb, -3.0);
    EXPECT_DOUBLE_EQ (tube.lowShelfFrequency, 0.0);
    EXPECT_DOUBLE_EQ (tube.lowShelfGainDb, 0.0);
    EXPECT_DOUBLE_EQ (tube.highShelfFrequency, 20.0);
    EXPECT_DOUBLE_EQ (tube.highShelfGainDb, -48.0);

    // Compressor: clamped, and the knee reaches the processors as their knee width.
    p.compressor = { -80.0f, 0.5f, 3.0f, 0.0f, 20000.0f, 30.0f, 150.0f };
    rig.update (p);
    const auto& compressor = rig.chain.get<FXChain::compressorIndex>();
    EXPECT_FALSE (rig.chain.isBypassed<FXChain::compressorIndex>());
    EXPECT_FLOAT_EQ (compressor.getThresholdDb(), -60.0f);
    EXPECT_FLOAT_EQ (compressor.getRatio(), 1.0f);
    EXPECT_FLOAT_EQ (compressor.getKneeDb(), 3.0f);
    EXPECT_FLOAT_EQ (compressor.getAttackMs(), 0.1f);
    EXPECT_FLOAT_EQ (compressor.getReleaseMs(), 10000.0f);
    EXPECT_FLOAT_EQ (compressor.getMakeupDb(), 24.0f);
    EXPECT_FLOAT_EQ (compressor.getMixPercent(), 100.0f);

    // Each channel has its own processor, and both must receive the knee.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_DOUBLE_EQ (compressor.getProcessor (ch).getParameters().kneeWidthDb, 3.0);

    p.compressor.mixPercent = 0.0f;
    rig.update (p);
    EXPECT_TRUE (rig.chain.isBypassed<FXChain::compressorIndex>());
}

TEST (FXChainUpdaterTest, NoSettingExtremeProducesNaNInfOrDenormals)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto high : { false, true })
        {
            ChainRig rig (rate);
            // The high and low ends run at four rates, because limits tied to the sample rate,
            // like that of the filter cutoff, fall elsewhere at each.
            auto p = everythingOn (high);
            auto buffer = noise ((int) (rate / 4));
            rig.render (buffer, p);

            // And with the synchronised delay at both ends of the division list.
            p.delay.sync = true;
            p.delay.division = high ? 99 : -99;
            // New noise through the same chain, which still carries the filter states and tails of
            // the first run.
            auto more = noise ((int) (rate / 4), 0.5f, 3);
            rig.render (more, p);

            for (const auto* b : { &buffer, &more })
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < b->getNumSamples(); ++i)
                    {
                        const auto v = b->getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (v)) << "rate " << rate << " high " << high << " at " << i;
                        // min() is the smallest normal float, about 1.2e-38. Zero is allowed,
                        // since that is what a flushed denormal becomes.
                        ASSERT_FALSE (v != 0.0f && std::abs (v) < std::numeric_limits<float>::min())
                            << "denormal, rate " << rate << " high " << high;
                    }
        }
}

TEST (FXChainUpdaterTest, UpdateAndProcessAllocateNothing)
{
#if ! KAVRINO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    ChainRig rig (48000.0);
    auto buffer = noise (blockSize);
    auto p = everythingOn (false);
    // Moderate values in place of the extremes, with every stage still switched on.
    p.drive.driveDb = 3.0f;
    p.chorus.mix = p.phaser.mix = p.delay.mix = p.reverb.mix = 0.5f;
    p.convolution.mixPercent = 50.0f;
    p.compressor.mixPercent = 50.0f;

    // Warm up: the first blocks after preparation start the first response load.
    rig.render (buffer, p);

    {
        // The counter sees an allocation when there is one.
        const AllocationCounter probe;
        // Shows that the replaced operator is in use. Without this a counter that never counts
        // would let the test pass.
        auto* escaped = new juce::AudioBuffer<float> (2, 16);
        allocationSink = escaped;
        delete escaped;
        ASSERT_GE (probe.count(), 1);
    }

    // Made after the warm-up and after the probe is gone. Only this thread is counted, not a
    // background thread that loads a response.
    const AllocationCounter counter;

    for (int i = 0; i < 40; ++i)
    {
        // Each round changes settings that make the updater do work: a new design, other section
        // counts, another response or another band type. The cutoff runs from 200 to 11900 Hz.
        p.filter.filterCutoff = 200.0f + 300.0f * (float) i;
        p.filter.filterSlope = i % 4;
        p.filter.filterType = 1 + i % 2;
        // 0 to 5, where 5 is outside the list of responses, so the fallback is covered as well.
        p.convolution.impulseResponse = i % 6;
        p.output.gainDb = -0.25f * (float) i;
        p.eq.midDb = (i % 2 == 0) ? 3.0f : -3.0f;
        p.tube.inputDb = (float) (i % 5);
        p.delay.timeMs = 10.0f * (float) i;
        p.compressor.kneeDb = (float) (i % 7);

        // Halfway through, one update has to write everything again, still without allocating.
        if (i == 20)
            rig.updater.raiseFullUpdate();

        rig.render (buffer, p);
    }

    // The loop itself holds no assertions, so nothing from the test framework gets into the count,
    // which is read before the comparison is reported.
    EXPECT_EQ (counter.count(), 0);
#endif
}

//==============================================================================
TEST (ConvolutionStageTest, DecodedResponsesHaveTheStatedFormat)
{
    struct Expected
    {
        const char* name;
        double seconds;
    };

    const Expected expected[] = {
        { "Plate", 3.07 }, { "Room", 1.56 }, { "Hall", 3.03 }, { "Church", 3.98 }, { "Gallery", 1.67 }
    };

    ConvolutionStage stage;
    // The responses are decoded by prepare. Until then the buffers are empty.
    EXPECT_EQ (stage.getImpulseResponse (0).getNumSamples(), 0);
    stage.prepare (stereoSpec (48000.0));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int k = 0; k < ConvolutionStage::numImpulseResponses; ++k)
    {
        EXPECT_EQ (ConvolutionStage::getImpulseResponseName (k), expected[k].name);

        const auto& ir = stage.getImpulseResponse (k);
        EXPECT_EQ (ir.getNumChannels(), 2) << k;
        // Kept at the 44.1 kHz of the files although the stage was prepared for 48 kHz: "Plate"
        // has 3.07 * 44100 = 135387 samples. Rounding matters, as the product may fall just short
        // of a whole number.
        EXPECT_EQ (ir.getNumSamples(), (int) std::lround (expected[k].seconds * 44100.0)) << k;

        // The highest sample of both channels, which must be neither near silence nor close to
        // full scale.
        const auto peak = ir.getMagnitude (0, ir.getNumSamples());
        EXPECT_GT (peak, 0.1f) << k;
        EXPECT_LT (peak, 0.9f) << k;

        // A tail, decaying: the last tenth is far quieter than the first.
        const auto n = ir.getNumSamples();
        // A factor of 100 in energy is 20 dB.
        EXPECT_GT (energy (ir, 1, 0, n / 10), 100.0 * energy (ir, 1, n - n / 10, n)) << k;
        EXPECT_GT (energy (ir, 1, n / 10, n / 2), 0.0) << k;

        // The channels are decorrelated.
        double cross = 0.0;
        for (int i = 0; i < n; ++i)
            cross += (double) ir.getSample (0, i) * ir.getSample (1, i);
        EXPECT_LT (std::abs (cross) / std::sqrt (energy (ir, 0, 0, n) * energy (ir, 1, 0, n)), 0.5) << k;

        size_t numBytes = 0;
        const auto* data = ConvolutionStage::getEmbeddedData (k, numBytes);
        ASSERT_NE (data, nullptr);
        // The stream reads the embedded bytes in place, without a copy, so this second decoding
        // checks the stored file itself, apart from the stage.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false)));
        ASSERT_NE (reader, nullptr) << k;
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 2u);
        // The last response is stored as WAV and the others as AIFF, so the stage has to read both
        // formats.
        EXPECT_EQ (reader->getFormatName(), k == 4 ? "WAV file" : "AIFF file");
    }

    // Decoded again at every preparation: every holder waits to be loaded.
    for (int k = 0; k < ConvolutionStage::numImpulseResponses; ++k)
        EXPECT_TRUE (stage.isPending (k));
}

TEST (ConvolutionStageTest, ConvolvesAfterTheBackgroundLoad)
{
    constexpr double rate = 44100.0;
    constexpr int hall = 2;
    ConvolutionStage stage;
    // Called before prepare on purpose: a stage that has not been set up must accept it.
    stage.reset();
    stage.prepare (stereoSpec (rate));
    stage.setImpulseResponse (hall);
    stage.setMixPercent (100.0f);
    EXPECT_TRUE (stage.isPending (hall));

    juce::AudioBuffer<float> silence (2, blockSize);
    // Processes part of a buffer in place, so that a long one can be fed in blocks no longer than
    // the prepared size.
    const auto run = [&stage] (juce::AudioBuffer<float>& b, int start, int length)
    {
        juce::dsp::AudioBlock<float> whole (b);
        auto sub = whole.getSubBlock ((size_t) start, (size_t) length);
        stage.process (juce::dsp::ProcessContextReplacing<float> (sub));
    };

    const auto& ir = stage.getImpulseResponse (hall);
    // The convolution takes the loaded response in while it processes, so each check runs a block.
    TestSupport::waitUntil (
        [&]
        {
            silence.clear();
            run (silence, 0, blockSize);
            // Half the decoded length is enough to tell that the response has arrived, without
            // requiring the engine to hold exactly as many samples.
            return stage.getConvolution().getCurrentIRSize() >= ir.getNumSamples() / 2;
        },
        30000);

    // The wait can also end by running out of time, so the condition is checked again here, and
    // the test stops if it does not hold.
    ASSERT_GE (stage.getConvolution().getCurrentIRSize(), ir.getNumSamples() / 2)
        << "the response never loaded";
    EXPECT_FALSE (stage.isPending (hall));

    // Let the engine's cross-fade and the mixer's wet ramp finish.
    for (int i = 0; i < 20; ++i)
    {
        silence.clear();
        run (silence, 0, blockSize);
    }

    // Two seconds, 88200 samples, with a single impulse at the start of both channels.
    const auto length = 2 * (int) rate;
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    out.setSample (0, 0, 1.0f);
    out.setSample (1, 0, 1.0f);

    for (int pos = 0; pos < length; pos += blockSize)
        run (out, pos, juce::jmin (blockSize, length - pos));

    // A dry impulse has no energy after its first sample; the wet one rings for seconds,
    // and follows the decoded response up to a gain.
    const auto late = (int) (0.1 * rate);
    EXPECT_GT (energy (out, 0, late, length), 1.0e-3 * energy (out, 0, 0, length));

    for (int ch = 0; ch < 2; ++ch)
    {
        // The response is longer than the two seconds rendered, so only their common part is
        // compared.
        const auto n = juce::jmin (length, ir.getNumSamples());
        double cross = 0.0;
        for (int i = 0; i < n; ++i)
            cross += (double) out.getSample (ch, i) * ir.getSample (ch, i);
        // Dividing by both energies cancels the unknown gain. The buffers are compared without any
        // shift, so a delayed output would lower the result too.
        const auto correlation = cross / std::sqrt (energy (out, ch, 0, n) * energy (ir, ch, 0, n));
        EXPECT_GT (correlation, 0.99) << ch;
    }
}

// The sample voices read a sound's prepared loop crossfade on the audio thread; that read, and
// the fallback while the loop points glide after a change, allocate nothing either.
TEST (FXChainUpdaterTest, SampleVoicesOnAPreparedCrossfadeAllocateNothing)
{
#if ! KAVRINO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
    using namespace SampleVoiceFixtures;
    Rig rig (4, 48000.0);
    juce::AudioBuffer<float> audio (2, 4000);
    // The right channel runs at twice the frequency of the left, so the two carry different audio.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.5f * std::sin (0.07f * (float) (i * (ch + 1))));

    auto settings = wholeSample (audio.getNumSamples());
    settings.loopMode = 1;
    // A loop of only 20 samples, so the voices cross its end many times within a block.
    settings.loopStart = 1000;
    settings.loopEnd = 1020;
    auto* sound = rig.add (makeSound (audio, {}, settings, openEnvelope()));
    // Builds the crossfade before counting begins. The check after it makes sure that the voices
    // have one to read.
    sound->refreshLoopCrossfade (rig.synth.getLock());
    ASSERT_NE (sound->getLoopCrossfade(), nullptr);

    juce::MidiBuffer notes;
    for (auto note : { 48, 60, 67, 79 })
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    // Starts the four notes ahead of the counter, so that only sustained playback is measured.
    rig.render (Rig::blockSize, 2, notes);

    juce::AudioBuffer<float> out (2, Rig::blockSize);
    const juce::MidiBuffer none;
    const AllocationCounter counter;

    for (int i = 0; i < 40; ++i)
    {
        // The first 20 blocks use the prepared crossfade. The loop end then moves from 1020 to
        // 1050, and setSettings falls under the count as well.
        if (i == 20)
        {
            settings.loopEnd = 1050; // the voices glide there past the prepared crossfade
            sound->setSettings (settings);
        }

        // Cleared for each block, so the level checked at the end is that of the last block alone.
        out.clear();
        rig.synth.renderNextBlock (out, none, 0, Rig::blockSize);
    }

    EXPECT_EQ (counter.count(), 0);
    // Confirms that the voices were still sounding, since silent ones would allocate nothing and
    // prove nothing.
    EXPECT_GT (out.getMagnitude (0, Rig::blockSize), 0.01f);
#endif
}
