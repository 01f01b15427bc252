#include "ShellInstrumentFixtures.h"

#include <cmath>

using namespace ShellHostFixtures;

namespace
{
struct Hit
{
    int start = 0, end = 0; // first and one past the last sounding sample
};

// The notes of a rendered channel that start before `limit`: runs of sound separated by silence.
// A sine starts at 0, so a run's first sounding sample is one after its note-on.
std::vector<Hit> findHits (const juce::AudioBuffer<float>& audio, int channel, int limit)
{
    std::vector<Hit> hits;
    constexpr int minimumGap = 50;
    int silentRun = minimumGap;

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (std::abs (audio.getSample (channel, i)) > 1.0e-4f)
        {
            if (silentRun >= minimumGap)
            {
                if (i - 1 >= limit)
                    break;

                hits.push_back ({ i - 1, i + 1 });
            }

            hits.back().end = i + 1;
            silentRun = 0;
        }
        else
        {
            ++silentRun;
        }
    }

    return hits;
}

// A held sample note with the arpeggiator on, one octave, eight steps; `more` adds or overrides.
std::vector<ShellTestHost::SideFile> arpInstrument (Properties more)
{
    Properties arp{ { "arpEnabled", true }, { "arpSpeed", 8.0 }, { "arpOctaves", 0 },
                    { "arpGate", 1 },       { "arpSteps", 3 },   { "arpMode", 0 } };
    for (auto& entry : more)
        arp.push_back (entry);

    return { instrumentState ({ preset ("Arp", { layer ({ sample ("sine.wav", 69) }) }, arp) }) };
}

float velocityLevel (float lane)
{
    return (float) juce::jmax (1, (int) std::lround (lane * 127.0f)) / 127.0f;
}
} // namespace

//==============================================================================
struct ArpRateCase
{
    const char* label;
    double speed; // steps per second
    int gateIndex;
    int stepLength, noteLength; // samples at 48 kHz
};

class ShellHostArpRate : public testing::TestWithParam<ArpRateCase>
{
};

// A held key plays one note per step, the first one step after the key, each lasting the gate.
TEST_P (ShellHostArpRate, NotesComeAtTheStepRate)
{
    const auto param = GetParam();
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (
        host, arpInstrument ({ { "arpSpeed", param.speed }, { "arpGate", param.gateIndex } }),
        { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    const auto out = renderSamples (host, 6 * param.stepLength + hostBlock, noteEvents (69, 0));
    const auto hits = findHits (out, 0, 6 * param.stepLength - 2);

    ASSERT_EQ (hits.size(), 5u);
    for (size_t k = 0; k < hits.size(); ++k)
    {
        EXPECT_NEAR (hits[k].start, (int) (k + 1) * param.stepLength, 2) << "step " << k;
        EXPECT_NEAR (hits[k].end - hits[k].start, param.noteLength, 2) << "step " << k;

        // Without a velocity lane every step plays at 0.8.
        const auto level =
            ShellTestHost::rmsOf (out, 0, hits[k].start + 20, hits[k].end - hits[k].start - 40);
        EXPECT_NEAR (level / fullRms, velocityLevel (0.8f), 0.03f) << "step " << k;
    }

    // The key's own note never sounds.
    EXPECT_LT (peakOf (out, 0, param.stepLength), silence);
}

INSTANTIATE_TEST_SUITE_P (Rates, ShellHostArpRate,
                          testing::Values (ArpRateCase{ "EightStepsHalfGate", 8.0, 1, 6000, 3000 },
                                           ArpRateCase{ "TwelveStepsLongGate", 12.0, 3, 4000, 3600 },
                                           ArpRateCase{ "SixteenStepsShortGate", 16.0, 0, 3000, 750 }),
                          [] (const testing::TestParamInfo<ArpRateCase>& paramInfo)
                          { return std::string (paramInfo.param.label); });

//==============================================================================
struct StepExpectation
{
    int hits;
    double hertz;   // 0: not measured
    float velocity; // lane value of the step's notes
};

struct ArpLaneCase
{
    const char* label;
    const char* property;
    const char* text;
    std::vector<StepExpectation> steps;
};

class ShellHostArpLanes : public testing::TestWithParam<ArpLaneCase>
{
};

// Each step lane of the preset shapes its steps: pitch in semitones of -24..+24, velocity, on/off,
// probability and repeats.
TEST_P (ShellHostArpLanes, LaneShapesItsSteps)
{
    const auto param = GetParam();
    ShellTestHost host;
    // A 25 ms burst: every note-on gives one run of sound, however long the note is held.
    AudioSideFile burst{ "Samples/sine.wav", ShellTestHost::makeSine (440.0, hostRate, 1200), hostRate, 24 };
    ASSERT_TRUE (startInstrument (host, arpInstrument ({ { param.property, param.text } }), { burst },
                                  hostRate, hostBlock));

    constexpr int stepLength = 6000;
    const auto end = (int) (param.steps.size() + 1) * stepLength;
    const auto out = renderSamples (host, end + hostBlock, noteEvents (69, 0));
    const auto hits = findHits (out, 0, end - 2);

    for (size_t k = 0; k < param.steps.size(); ++k)
    {
        const auto& expected = param.steps[k];
        const auto from = (int) (k + 1) * stepLength;

        std::vector<Hit> inStep;
        for (const auto& hit : hits)
            if (hit.start >= from - 2 && hit.start < from + stepLength - 2)
                inStep.push_back (hit);

        ASSERT_EQ ((int) inStep.size(), expected.hits) << "step " << k;
        if (inStep.empty())
            continue;

        EXPECT_NEAR (inStep.front().start, from, 2) << "step " << k;
        const auto& first = inStep.front();
        const auto length = first.end - first.start;

        const auto level = ShellTestHost::rmsOf (out, 0, first.start + 20, length - 40) / fullRms;
        EXPECT_NEAR (level, velocityLevel (expected.velocity), 0.03f) << "step " << k;

        if (expected.hertz > 0.0)
        {
            EXPECT_NEAR (ShellTestHost::estimateFrequency (out, 0, first.start, length, hostRate),
                         expected.hertz, expected.hertz * 0.005)
                << "step " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Lanes, ShellHostArpLanes,
    testing::Values (
        // 0.75 → +12, 0.5 → 0, 1 → +24, 0.25 → -12 semitones; later steps keep no offset.
        ArpLaneCase{ "Pitch",
                     "arpPitch_steps",
                     "0.75,0.5,1,0.25",
                     { { 1, 880.0, 0.8f },
                       { 1, 440.0, 0.8f },
                       { 1, 1760.0, 0.8f },
                       { 1, 220.0, 0.8f },
                       { 1, 440.0, 0.8f } } },
        ArpLaneCase{ "Velocity",
                     "arpVel_steps",
                     "1,0.5,0.25",
                     { { 1, 440.0, 1.0f }, { 1, 0.0, 0.5f }, { 1, 0.0, 0.25f }, { 1, 0.0, 0.8f } } },
        ArpLaneCase{
            "OnOff",
            "arpStepGate_steps",
            "1,0,0.6,0.4",
            { { 1, 0.0, 0.8f }, { 0, 0.0, 0.0f }, { 1, 0.0, 0.8f }, { 0, 0.0, 0.0f }, { 1, 0.0, 0.8f } } },
        ArpLaneCase{ "Probability",
                     "arpProb_steps",
                     "0,1,0,1",
                     { { 0, 0.0, 0.0f }, { 1, 0.0, 0.8f }, { 0, 0.0, 0.0f }, { 1, 0.0, 0.8f } } },
        ArpLaneCase{
            "Ratchets",
            "arpRatch_steps",
            "1,0,0.5,0.4",
            { { 4, 440.0, 0.8f }, { 1, 0.0, 0.8f }, { 2, 0.0, 0.8f }, { 2, 0.0, 0.8f }, { 1, 0.0, 0.8f } } }),
    [] (const testing::TestParamInfo<ArpLaneCase>& paramInfo)
    { return std::string (paramInfo.param.label); });

// The preset's octave choice 1 (two octaves) alternates the held note with the one an octave up.
TEST (ShellHostArpOctaves, SecondOctaveAlternates)
{
    ShellTestHost host;
    ASSERT_TRUE (startInstrument (host, arpInstrument ({ { "arpOctaves", 1 } }),
                                  { sine440 ("Samples/sine.wav") }, hostRate, hostBlock));

    const auto out = renderSamples (host, 5 * 6000 + hostBlock, noteEvents (69, 0));
    const auto hits = findHits (out, 0, 5 * 6000 - 2);
    ASSERT_EQ (hits.size(), 4u);

    const double expected[] = { 440.0, 880.0, 440.0, 880.0 };
    for (size_t k = 0; k < hits.size(); ++k)
        EXPECT_NEAR (
            ShellTestHost::estimateFrequency (out, 0, hits[k].start, hits[k].end - hits[k].start, hostRate),
            expected[k], expected[k] * 0.005)
            << "step " << k;
}
