#include "SampleVoiceFixtures.h"

#include <gtest/gtest.h>

using namespace SampleVoiceFixtures;

namespace
{
constexpr double shortLoopOutputRate = 48000.0;

/** An 85-frame wave looped over its frames 40..80: shorter than the positions' 50 ms ramp. */
KavrinoSound::Ptr makeShortLoopedWave()
{
    const auto audio = RenderHelpers::makeSine (1100.0, 44100.0, 85);
    auto settings = wholeSample (85);
    settings.loopMode = 1;
    settings.loopStart = 40;
    settings.loopEnd = 80;
    SoundSpec spec;
    spec.sourceRate = 44100.0;
    spec.rootNote = 64;
    spec.keys = { 60, 127 };
    return makeSound (audio, spec, settings, openEnvelope());
}

struct EarlierSound
{
    const char* name;
    const char* what;
    bool played;
    int start, end, loopStart, loopEnd;
};

class KavrinoVoiceShortLoop : public ::testing::TestWithParam<EarlierSound>
{
};
} // namespace

// Whatever the voice played before (nothing: its placeholders; a long sample; one that starts
// far into its data), a very short looped sample starts on its own positions and loops for as
// long as the key is held.
TEST_P (KavrinoVoiceShortLoop, KeepsLoopingWhateverTheVoicePlayedBefore)
{
    const auto earlier = GetParam();
    Rig rig (1, shortLoopOutputRate);

    if (earlier.played)
    {
        const auto length = (int) shortLoopOutputRate;
        auto settings = wholeSample (length);
        settings.start = earlier.start;
        settings.end = earlier.end;
        settings.loopMode = 1;
        settings.loopStart = earlier.loopStart;
        settings.loopEnd = earlier.loopEnd;
        SoundSpec spec;
        spec.keys = { 0, 59 };
        rig.add (makeSound (RenderHelpers::makeSine (220.0, shortLoopOutputRate, length), spec, settings,
                            openEnvelope()));

        rig.synth.noteOn (1, 48, 1.0f);
        rig.render ((int) (0.2 * shortLoopOutputRate));
        rig.voices[0]->resetVoice();
    }

    auto* wave = rig.add (makeShortLoopedWave());
    rig.synth.noteOn (1, 72, 1.0f);
    const auto out = rig.render ((int) shortLoopOutputRate);

    auto* voice = rig.voices[0];
    ASSERT_TRUE (voice->isVoiceActive()) << earlier.what;
    EXPECT_EQ (voice->getCurrentSound(), wave);
    EXPECT_TRUE (voice->isInLoop());
    EXPECT_GT (out.getRMSLevel (0, out.getNumSamples() - Rig::blockSize, Rig::blockSize), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (
    EarlierSounds, KavrinoVoiceShortLoop,
    ::testing::Values (EarlierSound{ "NothingBefore", "a voice that never played", false, 0, 0, 0, 0 },
                       EarlierSound{ "LongLoopedSample", "a long looped sample", true, 0, 48000, 1000,
                                     47000 },
                       EarlierSound{ "StartFarIntoItsData", "a sample started far into its data", true, 20000,
                                     48000, 30000, 40000 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
