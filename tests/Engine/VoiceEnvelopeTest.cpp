/*
 * Checks the envelope's timing, levels and state changes by counting steps and comparing outputs.
 * Most tests set the sample rate, then apply a parameter record, then force a state and step until
 * the envelope leaves it. The rate has to come before the record, because stage lengths in steps
 * are worked out when the record is applied. The last test drives two identically set up envelopes
 * side by side, one by blocks and one by single steps, and expects equal samples and states.
 */
#include "Engine/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Steps until the envelope leaves the given state.
int stepsInState (VoiceEnvelope& envelope, int state, int limit = 1000000)
{
    // The limit ends the loop for a state that never leaves by itself, such as sustain; the count
    // returned is then the limit, which fails the callers' length checks.
    int steps = 0;
    while (envelope.getState() == state && steps < limit)
    {
        envelope.getNextSample();
        ++steps;
    }
    return steps;
}

// All four arguments are floats, so a swapped pair still compiles; times are in seconds, sustain
// is a level.
EnvelopeParameters record (float attack, float decay, float sustain, float release)
{
    EnvelopeParameters p;
    p.attack = attack;
    p.decay = decay;
    p.sustain = sustain;
    p.release = release;
    return p;
}
} // namespace

TEST (VoiceEnvelope, CoefficientFollowsTheTargetRatio)
{
    // A zero or negative length gives 0 rather than a division by zero.
    EXPECT_EQ (VoiceEnvelope::calculateCoefficient (0.0, 0.3), 0.0);
    EXPECT_EQ (VoiceEnvelope::calculateCoefficient (-5.0, 0.3), 0.0);
    // Over 100 steps the coefficient multiplies up to 0.3 / 1.3, about 0.231: the distance to a
    // point 0.3 past the target shrinks from 1.3 to 0.3.
    EXPECT_NEAR (VoiceEnvelope::calculateCoefficient (100.0, 0.3), std::exp (-std::log (1.3 / 0.3) / 100.0),
                 1e-15);
}

struct StageCase
{
    double sampleRate;
    float attack, decay, sustain, release;
};

class VoiceEnvelopeStages : public ::testing::TestWithParam<StageCase>
{
};

// Every stage lasts its time at the envelope's rate, within a step of rounding.
TEST_P (VoiceEnvelopeStages, StagesLastTheirTimes)
{
    const auto c = GetParam();
    VoiceEnvelope envelope;
    envelope.setSampleRate (c.sampleRate);
    envelope.setParameters (record (c.attack, c.decay, c.sustain, c.release));
    envelope.setState (VoiceEnvelope::attack);

    // The first case gives 0.1 * 44100 = 4410 steps.
    EXPECT_NEAR (stepsInState (envelope, VoiceEnvelope::attack), c.attack * c.sampleRate, 1.0);
    // Exact equality holds because the step that leaves attack lands on full scale, with no
    // overshoot left.
    EXPECT_EQ (envelope.getOutput(), 1.0);

    const auto decaySteps = stepsInState (envelope, VoiceEnvelope::decay);
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::sustain);
    EXPECT_EQ (envelope.getOutput(), (double) c.sustain);
    // Only an upper bound is checked, as the fall to sustain covers less than full scale and may
    // end early. With sustain at 1.0 there is no fall to time.
    if (c.sustain < 1.0f)
    {
        EXPECT_LE (decaySteps, c.decay * c.sampleRate + 1.0);
    }

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (envelope.getNextSample(), (double) c.sustain);

    envelope.setState (VoiceEnvelope::release);
    const auto releaseSteps = stepsInState (envelope, VoiceEnvelope::release);
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::idle);
    EXPECT_EQ (envelope.getOutput(), 0.0);
    // Release starts from the sustain level, so it too may finish before its full length.
    EXPECT_LE (releaseSteps, c.release * c.sampleRate + 1.0);
}

INSTANTIATE_TEST_SUITE_P (VoiceEnvelope, VoiceEnvelopeStages,
                          ::testing::Values (StageCase{ 44100.0, 0.1f, 0.2f, 0.5f, 0.3f },
                                             StageCase{ 96000.0, 0.1f, 0.05f, 0.25f, 0.1f },
                                             StageCase{ 48000.0, 0.01f, 0.01f, 1.0f, 0.1f }));

TEST (VoiceEnvelope, ReleaseFromFullScaleTakesExactlyItsLength)
{
    VoiceEnvelope envelope;
    envelope.setSampleRate (48000.0);
    envelope.setParameters (record (0.0f, 0.0f, 1.0f, 0.05f));
    // Sets full scale directly, so the release covers the whole range and its length can be
    // checked from both sides: 0.05 * 48000 = 2400.
    envelope.setOutput (1.0);
    envelope.setState (VoiceEnvelope::release);
    EXPECT_NEAR (stepsInState (envelope, VoiceEnvelope::release), 2400, 1);
}

TEST (VoiceEnvelope, QuickReleaseIsFiveMillisecondsAtItsRate)
{
    for (auto rate : { 44100.0, 96000.0 })
    {
        VoiceEnvelope envelope;
        envelope.setSampleRate (rate);
        // The two-second release would take 88200 steps at 44100, so a count near 220.5 shows that
        // quick release ignores the record's release time.
        envelope.setParameters (record (0.0f, 0.0f, 1.0f, 2.0f));
        envelope.setOutput (1.0);
        envelope.setState (VoiceEnvelope::quickRelease);
        EXPECT_NEAR (stepsInState (envelope, VoiceEnvelope::quickRelease), 0.005 * rate, 1.0) << rate;
    }
}

TEST (VoiceEnvelope, ZeroLengthsJumpAndIdleStaysPut)
{
    VoiceEnvelope envelope;
    envelope.setSampleRate (48000.0);
    envelope.setParameters (record (0.0f, 0.0f, 0.4f, 0.0f));

    EXPECT_EQ (envelope.getNextSample(), 0.0);
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::idle);

    envelope.setState (VoiceEnvelope::attack);
    // Each zero-length stage still uses one step: the first lands on 1.0, the second on sustain.
    EXPECT_EQ (envelope.getNextSample(), 1.0);
    // The float literal matters: widened to double, 0.4f differs from 0.4.
    EXPECT_EQ (envelope.getNextSample(), 0.4f);
    EXPECT_EQ (envelope.getState(), VoiceEnvelope::sustain);

    envelope.setState (VoiceEnvelope::release);
    EXPECT_EQ (envelope.getNextSample(), 0.0);
    EXPECT_FALSE (envelope.isActive());
}

// The rate only takes effect with the next record: lengths are counted when it is applied.
TEST (VoiceEnvelope, RateAppliesWithTheNextRecord)
{
    VoiceEnvelope envelope;
    envelope.setSampleRate (44100.0);
    envelope.setParameters (record (0.1f, 0.1f, 1.0f, 0.1f));
    envelope.setSampleRate (96000.0);
    EXPECT_NEAR (envelope.getAttackSteps(), 4410.0, 0.01);
    // Applying the same record again is enough to recount the lengths: 0.1 * 96000 = 9600.
    envelope.setParameters (envelope.getParameters());
    EXPECT_NEAR (envelope.getAttackSteps(), 9600.0, 0.01);
    EXPECT_NEAR (envelope.getQuickReleaseSteps(), 480.0, 1e-9);
}

// A run of steps gives what as many single steps give, through every stage to idle, and
// stops right after the step that reaches idle.
TEST (VoiceEnvelope, RunsMatchSingleSteps)
{
    const EnvelopeParameters records[] = { record (0.01f, 0.02f, 0.5f, 0.03f),
                                           record (0.0f, 0.0f, 1.0f, 0.0f),
                                           record (0.002f, 0.0f, 0.0f, 0.01f) };

    for (const auto& r : records)
    {
        // Different lengths move stage changes around within a block. With the first record attack
        // ends near step 480, halfway through a block of 64.
        for (const auto runLength : { 1, 3, 64, 1000 })
        {
            for (const auto quick : { false, true })
            {
                VoiceEnvelope single, runs;
                for (auto* e : { &single, &runs })
                {
                    e->setSampleRate (48000.0);
                    e->setParameters (r);
                    e->setState (VoiceEnvelope::attack);
                }

                std::vector<double> block ((size_t) runLength);
                // A failed ASSERT or the return below leaves only this lambda, not the test.
                auto step = [&] (int numSteps)
                {
                    for (int done = 0; done < numSteps;)
                    {
                        // The last block may be shorter: 3000 steps in blocks of 64 end with 56.
                        const auto want = std::min (runLength, numSteps - done);
                        const auto got = runs.process (block.data(), want);
                        // Stepping the single envelope only as often as the run reported keeps
                        // both at the same position.
                        for (int k = 0; k < got; ++k)
                            ASSERT_EQ (block[(size_t) k], single.getNextSample())
                                << runLength << " at " << done + k;

                        ASSERT_EQ (runs.getState(), single.getState());
                        if (got < want)
                        {
                            // A short count is allowed only on reaching idle, and a further call
                            // must then produce nothing.
                            ASSERT_EQ (runs.getState(), VoiceEnvelope::idle);
                            ASSERT_EQ (runs.process (block.data(), want), 0);
                            return;
                        }
                        done += got;
                    }
                };

                step (3000); // attack, decay, sustain
                for (auto* e : { &single, &runs })
                    e->setState (quick ? VoiceEnvelope::quickRelease : VoiceEnvelope::release);
                // More than the longest release here, 0.03 * 48000 = 1440 steps, so idle is
                // reached within it.
                step (5000);
                EXPECT_EQ (runs.getState(), VoiceEnvelope::idle);
                EXPECT_EQ (runs.getOutput(), 0.0);
            }
        }
    }
}
